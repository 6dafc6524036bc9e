#pragma once
// The progress label's text: the built-in formats by the time since the
// download started, or a label's own "userdata" format when it is safe to
// hand to a printf-style function (exactly one integer conversion, "%%"
// allowed; anything else would read arguments that are not there).

#include <cstdint>
#include <string>

namespace quibex {

inline constexpr wchar_t kProgressTextPatient[] = L"正在安装中:%d%%，请稍候...";
inline constexpr wchar_t kProgressTextLong[] = L"正在安装中:%d%%，请耐心等待...";
// The skin's own first text, shown again after a late failure.
inline constexpr wchar_t kProgressTextInitial[] = L"正在安装中:0%，请稍候...";
// Their ids in the skin's language table.
inline constexpr int kProgressTextPatientId = 131;
inline constexpr int kProgressTextLongId = 132;
inline constexpr int kProgressTextInitialId = 111;
inline constexpr uint64_t kPatienceMs = 60000;

// True when `format` holds exactly one %d/%i/%u conversion (flags and width
// allowed) and otherwise only "%%".
bool IsUsableProgressFormat(const std::wstring& format);

// The formats in the interface language; a translated format that is not
// usable leaves the built-in one in its place.
struct ProgressFormats {
    std::wstring patient = kProgressTextPatient;
    std::wstring longWait = kProgressTextLong;
    std::wstring initial = kProgressTextInitial;  // a text, not a format
};

// The text for `percent`: `labelFormat` when usable, else the format of
// `formats` for the elapsed time; at most 250 characters.
std::wstring ProgressText(const ProgressFormats& formats, const std::wstring& labelFormat,
                          int percent, uint64_t msSinceDownloadStart);
// The same with the built-in formats.
std::wstring ProgressText(const std::wstring& labelFormat, int percent,
                          uint64_t msSinceDownloadStart);

}  // namespace quibex
