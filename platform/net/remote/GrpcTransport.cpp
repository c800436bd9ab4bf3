#include "platform/net/remote/GrpcTransport.h"

#include "platform/net/remote/AppServer.grpc.pb.h"
#include "platform/net/remote/VariantWire.h"
#include "platform/ole/Dispatch.h"

#include <grpcpp/grpcpp.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

namespace kv::remote {

namespace {

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in || bytes.str().empty())
        throw ESocketConnectionError("The CA certificate file \"" + path + "\" cannot be read");
    return bytes.str();
}

void Wipe(std::string& secret)
{
    explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

std::shared_ptr<grpc::ChannelCredentials> CredentialsFor(const TGrpcTransportOptions& options, const std::string& host)
{
    if (options.PlainText) {
        if (!IsLoopbackHost(host))
            throw ESocketConnectionError("Plain text connections are only allowed to this machine, not to " + host);
        return grpc::InsecureChannelCredentials();
    }
    if (options.CaCertificateFile.empty())
        throw ESocketConnectionError("No CA certificate is configured to check the application server by");
    grpc::SslCredentialsOptions ssl;
    ssl.pem_root_certs = ReadWholeFile(options.CaCertificateFile);
    return grpc::SslCredentials(ssl);
}

std::unique_ptr<grpc::ClientContext> NewContext(std::chrono::milliseconds timeout)
{
    auto context = std::make_unique<grpc::ClientContext>();
    context->set_deadline(std::chrono::system_clock::now() + timeout);
    return context;
}

bool ServerUnreachable(const grpc::Status& status)
{
    switch (status.error_code()) {
    case grpc::StatusCode::UNAVAILABLE:
    case grpc::StatusCode::DEADLINE_EXCEEDED:
    case grpc::StatusCode::CANCELLED:
        return true;
    default:
        return false;
    }
}

void Check(const grpc::Status& status, const std::string& where)
{
    if (status.ok())
        return;
    if (ServerUnreachable(status))
        throw ESocketConnectionError("The application server " + where + " cannot be reached: " + status.error_message());
    throw EOleException(status.error_message(), "Application server " + where, E_FAIL);
}

} // namespace

// The user's login at the application servers of this process's connections: the password
// until a server has answered a login with it, then the token that server gave and the channel
// to it. The token is ended at the server when the last connection and the transport have gone.
class TClientLogin {
public:
    explicit TClientLogin(TGrpcTransportOptions options) : options_(std::move(options))
    {
        password_ = std::move(options_.Password);
        Wipe(options_.Password);
    }
    ~TClientLogin()
    {
        forgetPassword();
        if (token_.empty())
            return;
        LogoutRequest request;
        request.set_token(token_);
        Empty reply;
        auto context = NewContext(std::chrono::milliseconds(1000));
        (void)AppServer::NewStub(tokenChannel_)->Logout(context.get(), request, &reply);
        Wipe(*request.mutable_token());
        Wipe(token_);
    }
    TClientLogin(const TClientLogin&) = delete;
    TClientLogin& operator=(const TClientLogin&) = delete;

    const TGrpcTransportOptions& Options() const { return options_; }

    /// The channel to the server at host:port; connections to one server share it.
    std::shared_ptr<grpc::Channel> ChannelTo(const std::string& host, int port)
    {
        const std::string where = host + ":" + std::to_string(port);
        std::lock_guard lock(mutex_);
        auto& channel = channels_[where];
        if (!channel) {
            grpc::ChannelArguments arguments;
            arguments.SetMaxReceiveMessageSize(64 * 1024 * 1024);
            // Pings on the held-open Watch call notice a server machine that has gone.
            arguments.SetInt(GRPC_ARG_KEEPALIVE_TIME_MS, 30 * 1000);
            arguments.SetInt(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, 10 * 1000);
            arguments.SetInt(GRPC_ARG_HTTP2_MAX_PINGS_WITHOUT_DATA, 0);
            channel = grpc::CreateCustomChannel(where, CredentialsFor(options_, host), arguments);
        }
        return channel;
    }

    /// A new session at the server where over channel, by the token that server gave, else by
    /// the password; its key.
    std::string OpenSession(const std::shared_ptr<grpc::Channel>& channel, const std::string& where)
    {
        std::lock_guard lock(mutex_);
        LoginRequest request;
        request.set_user(options_.UserCode);
        const bool byToken = !token_.empty() && tokenWhere_ == where;
        if (byToken)
            request.set_token(token_);
        else if (havePassword_)
            request.set_password(password_);
        else
            throw EOleException("The login has expired; log in again", "Application server " + where, E_FAIL);
        LoginReply reply;
        auto context = NewContext(options_.ConnectTimeout);
        const grpc::Status status = AppServer::NewStub(channel)->Login(context.get(), request, &reply);
        Wipe(*request.mutable_password());
        Wipe(*request.mutable_token());
        if (status.error_code() == grpc::StatusCode::UNAUTHENTICATED) {
            if (byToken)
                Wipe(token_);
            else
                forgetPassword();
        }
        if (!status.ok())
            Check(status, where);
        if (!byToken) {
            forgetPassword();
            token_ = reply.token();
            tokenWhere_ = where;
            tokenChannel_ = channel;
        }
        Wipe(*reply.mutable_token());
        return reply.session();
    }

private:
    void forgetPassword()
    {
        Wipe(password_);
        havePassword_ = false;
    }

    TGrpcTransportOptions options_;
    std::mutex mutex_;
    std::string password_;
    bool havePassword_ = true;
    std::string token_;
    std::string tokenWhere_;
    std::shared_ptr<grpc::Channel> tokenChannel_;
    std::map<std::string, std::shared_ptr<grpc::Channel>> channels_;
};

namespace {

// The Watch call a session holds open, on a thread of its own, until the session goes.
class TSessionWatch {
public:
    TSessionWatch(AppServer::Stub& stub, const std::string& session)
    {
        SessionRequest request;
        request.set_session(session);
        thread_ = std::thread([this, &stub, request] {
            const auto reader = stub.Watch(&context_, request);
            WatchEvent event;
            while (reader->Read(&event)) {
            }
            (void)reader->Finish();
        });
    }
    ~TSessionWatch()
    {
        context_.TryCancel();
        thread_.join();
    }
    TSessionWatch(const TSessionWatch&) = delete;
    TSessionWatch& operator=(const TSessionWatch&) = delete;

private:
    grpc::ClientContext context_;
    std::thread thread_;
};

class TRemoteObject;

// One session on the server: its key, its Watch call and the proxies of its objects. A call
// refused because the session has ended (timed out on the server) opens a new session by the
// login's token, makes the objects the connection made by ProgID again there and is made once
// more; objects that calls gave back are not made again, and what an object held in the ended
// session is not carried over.
class TRemoteSession final : public TWireObjects, public std::enable_shared_from_this<TRemoteSession> {
public:
    TRemoteSession(std::shared_ptr<TClientLogin> login, std::shared_ptr<grpc::Channel> channel, std::string where)
        : login_(std::move(login)), stub_(AppServer::NewStub(channel)), channel_(std::move(channel)),
          where_(std::move(where)), callTimeout_(login_->Options().CallTimeout)
    {
    }
    // The logout comes first: a Watch call cancelled before would tell the server the client
    // has gone.
    ~TRemoteSession()
    {
        if (session_.empty())
            return;
        LogoutRequest request;
        request.set_session(session_);
        Empty reply;
        auto context = NewContext(std::chrono::milliseconds(1000));
        (void)stub_->Logout(context.get(), request, &reply);
        watch_.reset();
    }

    void Open()
    {
        std::lock_guard lock(mutex_);
        openSession();
    }

    Variant Create(const std::string& progId)
    {
        std::lock_guard lock(mutex_);
        const std::uint64_t number = call([&](const std::string& key) { return create(key, progId); });
        return Variant(proxyOf(number, progId));
    }

    Variant Invoke(const TRemoteObject& object, const std::string& name, std::vector<Variant>& args);
    Variant Get(const TRemoteObject& object, const std::string& name);
    void Put(const TRemoteObject& object, const std::string& name, const Variant& value);

    // Best effort: a session that has gone has freed its objects already.
    void Free(std::uint64_t object)
    {
        std::lock_guard lock(mutex_);
        proxies_.erase(object);
        if (object == 0)
            return;
        FreeRequest request;
        request.set_session(session_);
        request.set_object(object);
        Empty reply;
        auto context = NewContext(std::chrono::milliseconds(1000));
        (void)stub_->FreeObject(context.get(), request, &reply);
    }

    std::uint64_t NumberOf(const DispatchPtr& object) override;
    DispatchPtr ObjectOf(std::uint64_t number) override
    {
        std::lock_guard lock(mutex_);
        return proxyOf(number, {});
    }

private:
    /// Runs the attempt with the session's key; once more after opening a new session when the
    /// server no longer knows the session. Raises what the final status says.
    template <class F>
    auto call(F attempt) -> decltype(attempt(std::string()).first)
    {
        auto outcome = attempt(session_);
        if (outcome.second.error_code() == grpc::StatusCode::UNAUTHENTICATED) {
            renew();
            outcome = attempt(session_);
        }
        Check(outcome.second, where_);
        return outcome.first;
    }
    void openSession()
    {
        watch_.reset();
        session_ = login_->OpenSession(channel_, where_);
        watch_ = std::make_unique<TSessionWatch>(*stub_, session_);
    }
    void renew();
    std::pair<std::uint64_t, grpc::Status> create(const std::string& key, const std::string& progId)
    {
        CreateRequest request;
        request.set_session(key);
        request.set_prog_id(progId);
        ObjectReply reply;
        auto context = NewContext(callTimeout_);
        const grpc::Status status = stub_->CreateObject(context.get(), request, &reply);
        return {reply.object(), status};
    }
    DispatchPtr proxyOf(std::uint64_t number, const std::string& progId);
    /// Sends a request about one of the session's objects by the stub's method, fill setting
    /// what is particular to the call; the reply, once what the object raised is raised.
    template <class Request, class Fill>
    InvokeReply objectCall(const TRemoteObject& object, const std::string& name,
                           grpc::Status (AppServer::Stub::*send)(grpc::ClientContext*, const Request&, InvokeReply*),
                           Fill fill);
    static void raiseServerError(const InvokeReply& reply)
    {
        if (reply.has_error())
            throw EOleException(reply.error().message(), reply.error().source(), reply.error().code());
    }

    std::shared_ptr<TClientLogin> login_;
    std::unique_ptr<AppServer::Stub> stub_;
    std::shared_ptr<grpc::Channel> channel_;
    std::string where_;
    std::chrono::milliseconds callTimeout_;
    // Calls of one session go one at a time; mutex_ is held through each.
    std::recursive_mutex mutex_;
    std::string session_;
    std::unique_ptr<TSessionWatch> watch_;
    std::map<std::uint64_t, std::weak_ptr<TRemoteObject>> proxies_;
};

// A server object of the session, called late-bound like any other. Its number changes when
// the session is opened anew; 0 once it is gone with an ended session.
class TRemoteObject : public IDispatch {
public:
    TRemoteObject(std::shared_ptr<TRemoteSession> session, std::uint64_t number, std::string progId)
        : session_(std::move(session)), number_(number), progId_(std::move(progId))
    {
    }
    ~TRemoteObject() override { session_->Free(number_); }

    Variant Invoke(const std::string& name, std::vector<Variant>& args) override
    {
        return session_->Invoke(*this, name, args);
    }
    Variant GetProperty(const std::string& name) override { return session_->Get(*this, name); }
    void SetProperty(const std::string& name, const Variant& value) override { session_->Put(*this, name, value); }

    const TRemoteSession* Session() const { return session_.get(); }
    std::uint64_t Number() const { return number_; }
    void Renumber(std::uint64_t number) { number_ = number; }
    /// The ProgID the connection made the object by; "" for an object a call gave back.
    const std::string& ProgId() const { return progId_; }

private:
    std::shared_ptr<TRemoteSession> session_;
    std::atomic<std::uint64_t> number_;
    std::string progId_;
};

// The object's number for a call; raises for an object gone with an ended session.
std::uint64_t LiveNumber(const TRemoteObject& object, const std::string& where)
{
    if (object.Number() == 0)
        throw EOleException("The object's session at the application server " + where
                                + " has ended; open the connection again",
                            "Application server " + where, E_FAIL);
    return object.Number();
}

template <class Request, class Fill>
InvokeReply TRemoteSession::objectCall(const TRemoteObject& object, const std::string& name,
                                       grpc::Status (AppServer::Stub::*send)(grpc::ClientContext*, const Request&,
                                                                             InvokeReply*),
                                       Fill fill)
{
    InvokeReply reply;
    call([&](const std::string& key) {
        Request request;
        request.set_session(key);
        request.set_object(LiveNumber(object, where_));
        request.set_name(name);
        fill(request);
        reply.Clear();
        auto context = NewContext(callTimeout_);
        return std::pair(0, ((*stub_).*send)(context.get(), request, &reply));
    });
    raiseServerError(reply);
    return reply;
}

Variant TRemoteSession::Invoke(const TRemoteObject& object, const std::string& name, std::vector<Variant>& args)
{
    std::lock_guard lock(mutex_);
    const InvokeReply reply = objectCall(object, name, &AppServer::Stub::Invoke, [&](InvokeRequest& request) {
        for (const Variant& arg : args)
            EncodeVariant(arg, *request.add_args(), this);
    });
    if (reply.args_size() != static_cast<int>(args.size()))
        throw EOleError("The application server " + where_ + " gave back " + std::to_string(reply.args_size())
                        + " arguments for " + std::to_string(args.size()));
    std::vector<Variant> written;
    for (const WireVariant& arg : reply.args())
        written.push_back(DecodeVariant(arg, this));
    Variant result = DecodeVariant(reply.result(), this);
    args = std::move(written);
    return result;
}

Variant TRemoteSession::Get(const TRemoteObject& object, const std::string& name)
{
    std::lock_guard lock(mutex_);
    return DecodeVariant(objectCall(object, name, &AppServer::Stub::GetProperty, [](PropertyRequest&) {}).result(),
                         this);
}

void TRemoteSession::Put(const TRemoteObject& object, const std::string& name, const Variant& value)
{
    std::lock_guard lock(mutex_);
    objectCall(object, name, &AppServer::Stub::PutProperty,
               [&](PropertyRequest& request) { EncodeVariant(value, *request.mutable_value(), this); });
}

// The proxies are taken out of the table first: one let go of meanwhile leaves the table.
void TRemoteSession::renew()
{
    openSession();
    std::vector<std::shared_ptr<TRemoteObject>> live;
    for (const auto& [number, proxy] : proxies_)
        if (auto object = proxy.lock())
            live.push_back(std::move(object));
    proxies_.clear();
    for (const auto& object : live)
        object->Renumber(0);
    for (const auto& object : live) {
        if (object->ProgId().empty())
            continue;
        const auto [made, status] = create(session_, object->ProgId());
        Check(status, where_);
        object->Renumber(made);
        proxies_[made] = object;
    }
}

std::uint64_t TRemoteSession::NumberOf(const DispatchPtr& object)
{
    const auto remote = std::dynamic_pointer_cast<TRemoteObject>(object);
    if (!remote || remote->Session() != this)
        throw EWireError("Only objects of the application server " + where_ + " can be passed to it");
    return LiveNumber(*remote, where_);
}

DispatchPtr TRemoteSession::proxyOf(std::uint64_t number, const std::string& progId)
{
    if (auto live = proxies_[number].lock())
        return live;
    auto proxy = std::make_shared<TRemoteObject>(shared_from_this(), number, progId);
    proxies_[number] = proxy;
    return proxy;
}

} // namespace

bool IsLoopbackHost(const std::string& host)
{
    return host == "localhost" || host == "::1" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

TGrpcAppServerTransport::TGrpcAppServerTransport(TGrpcTransportOptions options)
    : login_(std::make_shared<TClientLogin>(std::move(options)))
{
}

TGrpcAppServerTransport::~TGrpcAppServerTransport() = default;

Variant TGrpcAppServerTransport::Connect(const std::string& host, int port, const std::string& serverName)
{
    const std::string where = host + ":" + std::to_string(port);
    const auto session = std::make_shared<TRemoteSession>(login_, login_->ChannelTo(host, port), where);
    session->Open();
    return session->Create(serverName);
}

} // namespace kv::remote
