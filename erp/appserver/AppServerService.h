#pragma once
// The application server's gRPC service (platform/net/remote/AppServer.proto): logins open
// sessions, and each call of a session runs on the session's worker.
//
// Logins. A login with the password is checked by the installation (TLoginCheck) and answers
// a session and a token (LoginTokens.h) with its expiry; a login with that token opens another
// session of the same user without the password. Failed password logins are limited per user
// and per client address (LoginLimits.h); the table refuses sessions past its limits
// (Sessions.h). Logout ends the session it names, and the token it names with every session
// that token's login opened.
//
// Watch. A client holds a Watch call open for each of its sessions: when that call is
// cancelled (the client, its connection or its machine has gone, the latter noticed by the
// keepalive pings of ConfigureServerChannel) the session ends at once and frees its objects; a
// session that ends otherwise finishes its Watch call. One Watch per session.
//
// Refusals are gRPC statuses with a message: UNAUTHENTICATED for a wrong login, an expired or
// unknown token ("The login has expired; log in again") or an unknown session,
// RESOURCE_EXHAUSTED for a locked-out login (saying when to try again), a login that found every
// password check busy, or a session past the limits, PERMISSION_DENIED for a call naming another user (UserArguments.h), INVALID_ARGUMENT
// for variants that cannot be read, NOT_FOUND for an unknown ProgID, ALREADY_EXISTS for a second
// Watch of a session. A failure inside a server object (an unknown operation among them) comes
// back in the reply as the object raised it. Every refusal ends that call only, and a refused
// login writes nothing. Logins, refused logins, logouts of a token, sessions whose client has
// gone and calls refused for naming another user go to the service's log with the user code and
// the client's address; passwords and tokens never do.
#include "erp/appserver/LoginLimits.h"
#include "erp/appserver/LoginTokens.h"
#include "erp/appserver/Sessions.h"
#include "platform/net/remote/AppServer.grpc.pb.h"

#include <grpcpp/grpcpp.h>

#include <functional>
#include <string>

namespace kv::appserver {

/// Whether the user may log in with the password.
using TLoginCheck = std::function<bool(const std::string& user, const std::string& password)>;

/// Where the service writes what it logs, one line at a time.
using TServiceLog = std::function<void(const std::string& line)>;

/// The installation's own check: an active user (KVCMA.MA009) whose stored password this is.
bool CheckInstallationLogin(const std::string& user, const std::string& password);

struct TLoginPolicy {
    std::chrono::milliseconds TokenLifetime{8 * 60 * 60 * 1000};
    TLoginLimitSettings Failures;
    /// Password checks at once, and how long a login waits for one before it is refused as busy.
    int PasswordChecks = 4;
    std::chrono::milliseconds PasswordCheckWait{5000};
    TLoginClock Clock = std::chrono::system_clock::now;
};

/// The channel settings of the service's server: the message size it takes and the keepalive
/// pings by which it notices a client machine that has gone (and lets clients ping it).
void ConfigureServerChannel(grpc::ServerBuilder& builder);

class TAppServerService final : public remote::AppServer::WithCallbackMethod_Watch<remote::AppServer::Service> {
public:
    TAppServerService(TSessionTable& sessions, TLoginCheck checkLogin, TServiceLog log, TLoginPolicy policy = {});

    grpc::Status Login(grpc::ServerContext* context, const remote::LoginRequest* request,
                       remote::LoginReply* reply) override;
    grpc::Status Logout(grpc::ServerContext* context, const remote::LogoutRequest* request, remote::Empty*) override;
    grpc::ServerWriteReactor<remote::WatchEvent>* Watch(grpc::CallbackServerContext* context,
                                                        const remote::SessionRequest* request) override;
    grpc::Status CreateObject(grpc::ServerContext*, const remote::CreateRequest* request,
                              remote::ObjectReply* reply) override;
    grpc::Status Invoke(grpc::ServerContext* context, const remote::InvokeRequest* request,
                        remote::InvokeReply* reply) override;
    grpc::Status GetProperty(grpc::ServerContext*, const remote::PropertyRequest* request,
                             remote::InvokeReply* reply) override;
    grpc::Status PutProperty(grpc::ServerContext*, const remote::PropertyRequest* request,
                             remote::InvokeReply* reply) override;
    grpc::Status FreeObject(grpc::ServerContext*, const remote::FreeRequest* request, remote::Empty*) override;

private:
    grpc::Status passwordLogin(const remote::LoginRequest& request, const std::string& who,
                               const std::string& address, remote::LoginReply& reply);
    grpc::Status tokenLogin(const remote::LoginRequest& request, const std::string& peer, remote::LoginReply& reply);
    /// Runs work(session) on the session's worker, turning failures into statuses and replies.
    grpc::Status inSession(const std::string& key, remote::InvokeReply* reply,
                           const std::function<void(TSession&)>& work);

    TSessionTable& sessions_;
    TLoginCheck checkLogin_;
    TServiceLog log_;
    TLoginTokens tokens_;
    TLoginLimits limits_;
    TPasswordCheckSlots passwordChecks_;
};

} // namespace kv::appserver
