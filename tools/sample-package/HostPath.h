#pragma once
// Where a Windows path of the emulated machine lives on this host: "C:" is
// $QUIBEX_SYSROOT/drive_c, "Z:" is "/", other letters $QUIBEX_SYSROOT/drive_<x>.
// The package's programs get Windows paths on their command lines and must
// write the same files the installer later looks at.

#include <filesystem>
#include <optional>
#include <string>

namespace quibex::sample {

std::filesystem::path SystemRoot();
// Host path for a Windows path; nullopt for a relative or malformed one.
// Existing components are matched without regard to case, as Windows does.
std::optional<std::filesystem::path> ToHostPath(const std::string& windowsPath);

}  // namespace quibex::sample
