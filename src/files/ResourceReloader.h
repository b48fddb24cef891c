#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"
#include "files/ContentBatch.h"
#include "files/ContentIndex.h"
#include "files/ContentManifest.h"

// The content update: fetches the files of the content manifest that the device lacks in two phases
// (required first, optional second), each over a list of base addresses tried in turn, keeps the group
// folders' files and single on-demand files, and answers whether a file is ready.
//
// Download addresses: <base>[/]<manifest version>/<name> for the phases, <group address>/<name> for groups,
// <base>/<name> on demand. Base addresses come from the server and are accepted only when they are https.
//
// States: 0 reloaded; 1 first phase running; 2 first phase failed on every address, retry pending; 3 first
// phase given up; 4 first phase done; 5 second phase running; 6 second phase failed, retry pending;
// 7 second phase given up; 8 second phase done. Each phase tries the whole address list up to three times.
//
// Threads: main thread only.

namespace ql {

class ResourceReloader;

// An object entered in the reloader's table of registrations. Ending it while it is registered takes it out
// of the process-wide reloader's table (when that reloader exists) and clears the flag.
class ReloaderRegistration {
public:
    ReloaderRegistration() = default;
    ~ReloaderRegistration();
    ReloaderRegistration(const ReloaderRegistration&) = delete;
    ReloaderRegistration& operator=(const ReloaderRegistration&) = delete;

    bool isRegistered() const { return registered_; }

private:
    friend class ResourceReloader;
    friend void removeRegistration(ResourceReloader& reloader, ReloaderRegistration& registration);
    bool registered_ = false;
};

// Takes the registration out of the given reloader's table (when it is registered) and clears its flag.
void removeRegistration(ResourceReloader& reloader, ReloaderRegistration& registration);

struct GroupBatch {
    int group = 0;
    std::unique_ptr<ContentBatch> batch;
};

class ResourceReloader {
public:
    static constexpr int kReloaded = 0;
    static constexpr int kFirstPhaseRunning = 1;
    static constexpr int kFirstPhaseRetry = 2;
    static constexpr int kFirstPhaseGivenUp = 3;
    static constexpr int kFirstPhaseDone = 4;
    static constexpr int kSecondPhaseRunning = 5;
    static constexpr int kSecondPhaseRetry = 6;
    static constexpr int kSecondPhaseGivenUp = 7;
    static constexpr int kSecondPhaseDone = 8;

    // The process-wide instance: create() makes (or remakes) it; destroyInstance() deletes it.
    static ResourceReloader* create();
    static ResourceReloader* instance();
    static void destroyInstance();

    ResourceReloader();
    virtual ~ResourceReloader();
    ResourceReloader(const ResourceReloader&) = delete;
    ResourceReloader& operator=(const ResourceReloader&) = delete;

    // Options apply to the batches made afterwards (set them before reload).
    void setOptions(const ContentUpdateOptions& options) { options_ = options; }
    const ContentUpdateOptions& options() const { return options_; }

    // Loads the active manifest (loadContentManifest), lists the files to download, drops every batch,
    // builds a new index, stores the manifest in the documents folder when something is to be downloaded,
    // resets the state (the update is no longer paused) and starts the first phase. Addresses that are not https are reported and dropped.
    bool reload(const std::vector<String>& primaryAddresses, const std::vector<String>& groupAddresses);
    // The same with a manifest the caller has loaded (null: an empty index).
    bool reload(ContentManifestPtr manifest, const std::vector<String>& primaryAddresses,
                const std::vector<String>& groupAddresses);
    // The same with the files to download chosen by the caller (a received manifest compared with the
    // active one). Nothing is stored: the caller keeps the received manifest until its files are in.
    bool reload(ContentManifestPtr manifest, std::vector<String> names, const std::vector<String>& primaryAddresses,
                const std::vector<String>& groupAddresses);

    // Every frame: advances the phase, polls the group and on-demand batches.
    void update();
    // Act only in states 0 and 2, and 4 and 6 respectively.
    void startRequiredPhase();
    void startOptionalPhase();

    // The group folders' request: drops the group's batch; every file to fetch gets a group entry (marked
    // missing) and is queued on the group address in use; every present file gets an entry marked present.
    void downloadGroup(int group, const std::vector<FileReference>& toFetch, const std::vector<FileReference>& present,
                       const String& folder);
    // The group's batch, made when there is none.
    GroupBatch* getGroupBatch(int group);
    // Fetches one file into the on-demand folder (base must be https).
    void downloadFile(const String& base, const String& name, const String& digest);
    void removeDownloadedFile(const String& name);

    // Whether a file can be used now. For a file still missing, downloading or failed, the waiter (when
    // given) is registered and told when it starts and ends.
    bool isFileReady(const String& name, ContentWaiter* waiter);
    bool isDocumentsFileReady(const String& name, ContentWaiter* waiter);
    bool isGroupFileReady(int group, const String& name, ContentWaiter* waiter);
    bool areFilesReady(const std::vector<String>& names);
    // Marks the listed group files missing (names as the group folders give them, with a leading '/').
    void resetGroupFiles(int group, const std::vector<String>& names);
    // The high-resolution name of a file when that variant is in use and exists; else the name.
    String resolveVariantName(const String& name) const;

    bool isDownloading() const;
    float getProgress() const;
    void setPaused(bool paused);
    bool isPaused() const { return paused_; }

    int getState() const { return state_; }
    ContentIndex* getIndex() { return index_.get(); }
    const ContentManifest* getManifest() const { return manifest_.get(); }
    ContentBatch* getPhaseBatch() { return phaseBatch_.get(); }
    ContentBatch* getOnDemandBatch() { return onDemandBatch_.get(); }
    const std::vector<std::unique_ptr<GroupBatch>>& getGroupBatches() const { return groupBatches_; }
    const String& getOnDemandFolder() const { return onDemandFolder_; }
    void setThirdAddresses(const std::vector<String>& addresses) { thirdAddresses_ = addresses; }
    // The batches' progress lines (not printed).
    std::vector<String> logBatchProgress() const;

    // The table of registrations (not owned; each leaves it when it ends).
    void addRegistration(ReloaderRegistration& registration);
    bool hasRegistration(const ReloaderRegistration& registration) const;
    int registrationCount() const { return static_cast<int>(registrations_.size()); }

private:
    void enqueuePhaseFiles(ContentBatch& batch, const String& base, bool firstPhase);
    void startPhase(bool required);
    void stepPhase();
    void stepGroups();
    void stepOnDemand();
    void clearBatches();
    bool variantOption() const;

    bool enabled_ = false;
    bool paused_ = false;
    bool onDemandFlag_ = true;
    std::vector<String> primaryAddresses_;
    std::vector<String> groupAddresses_;
    std::vector<String> thirdAddresses_;
    int addressIndex_ = 0;
    int groupAddressIndex_ = 0;
    int onDemandFailureCount_ = 0;
    unsigned retryCount_ = 0;
    float progressBase_ = 0.0f;
    ContentManifestPtr manifest_;
    std::unique_ptr<ContentIndex> index_;
    std::unique_ptr<ContentBatch> phaseBatch_;
    std::unique_ptr<ContentBatch> onDemandBatch_;
    std::vector<std::unique_ptr<GroupBatch>> groupBatches_;
    int state_ = kReloaded;
    std::vector<ReloaderRegistration*> registrations_;
    friend void removeRegistration(ResourceReloader& reloader, ReloaderRegistration& registration);
    String onDemandFolder_;
    ContentUpdateOptions options_;
};

} // namespace ql
