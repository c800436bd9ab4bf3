#pragma once
// Signed links to the web report site's viewer page. A link opens a job's report only when it
// carries the signature the report server gives the job's own user: an HMAC-SHA256, keyed with
// the installation's link key, over the canonical form of the query's identifying keys
//
//     UserID=..&CompanyID=..&DbName=..&Culture=..&ReportID=..&ExtName=..&MainTable=..
//
// in that order, each value percent-encoded (everything but A-Z a-z 0-9 - . _ ~ as %XX, upper
// case). The signature travels as 64 lower-case hexadecimal digits in the query key "Signature".
// The presentation keys (IsPageBreak, SendKey, the site's paging and format) are not signed.
//
// The link key is 32 random bytes that the installation generates into its server
// configuration and that no client sees:
//
//     [WebReport]
//     LinkKey=<64 hexadecimal digits>
//
// Nothing here logs or shows the key; errors name where it is, never what it is.
#include <array>
#include <string>

namespace kv::erp {

/// The viewer page of the web report site.
inline constexpr const char* ReportViewPath = "/Server/ReportView.aspx";
/// The query key of the signature.
inline constexpr const char* ReportViewSignatureKey = "Signature";
/// Where the server configuration keeps the link key.
inline constexpr const char* ReportLinkSection = "WebReport";
inline constexpr const char* ReportLinkKeyName = "LinkKey";

/// What a viewer link names: whose report of which job, in which culture.
struct TReportViewIdentity {
    std::string User;
    std::string Company;
    std::string Database;
    std::string Culture;
    std::string Program;
    std::string ExtName;
    std::string MainTable;
};

/// The cultures a link may ask for: "en", "zh-CHS", "zh-CHT" and their other spellings
/// "zh-CN", "zh-TW".
bool IsReportViewCulture(const std::string& culture);

/// The MainTable value of a job's first run: program, job number, its first eight characters,
/// "0001" and the extension name, joined.
std::string ReportViewMainTable(const std::string& program, const std::string& jobNumber, const std::string& extName);

/// The canonical query the signature covers.
std::string CanonicalReportViewQuery(const TReportViewIdentity& identity);

/// The installation's link key, wiped from memory when it goes.
class TReportLinkKey {
public:
    static constexpr std::size_t Size = 32;

    /// The key of 64 hexadecimal digits. Raises EInstallationError when the text is not one.
    explicit TReportLinkKey(const std::string& hexDigits);
    ~TReportLinkKey();
    TReportLinkKey(const TReportLinkKey&) = delete;
    TReportLinkKey& operator=(const TReportLinkKey&) = delete;

    /// The signature of the identity: 64 lower-case hexadecimal digits.
    std::string Sign(const TReportViewIdentity& identity) const;
    /// Whether the signature is the identity's, compared in constant time.
    bool Verify(const TReportViewIdentity& identity, const std::string& signature) const;

private:
    std::array<unsigned char, Size> bytes_{};
};

/// Reads the link key from the installation's server configuration. Raises EInstallationError
/// when the configuration cannot be read or holds no well-formed key.
TReportLinkKey ReadReportLinkKey();

} // namespace kv::erp
