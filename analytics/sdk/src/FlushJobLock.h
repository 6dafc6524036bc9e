#pragma once
// The process-wide lock that runs flush jobs one after another; the instance
// is released under it too, so a detached job never flushes a consumer that
// is being closed.

#include <mutex>

namespace usage_analytics {

std::mutex& FlushJobLock();

}  // namespace usage_analytics
