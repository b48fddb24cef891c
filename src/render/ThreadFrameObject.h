#pragma once

#include <memory>

// The frame's current object per thread: the frame code registers the device's frame object at the start
// of a frame and clears it at the end; the 3D scene reads it. Entries are weak. Safe from any thread.

namespace ql {

void setThreadFrameObject(const std::shared_ptr<void>& object);
// Empty when the calling thread has none or it no longer exists.
std::shared_ptr<void> threadFrameObject();

} // namespace ql
