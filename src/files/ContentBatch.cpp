/*
 * Turns content file names into escaped addresses and destination paths, passes them to a download
 * queue and follows each download by its address. addFile links an address to a ContentEntry; when
 * the queue reports a start, failure or finish, the callback looks the address up, changes that
 * entry's state and then tells the entry's waiters. The address text is the link between queue and
 * record, so it has to come back exactly as contentAddress built it. Records hold plain pointers
 * to entries owned elsewhere, which must stay in place while events can still arrive.
 */
#include "files/ContentBatch.h"

#include <algorithm>
#include <vector>

#include "stream/PackReader.h"
#include "core/Log.h"
#include "core/Time.h"
#include "files/ContentUpdateTexts.h"
#include "files/Paths.h"
#include "files/StandardDirectories.h"
#include "files/VirtualFileSystem.h"

namespace ql {

namespace ct = contenttexts;

namespace {

// '/' passes so that folders in a name stay path segments; '%' does not, so a name that already
// holds "%20" comes out as "%2520".
bool isUrlSafe(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

// The name without one leading separator.
std::string_view relativeName(const String& name) {
    // The view points into name's own storage, so it must not outlive name.
    std::string_view view = name.view();
    if (!view.empty() && view.front() == '/') {
        view.remove_prefix(1);
    }
    return view;
}

// success is read only when started is false. Telling the waiters does not unregister them, so a
// later download of the same entry tells them again.
void notifyWaiters(const ContentEntry& entry, bool started, bool success) {
    if (entry.waiters.empty()) {
        return;
    }
    // A waiter may unregister itself while it is told.
    const std::vector<ContentWaiter*> waiters = entry.waiters;
    for (ContentWaiter* waiter : waiters) {
        if (started) {
            waiter->onContentStarted();
        } else {
            waiter->onContentFinished(success);
        }
    }
}

} // namespace

// "cdn/" with "/a b.png" gives "cdn/a%20b.png", and "cdn" with "a" gives "cdn/a". An empty base
// gets no separator. base is copied unescaped, so it has to be a valid address already.
String contentAddress(const String& base, const String& name) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string address(base.c_str(), static_cast<size_t>(base.length()));
    std::string_view rest = name.view();
    const bool baseEnds = !address.empty() && address.back() == '/';
    const bool nameBegins = !rest.empty() && rest.front() == '/';
    if (baseEnds && nameBegins) {
        rest.remove_prefix(1);
    } else if (!address.empty() && !baseEnds && !nameBegins) {
        address.push_back('/');
    }
    for (char ch : rest) {
        // Where char is signed, bytes above 127 would be negative and index outside kHex. Byte
        // 0xC3 becomes digits 12 and 3, written "%C3".
        const auto c = static_cast<unsigned char>(ch);
        if (isUrlSafe(c)) {
            address.push_back(ch);
        } else {
            address.push_back('%');
            address.push_back(kHex[c >> 4]);
            address.push_back(kHex[c & 15]);
        }
    }
    return String::fromBytes(address.data(), static_cast<int>(address.size()), -1);
}

// A transfer count of 0 or below becomes one slot. completionQueue is read once here, while
// debugSwitch and currentTime are read through the reference at each event, so later changes to
// those two take effect.
ContentBatch::ContentBatch(const ContentUpdateOptions& options, int transfers)
    : options_(options), queue_(std::max(transfers, 1), this, options.completionQueue) {}

ContentBatch::~ContentBatch() = default;

void ContentBatch::addFile(const String& base, const String& name, ContentEntry& entry, const String& folder) {
    if (name.isEmpty()) {
        reportError(ct::kEmptyNameText, false);
        return;
    }
    const std::string_view relative = relativeName(name);
    if (!isSafeRelativeName(relative)) {
        reportError(String::format(ct::kUnsafeNameFormat, name.c_str()).c_str(), false);
        return;
    }
    const String address = contentAddress(base, name);
    // The record is claimed before the destination is known, so the failure path below has to give
    // it back.
    auto [it, inserted] = records_.try_emplace(address);
    if (!inserted) {
        reportError(String::format(ct::kDuplicateAddressFormat, name.c_str()).c_str(), false);
    }
    const std::string destination = VirtualFileSystem::instance()->getRealPath(joinPath(folder, name).c_str());
    if (destination.empty() || destination.front() != '/') {
        reportError(String::format(ct::kNoDestinationFormat, name.c_str()).c_str(), false);
        entry.state = ContentState::kFailed;
        // Only a record made by this call is dropped; an older one belongs to an earlier download.
        // A new one left behind would count in total() and hold a null entry.
        if (inserted) {
            records_.erase(it);
        }
        return;
    }
    createDirectory(directoryOf(destination));
    // A listed size of 1234 caps the download at 1234 bytes; -1 means unknown and takes the
    // default cap.
    const uint64_t maxBytes = entry.size >= 0 ? static_cast<uint64_t>(entry.size) : ct::kDefaultMaxDownloadBytes;
    queue_.enqueue(address, String(destination.c_str()), entry.digest, maxBytes);
    // For a repeated address the record keeps pointing at the first entry, so the callbacks move
    // that entry's state.
    if (inserted) {
        Record& record = it->second;
        record.entry = &entry;
        record.name = name;
        record.folder = folder;
    }
}

float ContentBatch::getProgress() const {
    const int all = total();
    if (all == 0) {
        return 1.0f;
    }
    // With 4 records, 1 busy and 1 failed this is (4 - 1 - 1) / 4 = 0.5; failed files do not count
    // as done. A repeated address is queued twice but has one record, so the subtraction can go
    // below zero, hence the clamp.
    const float done = static_cast<float>(all - static_cast<int>(busy()) - failures()) / static_cast<float>(all);
    return done < 0.0f ? 0.0f : (done > 1.0f ? 1.0f : done);
}

String ContentBatch::formatProgress(const char* name) const {
    return String::format(ct::kProgressFormat, name ? name : "", total() - static_cast<int>(busy()) - failures(), total());
}

ContentBatch::Record* ContentBatch::findRecord(const String& url) {
    if (url.isEmpty()) {
        return nullptr;
    }
    auto it = records_.find(url);
    return it == records_.end() ? nullptr : &it->second;
}

void ContentBatch::logEvent(const Record& record, const char* event, const String& url, bool print) const {
    if (!print) {
        return;
    }
    const int origin = record.entry->origin;
    // Origins 0 to 3 pick their own format and other values, such as -1 or 7, fall to slot 4, so
    // the table needs five formats in ContentOrigin order.
    const char* format = ct::kOriginFormats[(origin >= 0 && origin < 4) ? origin : 4];
    debugLog(String::format(format, event, url.c_str()));
}

void ContentBatch::onDownloadStarted(const String& url, const String&) {
    Record* record = findRecord(url);
    if (!record) {
        return;
    }
    // The state changes before the waiters are told, so a waiter that reads the entry during its
    // call sees the new state. The other two callbacks keep the same order.
    record->entry->state = ContentState::kDownloading;
    record->startTime = options_.currentTime ? options_.currentTime() : getTimeTicks();
    logEvent(*record, ct::kEventStarted, url, false);
    notifyWaiters(*record->entry, true, false);
}

void ContentBatch::onDownloadFailed(const String& url, int code) {
    Record* record = findRecord(url);
    if (!record) {
        return;
    }
    record->entry->state = ContentState::kFailed;
    logEvent(*record, String::format(ct::kEventFailedFormat, code).c_str(), url, options_.debugSwitch);
    notifyWaiters(*record->entry, false, false);
}

void ContentBatch::onDownloadFinished(const DownloadRequest& request) {
    Record* record = findRecord(request.url);
    if (!record) {
        return;
    }
    record->entry->state = ContentState::kPresent;
    logEvent(*record, ct::kEventFinished, request.url, options_.debugSwitch);
    notifyWaiters(*record->entry, false, true);
}

} // namespace ql
