#include "platform/net/remote/GrpcTransport.h"

#include "platform/net/remote/AppServer.grpc.pb.h"
#include "platform/net/remote/VariantWire.h"
#include "platform/ole/Dispatch.h"

#include <grpcpp/grpcpp.h>

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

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

class TRemoteObject;

// One login on the server: the channel, the session's key and the proxies of its objects.
class TRemoteSession final : public TWireObjects, public std::enable_shared_from_this<TRemoteSession> {
public:
    TRemoteSession(std::shared_ptr<grpc::Channel> channel, std::string where, std::chrono::milliseconds callTimeout)
        : stub_(AppServer::NewStub(channel)), where_(std::move(where)), callTimeout_(callTimeout)
    {
    }
    ~TRemoteSession()
    {
        if (session_.empty())
            return;
        SessionRequest request;
        request.set_session(session_);
        Empty reply;
        auto context = newContext(std::chrono::milliseconds(1000));
        (void)stub_->Logout(context.get(), request, &reply);
    }

    // The first call of the channel, which connects it; a server that cannot be reached fails it
    // at once, one that does not answer at the time-out.
    void Login(const std::string& user, const std::string& password, std::chrono::milliseconds timeout)
    {
        LoginRequest request;
        request.set_user(user);
        request.set_password(password);
        LoginReply reply;
        auto context = newContext(timeout);
        check(stub_->Login(context.get(), request, &reply));
        session_ = reply.session();
    }

    Variant Create(const std::string& progId)
    {
        CreateRequest request;
        request.set_session(session_);
        request.set_prog_id(progId);
        ObjectReply reply;
        auto context = newContext(callTimeout_);
        check(stub_->CreateObject(context.get(), request, &reply));
        return Variant(ObjectOf(reply.object()));
    }

    Variant Invoke(std::uint64_t object, const std::string& name, std::vector<Variant>& args)
    {
        InvokeRequest request;
        request.set_session(session_);
        request.set_object(object);
        request.set_name(name);
        for (const Variant& arg : args)
            EncodeVariant(arg, *request.add_args(), this);
        InvokeReply reply;
        auto context = newContext(callTimeout_);
        check(stub_->Invoke(context.get(), request, &reply));
        raiseServerError(reply);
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

    Variant Get(std::uint64_t object, const std::string& name)
    {
        PropertyRequest request = propertyRequest(object, name);
        InvokeReply reply;
        auto context = newContext(callTimeout_);
        check(stub_->GetProperty(context.get(), request, &reply));
        raiseServerError(reply);
        return DecodeVariant(reply.result(), this);
    }

    void Put(std::uint64_t object, const std::string& name, const Variant& value)
    {
        PropertyRequest request = propertyRequest(object, name);
        EncodeVariant(value, *request.mutable_value(), this);
        InvokeReply reply;
        auto context = newContext(callTimeout_);
        check(stub_->PutProperty(context.get(), request, &reply));
        raiseServerError(reply);
    }

    // Best effort: a session that has gone has freed its objects already.
    void Free(std::uint64_t object)
    {
        {
            std::lock_guard lock(mutex_);
            proxies_.erase(object);
        }
        FreeRequest request;
        request.set_session(session_);
        request.set_object(object);
        Empty reply;
        auto context = newContext(std::chrono::milliseconds(1000));
        (void)stub_->FreeObject(context.get(), request, &reply);
    }

    std::uint64_t NumberOf(const DispatchPtr& object) override;
    DispatchPtr ObjectOf(std::uint64_t number) override;

private:
    std::unique_ptr<grpc::ClientContext> newContext(std::chrono::milliseconds timeout) const
    {
        auto context = std::make_unique<grpc::ClientContext>();
        context->set_deadline(std::chrono::system_clock::now() + timeout);
        return context;
    }
    PropertyRequest propertyRequest(std::uint64_t object, const std::string& name) const
    {
        PropertyRequest request;
        request.set_session(session_);
        request.set_object(object);
        request.set_name(name);
        return request;
    }
    void check(const grpc::Status& status) const
    {
        if (status.ok())
            return;
        switch (status.error_code()) {
        case grpc::StatusCode::UNAVAILABLE:
        case grpc::StatusCode::DEADLINE_EXCEEDED:
        case grpc::StatusCode::CANCELLED:
            throw ESocketConnectionError("The application server " + where_ + " cannot be reached: "
                                         + status.error_message());
        default:
            throw EOleException(status.error_message(), "Application server " + where_, E_FAIL);
        }
    }
    static void raiseServerError(const InvokeReply& reply)
    {
        if (reply.has_error())
            throw EOleException(reply.error().message(), reply.error().source(), reply.error().code());
    }

    std::unique_ptr<AppServer::Stub> stub_;
    std::string where_;
    std::chrono::milliseconds callTimeout_;
    std::string session_;
    std::mutex mutex_;
    std::map<std::uint64_t, std::weak_ptr<TRemoteObject>> proxies_;
};

// A server object of the session, called late-bound like any other.
class TRemoteObject : public IDispatch {
public:
    TRemoteObject(std::shared_ptr<TRemoteSession> session, std::uint64_t number)
        : session_(std::move(session)), number_(number)
    {
    }
    ~TRemoteObject() override { session_->Free(number_); }

    Variant Invoke(const std::string& name, std::vector<Variant>& args) override
    {
        return session_->Invoke(number_, name, args);
    }
    Variant GetProperty(const std::string& name) override { return session_->Get(number_, name); }
    void SetProperty(const std::string& name, const Variant& value) override { session_->Put(number_, name, value); }

    const TRemoteSession* Session() const { return session_.get(); }
    std::uint64_t Number() const { return number_; }

private:
    std::shared_ptr<TRemoteSession> session_;
    std::uint64_t number_;
};

std::uint64_t TRemoteSession::NumberOf(const DispatchPtr& object)
{
    const auto remote = std::dynamic_pointer_cast<TRemoteObject>(object);
    if (!remote || remote->Session() != this)
        throw EWireError("Only objects of the application server " + where_ + " can be passed to it");
    return remote->Number();
}

DispatchPtr TRemoteSession::ObjectOf(std::uint64_t number)
{
    std::lock_guard lock(mutex_);
    if (auto live = proxies_[number].lock())
        return live;
    auto proxy = std::make_shared<TRemoteObject>(shared_from_this(), number);
    proxies_[number] = proxy;
    return proxy;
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

} // namespace

bool IsLoopbackHost(const std::string& host)
{
    return host == "localhost" || host == "::1" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

TGrpcAppServerTransport::TGrpcAppServerTransport(TGrpcTransportOptions options) : options_(std::move(options)) {}

Variant TGrpcAppServerTransport::Connect(const std::string& host, int port, const std::string& serverName)
{
    const std::string where = host + ":" + std::to_string(port);
    grpc::ChannelArguments arguments;
    arguments.SetMaxReceiveMessageSize(64 * 1024 * 1024);
    const auto channel = grpc::CreateCustomChannel(where, CredentialsFor(options_, host), arguments);
    const auto session = std::make_shared<TRemoteSession>(channel, where, options_.CallTimeout);
    session->Login(options_.UserCode, options_.Password, options_.ConnectTimeout);
    return session->Create(serverName);
}

} // namespace kv::remote
