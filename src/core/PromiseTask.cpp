#include "core/PromiseTask.h"

#include <exception>
#include <utility>

namespace ql {

PromiseTask::PromiseTask(std::string name, std::function<void()> callable)
    : Task([this] { complete(); }), callable_(std::move(callable)), future_(promise_.get_future().share()) {
    setName(std::move(name));
}

PromiseTask::~PromiseTask() = default;

void PromiseTask::complete() {
    try {
        if (!callable_) {
            throw std::bad_function_call();
        }
        callable_();
        promise_.set_value();
    } catch (...) {
        promise_.set_exception(std::current_exception());
    }
}

std::shared_ptr<PromiseTask> PromiseTask::post(WorkerPool& pool, std::string name, std::function<void()> callable) {
    auto task = std::make_shared<PromiseTask>(std::move(name), std::move(callable));
    pool.enqueue(task);
    return task;
}

} // namespace ql
