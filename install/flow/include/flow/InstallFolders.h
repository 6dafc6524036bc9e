#pragma once
// The folder of the custom-options page: the edit's text as the user typed
// or chose it, made into an installation folder.

#include <string>

namespace quibex {

// With "/" read as "\": `defaultFolder` when `editText` names that same
// folder; otherwise the text without trailing separators, followed by "\Quibex"
// ("C:\" gives "C:\Quibex", never "C:\\Quibex") unless it already ends in
// "\Quibex" (any case): the field shows that folder after browsing.
std::wstring CustomInstallFolder(const std::wstring& defaultFolder, const std::wstring& editText);

}  // namespace quibex
