/*
 * Reads a run's text and JSON metadata files and turns them into a TReportDocument, pages of lines
 * plus the font and measures to show them with. ReadReportDocument loads both files through
 * ReadWhole and hands them to ParseReportDocument, which does no file access. Every fault is
 * thrown, so a returned document has a font name, measures within their limits and exactly the
 * promised number of pages, at least one. The painting code builds on these guarantees.
 */
#include "erp/queuemanager/ReportDocument.h"

#include "erp/servermodule/ReportLayout.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonParseError>
#include <QtCore/QUtf8StringView>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace kv::queuemanager {

namespace {

constexpr int MaxFontSize = 200;
constexpr int MaxWidth = 1000;
constexpr int MaxPageLines = 10000;

// An absent key yields an undefined value, which is no number either, so missing and mistyped keys
// get the same message. JSON has a single number type: 10 and 10.0 both pass, 10.5 does not.
int RequireInteger(const QJsonObject& object, const char* key, int low, int high)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        throw EReportOutputError(std::string("The report metadata has no number \"") + key + "\"");
    const double number = value.toDouble();
    // The range first: a number far out of it has no integer to compare with.
    if (!(number >= low && number <= high) || number != std::floor(number))
        throw EReportOutputError(std::string("The report metadata's \"") + key + "\" must be a whole number from "
                                 + std::to_string(low) + " to " + std::to_string(high));
    // The checks above make this conversion exact.
    return static_cast<int>(number);
}

// A line feed ends a line rather than separating two, so "a\r\nb\n" gives "a" and "b" without an
// empty third line, while "a\n\nb" keeps the empty line between. An empty page gives no lines.
std::vector<std::string> SplitLines(const std::string& page)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < page.size()) {
        const std::size_t end = page.find('\n', at);
        if (end == std::string::npos) {
            lines.push_back(page.substr(at));
            break;
        }
        std::string line = page.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        at = end + 1;
    }
    return lines;
}

std::string ReadWhole(const std::string& path, const char* what)
{
    std::error_code error;
    // With an error code instead of an exception, a path that cannot be examined also answers
    // false and is reported as missing, as is a folder of that name.
    if (!std::filesystem::is_regular_file(path, error))
        throw EReportMissing(std::string("The report ") + what + " " + path + " does not exist");
    const auto size = std::filesystem::file_size(path, error);
    if (error)
        throw EReportOutputError(std::string("The report ") + what + " " + path + " cannot be read");
    // Compared before the buffer is allocated, so an oversized file costs no memory.
    if (size > MaxReportFileBytes)
        throw EReportOutputError(std::string("The report ") + what + " " + path + " is larger than "
                                 + std::to_string(MaxReportFileBytes / (1024 * 1024)) + " MB");
    std::ifstream file(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // The read fails when fewer bytes arrive than the size taken above, for instance when the file
    // was shortened in between. An empty file reads successfully as an empty text.
    if (!file.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        throw EReportOutputError(std::string("The report ") + what + " " + path + " cannot be read");
    return bytes;
}

} // namespace

TReportDocument ParseReportDocument(const std::string& text, const std::string& metadata)
{
    // PaintLines later cuts each line into characters by their lead bytes, which works only on
    // valid UTF-8.
    if (!QUtf8StringView(text).isValidUtf8())
        throw EReportOutputError("The report text is not UTF-8");
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(metadata), &error);
    // Valid JSON is not enough: an array at the top level parses without error but has no keys to
    // look up.
    if (error.error != QJsonParseError::NoError || !json.isObject())
        throw EReportOutputError("The report metadata is not a JSON object");
    const QJsonObject object = json.object();

    TReportDocument document;
    const QJsonValue font = object.value(QLatin1String("font"));
    if (!font.isString() || font.toString().trimmed().isEmpty())
        throw EReportOutputError("The report metadata names no font");
    document.FontName = font.toString().toStdString();
    document.FontSize = RequireInteger(object, "size", 1, MaxFontSize);
    document.Width = RequireInteger(object, "width", 1, MaxWidth);
    document.PageLines = RequireInteger(object, "lines", 1, MaxPageLines);
    const int pages = RequireInteger(object, "pages", 1, MaxPageLines);

    std::size_t at = 0;
    // Form feeds separate pages, so "a\fb" is two pages, a form feed at the very end adds an empty
    // page, and an empty text is one empty page.
    while (true) {
        const std::size_t end = text.find('\f', at);
        document.Pages.push_back(SplitLines(text.substr(at, end == std::string::npos ? std::string::npos : end - at)));
        if (end == std::string::npos)
            break;
        at = end + 1;
        // One page too many is enough to know that the counts differ. With 3 promised, splitting
        // stops after the fourth, which is why the message below says just "more" and gives no
        // count.
        if (static_cast<int>(document.Pages.size()) > pages)
            break;
    }
    const int found = static_cast<int>(document.Pages.size());
    if (found != pages)
        throw EReportOutputError(std::string("The report text has ") + (found > pages ? "more" : "fewer")
                                 + " pages than the " + std::to_string(pages) + " its metadata names");
    return document;
}

TReportDocument ReadReportDocument(const std::string& folder, const std::string& runId)
{
    // The folder is joined to the name directly and so must end with a separator. The text is read
    // first: when both files are missing, the message names the ".txt" file.
    const std::string text = ReadWhole(folder + runId + ".txt", "file");
    return ParseReportDocument(text, ReadWhole(folder + runId + ".json", "metadata file"));
}

int TextColumns(const std::string& text)
{
    // Uses the server module's own measure, so the viewer counts columns the same way as that
    // module.
    return servermodule::DisplayWidth(text);
}

} // namespace kv::queuemanager
