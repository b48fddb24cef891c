#include "files/DownloadQueue.h"

#include "core/Log.h"
#include "core/Task.h"
#include "files/FileOperations.h"

namespace ql {

TaskQueue& downloadCompletionQueue() {
    // Never destroyed: a download stopped while other statics are torn down at exit still posts its end.
    static TaskQueue* queue = new TaskQueue();
    return *queue;
}

DownloadQueue::DownloadQueue(int slotCount, DownloadListener* listener, TaskQueue* completionQueue)
    : slotCount_(slotCount < 1 ? 1u : static_cast<unsigned>(slotCount)), listener_(listener),
      completionQueue_(completionQueue ? completionQueue : &downloadCompletionQueue()),
      drainsCompletions_(completionQueue == nullptr) {
    postGate_ = std::make_shared<PostGate>();
    postGate_->queue = completionQueue_;
    std::shared_ptr<PostGate> gate = postGate_;
    HttpClient::Poster poster = [gate](std::function<void()> work) {
        std::lock_guard<std::mutex> lock(gate->mutex);
        if (gate->queue != nullptr) {
            gate->queue->post(work);
        }
    };
    slots_.reserve(slotCount_);
    for (unsigned i = 0; i < slotCount_; ++i) {
        slots_.push_back(std::make_unique<HttpClient>(poster));
        slots_.back()->setStoredHook([](const std::string& destination) { excludeFromBackup(String(destination.c_str())); });
    }
    active_.resize(slotCount_);
    pending_.reserve(8);
    failures_.reserve(5);
}

DownloadQueue::~DownloadQueue() {
    // Downloads still running go on to their files; what they report later is dropped (the completion
    // queue may go with this queue).
    {
        std::lock_guard<std::mutex> lock(postGate_->mutex);
        postGate_->queue = nullptr;
    }
    for (const std::unique_ptr<HttpClient>& slot : slots_) {
        slot->leaveTransferRunning();
    }
    slots_.clear();
}

void DownloadQueue::enqueue(const String& url, const String& destination, const String& digest, uint64_t maxBytes) {
    DownloadRequest request;
    request.url = url;
    request.destination = destination;
    request.digest = digest;
    request.maxBytes = maxBytes;
    pending_.push_back(std::move(request));
    ++busyCount_;
}

void DownloadQueue::poll() {
    if (drainsCompletions_) {
        completionQueue_->runPending();
    }
    unsigned running = 0;
    for (unsigned i = 0; i < slotCount_; ++i) {
        HttpClient& slot = *slots_[i];
        DownloadRequest& active = active_[i];
        const int status = slot.getStatus();
        if (status == HttpClient::kRunning) {
            ++running;
            continue;
        }
        if (status == HttpClient::kFailed) {
            const int code = slot.getStatusCode();
            const std::string& message = slot.getMessage();
            debugLog(String::format(contenttexts::kDownloadFailedFormat, code, active.url.c_str(),
                                    message.empty() ? "" : ": ", message.c_str()));
            DownloadFailure failure;
            failure.url = active.url;
            failure.code = code;
            failures_.push_back(std::move(failure));
            if (listener_) {
                listener_->onDownloadFailed(active.url, code);
            }
            slot.setIdle();
            // The failed request is over: it must not be reported as finished by a later poll.
            active = DownloadRequest();
        } else if (listener_) {
            // Idle or done: a done slot keeps its request and is reported on every poll until it is given a
            // new one; an idle slot reports its empty request, which listeners ignore.
            listener_->onDownloadFinished(active);
        }
        if (pending_.empty()) {
            continue;
        }
        DownloadRequest& next = pending_.back();
        if (!slot.download(next.url.c_str(), next.destination.c_str(), next.digest.c_str(), next.maxBytes)) {
            debugLog(String::format(contenttexts::kDownloadRefusedFormat, next.url.c_str()));
            continue;
        }
        if (listener_) {
            listener_->onDownloadStarted(next.url, next.digest);
        }
        active = std::move(next);
        pending_.pop_back();
        ++running;
    }
    busyCount_ = running + static_cast<unsigned>(pending_.size());
}

float DownloadQueue::getAverageProgress() const {
    float sum = 0.0f;
    int counted = 0;
    for (const std::unique_ptr<HttpClient>& slot : slots_) {
        const int status = slot->getStatus();
        if (status == HttpClient::kIdle || status == HttpClient::kDone) {
            continue;
        }
        sum += slot->getProgress();
        ++counted;
    }
    return counted == 0 ? 1.0f : sum / static_cast<float>(counted);
}

} // namespace ql
