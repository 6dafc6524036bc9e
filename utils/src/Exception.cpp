#include "utils/Exception.h"

#include "utils/Text.h"

namespace Utils {

// Keeps the message as narrow text in the ANSI code page.
Exception::Exception(std::wstring_view message) : message_(WideToMultiByte(message)) {}

}  // namespace Utils
