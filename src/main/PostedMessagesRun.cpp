/*
 * Posts a message over HTTP and carries the answers from the transfer's thread to the main thread.
 * The poster given to the client only stores each task under a mutex; update() later takes the
 * tasks out and runs them.
 */
#include "main/PostedMessagesRun.h"

#include <cstdio>

#include "net/MessagePostQueue.h"
#include "net/SessionMessages.h"

namespace ql {

PostedMessagesRun::PostedMessagesRun() : completions_(std::make_shared<Completions>()) {}

PostedMessagesRun::~PostedMessagesRun() = default;

bool PostedMessagesRun::start(const std::string& url, std::function<double()> seconds) {
    // The poster holds the list weakly, so a task arriving after this object is gone is dropped.
    std::weak_ptr<Completions> weak = completions_;
    HttpClient::Poster poster = [weak](std::function<void()> task) {
        if (auto completions = weak.lock()) {
            const std::lock_guard<std::mutex> lock(completions->mutex);
            completions->tasks.push_back(std::move(task));
        }
    };
    queue_ = std::make_unique<MessagePostQueue>(std::make_unique<HttpClient>(poster), url);
    queue_->setResultHandler([seconds](const HttpClient::Response& response) {
        std::printf("[%7.3f] posted message answered: http %d, %zu bytes\n", seconds(), response.httpStatus,
                    response.body.size());
        std::fflush(stdout);
    });
    return queue_->enqueue(makeMessage<Message10108>());
}

void PostedMessagesRun::update() {
    std::vector<std::function<void()>> tasks;
    {
        const std::lock_guard<std::mutex> lock(completions_->mutex);
        // Swapping keeps the lock short: tasks run unlocked, and one posted meanwhile waits for
        // the next update().
        tasks.swap(completions_->tasks);
    }
    for (auto& task : tasks) {
        task();
    }
}

} // namespace ql
