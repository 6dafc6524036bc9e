#pragma once
// Checks a decoded batch: a JSON array of records with the keys and types of
// the installer's analytics record format. Gives back each record's exact text.

#include <string>
#include <string_view>
#include <vector>

namespace quibex::collector {

struct CheckedBatch {
    bool ok = false;
    std::string error;                 // the first problem found, naming the record
    std::vector<std::string> records;  // each record's text as it was sent
};

CheckedBatch CheckBatch(std::string_view json);

}  // namespace quibex::collector
