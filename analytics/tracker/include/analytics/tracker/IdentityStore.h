#pragma once
// The tracker's storage directory and identity file: where they are (a
// Set.ini beside the executable may name the identity file), and loading and
// saving the identity, the application entries and the cached location with
// the ANSI profile functions. Called on the thread that initialises, logs
// in, pays or shuts the tracker down.

#include <string>

#include "analytics/tracker/TrackerState.h"

namespace kelto::usage {

inline constexpr const char* kSetIniName = "Set.ini";
inline constexpr const char* kIdentityFileSuffix = "KTSConfigure.ini";

// Fills the storage directory and identity file path of `state` and creates the directory.
void DetermineIdentityPaths(TrackerState& state, const std::string& appName);
// Every level of an ANSI Windows path, from the first; false at the first
// level that neither exists nor can be created.
bool CreateDirectoryLevels(const std::string& ansiPath);

// Reads the identity for `collectorUrl`; a new or changed URL starts over
// with the anonymous identity.
void LoadIdentity(TrackerState& state, const std::string& collectorUrl);
// Writes the identity, and the location when `location` is given.
void SaveIdentity(const TrackerState& state, const LocationInfo* location = nullptr);
void WriteApplicationEntries(const TrackerState& state, const std::string& appStore,
                             const std::string& appName, const std::string& appVersion);
// The location cached by an earlier run, when the file exists.
void ReadCachedLocation(TrackerState& state);

}  // namespace kelto::usage
