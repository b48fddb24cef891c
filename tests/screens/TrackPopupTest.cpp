// The track popup (kind 142) and its shortcut popup (kind 151) from the sample clip, in a running home,
// driven by taps on the stage: the tabs switch the pages, the first showing of the track page queues
// command 567 once and plays its scripted scroll, the hint points at the second tab, the list button
// opens the list of the tab, and the strip follows the progress record and the largest entry number.
#include "screens/home/TrackPopup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ModelPopupsFixture.h"
#include "PopupTestSupport.h"
#include "ReadyHome.h"
#include "app/ListPopup.h"
#include "app/ModeManager.h"
#include "core/Log.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/ResourceRegistry.h"
#include "data/rows/Table23Data.h"
#include "home/HomeCommands.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "home/ProgressRecord.h"
#include "home/WellKnownRows.h"
#include "screens/home/HintPointer.h"
#include "screens/home/HomeHints.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/Stage.h"

namespace ql {
namespace {

namespace tp = track_popup;
using test::ReadyHome;

constexpr int32_t kHintsOn = 1 << tp::kHintsBit;
constexpr int32_t kHintDone = 1 << tp::kDoneBit;

class TrackPopupTest : public test::PopupStage<test::ModelPopupsFixture>, protected test::OwnHomeModes {
protected:
    void SetUp() override {
        PopupStage::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        registerClipFileKind(); // as the home mode does as it enters (an earlier test may have reset the kinds)
        // A popup made by an earlier test before the kind was registered left the file's load failed.
        if (!isClipFileRegistered(String(tp::kClipFile))) {
            ResourceRegistry::instance().remove(tp::kClipFile);
        }
        registerTrackPopupKinds();
    }
    void TearDown() override {
        leaveOwnHome();
        setHintStep(kNoHintStep);
        PopupStage::TearDown();
    }
    // A running home whose configuration value 28 is `config28` (0: absent).
    HomeMode* runHome(int32_t config28, const ReadyHome::Fill& fill = nullptr,
                      const ReadyHome::PlayerFill& player = nullptr) {
        return runOwnHome(
            [config28, fill](HomeSettings& settings, HomeModel& model) {
                if (config28 != 0) {
                    settings.addConfigValue(tp::kDoneConfigId, config28);
                }
                if (fill) {
                    fill(settings, model);
                }
            },
            nullptr, 2, player);
    }
    TrackPopup& open(int tab) {
        EXPECT_TRUE(openTrackPopup(tab));
        auto* shown = dynamic_cast<TrackPopup*>(popups->findPopupByType(tp::kKind));
        EXPECT_NE(shown, nullptr);
        settle();
        return *shown;
    }
    static size_t pending(const HomeMode& home, int32_t type) {
        size_t n = 0;
        for (const auto& command : home.logic().getCommandManager().getPending()) {
            n += command->getType() == type;
        }
        return n;
    }
    static int32_t lastValue(const HomeMode& home, int32_t type) {
        int32_t value = -1;
        for (const auto& command : home.logic().getCommandManager().getPending()) {
            if (command->getType() == type) {
                value = static_cast<const SetProgressFlag28Command&>(*command).getInt(0);
            }
        }
        return value;
    }
};

// Whether the button's face stands at the label's frame.
bool atLabel(GameButton* button, const char* label) {
    MovieClip* face = button != nullptr ? button->getOwnerClip() : nullptr;
    return face != nullptr && face->getCurrentFrame() == face->getFrameIndexByLabel(label);
}

const GameData* character(const char* name) { return DataTables::getTable(16)->findByNameSilent(String(name)); }

// The player holds exactly the characters among archer and knight (their base entries) and the trophies.
void hold(HomeMode& home, const std::vector<const char*>& names, int32_t trophies = 0) {
    auto& player = const_cast<PlayerState&>(*home.player());
    for (const char* name : {"archer", "knight"}) {
        const bool held = std::find(names.begin(), names.end(), std::string(name)) != names.end();
        player.setListValue(0, findBaseTable23Row(character(name)), held ? 1 : 0, 0);
    }
    player.setListValue(0, wellKnownRow(WellKnownRow::kB), trophies, 0);
}

TEST_F(TrackPopupTest, BothKindsOpenFromTheSampleClip) {
    std::unique_ptr<Popup> made = PopupKindRegistry::instance().create(tp::kKind);
    auto* track = dynamic_cast<TrackPopup*>(made.get());
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->getPopupKind(), tp::kKind);
    EXPECT_EQ(track->tab(), 0);
    ASSERT_EQ(track->anchoredParts().size(), 11u) << "an empty entry, then anchor kinds 0 to 9";
    ASSERT_NE(track->part(1), nullptr);
    EXPECT_EQ(track->anchorText(), nullptr) << "the sample has no eighth part";
    ASSERT_EQ(track->pages().size(), 2u);
    EXPECT_EQ(track->pages()[0].get(), track->summaryPage());
    EXPECT_EQ(track->pages()[1].get(), track->trackPage());
    ASSERT_NE(track->tabStrip(), nullptr);
    EXPECT_TRUE(track->tabStrip()->isVisible());
    for (int tab : {0, 1}) {
        GameButton* button = track->tabButton(tab);
        ASSERT_NE(button, nullptr) << tab;
        ASSERT_NE(button->getOwnerClip()->findTextField(tp::kTabLabelField), nullptr);
        EXPECT_EQ(test::text(button->getOwnerClip()->findTextField(tp::kTabLabelField)->getText()),
                  test::text(localizedTextOr(tp::kTabKeys[tab], tp::kTabKeys[tab])));
        for (const char* marker : tp::kTabMarkers) {
            EXPECT_FALSE(button->getOwnerClip()->getChildByName(marker)->isVisible()) << tab << " " << marker;
        }
    }
    ASSERT_NE(track->listButton(), nullptr);
    ASSERT_NE(track->hintLabel(), nullptr);
    EXPECT_FALSE(track->hintLabel()->isVisible());
    EXPECT_FALSE(track->listHint(0)->isVisible());
    EXPECT_FALSE(track->listHint(0)->isInteractive());
    EXPECT_FALSE(track->listHint(1)->isVisible());
    EXPECT_FALSE(track->listHint(1)->isInteractive());
    EXPECT_NE(track->trackPage()->scroll(), nullptr);
    EXPECT_TRUE(track->homeShowsBadges());
    EXPECT_TRUE(track->homeUsesAltSideStart());
    EXPECT_FALSE(track->homeShowsGroupArea());
    EXPECT_TRUE(track->updateHomeHint(false, 0.0f)) << "the home keeps the popup's pointer";

    std::unique_ptr<Popup> shortcut = PopupKindRegistry::instance().create(track_shortcut::kKind);
    auto* made151 = dynamic_cast<TrackShortcutPopup*>(shortcut.get());
    ASSERT_NE(made151, nullptr);
    EXPECT_NE(made151->shortcutButton(), nullptr);
    for (int index = 0; index < 8; ++index) {
        EXPECT_EQ(made151->allowsHomeElement(index), index == track_shortcut::kSideBadge) << index;
    }
    EXPECT_TRUE(made151->homeShowsBadges());
    EXPECT_FALSE(made151->homeShowsGroupArea());
}

// The content widget is lifted on top of the popup's clip, above what the clip holds after it (the
// sample's shadow), and keeps its clip.
TEST_F(TrackPopupTest, TheContentStandsOnTopOfThePopupClip) {
    std::unique_ptr<Popup> made = PopupKindRegistry::instance().create(tp::kKind);
    ASSERT_NE(made, nullptr);
    MovieClip* clip = made->getClip();
    ASSERT_NE(clip, nullptr);
    const DisplayObject* shadow = clip->getChildByName("shadow");
    ASSERT_NE(shadow, nullptr);
    ScalableWidget* content = made->content();
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(content->getParent(), clip);
    EXPECT_EQ(clip->getChildIndex(content), clip->getNumChildren() - 1);
    EXPECT_LT(clip->getChildIndex(shadow), clip->getChildIndex(content));
    ASSERT_NE(content->getClip(), nullptr);
    EXPECT_EQ(content->getClip()->getParent(), content);
}

// The first opening loads the popup's clip file for the popup without reporting it missing first.
TEST_F(TrackPopupTest, TheFirstOpeningLoadsTheClipFileQuietly) {
    ASSERT_NE(runHome(0), nullptr);
    ASSERT_FALSE(isClipFileRegistered(String(tp::kClipFile))) << "no popup holds it yet";
    const int errors = getErrorCount();
    TrackPopup& popup = open(0);
    EXPECT_TRUE(isClipFileRegistered(String(tp::kClipFile)));
    EXPECT_NE(popup.tabButton(1), nullptr);
    EXPECT_EQ(getErrorCount(), errors);
}

// Taps on the tabs switch the pages and the tabs' faces; the home's side badges follow the tab.
TEST_F(TrackPopupTest, TapsOnTheTabsSwitchThePages) {
    ASSERT_NE(runHome(0), nullptr);
    TrackPopup& popup = open(0);
    const auto sides = [&popup] {
        std::vector<int> shown;
        for (int index = 0; index < 8; ++index) {
            if (popup.allowsHomeElement(index)) {
                shown.push_back(index);
            }
        }
        return shown;
    };
    EXPECT_TRUE(popup.summaryPage()->isActive());
    EXPECT_FALSE(popup.trackPage()->isActive());
    EXPECT_TRUE(atLabel(popup.tabButton(0), tp::kSelectedLabel));
    EXPECT_TRUE(atLabel(popup.tabButton(1), tp::kNormalLabel));
    EXPECT_EQ(sides(), std::vector<int>({1}));
    EXPECT_FALSE(popup.trackPage()->scroll()->isVisible());

    tap(*popup.tabButton(1));
    EXPECT_EQ(popup.tab(), 1);
    EXPECT_FALSE(popup.summaryPage()->isActive());
    EXPECT_TRUE(popup.trackPage()->isActive());
    EXPECT_TRUE(popup.trackPage()->scroll()->isVisible());
    EXPECT_FALSE(popup.summaryPage()->clip()->isVisible());
    EXPECT_TRUE(atLabel(popup.tabButton(0), tp::kNormalLabel));
    EXPECT_TRUE(atLabel(popup.tabButton(1), tp::kSelectedLabel));
    EXPECT_EQ(sides(), std::vector<int>({1, 5}));

    tap(*popup.tabButton(0));
    EXPECT_EQ(popup.tab(), 0);
    EXPECT_TRUE(popup.summaryPage()->isActive());
    EXPECT_TRUE(popup.summaryPage()->clip()->isVisible());
    EXPECT_FALSE(popup.trackPage()->isActive());
    EXPECT_TRUE(atLabel(popup.tabButton(0), tp::kSelectedLabel));
}

// The strip: the characters still to unlock in their order, each at the running x from the margin; once
// none is pending, only the closing item.
TEST_F(TrackPopupTest, TheStripShowsTheCharactersStillToUnlock) {
    const struct {
        std::vector<const char*> held;
        std::vector<std::string> shown;
        bool closing;
    } cases[] = {
        {{}, {"archer", "knight"}, false},
        {{"knight"}, {"archer"}, false},
        {{"knight", "archer"}, {}, true},
    };
    HomeMode* home = runHome(0);
    ASSERT_NE(home, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held.size());
        hold(*home, c.held);
        TrackPopup& popup = open(1);
        const TrackPage& page = *popup.trackPage();
        std::vector<std::string> shown;
        float x = page.startX();
        for (const auto& item : page.items()) {
            shown.push_back(test::text(item->row()->getName()));
            const QuadRect box = item->getBounds(); // in the strip's space
            EXPECT_FLOAT_EQ(box.left, x);
            x += box.right - box.left;
        }
        EXPECT_EQ(shown, c.shown);
        ASSERT_EQ(page.closingItem() != nullptr, c.closing);
        if (c.closing) {
            x += page.closingItem()->getBounds().right - page.closingItem()->getBounds().left;
        }
        EXPECT_FLOAT_EQ(page.endX(), x + page.startX());
        EXPECT_EQ(page.shownMaxEntry(), -1) << "no entry yet";
        closeAll();
    }
}

// The second tab's badge: the pending characters whose threshold the trophies reached.
TEST_F(TrackPopupTest, TheBadgeCountsTheCharactersTheTrophiesReach) {
    const struct {
        int32_t trophies;
        std::vector<const char*> held;
        bool shown;
    } cases[] = {{0, {}, false}, {49, {}, false}, {50, {}, true}, {50, {"knight", "archer"}, false}};
    HomeMode* home = runHome(0, [](HomeSettings&, HomeModel& model) { model.levelLadder = {50}; });
    ASSERT_NE(home, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trophies);
        hold(*home, c.held, c.trophies);
        TrackPopup& popup = open(0);
        ASSERT_NE(popup.badge(), nullptr);
        EXPECT_EQ(popup.badge()->isVisible(), c.shown);
        if (c.shown) {
            EXPECT_EQ(popup.badge()->getCurrentFrame(), popup.badge()->getFrameIndexByLabel(tp::kBadgeOnLabel));
        }
        closeAll();
    }
}

// The first showing of the track page with the hint pending queues command 567 once (configuration
// value 28 | 0x400), scrolls at once to the middle item, then over five seconds to the first, and shows
// the list hint 5.17 s after that second scroll began; a touch on the popup hides the hint again.
TEST_F(TrackPopupTest, TheFirstShowingOfTheTrackQueuesOneCommandAndScrollsTwice) {
    HomeMode* home = runHome(kHintsOn | 3);
    ASSERT_NE(home, nullptr);
    TrackPopup& popup = open(0);
    TrackPage& page = *popup.trackPage();
    EXPECT_TRUE(page.hintPending());
    EXPECT_EQ(pending(*home, SetProgressFlag28Command::kType), 0u);
    tap(*popup.tabButton(1));
    ASSERT_EQ(page.items().size(), 2u);
    EXPECT_EQ(pending(*home, SetProgressFlag28Command::kType), 1u);
    EXPECT_EQ(lastValue(*home, SetProgressFlag28Command::kType), kHintsOn | 3 | tp::kDoneMask);
    EXPECT_FALSE(page.hintPending());
    // The tap's frame ran the page: the view stood at the middle item, still, so the scroll back began.
    EXPECT_FALSE(page.scrollPending());
    EXPECT_TRUE(page.scroll()->getScroller().isAnimating()) << "the scroll back to the first item";
    EXPECT_GT(page.revealTimer(), 5.0f);
    EXPECT_FALSE(popup.listHint(1)->isVisible());
    const float middle = page.items()[1]->getX();
    const float first = page.items()[0]->getX();
    float revealed = 0.0f;
    for (int i = 0; i < 200 && !popup.listHint(1)->isVisible(); ++i) {
        frame();
        revealed += 0.05f;
    }
    EXPECT_TRUE(popup.listHint(1)->isVisible());
    EXPECT_NEAR(revealed, tp::kRevealSeconds - 0.05f, 0.051f) << "counted from the frame after the tap";
    EXPECT_EQ(page.revealTimer(), 0.0f);
    EXPECT_LT(page.scroll()->getNegatedX(), middle - first) << "back towards the first item";

    tap(*popup.tabButton(0));
    tap(*popup.tabButton(1));
    EXPECT_EQ(pending(*home, SetProgressFlag28Command::kType), 1u) << "once";
    EXPECT_FALSE(popup.listHint(1)->isVisible()) << "a touch on the popup hides the labels";
}

// The list hint shows once the reveal timer runs out: also when a frame's time takes the timer to 0 exactly
// (a timer left at 0 would stay there with the hint hidden), not while any time is left.
TEST_F(TrackPopupTest, TheListHintShowsWhenTheRevealTimerRunsOut) {
    const struct {
        const char* name;
        float beyond; // what the last frame's time exceeds the time left by
        bool shown;
    } cases[] = {{"short of it", -0.01f, false}, {"exactly", 0.0f, true}, {"past it", 0.01f, true}};
    ASSERT_NE(runHome(kHintsOn), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrackPopup& popup = open(0);
        TrackPage& page = *popup.trackPage();
        ASSERT_TRUE(page.hintPending());
        tap(*popup.tabButton(1));
        ASSERT_GT(page.revealTimer(), 5.0f);
        for (int i = 0; i < 200 && page.revealTimer() > 0.1f; ++i) {
            frame();
        }
        const float left = page.revealTimer();
        ASSERT_GT(left, 0.0f);
        ASSERT_FALSE(popup.listHint(1)->isVisible());
        frame(left + c.beyond);
        EXPECT_EQ(popup.listHint(1)->isVisible(), c.shown);
        EXPECT_EQ(page.revealTimer() == 0.0f, c.shown);
        closeAll();
    }
}

// Dragging the strip hides the labels beside the list button on each frame of the drag; a held touch that
// does not move is no drag.
TEST_F(TrackPopupTest, DraggingTheStripHidesTheLabels) {
    ASSERT_NE(runHome(0), nullptr);
    TrackPopup& popup = open(1);
    TrackPage& page = *popup.trackPage();
    ASSERT_NE(page.scroll(), nullptr);
    GameButton* label = popup.listHint(1);
    const QuadRect box = page.scroll()->getStageBounds();
    const float x = (box.left + box.right) * 0.5f;
    const float y = (box.top + box.bottom) * 0.5f;
    touches.touchBegan(1, x, y);
    frame();
    label->setVisible(true); // shown again after the touch began
    frame();
    EXPECT_FALSE(page.scroll()->getOptionFlag());
    EXPECT_TRUE(label->isVisible()) << "held, not dragged";
    float moved = x;
    for (int i = 0; i < 3; ++i) {
        moved -= 30.0f;
        touches.touchMoved(1, moved, y);
        frame();
    }
    ASSERT_TRUE(page.scroll()->getOptionFlag()) << "dragging";
    label->setVisible(true);
    popup.hintLabel()->setVisible(true);
    touches.touchMoved(1, moved - 30.0f, y);
    frame();
    EXPECT_FALSE(label->isVisible());
    EXPECT_FALSE(popup.hintLabel()->isVisible());
    touches.touchEnded(1, moved - 30.0f, y);
    frame();
}

// Without the hints, or with this hint done, the track page neither queues nor scrolls.
TEST_F(TrackPopupTest, ADoneHintQueuesNothing) {
    for (const int32_t config : {0, kHintsOn | kHintDone}) {
        SCOPED_TRACE(config);
        HomeMode* home = runHome(config);
        ASSERT_NE(home, nullptr);
        TrackPopup& popup = open(1);
        EXPECT_FALSE(popup.trackPage()->hintPending());
        EXPECT_FALSE(popup.trackPage()->scrollPending());
        EXPECT_EQ(pending(*home, SetProgressFlag28Command::kType), 0u);
        closeAll();
    }
}

// While a popup of kind 149 is open, the scripted scroll waits; it runs once that popup is gone.
TEST_F(TrackPopupTest, AnOpenKind149PopupHoldsTheScriptedScroll) {
    ASSERT_NE(runHome(kHintsOn), nullptr);
    ASSERT_TRUE(popups->showPopup(std::make_unique<Popup>(tp::kHoldingPopupKind)));
    ASSERT_TRUE(openTrackPopup(1));
    auto* popup = dynamic_cast<TrackPopup*>(popups->findPopupByType(tp::kKind));
    ASSERT_NE(popup, nullptr);
    for (int i = 0; i < 20; ++i) {
        frame();
    }
    EXPECT_TRUE(popup->trackPage()->scrollPending());
    EXPECT_EQ(popup->trackPage()->revealTimer(), 0.0f);
    popups->findPopupByType(tp::kHoldingPopupKind)->close();
    for (int i = 0; i < 20; ++i) {
        frame();
    }
    EXPECT_FALSE(popup->trackPage()->scrollPending());
    EXPECT_GT(popup->trackPage()->revealTimer(), 0.0f);
}

// Opening on tab 0 at hint step 17 points at the second tab while the hints run and this one is not done;
// a tap on that tab takes the pointer away.
TEST_F(TrackPopupTest, TheHintPointsAtTheSecondTab) {
    const struct {
        int32_t config;
        int step;
        bool points;
    } cases[] = {
        {kHintsOn, tp::kPointerStep, true},
        {kHintsOn | kHintDone, tp::kPointerStep, false},
        {0, tp::kPointerStep, false},
        {kHintsOn, tp::kPointerStep - 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        SCOPED_TRACE(c.step);
        ASSERT_NE(runHome(c.config), nullptr);
        HintPointer pointer(*popups);
        setHintStep(c.step);
        TrackPopup& popup = open(0);
        EXPECT_EQ(pointer.clip() != nullptr, c.points);
        if (c.points) {
            EXPECT_EQ(pointer.target(), popup.tabButton(1));
            EXPECT_EQ(pointer.shownVariant(), HintPointer::kLeft);
            tap(*popup.tabButton(1));
            EXPECT_EQ(popup.tab(), 1);
            EXPECT_EQ(pointer.clip(), nullptr);
        }
        closeAll();
    }
}

// A progress-record notification while the track page is inactive only marks it dirty; the next
// activation rebuilds it; while active it rebuilds at once.
TEST_F(TrackPopupTest, ANotificationWhileInactiveOnlyMarksTheStripDirty) {
    HomeMode* home = runHome(0);
    ASSERT_NE(home, nullptr);
    TrackPopup& popup = open(0);
    TrackPage& page = *popup.trackPage();
    EXPECT_TRUE(page.isDirty());
    home->progressRecord().notify(ProgressChange::kChanged);
    EXPECT_TRUE(page.isDirty());
    EXPECT_EQ(page.rebuilds(), 0);
    tap(*popup.tabButton(1));
    EXPECT_FALSE(page.isDirty());
    EXPECT_EQ(page.rebuilds(), 1);
    home->progressRecord().notify(ProgressChange::kChanged);
    EXPECT_EQ(page.rebuilds(), 2);
}

// The page hears the progress record only while it exists: a closed popup's page leaves the record, and a
// later notification reaches no page.
TEST_F(TrackPopupTest, AClosedPopupsPageNoLongerHearsTheRecord) {
    HomeMode* home = runHome(0);
    ASSERT_NE(home, nullptr);
    const size_t before = home->progressRecord().listenerCount();
    TrackPopup& popup = open(1);
    EXPECT_EQ(home->progressRecord().listenerCount(), before + 1);
    popup.close();
    for (int i = 0; i < 60 && popups->getPopupCount() > 0; ++i) {
        popups->update(0.05f);
    }
    ASSERT_EQ(popups->getPopupCount(), 0);
    EXPECT_EQ(home->progressRecord().listenerCount(), before);
    home->progressRecord().notify(ProgressChange::kChanged);
}

// A new largest entry number rebuilds the strip on the next frame; the closing-item entry point rebuilds
// only a strip that ends with it.
TEST_F(TrackPopupTest, ANewLargestEntryNumberRebuildsTheStripOnTheNextFrame) {
    HomeMode* home = runHome(0);
    ASSERT_NE(home, nullptr);
    TrackPopup& popup = open(1);
    TrackPage& page = *popup.trackPage();
    const int before = page.rebuilds();
    EXPECT_EQ(page.shownMaxEntry(), -1);
    auto entry = std::make_unique<ProgressItem>();
    entry->number = 3;
    home->editableContext()->getLinkedContext()->addTrack(std::move(entry));
    frame();
    EXPECT_EQ(page.shownMaxEntry(), 3);
    EXPECT_EQ(page.rebuilds(), before + 1);
    frame();
    EXPECT_EQ(page.rebuilds(), before + 1) << "once";
    page.rebuildIfClosed();
    EXPECT_EQ(page.rebuilds(), before + 1) << "the strip has no closing item";
    hold(*home, {"archer", "knight"});
    page.rebuild();
    ASSERT_NE(page.closingItem(), nullptr);
    page.rebuildIfClosed();
    EXPECT_EQ(page.rebuilds(), before + 3);
}

// The list button opens the list of the tab and hides that tab's list hint.
TEST_F(TrackPopupTest, TheListButtonOpensTheListOfTheTab) {
    ASSERT_NE(runHome(0), nullptr);
    TrackPopup& popup = open(0);
    for (const int tab : {0, 1}) {
        SCOPED_TRACE(tab);
        if (tab == 1) {
            tap(*popup.tabButton(1));
            popup.listHint(1)->setVisible(true);
        }
        tap(*popup.listButton());
        auto* list = dynamic_cast<ListPopup*>(popups->getTopPopup());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->listType(), tab == 0 ? tp::kSummaryListType : tp::kCharacterListType);
        EXPECT_FALSE(popup.listHint(tab)->isVisible());
        list->close();
        for (int i = 0; i < 10; ++i) {
            frame();
        }
        ASSERT_EQ(popups->getTopPopup(), &popup);
    }
}

// The shortcut popup's button opens the track on its second tab and closes the shortcut popup.
TEST_F(TrackPopupTest, TheShortcutOpensTheTrackOnItsSecondTab) {
    ASSERT_NE(runHome(0), nullptr);
    ASSERT_TRUE(popups->showPopup(std::make_unique<TrackShortcutPopup>(1)));
    auto* shortcut = dynamic_cast<TrackShortcutPopup*>(popups->findPopupByType(track_shortcut::kKind));
    ASSERT_NE(shortcut, nullptr);
    settle();
    ASSERT_NE(shortcut->shortcutButton(), nullptr);
    tap(*shortcut->shortcutButton());
    auto* track = dynamic_cast<TrackPopup*>(popups->findPopupByType(tp::kKind));
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->tab(), 1);
    EXPECT_TRUE(track->trackPage()->isActive());
    for (int i = 0; i < 10; ++i) {
        frame();
    }
    EXPECT_EQ(popups->findPopupByType(track_shortcut::kKind), nullptr);
}

// The first dialog button closes either popup, also with its close button hidden (the base's handler
// only presses a shown close button). The sample popups have no back instance to tap, so the handler runs
// as the popup's button handling runs it for the panel's back button: through the panel.
TEST_F(TrackPopupTest, TheFirstDialogButtonClosesBothPopups) {
    ASSERT_NE(runHome(0), nullptr);
    for (int kind : {tp::kKind, track_shortcut::kKind}) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(popups->showPopup(PopupKindRegistry::instance().create(kind)));
        Popup* popup = popups->findPopupByType(kind);
        ASSERT_NE(popup, nullptr);
        settle();
        ASSERT_NE(popup->closeButton(), nullptr);
        popup->closeButton()->setVisible(false);
        static_cast<Panel&>(*popup).onBackButton(*popup->closeButton());
        for (int i = 0; i < 10; ++i) {
            frame();
        }
        EXPECT_EQ(popups->findPopupByType(kind), nullptr);
    }
}

} // namespace
} // namespace ql
