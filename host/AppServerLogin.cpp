#include "host/AppServerLogin.h"

#include "platform/net/remote/GrpcTransport.h"
#include "support/TessaroINI.h"

#include <memory>

namespace kv {

void InstallAppServerTransport(const std::string& userCode, const std::string& password)
{
    remote::TGrpcTransportOptions options;
    options.UserCode = userCode;
    options.Password = password;
    options.CaCertificateFile = TTessaroIniC().CaCertificateFile();
    SetAppServerTransport(std::make_shared<remote::TGrpcAppServerTransport>(std::move(options)));
}

} // namespace kv
