/*
 * Answers the remote calls of client machines and turns their outcomes into statuses and replies.
 * A login takes the token path or the password path, and both end by opening a session whose key
 * the client sends with its later calls. Object calls go through inSession, which finds the
 * session by that key and runs the work on its worker. Watch ties a session's life to an open
 * stream, whose end can come from the session table or from the client, so its state has a lock of
 * its own. The session table, tokens, login limits and password check slots are shared by all
 * calls.
 */
#include "erp/appserver/AppServerService.h"

#include "erp/appserver/SessionJobs.h"
#include "erp/appserver/UserArguments.h"
#include "erp/common/InstallationDatabase.h"
#include "erp/db/Database.h"
#include "erp/db/Passwords.h"

#include <mutex>
#include <optional>

namespace kv::appserver {

namespace {

// A failure inside a server object, for the reply.
void PutServerError(const std::exception& error, remote::InvokeReply& reply)
{
    // Taking the mutable error already makes has_error() true, which is how CreateObject
    // recognises a failure. The code stays E_FAIL unless the exception carries its own, and the
    // two casts are independent, so an exception matching both fills code and source.
    remote::ServerError& wire = *reply.mutable_error();
    wire.set_message(error.what());
    wire.set_code(E_FAIL);
    if (const auto* sysError = dynamic_cast<const EOleSysError*>(&error))
        wire.set_code(sysError->ErrorCode);
    if (const auto* serverError = dynamic_cast<const EOleException*>(&error))
        wire.set_source(serverError->Source);
}

// How long a lock-out lasts, for its message: minutes from two minutes on, else seconds.
std::string RetryText(std::chrono::milliseconds wait)
{
    // Rounded up, so a remaining wait of 100 ms reads as 1 second and not as 0.
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(wait).count();
    // Minutes are rounded up too: 120 s gives 2 minutes, 121 s gives (121 + 59) / 60 = 3, while
    // 119 s stays in seconds. The minutes are thus at least 2 and the plural fits.
    if (seconds >= 120)
        return std::to_string((seconds + 59) / 60) + " minutes";
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

// The Watch call of one session. It writes one event when the session is watched and ends when
// the session does (Finish from the session table) or when the client cancels it (the client
// has gone), whichever comes first; a Finish asked for while the event is written waits for
// the write.
class TWatchReactor final : public grpc::ServerWriteReactor<remote::WatchEvent> {
public:
    // Kept apart from the reactor because the session table's callback may outlive the reactor,
    // which deletes itself. The mutex guards the flags and the pending status; the calls into gRPC
    // are made after it is released.
    class TState {
    public:
        explicit TState(TWatchReactor* reactor) : reactor_(reactor) {}
        void Finish(const grpc::Status& status)
        {
            {
                std::lock_guard lock(mutex_);
                // The first status wins, since gRPC takes one Finish per call. When a session ends
                // with OK and the client then cancels, the CANCELLED is dropped here.
                if (finishing_)
                    return;
                finishing_ = true;
                if (writing_) {
                    pending_ = status;
                    return;
                }
            }
            reactor_->Finish(status);
        }
        void StartWrite()
        {
            {
                std::lock_guard lock(mutex_);
                // The session may have ended between its registration in Watch and this call;
                // nothing may be written after Finish.
                if (finishing_)
                    return;
                // Set before the write starts, so a Finish arriving between the unlock and
                // StartWrite is kept as pending instead of overtaking the write.
                writing_ = true;
            }
            reactor_->StartWrite(&event_);
        }
        void WriteDone()
        {
            std::optional<grpc::Status> pending;
            {
                std::lock_guard lock(mutex_);
                writing_ = false;
                // Moved out under the lock and used after it. A failed write comes here as well,
                // so a pending status is delivered either way.
                pending.swap(pending_);
            }
            if (pending)
                reactor_->Finish(*pending);
        }

    private:
        // Not owned. It stays valid until Finish has been called, because the reactor is deleted
        // in OnDone, which follows Finish.
        TWatchReactor* const reactor_;
        std::mutex mutex_;
        bool finishing_ = false;
        bool writing_ = false;
        std::optional<grpc::Status> pending_;
        // gRPC reads the event while the write is under way, so it must live as long as the state
        // and cannot be a local of StartWrite.
        remote::WatchEvent event_;
    };

    TWatchReactor() : state_(std::make_shared<TState>(this)) {}

    const std::shared_ptr<TState>& State() const { return state_; }
    // Watch sets this before it hands the reactor to gRPC; OnCancel reads it without a lock.
    void OnClientGone(std::function<void()> gone) { gone_ = std::move(gone); }
    void Attached() { state_->StartWrite(); }

    void OnWriteDone(bool) override { state_->WriteDone(); }
    void OnCancel() override
    {
        // Empty when Watch refused the call, so cancelling a refused call leaves the session
        // alone. The Finish below is needed even after a cancel: without one OnDone would not come
        // and the reactor would stay allocated.
        if (gone_)
            gone_();
        state_->Finish(grpc::Status::CANCELLED);
    }
    // The last reaction of the call, and the counterpart of the new in Watch.
    void OnDone() override { delete this; }

private:
    std::shared_ptr<TState> state_;
    std::function<void()> gone_;
};

} // namespace

// Opens a read-only connection of its own for each check, so checks running at once share none. A
// database failure leaves as an exception and not as false, which would mean a wrong login.
bool CheckInstallationLogin(const std::string& user, const std::string& password)
{
    const auto connection = erpdb::TConnection::Open(erp::ReadInstallationDatabase(), erpdb::TOpenMode::ReadOnly);
    // An unknown user and an inactive one both give no row, and the password is then not looked
    // at.
    if (connection->Select("SELECT 1 FROM KVCMA WHERE MA001 = ? AND MA009 = 'Y'", {erpdb::SqlText(user)}).empty())
        return false;
    return erpdb::CheckUserPassword(*connection, user, password);
}

void ConfigureServerChannel(grpc::ServerBuilder& builder)
{
    builder.SetMaxReceiveMessageSize(64 * 1024 * 1024);
    // A connection silent for 20 s is pinged and closed if no answer comes within 10 s, so a
    // vanished machine is noticed after about 30 s and its Watch call is cancelled.
    builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_TIME_MS, 20 * 1000);
    builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, 10 * 1000);
    // Zero lifts the limit on pings without data. A Watch stream carries nothing after its one
    // event, so a limit would stop the pings on an idle client.
    builder.AddChannelArgument(GRPC_ARG_HTTP2_MAX_PINGS_WITHOUT_DATA, 0);
    // Lets clients without an open call ping every 10 s; gRPC otherwise expects far longer gaps
    // and closes the connection of a client that pings too often.
    builder.AddChannelArgument(GRPC_ARG_HTTP2_MIN_RECV_PING_INTERVAL_WITHOUT_DATA_MS, 10 * 1000);
}

// The session table is held by reference and must outlive the service. Tokens and login limits run
// on the same clock, the policy's.
TAppServerService::TAppServerService(TSessionTable& sessions, TLoginCheck checkLogin, TServiceLog log,
                                     TLoginPolicy policy)
    : sessions_(sessions), checkLogin_(std::move(checkLogin)), log_(std::move(log)),
      tokens_(policy.TokenLifetime, policy.Clock), limits_(policy.Failures, policy.Clock),
      passwordChecks_(policy.PasswordChecks, policy.PasswordCheckWait)
{
}

grpc::Status TAppServerService::Login(grpc::ServerContext* context, const remote::LoginRequest* request,
                                      remote::LoginReply* reply)
{
    const std::string who = "\"" + request->user() + "\" from " + context->peer();
    try {
        // A token, when present, decides alone: the password in the same request is not read.
        if (!request->token().empty())
            return tokenLogin(*request, who, *reply);
        return passwordLogin(*request, who, PeerAddress(context->peer()), *reply);
    } catch (const ESessionLimitError& error) {
        log_("Login refused: " + who + ": " + error.what());
        return {grpc::StatusCode::RESOURCE_EXHAUSTED, error.what()};
    } catch (const std::exception& error) {
        log_("Login of " + who + " cannot be checked: " + error.what());
        return {grpc::StatusCode::UNAVAILABLE, std::string("The login cannot be checked: ") + error.what()};
    }
}

grpc::Status TAppServerService::passwordLogin(const remote::LoginRequest& request, const std::string& who,
                                              const std::string& address, remote::LoginReply& reply)
{
    // Asked before the password is checked, so a locked-out login takes no check slot, and even
    // the right password is refused until the time is over.
    const std::chrono::milliseconds locked = limits_.LockedFor(request.user(), address);
    if (locked.count() > 0) {
        const std::string retry = RetryText(locked);
        log_("Login refused: " + who + ": locked out for " + retry + " after failed logins");
        return {grpc::StatusCode::RESOURCE_EXHAUSTED, "Too many failed logins; try again in " + retry};
    }
    // Three outcomes: no value when no slot came free in time, false for a wrong login, true for a
    // right one. Only false counts as a failed login. An empty user code is false without asking
    // checkLogin_.
    const std::optional<bool> accepted = passwordChecks_.Run(
        [&] { return !request.user().empty() && checkLogin_(request.user(), request.password()); });
    if (!accepted) {
        log_("Login refused: " + who + ": every password check is busy");
        return {grpc::StatusCode::RESOURCE_EXHAUSTED, "The server is busy with other logins; try again in a moment"};
    }
    if (!*accepted) {
        limits_.Failed(request.user(), address);
        log_("Login refused: " + who);
        return {grpc::StatusCode::UNAUTHENTICATED, "The user code or the password is wrong"};
    }
    limits_.Succeeded(request.user(), address);
    // The token comes first because the session is opened under its LoginId. If the table refuses
    // the session, the token is revoked again, as the client never receives it, and the exception
    // goes on to Login for its status.
    const TLoginToken token = tokens_.Issue(request.user());
    try {
        reply.set_session(sessions_.Open(request.user(), token.LoginId));
    } catch (const ESessionLimitError&) {
        tokens_.RevokeLogin(token.LoginId);
        throw;
    }
    reply.set_token(token.Token);
    // Whole seconds since the Unix epoch, cut off: an expiry at 1000.9 is sent as 1000, so the
    // client is not told a later time than the real one.
    reply.set_token_expires(std::chrono::duration_cast<std::chrono::seconds>(token.Expires.time_since_epoch()).count());
    log_("Login: " + who);
    return grpc::Status::OK;
}

grpc::Status TAppServerService::tokenLogin(const remote::LoginRequest& request, const std::string& who,
                                           remote::LoginReply& reply)
{
    TLoginToken token;
    try {
        token = tokens_.Check(request.token());
        // Another user's token gets the same answer as an expired one, so the reply does not
        // reveal that the token exists.
        if (token.User != request.user())
            throw ELoginExpiredError();
    } catch (const ELoginExpiredError& error) {
        log_("Login refused: " + who + ": the token has expired or is unknown");
        return {grpc::StatusCode::UNAUTHENTICATED, error.what()};
    }
    // Opened under the LoginId of the original login, so revoking that token ends this session
    // too. The login limits are not consulted here, and the reply holds no token: the client keeps
    // using the one it sent.
    reply.set_session(sessions_.Open(token.User, token.LoginId));
    reply.set_token_expires(std::chrono::duration_cast<std::chrono::seconds>(token.Expires.time_since_epoch()).count());
    log_("Login with a token: " + who);
    return grpc::Status::OK;
}

grpc::Status TAppServerService::Logout(grpc::ServerContext* context, const remote::LogoutRequest* request,
                                       remote::Empty*)
{
    if (!request->session().empty())
        sessions_.End(request->session());
    if (request->token().empty())
        return grpc::Status::OK;
    // Either part of the request may be empty. A token that is no longer known is no error:
    // nothing is ended or logged, and the answer is still OK.
    if (const std::optional<TLoginToken> ended = tokens_.Revoke(request->token())) {
        sessions_.EndLogin(ended->LoginId);
        log_("Logout: \"" + ended->User + "\" from " + context->peer());
    }
    return grpc::Status::OK;
}

grpc::ServerWriteReactor<remote::WatchEvent>* TAppServerService::Watch(grpc::CallbackServerContext* context,
                                                                         const remote::SessionRequest* request)
{
    // Returned on every path, refusals included, because the status reaches the client through the
    // reactor's Finish.
    auto* reactor = new TWatchReactor();
    const std::string key = request->session();
    try {
        const std::string who = "\"" + sessions_.Find(key)->User() + "\" from " + context->peer();
        // Weak, because the table may keep the callback after the call is over; lock() then gives
        // null and the callback does nothing.
        const std::weak_ptr<TWatchReactor::TState> state = reactor->State();
        if (!sessions_.Watch(key, [state] {
                if (const auto live = state.lock())
                    live->Finish(grpc::Status::OK);
            })) {
            reactor->State()->Finish({grpc::StatusCode::ALREADY_EXISTS, "The session is watched already"});
            return reactor;
        }
        // Only the session's own Watch call ends it when cancelled.
        reactor->OnClientGone([this, key, who] {
            // Logged only if Abandon reports true, so a cancel that finds nothing to end leaves no
            // line.
            if (sessions_.Abandon(key))
                log_("Session of " + who + " ended: the client has gone");
        });
    } catch (const EUnknownSessionError& error) {
        reactor->State()->Finish({grpc::StatusCode::UNAUTHENTICATED, error.what()});
        return reactor;
    }
    // Last, so the client receives the event only once the watch is registered and the handler for
    // its departure is set.
    reactor->Attached();
    return reactor;
}

grpc::Status TAppServerService::CreateObject(grpc::ServerContext*, const remote::CreateRequest* request,
                                             remote::ObjectReply* reply)
{
    // ObjectReply is given no error here, so inSession writes a failure of Create into this local
    // reply, and its message is then sent as NOT_FOUND. Statuses that inSession sets itself pass
    // through unchanged.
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
            // Both checks come before the object is called, so a refused call has no effect on it.
            // The catch is there for the log; inSession makes the status from the rethrown
            // exception.
            CheckUserArguments(progId, request->name(), args, session.User());
            CheckJobOwner(object, progId, request->name(), args, session.User());
        } catch (const EForeignUserError& error) {
            log_("Call refused from " + context->peer() + ": " + error.what());
            throw;
        }
        Variant result;
        // The object's own failures are caught here, so an exception it raises is not taken by
        // inSession for a refusal of the call. The reply then carries the error without result or
        // arguments.
        try {
            result = object->Invoke(request->name(), args);
        } catch (const std::exception& error) {
            PutServerError(error, *reply);
            return;
        }
        remote::EncodeVariant(OwnJobsOnly(progId, request->name(), result, session.User()), *reply->mutable_result(),
                              &session);
        // Encoded after the call and in request order, so the client gets the arguments as they
        // stand once the object has run.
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
        // Decoded outside the try, so an unreadable value becomes INVALID_ARGUMENT and not an
        // error of the object. A reply left empty means the property was set.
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
    // The wire reply is Empty, so an error that inSession puts into a reply goes no further than
    // this local, and the client sees OK.
    remote::InvokeReply unused;
    return inSession(request->session(), &unused, [&](TSession& session) { session.Free(request->object()); });
}

grpc::Status TAppServerService::inSession(const std::string& key, remote::InvokeReply* reply,
                                          const std::function<void(TSession&)>& work)
{
    // Held until the work is done, so the session object stays alive even if another call ends the
    // session meanwhile.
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
            // Drops what was already encoded: if the third argument fails after the result and two
            // arguments, the client gets the error alone.
            reply->Clear();
            PutServerError(error, *reply);
            return grpc::Status::OK;
        }
    });
}

} // namespace kv::appserver
