#include "ui/ClipExportPool.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "ui/ClipFile.h"
#include "ui/MovieClip.h"

namespace ql {

namespace {

// The live pools, so that a shutdown can empty them all. Files may be let go on a loader thread, so the
// list has its own lock; the pools themselves are used on the main thread only.
struct LivePools {
    std::mutex mutex;
    std::vector<ClipExportPool*> pools;
};

LivePools& livePools() {
    static LivePools* pools = new LivePools(); // outlives the files released at exit
    return *pools;
}

} // namespace

ExportBucket::ExportBucket() : stack(kInitialCapacity) {}

ExportBucket::~ExportBucket() {
    // From the top of the stack down.
    for (int i = stack.count() - 1; i >= 0; --i) {
        delete stack[i];
    }
    name = String();
    stack.clear();
}

ClipExportPool::ClipExportPool(ClipFile* owner) : owner_(owner), buckets_(kInitialBuckets) {
    LivePools& live = livePools();
    std::lock_guard<std::mutex> lock(live.mutex);
    live.pools.push_back(this);
}

ClipExportPool::~ClipExportPool() {
    {
        LivePools& live = livePools();
        std::lock_guard<std::mutex> lock(live.mutex);
        live.pools.erase(std::remove(live.pools.begin(), live.pools.end(), this), live.pools.end());
    }
    for (int i = buckets_.count() - 1; i >= 0; --i) {
        delete buckets_[i];
    }
    buckets_.clear();
    owner_ = nullptr;
}

Array<MovieClip*>* ClipExportPool::bucketFor(const char* exportName) {
    if (exportName == nullptr) {
        return nullptr;
    }
    for (ExportBucket* bucket : buckets_) {
        if (bucket->name.equals(exportName)) {
            return &bucket->stack;
        }
    }
    auto bucket = std::make_unique<ExportBucket>();
    bucket->name = String(exportName);
    if (!buckets_.add(bucket.get())) {
        return nullptr; // reported by the array
    }
    return &bucket.release()->stack;
}

MovieClip* ClipExportPool::acquire(const char* exportName, bool& created) {
    created = true;
    Array<MovieClip*>* stack = bucketFor(exportName);
    if (stack == nullptr || owner_ == nullptr) {
        return nullptr;
    }
    if (stack->isEmpty()) {
        return owner_->instantiateExport(exportName).release();
    }
    MovieClip* clip = stack->removeAt(stack->count() - 1);
    // The owner before may have moved, tinted, hidden or stopped it.
    clip->playForwardRange(0, -1, false); // the whole timeline again, as a new instance plays it
    clip->setMatrix(Matrix2x3::identity());
    clip->setColorTransform(ColorTransform{});
    clip->clearFlagBits(RenderFlag::kLowBits);
    clip->setVisible(true);
    created = false;
    return clip;
}

MovieClip* ClipExportPool::acquire(const char* exportName) {
    bool created = false;
    return acquire(exportName, created);
}

void ClipExportPool::release(const char* exportName, MovieClip* clip) {
    if (clip == nullptr) {
        return;
    }
    clip->removeFromParent();
    // Only the owning file's clips are kept: the pool's clips point into its definitions.
    Array<MovieClip*>* stack = &clip->getClipFile() == owner_ ? bucketFor(exportName) : nullptr;
    if (stack == nullptr || !stack->add(clip)) {
        delete clip;
    }
}

int ClipExportPool::keptCount(const char* exportName) const {
    if (exportName == nullptr) {
        return 0;
    }
    for (const ExportBucket* bucket : buckets_) {
        if (bucket->name.equals(exportName)) {
            return bucket->stack.count();
        }
    }
    return 0;
}

int ClipExportPool::keptCount() const {
    int count = 0;
    for (const ExportBucket* bucket : buckets_) {
        count += bucket->stack.count();
    }
    return count;
}

int ClipExportPool::keptInAllPools() {
    LivePools& live = livePools();
    std::lock_guard<std::mutex> lock(live.mutex);
    int count = 0;
    for (const ClipExportPool* pool : live.pools) {
        count += pool->keptCount();
    }
    return count;
}

void ClipExportPool::discardAllPools() {
    // The clips are deleted once the list is unlocked: a clip's destruction may hand other clips back.
    std::vector<std::unique_ptr<MovieClip>> dropped;
    {
        LivePools& live = livePools();
        std::lock_guard<std::mutex> lock(live.mutex);
        for (ClipExportPool* pool : live.pools) {
            for (ExportBucket* bucket : pool->buckets_) {
                for (int i = bucket->stack.count() - 1; i >= 0; --i) {
                    dropped.emplace_back(bucket->stack[i]);
                }
                bucket->stack.resize(0);
            }
        }
    }
    dropped.clear();
}

} // namespace ql
