/*
 * Steps a CrossfadeImage by hand through update(dt) and checks its state, child count and alphas.
 * The slot finds its files through the VirtualFileSystem singleton, which the fixture points at a
 * temporary directory, so writing a file there is what makes an image available. A load then runs
 * from kLoading through kFading to kIdle.
 */
#include <gtest/gtest.h>

#include <memory>

#include "TestSupport.h"
#include "files/VirtualFileSystem.h"
#include "ui/CrossfadeImage.h"
#include "ui/MovieClip.h"

namespace ql::test {
namespace {

class CrossfadeImageTest : public ::testing::Test {
protected:
    void SetUp() override { VirtualFileSystem::instance()->setPrimary(dir.path()); }
    void TearDown() override { VirtualFileSystem::instance()->reset(); }
    TempDir dir;
};

TEST_F(CrossfadeImageTest, ThePlaceholderStaysUntilTheFileComesThenTheImageFadesIn) {
    CrossfadeImage slot(MovieClip::createEmpty(), String("avatar.png"), 2);
    ASSERT_NE(slot.placeholder(), nullptr);
    EXPECT_EQ(slot.getNumChildren(), 1);
    // The countdown first, then frames without the file: the placeholder stays, nothing fades.
    for (int frame = 0; frame < 6; ++frame) {
        slot.update(0.1f);
        EXPECT_EQ(slot.state(), CrossfadeImage::kLoading) << frame;
        EXPECT_NE(slot.placeholder(), nullptr);
        EXPECT_EQ(slot.image(), nullptr);
    }
    ASSERT_TRUE(writeFile(dir.file("avatar.png"), "not decoded here"));
    slot.update(0.1f);
    EXPECT_EQ(slot.placeholder(), nullptr) << "the placeholder went when the file came";
    ASSERT_NE(slot.image(), nullptr);
    EXPECT_EQ(slot.state(), CrossfadeImage::kFading);
    // The update that finds the file adds none of its own 0.1 s to the fade, so the next 0.3 s
    // lands at 0.3 / 0.6 = 0.5.
    EXPECT_FLOAT_EQ(slot.image()->getAlpha(), 0.0f);
    // Half-way (0.3 of 0.6 s) the image is half shown; at 0.6 s the fade ends.
    slot.update(0.3f);
    EXPECT_NEAR(slot.image()->getAlpha(), 0.5f, 0.01f);
    slot.update(0.3f);
    EXPECT_EQ(slot.state(), CrossfadeImage::kIdle);
    EXPECT_NEAR(slot.image()->getAlpha(), 1.0f, 0.01f);
    EXPECT_EQ(slot.getNumChildren(), 1);
}

TEST_F(CrossfadeImageTest, ASecondFileFadesTheFirstImageOutAndDeletesIt) {
    ASSERT_TRUE(writeFile(dir.file("first.png"), "1"));
    ASSERT_TRUE(writeFile(dir.file("second.png"), "2"));
    CrossfadeImage slot(nullptr, String("first.png"));
    // The zero step picks the file up and starts the fade; the 1.0 s step then runs past its 0.6 s
    // end.
    slot.update(0.0f);
    slot.update(1.0f);
    ASSERT_EQ(slot.state(), CrossfadeImage::kIdle);
    const DisplayObject* first = slot.image();
    slot.load(String("second.png"));
    slot.update(0.0f);
    ASSERT_EQ(slot.previousImage(), first);
    // 0.15 / 0.6 = 0.25: the new image gains what the old one loses.
    slot.update(0.15f);
    EXPECT_NEAR(slot.previousImage()->getAlpha(), 0.75f, 0.01f);
    EXPECT_NEAR(slot.image()->getAlpha(), 0.25f, 0.01f);
    EXPECT_EQ(slot.getNumChildren(), 2);
    // 0.15 + 0.6 s is past the end, so the old image is deleted and the pointer in first must not
    // be followed from here on.
    slot.update(0.6f);
    EXPECT_EQ(slot.previousImage(), nullptr);
    EXPECT_EQ(slot.getNumChildren(), 1);
}

TEST_F(CrossfadeImageTest, AnEmptyPathLoadsNothing) {
    CrossfadeImage slot(MovieClip::createEmpty(), String());
    slot.update(1.0f);
    EXPECT_EQ(slot.state(), CrossfadeImage::kIdle);
    EXPECT_NE(slot.placeholder(), nullptr);
}

} // namespace
} // namespace ql::test
