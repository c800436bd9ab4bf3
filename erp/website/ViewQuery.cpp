/*
 * Turns the raw query of the viewer's address into a checked TViewQuery, and writes such a query
 * back as text for another page or format. ParseViewQuery splits the text at "&", decodes each key
 * and value, and gathers the values in a map by key. Only then does it check them one after
 * another, so the first failed check decides the message. The program and extension name must be
 * filled in before the job number, which is cut out of MainTable with their help. A refusal is
 * thrown as EBadViewQuery, so no half-filled query is returned.
 */
#include "erp/website/ViewQuery.h"

#include "erp/db/Schema.h"
#include "platform/net/HttpRequest.h"
#include "platform/os/StrUtils.h"
#include "platform/text/CodePage.h"

#include <algorithm>
#include <map>

namespace kv::website {

namespace {

constexpr std::size_t JobNumberLength = 8;

enum class TKey { User, Company, Database, Culture, Program, ExtName, MainTable, Signature, PageBreak, SendKey,
                  Page, Format };

// Names are matched without regard to case, and error messages use the spelling of this table,
// whatever the query wrote.
const std::pair<const char*, TKey> Keys[] = {
    {"UserID", TKey::User},         {"CompanyID", TKey::Company}, {"DbName", TKey::Database},
    {"Culture", TKey::Culture},     {"ReportID", TKey::Program},  {"ExtName", TKey::ExtName},
    {"MainTable", TKey::MainTable}, {"Signature", TKey::Signature}, {"IsPageBreak", TKey::PageBreak},
    {"SendKey", TKey::SendKey},     {"Page", TKey::Page},         {"Format", TKey::Format},
};

// Gives -1 for a character that is no hexadecimal digit, on which PercentDecode bases its refusal.
// For 'b' the result is 1 + 10 = 11.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// An empty text passes, so each caller has to test emptiness or length itself.
bool AllOf(const std::string& text, bool (*accepted)(unsigned char))
{
    return std::all_of(text.begin(), text.end(), [&](char c) { return accepted(static_cast<unsigned char>(c)); });
}

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsAlphanumeric(unsigned char c) { return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Bytes from 0x80 up pass, so a user or company code may hold non-ASCII letters.
bool IsNotControl(unsigned char c) { return c >= 0x20 && c != 0x7F; }

std::size_t CharacterCount(const std::string& text)
{
    // Counts the bytes that do not continue a UTF-8 character (10xxxxxx). The bytes C3 A9 are thus
    // one character, and a code's length limit does not depend on how many bytes its letters take.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A user or company code: 1 to maxLength characters without control characters.
void CheckCode(const std::string& value, const char* key, std::size_t maxLength)
{
    if (value.empty() || CharacterCount(value) > maxLength || !AllOf(value, IsNotControl))
        throw EBadViewQuery(std::string(key) + " must be a code of 1 to " + std::to_string(maxLength) + " characters");
}

// The size in bytes is also the number of characters here, because only ASCII letters and digits
// are accepted. A minLength of 0 lets the value be empty.
void CheckProgram(const std::string& value, const char* key, std::size_t minLength)
{
    if (value.size() < minLength || value.size() > 10 || !AllOf(value, IsAlphanumeric))
        throw EBadViewQuery(std::string(key) + " must be " + (minLength > 0 ? "1" : "0")
                            + " to 10 letters and digits");
}

bool ReadPageBreak(const std::string& value)
{
    // Strips the quotes only from a text of exactly three characters, so 'Y' and Y are both read.
    // The comparison after it is case-sensitive, so a small y is refused.
    const std::string bare = value.size() == 3 && value.front() == '\'' && value.back() == '\'' ? value.substr(1, 1) : value;
    if (bare != "N" && bare != "Y")
        throw EBadViewQuery("IsPageBreak must be 'N' or 'Y'");
    return bare == "Y";
}

int ReadPage(const std::string& value)
{
    if (SameText(value, "all"))
        return 0;
    int page = 0;
    // Six digits at most keep the number within 999999, well inside an int. Page 0 is refused
    // because 0 is the internal value for "all".
    if (value.empty() || value.size() > 6 || !AllOf(value, IsDigit) || !TryStrToInt(value, page) || page < 1)
        throw EBadViewQuery("Page must be a page number or \"all\"");
    return page;
}

bool ReadFormat(const std::string& value)
{
    if (SameText(value, "csv"))
        return true;
    if (SameText(value, "html"))
        return false;
    throw EBadViewQuery("Format must be \"html\" or \"csv\"");
}

// The job number of MainTable: program + number + number + "0001" + extension name.
std::string JobNumberOf(const TViewQuery& query)
{
    const erp::TReportViewIdentity& id = query.Identity;
    const std::string& table = id.MainTable;
    // The length test comes first because substr throws when its start lies beyond the end of the
    // text.
    const std::string number =
        table.size() > id.Program.size() ? table.substr(id.Program.size(), JobNumberLength) : std::string();
    // Rebuilding the whole name checks the parts that were not cut out. With program AB1, number
    // 00000012 and extension X, only AB100000012000000120001X passes.
    if (number.size() != JobNumberLength || !AllOf(number, IsDigit)
        || table != erp::ReportViewMainTable(id.Program, number, id.ExtName))
        throw EBadViewQuery("MainTable does not name a job of report " + id.Program);
    return number;
}

// Tests only that the key was given. "ExtName=" passes with its empty value, while a query without
// ExtName is refused.
void Require(const std::map<TKey, std::string>& values, TKey key, const char* name)
{
    if (values.count(key) == 0)
        throw EBadViewQuery(std::string("The key ") + name + " is missing");
}

} // namespace

std::string PercentDecode(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // Both digits must lie inside the text. For "%4" the test 0 + 2 < 2 fails, both values
        // become -1 and the text is refused.
        const int h = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        const int l = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
        if (h < 0 || l < 0)
            throw EBadViewQuery("A \"%\" is not followed by two hexadecimal digits");
        decoded += static_cast<char>(h * 16 + l);
        // Skips the two digits, and the loop's own step skips the "%". A decoded "%" is not looked
        // at again, so "%2541" becomes "%41" and not "A".
        i += 2;
    }
    return decoded;
}

TViewQuery ParseViewQuery(std::string_view rawQuery)
{
    if (rawQuery.empty())
        throw EBadViewQuery("The address has no query");
    if (rawQuery.size() > MaxViewQueryLength)
        throw EBadViewQuery("The query is longer than " + std::to_string(MaxViewQueryLength) + " characters");
    std::map<TKey, std::string> values;
    std::size_t begin = 0;
    // The "<=" gives a trailing "&" one more, empty part, which is refused for having no "=".
    while (begin <= rawQuery.size()) {
        const std::size_t end = std::min(rawQuery.find('&', begin), rawQuery.size());
        // The text is split before it is decoded, so an encoded "&" or "=" stays part of its
        // value.
        const std::string_view part = rawQuery.substr(begin, end - begin);
        begin = end + 1;
        const std::size_t equals = part.find('=');
        if (equals == std::string_view::npos)
            throw EBadViewQuery("\"" + ToValidUtf8(PercentDecode(part.substr(0, 40))) + "\" is not a key and value");
        const std::string name = PercentDecode(part.substr(0, equals));
        const auto known = std::find_if(std::begin(Keys), std::end(Keys),
                                        [&](const auto& key) { return SameText(name, key.first); });
        if (known == std::end(Keys))
            throw EBadViewQuery("The key \"" + ToValidUtf8(name.substr(0, 40)) + "\" is not one of this page");
        std::string value = PercentDecode(part.substr(equals + 1));
        // This must follow the decoding, since "%XX" can produce any byte.
        if (ToValidUtf8(value) != value)
            throw EBadViewQuery(std::string("The value of ") + known->first + " is not UTF-8 text");
        // emplace leaves an existing entry alone and reports false, which is how a repeated key is
        // noticed, even in another case.
        if (!values.emplace(known->second, std::move(value)).second)
            throw EBadViewQuery(std::string("The key ") + known->first + " is given twice");
    }
    // The five keys left out here are optional; without them the query keeps its defaults. The
    // others are sure to be in the map below.
    for (const auto& [name, key] : Keys)
        if (key != TKey::Signature && key != TKey::PageBreak && key != TKey::SendKey && key != TKey::Page
            && key != TKey::Format)
            Require(values, key, name);

    TViewQuery query;
    erp::TReportViewIdentity& id = query.Identity;
    id.User = values[TKey::User];
    CheckCode(id.User, "UserID", 20);
    id.Company = values[TKey::Company];
    CheckCode(id.Company, "CompanyID", 10);
    id.Database = values[TKey::Database];
    if (!erpdb::IsValidDbName(id.Database))
        throw EBadViewQuery("DbName is not the name of a company database");
    id.Culture = values[TKey::Culture];
    if (!erp::IsReportViewCulture(id.Culture))
        throw EBadViewQuery("Culture must be en, zh-CHS, zh-CHT, zh-CN or zh-TW");
    id.Program = values[TKey::Program];
    CheckProgram(id.Program, "ReportID", 1);
    id.ExtName = values[TKey::ExtName];
    CheckProgram(id.ExtName, "ExtName", 0);
    id.MainTable = values[TKey::MainTable];
    query.JobNumber = JobNumberOf(query);
    // operator[] yields an empty text for a missing key, so an unsigned link arrives with an empty
    // Signature.
    query.Signature = values[TKey::Signature];
    if (values.count(TKey::PageBreak) != 0)
        query.PageBreak = ReadPageBreak(values[TKey::PageBreak]);
    if (values.count(TKey::SendKey) != 0) {
        query.SendKey = values[TKey::SendKey];
        if (query.SendKey.size() != 14 || !AllOf(query.SendKey, IsDigit))
            throw EBadViewQuery("SendKey must be a date and time of 14 digits");
    }
    if (values.count(TKey::Page) != 0)
        query.Page = ReadPage(values[TKey::Page]);
    if (values.count(TKey::Format) != 0)
        query.Csv = ReadFormat(values[TKey::Format]);
    return query;
}

// Page and format may change while the signature is carried over, because only the identity's keys
// are signed. A CSV query names no page. SendKey goes in unencoded, as ParseViewQuery lets only
// digits through.
std::string ViewQueryText(const TViewQuery& query, int page, bool csv)
{
    std::string text = erp::CanonicalReportViewQuery(query.Identity) + "&" + erp::ReportViewSignatureKey + "="
                       + PercentEncode(query.Signature) + "&IsPageBreak=" + PercentEncode(query.PageBreak ? "'Y'" : "'N'");
    if (!query.SendKey.empty())
        text += "&SendKey=" + query.SendKey;
    if (csv)
        return text + "&Format=csv";
    return text + "&Page=" + (page == 0 ? std::string("all") : std::to_string(page));
}

} // namespace kv::website
