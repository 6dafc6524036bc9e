#pragma once
// What the process helpers throw (by value): a standard exception whose
// message is narrow text in the ANSI code page.

#include <exception>
#include <string>
#include <string_view>

namespace Utils {

class Exception : public std::exception {
public:
    explicit Exception(std::wstring_view message = {});
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

}  // namespace Utils
