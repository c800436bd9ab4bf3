/*
 * Runs an httplib server whose one route hands each POST body to AnswerPortalCall and sends back
 * the XML it returns. ParseListenAddress splits a service address into the host, port and path
 * that Bind takes. Bind must succeed before Serve, which then blocks until Stop. Requests share
 * the database settings, while each has its own connection and answer.
 */
#include "erp/portal/PortalServer.h"

#include "erp/callwebservice/SoapCall.h"
#include "erp/portal/PortalService.h"
#include "support/AlertLog.h"

#include <httplib.h>

#include <exception>

namespace kv::portal {

bool ParseListenAddress(const std::string& address, TListenAddress& result, std::string& error)
{
    TServiceAddress service;
    if (!ParseServiceAddress(address, service, error))
        return false;
    std::string authority = service.SchemeHostPort.substr(std::string("http://").size());
    result.Port = 80;
    const auto bracket = authority.find(']');
    const auto colon = authority.rfind(':');
    // A colon separates the port only when it comes after any closing bracket. In "[::1]:8731" the
    // bracket is at 4 and the last colon at 5, giving port 8731; in "[::1]" the last colon belongs
    // to the address and port 80 stays.
    if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket)) {
        result.Port = std::stoi(authority.substr(colon + 1));
        authority.resize(colon);
    }
    if (authority.size() >= 2 && authority.front() == '[')
        authority = authority.substr(1, authority.size() - 2);
    result.Host = authority;
    result.Path = service.Path.substr(0, service.Path.find('?'));
    return true;
}

struct TPortalServer::TImpl {
    erpdb::TConnectionSettings Database;
    httplib::Server Server;
    bool Bound = false;

    void Answer(const httplib::Request& request, httplib::Response& response)
    {
        int status = 500;
        std::string answer;
        try {
            const auto connection = erpdb::TConnection::Open(Database, erpdb::TOpenMode::ReadOnly);
            answer = AnswerPortalCall(request.body, *connection, status);
        } catch (const std::exception& error) {
            LogException(&error, "kvportal", "answering " + request.path);
            // AnswerPortalCall sets 200 before it queries the users, so a query that throws would
            // otherwise leave a success status on the fault.
            status = 500;
            answer = BuildSoapFault("The portal cannot read its users");
        }
        response.status = status;
        response.set_content(answer, "text/xml; charset=utf-8");
    }
};

TPortalServer::TPortalServer(erpdb::TConnectionSettings database) : impl_(std::make_unique<TImpl>())
{
    impl_->Database = std::move(database);
    impl_->Server.set_payload_max_length(MaxCallBytes);
}

TPortalServer::~TPortalServer() { Stop(); }

int TPortalServer::Bind(const std::string& host, int port, const std::string& path)
{
    impl_->Server.Post(path.empty() ? "/" : path,
                       [this](const httplib::Request& request, httplib::Response& response) {
                           impl_->Answer(request, response);
                       });
    // bind_to_port gives only true or false, so its result is mapped to the port or -1, the form
    // bind_to_any_port already returns.
    const int bound = port == 0 ? impl_->Server.bind_to_any_port(host) : (impl_->Server.bind_to_port(host, port) ? port : -1);
    impl_->Bound = bound > 0;
    return impl_->Bound ? bound : -1;
}

bool TPortalServer::Serve() { return impl_->Bound && impl_->Server.listen_after_bind(); }

void TPortalServer::Stop() { impl_->Server.stop(); }

bool TPortalServer::IsRunning() const { return impl_->Server.is_running(); }

} // namespace kv::portal
