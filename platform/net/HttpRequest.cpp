/*
 * Runs one blocking transfer on a libcurl handle that lives only for the call, and escapes text
 * for use inside an address. Curl passes the body on in pieces while the transfer runs, and the
 * status is read after it has succeeded.
 */
#include "platform/net/HttpRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

namespace kv {

namespace {

size_t AppendBody(char* data, size_t size, size_t count, void* body)
{
    // Curl treats any other count than the one it passed as a write error and ends the transfer.
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

struct CurlCleanup {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

} // namespace

THttpResponse HttpGet(const std::string& url, int timeoutSeconds)
{
    // The static makes the global set-up run once, on the first call; its result is kept, so a
    // failure is not retried.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    const std::unique_ptr<CURL, CurlCleanup> curl(initialised == CURLE_OK ? curl_easy_init() : nullptr);
    if (!curl)
        throw EHttpError("The HTTP client cannot be started");
    char curlError[CURL_ERROR_SIZE] = {};
    THttpResponse response;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
    // Curl reads 0 as no time limit at all, hence the lower bound of 1.
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, static_cast<long>(std::max(1, timeoutSeconds)));
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, curlError);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &response.Body);
    const CURLcode result = curl_easy_perform(curl.get());
    // Curl may leave the buffer empty on failure; the general text for the code then stands in.
    if (result != CURLE_OK)
        throw EHttpError(url + ": " + (curlError[0] != '\0' ? curlError : curl_easy_strerror(result)));
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &response.Status);
    return response;
}

std::string PercentEncode(const std::string& text)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string encoded;
    for (const char ch : text) {
        // A negative char would index before the table; as unsigned, byte 0xE9 splits into 14 and
        // 9 and gives "%E9".
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
                                || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            encoded += ch;
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 0x0F];
        }
    }
    return encoded;
}

} // namespace kv
