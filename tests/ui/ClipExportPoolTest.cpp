/*
 * Checks how a clip file keeps released export clips for reuse. Each test builds its clip files in
 * memory, takes clips out through acquireExport or instantiateExport, hands them back with
 * releaseExport, and then reads the pool's buckets and counts. Ownership travels as unique_ptr, so
 * raw pointers are noted before a hand-back to recognise the same clip later. Parent links of
 * Sprite markers show when a clip has been destroyed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ui/ClipExportPool.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"

namespace ql::test {
namespace {

// Both export names lead to timeline 2, so only the spelling can tell their buckets apart. The
// timeline has three frames, which makes frame 2 the last one.
std::unique_ptr<ClipFile> poolFile(const char* path = "pool.qc") {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 10, 10, 255, 255, 255, 255}});
    w.addTimeline(2, {{1, ""}}, 3, 30);
    w.addExport("row", 2);
    w.addExport("Row", 2);
    const std::vector<uint8_t> bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String(path));
}

// A clip with a marker child the test owns: the marker loses its parent when the clip is deleted.
std::unique_ptr<MovieClip> watched(ClipFile& file, const char* name, Sprite& marker) {
    // The overload needs this flag, but its result is ignored here.
    bool created = false;
    std::unique_ptr<MovieClip> clip = file.acquireExport(name, created);
    clip->addChild(&marker);
    return clip;
}

// A marker that was never attached also has no parent and is counted, so callers must allow for
// unused markers.
int deletedCount(const std::vector<Sprite>& markers) {
    int count = 0;
    for (const Sprite& marker : markers) {
        count += marker.getParent() == nullptr ? 1 : 0;
    }
    return count;
}

TEST(ClipExportPool, TheFirstRequestMakesThePoolAndAnEmptyBucket) {
    std::unique_ptr<ClipFile> file = poolFile();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->exportPool(), nullptr);
    bool created = false;
    std::unique_ptr<MovieClip> clip = file->acquireExport("row", created);
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(created);
    ClipExportPool* pool = file->exportPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->owner(), file.get());
    ASSERT_EQ(pool->bucketCount(), 1);
    EXPECT_STREQ(pool->bucket(0)->name.c_str(), "row");
    EXPECT_EQ(pool->bucket(0)->stack.count(), 0);

    // A missing export and a null name give nothing; a null name makes no bucket.
    created = false;
    EXPECT_EQ(file->acquireExport("missing", created), nullptr);
    EXPECT_TRUE(created);
    // Cleared again so that a true afterwards can only have been written by the call.
    created = false;
    EXPECT_EQ(file->acquireExport(nullptr, created), nullptr);
    EXPECT_TRUE(created);
    // The buckets are "row" and "missing": asking for an unknown export still makes one.
    EXPECT_EQ(pool->bucketCount(), 2);
}

TEST(ClipExportPool, NamesDifferingInCaseKeepSeparateStacksAndComeBackLastInFirstOut) {
    std::unique_ptr<ClipFile> file = poolFile();
    std::vector<MovieClip*> made;
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<MovieClip> clip = file->acquireExport(String("row"));
        // The address is noted before the move, because the clip pointer is empty afterwards.
        made.push_back(clip.get());
        file->releaseExport("row", std::move(clip)); // no parent: accepted
    }
    // Handed back before it was ever asked for: the bucket is made then.
    std::unique_ptr<MovieClip> upper = file->instantiateExport("Row");
    MovieClip* upperClip = upper.get();
    Sprite parent;
    parent.addChild(upper.get());
    file->releaseExport(String("Row"), std::move(upper));
    EXPECT_EQ(upperClip->getParent(), nullptr);
    EXPECT_EQ(parent.getNumChildren(), 0);

    ClipExportPool& pool = *file->exportPool();
    EXPECT_EQ(pool.bucketCount(), 2);
    EXPECT_EQ(pool.keptCount("row"), 1); // the same clip each time round
    EXPECT_EQ(pool.keptCount("Row"), 1);
    EXPECT_EQ(made[0], made[1]);

    std::vector<std::unique_ptr<MovieClip>> out;
    // One clip is kept at this point, so the first request takes it and the other two make new
    // clips. That is why three are kept after the hand-back.
    for (int i = 0; i < 3; ++i) {
        out.push_back(file->acquireExport(String("row")));
    }
    for (auto& clip : out) {
        file->releaseExport("row", std::move(clip));
    }
    EXPECT_EQ(pool.keptCount("row"), 3);
    std::vector<MovieClip*> order;
    for (int i = 0; i < 3; ++i) {
        // release() leaves the test owning these clips until they are handed back below.
        order.push_back(file->acquireExport(String("row")).release());
    }
    // out[0..2] were handed back in order, so they come back last first.
    EXPECT_EQ(order[0]->getParent(), nullptr);
    bool created = true;
    std::unique_ptr<MovieClip> fromUpper = file->acquireExport("Row", created);
    EXPECT_EQ(fromUpper.get(), upperClip);
    EXPECT_FALSE(created);
    for (MovieClip* clip : order) {
        file->releaseExport("row", std::unique_ptr<MovieClip>(clip));
    }
    // The clips went back as order[0], order[1], order[2], so the requests must yield index 2,
    // then 1, then 0.
    for (int i = 2; i >= 0; --i) {
        EXPECT_EQ(file->acquireExport(String("row")).release(), order[static_cast<size_t>(i)]) << i;
    }
    // The pool gave up ownership when the clips were acquired, so they are deleted by hand.
    for (MovieClip* clip : order) {
        delete clip;
    }
}

TEST(ClipExportPool, AKeptClipComesBackRewoundUntransformedAndVisible) {
    std::unique_ptr<ClipFile> file = poolFile();
    std::unique_ptr<MovieClip> clip = file->acquireExport(String("row"));
    // This moves the clip off frame 0 and also stops it, so both the frame and the play state have
    // to be restored.
    clip->gotoAndStop(2);
    clip->setPosition(12.0f, -4.0f);
    clip->setScale(3.0f);
    ColorTransform tint;
    tint.multiplyRed = 10;
    tint.addBlue = 40;
    tint.multiplyAlpha = 0;
    clip->setColorTransform(tint);
    clip->setVisible(false);
    file->releaseExport("row", std::move(clip));

    bool created = true;
    clip = file->acquireExport("row", created);
    ASSERT_NE(clip, nullptr);
    // False shows that this is the kept clip, so the defaults checked below were restored and do
    // not come from a new clip.
    EXPECT_FALSE(created);
    EXPECT_EQ(clip->getCurrentFrame(), 0);
    EXPECT_EQ(clip->getPlayState(), MovieClip::kPlaying);
    EXPECT_FALSE(clip->isLoopingRange());
    const Matrix2x3& m = clip->getMatrix();
    EXPECT_FLOAT_EQ(m.a, 1.0f);
    EXPECT_FLOAT_EQ(m.b, 0.0f);
    EXPECT_FLOAT_EQ(m.c, 0.0f);
    EXPECT_FLOAT_EQ(m.d, 1.0f);
    EXPECT_FLOAT_EQ(m.tx, 0.0f);
    EXPECT_FLOAT_EQ(m.ty, 0.0f);
    const ColorTransform& c = clip->getColorTransform();
    EXPECT_EQ(c.multiplyRed, 255);
    EXPECT_EQ(c.multiplyAlpha, 255);
    EXPECT_EQ(c.addBlue, 0);
    EXPECT_TRUE(clip->isVisible());
}

TEST(ClipExportPool, KeptClipsGoWithTheirFileAndOtherFilesClipsAreNotKept) {
    // Declared before the files so that the markers are destroyed after the clips that hold them.
    // The size is fixed up front because the clips keep their addresses.
    std::vector<Sprite> markers(4);
    std::unique_ptr<ClipFile> file = poolFile();
    std::unique_ptr<ClipFile> other = poolFile("other.qc");
    std::vector<std::unique_ptr<MovieClip>> held;
    held.push_back(watched(*file, "row", markers[0]));
    held.push_back(watched(*file, "row", markers[1]));
    held.push_back(watched(*file, "Row", markers[2]));
    for (auto& clip : held) {
        // Copied before the call: argument evaluation order is not fixed, so reading the name
        // beside the move could meet an emptied pointer.
        const String name = clip->getExportName();
        file->releaseExport(name, std::move(clip));
    }
    EXPECT_EQ(file->exportPool()->keptCount(), 3);
    EXPECT_EQ(deletedCount(markers), 1); // the fourth marker has no clip yet

    file->releaseExport("row", watched(*other, "row", markers[3]));
    EXPECT_EQ(markers[3].getParent(), nullptr); // deleted at once
    EXPECT_EQ(file->exportPool()->keptCount(), 3);

    // The count spans all pools, so the test compares against this starting value instead of
    // expecting zero.
    const int before = ClipExportPool::keptInAllPools();
    EXPECT_EQ(deletedCount(markers), 1);
    file.reset();
    // The three kept clips went with the file, and markers[3] was already free: 3 + 1 = 4.
    EXPECT_EQ(deletedCount(markers), 4);
    EXPECT_EQ(ClipExportPool::keptInAllPools(), before - 3);
}

} // namespace
} // namespace ql::test
