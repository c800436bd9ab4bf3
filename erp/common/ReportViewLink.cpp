/*
 * Builds and checks the signatures of report viewer links. ReadReportLinkKey turns the configured
 * text into a TReportLinkKey, whose Sign computes a MAC over the text from
 * CanonicalReportViewQuery and whose Verify signs the identity again and compares. Both sides
 * depend on that canonical text being identical byte for byte, so a change to it invalidates links
 * already issued.
 */
#include "erp/common/ReportViewLink.h"

#include "erp/common/InstallationDatabase.h"
#include "platform/net/HttpRequest.h"
#include "platform/os/IniFile.h"
#include "support/TessaroINI.h"

#include <sodium.h>

#include <algorithm>

namespace kv::erp {

namespace {

void InitialiseSodium()
{
    // sodium_init returns 1 when it has already run, so only a negative result is a failure and
    // each key may call this.
    if (sodium_init() < 0)
        throw EInstallationError("The cryptography library cannot be initialised");
}

} // namespace

bool IsReportViewCulture(const std::string& culture)
{
    static const char* const cultures[] = {"en", "zh-CHS", "zh-CHT", "zh-CN", "zh-TW"};
    return std::any_of(std::begin(cultures), std::end(cultures), [&](const char* c) { return culture == c; });
}

std::string ReportViewMainTable(const std::string& program, const std::string& jobNumber, const std::string& extName)
{
    // A job number shorter than eight characters is used whole: substr from 0 does not throw.
    return program + jobNumber + jobNumber.substr(0, 8) + "0001" + extName;
}

std::string CanonicalReportViewQuery(const TReportViewIdentity& identity)
{
    // Encoding each value keeps an "&" or "=" inside it from passing for a field boundary, so two
    // different identities cannot share one text.
    return "UserID=" + PercentEncode(identity.User) + "&CompanyID=" + PercentEncode(identity.Company)
           + "&DbName=" + PercentEncode(identity.Database) + "&Culture=" + PercentEncode(identity.Culture)
           + "&ReportID=" + PercentEncode(identity.Program) + "&ExtName=" + PercentEncode(identity.ExtName)
           + "&MainTable=" + PercentEncode(identity.MainTable);
}

TReportLinkKey::TReportLinkKey(const std::string& hexDigits)
{
    InitialiseSodium();
    std::size_t length = 0;
    const char* end = nullptr;
    // With an end pointer given, sodium_hex2bin can succeed after stopping at a non-hexadecimal
    // character, hence the checks of length and end.
    if (hexDigits.size() != 2 * Size
        || sodium_hex2bin(bytes_.data(), bytes_.size(), hexDigits.data(), hexDigits.size(), nullptr, &length, &end) != 0
        || length != Size || end != hexDigits.data() + hexDigits.size()) {
        // The destructor does not run when a constructor throws, so partly decoded bytes are wiped
        // here.
        sodium_memzero(bytes_.data(), bytes_.size());
        throw EInstallationError(std::string("The web report link key (") + ReportLinkKeyName + " in section ["
                                 + ReportLinkSection + "] of the server configuration) is not 64 hexadecimal digits");
    }
}

TReportLinkKey::~TReportLinkKey()
{
    sodium_memzero(bytes_.data(), bytes_.size());
}

std::string TReportLinkKey::Sign(const TReportViewIdentity& identity) const
{
    const std::string message = CanonicalReportViewQuery(identity);
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256(mac, reinterpret_cast<const unsigned char*>(message.data()), message.size(), bytes_.data());
    char hex[2 * crypto_auth_hmacsha256_BYTES + 1];
    sodium_bin2hex(hex, sizeof hex, mac, sizeof mac);
    return hex;
}

bool TReportLinkKey::Verify(const TReportViewIdentity& identity, const std::string& signature) const
{
    const std::string expected = Sign(identity);
    // The sizes are compared first because sodium_memcmp reads expected.size() bytes from both.
    // Upper-case digits do not match.
    return signature.size() == expected.size() && sodium_memcmp(signature.data(), expected.data(), expected.size()) == 0;
}

TReportLinkKey ReadReportLinkKey()
{
    const TTessaroIniS ini;
    if (!ini.ReadSucceeded())
        throw EInstallationError("The server configuration cannot be read, so the web report link key is unknown");
    const std::string key = TIniFile(ini.IniFileName()).ReadString(ReportLinkSection, ReportLinkKeyName, "");
    if (key.empty())
        throw EInstallationError(std::string("The server configuration ") + ini.IniFileName() + " has no "
                                 + ReportLinkKeyName + " in its section [" + ReportLinkSection + "]");
    return TReportLinkKey(key);
}

} // namespace kv::erp
