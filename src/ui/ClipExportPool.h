#pragma once

#include "core/Array.h"
#include "core/String.h"

// The display objects a clip file keeps for reuse. A screen that drops a clip it made from an export hands
// it back to its file (ClipFile::releaseExport) instead of deleting it; the next request for that export
// (ClipFile::acquireExport, instantiateClipExport) takes the kept clip, rewound and with a neutral
// transform, instead of building the export again. Each clip file owns at most one pool, made on first
// use and deleted with the file. Main thread only, like the display tree: the pool takes no lock.

namespace ql {

class ClipFile;
class MovieClip;

// The clips kept for one export name: a stack whose top is the last element. The bucket owns them.
class ExportBucket {
public:
    static constexpr int kInitialCapacity = 4;

    ExportBucket();
    ~ExportBucket();
    ExportBucket(const ExportBucket&) = delete;
    ExportBucket& operator=(const ExportBucket&) = delete;

    String name;
    Array<MovieClip*> stack;
};

class ClipExportPool {
public:
    static constexpr int kInitialBuckets = 5;

    // The owner is not owned; it outlives the pool (the file deletes its pool when it goes).
    explicit ClipExportPool(ClipFile* owner);
    ~ClipExportPool();
    ClipExportPool(const ClipExportPool&) = delete;
    ClipExportPool& operator=(const ClipExportPool&) = delete;

    // The stack of the bucket of that name (compared byte for byte); a new empty bucket is appended when
    // there is none. A null name matches no bucket and gives null.
    Array<MovieClip*>* bucketFor(const char* exportName);
    // The top kept clip of the export, reset (its timeline played from frame 0, identity transform, neutral
    // colour, render flags cleared, visible), with created false; else a new instance from the owning file, created true (null when the
    // file lacks the export or the name is null). The caller owns what it gets.
    MovieClip* acquire(const char* exportName, bool& created);
    MovieClip* acquire(const char* exportName);
    // Detaches the clip from its parent and keeps it on the export's stack (a null clip or name: the clip
    // is deleted, and so is a clip another file made).
    void release(const char* exportName, MovieClip* clip);

    ClipFile* owner() const { return owner_; }
    int bucketCount() const { return buckets_.count(); }
    const ExportBucket* bucket(int index) const { return index >= 0 && index < buckets_.count() ? buckets_[index] : nullptr; }
    // The clips kept under that name (0 without a bucket), and in every bucket.
    int keptCount(const char* exportName) const;
    int keptCount() const;

    // Every clip kept by a live pool of any file, and emptying every live pool (a shutdown and test aid).
    static int keptInAllPools();
    static void discardAllPools();

private:
    ClipFile* owner_;
    Array<ExportBucket*> buckets_;
};

} // namespace ql
