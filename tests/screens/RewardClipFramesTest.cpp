// Stopping a reward clip and every clip below it on one frame, through plain sprites as well.
#include "screens/rewards/RewardScreenOps.h"

#include <gtest/gtest.h>

#include <memory>

#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/DisplayObject.h"

namespace ql {
namespace {

// "outer": one frame holding a clip "inner" of three frames, which holds one more, "deep". (A frame change
// of a clip keeps only its timeline's children, so the container is a clip of one frame.)
std::shared_ptr<ClipFile> framesFile() {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 10, 10, 255, 255, 255, 255}});
    w.addTimeline(10, {{1, "dot"}}, 3);
    w.addTimeline(11, {{10, "deep"}}, 3);
    w.addTimeline(12, {{11, "inner"}});
    w.addExport("outer", 12);
    w.addExport("inner", 11);
    const auto bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("frames.qc"));
}

TEST(RewardClipFrames, EveryDescendantClipStopsOnTheFrameThroughPlainSprites) {
    const auto file = framesFile();
    ASSERT_NE(file, nullptr);
    std::unique_ptr<MovieClip> outer = file->instantiateExport("outer");
    ASSERT_NE(outer, nullptr);
    // A plain sprite child of the outer clip holds a clip of its own, itself holding a nested clip.
    auto holder = std::make_unique<Sprite>();
    std::unique_ptr<MovieClip> held = file->instantiateExport("inner");
    ASSERT_NE(held, nullptr);
    holder->addChild(held.get());
    outer->addChild(holder.get());
    MovieClip* inner = outer->findMovieClip("inner");
    ASSERT_NE(inner, nullptr);

    gotoAndStopRecursive(*outer, 2);
    EXPECT_EQ(inner->getCurrentFrame(), 2);
    EXPECT_EQ(inner->findMovieClip("deep")->getCurrentFrame(), 2);
    EXPECT_EQ(held->getCurrentFrame(), 2) << "a clip inside a plain sprite child";
    EXPECT_EQ(held->findMovieClip("deep")->getCurrentFrame(), 2) << "a clip below that one";

    outer->removeChild(holder.get());
    holder->removeChild(held.get());
}

} // namespace
} // namespace ql
