#pragma once
// The web-service call. The client does not speak to web services itself: it hands the library
// "CallWebService" (loaded by name) the service address, the method name and the request
// document, and reads the answer back from a temporary file that the library writes.
//
// The library's entry point, "CallWebServiceFx", is a C function of default visibility:
//
//     extern "C" int CallWebServiceFx(const char* address, const char* method,
//                                     const char* request, const char* answerPath);
//
// All four are zero-terminated 8-bit strings in the system's ANSI code page. The library posts
// a SOAP 1.1 request for the method to the address (an http:// URL): a UTF-8
// envelope whose body holds one element named after the method, whose one child `request` holds
// the request document as text, with the header SOAPAction: "<method>". It writes the answer's
// body, decoded by the charset of its Content-Type (UTF-8 when none is named) and encoded in the
// ANSI code page, into the file answerPath, which it makes new (a file or link already of that
// name is left alone: cwsAnswerNotWritten). The result is one of TCallWebServiceResult below, or,
// when the service answered with a status outside 200..299, that HTTP status; the answer's body
// is then in the file as well (a SOAP fault, for instance).
#include <string>
#include <vector>

namespace kv {

/// The type of the library's entry point (see above).
using TCallWebServiceFx = int (*)(const char* address, const char* method, const char* request,
                                  const char* answerPath);

/// The results of "CallWebServiceFx" other than an HTTP status.
enum TCallWebServiceResult : int {
    cwsAnswered = 0,           ///< the answer (status 200..299) is in the answer file
    cwsBadArguments = -1,      ///< an argument is missing, the address is no http:// URL, the
                               ///< method is no XML name or the request holds control characters
    cwsNoAnswer = -2,          ///< the service could not be reached or did not answer in time
    cwsAnswerNotWritten = -3,  ///< the answer file could not be written
    cwsUndecodableAnswer = -4, ///< the answer is not valid in the charset it declares
};

/// Calls the web service through the library "CallWebService" and returns the answer's lines,
/// each followed by a line break. Returns "" when the library or its entry point is missing.
/// Raises kv::Exception when the library reports a failure and EInOutError when its answer file
/// cannot be read. Before the call, when the process's last command-line argument is "T" (any
/// case), the trace pause message is shown in a message dialog and the call waits until it is closed.
std::string CallWebService(const std::string& address, const std::string& method,
                           const std::string& request);

/// The same call through the library of the given name (CallWebService uses "CallWebService").
std::string CallWebServiceThrough(const std::string& libraryName, const std::string& address,
                                  const std::string& method, const std::string& request);

/// The path of a new answer file: the long temporary folder, "~Olvex_", the current date and
/// time as "YYYYMMDDHHNNSSZZZ" and ".tmp".
std::string NewAnswerFilePath();

/// Whether the command line asks for the trace pause: its last argument, in capitals, is "T".
bool IsTracePauseRequested(const std::vector<std::string>& arguments);

} // namespace kv
