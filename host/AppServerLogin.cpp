#include "host/AppServerLogin.h"

#include "platform/net/remote/GrpcTransport.h"
#include "support/TessaroINI.h"

#include <QtCore/QCoreApplication>

#include <memory>

namespace kv {

namespace {

// The login ends with the application object, while the process can still reach the server to
// end its token there, rather than among the static objects at its exit.
void EndAppServerLogin()
{
    SetAppServerTransport(nullptr);
}

} // namespace

void InstallAppServerTransport(const std::string& userCode, const std::string& password)
{
    static const bool endsWithTheApplication = (qAddPostRoutine(EndAppServerLogin), true);
    (void)endsWithTheApplication;
    remote::TGrpcTransportOptions options;
    options.UserCode = userCode;
    options.Password = password;
    options.CaCertificateFile = TTessaroIniC().CaCertificateFile();
    SetAppServerTransport(std::make_shared<remote::TGrpcAppServerTransport>(std::move(options)));
}

} // namespace kv
