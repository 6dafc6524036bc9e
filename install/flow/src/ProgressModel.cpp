/*
 * Maps download and install progress onto one bar. The download fills the bar from 0 up to the
 * scale, and the child installer fills it from the scale up to 1. Show records each shown percent
 * in shown_, which ResetAfterInstallFailure checks later. Label text comes from ProgressText with
 * the stored formats.
 */
#include "flow/ProgressModel.h"

#include <algorithm>
#include <cmath>

#include "flow/ProgressText.h"

namespace quibex {

namespace {

constexpr double kDefaultDownloadScale = 0.7;
constexpr double kSmoothingStep = 0.15;
constexpr double kSmoothingCeiling = 0.95;
constexpr int kInstallerShareShown = 70;

// A non-finite or out-of-range scale falls back to 0.7, so the download fills 70% of the bar.
double UsableScale(double scale) {
    if (!std::isfinite(scale) || scale < 0.0 || scale > 1.0) {
        return kDefaultDownloadScale;
    }
    return scale;
}

}  // namespace

double ClampedFraction(double value) {
    // NaN is caught first because std::clamp would pass NaN through, and the int cast in PercentOf
    // needs a number.
    if (std::isnan(value)) {
        return 0.0;
    }
    return std::clamp(value, 0.0, 1.0);
}

int PercentOf(double fraction) {
    const double percent = ClampedFraction(fraction) * 100.0;
    // Truncates, so 0.999 shows 99 and only a full fraction shows 100.
    return std::clamp(static_cast<int>(percent), 0, 100);
}

ProgressModel::ProgressModel(double downloadScale) : scale_(UsableScale(downloadScale)) {}

void ProgressModel::SetLabelFormat(const std::wstring& userData) {
    labelFormat_ = userData;
}

ProgressDisplay ProgressModel::Show(double fraction, uint64_t msSinceDownloadStart) {
    ProgressDisplay display;
    display.percent = PercentOf(fraction);
    display.text = ProgressText(formats_, labelFormat_, display.percent, msSinceDownloadStart);
    shown_ = display.percent;
    return display;
}

ProgressDisplay ProgressModel::OnDownloadProgress(double fraction, uint64_t msSinceDownloadStart) {
    return Show(ClampedFraction(fraction) * scale_, msSinceDownloadStart);
}

ProgressDisplay ProgressModel::OnInstallProgress(double fraction, uint64_t msSinceDownloadStart) {
    // Each install event advances at least 0.15, up to 0.95; a higher real fraction wins. For
    // example, after three events smoothed_ is 0.45, and with scale 0.7 the bar shows 0.7 + 0.3 ×
    // 0.45 = 0.835, which is 83.
    smoothed_ = std::min(smoothed_ + kSmoothingStep, kSmoothingCeiling);
    smoothed_ = std::max(smoothed_, ClampedFraction(fraction));
    return Show((1.0 - scale_) * smoothed_ + scale_, msSinceDownloadStart);
}

ProgressDisplay ProgressModel::OnInstalled(uint64_t msSinceDownloadStart) {
    return Show(1.0, msSinceDownloadStart);
}

bool ProgressModel::ResetAfterInstallFailure(ProgressDisplay& reset) {
    // Below 70 shown, it returns false and leaves `reset` untouched.
    if (shown_ < kInstallerShareShown) {
        return false;
    }
    shown_ = 0;
    reset.percent = 0;
    reset.text = formats_.initial;
    return true;
}

}  // namespace quibex
