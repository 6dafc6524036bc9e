#pragma once
// The reg.exe command set on the emulated machine's registry: QUERY, ADD and
// DELETE with their switches, answers and exit codes (0 success, 1 failure).

#include <cstdio>
#include <string>
#include <vector>

namespace quibex::reg {

struct Streams {
    FILE* out;
    FILE* err;
    FILE* in;  // answers to Yes/No questions
};

// `args` are the words after the program name, UTF-8.
int RunRegCommand(const std::vector<std::string>& args, const Streams& streams);

}  // namespace quibex::reg
