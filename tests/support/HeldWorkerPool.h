#pragma once
// Holds every thread of a worker pool in a task of its own, so that what is queued meanwhile stays queued
// until the test lets the threads go.

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "core/Task.h"

namespace ql::test {

class HeldWorkerPool {
public:
    explicit HeldWorkerPool(WorkerPool& pool) : pool_(pool) {
        for (int i = 0; i < pool.threadCount(); ++i) {
            holders_.push_back(pool.post([this] {
                ++held_;
                while (!release_) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }));
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (held_.load() < pool.threadCount() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~HeldWorkerPool() { letGo(); }
    HeldWorkerPool(const HeldWorkerPool&) = delete;
    HeldWorkerPool& operator=(const HeldWorkerPool&) = delete;

    // Whether every thread of the pool is held (within 10 s of the start).
    bool allHeld() const { return held_.load() == pool_.threadCount(); }
    // Lets the threads go and waits until each holding task has returned.
    void letGo() {
        release_ = true;
        for (const std::shared_ptr<Task>& holder : holders_) {
            holder->wait();
        }
        holders_.clear();
    }

private:
    WorkerPool& pool_;
    std::atomic<bool> release_{false};
    std::atomic<int> held_{0};
    std::vector<std::shared_ptr<Task>> holders_;
};

} // namespace ql::test
