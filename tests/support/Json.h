#pragma once
// JSON text of records and reports, read back for assertions.

#include <json/json.h>

#include <string>

namespace quibex::test {

// The value of the text; a null value when it is no JSON (the reason in
// `error`, when given). Strict: no comments, one value, nothing after it.
Json::Value ParseJson(const std::string& text, std::string* error = nullptr);

// Lenient, the way a tolerant peer reads it (comments and trailing text allowed).
Json::Value ParseLenientJson(const std::string& text);

}  // namespace quibex::test
