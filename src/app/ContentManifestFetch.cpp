/*
 * Tries the bases one after another, one download at a time, and keeps in memory the first
 * manifest it can read. startNext picks the next https base and opens a queue for it; poll drives
 * that queue, reads the listener's state and either finishes or moves on. The owner calls poll
 * until it returns true. index_ marks the base being tried and stays on the one that answered.
 */
#include "app/ContentManifestFetch.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "core/Log.h"
#include "files/ContentUpdateTexts.h"
#include "files/DownloadQueue.h"
#include "files/FileTexts.h"
#include "files/Paths.h"
#include "files/StandardDirectories.h"
#include "port/http/HttpTransport.h"

namespace ql {

struct ContentManifestFetch::Outcome final : DownloadListener {
    int state = 0; // 0 running, 1 received, -1 failed
    void onDownloadStarted(const String&, const String&) override {}
    void onDownloadFailed(const String&, int) override { state = -1; }
    void onDownloadFinished(const DownloadRequest& request) override {
        if (!request.url.isEmpty()) { // an idle slot reports an empty request
            state = 1;
        }
    }
};

ContentManifestFetch::ContentManifestFetch(std::vector<String> bases)
    : bases_(std::move(bases)), outcome_(std::make_unique<Outcome>()) {
    const String documents = getDocumentsDirectory();
    if (documents.isEmpty()) {
        debugLog("content update: no documents folder for the manifest");
        done_ = true;
        return;
    }
    destination_ = joinPath(documents, String(filetexts::kContentManifestName)) + kReceivedSuffix;
    if (!startNext()) {
        done_ = true;
    }
}

ContentManifestFetch::~ContentManifestFetch() {
    queue_.reset(); // running transfers stop before the file goes
    if (!destination_.isEmpty()) {
        std::remove(destination_.c_str());
    }
}

bool ContentManifestFetch::startNext() {
    // The old queue goes before the state is set back to 0, so it cannot report into the new
    // attempt.
    queue_.reset();
    while (index_ < bases_.size()) {
        const String& base = bases_[index_];
        if (!isHttpsUrl(base.view())) {
            debugLog(String::format("content update: the manifest is not asked of %s (not https)", base.c_str()));
            ++index_;
            continue;
        }
        const String url = base.endsWith(contenttexts::kAddressSeparator)
                               ? base + filetexts::kContentManifestName
                               : base + contenttexts::kAddressSeparator + filetexts::kContentManifestName;
        createDirectory(directoryOf(std::string(destination_.c_str())));
        outcome_->state = 0;
        // The queue gets a plain pointer to the outcome; outcome_ is declared before queue_ and so
        // outlives it.
        queue_ = std::make_unique<DownloadQueue>(1, outcome_.get());
        queue_->enqueue(url, destination_, String(), contenttexts::kMaxManifestBytes);
        return true;
    }
    return false;
}

void ContentManifestFetch::readReceived() {
    std::ifstream in(destination_.c_str(), std::ios::binary);
    const bool opened = in.is_open();
    std::string bytes;
    if (opened) {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    in.close();
    std::remove(destination_.c_str());
    // A file that opens but is empty still counts as received, with an empty text; only one that
    // cannot be opened does not.
    if (opened) {
        text_ = String::fromBytes(bytes.data(), static_cast<int>(bytes.size()), -1);
        received_ = true;
    }
}

bool ContentManifestFetch::poll() {
    if (done_) {
        return true;
    }
    // Not null here: done_ is set whenever startNext finds no further base.
    queue_->poll();
    if (outcome_->state == 0) {
        return false;
    }
    if (outcome_->state > 0) {
        readReceived();
        if (received_) {
            done_ = true;
            queue_.reset();
            return true;
        }
    }
    // Reached after a failed download and after a finished one whose file could not be opened;
    // both move on to the next base.
    debugLog(String::format("content update: no manifest from %s", bases_[index_].c_str()));
    ++index_;
    if (!startNext()) {
        done_ = true;
    }
    return done_;
}

std::vector<String> ContentManifestFetch::basesFromAnswer() const {
    if (!received_) {
        return bases_;
    }
    // With three bases and the second one answering, index_ is 1 and the last two are returned.
    return std::vector<String>(bases_.begin() + static_cast<std::ptrdiff_t>(index_), bases_.end());
}

} // namespace ql
