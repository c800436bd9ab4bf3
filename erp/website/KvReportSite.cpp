// kvreportsite: the web report site of an installation. It serves the viewer page
// "/Server/ReportView.aspx" (ReportSite.h), also with its leading "/" repeated, on the address of
// a web report site row (CMSMA): the default site, or the one --site names. It reads the
// installation's databases and link key from its server configuration, logs each request to the
// named log "ReportSite" in the installation's Log folder and stops cleanly on SIGTERM or SIGINT.
//
//     kvreportsite [--site CODE]
#include "erp/common/InstallationDatabase.h"
#include "erp/common/ReportViewLink.h"
#include "erp/db/Database.h"
#include "erp/website/ReportSite.h"
#include "support/AlertLog.h"
#include "support/TessaroINI.h"

#include <httplib.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QUrl>

#include <csignal>
#include <cstring>
#include <iostream>
#include <pthread.h>
#include <thread>

namespace {

using namespace kv;

const char* const LogName = "ReportSite";

// The viewer page's path with any number of leading "/": the report forms put the path right
// after the site's address, so a site address written with a closing "/" asks for
// "//Server/ReportView.aspx", which web servers take for the same page.
const char* const ReportViewPathPattern = R"(/+Server/ReportView\.aspx)";

struct TSiteAddress {
    std::string Host;
    int Port = 80;
};

// The address of the site row: the given code, or the default site (MA004 "Y", else the lowest
// code), as the lookup CMSMA 02 gives it to the report forms.
TSiteAddress ReadSiteAddress(erpdb::TConnection& connection, const std::string& code)
{
    const erpdb::TRows rows =
        code.empty() ? connection.Select("SELECT MA002 FROM CMSMA ORDER BY CASE WHEN MA004 = 'Y' THEN 0 ELSE 1 END, MA001")
                     : connection.Select("SELECT MA002 FROM CMSMA WHERE MA001 = ?", {erpdb::SqlText(code)});
    if (rows.empty())
        throw Exception(code.empty() ? std::string("No web report site is configured (CMSMA)")
                                     : "The web report site " + code + " is not configured (CMSMA)");
    const std::string address = erpdb::TextOf(rows.front()[0]);
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != "http" || url.host().isEmpty())
        throw Exception("The web report site address \"" + address + "\" is not an http address this site can serve");
    return {url.host().toStdString(), url.port(80)};
}

void Log(const std::string& text)
{
    WriteLog(LogName, text, "D");
}

int Serve(const std::string& siteCode)
{
    const erpdb::TConnectionSettings settings = erp::ReadInstallationDatabase();
    const auto open = [settings] { return erpdb::TConnection::Open(settings, erpdb::TOpenMode::ReadOnly); };
    const TSiteAddress address = ReadSiteAddress(*open(), siteCode);
    const erp::TReportLinkKey key = erp::ReadReportLinkKey();
    const website::TReportSite site(open, key, TTessaroIniS().ServerPath());

    httplib::Server server;
    server.set_payload_max_length(64 * 1024);
    server.Get(ReportViewPathPattern, [&](const httplib::Request& request, httplib::Response& response) {
        const std::size_t mark = request.target.find('?');
        const std::string query = mark == std::string::npos ? std::string() : request.target.substr(mark + 1);
        const website::TSiteResponse answer = site.ReportView(query);
        response.status = answer.Status;
        for (const auto& [name, value] : answer.Headers)
            response.set_header(name, value);
        response.set_content(answer.Body, answer.ContentType);
        Log(request.remote_addr + " " + std::to_string(answer.Status) + " " + answer.LogText);
    });

    // The signals are taken by this thread alone, so the server's threads never see them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    if (!server.bind_to_port(address.Host, address.Port))
        throw Exception("The site cannot listen on " + address.Host + ":" + std::to_string(address.Port) + ": "
                        + std::strerror(errno));
    std::thread serving([&] { server.listen_after_bind(); });
    const std::string where = "http://" + address.Host + ":" + std::to_string(address.Port) + erp::ReportViewPath;
    Log("serving " + where);
    std::cout << "kvreportsite: serving " << where << std::endl;

    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.stop();
    serving.join();
    Log("stopped");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    std::string siteCode;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--site" && i + 1 < argc) {
            siteCode = argv[++i];
        } else {
            std::cerr << "usage: kvreportsite [--site CODE]\n";
            return 2;
        }
    }
    try {
        return Serve(siteCode);
    } catch (const std::exception& error) {
        Log(std::string("cannot serve: ") + error.what());
        std::cerr << "kvreportsite: " << error.what() << std::endl;
        return 1;
    }
}
