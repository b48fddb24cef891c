#pragma once

#include <memory>
#include <vector>

#include "core/String.h"

// The content server's manifest, fetched before a content update: <base>/<manifest name> from each base
// the log-in answer named, in turn, until one answers. Only https addresses are asked. The manifest comes
// to a file beside the documents copy (never over it: the active manifest stays until the update is done)
// and is read into memory, at most the manifest's size limit, and the file removed. Main thread.

namespace ql {

class DownloadQueue;

class ContentManifestFetch {
public:
    static constexpr const char* kReceivedSuffix = ".received";

    explicit ContentManifestFetch(std::vector<String> bases);
    ~ContentManifestFetch();
    ContentManifestFetch(const ContentManifestFetch&) = delete;
    ContentManifestFetch& operator=(const ContentManifestFetch&) = delete;

    // One step of the fetch; true once it is over (then text() tells whether a manifest came).
    bool poll();
    bool done() const { return done_; }
    // The manifest's text, or null when no base gave one.
    const String* text() const { return received_ ? &text_ : nullptr; }
    // The base that gave the manifest followed by those after it (every base when none gave one).
    std::vector<String> basesFromAnswer() const;

private:
    bool startNext();
    void readReceived();

    struct Outcome;
    std::vector<String> bases_;
    size_t index_ = 0;
    std::unique_ptr<Outcome> outcome_;
    std::unique_ptr<DownloadQueue> queue_;
    String destination_;
    String text_;
    bool received_ = false;
    bool done_ = false;
};

} // namespace ql
