/*
 * Checks who deletes the children handed to a set of display widgets, and what the widgets show,
 * keep and count meanwhile. The lifetime tests pass in children whose destructors append a letter
 * to a shared string, so that string spells the order of deletion; inner scopes end a widget's
 * life before the string is read. The clip tests build small clip files with ClipFileWriter and
 * register or load them before a widget or lookup needs them. The remaining tests compare places,
 * bounds and matrices with numbers worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "TestSupport.h"
#include "data/ResourceRegistry.h"
#include "files/VirtualFileSystem.h"
#include "ui/ClipExportPool.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/DrawContext.h"
#include "ui/MovieClip.h"
#include "ui/OwnedWidgets.h"
#include "ui/Stage.h"
#include "ui/TextField.h"
#include "ui/WidgetSprites.h"
#include "ui/Panel.h"
#include "ui/Popup.h"
#include "ui/PopupParts.h"

namespace ql::test {
namespace {

// A child that notes when it goes.
struct OwnedWidgetsTestChild : Sprite {
    // Must be set before the child is destroyed, because the destructor writes through it without
    // a check. The string has to outlive the child.
    std::string* log = nullptr;
    char name = '?';
    ~OwnedWidgetsTestChild() override { *log += name; }
};

std::unique_ptr<OwnedWidgetsTestChild> ownedWidgetsTestChild(std::string& log, char name) {
    auto child = std::make_unique<OwnedWidgetsTestChild>();
    child->log = &log;
    child->name = name;
    return child;
}

TEST(OwnedListWidget, DeletesItsChildrenFromTheLastToTheFirst) {
    std::string log;
    {
        OwnedListWidget list;
        for (char name : {'a', 'b', 'c'}) list.addOwned(ownedWidgetsTestChild(log, name));
        EXPECT_EQ(list.ownedCount(), 3);
        EXPECT_EQ(list.getNumChildren(), 3);
        // A null child is refused and must not disturb the list; the destructor still meets just
        // the three real ones.
        EXPECT_EQ(list.addOwned(nullptr), nullptr);
    }
    EXPECT_EQ(log, "cba");
}

TEST(BufferedSprite, ResetReleasesEverythingAndTheScaleIsOneAgain) {
    std::string log;
    BufferedSprite sprite;
    sprite.setRecord(0, ownedWidgetsTestChild(log, 'r'));
    sprite.setRecord(2, ownedWidgetsTestChild(log, 'x')); // no such slot: dropped at once
    sprite.addToArray(1, ownedWidgetsTestChild(log, 'a'));
    sprite.addToArray(1, ownedWidgetsTestChild(log, 'b'));
    sprite.setBufferScale(2.5f);
    // The letter x is logged before reset, which proves that the refused record was deleted inside
    // setRecord and not kept for later.
    EXPECT_EQ(log, "x");
    EXPECT_EQ(sprite.getNumChildren(), 3);
    sprite.reset();
    // After the earlier x, reset deletes the record first and then the array's entries in the
    // order they were added, a before b.
    EXPECT_EQ(log, "xrab");
    EXPECT_EQ(sprite.getNumChildren(), 0);
    EXPECT_EQ(sprite.arraySize(1), 0);
    EXPECT_EQ(sprite.record(0), nullptr);
    EXPECT_FLOAT_EQ(sprite.bufferScale(), 1.0f);
}

TEST(OwnedClipSprite, ShowsItsNewestClipAndKeepsTheOthers) {
    OwnedClipSprite sprite;
    registerPopupParts();
    MovieClip* first = sprite.addClip(instantiatePanelPart(String(Popup::kPopupClipFile), String("notice_line")));
    MovieClip* second = sprite.addClip(instantiatePanelPart(String(Popup::kPopupClipFile), String("notice_line")));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(sprite.clipCount(), 2);
    EXPECT_EQ(sprite.shownClip(), second);
    EXPECT_EQ(sprite.getNumChildren(), 1);
    // The older clip has left the display tree but still counts towards clipCount, so it stays
    // alive through the sprite's own list and not through a parent.
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(second->getParent(), &sprite);
}


// A clip file with the two button styles (a title field and a badge each) and an effect clip.
std::shared_ptr<ClipFile> styleFile(const char* name) {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 40, 20, 0, 0, 255, 255}});
    w.addTextField(2, String("Title"), {0, 0, 80, 24});
    w.addShape(3, {{0, 0, 8, 8, 255, 0, 0, 255}});
    // The first number of a pair is the id of a shape or text field added above, the second the
    // child name that getChildByName later looks for.
    w.addTimeline(4, {{1, "frame"}, {2, TwoStyleGameButton::kTitleName}, {3, TwoStyleGameButton::kBadgeName}});
    w.addTimeline(5, {{1, "frame"}, {3, TwoStyleGameButton::kBadgeName}});
    w.addTimeline(6, {{1, "spark"}});
    w.addExport(TwoStyleGameButton::kTitledExport, 4);
    // Both styles export timeline 4, so the plain button also contains a title field and has to
    // hide it itself.
    w.addExport(TwoStyleGameButton::kPlainExport, 4);
    w.addExport("spark", 6);
    const std::vector<uint8_t> bytes = w.write();
    std::shared_ptr<ClipFile> file = ClipFile::fromBytes(bytes.data(), bytes.size(), String(name));
    // Registration under the given name is what lets a widget find the file from its name alone,
    // without being handed the pointer.
    registerBuiltInClipFile(String(name), file);
    return file;
}

TEST(OwnedSprites, EachDeletesWhatItOwnsWhenItGoes) {
    std::string log;
    {
        EightSlotSprite slots;
        // The children are named 0 to 7 after their slots, so a letter in the log tells which slot
        // was emptied.
        for (int i = 0; i < EightSlotSprite::kSlotCount; ++i) slots.setSlot(i, ownedWidgetsTestChild(log, static_cast<char>('0' + i)));
        EXPECT_EQ(slots.setSlot(8, ownedWidgetsTestChild(log, 'x')), nullptr); // no such slot: gone at once
        slots.setSlot(3, ownedWidgetsTestChild(log, 'n'));                    // the old slot 3 goes
        slots.setExtra(ownedWidgetsTestChild(log, 'e'));
        EXPECT_EQ(log, "x3");
        // Eight slots plus the extra make nine; replacing slot 3 leaves the count unchanged.
        EXPECT_EQ(slots.getNumChildren(), 9);
    }
    EXPECT_EQ(log.size(), 2u + 9u);
    // The search starts at index 2 to skip the x and 3 logged earlier. It asks that each survivor
    // was deleted but leaves their order open.
    for (char name : std::string("0124567ne")) EXPECT_NE(log.find(name, 2), std::string::npos) << name;

    log.clear();
    {
        TwoStyleGameButton button(String("missing.qc"), true); // no clip: still a button that keeps objects
        for (int i = 0; i < TwoStyleGameButton::kOwnedCount; ++i) button.keep(i, ownedWidgetsTestChild(log, 'k'));
        // The kept objects have the indices 0 to 4, so 5 is the first one out of range and its
        // object is deleted on the spot.
        button.keep(5, ownedWidgetsTestChild(log, 'x'));
        EXPECT_EQ(log, "x");
        EXPECT_EQ(button.getNumChildren(), 0); // kept, not shown
    }
    EXPECT_EQ(log, "xkkkkk");

    log.clear();
    {
        ClipObjectHolder holder;
        holder.setObject(ownedWidgetsTestChild(log, 'a'));
        holder.setObject(ownedWidgetsTestChild(log, 'b')); // the object before goes
        EXPECT_EQ(log, "a");
        EXPECT_EQ(holder.getNumChildren(), 0); // kept, not shown
        EXPECT_EQ(holder.setClip(nullptr), nullptr);
    }
    // Letter b appears when the holder goes, so passing a null clip in between did not release the
    // kept object.
    EXPECT_EQ(log, "ab");
}

TEST(ClipListSprite, DeletesBothListsAndPutsItsScaleBackToOneAndAHalf) {
    auto file = styleFile("test/clip_lists.qc");
    ClipListSprite sprite;
    EXPECT_FLOAT_EQ(sprite.listScale(), 1.5f);
    sprite.addClip(0, file->instantiateExport("spark"));
    sprite.addClip(1, file->instantiateExport("spark"));
    sprite.addClip(1, file->instantiateExport("spark"));
    EXPECT_EQ(sprite.addClip(2, file->instantiateExport("spark")), nullptr);
    EXPECT_EQ(sprite.clipCount(0), 1);
    EXPECT_EQ(sprite.clipCount(1), 2);
    EXPECT_EQ(sprite.getNumChildren(), 3);
    // A value other than the default is set first, otherwise clear could leave the scale alone and
    // the check below would still pass.
    sprite.setListScale(0.5f);
    sprite.clear();
    EXPECT_EQ(sprite.getNumChildren(), 0);
    EXPECT_EQ(sprite.clipCount(1), 0);
    EXPECT_FLOAT_EQ(sprite.listScale(), 1.5f);
}

TEST(ObjectListHolder, GoingDeletesItsObjectsAndEmptiesTheClipPools) {
    TempDir dir;
    VirtualFileSystem::instance()->setPrimary(dir.path());
    registerClipFileKind();
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 8, 8, 255, 0, 0, 255}});
    w.addTimeline(2, {{1, "dot"}});
    w.addExport("spark", 2);
    // This test goes through a real file on disk, unlike the built-in ones: the primary folder and
    // the clip file kind are set up first, then the file is written, then loaded by name.
    ASSERT_TRUE(w.writeToFile(String(dir.file("object_list.qc").c_str())));
    ASSERT_TRUE(loadNowAndWait("object_list.qc"));
    ClipFile* file = findClipFile("object_list.qc");
    ASSERT_NE(file, nullptr);
    bool created = false;
    // Handing an acquired clip back leaves the file with a pool. The check after it makes sure a
    // pool exists beforehand, so finding none at the end means something.
    file->releaseExport("spark", file->acquireExport("spark", created));
    ASSERT_NE(file->exportPool(), nullptr);
    std::string log;
    {
        ObjectListHolder holder;
        holder.addObject(ownedWidgetsTestChild(log, 'a'));
        holder.addObject(ownedWidgetsTestChild(log, 'b'));
        EXPECT_EQ(holder.addObject(nullptr), nullptr);
        // The refused null changes neither the number of changes nor the last count.
        EXPECT_EQ(holder.changeCount(), 2);
        EXPECT_EQ(holder.lastCount(), 2);
        EXPECT_EQ(holder.getNumChildren(), 2);
    }
    // This holder deletes from first to last, the reverse of OwnedListWidget.
    EXPECT_EQ(log, "ab");
    EXPECT_EQ(file->exportPool(), nullptr) << "the loaded files let go of the clips they kept";
}

TEST(SecondaryStageRoot, EveryObjectUnderItAnswersItsOwnStage) {
    Stage main;
    Stage second;
    Sprite onMain;
    main.root().addChild(&onMain);
    // Declared outside the scope so that it outlives the root, and its parent pointer can be read
    // after the root is gone.
    Sprite leaf;
    {
        SecondaryStageRoot root(&second);
        Sprite middle;
        root.addChild(&middle);
        middle.addChild(&leaf);
        EXPECT_EQ(leaf.getStage(), &second);
        EXPECT_EQ(onMain.getStage(), &main);
        middle.removeChild(&leaf);
        // Once detached, the leaf has no root above it to ask and answers null, not the main
        // stage.
        EXPECT_EQ(leaf.getStage(), nullptr);
        root.addChild(&leaf);
    }
    EXPECT_EQ(leaf.getParent(), nullptr) << "the root lets go of its children";
    EXPECT_EQ(leaf.getStage(), nullptr);
    // The sprite is a local declared after the stage and so is destroyed before it; it leaves the
    // tree while both still exist.
    main.root().removeChild(&onMain);
}

TEST(TwoStyleGameButton, ThePlainStyleHidesItsTitleAndBothHideTheBadge) {
    styleFile("test/two_style.qc");
    for (bool titled : {true, false}) {
        TwoStyleGameButton button(String("test/two_style.qc"), titled);
        ASSERT_NE(button.getOwnerClip(), nullptr) << titled;
        DisplayObject* title = button.getOwnerClip()->getChildByName(TwoStyleGameButton::kTitleName);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->isVisible(), titled);
        EXPECT_FALSE(button.getOwnerClip()->getChildByName(TwoStyleGameButton::kBadgeName)->isVisible());
        // The size comes from the text field's 80 by 24 rectangle and is the same when the title
        // is hidden.
        EXPECT_FLOAT_EQ(button.titleWidth(), 80.0f);
        EXPECT_FLOAT_EQ(button.titleHeight(), 24.0f);
    }
}

TEST(PositionedButton, HasNoPlaceUntilOneIsGiven) {
    PositionedButton button;
    EXPECT_FALSE(button.isPlaced());
    // An unplaced button holds this far-off value, which keeps a real place at 0, 0
    // distinguishable from having none.
    EXPECT_FLOAT_EQ(button.placedX(), -1e9f);
    EXPECT_TRUE(button.note().isEmpty());
    button.placeAt(0.0f, 0.0f); // the origin is a place
    EXPECT_TRUE(button.isPlaced());
    button.placeAt(12.0f, 30.0f);
    EXPECT_FLOAT_EQ(button.getX(), 12.0f);
    EXPECT_FLOAT_EQ(button.getY(), 30.0f);
}

TEST(MarkerSprite, DrawsItsMarkerOnlyWithASizeAndAColour) {
    struct Case {
        float size;
        float alpha;
        bool drawn;
    };
    for (const Case& c : {Case{10.0f, 1.0f, true}, Case{0.0f, 1.0f, false}, Case{10.0f, 0.0f, false}}) {
        MarkerSprite marker;
        marker.setPosition(50.0f, 20.0f);
        marker.setMarker(c.size, {1, 0, 0, c.alpha});
        DrawContext measure;
        // In measuring mode the draw reports its bounds in the context, so the test can tell
        // whether something was drawn without a renderer.
        measure.measuring = true;
        marker.draw(measure, Matrix2x3{}, ColorTransform{}, 0, 0.0f);
        EXPECT_EQ(measure.measuredAny, c.drawn) << c.size << " " << c.alpha;
        if (c.drawn) {
            // The marker is centred on its position: half of size 10 is 5, giving a left edge of
            // 50 - 5 = 45 and a bottom edge of 20 + 5 = 25.
            EXPECT_FLOAT_EQ(measure.measured.left, 45.0f);
            EXPECT_FLOAT_EQ(measure.measured.bottom, 25.0f);
        }
    }
}

TEST(RotatedClipSprite, StandsAtItsSpotLiftedByItsHeightWithItsClipTurned) {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 10, 10, 255, 255, 0, 255}});
    w.addTimeline(2, {{1, "glow"}});
    w.addExport("trail", 2);
    const std::vector<uint8_t> bytes = w.write();
    // The file must be registered under the class's own file name before a sprite is built, since
    // the constructor receives just the export name.
    registerBuiltInClipFile(String(RotatedClipSprite::kClipFile),
                            ClipFile::fromBytes(bytes.data(), bytes.size(), String(RotatedClipSprite::kClipFile)));
    Sprite arena;
    auto sprite = std::make_unique<RotatedClipSprite>(100, 60, 15, 90.0f, 3, &arena, String("trail"));
    EXPECT_EQ(sprite->getParent(), &arena);
    EXPECT_FLOAT_EQ(sprite->getX(), 100.0f);
    // The height is taken off the y of the spot, 60 - 15 = 45, while spotY still answers the 60
    // passed in.
    EXPECT_FLOAT_EQ(sprite->getY(), 45.0f);
    EXPECT_EQ(sprite->spotX(), 100);
    EXPECT_EQ(sprite->spotY(), 60);
    EXPECT_FLOAT_EQ(sprite->depth(), 7.0f);
    ASSERT_NE(sprite->clip(), nullptr);
    // For a quarter turn the matrix holds the sine in b and the cosine in a, so 90 degrees gives 1
    // and 0.
    EXPECT_NEAR(sprite->clip()->getMatrix().b, 1.0f, 1e-5f);
    EXPECT_NEAR(sprite->clip()->getMatrix().a, 0.0f, 1e-5f);
    // Destroying the sprite also takes it out of the arena, which is a plain parent here and does
    // not own it.
    sprite.reset();
    EXPECT_EQ(arena.getNumChildren(), 0);

    // A missing parent and an unknown export are both accepted; the sprite exists without a clip.
    RotatedClipSprite empty(0, 0, 0, 0.0f, 0, nullptr, String("no_such_export"));
    EXPECT_EQ(empty.clip(), nullptr);
}

} // namespace
} // namespace ql::test
