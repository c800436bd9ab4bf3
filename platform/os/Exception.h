#pragma once
// The runtime's exception base. Every failure the runtime raises derives from Exception and
// carries a message meant for people and a class name meant for logs.
#include <exception>
#include <string>
#include <vector>

namespace kv {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}

    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const noexcept { return message_; }
    /// The class name as the logs show it ("Exception", "EConvertError", ...).
    virtual std::string ClassName() const { return "Exception"; }

private:
    std::string message_;
};

/// A text or value that cannot be converted to the requested type.
class EConvertError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EConvertError"; }
};

/// A failed input/output operation with the system's error code.
class EInOutError : public Exception {
public:
    EInOutError(std::string message, int errorCode) : Exception(std::move(message)), ErrorCode(errorCode) {}
    std::string ClassName() const override { return "EInOutError"; }
    int ErrorCode;
};

/// A failed system call with the system's error code.
class EOSError : public Exception {
public:
    EOSError(std::string message, int errorCode) : Exception(std::move(message)), ErrorCode(errorCode) {}
    std::string ClassName() const override { return "EWin32Error"; }
    int ErrorCode;
};

/// A database engine failure carrying the engine's list of errors.
class EDBEngineError : public Exception {
public:
    struct SubError {
        int ErrorCode;
        std::string Message;
    };
    EDBEngineError(std::string message, std::vector<SubError> errors)
        : Exception(std::move(message)), Errors(std::move(errors)) {}
    std::string ClassName() const override { return "EDBEngineError"; }
    std::vector<SubError> Errors;
};

} // namespace kv
