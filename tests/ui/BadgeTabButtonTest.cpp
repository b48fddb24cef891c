/*
 * Checks a tab button that carries a count badge: when the badge is visible, which labelled frame
 * it takes, and where it sits as its tab is checked or unchecked in a group. The tests build their
 * tabs through one helper and then drive them with setCount, showBadge, selectButton and press.
 * The fixture installs a font before any tab is made and takes the font manager and glyph cache
 * down afterwards.
 */
#include <gtest/gtest.h>

#include "UiTestFont.h"

#include <memory>
#include <string>

#include "text/FontManager.h"
#include "text/GlyphCache.h"
#include "ui/BadgeTabButton.h"
#include "ui/CheckButton.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

class BadgeTabButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveUiTestFont()) {
            GTEST_SKIP() << "DejaVu Sans is not installed";
        }
        ASSERT_TRUE(installUiTestFont());
        // Set last, because gtest runs TearDown even after a skip or a failed assertion in SetUp;
        // the shared font objects are then destroyed only if they were installed.
        ready = true;
    }
    void TearDown() override {
        if (ready) {
            FontManager::destroy();
            GlyphCache::destroy();
        }
    }

    // The layout numbers are the badge's x while unchecked (40), its x while checked (52) and its
    // scale (0.8). A null group gives a tab that stands alone.
    static std::unique_ptr<BadgeTabButton> makeTab(TabGroup* group) {
        auto tab = std::make_unique<BadgeTabButton>(group);
        tab->setup(makeBadgeTabClip());
        tab->setBadgeLayout(40.0f, 52.0f, 0.8f);
        return tab;
    }

    static std::string fieldText(MovieClip& clip, const char* name) {
        DisplayObject* child = clip.getChildByName(name);
        return child != nullptr && child->isTextField() ? static_cast<TextField*>(child)->getText().c_str() : "<none>";
    }

    bool ready = false;
};

TEST_F(BadgeTabButtonTest, TheBadgeShowsWhileCountingOrHighlightedInTheMatchingLook) {
    struct Case {
        int count;
        bool highlight;
        bool visible;
        const char* look;
    };
    // A highlight shows the badge even at 0, where its text reads "0". A count of -2 is kept and
    // written as "-2", but the badge stays hidden.
    const Case cases[] = {{3, false, true, "plain"}, {0, true, true, "highlight"}, {12, true, true, "highlight"},
                          {0, false, false, "plain"}, {-2, false, false, "plain"}};
    for (const Case& c : cases) {
        auto tab = makeTab(nullptr);
        MovieClip* badge = tab->badge();
        ASSERT_NE(badge, nullptr);
        tab->setCount(c.count, c.highlight);
        EXPECT_EQ(tab->count(), c.count);
        EXPECT_EQ(badge->isVisible(), c.visible) << "count " << c.count << " highlight " << c.highlight;
        EXPECT_EQ(badge->getCurrentFrame(), badge->getFrameIndexByLabel(c.look)) << "count " << c.count;
        EXPECT_EQ(fieldText(*badge, "count"), std::to_string(c.count));
        // No texts loaded: the keys stand for the two texts.
        EXPECT_EQ(fieldText(*badge, "badge_title"), "TID_BADGE_TAB_NEW");
        EXPECT_EQ(fieldText(*badge, "badge_note"), "TID_BADGE_TAB_NOTE");
        if (c.visible) {
            EXPECT_FLOAT_EQ(badge->getMatrix().a, 0.8f);
        }
    }
}

TEST_F(BadgeTabButtonTest, AShownBadgeHidesOnceItsCountIsGoneAndShowsAgainForANewOne) {
    auto tab = makeTab(nullptr);
    MovieClip* badge = tab->badge();
    ASSERT_NE(badge, nullptr);
    // Before the first setCount the state is kBadgeNone, which differs from kBadgeHidden: that one
    // is reached only after the badge has been shown.
    EXPECT_EQ(tab->badgeState(), BadgeTabButton::kBadgeNone);
    tab->setCount(2, false);
    EXPECT_EQ(tab->badgeState(), BadgeTabButton::kBadgeShown);
    tab->setCount(0, false);
    EXPECT_EQ(tab->badgeState(), BadgeTabButton::kBadgeHidden);
    EXPECT_FALSE(badge->isVisible());
    tab->showBadge(false); // already hidden: stays so
    EXPECT_EQ(tab->badgeState(), BadgeTabButton::kBadgeHidden);
    tab->setCount(5, false);
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(tab->badgeState(), BadgeTabButton::kBadgeShown);
}

TEST_F(BadgeTabButtonTest, TheBadgeMovesWithTheTabsCheckedStateInItsGroup) {
    TabGroup group;
    auto first = makeTab(&group);
    auto second = makeTab(&group);
    first->setCount(1, false);
    second->setCount(4, true);
    group.selectButton(first.get());
    EXPECT_FLOAT_EQ(first->badge()->getX(), 52.0f);
    EXPECT_FLOAT_EQ(second->badge()->getX(), 40.0f);
    // One press moves both badges: the group unchecks the first tab, whose badge goes back to 40,
    // and the second goes to 52.
    second->press(); // the player picks the second tab
    EXPECT_EQ(group.getSelectedIndex(), 1);
    EXPECT_FLOAT_EQ(first->badge()->getX(), 40.0f);
    EXPECT_FLOAT_EQ(second->badge()->getX(), 52.0f);
    EXPECT_FLOAT_EQ(second->badge()->getMatrix().a, 0.8f); // the checked frame keeps the badge's scale
    EXPECT_TRUE(second->badge()->isVisible());
}

} // namespace
} // namespace ql::test
