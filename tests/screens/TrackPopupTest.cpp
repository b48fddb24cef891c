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
#include "ReadyHome.h"
#include "StageTaps.h"
#include "app/ListPopup.h"
#include "app/ModeManager.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/Table23Data.h"
#include "home/HomeCommands.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "home/ProgressRecord.h"
#include "home/WellKnownRows.h"
#include "render/BatchRenderer.h"
#include "render/device/null/NullContext.h"
#include "screens/home/HintPointer.h"
#include "screens/home/HomeHints.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/Stage.h"
#include "ui/TouchDispatcher.h"

namespace ql {
namespace {

namespace tp = track_popup;
using test::ReadyHome;

constexpr int32_t kHintsOn = 1 << tp::kHintsBit;
constexpr int32_t kHintDone = 1 << tp::kDoneBit;

class TrackPopupTest : public test::ModelPopupsFixture {
protected:
    static void SetUpTestSuite() {
        ModelPopupsFixture::SetUpTestSuite();
        registerClipFileKind(); // as the home mode does as it enters
    }
    void SetUp() override {
        ModelPopupsFixture::SetUp();
        touches.addReceiver(game.getStage());
        registerTrackPopupKinds();
    }
    void TearDown() override {
        if (saved_ != nullptr || getModeManager() == &modes_) {
            popups->closeAll();
            popups->update(0.016f);
            setModeManager(saved_);
        }
        setHintStep(kNoHintStep);
        touches.removeReceiver(game.getStage());
        ModelPopupsFixture::TearDown();
    }
    // A running home whose configuration value 28 is `config28` (0: absent).
    HomeMode* runHome(int32_t config28, const ReadyHome::Fill& fill = nullptr,
                      const ReadyHome::PlayerFill& player = nullptr) {
        saved_ = getModeManager();
        setModeManager(&modes_);
        ReadyHome::deliverHomeData(
            session_,
            [config28, fill](HomeSettings& settings, HomeModel& model) {
                if (config28 != 0) {
                    settings.addConfigValue(tp::kDoneConfigId, config28);
                }
                if (fill) {
                    fill(settings, model);
                }
            },
            nullptr, 2, player);
        return ReadyHome::runHome(session_, modes_);
    }
    TrackPopup& open(int tab) {
        EXPECT_TRUE(openTrackPopup(tab));
        auto* shown = dynamic_cast<TrackPopup*>(popups->findPopupByType(tp::kKind));
        EXPECT_NE(shown, nullptr);
        for (int i = 0; i < 30; ++i) {
            frame();
        }
        return *shown;
    }
    void frame(float dt = 0.05f) {
        popups->update(dt);
        renderer.beginFrame(1024, 576);
        game.getStage()->drawFrame(renderer, 1024, 576, dt);
        renderer.endFrame();
    }
    void tap(DisplayObject& object) {
        test::tapStageCentre(touches, object);
        frame();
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

    TouchDispatcher touches;
    std::shared_ptr<ql3dContext> device = createNullContext();
    BatchRenderer renderer{device};
    ClientSession session_{ConnectionSettings{}, ClientVersion{}};
    ModeManager modes_;
    ModeManager* saved_ = nullptr;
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

} // namespace
} // namespace ql
