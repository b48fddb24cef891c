#include <gtest/gtest.h>

#include <string>

#include "ui/MovieClip.h"
#include "ui/OwnedWidgets.h"
#include "ui/Panel.h"
#include "ui/Popup.h"
#include "ui/PopupParts.h"

namespace ql::test {
namespace {

// A child that notes when it goes.
struct OwnedWidgetsTestChild : Sprite {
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
    EXPECT_EQ(log, "x");
    EXPECT_EQ(sprite.getNumChildren(), 3);
    sprite.reset();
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
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(second->getParent(), &sprite);
}

} // namespace
} // namespace ql::test
