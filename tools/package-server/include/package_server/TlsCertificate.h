#pragma once
// A self-signed certificate for the loopback package server: subject and
// alternative names 127.0.0.1 and localhost, valid for a year.

#include <filesystem>
#include <string>

namespace quibex::tools {

// Writes the certificate and its private key as PEM files; false with a
// reason when a step fails.
bool WriteSelfSignedCertificate(const std::filesystem::path& certificate,
                                const std::filesystem::path& privateKey, std::string* error);

}  // namespace quibex::tools
