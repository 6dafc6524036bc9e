#pragma once
// One printed line of the unattended mode's output.

#include <string>
#include <string_view>

// "event <code> <value> <text>": the value in its shortest exact decimal
// form, the text in UTF-8 with control characters in caret notation; no
// trailing blank when the text is empty.
std::string FormatEventLine(int code, double value, std::wstring_view text);
// "<word> <text>" with the text as in FormatEventLine.
std::string FormatTextLine(std::string_view word, std::wstring_view text);
// UTF-8 with control characters as "^@".."^_" and DEL as "^?", "^" as "^^",
// so that every text stays on its line.
std::string PrintableText(std::wstring_view text);
