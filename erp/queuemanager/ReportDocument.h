#pragma once
// A report as the server module leaves it in the output folder: "<run id>.txt", the lines in
// UTF-8 with pages separated by a form feed, and "<run id>.json", what a viewer needs to show
// and print them:
//
//     {"font": "Noto Sans Mono CJK SC", "size": 10, "width": 93, "lines": 66, "pages": 3}
//
// The text must hold as many pages as the metadata names; a report of type "CR" is one page.
// Files larger than MaxReportFileBytes are refused rather than read.
#include "platform/os/Exception.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kv::queuemanager {

/// A report file that is missing, unreadable or not of the form above.
class EReportOutputError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EReportOutputError"; }
};

/// A report file that does not exist.
class EReportMissing : public EReportOutputError {
public:
    using EReportOutputError::EReportOutputError;
    std::string ClassName() const override { return "EReportMissing"; }
};

/// The largest report text or metadata file read.
inline constexpr std::size_t MaxReportFileBytes = 64u * 1024u * 1024u;

struct TReportDocument {
    std::string FontName;
    int FontSize = 10;
    /// Characters per line, a double-byte character counting two.
    int Width = 93;
    /// Lines per page.
    int PageLines = 66;
    std::vector<std::vector<std::string>> Pages;
};

/// The document of a text and its metadata. Raises EReportOutputError naming the fault: text
/// that is not UTF-8, metadata that is not a JSON object, a missing or mistyped key, a size,
/// width or line count out of range, a page count that differs from the text's.
TReportDocument ParseReportDocument(const std::string& text, const std::string& metadata);

/// The run's document from "<folder><run id>.txt" and ".json". Raises EReportMissing when a
/// file does not exist, EReportOutputError when one cannot be read or as ParseReportDocument
/// does.
TReportDocument ReadReportDocument(const std::string& folder, const std::string& runId);

/// The columns a text takes: a character that is double-byte in code page 936 takes two.
int TextColumns(const std::string& text);

} // namespace kv::queuemanager
