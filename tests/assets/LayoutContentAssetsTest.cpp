/*
 * Checks how a path in a layout document leads to an asset, which assets ask for files to be
 * loaded, and which become display objects. The fixture fills a small database and puts a content
 * source over it; findContent() turns a path into a reference, which then goes to queueResources()
 * or createDisplay(). The source calls the fixture's maker lambda for some assets, and the counter
 * it raises shows when. The last test takes the same route through a layout container, which finds
 * the source through a global setting.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "assets/AssetDatabase.h"
#include "assets/AssetKinds.h"
#include "assets/AssetMeta.h"
#include "assets/ClipExportTable.h"
#include "assets/LayoutContentAssets.h"
#include "reflection/ResourceLoadQueue.h"
#include "render/device/GpuResource.h"
#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"
#include "TestSupport.h"
#include "ui/DisplayObject.h"
#include "ui/ShapeKinds.h"

namespace ql {
namespace {

// Keeps only the paths and ignores the other arguments. Both overloads feed one list, so a test
// does not depend on which of them is called.
struct PathQueue : ResourceLoadQueue {
    std::vector<std::string> paths;
    void add(const char* path, int32_t, int32_t, int32_t, int32_t, bool) override { paths.emplace_back(path); }
    void addPath(const String& path, int32_t, int32_t, int32_t, int32_t, bool) override {
        paths.emplace_back(path.view());
    }
};

// A tree with a clip export, a file asset, a text style (not a file kind) and a folder without a meta record.
class LayoutContentAssets : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before each test of the fixture, so registering the kinds again has to be harmless.
        registerBuiltInAssetKinds();
        // The folders on the way are created too. "ui/main" therefore exists but has no meta
        // record, which is the not-found case used below.
        auto exportNode = database.root()->createPath("ui/main/loading_screen");
        exportNode->setMeta(newAssetMeta(assetkinds::clipExport(),
                                         derivedAssetId(assetkinds::clipExport().nameHash, "ui/main.qc#loading_screen")));
        auto exported = std::make_shared<ClipExportAsset>();
        // This file name is what gets queued for loading, not the path of the node.
        exported->clipFileName = "ui/main.qc";
        exported->exportName = "loading_screen";
        exportNode->setObject(exported);

        auto fileNode = database.root()->createPath("textures/card.png");
        fileNode->setMeta(newAssetMeta(assetkinds::fileAsset(), derivedAssetId(assetkinds::fileAsset().nameHash, "card")));
        fileNode->setFilePath("textures/card.png");
        fileNode->setObject(std::make_shared<FileBackedAsset>(assetkinds::fileAsset()));

        auto styleNode = database.root()->createPath("ui/title.style");
        styleNode->setMeta(newAssetMeta(assetkinds::textStyle(), derivedAssetId(assetkinds::textStyle().nameHash, "title")));
        styleNode->setObject(std::make_shared<TextStyleAsset>());
    }

    // Declared ahead of the source, which is built on it: members are initialised in this order
    // and destroyed in reverse.
    AssetDatabase database;
    // Raised once for each call of the maker, including calls that return null.
    int made = 0;
    AssetLayoutContentSource source{database, [this](const AssetNode& node) -> std::unique_ptr<DisplayObject> {
                                        ++made;
                                        // A node without an object gets no sprite.
                                        return node.object() != nullptr ? std::make_unique<Sprite>() : nullptr;
                                    }};
};

TEST_F(LayoutContentAssets, PathsFindTheirAssetsAndOnlyExportsAndFilesQueueResources) {
    struct Case {
        const char* path;
        bool found;
        size_t queued;
    } cases[] = {{"ui/main/loading_screen", true, 1}, {"textures/card.png", true, 1}, {"ui/title.style", true, 0},
                 {"ui/main", false, 0}, {"ui/none", false, 0}};
    for (const Case& c : cases) {
        LayoutContentRef content;
        EXPECT_EQ(source.findContent(String(c.path), content), c.found) << c.path;
        // The reference has to agree with the return value: null exactly when nothing was found.
        EXPECT_EQ(content.isNull(), !c.found) << c.path;
        PathQueue queue;
        // Also called with the null reference of the paths that were not found, which must queue
        // nothing.
        source.queueResources(content, queue);
        EXPECT_EQ(queue.paths.size(), c.queued) << c.path;
    }
    LayoutContentRef exported;
    ASSERT_TRUE(source.findContent(String("ui/main/loading_screen"), exported));
    PathQueue queue;
    source.queueResources(exported, queue);
    // The export is loaded as a whole clip file, so the name of the export does not appear in the
    // queue.
    EXPECT_EQ(queue.paths, std::vector<std::string>{"ui/main.qc"});
}

// Only a clip export or a file asset becomes a display object; another kind, an unknown id or no content
// makes none. The program's maker is asked for clip exports only: a file asset shows its image itself.
TEST_F(LayoutContentAssets, OnlyExportsAndFilesAreShown) {
    struct Case {
        const char* path;
        bool shown;
        int maker;
        bool fileImage;
    } cases[] = {{"ui/main/loading_screen", true, 1, false}, {"textures/card.png", true, 0, true},
                 {"ui/title.style", false, 0, false}, {"ui/none", false, 0, false}};
    for (const Case& c : cases) {
        // Reset for every case, since the expected count is per case and not a running total.
        made = 0;
        LayoutContentRef content;
        // The result is ignored on purpose: an unknown path leaves the reference null, and
        // createDisplay() has to cope with that.
        source.findContent(String(c.path), content);
        const std::unique_ptr<DisplayObject> shown = source.createDisplay(content);
        EXPECT_EQ(shown != nullptr, c.shown) << c.path;
        EXPECT_EQ(made, c.maker) << c.path;
        // A dynamic_cast of null gives null, so the cases that show nothing come out as false
        // here.
        EXPECT_EQ(dynamic_cast<FileImageSprite*>(shown.get()) != nullptr, c.fileImage) << c.path;
    }
}

// A texture file asset shows its image at its pixel size from the element's origin, as a whole image (no
// frame of an image sheet); an element laid out over it scales it to its rectangle.
TEST_F(LayoutContentAssets, ATextureFileShowsItsImageAtItsPixelSize) {
    auto device = createNullContext();
    // The current device is global, so the old one is kept and put back at the end for the tests
    // that follow.
    auto previous = currentDevice();
    setCurrentDevice(device);
    {
        // The sprite and its image live in this inner block, so they are released before the
        // device is shut down.
        auto node = database.createTyped("textures/checker", assetkinds::textureAsset());
        // The node's path and its file are separate: the layout looks up "textures/checker", while
        // the pixels come from this file.
        node->setFilePath(test::sourcePath("content/textures/checker.png"));
        LayoutContentRef content;
        ASSERT_TRUE(source.findContent(String("textures/checker"), content));
        std::unique_ptr<DisplayObject> shown = source.createDisplay(content);
        auto* image = dynamic_cast<FileImageSprite*>(shown.get());
        ASSERT_NE(image, nullptr);
        ASSERT_NE(image->getImage(), nullptr);
        EXPECT_EQ(image->getImageIndex(), -1);
        const QuadRect bounds = image->getBounds();
        EXPECT_FLOAT_EQ(bounds.left, 0.0f);
        EXPECT_FLOAT_EQ(bounds.top, 0.0f);
        // Compared with the texture's own size, so the test does not depend on the dimensions of
        // the picture.
        EXPECT_FLOAT_EQ(bounds.right, static_cast<float>(image->getImage()->desc().width));
        EXPECT_FLOAT_EQ(bounds.bottom, static_cast<float>(image->getImage()->desc().height));
        EXPECT_EQ(made, 0);

        // A file that is no image: an empty sprite, nothing to draw.
        FileImageSprite empty(nullptr);
        EXPECT_EQ(empty.getNumChildren(), 0);
        EXPECT_EQ(made, 0);
    }
    setCurrentDevice(previous);
    device->shutdown();
}

TEST_F(LayoutContentAssets, AnElementShowsTheAssetItsDocumentNames) {
    // Sets a global pointer to a member of the fixture. It must be cleared before the test ends,
    // or it would outlive the source.
    setLayoutContentSource(&source);
    LayoutContainer box(String("box"));
    LayoutDocument d;
    // The leading 5 is the id that findElement() is given below.
    d.elements.push_back({5, 3, 10, 10, -2, {}});
    d.elements[0].contentKind = 2;
    d.elements[0].hasContentPath = true;
    d.elements[0].contentPath = String("ui/main/loading_screen");
    box.applyDocument(d);
    LayoutElement* element = box.findElement(5);
    ASSERT_NE(element, nullptr);
    // The display object is made by this call, which goes through the global source to the maker
    // once.
    element->createDisplayObject();
    EXPECT_NE(element->displayObject(), nullptr);
    EXPECT_EQ(made, 1);
    PathQueue queue;
    // The container passes the queue on for the content of its elements, which gives the same
    // single file as asking the source directly.
    box.queueContentResources(queue);
    EXPECT_EQ(queue.paths, std::vector<std::string>{"ui/main.qc"});
    setLayoutContentSource(nullptr);
}

} // namespace
} // namespace ql
