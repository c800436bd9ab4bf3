#pragma once
// A synchronous HTTP GET, as the platform's XML HTTP request object sent one: it blocks until
// the answer has arrived or the time allowed has passed. Only "http" and "https" addresses are
// fetched, and redirects are not followed, so an address cannot lead the request to a file or
// to another protocol.
#include "platform/os/Exception.h"

#include <string>

namespace kv {

/// A request that could not be made: a bad or unsupported address, no answer in time, a
/// refused connection. The message names the address and the reason.
class EHttpError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EHttpError"; }
};

struct THttpResponse {
    /// The HTTP status code of the answer.
    long Status = 0;
    std::string Body;
};

/// Sends a GET for url and waits at most timeoutSeconds (at least 1) for the whole answer.
/// Any answer, whatever its status, is returned; raises EHttpError when none came.
THttpResponse HttpGet(const std::string& url, int timeoutSeconds);

/// The text with every byte outside A-Z a-z 0-9 - . _ ~ as %XX, for a value in an address's
/// query.
std::string PercentEncode(const std::string& text);

} // namespace kv
