/*
 * Keeps the shared part of a command buffer's life: a device slot, the resources its work uses,
 * its counters, and whoever wants to hear of completion. A slot is taken at construction,
 * trackResource marks objects with that slot's bit, complete() runs the callbacks and then wakes
 * the waiters, and reset() undoes the rest before restart() may take a new slot. Handlers and
 * waiters sit behind separate locks, and neither lock is held while a callback runs or a waiter is
 * posted.
 */
#include "render/device/CommandBuffer.h"

#include <chrono>

#include "render/device/ql3dContext.h"

namespace ql {

void CommandWaiter::post() {
    // The count changes under the mutex, so a thread between testing the count and going to sleep
    // cannot miss the post. A post with nobody waiting stays in the count for a later wait.
    std::lock_guard<std::mutex> lock(mutex);
    ++count;
    signal.notify_one();
}

bool CommandWaiter::wait(int timeoutMilliseconds) {
    std::unique_lock<std::mutex> lock(mutex);
    // A timeout of 0 acts as a poll: it returns true at once when the count is already positive,
    // false otherwise. The predicate also absorbs spurious wakeups.
    if (timeoutMilliseconds < 0) {
        signal.wait(lock, [this] { return count > 0; });
    } else if (!signal.wait_for(lock, std::chrono::milliseconds(timeoutMilliseconds), [this] { return count > 0; })) {
        return false;
    }
    --count;
    return true;
}

CommandBuffer::CommandBuffer(const std::shared_ptr<ql3dContext>& device) : device_(device) {
    // Without a device slot_ stays 0, which trackResource and reset() take to mean that no
    // resource can be marked.
    if (device) {
        slot_ = static_cast<uint32_t>(device->commandBufferSlots().acquire());
        holdsSlot_ = true;
    }
}

CommandBuffer::~CommandBuffer() {
    reset();
}

void CommandBuffer::presentFramebuffer(const std::shared_ptr<ql3dFramebuffer>& /*framebuffer*/) {
    presentsFrame_ = true;
}

void CommandBuffer::addCompletedHandler(std::function<void()> handler) {
    std::lock_guard<std::mutex> lock(lock_);
    handlers_.push_back(Completion{std::move(handler), nullptr, 0});
}

void CommandBuffer::addCompletionSignal(std::shared_ptr<CompletionSignal> signal, uint64_t token) {
    if (!signal) {
        return;
    }
    std::lock_guard<std::mutex> lock(lock_);
    handlers_.push_back(Completion{nullptr, std::move(signal), token});
}

void CommandBuffer::complete() {
    // A completion while another runs (a handler completing this buffer again, another thread) uses lists
    // of its own.
    std::vector<Completion> ownHandlers;
    std::vector<std::shared_ptr<CommandWaiter>> ownWaiters;
    bool nested = false;
    {
        // Handlers run once: a second completion finds the lists empty.
        std::lock_guard<std::mutex> lock(lock_);
        // Only the outermost completion may use the running lists; a nested one must not swap a
        // list that is being iterated further up.
        nested = completing_;
        completing_ = true;
        (nested ? ownHandlers : runningHandlers_).swap(handlers_);
    }
    std::vector<Completion>& handlers = nested ? ownHandlers : runningHandlers_;
    std::vector<std::shared_ptr<CommandWaiter>>& waiters = nested ? ownWaiters : runningWaiters_;
    {
        std::lock_guard<std::mutex> lock(waiterLock_);
        waiters.swap(waiters_);
    }
    // No lock is held here, so a handler may add another handler to this buffer. That one lands in
    // handlers_ and waits for the next complete() or reset().
    for (auto& entry : handlers) {
        if (entry.handler) {
            entry.handler();
        } else if (entry.signal) {
            entry.signal->commandBufferDone(entry.token);
        }
    }
    // Waiters are posted after the handlers, so a thread released here finds this completion's
    // callbacks finished.
    for (auto& waiter : waiters) {
        waiter->post();
    }
    // The lists are emptied before completing_ falls, because from then on another thread may
    // claim them.
    handlers.clear();
    waiters.clear();
    if (!nested) {
        std::lock_guard<std::mutex> lock(lock_);
        completing_ = false;
    }
}

void CommandBuffer::addWaiter(const std::shared_ptr<CommandWaiter>& waiter) {
    if (!waiter) {
        return;
    }
    std::lock_guard<std::mutex> lock(waiterLock_);
    waiters_.push_back(waiter);
}

void CommandBuffer::trackResource(const std::shared_ptr<GpuResource>& object) {
    if (!object || slot_ == 0) {
        return;
    }
    // Slots count from 1 and bits from 0: slot 1 gives bit 0, slot 64 gives bit 63.
    const uint64_t bit = uint64_t{1} << (slot_ - 1);
    uint64_t mask = object->inFlightMask().load(std::memory_order_acquire);
    // A failed exchange reloads mask, so bits set meanwhile by other buffers survive. With slot 3,
    // a mask of 0b001 becomes 0b101.
    do {
        if ((mask & bit) != 0) {
            return;
        }
    } while (!object->inFlightMask().compare_exchange_weak(mask, mask | bit, std::memory_order_acq_rel));
    tracked_[static_cast<uint32_t>(object->kind())].push_back(object);
}

void CommandBuffer::accountCommit() {
    addCounter(FrameCounter::kCommandBuffersCommitted, 1);
    if (auto dev = device()) {
        dev->frameStatistics()->accountCommandBuffer(counters_, presentsFrame_);
    }
}

void CommandBuffer::reset() {
    std::vector<Completion> dropped;
    {
        std::lock_guard<std::mutex> lock(lock_);
        dropped.swap(handlers_);
    }
    // Signals whose work never completed are told now; plain handlers are dropped unrun.
    for (auto& entry : dropped) {
        if (entry.signal) {
            entry.signal->commandBufferDone(entry.token);
        }
    }
    dropped.clear();
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (handlers_.empty()) {
            handlers_.swap(dropped); // keeps the capacity
        }
    }
    {
        std::lock_guard<std::mutex> lock(waiterLock_);
        waiters_.clear();
    }
    // The bits are cleared before the slot is released; otherwise the slot's next holder would
    // find its bit already set and not keep the object alive.
    if (slot_ != 0) {
        const uint64_t bit = uint64_t{1} << (slot_ - 1);
        for (auto& list : tracked_) {
            for (auto& object : list) {
                object->inFlightMask().fetch_and(~bit, std::memory_order_acq_rel);
            }
            list.clear();
        }
    }
    presentsFrame_ = false;
    counters_.fill(0);
    if (holdsSlot_) {
        if (auto dev = device_.lock()) {
            dev->commandBufferSlots().release(static_cast<int>(slot_));
        }
    }
    slot_ = 0;
    holdsSlot_ = false;
}

void CommandBuffer::restart() {
    // Taking a second slot would overwrite slot_ and lose the first one, which could then not be
    // released.
    if (holdsSlot_) {
        return;
    }
    if (auto dev = device_.lock()) {
        slot_ = static_cast<uint32_t>(dev->commandBufferSlots().acquire());
        holdsSlot_ = true;
    }
}

} // namespace ql
