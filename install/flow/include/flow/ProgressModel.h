#pragma once
// The progress bar and text of the installing page. The download fills the
// first `DownloadScale` share of the bar; the child installer's share is
// smoothed (each report moves it at least 0.15, up to 0.95, never back) and
// the smoothed value survives a new attempt. Numbers from the pipeline or the
// settings are untrusted: fractions are clamped to [0, 1], percents to
// [0, 100], and a scale that is not a number in [0, 1] counts as 0.7.
// Main thread.

#include <cstdint>
#include <string>
#include <utility>

#include "flow/ProgressText.h"

namespace quibex {

struct ProgressDisplay {
    int percent = 0;    // installPrg value, 0..100
    std::wstring text;  // progressLb text
};

class ProgressModel {
public:
    explicit ProgressModel(double downloadScale);

    // A progress label's own format ("userdata"); unusable ones are ignored.
    void SetLabelFormat(const std::wstring& userData);
    // The formats of the interface language.
    void SetFormats(ProgressFormats formats) { formats_ = std::move(formats); }

    // Download progress (1002): `fraction` of the package is here.
    ProgressDisplay OnDownloadProgress(double fraction, uint64_t msSinceDownloadStart);
    // The child installer's progress (2002).
    ProgressDisplay OnInstallProgress(double fraction, uint64_t msSinceDownloadStart);
    // Installed (2003): the full bar.
    ProgressDisplay OnInstalled(uint64_t msSinceDownloadStart);
    // A failed installation puts the bar back to its start only once it
    // reached the installer's share (70 or more shown); otherwise nothing.
    bool ResetAfterInstallFailure(ProgressDisplay& reset);

    double downloadScale() const { return scale_; }
    double smoothedInstallFraction() const { return smoothed_; }
    int shownPercent() const { return shown_; }

private:
    ProgressDisplay Show(double fraction, uint64_t msSinceDownloadStart);

    double scale_;
    double smoothed_ = 0.0;
    int shown_ = 0;
    std::wstring labelFormat_;
    ProgressFormats formats_;
};

// Clamps an untrusted fraction to [0, 1]; NaN counts as 0.
double ClampedFraction(double value);
// A fraction of the whole bar as a percent truncated toward zero, 0..100.
int PercentOf(double fraction);

}  // namespace quibex
