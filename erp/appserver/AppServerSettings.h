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
//     TokenLifetime=28800      ; seconds a login's token opens new sessions without the password
//     MaxSessions=1000         ; sessions of all users together
//     MaxSessionsPerUser=100   ; sessions of one user
//     MaxLoginFailures=5       ; failed logins of one user or from one address within
//     LoginFailureWindow=900   ;   this many seconds lock them out
//     LoginLockOut=900         ;   for this many seconds
//     MaxPasswordChecks=4      ; password checks at once (each takes about 64 MB); a login
//                              ; that finds none free within 5 seconds is refused as busy
//
// Every number but Port must be at least 1.
// TLS is the rule: without both files, or with PlainText=Y on another address, the daemon does
// not start.
#include "erp/appserver/LoginLimits.h"
#include "erp/appserver/Sessions.h"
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
    std::chrono::milliseconds TokenLifetime{28800 * 1000};
    TSessionLimits Sessions;
    TLoginLimitSettings LoginFailures;
    int PasswordChecks = 4;
};

/// The settings of the installation's server configuration. Raises EAppServerSettingsError
/// naming what is wrong.
TAppServerSettings ReadAppServerSettings();

} // namespace kv::appserver
