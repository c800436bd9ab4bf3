#pragma once
// The socket connection to an application server: the host and port of the server machine, the
// name of the server object there ("ReportCounterS.dmReportCounter"), and, once the connection
// is open, that object as AppServer for data sets and late-bound callers. An object broker can
// name the machine instead of Host.
//
// The wire to remote machines is a transport installed once per process
// (SetAppServerTransport); the application server daemon's is TGrpcAppServerTransport
// (platform/net/remote/GrpcTransport.h), which carries the user's login. Without one, opening
// fails at once with ESocketConnectionError, so a caller never waits on a server it cannot reach. A server object made on this machine is handed
// to the connection with SetAppServer and needs no opening.
#include "platform/ole/Variant.h"
#include "platform/ui/Collection.h"
#include "platform/ui/DB.h"

#include <memory>
#include <string>

namespace kv {

/// A connection that cannot be opened: no server name, no machine, no transport, or the
/// transport's own failure.
class ESocketConnectionError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "ESocketConnectionError"; }
};

/// How connections reach the server object on another machine.
class TAppServerTransport {
public:
    virtual ~TAppServerTransport() = default;
    /// The server object serverName on host at port, as a variant holding it. Raises when the
    /// server cannot be reached; the connection passes the failure on as ESocketConnectionError.
    virtual Variant Connect(const std::string& host, int port, const std::string& serverName) = 0;
};

/// Installs the transport every connection of the process opens through; nullptr removes it.
void SetAppServerTransport(std::shared_ptr<TAppServerTransport> transport);
/// The transport installed; nullptr when there is none.
std::shared_ptr<TAppServerTransport> AppServerTransport();

/// One machine a broker knows.
class TServerItem : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(std::string ComputerName READ ComputerName WRITE SetComputerName)
    Q_PROPERTY(int Port READ Port WRITE SetPort)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
public:
    explicit TServerItem(TCollection* collection) : TCollectionItem(collection) {}
    const std::string& ComputerName() const { return computerName_; }
    void SetComputerName(const std::string& value) { computerName_ = value; }
    int Port() const { return port_; }
    void SetPort(int value) { port_ = value; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value) { enabled_ = value; }
    std::string DisplayName() const override { return computerName_; }
    void Assign(const TPersistent* source) override;

private:
    std::string computerName_;
    int port_ = 211;
    bool enabled_ = true;
};

class TServerCollection : public TCollection {
    Q_OBJECT
public:
    explicit TServerCollection(TPersistent* owner) : TCollection(ItemClass<TServerItem>(), owner) {}
    TServerItem* Items(int index) const { return static_cast<TServerItem*>(TCollection::Items(index)); }
    TServerItem* Add() { return static_cast<TServerItem*>(TCollection::Add()); }
};

/// Names the machine a connection without a host of its own opens to: the first enabled
/// server of its list.
class TSimpleObjectBroker : public TComponent {
    Q_OBJECT
    Q_PROPERTY(kv::TServerCollection* Servers READ Servers WRITE SetServers)
public:
    explicit TSimpleObjectBroker(TComponent* AOwner);

    TServerCollection* Servers() const { return servers_; }
    void SetServers(const TServerCollection* value) { servers_->Assign(value); }
    /// The first enabled server; nullptr when there is none.
    const TServerItem* ChooseServer() const;

private:
    TServerCollection* servers_;
};

class TSocketConnection : public TCustomRemoteServer {
    Q_OBJECT
    Q_PROPERTY(std::string Host READ Host WRITE SetHost)
    Q_PROPERTY(int Port READ Port WRITE SetPort)
    Q_PROPERTY(std::string ServerName READ ServerName WRITE SetServerName)
    Q_PROPERTY(kv::TSimpleObjectBroker* ObjectBroker READ ObjectBroker WRITE SetObjectBroker)
    Q_PROPERTY(bool SupportCallbacks READ SupportCallbacks WRITE SetSupportCallbacks)
    Q_PROPERTY(bool Connected READ Connected WRITE SetConnected DESIGNABLE false)
public:
    /// A closed connection to port 211, callbacks on, without host or server name.
    explicit TSocketConnection(TComponent* AOwner);
    ~TSocketConnection() override;

    /// The server machine; empty lets ObjectBroker choose one.
    const std::string& Host() const { return host_; }
    void SetHost(const std::string& value) { host_ = value; }
    int Port() const { return port_; }
    void SetPort(int value) { port_ = value; }
    /// The ProgID of the server object on the server machine.
    const std::string& ServerName() const { return serverName_; }
    void SetServerName(const std::string& value) { serverName_ = value; }
    TSimpleObjectBroker* ObjectBroker() const { return objectBroker_; }
    void SetObjectBroker(TSimpleObjectBroker* value);
    /// Whether the server may call back into this process; stored for the transport.
    bool SupportCallbacks() const { return supportCallbacks_; }
    void SetSupportCallbacks(bool value) { supportCallbacks_ = value; }

    /// Whether the connection to a remote server object is open.
    bool Connected() const { return connected_; }
    /// Opens (Open) or closes (Close) the connection.
    void SetConnected(bool value);
    /// Reaches the server object through the transport and makes it AppServer; nothing when
    /// already open. Raises ESocketConnectionError without a server name, without a machine
    /// (neither Host nor a server of the broker), without a transport, or when the transport
    /// fails; the connection then stays closed.
    void Open();
    /// Forgets the remote server object; a server object handed in with SetAppServer stays.
    void Close();

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    std::string host_;
    int port_ = 211;
    std::string serverName_;
    TSimpleObjectBroker* objectBroker_ = nullptr;
    bool supportCallbacks_ = true;
    bool connected_ = false;
};

} // namespace kv
