// The run-time library's exception kinds the game raises and catches.
#pragma once
#include <stdexcept>
#include <string>

namespace platform {

// The general exception kind.
class Exception : public std::runtime_error {
public:
    Exception() : std::runtime_error("") {}
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// A file could not be opened, read or written.
class EInOutError : public Exception {
public:
    EInOutError(const std::string& message, int errorCode) : Exception(message), ErrorCode(errorCode) {}
    int ErrorCode;
};

// A stream could not read or write all that was asked.
class EStreamError : public Exception {
public:
    using Exception::Exception;
};
class EReadError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

} // namespace platform
