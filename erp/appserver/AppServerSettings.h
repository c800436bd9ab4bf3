#pragma once
// How the application server daemon serves: the [App Server] section of the installation's
// server configuration (TessaroS.ini):
//
//     [App Server]
//     Address=0.0.0.0          ; the interface to listen on (0.0.0.0 when missing)
//     Port=211                 ; 0 lets the system choose a free port
//     Certificate=appserver.crt; the server's certificate (PEM), absolute or relative to ServerPath
//     Key=appserver.key        ; its private key (PEM)
//     PlainText=N              ; Y serves without TLS: only on a loopback address
//     SessionTimeout=1800      ; seconds without a call after which a session ends
//
// TLS is the rule: without both files, or with PlainText=Y on another address, the daemon does
// not start.
#include "platform/os/Exception.h"

#include <chrono>
#include <string>

namespace kv::appserver {

class EAppServerSettingsError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EAppServerSettingsError"; }
};

struct TAppServerSettings {
    std::string Address = "0.0.0.0";
    int Port = 211;
    std::string CertificateFile;
    std::string KeyFile;
    bool PlainText = false;
    std::chrono::milliseconds SessionTimeout{1800 * 1000};
};

/// The settings of the installation's server configuration. Raises EAppServerSettingsError
/// naming what is wrong.
TAppServerSettings ReadAppServerSettings();

} // namespace kv::appserver
