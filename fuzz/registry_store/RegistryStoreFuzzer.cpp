// The registry store file: a store that parses serialises to text that
// parses to the same store, and keys and values built from arbitrary names
// and bytes read back as they were written.

#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "FuzzMachine.h"
#include "RegistryStore.h"

using namespace quibex::fuzz;
using platform::detail::ParseStore;
using platform::detail::RegistryStore;
using platform::detail::SerializeStore;
using platform::detail::StoredKey;
using platform::detail::StoredValue;

namespace {

constexpr const char* kTarget = "registry_store";

// Compares two stores key by key. Key counts must be equal, each key of a must be found in b under
// the same map key with the same path, and the values must match in order by name, type and bytes.
// Reordered values count as different.
bool SameStore(const RegistryStore& a, const RegistryStore& b) {
    if (a.keys.size() != b.keys.size()) {
        return false;
    }
    for (const auto& [folded, key] : a.keys) {
        auto other = b.keys.find(folded);
        if (other == b.keys.end() || other->second.path != key.path ||
            other->second.values.size() != key.values.size()) {
            return false;
        }
        for (size_t i = 0; i < key.values.size(); ++i) {
            const StoredValue& x = key.values[i];
            const StoredValue& y = other->second.values[i];
            if (x.name != y.name || x.type != y.type || x.bytes != y.bytes) {
                return false;
            }
        }
    }
    return true;
}

// A damaged parse must keep no keys. Any other parse must survive a serialise and a second parse
// unchanged.
void CheckParsedStore(const std::string& text) {
    RegistryStore store = ParseStore(text);
    if (store.corrupt) {
        QUIBEX_FUZZ_CHECK(kTarget, store.keys.empty(), "a damaged store kept keys");
        return;
    }
    std::string written = SerializeStore(store);
    RegistryStore again = ParseStore(written);
    QUIBEX_FUZZ_CHECK(kTarget, !again.corrupt, "a written store reads as damaged");
    QUIBEX_FUZZ_CHECK(kTarget, SameStore(store, again), "a written store reads back different");
    // Compares the second serialisation with the first, not with the input. The input text may be
    // written out differently, but writing must reach a fixed point after one pass.
    QUIBEX_FUZZ_CHECK(kTarget, SerializeStore(again) == written, "writing is not stable");
}

// Builds a store with one key and one value from the input: the path and the name end at \x02
// bytes, the type is 0 to 11, and the remaining bytes are the value. Serialising and parsing it
// must give the same key and value back.
void CheckWrittenValue(FuzzInput& input) {
    std::wstring path = WideUnits(input.Until('\x02'));
    std::wstring name = WideUnits(input.Until('\x02'));
    uint32_t type = input.Range(0, 11);
    std::string_view raw = input.Rest();
    std::vector<uint8_t> bytes(raw.begin(), raw.end());

    RegistryStore store;
    StoredKey& key = store.create(path);
    key.values.push_back(StoredValue{name, type, bytes});
    RegistryStore again = ParseStore(SerializeStore(store));
    QUIBEX_FUZZ_CHECK(kTarget, !again.corrupt, "a store built from values reads as damaged");
    StoredKey* found = again.find(path);
    // Checking found->path also requires the path's original spelling to come back, not just that
    // a lookup succeeds.
    QUIBEX_FUZZ_CHECK(kTarget, found != nullptr && found->path == path,
                      "a key written is not read back");
    QUIBEX_FUZZ_CHECK(kTarget, found->values.size() == 1, "the value count changed");
    const StoredValue& value = found->values.front();
    QUIBEX_FUZZ_CHECK(kTarget, value.name == name && value.type == type && value.bytes == bytes,
                      "a value reads back different from what was written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzMachine::Instance();
    // The whole input is first parsed as store text, then cut into pieces for the built value.
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckParsedStore(text);
    FuzzInput input(data, size);
    CheckWrittenValue(input);
    return 0;
}
