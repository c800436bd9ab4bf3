#pragma once
// What the web report site answers for its viewer page, apart from the HTTP server that carries
// it (kvreportsite), so that it can be asked directly.
//
// A request is checked in this order: the query (400 with the reason), the link's signature
// (403), the job's stored record, which must exist and be the link's user's, company's,
// database's and program's (403, the same answer as a wrong signature, so that nobody learns
// which jobs exist), then the job's output: "<ReportOutput>/<job number>0001.txt", the folder
// from the installation's setting "ReportOutput" (relative to the server folder) and the name
// from the job number stored with the job, never from the query (404 when it is missing, 500
// when it cannot be read as a cost analysis).
#include "erp/common/ReportViewLink.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv::erpdb {
class TConnection;
}

namespace kv::website {

struct TSiteResponse {
    int Status = 200;
    std::string ContentType;
    std::string Body;
    /// Headers besides the content type.
    std::vector<std::pair<std::string, std::string>> Headers;
    /// What the site's log records of the request: the user, the job and the outcome. It never
    /// holds the signature.
    std::string LogText;
};

/// Opens the installation's databases for one request, on the thread that serves it.
using TSiteConnectionOpener = std::function<std::unique_ptr<erpdb::TConnection>()>;

class TReportSite {
public:
    /// serverPath: the installation's server folder, ending with "/", which a relative output
    /// folder is read against.
    TReportSite(TSiteConnectionOpener openConnection, const erp::TReportLinkKey& key, std::string serverPath);

    /// The answer to "/Server/ReportView.aspx?" + rawQuery.
    TSiteResponse ReportView(std::string_view rawQuery) const;

private:
    TSiteConnectionOpener openConnection_;
    const erp::TReportLinkKey& key_;
    std::string serverPath_;
};

} // namespace kv::website
