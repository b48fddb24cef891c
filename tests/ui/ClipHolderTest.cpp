// The clip holder's frame choice and the recursive resumption of a clip tree.
#include "ui/ClipHolder.h"

#include <gtest/gtest.h>

#include "render/BatchRenderer.h"
#include "render/TextureSlot.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"

namespace ql::test {
namespace {

// "outer": four frames with an inner clip "Inner" (three frames) on every frame.
std::unique_ptr<ClipFile> treeFile() {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 10, 10, 255, 0, 0, 255}});
    w.addTimeline(2, {{1, ""}}, 3, 30);
    std::vector<ClipFileFrame> frames(4);
    for (ClipFileFrame& frame : frames) {
        frame.placements = {{0, 0xFFFF, 0xFFFF}};
    }
    w.addTimelineFrames(3, {{2, "Inner"}}, frames, 30, {});
    w.addExport("outer", 3);
    const std::vector<uint8_t> bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("tree.qc"));
}

void step(MovieClip& clip, float dt) {
    DrawContext context;
    clip.draw(context, Matrix2x3{}, ColorTransform{}, 0, dt);
}

TEST(ClipHolder, TheFrameIndexStopsPlaysOrFreezesTheClipTree) {
    auto file = treeFile();
    ASSERT_NE(file, nullptr);
    ClipHolder holder;
    // No clip: the index is only kept, then applied to the clip set later.
    holder.setFrameIndex(2);
    EXPECT_EQ(holder.frameIndex(), 2);
    holder.setClip(file->instantiateExport("outer"));
    MovieClip* clip = holder.getClip();
    ASSERT_NE(clip, nullptr);
    MovieClip* inner = clip->findMovieClip("Inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(clip->getCurrentFrame(), 2);
    EXPECT_EQ(clip->getPlayState(), MovieClip::kStopped);
    EXPECT_EQ(clip->getParent(), &holder);

    // The same index again does nothing, whatever the clip did in between.
    clip->gotoAndStop(0);
    holder.setFrameIndex(2);
    EXPECT_EQ(clip->getCurrentFrame(), 0);

    // -1: the whole tree plays forward again; a second -1 does nothing.
    inner->stop();
    holder.setFrameIndex(-1);
    EXPECT_EQ(clip->getPlayState(), MovieClip::kPlaying);
    EXPECT_EQ(inner->getPlayState(), MovieClip::kPlaying);
    inner->stop();
    holder.setFrameIndex(-1);
    EXPECT_EQ(inner->getPlayState(), MovieClip::kStopped);

    // At or past the frame count: the tree freezes where it stands, timers at 0.
    clip->resumeForwardRecursive();
    holder.setFrameIndex(4);
    EXPECT_EQ(clip->getPlayState(), MovieClip::kStopped);
    EXPECT_EQ(inner->getPlayState(), MovieClip::kStopped);
    EXPECT_EQ(clip->getFrameTimer(), 0.0f);
}

// A frame within the clip is shown with the whole tree stopped: the clips below stop too, timers at 0.
TEST(ClipHolder, AChosenFrameStopsTheClipsBelowToo) {
    auto file = treeFile();
    ASSERT_NE(file, nullptr);
    ClipHolder holder;
    holder.setClip(file->instantiateExport("outer"));
    MovieClip* clip = holder.getClip();
    ASSERT_NE(clip, nullptr);
    MovieClip* inner = clip->findMovieClip("Inner");
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(inner->getPlayState(), MovieClip::kPlaying);
    step(*clip, 0.01f);
    holder.setFrameIndex(1);
    EXPECT_EQ(clip->getCurrentFrame(), 1);
    EXPECT_EQ(clip->getPlayState(), MovieClip::kStopped);
    inner = clip->findMovieClip("Inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getPlayState(), MovieClip::kStopped);
    EXPECT_EQ(inner->getFrameTimer(), 0.0f);
    // Drawn on, the stopped tree stays on its frames.
    const int innerFrame = inner->getCurrentFrame();
    step(*clip, 0.5f);
    EXPECT_EQ(clip->getCurrentFrame(), 1);
    EXPECT_EQ(inner->getCurrentFrame(), innerFrame);
}

TEST(ClipHolder, ResumingLeavesAPlayingClipsTimerButDescendsIntoItsChildren) {
    auto file = treeFile();
    ASSERT_NE(file, nullptr);
    auto clip = file->instantiateExport("outer");
    ASSERT_NE(clip, nullptr);
    MovieClip* inner = clip->findMovieClip("Inner");
    ASSERT_NE(inner, nullptr);
    step(*clip, 0.01f); // under a frame: the timer runs
    const float timer = clip->getFrameTimer();
    ASSERT_GT(timer, 0.0f);
    inner->stop();
    clip->resumeForwardRecursive();
    EXPECT_EQ(clip->getFrameTimer(), timer);
    EXPECT_EQ(inner->getPlayState(), MovieClip::kPlaying);
    EXPECT_EQ(inner->getFrameTimer(), 0.0f);
}

TEST(ClipHolder, ReplacingTheClipDropsTheOldOneAndItsFrameTextures) {
    auto file = treeFile();
    ClipHolder holder;
    holder.setClip(file->instantiateExport("outer"));
    holder.frameTextures().resize(3);
    holder.setClip(file->instantiateExport("outer"));
    EXPECT_TRUE(holder.frameTextures().empty());
    EXPECT_EQ(holder.getNumChildren(), 1);
    holder.setClip(nullptr);
    EXPECT_EQ(holder.getNumChildren(), 0);
    holder.setFrameIndex(1); // no clip: kept only
    EXPECT_EQ(holder.frameIndex(), 1);
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(ClipHolder, AShownClipStaysItsOwnersAndTakesTheKeptFrameIndex) {
    auto file = treeFile();
    ASSERT_NE(file, nullptr);
    std::unique_ptr<MovieClip> kept = file->instantiateExport("outer");
    ASSERT_NE(kept, nullptr);
    ClipHolder holder(4, 4);
    EXPECT_EQ(holder.textureWidth(), 4);
    holder.setFrameIndex(1);
    holder.showClip(kept.get());
    EXPECT_EQ(holder.getClip(), kept.get());
    EXPECT_EQ(kept->getCurrentFrame(), 1);
    EXPECT_EQ(kept->getPlayState(), MovieClip::kStopped);
    // Not adopted: it stays out of the holder's children, and letting it go leaves it whole.
    EXPECT_EQ(kept->getParent(), nullptr);
    holder.showClip(nullptr);
    EXPECT_EQ(holder.getClip(), nullptr);
    holder.setFrameIndex(3);
    EXPECT_EQ(kept->getCurrentFrame(), 1);
    kept->gotoAndStop(2);
    EXPECT_EQ(kept->getCurrentFrame(), 2);
    // An owned clip set after a shown one replaces it, and a shown one after an owned one deletes that.
    holder.showClip(kept.get());
    holder.setClip(file->instantiateExport("outer"));
    EXPECT_NE(holder.getClip(), kept.get());
    holder.showClip(kept.get());
    EXPECT_EQ(holder.getClip(), kept.get());
}

TEST(ClipHolder, RenderingNeedsAClipAndARenderer) {
    auto file = treeFile();
    ASSERT_NE(file, nullptr);
    ClipHolder holder(32, 32);
    EXPECT_FALSE(holder.render(0, nullptr, 0.1f)); // no clip
    std::unique_ptr<MovieClip> kept = file->instantiateExport("outer");
    holder.showClip(kept.get());
    pushCurrentBatchRenderer(nullptr);
    EXPECT_FALSE(holder.render(ClipHolder::kRenderStill, nullptr, 0.0f)); // nothing to draw with
    popCurrentBatchRenderer();
    EXPECT_EQ(holder.renderCount(), 0);
    EXPECT_EQ(holder.texture().texture, nullptr);
}

} // namespace
} // namespace ql::test
