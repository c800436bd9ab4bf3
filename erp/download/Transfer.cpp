/*
 * Brings a package into memory, over HTTP or from a folder, and writes it to the local path only
 * after its SHA-256 has matched. FetchPackage picks the source by the address prefix; both
 * fetchers fill the same byte string, so one check serves both. A step that fails sets error and
 * ends the transfer.
 */
#include "erp/download/Transfer.h"

#include "erp/download/WriteBeside.h"
#include "platform/os/Files.h"
#include "platform/os/StrUtils.h"

#include <QtCore/QCryptographicHash>

#include <curl/curl.h>

namespace kv::download {

namespace {

bool IsWebAddress(const std::string& remote)
{
    return StartsText("http://", remote) || StartsText("https://", remote);
}

// Curl may call this many times for one body. Returning anything but the number of bytes offered
// would make it abort the transfer.
size_t AppendBody(char* data, size_t size, size_t count, void* body)
{
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

bool FetchFromWeb(const TTransfer& transfer, std::string& bytes, std::string& error)
{
    // Runs once, on the first web transfer; later calls reuse the stored result.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* curl = initialised == CURLE_OK ? curl_easy_init() : nullptr;
    if (curl == nullptr) {
        error = "the HTTP client cannot be started";
        return false;
    }
    // Curl writes here during the transfer. It can stay empty on failure, and the general text for
    // the code is then used.
    char curlError[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, transfer.Remote.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, transfer.Product.c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, transfer.TimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Turns HTTP statuses of 400 and above into failures, so the text of an error page is not
    // taken as the package.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &bytes);
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (result != CURLE_OK) {
        error = transfer.Remote + ": " + (curlError[0] != '\0' ? curlError : curl_easy_strerror(result));
        return false;
    }
    return true;
}

bool FetchFromFolder(const TTransfer& transfer, std::string& bytes, std::string& error)
{
    if (!ReadFileBytes(transfer.Remote, bytes)) {
        error = transfer.Remote + " cannot be read";
        return false;
    }
    return true;
}

} // namespace

std::string Sha256Hex(const std::string& bytes)
{
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

bool FetchPackage(const TTransfer& transfer, long& size, std::string& error)
{
    size = 0;
    if (Trim(transfer.ExpectedSha256).empty()) {
        error = "no checksum was published for " + transfer.Remote + "; the package is not taken";
        return false;
    }
    std::string bytes;
    const bool fetched = IsWebAddress(transfer.Remote) ? FetchFromWeb(transfer, bytes, error)
                                                       : FetchFromFolder(transfer, bytes, error);
    if (!fetched)
        return false;
    if (!SameText(Sha256Hex(bytes), Trim(transfer.ExpectedSha256))) {
        error = transfer.Remote + " does not match its published checksum; the package is refused";
        return false;
    }
    // Set before the write, so a failed write still reports the fetched length.
    size = static_cast<long>(bytes.size());
    return WriteFileBeside(transfer.Local, bytes, 0644, error);
}

} // namespace kv::download
