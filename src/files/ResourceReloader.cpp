#include "files/ResourceReloader.h"

#include <algorithm>

#include <cstdio>

#include "stream/PackReader.h"
#include "core/Log.h"
#include "files/ContentUpdateTexts.h"
#include "files/FileOperations.h"
#include "files/FileTexts.h"
#include "files/GroupFolder.h"
#include "files/StandardDirectories.h"
#include "files/VirtualFileSystem.h"
#include "port/http/HttpTransport.h"

namespace ql {

namespace ct = contenttexts;

namespace {

std::unique_ptr<ResourceReloader>& globalInstance() {
    static std::unique_ptr<ResourceReloader> instance;
    return instance;
}

// Addresses from the server: only https ones are kept.
std::vector<String> acceptedAddresses(const std::vector<String>& addresses) {
    std::vector<String> accepted;
    accepted.reserve(addresses.size());
    for (const String& address : addresses) {
        if (address.isEmpty() || isHttpsUrl(address.view())) {
            accepted.push_back(address);
        } else {
            reportError(String::format(ct::kRefusedAddressFormat, address.c_str()).c_str(), false);
        }
    }
    return accepted;
}

const String& addressAt(const std::vector<String>& addresses, int index) {
    static const String empty;
    return index >= 0 && static_cast<size_t>(index) < addresses.size() ? addresses[static_cast<size_t>(index)] : empty;
}

} // namespace

ResourceReloader* ResourceReloader::create() {
    globalInstance() = std::make_unique<ResourceReloader>();
    return globalInstance().get();
}

ResourceReloader* ResourceReloader::instance() { return globalInstance().get(); }

void ResourceReloader::destroyInstance() { globalInstance().reset(); }

ResourceReloader::ResourceReloader()
    : onDemandFolder_(joinPath(String(ct::kOnDemandBase), String(ct::kOnDemandFolder), ct::kAddressSeparator[0])) {}

ResourceReloader::~ResourceReloader() {
    clearBatches();
    for (ReloaderRegistration* registration : registrations_) {
        registration->registered_ = false; // nothing is left to take them out of
    }
}

void ResourceReloader::clearBatches() {
    phaseBatch_.reset();
    groupBatches_.clear();
    onDemandBatch_.reset();
}

bool ResourceReloader::reload(const std::vector<String>& primaryAddresses, const std::vector<String>& groupAddresses) {
    return reload(loadContentManifest(), primaryAddresses, groupAddresses);
}

bool ResourceReloader::reload(ContentManifestPtr manifest, const std::vector<String>& primaryAddresses,
                              const std::vector<String>& groupAddresses) {
    // Without a manifest (content that offers nothing to download: its load logged that, and reported a
    // broken one) the index is empty and both phases end at once.
    std::vector<String> names;
    if (manifest) {
        names = listFilesToDownload(*manifest, options_.forceChangedDownloads);
    }
    // The active manifest goes to the documents folder when something is to be downloaded.
    if (!names.empty() && manifest) {
        const std::string& text = manifest->text();
        if (!writeManifestText(String::fromBytes(text.data(), static_cast<int>(text.size()), -1))) {
            debugLog(ct::kManifestWriteFailed);
        }
    }
    return reload(std::move(manifest), std::move(names), primaryAddresses, groupAddresses);
}

bool ResourceReloader::reload(ContentManifestPtr manifest, std::vector<String> names,
                              const std::vector<String>& primaryAddresses, const std::vector<String>& groupAddresses) {
    clearBatches();
    index_.reset();
    index_ = manifest ? ContentIndex::build(*manifest, names) : std::make_unique<ContentIndex>();
    manifest_ = std::move(manifest);
    state_ = kReloaded;
    enabled_ = true;
    onDemandFlag_ = true;
    primaryAddresses_ = acceptedAddresses(primaryAddresses);
    groupAddresses_ = acceptedAddresses(groupAddresses);
    addressIndex_ = 0;
    groupAddressIndex_ = 0;
    onDemandFailureCount_ = 0;
    retryCount_ = 0;
    progressBase_ = 0.0f;
    // A new update is held by no one yet. A pause comes from whoever shares the link while the downloads
    // run (the home just after it became ready, an online battle) and is released by the same one; when
    // that one ended without releasing it (the game restarted or lost its connection in the meantime), a
    // pause kept from before would hold the first phase, and the loading that waits for it, for ever.
    setPaused(false);
    startRequiredPhase();
    return true;
}

void ResourceReloader::startRequiredPhase() {
    if (state_ == kReloaded || state_ == kFirstPhaseRetry) {
        startPhase(true);
    }
}

void ResourceReloader::startOptionalPhase() {
    if (state_ == kFirstPhaseDone || state_ == kSecondPhaseRetry) {
        startPhase(false);
    }
}

void ResourceReloader::startPhase(bool required) {
    const int count = index_ ? (required ? index_->firstPhaseCount() : index_->secondPhaseCount()) : 0;
    if (count == 0) {
        state_ = required ? kFirstPhaseDone : kSecondPhaseDone;
        return;
    }
    phaseBatch_ = std::make_unique<ContentBatch>(options_, options_.phaseTransfers);
    const String& base = addressAt(primaryAddresses_, addressIndex_);
    if (base.isEmpty()) {
        state_ = required ? kFirstPhaseRetry : kSecondPhaseGivenUp;
        return;
    }
    enqueuePhaseFiles(*phaseBatch_, base, required);
    if (phaseBatch_->total() > 0) {
        state_ = required ? kFirstPhaseRunning : kSecondPhaseRunning;
    } else {
        state_ = required ? kFirstPhaseDone : kSecondPhaseDone;
    }
}

bool ResourceReloader::variantOption() const { return options_.variantOption && options_.variantOption(); }

void ResourceReloader::enqueuePhaseFiles(ContentBatch& batch, const String& base, bool firstPhase) {
    const bool endsWithSeparator = base.endsWith(ct::kAddressSeparator);
    const String version = getManifestVersion(manifest_.get());
    const String prefix =
        String::format(ct::kAddressFormat, base.c_str(), endsWithSeparator ? "" : ct::kAddressSeparator, version.c_str());
    const bool option = !firstPhase && variantOption();
    const String documents = getDocumentsDirectory();
    for (auto& [name, entry] : index_->entries()) {
        if (entry.firstPhase != firstPhase || entry.state == ContentState::kPresent || entry.skip) {
            continue;
        }
        if (!firstPhase && !entry.always && !option && name.contains(ct::kVariantMarker)) {
            continue;
        }
        batch.addFile(prefix, name, entry, documents);
    }
}

void ResourceReloader::update() {
    if (!enabled_) {
        return;
    }
    stepPhase();
    stepGroups();
    stepOnDemand();
}

void ResourceReloader::stepPhase() {
    switch (state_) {
    case kFirstPhaseRunning:
    case kSecondPhaseRunning: {
        if (!phaseBatch_) {
            break;
        }
        const bool first = state_ == kFirstPhaseRunning;
        if (phaseBatch_->failures() == 0) {
            if (phaseBatch_->busy() > 0) {
                if (!paused_) {
                    phaseBatch_->queue().poll();
                }
            } else {
                state_ = first ? kFirstPhaseDone : kSecondPhaseDone;
            }
            break;
        }
        ++addressIndex_;
        const float p = phaseBatch_->getProgress();
        if (static_cast<size_t>(addressIndex_) < primaryAddresses_.size()) {
            debugLog(String::format(ct::kNextAddressFormat, addressIndex_));
            if (first) {
                progressBase_ = progressBase_ + p * (1.0f - progressBase_);
                state_ = kFirstPhaseRetry;
                startRequiredPhase();
            } else {
                state_ = kSecondPhaseRetry;
                startOptionalPhase();
            }
        } else {
            progressBase_ = progressBase_ + p * (1.0f - progressBase_);
            phaseBatch_.reset();
            addressIndex_ = 0;
            state_ = first ? kFirstPhaseRetry : kSecondPhaseRetry;
        }
        break;
    }
    case kFirstPhaseRetry:
        if (retryCount_ > 1) {
            state_ = kFirstPhaseGivenUp;
            debugLog(ct::kGivenUp);
        } else {
            debugLog(String::format(ct::kRetryFormat, retryCount_));
            ++retryCount_;
            startRequiredPhase();
        }
        break;
    case kSecondPhaseRetry: {
        const unsigned before = retryCount_++;
        if (before > 1) {
            state_ = kSecondPhaseGivenUp;
            debugLog(ct::kGivenUp);
        } else {
            debugLog(String::format(ct::kRetryFormat, retryCount_));
            startOptionalPhase();
        }
        break;
    }
    case kFirstPhaseDone:
    case kSecondPhaseDone:
        retryCount_ = 0;
        break;
    default:
        break;
    }
}

void ResourceReloader::stepGroups() {
    for (size_t i = 0; i < groupBatches_.size();) {
        GroupBatch& group = *groupBatches_[i];
        ContentBatch& batch = *group.batch;
        if (batch.busy() > 0) {
            batch.queue().poll();
            ++i;
            continue;
        }
        if (batch.failures() == 0) {
            groupBatches_.erase(groupBatches_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++groupAddressIndex_;
        if (static_cast<size_t>(groupAddressIndex_) >= groupAddresses_.size()) {
            groupAddressIndex_ = 0;
            groupBatches_.erase(groupBatches_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const String& next = groupAddresses_[static_cast<size_t>(groupAddressIndex_)];
        if (next.isEmpty()) {
            groupBatches_.erase(groupBatches_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        auto replacement = std::make_unique<ContentBatch>(options_);
        for (const auto& [address, record] : batch.records()) {
            if (record.entry->state != ContentState::kPresent) {
                replacement->addFile(next, record.name, *record.entry, record.folder);
            }
        }
        group.batch = std::move(replacement);
        ++i;
    }
}

void ResourceReloader::stepOnDemand() {
    if (!onDemandBatch_) {
        return;
    }
    if (onDemandBatch_->busy() > 0) {
        onDemandBatch_->queue().poll();
        return;
    }
    if (onDemandBatch_->failures() > 0) {
        onDemandFlag_ = true;
        ++onDemandFailureCount_;
        if (static_cast<size_t>(onDemandFailureCount_) < thirdAddresses_.size()) {
            return;
        }
        onDemandFailureCount_ = 0;
    }
    onDemandBatch_.reset();
}

void ResourceReloader::downloadGroup(int group, const std::vector<FileReference>& toFetch,
                                     const std::vector<FileReference>& present, const String& folder) {
    for (size_t i = 0; i < groupBatches_.size(); ++i) {
        if (groupBatches_[i]->group == group) {
            groupBatches_.erase(groupBatches_.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    if (!index_) {
        return;
    }
    if (!toFetch.empty()) {
        GroupBatch* batch = getGroupBatch(group);
        const String& address = addressAt(groupAddresses_, groupAddressIndex_);
        for (const FileReference& file : toFetch) {
            if (!file.name || !file.digest) {
                continue;
            }
            ContentEntry& entry = index_->addGroupEntry(group, *file.name, *file.digest, false);
            // The folder lacks the file: whatever the entry said, it must be fetched again.
            if (entry.state == ContentState::kPresent) {
                entry.state = ContentState::kMissing;
            }
            if (!address.isEmpty()) {
                batch->batch->addFile(address, *file.name, entry, folder);
            }
        }
    }
    for (const FileReference& file : present) {
        if (file.name && file.digest) {
            index_->addGroupEntry(group, *file.name, *file.digest, true).state = ContentState::kPresent;
        }
    }
}

GroupBatch* ResourceReloader::getGroupBatch(int group) {
    for (const std::unique_ptr<GroupBatch>& batch : groupBatches_) {
        if (batch->group == group) {
            return batch.get();
        }
    }
    auto created = std::make_unique<GroupBatch>();
    created->group = group;
    created->batch = std::make_unique<ContentBatch>(options_);
    groupBatches_.push_back(std::move(created));
    return groupBatches_.back().get();
}

void ResourceReloader::downloadFile(const String& base, const String& name, const String& digest) {
    if (!index_) {
        return;
    }
    if (!isHttpsUrl(base.view())) {
        reportError(String::format(ct::kRefusedAddressFormat, base.c_str()).c_str(), false);
        return;
    }
    if (!onDemandBatch_) {
        onDemandBatch_ = std::make_unique<ContentBatch>(options_);
        onDemandFlag_ = false;
    }
    ContentEntry& entry = index_->addEntry(name, digest, false);
    if (entry.onDemand && entry.state != ContentState::kPresent && entry.state != ContentState::kDownloading &&
        !name.isEmpty()) {
        onDemandBatch_->addFile(base, name, entry, onDemandFolder_);
    }
}

void ResourceReloader::removeDownloadedFile(const String& name) {
    if (!index_) {
        return;
    }
    ContentEntry* entry = index_->findEntry(name);
    if (!entry) {
        return;
    }
    if (!isSafeRelativeName(name.view())) {
        reportError(String::format(ct::kUnsafeNameFormat, name.c_str()).c_str(), false);
        return;
    }
    const std::string real = VirtualFileSystem::instance()->getRealPath(joinPath(onDemandFolder_, name).c_str());
    if (!real.empty() && real.front() == '/') {
        std::remove(real.c_str());
    }
    entry->state = ContentState::kMissing;
}

bool ResourceReloader::isFileReady(const String& name, ContentWaiter* waiter) {
    if (!index_) {
        return false;
    }
    ContentEntry* entry = index_->findEntry(name);
    if (!entry || !entry->isIndexed() || entry->state == ContentState::kPresent) {
        return VirtualFileSystem::instance()->exists(name.c_str());
    }
    if (waiter) {
        index_->addWaiter(*entry, waiter);
        waiter->waiting = true;
    }
    return false;
}

bool ResourceReloader::isDocumentsFileReady(const String& name, ContentWaiter* waiter) {
    if (!index_) {
        return false;
    }
    ContentEntry* entry = index_->findEntry(name);
    if (!entry || !entry->isIndexed() || entry->state == ContentState::kPresent) {
        return isSafeRelativeName(name.view()) && pathIsFileOrDirectory(resolveDocumentsFile(name));
    }
    if (waiter) {
        index_->addWaiter(*entry, waiter);
        waiter->waiting = true;
    }
    return false;
}

bool ResourceReloader::isGroupFileReady(int group, const String& name, ContentWaiter* waiter) {
    if (!index_) {
        return false;
    }
    ContentEntry* entry = index_->findGroupEntry(group, name);
    if (entry && entry->isIndexed() && entry->state != ContentState::kPresent) {
        if (waiter) {
            index_->addWaiter(*entry, waiter);
            waiter->waiting = true;
        }
        return false;
    }
    GroupFolderRegistry* registry = groupFolderRegistry();
    return registry && registry->hasFile(group, name);
}

bool ResourceReloader::areFilesReady(const std::vector<String>& names) {
    for (const String& name : names) {
        if (!isGroupFileReady(0, name, nullptr)) {
            return false;
        }
    }
    return true;
}

void ResourceReloader::resetGroupFiles(int group, const std::vector<String>& names) {
    if (!index_) {
        return;
    }
    for (const String& name : names) {
        if (ContentEntry* entry = index_->findGroupEntry(group, name)) {
            entry->state = ContentState::kMissing;
        }
    }
}

String ResourceReloader::resolveVariantName(const String& name) const {
    const String variant = name.replace(String(ct::kVariantFrom1), String(ct::kVariantTo1))
                               .replace(String(ct::kVariantFrom2), String(ct::kVariantTo2));
    if (!variantOption() || variant == name || !isSafeRelativeName(variant.view())) {
        return name;
    }
    if (pathIsFileOrDirectory(joinPath(getResourceDirectory(), variant)) ||
        pathIsFileOrDirectory(resolveDocumentsFile(variant))) {
        return variant;
    }
    return name;
}

bool ResourceReloader::isDownloading() const {
    const bool secondPhase = state_ == kSecondPhaseRunning || state_ == kSecondPhaseRetry || state_ == kSecondPhaseGivenUp;
    return secondPhase && paused_ && phaseBatch_ && phaseBatch_->queue().getAverageProgress() < 1.0f;
}

float ResourceReloader::getProgress() const {
    if (state_ > kFirstPhaseGivenUp) {
        return 1.0f;
    }
    if (!phaseBatch_) {
        return 0.0f;
    }
    return progressBase_ + phaseBatch_->getProgress() * (1.0f - progressBase_);
}

void ResourceReloader::setPaused(bool paused) {
    if (paused != paused_) {
        debugLog(String::format(ct::kPausedFormat, paused ? ct::kPausedText : ct::kResumedText));
    }
    paused_ = paused;
}

std::vector<String> ResourceReloader::logBatchProgress() const {
    std::vector<String> lines;
    if (phaseBatch_) {
        lines.push_back(phaseBatch_->formatProgress(ct::kPhaseBatchName));
    }
    if (onDemandBatch_) {
        lines.push_back(onDemandBatch_->formatProgress(ct::kOnDemandBatchName));
    }
    for (const std::unique_ptr<GroupBatch>& group : groupBatches_) {
        lines.push_back(group->batch->formatProgress(String::format(ct::kGroupBatchFormat, group->group).c_str()));
    }
    return lines;
}

ReloaderRegistration::~ReloaderRegistration() {
    if (registered_) {
        if (ResourceReloader* reloader = ResourceReloader::instance()) {
            removeRegistration(*reloader, *this);
        }
    }
}

void removeRegistration(ResourceReloader& reloader, ReloaderRegistration& registration) {
    if (!registration.registered_) {
        return;
    }
    auto& table = reloader.registrations_;
    table.erase(std::remove(table.begin(), table.end(), &registration), table.end());
    registration.registered_ = false;
}

void ResourceReloader::addRegistration(ReloaderRegistration& registration) {
    if (registration.registered_) {
        return;
    }
    registrations_.push_back(&registration);
    registration.registered_ = true;
}

bool ResourceReloader::hasRegistration(const ReloaderRegistration& registration) const {
    return std::find(registrations_.begin(), registrations_.end(), &registration) != registrations_.end();
}

} // namespace ql
