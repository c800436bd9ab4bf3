// The web-service library loaded by name by the client: its one export, CallWebServiceFx, posts
// a SOAP 1.1 request and leaves the answer in a file. The calling convention is described with
// the client's call in support/WebService.h.
#include "erp/callwebservice/SoapCall.h"
#include "platform/os/SysInfo.h"
#include "platform/text/CodePage.h"
#include "support/WebService.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <unistd.h>

namespace kv {

namespace {

// The code page that decodes an answer of the given charset; 0 for a charset not known here.
int CodePageOfCharset(const std::string& charset)
{
    static const std::map<std::string, int> codePages{
        {"", 65001},        {"utf-8", 65001}, {"utf8", 65001},  {"us-ascii", 65001},
        {"gb2312", 936},    {"gbk", 936},     {"cp936", 936},   {"big5", 950},
        {"cp950", 950},     {"windows-1252", 1252}, {"cp1252", 1252}};
    const auto found = codePages.find(charset);
    return found == codePages.end() ? 0 : found->second;
}

// The answer file is made new, for this call alone: its name in the shared temporary folder can
// be foreseen, so a file or link already standing there is neither followed nor overwritten.
bool WriteAnswerFile(const std::string& utf8Path, const std::string& bytes)
{
    const int fd = open(utf8Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t count = write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            close(fd);
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    return close(fd) == 0;
}

int CallService(const char* address, const char* method, const char* request, const char* answerPath)
{
    if (address == nullptr || method == nullptr || request == nullptr || answerPath == nullptr
        || *answerPath == '\0')
        return cwsBadArguments;
    const int ansi = GetACP();
    TServiceAddress service;
    std::string error;
    std::string escapedRequest;
    const std::string methodName = DecodeFromCodePage(method, ansi);
    if (!ParseServiceAddress(DecodeFromCodePage(address, ansi), service, error) || !IsValidMethodName(methodName)
        || !EscapeXmlText(DecodeFromCodePage(request, ansi), escapedRequest))
        return cwsBadArguments;

    const TSoapAnswer answer = PostSoapRequest(service, methodName, BuildSoapEnvelope(methodName, escapedRequest));
    if (!answer.Answered)
        return cwsNoAnswer;
    const int answerCodePage = CodePageOfCharset(answer.Charset);
    std::string text;
    if (answerCodePage == 0 || !TryDecodeFromCodePage(answer.Body, answerCodePage, text))
        return cwsUndecodableAnswer;
    if (!WriteAnswerFile(DecodeFromCodePage(answerPath, ansi), EncodeToCodePage(text, ansi)))
        return cwsAnswerNotWritten;
    return answer.Status >= 200 && answer.Status <= 299 ? cwsAnswered : answer.Status;
}

} // namespace

} // namespace kv

extern "C" __attribute__((visibility("default"))) int CallWebServiceFx(const char* address, const char* method,
                                                                       const char* request, const char* answerPath)
{
    try {
        return kv::CallService(address, method, request, answerPath);
    } catch (...) {
        // Nothing may cross the library boundary; a failure inside the HTTP client counts as
        // no answer.
        return kv::cwsNoAnswer;
    }
}

static_assert(std::is_same_v<decltype(&CallWebServiceFx), kv::TCallWebServiceFx>);
