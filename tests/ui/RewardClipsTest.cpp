/*
 * Creates reward clips by export name and checks where they end up, with and without a parent
 * panel. The fixture makes the content folder the primary file source, registers the clip file
 * kind and loads the reward file, in that order, before a test asks for an export. The parent
 * panel is not taken from that file: a helper writes a small clip file in memory, with two
 * placeholders at known positions, and instantiates it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "LogCapture.h"
#include "TestSupport.h"
#include "ui/RewardClips.h"
#include "data/ResourceRegistry.h"
#include "files/VirtualFileSystem.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"

// Reward clips come from the exports of the shipped main clip file; with a parent they take the place of
// its numbered placeholder.

namespace ql {
namespace {

class RewardClipsTest : public ::testing::Test {
protected:
    void SetUp() override {
        VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
        registerClipFileKind();
        // A file that is already registered is not loaded a second time; TearDown unloads it
        // either way.
        ASSERT_TRUE(ResourceRegistry::instance().hasFile(kRewardClipFile) || loadResourceFileNow(kRewardClipFile));
    }
    void TearDown() override { unloadResource(kRewardClipFile); }
};

// A panel with the placeholders reward_slot_1 at (10, 20) and reward_slot_2 at (30, 40).
std::unique_ptr<MovieClip> rewardPanel(std::shared_ptr<ClipFile>& file) {
    // Both placeholders draw the same shape 1 and differ only in name and matrix. The single frame
    // pairs child 0 with the first matrix and child 1 with the second.
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 8, 8, 255, 255, 255, 255}});
    Matrix2x3 first;
    first.tx = 10;
    first.ty = 20;
    Matrix2x3 second;
    second.tx = 30;
    second.ty = 40;
    const uint16_t m1 = w.addMatrix(first);
    const uint16_t m2 = w.addMatrix(second);
    w.addTimelineFrames(10, {{1, "reward_slot_1"}, {1, "reward_slot_2"}}, {{{{0, m1, 0xFFFF}, {1, m2, 0xFFFF}}, String()}});
    w.addExport("panel", 10);
    const auto bytes = w.write();
    // The file goes out through the parameter, so the caller shares ownership of it beside the
    // panel. Callers declare it before the panel, and it is then released after the panel.
    file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("panel.qc"));
    return file != nullptr ? file->instantiateExport("panel") : nullptr;
}

TEST_F(RewardClipsTest, AClipWithoutAParentStartsOnItsFirstFrameAndAMissingExportGivesNone) {
    // The start frame -1 leaves the clip on frame 0.
    std::unique_ptr<MovieClip> clip = createClipFromExport(nullptr, 0, String("reward_item"), -1);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getExportName(), "reward_item");
    EXPECT_EQ(clip->getCurrentFrame(), 0);
    EXPECT_EQ(clip->getParent(), nullptr);
    EXPECT_EQ(createClipFromExport(nullptr, 0, String("no_such_export"), 3), nullptr);
}

TEST_F(RewardClipsTest, WithAParentTheClipTakesThePlaceOfItsNumberedPlaceholder) {
    std::shared_ptr<ClipFile> file;
    std::unique_ptr<MovieClip> panel = rewardPanel(file);
    ASSERT_NE(panel, nullptr);
    DisplayObject* first = panel->getChildByName("reward_slot_1");
    DisplayObject* second = panel->getChildByName("reward_slot_2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Read before the clip is created, since the clip is expected to take over this very index in
    // the child list.
    const int index = panel->getChildIndex(second);

    std::unique_ptr<MovieClip> clip = createClipFromExport(panel.get(), 2, String("reward_item"), -1);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getParent(), panel.get());
    EXPECT_EQ(panel->getChildIndex(clip.get()), index);
    EXPECT_FLOAT_EQ(clip->getX(), 30.0f);
    EXPECT_FLOAT_EQ(clip->getY(), 40.0f);
    EXPECT_FALSE(second->isVisible());
    EXPECT_TRUE(first->isVisible()) << "the other placeholder stays";

    // No placeholder of that number: the clip is made but not placed.
    std::unique_ptr<MovieClip> loose = createClipFromExport(panel.get(), 7, String("reward_item"), 0);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->getParent(), nullptr);
    // The unique_ptr owns the clip while the panel lists it as a child. Locals die in reverse
    // order, clip before panel, so it is detached first.
    panel->removeChild(clip.get());
}

} // namespace
} // namespace ql
