#pragma once
// Where records go when the tracker is given no collector URL.

#include <string>

namespace usage_analytics {

// Production endpoint: HTTPS, path "/sa", query "project=pc"; the host is
// under ".invalid", so it never resolves by accident.
inline constexpr char kDefaultCollectorUrl[] = "https://collect.quibex.invalid/sa?project=pc";
// Deployments and tests point the installer elsewhere with this variable.
inline constexpr char kCollectorUrlVariable[] = "QUIBEX_COLLECTOR_URL";

// The variable's value when set and not empty, the production endpoint otherwise.
std::string DefaultCollectorUrl();

}  // namespace usage_analytics
