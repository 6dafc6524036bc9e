#pragma once
// Code pages of the emulated machine. Wide text is UTF-16: every wchar_t of a
// std::wstring holds one UTF-16 code unit (characters beyond the BMP are two
// units, a surrogate pair), exactly as on Windows.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr uint32_t kCodePageAnsi = 0;   // the machine's ANSI code page
inline constexpr uint32_t kCodePageGbk = 936;  // simplified Chinese
inline constexpr uint32_t kCodePageUtf8 = 65001;

// The ANSI code page: QUIBEX_ACP (65001 or 936), 65001 when unset or unknown.
uint32_t AnsiCodePage();

// Windows conversion behaviour: the empty text when the code page is unknown
// or the input is not valid in it; characters the target code page lacks
// become '?' instead of failing.
std::wstring MultiByteToWide(std::string_view text, uint32_t codePage);
std::string WideToMultiByte(std::wstring_view text, uint32_t codePage);

// UTF-8 for host libraries and files, whatever the ANSI code page: an
// unpaired surrogate becomes U+FFFD instead of failing.
std::string WideToUtf8(std::wstring_view text);
// Wide text of host UTF-8 bytes: what is not valid UTF-8 becomes U+FFFD, so
// text from outside never vanishes.
std::wstring Utf8ToWide(std::string_view bytes);

// Equal ignoring case, as the user-locale comparison of file and element
// names does: letters of the Basic Multilingual Plane compare case-blind.
bool EqualsIgnoreCase(std::wstring_view a, std::wstring_view b);

// While it lives, the C library's multibyte conversions on this thread speak
// UTF-8 whatever the process locale is, so libraries that convert stored
// UTF-16 names (7z archives) through it lose no character. Other threads are
// not affected.
class Utf8ConversionScope {
public:
    Utf8ConversionScope();
    ~Utf8ConversionScope();
    Utf8ConversionScope(const Utf8ConversionScope&) = delete;
    Utf8ConversionScope& operator=(const Utf8ConversionScope&) = delete;

private:
    void* locale_ = nullptr;
    void* previous_ = nullptr;
};

}  // namespace platform
