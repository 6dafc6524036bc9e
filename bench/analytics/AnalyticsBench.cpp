// Speed of the analytics library, each figure against a plain peer measured
// in the same run:
//  - records built, checked, serialised and queued per second (a task event
//    with 20 properties over the tracker's preset super properties), against
//    copying the same record text;
//  - EncodeBody of a 30-record batch, against gzip -9 of the same bytes.

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "analytics/sdk/EncodeBody.h"
#include "analytics/sdk/Sdk.h"

namespace {

using Clock = std::chrono::steady_clock;
using usage_analytics::PropertiesNode;
using usage_analytics::Sdk;

constexpr double kRecordTarget = 200000.0;  // records per second, one core
constexpr double kEncodeRatioTarget = 1.2;  // EncodeBody time / gzip time
constexpr auto kMinimumRun = std::chrono::milliseconds(1500);

// What the tracker merges into the super properties at start.
PropertiesNode PresetSuperProperties() {
    PropertiesNode preset;
    preset.SetString("kt_app_id", "Quibex");
    preset.SetString("$app_version", "3.2.1.1024");
    preset.SetString("$app_id", "Quibex");
    preset.SetString("kt_app_store", "official");
    preset.SetString("kt_edition", "china");
    preset.SetString("kt_app_platform", "Windows");
    preset.SetString("kt_track_type", "Client");
    preset.SetString("kt_sdk_version", "3.3.8");
    preset.SetString("kt_sdk", "WindowsCPP");
    preset.SetString("$os", "Windows");
    preset.SetString("$os_version", "Windows 10");
    preset.SetString("kt_l10n_locale", "zh_CN");
    preset.SetString("kt_l10n_language", "zh");
    preset.SetString("kt_l10n_country", "CN");
    preset.SetNumber("$screen_height", int32_t{1080});
    preset.SetNumber("$screen_width", int32_t{1920});
    return preset;
}

// A typical task event: 20 properties of the usual kinds.
PropertiesNode TaskEvent(int32_t n) {
    PropertiesNode p;
    p.SetString("kt_task_name", "download");
    p.SetString("kt_task_status", "progress");
    p.SetString("kt_task_id", "4f6c2a9e-1b7d-4c3e-9a8f-2d5b6e7c8a90");
    p.SetString("kt_page", "progress_page");
    p.SetString("kt_module", "installer");
    p.SetString("kt_ab_group", "B");
    p.SetString("kt_dl_url",
                "https://dl.quibex.invalid/0123456789abcdef0123456789abcdef/Quibex.exe");
    p.SetString("kt_install_dir", "C:\\Program Files (x86)\\Quibex");
    p.SetString("kt_reason", "\xe4\xb8\x8b\xe8\xbd\xbd\xe4\xb8\xad");  // Chinese text
    p.SetString("kt_download_type", "multi");
    p.SetNumber("kt_progress", 0.5 + n % 7 / 100.0);
    p.SetNumber("kt_speed_kbps", 1234.5);
    p.SetNumber("kt_elapsed_s", 12.25);
    p.SetNumber("kt_step", n % 100);
    p.SetNumber("kt_retry", int32_t{0});
    p.SetNumber("kt_size_mb", int32_t{156});
    p.SetBool("kt_is_new_install", true);
    p.SetBool("kt_is_silent", false);
    p.SetBool("kt_has_old_version", false);
    p.SetList("kt_components", {"core", "shortcut"});
    return p;
}

// Each figure is the best of many short rounds, the two peers taking turns,
// so a busy machine slows both alike and the ratio stays fair.
// Processor time of this single-threaded program: what one core spends, however
// busy the machine is with other work.
template <typename Work>
double SecondsPerItem(Work& work, std::size_t itemsPerRound) {
    const std::clock_t start = std::clock();
    work();
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    return seconds / static_cast<double>(itemsPerRound);
}

struct PeerFigures {
    double subject = 1e9;  // best seconds per item
    double baseline = 1e9;
};

template <typename Subject, typename Baseline>
PeerFigures Compare(Subject subject, Baseline baseline, std::size_t itemsPerRound) {
    PeerFigures best;
    std::size_t round = 0;
    const auto start = Clock::now();
    while (Clock::now() - start < kMinimumRun * 2 || round < 10) {
        best.subject = std::min(best.subject, SecondsPerItem(subject, itemsPerRound));
        best.baseline = std::min(best.baseline, SecondsPerItem(baseline, itemsPerRound));
        ++round;
    }
    return best;
}

std::size_t PlainGzip(const std::string& text) {
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    const std::size_t size = stream.total_out;
    deflateEnd(&stream);
    return size;
}

}  // namespace

int main() {
    if (!Sdk::Init("", "http://127.0.0.1:9/sa?project=pc", "bench-device", false)) {
        std::fprintf(stderr, "the library did not start\n");
        return 1;
    }
    Sdk::MergeSuperProperties(PresetSuperProperties());

    (void)Sdk::TrackEvent("KtEventTask", TaskEvent(0));
    const std::string sample = Sdk::Instance()->consumer().QueuedRecords().back();
    constexpr std::size_t kRecordsPerRound = 2000;
    int32_t n = 0;
    std::vector<std::string> ring(1024);
    std::size_t slot = 0;
    const PeerFigures records = Compare(
        [&] {
            for (std::size_t i = 0; i < kRecordsPerRound; ++i) {
                (void)Sdk::TrackEvent("KtEventTask", TaskEvent(n++));
            }
        },
        [&] {
            for (std::size_t i = 0; i < kRecordsPerRound; ++i) {
                ring[slot++ % ring.size()] = std::string(sample.data(), sample.size());
            }
        },
        kRecordsPerRound);
    const double recordRate = 1.0 / records.subject;
    const double copyRate = 1.0 / records.baseline;
    std::printf("records built, checked and serialised: %.0f per second (%zu-byte record, %s)\n",
                recordRate, sample.size(),
                recordRate >= kRecordTarget ? "target >= 200000 met" : "target >= 200000 MISSED");
    std::printf(
        "baseline, copying the same JSON text: %.0f per second; ratio records/copies %.4f\n",
        copyRate, recordRate / copyRate);

    const auto queued = Sdk::Instance()->consumer().QueuedRecords();
    std::string batch = "[";
    for (std::size_t i = 0; i < 30; ++i) {
        batch += (i ? "," : "") + queued[queued.size() - 30 + i];
    }
    batch += "]";
    std::size_t bodyBytes = 0;
    std::size_t gzipBytes = 0;
    const PeerFigures encode = Compare(
        [&] {
            auto [ok, body] = usage_analytics::EncodeBody(batch);
            bodyBytes = ok ? body.size() : 0;
        },
        [&] { gzipBytes = PlainGzip(batch); }, 1);
    const double ratio = encode.subject / encode.baseline;
    std::printf("EncodeBody of 30 records (%zu bytes -> %zu-byte body): %.3f ms\n", batch.size(),
                bodyBytes, encode.subject * 1e3);
    std::printf("baseline, gzip -9 of the same bytes (%zu bytes): %.3f ms; ratio %.3f (%s)\n",
                gzipBytes, encode.baseline * 1e3, ratio,
                ratio <= kEncodeRatioTarget ? "target <= 1.2 met" : "target <= 1.2 MISSED");
    Sdk::Destroy();
    return 0;
}
