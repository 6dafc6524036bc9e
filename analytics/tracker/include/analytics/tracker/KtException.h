#pragma once
// The tracker layer's one exception: every failed check raises it with the
// name of the operation that made the check; UsageTrackerWrapper swallows it.

#include <cstdint>
#include <exception>
#include <source_location>
#include <string>

namespace kelto::usage {

class KtException : public std::exception {
public:
    KtException(std::string message, std::string sourceFile, std::string functionName, int line);

    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const { return message_; }
    const std::string& sourceFile() const { return sourceFile_; }
    const std::string& functionName() const { return functionName_; }
    int line() const { return line_; }

    int32_t errorCode = -1;
    int32_t subCode = -1;

private:
    std::string message_;
    std::string sourceFile_;
    std::string functionName_;
    int line_;
};

// Raises a KtException for the operation `functionName`, tagged with the caller's place.
[[noreturn]] void RaiseKtException(const std::string& message, const char* functionName,
                                   std::source_location where = std::source_location::current());

}  // namespace kelto::usage
