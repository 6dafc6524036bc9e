#pragma once
// Whether the most recent upload succeeded: one process-wide flag, false at
// start, written after every POST attempt. Dispatch reads it to choose the
// caller's thread (last upload worked) or a thread of its own.

namespace usage_analytics {

bool LastSendOk();

}  // namespace usage_analytics
