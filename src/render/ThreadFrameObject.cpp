/*
 * Keeps one weak pointer per thread id in a mutex-guarded map, so what a thread registers is found
 * again only by calls from that same thread.
 */
#include "render/ThreadFrameObject.h"

#include <map>
#include <mutex>
#include <thread>

namespace ql {

namespace {
struct Registry {
    std::mutex mutex;
    std::map<std::thread::id, std::weak_ptr<void>> entries;
};
Registry& registry() {
    static Registry r;
    return r;
}
} // namespace

void setThreadFrameObject(const std::shared_ptr<void>& object) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.entries[std::this_thread::get_id()] = object;
}

std::shared_ptr<void> threadFrameObject() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const auto found = r.entries.find(std::this_thread::get_id());
    // lock() yields an empty pointer for an expired or cleared entry, the same answer as for a
    // thread with no entry.
    return found == r.entries.end() ? nullptr : found->second.lock();
}

} // namespace ql
