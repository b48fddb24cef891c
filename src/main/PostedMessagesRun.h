#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The second road for outgoing messages, run by the client: messages framed as on the game connection and
// posted over HTTPS to one address (`client --post-messages URL`). The answers arrive on the transfer's
// thread and are run on the main thread by update(), once per frame.

namespace ql {

class MessagePostQueue;

class PostedMessagesRun {
public:
    PostedMessagesRun();
    ~PostedMessagesRun();
    PostedMessagesRun(const PostedMessagesRun&) = delete;
    PostedMessagesRun& operator=(const PostedMessagesRun&) = delete;

    // Opens the road to url (an https address) and posts the keep-alive through it; false when the message
    // could not be queued. Each answer is printed with `seconds` of the run as its time.
    bool start(const std::string& url, std::function<double()> seconds);
    // Runs the answers that arrived (main thread).
    void update();
    bool started() const { return queue_ != nullptr; }

private:
    struct Completions {
        std::mutex mutex;
        std::vector<std::function<void()>> tasks;
    };
    std::shared_ptr<Completions> completions_;
    std::unique_ptr<MessagePostQueue> queue_;
};

} // namespace ql
