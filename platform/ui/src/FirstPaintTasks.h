#pragma once
// The message loop's side of RunAfterFirstPaint.

namespace platform::ui::detail {

// A frame is on the screen (any thread that presents).
void NoteFramePresented();
// The tasks, once a frame was presented. User-interface thread, outside locks.
void RunFirstPaintTasks();

}  // namespace platform::ui::detail
