#pragma once
// The installer's command line as options: "-key=value" arguments, bare
// "-key" arguments and plain arguments (the program path among them).

#include <map>
#include <string>
#include <string_view>

// Option key to value text, keys compared exactly; the first occurrence of a
// key wins.
using CommandLineOptions = std::map<std::wstring, std::wstring>;

namespace Utils {

// Splits a wide command line by the Windows rules and builds the options: an
// argument that starts with "-" is split at its first "=" into key and value
// (no "=": the value is empty); any other argument is a key with an empty value.
CommandLineOptions SplitCommandLine(std::wstring_view commandLine);

// Text value; empty when absent.
std::wstring GetOptionText(const CommandLineOptions& options, const std::wstring& key);
// Decimal integer (leading white space and a sign allowed, trailing text
// ignored); 0 when absent, not a number or out of range.
int GetOptionInt(const CommandLineOptions& options, const std::wstring& key);
// True only when the value is exactly "true".
bool GetOptionBool(const CommandLineOptions& options, const std::wstring& key);
// Decimal or exponent notation (leading white space allowed, trailing text
// ignored); `fallback` when absent, not a number or out of range.
double GetOptionDouble(const CommandLineOptions& options, const std::wstring& key, double fallback);

// The same number readings on a bare text, for the settings file's values.
// Each returns false when the text does not start with a number in range.
[[nodiscard]] bool ParseLeadingInt(std::wstring_view text, int& value);
[[nodiscard]] bool ParseLeadingDouble(std::wstring_view text, double& value);

}  // namespace Utils
