#pragma once
// The transport that socket connections reach remote server objects through: the application
// server daemon (kvappserver) over gRPC. Connect logs the user in, which opens a session on the
// server, creates the server object by ProgID in that session and hands back a late-bound
// object that forwards every call, argument writes included; the caller cannot tell it from a
// server object made on this machine. The session ends (and the server frees its objects) when
// the last object of the connection goes.
//
// The channel is TLS, checked against the CA of the options; plain text is only accepted to a
// loopback host, and only when the options ask for it. Every call has a deadline: a server that
// cannot be reached, has gone or does not answer in time raises ESocketConnectionError
// "The application server <host>:<port> cannot be reached: ...". A failure inside a server
// object arrives as the EOleException it raised there. Objects of this machine cannot be passed
// to the server, and the server never calls back: SupportCallbacks has no effect on this wire.
#include "platform/net/SocketConnection.h"

#include <chrono>
#include <string>

namespace kv::remote {

struct TGrpcTransportOptions {
    /// The login the session runs as.
    std::string UserCode;
    std::string Password;
    /// The PEM file of the CA that signed the server's certificate.
    std::string CaCertificateFile;
    /// No TLS; refused unless the host is a loopback address or "localhost".
    bool PlainText = false;
    /// The deadline of the login, connecting included.
    std::chrono::milliseconds ConnectTimeout{5000};
    std::chrono::milliseconds CallTimeout{30000};
};

class TGrpcAppServerTransport : public TAppServerTransport {
public:
    explicit TGrpcAppServerTransport(TGrpcTransportOptions options);
    Variant Connect(const std::string& host, int port, const std::string& serverName) override;

private:
    TGrpcTransportOptions options_;
};

/// Whether the host names this machine's loopback interface.
bool IsLoopbackHost(const std::string& host);

} // namespace kv::remote
