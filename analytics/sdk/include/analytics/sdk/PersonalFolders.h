#pragma once
// Texts that go to the collector never carry the user's own folders, which
// hold the user's name: the profile folder (USERPROFILE, "C:\Users\<name>",
// also as its host path) becomes "%USERPROFILE%", the home folder (HOME, also
// as the Windows path that names it) becomes "~". Windows paths match without
// regard to case and with either slash; a folder matches only as a whole
// name ("C:\Users\ann" is not replaced inside "C:\Users\anna"). Reads the
// environment at every call; any thread.

#include <string>
#include <string_view>

namespace usage_analytics {

inline constexpr char kProfileFolderPlaceholder[] = "%USERPROFILE%";
inline constexpr char kHomeFolderPlaceholder[] = "~";

// `utf8Text` with the user's folders replaced by their placeholders.
std::string HidePersonalFolders(std::string_view utf8Text);

}  // namespace usage_analytics
