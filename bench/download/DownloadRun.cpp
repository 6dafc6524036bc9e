// download-run: one download by one of the installer's downloaders, or the
// installer's MD5 of a file, as a process of its own so that its CPU time and
// peak memory can be measured like those of curl, wget and aria2c.
//
//   download-run <1|2|3> <url> <windows package path>   exit 0 on success
//   download-run md5 <windows file path>                prints the digest
//   download-run md5-openssl <windows file path>       the same by OpenSSL's MD5

#include <curl/curl.h>

#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "download/CCurlDownloader.h"
#include "download/CMTCurlDownloader.h"
#include "download/CWinDownloader.h"
#include "utils/Folders.h"
#include "utils/Text.h"

namespace {

struct Outcome {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    int code = 0;
    double value = 0.0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && (std::string(argv[1]) == "md5" || std::string(argv[1]) == "md5-openssl")) {
        std::string path = Utils::WideToMultiByte(Utils::MultiByteToWide(argv[2], 65001));
        // md5-openssl: what a processor without our MD5 kernel takes.
        std::string digest =
            Utils::FileMd5(path, std::string(argv[1]) == "md5" ? Utils::FastestMd5Kernel()
                                                               : Utils::Md5Kernel::OpenSsl);
        std::printf("%s\n", digest.c_str());
        return digest.empty() ? 1 : 0;
    }
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: download-run <1|2|3> <url> <windows path> | md5[-openssl] <path>\n");
        return 2;
    }
    curl_global_init(CURL_GLOBAL_ALL);
    const std::string type = argv[1];
    const std::wstring url = Utils::MultiByteToWide(argv[2], 65001);
    const std::wstring path = Utils::MultiByteToWide(argv[3], 65001);
    Outcome outcome;
    std::unique_ptr<CDownloader> downloader;
    auto callback = [&outcome, &downloader](int code, double value, const wchar_t*) {
        if (code == DL_CODE_RETRY) {
            downloader->Start();
            return;
        }
        if (code == DL_CODE_SUCCESS || code == DL_CODE_FAIL) {
            std::lock_guard<std::mutex> lock(outcome.mutex);
            outcome.done = true;
            outcome.code = code;
            outcome.value = value;
            outcome.ended.notify_all();
        }
    };
    if (type == "2") {
        downloader = std::make_unique<CWinDownloader>(callback, url, path);
    } else if (type == "3") {
        downloader = std::make_unique<CMTCurlDownloader>(callback, url, path);
    } else {
        downloader = std::make_unique<CCurlDownloader>(callback, url, path);
    }
    downloader->Start();
    {
        std::unique_lock<std::mutex> lock(outcome.mutex);
        outcome.ended.wait(lock, [&] { return outcome.done; });
    }
    downloader.reset();
    curl_global_cleanup();
    if (outcome.code != DL_CODE_SUCCESS) {
        std::fprintf(stderr, "download failed: %d %.0f\n", outcome.code, outcome.value);
        return 1;
    }
    return 0;
}
