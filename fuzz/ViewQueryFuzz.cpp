// The query of the web report site's viewer page, as any client may send it. A query that is
// read must name a job of eight digits in its MainTable and come back the same from the links
// the page builds to its other pages and to its CSV.
#include "fuzz/FuzzSupport.h"

#include "erp/website/ViewQuery.h"

using namespace kv;
using kv::website::EBadViewQuery;
using kv::website::TViewQuery;

namespace {

void CheckSameReport(const TViewQuery& query, const TViewQuery& again, const std::string& link)
{
    if (erp::CanonicalReportViewQuery(again.Identity) != erp::CanonicalReportViewQuery(query.Identity)
        || again.JobNumber != query.JobNumber || again.Signature != query.Signature
        || again.PageBreak != query.PageBreak || again.SendKey != query.SendKey)
        kvfuzz::Fail("the link " + kvfuzz::Escaped(link) + " names another report");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::QuietQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    TViewQuery query;
    try {
        query = website::ParseViewQuery(input);
    } catch (const EBadViewQuery&) {
        return 0;
    }
    if (query.JobNumber.size() != 8
        || query.Identity.MainTable != erp::ReportViewMainTable(query.Identity.Program, query.JobNumber, query.Identity.ExtName))
        kvfuzz::Fail("the job number " + kvfuzz::Escaped(query.JobNumber) + " does not fit MainTable "
                     + kvfuzz::Escaped(query.Identity.MainTable));
    for (const auto& [page, csv] : {std::pair{query.Page, false}, std::pair{0, false}, std::pair{0, true}}) {
        const std::string link = website::ViewQueryText(query, page, csv);
        try {
            const TViewQuery again = website::ParseViewQuery(link);
            CheckSameReport(query, again, link);
            if (again.Csv != csv || (!csv && again.Page != page))
                kvfuzz::Fail("the link " + kvfuzz::Escaped(link) + " shows another page");
        } catch (const EBadViewQuery& error) {
            kvfuzz::Fail("the page's own link " + kvfuzz::Escaped(link) + " is refused: " + error.Message());
        }
    }
    return 0;
}
