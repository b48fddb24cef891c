#include "data/SharedRun.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace ql {

namespace {

struct Shared {
    std::atomic<int> next{0};
    int count = 0;
    int done = 0;
    std::mutex mutex;
    std::condition_variable allDone;
    const std::function<void(int)>* body = nullptr;
    std::function<void(const std::function<void()>&)> onHelper;

    std::atomic<int> postsLeft{0};
    PostCall post;

    // Wakes one more helper while helpers and work are left.
    static void postNext(const std::shared_ptr<Shared>& self) {
        if (self->next.load(std::memory_order_relaxed) >= self->count - 1 ||
            self->postsLeft.fetch_sub(1, std::memory_order_relaxed) <= 0) {
            return;
        }
        self->post([self] {
            postNext(self);
            if (self->onHelper) {
                self->onHelper([&self] { self->work(); });
            } else {
                self->work();
            }
        });
    }

    void work() {
        int finished = 0;
        for (int i = next.fetch_add(1, std::memory_order_relaxed); i < count;
             i = next.fetch_add(1, std::memory_order_relaxed)) {
            (*body)(i);
            ++finished;
        }
        if (finished > 0) {
            std::lock_guard<std::mutex> lock(mutex);
            done += finished;
            if (done == count) {
                allDone.notify_all();
            }
        }
    }
};

} // namespace

void runShared(const PostCall& post, int helperCount, int count, const std::function<void(int)>& body,
               const std::function<void()>& first,
               const std::function<void(const std::function<void()>&)>& onHelper, int postedAtOnce) {
    if (count <= 0) {
        if (first) {
            first();
        }
        return;
    }
    auto shared = std::make_shared<Shared>();
    shared->count = count;
    shared->body = &body;
    shared->onHelper = onHelper;
    // By default one helper is woken at first, and each helper that starts wakes the next while work is
    // left: the calling thread pays for one wake-up only (a wake-up can cost it its processor for a while)
    // and gets to its own share at once.
    shared->postsLeft.store(post ? std::min(std::max(helperCount, 0), count) : 0, std::memory_order_relaxed);
    shared->post = post;
    for (int i = 0; i < std::max(postedAtOnce, 1); ++i) {
        Shared::postNext(shared);
    }
    if (first) {
        first();
    }
    shared->work();
    std::unique_lock<std::mutex> lock(shared->mutex);
    shared->allDone.wait(lock, [&] { return shared->done == shared->count; });
}

} // namespace ql
