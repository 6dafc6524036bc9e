#include "TestLocale.h"

#include "ProcessRunner.h"

namespace quibex::test {

bool GenerateLocale(const std::filesystem::path& folder, const std::string& name,
                    std::string* error) {
    std::filesystem::create_directories(folder);
    const ProcessResult made = RunProcess(
        {"/usr/bin/localedef", "-i", name, "-f", "UTF-8", (folder / (name + ".UTF-8")).string()},
        {}, std::chrono::seconds(60));
    // localedef warns about some locale sources and still writes them (exit 1).
    if (!std::filesystem::exists(folder / (name + ".UTF-8"))) {
        *error = made.out + made.err;
        return false;
    }
    return true;
}

}  // namespace quibex::test
