#pragma once
// The A/B context of one report: "ktc_ab" registered for the report's event
// type when the extra properties carry a valid "AB" value.

#include <cstdint>

#include "analytics/installer/InstallerAnalytics.h"
#include "analytics/tracker/KtContextProperties.h"

kelto::usage::KtContextProperties AbContext(const ExtraProperties& extra, int32_t eventType);
