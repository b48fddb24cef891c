/*
 * Checks where ImageShape looks for its picture, when it loads it and what it tells its listener.
 * The fixture makes a temporary directory the primary root of the VirtualFileSystem and puts one
 * real PNG there. A shape tries to load during construction; if the file is absent it stays
 * pending until fileArrived finds it. The file system and the DirectoryRegistry are shared by the
 * process, so TearDown resets what the tests changed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "TinyPng.h"
#include "core/Log.h"
#include "files/DirectoryRegistry.h"
#include "files/VirtualFileSystem.h"
#include "ui/ImageShape.h"

namespace ql::test {
namespace {

// Keeps every report, so an empty list proves silence and the length reveals a repeated call.
struct ImageShapeReady : IImageShapeListener {
    std::vector<std::pair<int, int>> sizes;
    void onImageReady(ImageShape&, int width, int height) override { sizes.emplace_back(width, height); }
};

std::string imageShapePng(uint32_t width, uint32_t height) {
    const std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 200);
    const std::vector<uint8_t> png = makePng(width, height, 4, pixels);
    // Built from a range, so zero bytes inside the PNG do not cut it short.
    return std::string(png.begin(), png.end());
}

class ImageShapeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.file("textures"));
        std::filesystem::create_directories(dir.file("groups/3"));
        ASSERT_TRUE(ql::test::writeFile(dir.file("textures/ready.png"), imageShapePng(12, 6)));
        VirtualFileSystem::instance()->setPrimary(dir.path());
    }
    void TearDown() override {
        VirtualFileSystem::instance()->reset();
        // Runs for every test, including those that never registered id 3 or have already removed
        // it.
        DirectoryRegistry::instance().removeDirectory(3);
    }
    TempDir dir;
    ImageShapeReady ready;
};

TEST(ImageShapePath, PartsJoinWithOneSeparator) {
    struct Case {
        const char* first;
        const char* second;
        const char* joined;
    };
    // An empty first part adds no leading slash, and one that already ends in a slash does not get
    // a second.
    const Case cases[] = {{"", "a.png", "a.png"},                  {"textures", "a.png", "textures/a.png"},
                          {"textures/", "a.png", "textures/a.png"}, {"a/b", "c/d.png", "a/b/c/d.png"}};
    for (const Case& c : cases) {
        EXPECT_STREQ(joinImagePath(String(c.first), String(c.second)).c_str(), c.joined) << c.first << " + " << c.second;
    }
}

TEST_F(ImageShapeTest, AShippedImageThatIsThereIsShownAtOnceAndItsSizeTold) {
    ImageShape shape(String("ready.png"), &ready, false, -1, nullptr, 42);
    EXPECT_STREQ(shape.fullPath().c_str(), "textures/ready.png");
    EXPECT_FALSE(shape.isPending());
    EXPECT_EQ(shape.value(), 42);
    // Nothing was called after the constructor, so the listener was told from inside it and must
    // be ready before the shape is made.
    EXPECT_EQ(ready.sizes, (std::vector<std::pair<int, int>>{{12, 6}}));
    ASSERT_EQ(shape.getItemCount(), 1);
    EXPECT_FLOAT_EQ(shape.items().front().rect.right, 12.0f);
    EXPECT_FLOAT_EQ(shape.items().front().rect.bottom, 6.0f);
    EXPECT_FALSE(shape.fileArrived()); // not pending: nothing to do
    EXPECT_EQ(ready.sizes.size(), 1u);
}

TEST_F(ImageShapeTest, AnImageNotThereYetWaitsAndLoadsWhenItsFileArrives) {
    ImageShape shape(String("later.png"), &ready, false, -1, nullptr, 0);
    EXPECT_TRUE(shape.isPending());
    EXPECT_TRUE(ready.sizes.empty());
    // The call carries no file name; the shape looks for its own file again and returns true only
    // once it could load it.
    EXPECT_FALSE(shape.fileArrived()); // another file arrived: still waiting
    ASSERT_TRUE(ql::test::writeFile(dir.file("textures/later.png"), imageShapePng(4, 8)));
    EXPECT_TRUE(shape.fileArrived());
    EXPECT_FALSE(shape.isPending());
    EXPECT_EQ(ready.sizes, (std::vector<std::pair<int, int>>{{4, 8}}));
}

TEST_F(ImageShapeTest, DownloadedImagesTakeTheirPathFromTheDownloadsAndAMissingIdIsReported) {
    ASSERT_TRUE(ql::test::writeFile(dir.file("groups/3/pic.png"), imageShapePng(2, 2)));
    // The id chooses the directory and the file argument the name within it, so "ignored.png"
    // plays no part in the path.
    DirectoryRegistry::instance().setDirectory(3, String("groups/3"));
    const String file("pic.png");
    ImageShape shape(String("ignored.png"), &ready, true, 3, &file, 0);
    EXPECT_STREQ(shape.fullPath().c_str(), "groups/3/pic.png");
    EXPECT_EQ(ready.sizes, (std::vector<std::pair<int, int>>{{2, 2}}));
    // The error count is global and keeps rising, so only the difference is compared.
    const int errors = getErrorCount();
    ImageShape missing(String("pic.png"), &ready, true, -1, nullptr, 0);
    EXPECT_EQ(getErrorCount(), errors + 1);
    EXPECT_TRUE(missing.isPending());
    DirectoryRegistry::instance().removeDirectory(3);
    ImageShape unplaced(String("pic.png"), &ready, true, 3, nullptr, 0); // no directory for the id: it waits
    EXPECT_TRUE(unplaced.fullPath().isEmpty());
    EXPECT_TRUE(unplaced.isPending());
    EXPECT_EQ(ready.sizes.size(), 1u);
}

TEST_F(ImageShapeTest, AFileThatIsNotAnImageLeavesTheShapeEmptyAndSilent) {
    // The PNG signature followed by junk: the file is found but cannot be decoded. The shape
    // therefore stops waiting, tells nobody, and keeps an item of width 0.
    ASSERT_TRUE(ql::test::writeFile(dir.file("textures/broken.png"), std::string("\x89PNG\r\n\x1a\n garbage", 17)));
    ImageShape shape(String("broken.png"), &ready, false, -1, nullptr, 0);
    EXPECT_FALSE(shape.isPending());
    EXPECT_TRUE(ready.sizes.empty());
    EXPECT_FLOAT_EQ(shape.items().front().rect.right, 0.0f);
}

} // namespace
} // namespace ql::test
