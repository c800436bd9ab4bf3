#pragma once
// The transport that socket connections reach remote server objects through: the application
// server daemon (kvappserver) over gRPC. Connect logs the user in, which opens a session on the
// server, creates the server object by ProgID in that session and hands back a late-bound
// object that forwards every call, argument writes included; the caller cannot tell it from a
// server object made on this machine. The session ends (and the server frees its objects) when
// the last object of the connection goes; a Watch call held open for it on a thread of its own
// lets the server end it at once when this process or its machine has gone.
//
// The login. The first login that a server answers takes the password, which the transport
// then forgets (also when that server refused it as wrong); the token that server gave opens
// the later sessions there: those of later connections, and a new one when a session has ended
// on the server (timed out) under a connection still in use, whose objects made by ProgID are
// then made again (what they held in the ended session, such as the plans LoadTable chose, is
// not carried over; objects that calls gave back raise "... has ended; open the connection
// again"). A login the server refuses for now (too many failed logins, too many sessions)
// keeps the password for a later try. Once the token has expired, or for another server once
// the password is forgotten, calls raise "The login has expired; log in again": the user logs
// in anew, which installs a new transport. The token is ended at the server when the transport and the last
// of its connections have gone. Neither is logged or written anywhere.
//
// The channel is TLS, checked against the CA of the options; plain text is only accepted to a
// loopback host, and only when the options ask for it. Every call has a deadline: a server that
// cannot be reached, has gone or does not answer in time raises ESocketConnectionError
// "The application server <host>:<port> cannot be reached: ...". A failure inside a server
// object arrives as the EOleException it raised there. Objects of this machine cannot be passed
// to the server, and the server never calls back: SupportCallbacks has no effect on this wire.
#include "platform/net/SocketConnection.h"

#include <chrono>
#include <memory>
#include <string>

namespace kv::remote {

struct TGrpcTransportOptions {
    /// The login the sessions run as; the transport takes the password over and forgets it after
    /// the first login a server answered.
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

class TClientLogin;

class TGrpcAppServerTransport : public TAppServerTransport {
public:
    explicit TGrpcAppServerTransport(TGrpcTransportOptions options);
    ~TGrpcAppServerTransport() override;
    Variant Connect(const std::string& host, int port, const std::string& serverName) override;

private:
    std::shared_ptr<TClientLogin> login_;
};

/// Whether the host names this machine's loopback interface.
bool IsLoopbackHost(const std::string& host);

} // namespace kv::remote
