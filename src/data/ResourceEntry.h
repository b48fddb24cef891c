#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/String.h"

// A loaded file of the client and the unit in which loads are asked for.
//
// Every file loaded as a whole (data tables, text files, configuration files, and later fonts, sounds,
// models) is a ResourceEntry in the ResourceRegistry, created by the ResourceFactory according to the kind
// of file. An entry is loaded once: on a worker thread of the ResourceLoader when it can load in the
// background, else on the thread that pumps finished loads. What the load produced is its payload.

namespace ql {

// The object a load produced (for a CSV file the root CsvSection, see ResourceFactory.h). Held by shared
// pointers: the registry's entry holds one, and every reader that must keep the file's data alive after
// the entry is unloaded (the data tables do) holds another.
class ResourcePayload {
public:
    virtual ~ResourcePayload() = default;
    // The kind of payload (ResourcePayloadKind); lets readers tell payloads apart without type information.
    // A payload answers the loader kind (ResourceLoaderKind) of the entry that makes it; a class made by
    // the entries of more than one kind answers the kind it is named for (a texture, the file bytes).
    virtual int payloadKind() const = 0;
    // The payload's item table: the names of its entries in table order, repeats included (a CSV file's
    // row names); empty for payloads without one.
    virtual std::vector<String> itemNames() const { return {}; }
};

namespace ResourcePayloadKind {
constexpr int kCsv = 1;   // CsvPayload
constexpr int kBytes = 2; // BytesPayload
constexpr int kTexture = 4; // TexturePayload (ui/TextureResources.h)
constexpr int kTexturePair = 5; // TexturePairPayload (ui/TextureResources.h)
constexpr int kJsonDocument = 9; // JsonDocumentPayload (data/ResourceFactory.h): its entry's kind
constexpr int kFontFile = 13; // FontFilePayload (text/FontFileResource.h)
} // namespace ResourcePayloadKind

// The loader kind number each entry class answers with (ResourceEntry::resourceKind): one number per
// kind of file, shared by the classes that read the same kind in different ways. 0: an entry that reads
// no kind (the failed entry of an unknown name).
namespace ResourceLoaderKind {
constexpr int kNone = 0;
constexpr int kDataTable = 1;  // CsvResourceEntry
constexpr int kFileBytes = 2;  // BytesResourceEntry, PlainFileResourceEntry (data/ResourceFactory.h)
constexpr int kClipFile = 3;   // clip files (ui/ClipFile.cpp)
constexpr int kTexture = 4;    // TextureResource (ui/TextureResources.h)
constexpr int kTexturePair = 5; // TexturePairResource (ui/TextureResources.h)
constexpr int kImageLayers = 6; // LayeredImageResource, RecolorImageResource (ui/TextureResources.h)
constexpr int kModel = 7;      // ModelResourceEntry (models/ModelPayload.h)
constexpr int kDocument = 8;   // DocumentResourceEntry (data/ResourceFactory.h): a model file's document
constexpr int kJsonDocument = 9; // JsonObjectDocumentEntry, JsonValueDocumentEntry (data/ResourceFactory.h)
constexpr int kShaderPair = 10; // ShaderPairEntry (assets/ShaderPairEntry.h)
constexpr int kSound = 11;     // sound files (app/SoundManager.cpp)
constexpr int kFontFile = 13;  // FontFileResourceEntry (text/FontFileResource.h)
} // namespace ResourceLoaderKind

namespace ResourceFlag {
// The file must carry a valid signature block (a data table of a signed pack): it is opened with the
// stream's signature requirement, whose failure handler then runs when the check fails.
constexpr uint8_t kSignatureRequired = 0x08;
} // namespace ResourceFlag

// Whether every data table is opened with its signature required (process-wide, off by default). Any
// thread.
void setResourceSignaturesRequired(bool required);
bool resourceSignaturesRequired();

// One path asked for in a batch or a direct load: the path, four options (-1 when unset) and a flag byte
// that the factory copies into the new entry.
struct ResourcePathRecord {
    std::string path;
    int32_t options[4] = {-1, -1, -1, -1};
    uint8_t flags = 0;

    ResourcePathRecord() = default;
    explicit ResourcePathRecord(std::string p) : path(std::move(p)) {}
    ResourcePathRecord(std::string p, int32_t a, int32_t b, int32_t c, int32_t d, uint8_t f)
        : path(std::move(p)), options{a, b, c, d}, flags(f) {}
};

// The base of every kind of loaded file.
//
// Threads: load() runs once, on a worker or on the thread that completes the entry; complete() runs on
// the thread that pumps (the main thread in practice). `loaded` is set (release) when the load has
// finished, successfully or not, and wakes every waitUntilLoaded; isLoaded reads it with acquire, after
// which payload() and failure() are safe to read from any thread.
class ResourceEntry {
public:
    ResourceEntry(std::string path, uint8_t flags);
    virtual ~ResourceEntry();
    ResourceEntry(const ResourceEntry&) = delete;
    ResourceEntry& operator=(const ResourceEntry&) = delete;

    const std::string& path() const { return path_; }
    uint8_t flags() const { return flags_; }

    // Whether the file is opened with its signature required: the entry's flag or the process-wide
    // setting.
    bool signatureRequired() const;
    // The stream mode the entry's file is opened with.
    unsigned openMode() const;
    // The name of the table the entry holds (its path), set when a data table is loaded; empty before and
    // for other kinds. Safe to read once isLoaded.
    const String& tableName() const { return tableName_; }

    // The loader kind number of the entry's class (ResourceLoaderKind).
    virtual int resourceKind() const { return ResourceLoaderKind::kNone; }
    // Whether the load may run on a worker thread: only texture image files, clip and model files, and
    // only while the current load service is threaded (isThreaded). Every other kind loads on the thread
    // that pumps. A texture made on a worker goes to the render device from there (the devices take
    // texture creation from any thread). The same for every entry class.
    bool canLoadInBackground() const;
    // Whether entries of the kind load on a worker thread when the service is threaded.
    static bool loadsInBackground(int resourceKind);
    // Whether the entry parses a CSV file (CsvResourceEntry).
    virtual bool isCsvEntry() const { return false; }
    // Whether waitUntilLoaded has something to wait for: only an entry handed to a worker is loaded by
    // another thread; an entry loaded by the thread that pumps would wait for itself.
    bool needsWait() const { return queuedToWorker_.load(std::memory_order_acquire); }
    void setQueuedToWorker() { queuedToWorker_.store(true, std::memory_order_release); }
    // Whether marking the entry loaded must wake a waiter: it was handed to a worker (a reader may wait
    // for it) or a thread sleeps in waitUntilLoaded or load right now. When false, `loaded` is stored
    // without taking the entry's mutex.
    bool needsWakeUp() const {
        return queuedToWorker_.load(std::memory_order_seq_cst) || waiters_.load(std::memory_order_seq_cst) != 0;
    }

    // Loads the file unless that was done already (the first caller loads, later ones return at once),
    // then sets `loaded`. Any thread.
    void load();
    // Finishes the load on the calling thread: loads first when nobody has, then runs the kind's finishing
    // step once. Gives the failure message (empty when the load succeeded); only the first completion
    // gives it (later and concurrent calls give an empty text).
    String complete();
    // Marks a load that cannot happen (an unknown kind, a cancelled worker task) as finished and failed.
    void fail(const String& message);

    bool isLoaded() const { return loaded_.load(std::memory_order_acquire); }
    // Whether complete() has run: the load is finished and its failure (if any) was handed out. Batches
    // count a path as loaded only then, so that every failure is reported before a batch is done.
    bool isCompleted() const { return completed_.load(std::memory_order_acquire); }
    bool hasFailed() const { return isLoaded() && failed_; }
    // The failure message once loaded (empty when it succeeded).
    const String& failure() const { return failure_; }

    // Returns at once when loaded or when nothing else will load the entry (needsWait false); otherwise
    // sleeps until `loaded` is set.
    void waitUntilLoaded() const;

    // The payload; null before the load finished. A failed entry holds its kind's empty payload
    // (makeEmptyPayload): null for most kinds, an empty model for model files.
    std::shared_ptr<ResourcePayload> payload() const;
    // Gives up the payload (the entry keeps none afterwards).
    std::shared_ptr<ResourcePayload> detachPayload();

protected:
    // Reads and decodes the file; on failure sets `failure` (non-empty) and returns null.
    virtual std::shared_ptr<ResourcePayload> loadPayload(String& failure) = 0;
    // For the data-table kinds, on the loading thread before the load finishes.
    void setTableName(const String& name) { tableName_ = name; }
    // The payload a failed entry of the kind keeps in place of what it would have loaded (none by default).
    virtual std::shared_ptr<ResourcePayload> makeEmptyPayload() const { return nullptr; }
    // The kind's main-thread step after the load (nothing by default); gives a failure message or empty.
    virtual String finishLoad() { return String(); }
    // Publishes a payload: takes it out of the caller's pointer (which is null afterwards), stores it in
    // place of the previous one (released then) and marks the entry loaded. The load step publishes its
    // result through it.
    void setPayload(std::shared_ptr<ResourcePayload>& payload);
    // Sets `loaded` (sequentially consistent) and, when needsWakeUp says a reader may sleep on it, pairs
    // the store with the mutex and wakes every waiter.
    void markLoaded();

private:
    // Sleeps until `loaded`, counted in `waiters_` so that markLoaded knows to wake it.
    void sleepUntilLoaded() const;

    const std::string path_;
    const uint8_t flags_;
    std::atomic<bool> loaded_{false};
    std::atomic<bool> loadStarted_{false};
    std::atomic<bool> queuedToWorker_{false};
    std::atomic<bool> completing_{false};
    std::atomic<bool> completed_{false};
    mutable std::atomic<int32_t> waiters_{0};
    bool failed_ = false;    // written before `loaded` is released
    String failure_;
    String tableName_;   // written before `loaded` is released
    std::shared_ptr<ResourcePayload> payload_;
    mutable std::mutex mutex_;
    mutable std::condition_variable loadedSignal_;
};

} // namespace ql
