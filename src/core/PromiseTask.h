#pragma once

#include <functional>
#include <future>
#include <memory>
#include <string>

#include "core/Task.h"

// A task that completes a promise: run calls the callable, then sets the promise's value, so that whoever
// holds the future waits for the work without holding the task. An empty callable gives the future the
// standard bad-function-call error instead (the thread that runs the task never throws). A task dropped
// unrun (a queue that shuts down cancels it) leaves its future with the broken-promise error once the task
// is destroyed.

namespace ql {

class PromiseTask : public Task {
public:
    PromiseTask(std::string name, std::function<void()> callable);
    ~PromiseTask() override;

    // The future of the task's promise (one shared future; every call answers the same one).
    std::shared_future<void> future() const { return future_; }

    // Makes the task, queues it on the pool and returns it.
    static std::shared_ptr<PromiseTask> post(WorkerPool& pool, std::string name, std::function<void()> callable);

private:
    void complete();

    std::function<void()> callable_;
    std::promise<void> promise_;
    std::shared_future<void> future_;
};

} // namespace ql
