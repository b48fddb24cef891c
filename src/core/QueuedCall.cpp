#include "core/QueuedCall.h"

namespace ql {

std::shared_ptr<Task> postToQueue(const QueuedCallTarget& target, int64_t value, int64_t value2) {
    if (target.queue == nullptr || !target.operation) return nullptr;
    return target.queue->post([operation = target.operation, context = target.context, value, value2,
                               first = target.first, second = target.second] {
        operation(context, value, value2, first, second);
    });
}

} // namespace ql
