#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/String.h"
#include "core/Task.h"

// An object whose calls run on a queue of its own: the queue, a context value, two texts and the
// operation that receives them. postToQueue is the one call that leaves the calling thread: it hands the
// queue a call carrying the context value, the two given values and copies of the two texts taken at the
// time of posting, so later changes to the object's texts do not reach it. Without a queue or an
// operation nothing is posted.

namespace ql {

struct QueuedCallTarget {
    using Operation = std::function<void(int64_t context, int64_t value, int64_t value2, const String& first,
                                         const String& second)>;
    TaskQueue* queue = nullptr;
    int64_t context = 0;
    String first;
    String second;
    Operation operation;
};

// The posted task, or null when nothing was posted.
std::shared_ptr<Task> postToQueue(const QueuedCallTarget& target, int64_t value, int64_t value2);

} // namespace ql
