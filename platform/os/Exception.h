#pragma once
// The runtime's exception base. Every failure the runtime raises derives from Exception and
// carries a message meant for people and a class name meant for logs.
#include <exception>
#include <string>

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

} // namespace kv
