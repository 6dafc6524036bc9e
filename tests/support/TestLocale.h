#pragma once
// C library locales for tests of locale independence: generated with
// localedef into a folder of the test's own and found through LOCPATH, so
// no system-wide locale has to be installed.

#include <filesystem>
#include <string>

namespace quibex::test {

// Generates `name` (such as "de_DE") in UTF-8 as `name`.UTF-8 inside
// `folder`; false (with the tool's output in `error`) when it cannot be
// made. The caller points LOCPATH at the folder before setlocale.
bool GenerateLocale(const std::filesystem::path& folder, const std::string& name,
                    std::string* error);

}  // namespace quibex::test
