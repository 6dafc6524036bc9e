// The skin archive read from memory: whatever bytes open give entries whose
// bytes extract whole and only into a buffer that holds them, and files
// packed into a real 7z archive read back as written, found by their path
// with either slash and any case. The first byte chooses: even, the rest is
// an archive; odd, the rest gives a compression and files (name \x01 bytes
// \x01 ...) to pack.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cwctype>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "FuzzInput.h"
#include "TestSevenZip.h"
#include "platform/Text.h"
#include "skinui/SkinArchive.h"

using namespace quibex::fuzz;
using SkinUI::CSkinArchive;

namespace {

constexpr const char* kTarget = "skin_archive";
// Entry positions looked at past the last file: folders take positions too.
constexpr std::uint32_t kPositionsBeyond = 64;

void CheckEntries(const CSkinArchive& archive) {
    const std::uint32_t last =
        static_cast<std::uint32_t>(archive.GetEntryCount()) * 2 + kPositionsBeyond;
    std::size_t seen = 0;
    for (std::uint32_t index = 0; index < last; ++index) {
        const std::vector<std::byte>* data = archive.GetData(index);
        if (data == nullptr) {
            std::byte one{};
            QUIBEX_FUZZ_CHECK(kTarget, archive.Extract(index, {&one, 1}) != SkinUI::kArchiveOk,
                              "an entry that does not exist extracts");
            continue;
        }
        ++seen;
        std::vector<std::byte> copy(data->size());
        QUIBEX_FUZZ_CHECK(kTarget, archive.Extract(index, copy) == SkinUI::kArchiveOk,
                          "an entry does not extract into a buffer of its size");
        QUIBEX_FUZZ_CHECK(kTarget, copy == *data, "an extracted entry differs from its data");
        if (!copy.empty()) {
            QUIBEX_FUZZ_CHECK(kTarget,
                              archive.Extract(index, std::span(copy).first(copy.size() - 1)) !=
                                  SkinUI::kArchiveOk,
                              "an entry extracts into a buffer too small for it");
        }
    }
    QUIBEX_FUZZ_CHECK(kTarget, seen == archive.GetEntryCount(), "entries without data");
}

// A path a skin could hold: letters, digits and "_" in up to three folders.
std::string PathOf(std::string_view bytes) {
    static const char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
    std::string path;
    for (unsigned char c : bytes.substr(0, 24)) {
        if (c % 11 == 0 && !path.empty() && path.back() != '/') {
            path += '/';
        } else {
            path += kLetters[c % (sizeof kLetters - 1)];
        }
    }
    while (!path.empty() && path.back() == '/') {
        path.pop_back();
    }
    return path.empty() ? std::string("f") : path;
}

// The path as a window asks for it: backslashes and the other case.
std::wstring AskedFor(const std::string& path) {
    std::wstring asked = platform::Utf8ToWide(path);
    for (wchar_t& c : asked) {
        c = c == L'/' ? L'\\' : static_cast<wchar_t>(std::towupper(static_cast<std::wint_t>(c)));
    }
    return asked;
}

void CheckPacked(FuzzInput& input) {
    static const char* const kCompressions[] = {"copy", "deflate", "lzma2"};
    const char* compression = kCompressions[input.Range(0, 2)];
    std::vector<std::pair<std::string, std::string>> files;
    while (!input.empty() && files.size() < 16) {
        std::string name = PathOf(input.Until('\x01'));
        std::string bytes(input.Until('\x01'));
        // The writer merges a name given twice and a file that is also a
        // folder of another: such archives say nothing about the reader.
        const bool clash = std::any_of(files.begin(), files.end(), [&](const auto& file) {
            const std::wstring a = AskedFor(file.first) + L"\\";
            const std::wstring b = AskedFor(name) + L"\\";
            return a.starts_with(b) || b.starts_with(a);
        });
        if (!clash) {
            files.emplace_back(std::move(name), std::move(bytes));
        }
    }
    const auto packed = quibex::test::PackSevenZip(files, {compression, "1"});
    QUIBEX_FUZZ_CHECK(kTarget, packed.has_value(), "the writer refuses the files");
    const std::string& bytes = *packed;
    const auto archive = CSkinArchive::OpenFromMemory(bytes.data(), bytes.size());
    QUIBEX_FUZZ_CHECK(kTarget, archive != nullptr, "a packed archive does not open");
    QUIBEX_FUZZ_CHECK(kTarget, archive->GetEntryCount() == files.size(),
                      "a packed archive has another number of files");
    CheckEntries(*archive);
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::uint32_t index = 0;
        std::uint64_t size = 0;
        QUIBEX_FUZZ_CHECK(
            kTarget, archive->Find(AskedFor(files[i].first), index, size) == SkinUI::kArchiveOk,
            "a packed file is not found by its path");
        const std::string& expected = files[i].second;
        QUIBEX_FUZZ_CHECK(kTarget, size == expected.size(), "a packed file has another size");
        const std::vector<std::byte>* data = archive->GetData(index);
        QUIBEX_FUZZ_CHECK(kTarget,
                          data != nullptr && data->size() == expected.size() &&
                              std::equal(data->begin(), data->end(),
                                         reinterpret_cast<const std::byte*>(expected.data())),
                          "a packed file reads back different");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    if (input.Byte() % 2 == 0) {
        const std::string_view bytes = input.Rest();
        if (const auto archive = CSkinArchive::OpenFromMemory(bytes.data(), bytes.size())) {
            CheckEntries(*archive);
        }
    } else {
        CheckPacked(input);
    }
    return 0;
}
