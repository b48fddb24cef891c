#include "data/VersionFile.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/Log.h"
#include "core/Time.h"
#include "data/ResourceEntry.h"
#include "data/ResourceFactory.h"
#include "data/ResourceRegistry.h"
#include "data/ResourceStartupTexts.h"
#include "files/DownloadedData.h"
#include "files/StandardDirectories.h"
#include "files/VirtualFileSystem.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"

namespace ql {

namespace {

constexpr int kVersionParts = 3;
constexpr int kVersionPartBits = 21;
constexpr int64_t kVersionPartMax = (int64_t{1} << kVersionPartBits) - 1;

// The parsed tree of a loaded version document; null when it did not load as one.
const JsonNode* documentOf(const std::shared_ptr<ResourcePayload>& payload) {
    const auto* held = dynamic_cast<const JsonDocumentPayload*>(payload.get());
    return held != nullptr ? held->document() : nullptr;
}

// The version text of a loaded version document; empty when it is unreadable or has none.
String versionTextOf(const std::shared_ptr<ResourcePayload>& payload, bool& readable) {
    const JsonNode* document = documentOf(payload);
    readable = document != nullptr && document->isObject();
    if (!readable) {
        return String();
    }
    return static_cast<const JsonObject&>(*document).getStringRef(startup_texts::kVersionKey);
}

// Loads the path again under the current search order.
void reload(const std::string& path) {
    unloadResource(path);
    loadNowAndWait(path);
}

} // namespace

int64_t parseVersion(const String& text) {
    const std::string_view view = text.view();
    const std::string_view separator(startup_texts::kVersionSeparator);
    int64_t result = 0;
    size_t start = 0;
    for (int part = 0; part < kVersionParts && start <= view.size(); ++part) {
        const size_t end = std::min(view.find(separator, start), view.size());
        // A part is its leading decimal digits (none: 0), held to the 21 bits it has.
        int64_t value = 0;
        for (size_t i = start; i < end && view[i] >= '0' && view[i] <= '9'; ++i) {
            value = std::min(value * 10 + (view[i] - '0'), kVersionPartMax);
        }
        result |= value << (kVersionPartBits * (kVersionParts - 1 - part));
        if (end == view.size()) {
            break;
        }
        start = end + separator.size();
    }
    return result;
}

VersionFileResult refreshVersionFile() {
    const std::string path(startup_texts::versionFile);
    const bool wasDownloadedFirst = useDownloadedContent();
    VirtualFileSystem* files = VirtualFileSystem::instance();

    // 1. The application's own copy first.
    setUseDownloadedContent(false);
    if (!files->exists(path)) {
        setUseDownloadedContent(wasDownloadedFirst);
        return VersionFileResult::Missing;
    }
    unloadResource(path);
    loadNowAndWait(path);
    const std::string ownPath = files->getRealPath(path);
    const std::string downloadedPath = downloadedCopyPath(path);
    if (downloadedPath.empty() || downloadedPath == ownPath) {
        setUseDownloadedContent(wasDownloadedFirst);
        return VersionFileResult::OwnOnly;
    }

    // 2. Keep the own document and load the downloaded copy in its place.
    setUseDownloadedContent(true);
    std::shared_ptr<ResourcePayload> own;
    if (std::shared_ptr<ResourceEntry> entry = ResourceRegistry::instance().find(path)) {
        entry->waitUntilLoaded();
        own = entry->detachPayload();
    }
    reload(path);

    // 3. Compare.
    VersionFileResult result = VersionFileResult::DownloadedKept;
    bool ownReadable = false;
    const String ownText = versionTextOf(own, ownReadable);
    if (ownText.isEmpty()) {
        result = VersionFileResult::NoOwnVersion;
    } else {
        const int64_t ownVersion = parseVersion(ownText);
        bool downloadedReadable = false;
        const String downloadedText = versionTextOf(ResourceRegistry::instance().getPayload(path), downloadedReadable);
        if (!downloadedReadable) {
            debugLog(String::format(startup_texts::kDiscarded, path.c_str(), startup_texts::kUnreadable));
            discardDownloadedFile(path);
            result = VersionFileResult::Discarded;
        } else if (parseVersion(downloadedText) < ownVersion) {
            bool merged = false;
            if (isMergeDownloadedDataEnabled()) {
                const int64_t start = getTimeTicks();
                merged = mergeDownloadedDocument(path, *documentOf(own));
                debugLog(String::format(startup_texts::kMerged, path.c_str(),
                                        static_cast<double>(elapsedMillisecondsF(start, getTimeTicks())),
                                        merged ? startup_texts::kMergeOk : startup_texts::kMergeFailed));
            }
            if (merged) {
                result = VersionFileResult::Merged;
            } else {
                debugLog(String::format(startup_texts::kDiscarded, path.c_str(), startup_texts::kOlder));
                discardDownloadedFile(path);
                result = VersionFileResult::Discarded;
            }
        }
    }

    // 4. Back to the caller's search order, with the registry holding what that order sees.
    own.reset();
    setUseDownloadedContent(wasDownloadedFirst);
    // A discarded copy is loaded again too: the registry would otherwise keep the document that was removed.
    const bool changed = result == VersionFileResult::Merged || result == VersionFileResult::Discarded ||
                         result == VersionFileResult::NoOwnVersion;
    if (changed || !wasDownloadedFirst) {
        reload(path);
    }
    return result;
}

} // namespace ql
