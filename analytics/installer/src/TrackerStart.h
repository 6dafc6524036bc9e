#pragma once
// The tracker's start on a thread of its own. Starting writes the identity
// file several times, each write synced to disk; the window need not wait
// for that to show. Every report waits until the start has ended, so the
// records keep the order of the reports, and the final stop joins the thread.

#include "analytics/tracker/TrackerInitParams.h"

// Starts the tracker with `params` on a new thread (at once, on the calling
// thread, when no thread can be made). The parameters are taken now, so
// later changes of the settings do not reach this start. A held start waits
// on its thread until ReleaseTrackerStart, the first wait for it, or
// kLongestHold, whichever comes first: its disk writes then do not compete
// with the first frame.
void BeginTrackerStart(const kelto::usage::TrackerInitParams& params, bool held = false);
// Lets a held start go on; nothing when none is held.
void ReleaseTrackerStart();
// Releases a held start, then returns once no start is under way. On the
// starting thread itself it returns at once (a crash report from there must
// not wait for itself).
void AwaitTrackerStart();
// AwaitTrackerStart, then joins the starting thread. Any thread; once joined,
// later calls only wait.
void FinishTrackerStart();
