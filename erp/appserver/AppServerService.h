#pragma once
// The application server's gRPC service (platform/net/remote/AppServer.proto): logins open
// sessions, and each call of a session runs on the session's worker. Refusals are gRPC
// statuses with a message: UNAUTHENTICATED for a wrong login or an unknown session,
// PERMISSION_DENIED for a call naming another user (UserArguments.h), INVALID_ARGUMENT for
// variants that cannot be read, NOT_FOUND for an unknown ProgID. A failure inside a server
// object (an unknown operation among them) comes back in the reply as the object raised it.
// Every refusal ends that call only. Logins, refused logins and calls refused for naming another
// user go to the service's log with the user code and the client's address; passwords never do.
#include "erp/appserver/Sessions.h"
#include "platform/net/remote/AppServer.grpc.pb.h"

#include <functional>
#include <string>

namespace kv::appserver {

/// Whether the user may log in with the password.
using TLoginCheck = std::function<bool(const std::string& user, const std::string& password)>;

/// Where the service writes what it logs, one line at a time.
using TServiceLog = std::function<void(const std::string& line)>;

/// The installation's own check: an active user (KVCMA.MA009) whose stored password this is.
bool CheckInstallationLogin(const std::string& user, const std::string& password);

class TAppServerService final : public remote::AppServer::Service {
public:
    TAppServerService(TSessionTable& sessions, TLoginCheck checkLogin, TServiceLog log);

    grpc::Status Login(grpc::ServerContext* context, const remote::LoginRequest* request,
                       remote::LoginReply* reply) override;
    grpc::Status Logout(grpc::ServerContext*, const remote::SessionRequest* request, remote::Empty*) override;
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
    /// Runs work(session) on the session's worker, turning failures into statuses and replies.
    grpc::Status inSession(const std::string& key, remote::InvokeReply* reply,
                           const std::function<void(TSession&)>& work);

    TSessionTable& sessions_;
    TLoginCheck checkLogin_;
    TServiceLog log_;
};

} // namespace kv::appserver
