#pragma once
// A plain libcurl request for checking what the package server answers.

#include <string>

namespace quibex::test {

struct FetchResult {
    int curlCode = -1;
    long status = 0;
    std::string body;
    double contentLength = -1.0;
    std::string location;  // the Location header of a redirect, "" when none
};

// GET (or HEAD with `head`) without following redirects; `range` like "100-199".
FetchResult Fetch(const std::string& url, const std::string& range = "", bool head = false,
                  long lowSpeedSeconds = 0);

}  // namespace quibex::test
