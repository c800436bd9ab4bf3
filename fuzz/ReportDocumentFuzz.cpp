// The report viewer's reader of a run's output on any text and metadata (the input cut at the
// first NUL byte into the metadata, then the text). A document it accepts must hold the pages
// its metadata names, with valid sizes, and lines without line breaks or form feeds.
#include "fuzz/FuzzSupport.h"

#include "erp/queuemanager/ReportDocument.h"

using namespace kv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> fields =
        kvfuzz::Fields(std::string_view(reinterpret_cast<const char*>(data), size), 2, '\0');
    queuemanager::TReportDocument document;
    try {
        document = queuemanager::ParseReportDocument(fields[1], fields[0]);
    } catch (const queuemanager::EReportOutputError&) {
        return 0;
    }
    if (document.Pages.empty() || document.FontName.empty() || document.FontSize < 1 || document.Width < 1
        || document.PageLines < 1)
        kvfuzz::Fail("an accepted document has no pages, no font or a size out of range");
    for (const auto& page : document.Pages)
        for (const std::string& line : page)
            if (line.find_first_of("\n\f") != std::string::npos)
                kvfuzz::Fail("line " + kvfuzz::Escaped(line) + " holds a line break or a form feed");
    return 0;
}
