#include "erp/appserver/AppServerService.h"

#include "erp/appserver/SessionJobs.h"
#include "erp/appserver/UserArguments.h"
#include "erp/common/InstallationDatabase.h"
#include "erp/db/Database.h"
#include "erp/db/Passwords.h"

namespace kv::appserver {

namespace {

// A failure inside a server object, for the reply.
void PutServerError(const std::exception& error, remote::InvokeReply& reply)
{
    remote::ServerError& wire = *reply.mutable_error();
    wire.set_message(error.what());
    wire.set_code(E_FAIL);
    if (const auto* sysError = dynamic_cast<const EOleSysError*>(&error))
        wire.set_code(sysError->ErrorCode);
    if (const auto* serverError = dynamic_cast<const EOleException*>(&error))
        wire.set_source(serverError->Source);
}

} // namespace

bool CheckInstallationLogin(const std::string& user, const std::string& password)
{
    const auto connection = erpdb::TConnection::Open(erp::ReadInstallationDatabase(), erpdb::TOpenMode::ReadOnly);
    if (connection->Select("SELECT 1 FROM KVCMA WHERE MA001 = ? AND MA009 = 'Y'", {erpdb::SqlText(user)}).empty())
        return false;
    return erpdb::CheckUserPassword(*connection, user, password);
}

TAppServerService::TAppServerService(TSessionTable& sessions, TLoginCheck checkLogin, TServiceLog log)
    : sessions_(sessions), checkLogin_(std::move(checkLogin)), log_(std::move(log))
{
}

grpc::Status TAppServerService::Login(grpc::ServerContext* context, const remote::LoginRequest* request,
                                      remote::LoginReply* reply)
{
    const std::string who = "\"" + request->user() + "\" from " + context->peer();
    try {
        if (request->user().empty() || !checkLogin_(request->user(), request->password())) {
            log_("Login refused: " + who);
            return {grpc::StatusCode::UNAUTHENTICATED, "The user code or the password is wrong"};
        }
        reply->set_session(sessions_.Open(request->user()));
        log_("Login: " + who);
        return grpc::Status::OK;
    } catch (const std::exception& error) {
        log_("Login of " + who + " cannot be checked: " + error.what());
        return {grpc::StatusCode::UNAVAILABLE, std::string("The login cannot be checked: ") + error.what()};
    }
}

grpc::Status TAppServerService::Logout(grpc::ServerContext*, const remote::SessionRequest* request, remote::Empty*)
{
    sessions_.End(request->session());
    return grpc::Status::OK;
}

grpc::Status TAppServerService::CreateObject(grpc::ServerContext*, const remote::CreateRequest* request,
                                             remote::ObjectReply* reply)
{
    remote::InvokeReply failure;
    const grpc::Status status = inSession(request->session(), &failure, [&](TSession& session) {
        reply->set_object(session.Create(request->prog_id()));
    });
    if (status.ok() && failure.has_error())
        return {grpc::StatusCode::NOT_FOUND, failure.error().message()};
    return status;
}

grpc::Status TAppServerService::Invoke(grpc::ServerContext* context, const remote::InvokeRequest* request,
                                       remote::InvokeReply* reply)
{
    return inSession(request->session(), reply, [&](TSession& session) {
        const DispatchPtr object = session.Object(request->object());
        std::vector<Variant> args;
        args.reserve(static_cast<std::size_t>(request->args_size()));
        for (const remote::WireVariant& arg : request->args())
            args.push_back(remote::DecodeVariant(arg, &session));
        const std::string progId = session.ProgIdOf(request->object());
        try {
            CheckUserArguments(progId, request->name(), args, session.User());
            CheckJobOwner(object, progId, request->name(), args, session.User());
        } catch (const EForeignUserError& error) {
            log_("Call refused from " + context->peer() + ": " + error.what());
            throw;
        }
        Variant result;
        try {
            result = object->Invoke(request->name(), args);
        } catch (const std::exception& error) {
            PutServerError(error, *reply);
            return;
        }
        remote::EncodeVariant(OwnJobsOnly(progId, request->name(), result, session.User()), *reply->mutable_result(),
                              &session);
        for (const Variant& arg : args)
            remote::EncodeVariant(arg, *reply->add_args(), &session);
    });
}

grpc::Status TAppServerService::GetProperty(grpc::ServerContext*, const remote::PropertyRequest* request,
                                            remote::InvokeReply* reply)
{
    return inSession(request->session(), reply, [&](TSession& session) {
        const DispatchPtr object = session.Object(request->object());
        Variant value;
        try {
            value = object->GetProperty(request->name());
        } catch (const std::exception& error) {
            PutServerError(error, *reply);
            return;
        }
        remote::EncodeVariant(value, *reply->mutable_result(), &session);
    });
}

grpc::Status TAppServerService::PutProperty(grpc::ServerContext*, const remote::PropertyRequest* request,
                                            remote::InvokeReply* reply)
{
    return inSession(request->session(), reply, [&](TSession& session) {
        const DispatchPtr object = session.Object(request->object());
        const Variant value = remote::DecodeVariant(request->value(), &session);
        try {
            object->SetProperty(request->name(), value);
        } catch (const std::exception& error) {
            PutServerError(error, *reply);
        }
    });
}

grpc::Status TAppServerService::FreeObject(grpc::ServerContext*, const remote::FreeRequest* request, remote::Empty*)
{
    remote::InvokeReply unused;
    return inSession(request->session(), &unused, [&](TSession& session) { session.Free(request->object()); });
}

grpc::Status TAppServerService::inSession(const std::string& key, remote::InvokeReply* reply,
                                          const std::function<void(TSession&)>& work)
{
    std::shared_ptr<TSession> session;
    try {
        session = sessions_.Find(key);
    } catch (const EUnknownSessionError& error) {
        return {grpc::StatusCode::UNAUTHENTICATED, error.what()};
    }
    return session->Worker().Run([&]() -> grpc::Status {
        try {
            work(*session);
            return grpc::Status::OK;
        } catch (const EForeignUserError& error) {
            return {grpc::StatusCode::PERMISSION_DENIED, error.what()};
        } catch (const remote::EWireError& error) {
            return {grpc::StatusCode::INVALID_ARGUMENT, error.what()};
        } catch (const std::exception& error) {
            reply->Clear();
            PutServerError(error, *reply);
            return grpc::Status::OK;
        }
    });
}

} // namespace kv::appserver
