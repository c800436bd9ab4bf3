/*
 * Opens a connection by settling on a machine, asking the process-wide transport for the server
 * object and handing that object to the base class. The connection's own host comes first; without
 * one, the broker supplies host and port together. A transport has to be installed before Open is
 * called. The connection counts as open only once an object has arrived, so a failed attempt
 * changes no state.
 */
#include "platform/net/SocketConnection.h"

#include <exception>
#include <utility>

namespace kv {

namespace {

const bool registered = (RegisterClass<TSimpleObjectBroker>(), RegisterClass<TSocketConnection>(), true);

std::shared_ptr<TAppServerTransport>& installedTransport()
{
    // Built on first use, so it also works when called during another file's static
    // initialisation.
    static std::shared_ptr<TAppServerTransport> transport;
    return transport;
}

} // namespace

void SetAppServerTransport(std::shared_ptr<TAppServerTransport> transport)
{
    installedTransport() = std::move(transport);
}

std::shared_ptr<TAppServerTransport> AppServerTransport()
{
    return installedTransport();
}

// ---- broker ---------------------------------------------------------------------------------

void TServerItem::Assign(const TPersistent* source)
{
    const auto* item = qobject_cast<const TServerItem*>(source);
    // The cast gives null for a null source as well as for another type; both are left to the base
    // class.
    if (!item) {
        TCollectionItem::Assign(source);
        return;
    }
    computerName_ = item->computerName_;
    port_ = item->port_;
    enabled_ = item->enabled_;
}

TSimpleObjectBroker::TSimpleObjectBroker(TComponent* AOwner)
    : TComponent(AOwner), servers_(new TServerCollection(this))
{
    servers_->setParent(this);
}

const TServerItem* TSimpleObjectBroker::ChooseServer() const
{
    // List order is the only priority: with A disabled and B and C enabled, B is chosen each time,
    // whether or not it answers.
    for (int i = 0; i < servers_->Count(); ++i)
        if (servers_->Items(i)->Enabled())
            return servers_->Items(i);
    return nullptr;
}

// ---- connection -----------------------------------------------------------------------------

TSocketConnection::TSocketConnection(TComponent* AOwner) : TCustomRemoteServer(AOwner) {}

TSocketConnection::~TSocketConnection() { Close(); }

void TSocketConnection::SetObjectBroker(TSimpleObjectBroker* value)
{
    // Setting the same broker again must not disturb the notification already registered.
    if (value == objectBroker_)
        return;
    if (objectBroker_)
        objectBroker_->RemoveFreeNotification(this);
    objectBroker_ = value;
    if (objectBroker_)
        objectBroker_->FreeNotification(this);
}

void TSocketConnection::SetConnected(bool value)
{
    if (value)
        Open();
    else
        Close();
}

void TSocketConnection::Open()
{
    if (connected_)
        return;
    if (serverName_.empty())
        throw ESocketConnectionError(Name() + ": no server name is set");
    // Local copies keep the broker's choice out of the properties, so the next opening asks the
    // broker afresh.
    std::string host = host_;
    int port = port_;
    if (host.empty() && objectBroker_) {
        if (const TServerItem* server = objectBroker_->ChooseServer()) {
            host = server->ComputerName();
            // The broker's port replaces the connection's own: with no host, Port 300 and a chosen
            // server at 211, the connection goes to 211.
            port = server->Port();
        }
    }
    if (host.empty())
        throw ESocketConnectionError(Name() + ": no server machine is set");
    // Holding a share keeps the transport alive through Connect even if another is installed
    // meanwhile.
    const std::shared_ptr<TAppServerTransport> transport = installedTransport();
    const std::string where = serverName_ + " on " + host + ":" + std::to_string(port);
    if (!transport)
        throw ESocketConnectionError("Cannot connect to " + where + ": no transport to remote servers is installed");
    Variant server;
    try {
        server = transport->Connect(host, port, serverName_);
    } catch (const std::exception& error) {
        throw ESocketConnectionError("Cannot connect to " + where + ": " + error.what());
    }
    if (!server.IsDispatch())
        throw ESocketConnectionError("Cannot connect to " + where + ": the server gave no object");
    SetAppServer(server);
    connected_ = true;
}

void TSocketConnection::Close()
{
    if (!connected_)
        return;
    connected_ = false;
    SetAppServer(Variant());
}

void TSocketConnection::Notification(TComponent* component, TOperation operation)
{
    TCustomRemoteServer::Notification(component, operation);
    // The broker is being destroyed, so the pointer is dropped before Open could use it.
    if (operation == opRemove && component == objectBroker_)
        objectBroker_ = nullptr;
}

} // namespace kv
