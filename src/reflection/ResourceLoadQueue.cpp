/*
 * Holds one process-wide function pointer through which a walk finds the current batch; the
 * release store pairs with the acquire load, so installing and asking may happen on different
 * threads.
 */
#include "reflection/ResourceLoadQueue.h"

#include <atomic>

namespace ql {

namespace {
std::atomic<CurrentResourceQueueProvider> gProvider{nullptr};
} // namespace

ResourceLoadQueue::~ResourceLoadQueue() = default;

void setCurrentResourceQueueProvider(CurrentResourceQueueProvider provider) {
    gProvider.store(provider, std::memory_order_release);
}

ResourceLoadQueue* currentResourceQueue() {
    CurrentResourceQueueProvider provider = gProvider.load(std::memory_order_acquire);
    return provider != nullptr ? provider() : nullptr;
}

} // namespace ql
