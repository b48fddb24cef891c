/*
 * Hands pose work to the shared worker pool and collects it through a handle the caller holds,
 * which is emptied only once the job is done.
 */
#include "battle_view/model/PoseJob.h"

#include <chrono>
#include <thread>

#include "core/Task.h"

namespace ql {

std::shared_ptr<Task> postPoseJob(std::function<void()> body) {
    return WorkerPool::getInstance()->post(body);
}

bool joinPoseJob(std::shared_ptr<Task>& job, int waitMilliseconds) {
    if (job == nullptr) return true;
    job->run(); // takes the job over when no worker has started it
    if (!job->isDone()) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
        while (!job->isDone() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        // The handle keeps its job on this path, so the caller can join again later, and
        // waitPoseJob can still wait on it after a late join.
        if (!job->isDone()) return false;
    }
    job.reset();
    return true;
}

bool waitPoseJob(std::shared_ptr<Task>& job, int lateMilliseconds, const std::function<void()>& onLate) {
    if (job == nullptr) return false;
    if (!joinPoseJob(job, lateMilliseconds)) {
        if (onLate) onLate();
        job->wait();
        job.reset();
    }
    return true;
}

} // namespace ql
