// Builds the sample package: the installer program with the product files
// appended, plus a data file that makes the package as large as a real one.
//   sample-pack <package> <installer program> <name>=<file>...

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "Payload.h"

namespace {

constexpr size_t kDataBytes = 1048576;  // the package must weigh at least 1 MiB
constexpr char kDataName[] = "Quibex.dat";

bool ReadWhole(const std::string& path, std::string* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Reproducible bytes that do not compress, like real product data.
std::string ProductData() {
    std::string data(kDataBytes, '\0');
    uint64_t state = 0x9E3779B97F4A7C15ULL;
    for (auto& byte : data) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        byte = static_cast<char>(state & 0xFF);
    }
    return data;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: sample-pack <package> <installer program> <name>=<file>...\n";
        return 2;
    }
    std::string program;
    if (!ReadWhole(argv[2], &program)) {
        std::cerr << "sample-pack: cannot read " << argv[2] << "\n";
        return 1;
    }
    std::vector<quibex::sample::PayloadFile> files;
    for (int i = 3; i < argc; ++i) {
        std::string entry = argv[i];
        auto eq = entry.find('=');
        quibex::sample::PayloadFile file;
        if (eq == std::string::npos || !ReadWhole(entry.substr(eq + 1), &file.bytes)) {
            std::cerr << "sample-pack: bad payload file " << entry << "\n";
            return 1;
        }
        file.name = entry.substr(0, eq);
        files.push_back(std::move(file));
    }
    files.push_back({kDataName, ProductData()});

    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << program << quibex::sample::EncodePayload(files, program.size());
    out.close();
    if (!out) {
        std::cerr << "sample-pack: cannot write " << argv[1] << "\n";
        return 1;
    }
    // A program on the host too, not only on the emulated machine.
    std::error_code ignored;
    std::filesystem::permissions(argv[1], std::filesystem::perms(0755),
                                 std::filesystem::perm_options::replace, ignored);
    return 0;
}
