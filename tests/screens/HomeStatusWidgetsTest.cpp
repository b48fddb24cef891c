// The home screen's status widgets, group banner and flying-item targets in the running home: the timed
// reward button and its state mirror, the banner's plays between subjects, where each flying kind lands
// and the flights a delivery starts.
#include <gtest/gtest.h>

#include <set>

#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "AppFixtures.h"
#include "GroupBannerMessages.h"
#include "PopupTestSupport.h"
#include "GroupMembership.h"
#include "CurrentHome.h"
#include "ReadyHome.h"
#include "SampleGameTest.h"
#include "StageTaps.h"
#include "TestPopupManager.h"
#include "TestSupport.h"
#include "LogCapture.h"
#include "app/CardVisual.h"
#include "app/CombinedChoicePopup.h"
#include "app/CombinedEntryPopup.h"
#include "app/ClientSession.h"
#include "app/DebugOptions.h"
#include "app/EntrySchedule.h"
#include "app/GameInstance.h"
#include "app/GroupState.h"
#include "app/HomeEventPopups.h"
#include "app/HomeMode.h"
#include "app/ModelEntryPopups.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeUiContext.h"
#include "app/MapRecords.h"
#include "app/ModeManager.h"
#include "app/SystemAlerts.h"
#include "app/TeamRoom.h"
#include "battle_view/hud/CharacterStatsPopup.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table01Data.h"
#include "data/rows/Table05Data.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table53Data.h"
#include "data/rows/Table73Data.h"
#include "files/VirtualFileSystem.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/HomeCommands.h"
#include "home/HomeEntry.h"
#include "home/HomeEventLists.h"
#include "home/EntryQueries.h"
#include "app/SoundManager.h"
#include "home/ThemeEntry.h"
#include "home/PlayerState.h"
#include "ui/ProgressBar.h"
#include "core/ByteStream.h"
#include "core/LocalizedText.h"
#include "core/Time.h"
#include "home/WellKnownRows.h"
#include "render/BatchRenderer.h"
#include "text/Font.h"
#include "render/device/null/NullContext.h"
#include "screens/home/GroupBanner.h"
#include "screens/home/CharacterPopupHint.h"
#include "screens/home/HomeCharacterArea.h"
#include "screens/home/HintPointer.h"
#include "screens/home/HomeBadges.h"
#include "screens/home/HomeHints.h"
#include "screens/home/HomeLayoutNames.h"
#include "screens/home/MapPreview.h"
#include "screens/home/HomeLayoutScreen.h"
#include "screens/home/HomeSupport.h"
#include "screens/home/RewardStepStrip.h"
#include "screens/home/TimedSlotsPopup.h"
#include "screens/cards/EntryListPage.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/FlyingItem.h"
#include "ui/MovieClip.h"
#include "ui/Popup.h"
#include "ui/PopupKinds.h"
#include "ui/PopupManager.h"
#include "ui/RowAccessors.h"
#include "ui/Stage.h"
#include "ui/TextField.h"
#include "ui/TouchDispatcher.h"

namespace ql {
namespace {

const LongId kStatusPlayer(1, 100000);

class StatusProbePopup final : public Popup {
public:
    explicit StatusProbePopup(int kind) : Popup(kind) {}
    DisplayObject* flyingTarget() override { return &spot; }
    void refresh() override { ++refreshes; }
    Sprite spot;
    int refreshes = 0;
};

class HomeStatusWidgetsTest : public test::EnteredHomeScreenTest {
protected:
    void SetUp() override {
        startSampleHomeScreens();
        touches.addReceiver(&stage);
        test::clearBannerSubjects(GroupState::getInstance());
        enterHomeScreen(kStatusPlayer);
    }
    void TearDown() override {
        test::clearBannerSubjects(GroupState::getInstance());
        HomeUiContext::getInstance().teamRoom.reset();
        touches.removeReceiver(&stage);
        stopHomeScreens();
    }
    void frame(float dt = 0.016f) {
        popups->update(dt);
        screen->update(dt);
        renderer.beginFrame(1024, 576);
        stage.drawFrame(renderer, 1024, 576, dt);
        renderer.endFrame();
    }
    // The map entries can be chosen (their limit value 4) and `id` is one of them, two points wide.
    ProfileEntry& mapEntryWithLimit(int32_t id) {
        HomeModel& model = *context().getModel();
        std::erase_if(model.configValues, [](const ConfigValue& entry) { return entry.id == map_entries::kLimitValue; });
        model.configValues.push_back(ConfigValue{map_entries::kLimitValue, 4});
        if (model.findProfileEntry(id) == nullptr) {
            model.addProfileEntry(std::make_unique<ProfileEntry>(id));
        }
        ProfileEntry* entry = model.findProfileEntry(id);
        entry->width = 2;
        return *entry;
    }
    Button& button(int role) {
        Button* found = screen->findRoleButton(role);
        EXPECT_NE(found, nullptr) << homeName(role);
        return found != nullptr ? *found : *screen->buttonList().front();
    }
    std::vector<int32_t> sentStates() {
        std::vector<int32_t> states;
        for (const auto& [state, unused] : test::pendingCommandInts(*home, 556)) {
            states.push_back(state);
        }
        return states;
    }

    std::shared_ptr<ql3dContext> device = createNullContext();
    BatchRenderer renderer{device};
    TouchDispatcher touches;
};

// The timed reward as the server sends it: a reward ladder whose head has no tiers and whose one step
// (value 1) has the tiers 0 to last, the current step, the next unlock (`next`, else `seconds`), the
// current end at `seconds`,
// the claimed count, and step 1 as the current one.
std::unique_ptr<RewardLadder> timedReward(int32_t current, int32_t claimed, int32_t last, int32_t seconds,
                                          int32_t next = -1) {
    ByteStream bytes;
    bytes.writeVarInt(0); // head: value, no tiers
    bytes.writeVarInt(0);
    bytes.writeVarInt(1); // one step
    bytes.writeVarInt(1);
    bytes.writeVarInt(last + 1);
    for (int32_t i = 0; i <= last; ++i) {
        bytes.writeVarInt(i); // tier value, no slots
        bytes.writeVarInt(0);
    }
    for (int32_t value : {current, next < 0 ? seconds : next, seconds, claimed, 1}) {
        bytes.writeVarInt(value);
    }
    bytes.rewindForReading();
    auto ladder = std::make_unique<RewardLadder>();
    ladder->decode(bytes);
    EXPECT_EQ(ladder->lastStep(), last);
    return ladder;
}

// The mirror of configuration value 25 follows the record through command 556, once per new state: it is
// not asked for again while the home has not applied it yet.
TEST_F(HomeStatusWidgetsTest, TheTimedRewardStateGoesOutOncePerNewState) {
    const struct {
        const char* what;
        bool record;
        int32_t current, claimed, last, seconds;
        int32_t state;
        std::vector<int32_t> sent;
    } cases[] = {
        {"not started", true, 1, 0, 3, 600, 0, {1}},
        {"running", true, 1, 0, 3, 600, 1, {}},
        {"all claimed", true, 3, 3, 3, 600, 2, {3}},
        {"expired unclaimed", true, 1, 0, 3, 0, 1, {4}},
        {"record gone", false, 0, 0, 0, 0, 2, {4}},
        {"no record, not started", false, 0, 0, 0, 0, 0, {}},
        {"expired stays", true, 1, 0, 3, 0, 4, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const_cast<HomeLogic&>(home->logic()).getCommandManager().clear();
        context().ladder = c.record ? timedReward(c.current, c.claimed, c.last, c.seconds) : nullptr;
        setConfig(25, c.state);
        frame();
        frame();
        EXPECT_EQ(sentStates(), c.sent);
    }
}

// The button shows step s + 1: the current step while it is unclaimed (ready, with its time left), the
// next one once it is claimed (waiting), never past the last; it hides once all are claimed or expired,
// and a tap on the shown button opens the timed reward popup.
TEST_F(HomeStatusWidgetsTest, TheTimedRewardButtonShowsItsStepAndOpensItsPopup) {
    Button& timed = button(kHomeTimedRewardButton);
    const struct {
        int32_t current, claimed, last, state;
        bool shown;
        const char* step;
        const char* label;
    } cases[] = {
        {2, 1, 4, 1, true, "Step 3", kTimedReadyLabel},
        {2, 2, 4, 1, true, "Step 4", kTimedWaitingLabel},
        {4, 4, 4, 1, true, "Step 5", kTimedWaitingLabel},
        {2, 1, 4, 3, false, nullptr, nullptr},
        {2, 1, 4, 4, false, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << "/" << c.claimed << " state " << c.state);
        context().ladder = timedReward(c.current, c.claimed, c.last, 3600);
        setConfig(25, c.state);
        screen->refreshTimedRewardButton();
        EXPECT_EQ(timed.isVisible(), c.shown);
        if (!c.shown) {
            continue;
        }
        const TextField* step = timed.getOwnerClip()->findTextField(homeName(kHomeTimedStepText));
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->getText(), String(c.step));
        EXPECT_EQ(timed.getOwnerClip()->getCurrentFrame(), timed.getOwnerClip()->getFrameIndexByLabel(c.label));
    }
    // An unclaimed current step whose time ran out hides the button on the next frame.
    context().ladder = timedReward(2, 1, 4, 0);
    setConfig(25, 1);
    screen->refreshTimedRewardButton();
    frame();
    EXPECT_FALSE(timed.isVisible());
    // Shown again with time left, a tap opens the popup.
    context().ladder = timedReward(2, 1, 4, 3600);
    screen->refreshTimedRewardButton();
    frame();
    ASSERT_TRUE(timed.isVisible());
    DisplayObject* face = timed.getOwnerClip()->getChildByName("face");
    ASSERT_NE(face, nullptr);
    test::tapStageCentre(touches, *face); // on the button's face (its children stand beside it)
    ASSERT_NE(popups->getTopPopup(), nullptr);
    EXPECT_EQ(popups->getTopPopup()->getKind(), 128);
    auto* slots = dynamic_cast<TimedSlotsPopup*>(popups->getTopPopup());
    ASSERT_NE(slots, nullptr) << "the timed reward popup";
    EXPECT_EQ(slots->items().size(), 5u) << "one item per step of the record";
    MovieClip* state = slots->getSlotClip(timed_slots::kStatePart);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->getCurrentFrame(), state->getFrameIndexByLabel(timed_slots::kRunningLabel));
}

// The timed reward popup over the step record: the head's tiers alone, then the first step's tiers each
// with the second step's tier at its index (none past the second's end), all told which of the two steps
// is current; the state part and its overlay follow the claim; a claim rebuilds it while the record runs
// and closes it once the current step's time ran out unclaimed.
TEST_F(HomeStatusWidgetsTest, TheTimedRewardPopupShowsTheStepRecordAndFollowsItsClaims) {
    const auto tiers = [](std::initializer_list<int32_t> values) {
        auto step = std::make_unique<RewardLadderStep>();
        for (int32_t value : values) {
            step->tiers.push_back(std::make_unique<RewardLadderTier>());
            step->tiers.back()->value = value;
        }
        return step;
    };
    auto ladder = std::make_unique<RewardLadder>();
    ladder->head = tiers({7});
    ladder->steps.push_back(tiers({0, 1, 2}));
    ladder->steps.push_back(tiers({10, 11}));
    ladder->steps[0]->value = 31;
    ladder->steps[1]->value = 32;
    ladder->extraE = 32; // the second step is the current one
    ladder->extraA = 1;  // current step 1, unclaimed, an hour left
    ladder->extraD = 0;
    ladder->extraC = 3600;
    const RewardLadder& record = *ladder;
    context().ladder = std::move(ladder);

    auto owned = std::make_unique<TimedSlotsPopup>(home);
    TimedSlotsPopup& popup = *owned;
    struct Item {
        int32_t step, partner, selected, flag;
        bool operator==(const Item&) const = default;
    };
    const auto items = [&popup] {
        std::vector<Item> seen;
        for (const auto& item : popup.items()) {
            seen.push_back({item->step(), item->partner() != nullptr ? item->partner()->value : -1, item->selectedStep(),
                            item->flag()});
        }
        return seen;
    };
    EXPECT_EQ(items(), (std::vector<Item>{{7, -1, 1, 0}, {0, 10, 1, 0}, {1, 11, 1, 0}, {2, -1, 1, 0}}));
    EXPECT_EQ(popup.items()[1]->partner(), record.steps[1]->tiers[0].get());
    EXPECT_EQ(popup.stepButtons().size(), 4u);
    ASSERT_NE(popup.stepContainer(), nullptr);
    EXPECT_EQ(popup.stepContainer()->getNumChildren(), 4) << "each item's button in the list";
    MovieClip* state = popup.getSlotClip(timed_slots::kStatePart);
    ASSERT_NE(state, nullptr);
    ASSERT_NE(popup.overlay(), nullptr);
    EXPECT_EQ(state->getCurrentFrame(), state->getFrameIndexByLabel(timed_slots::kRunningLabel));
    EXPECT_FALSE(popup.overlay()->isVisible());

    // Claimed: the same items again, the state part at its claimed label with the overlay in it.
    context().ladder->extraD = 1;
    ASSERT_TRUE(popups->showPopup(std::move(owned), false, true));
    home->events().raise(HomeEventLists::kCombinedEntry);
    EXPECT_EQ(items().size(), 4u);
    EXPECT_EQ(state->getCurrentFrame(), state->getFrameIndexByLabel(timed_slots::kClaimedLabel));
    EXPECT_TRUE(popup.overlay()->isVisible());
    EXPECT_EQ(popup.overlay()->getParent(), state);
    frame();

    // The forced callback hands the flag to the items made from then on.
    popup.onForcedLogicEvent();
    EXPECT_EQ(items().front().flag, 1);

    // Out of time with the current step unclaimed: the next claim closes the popup.
    context().ladder->extraD = 0;
    context().ladder->extraC = 0;
    home->events().raise(HomeEventLists::kCombinedEntry);
    EXPECT_TRUE(popup.isClosing() || popup.isClosed());
    for (int i = 0; i < 40 && popups->getPopupCount() > 0; ++i) {
        frame();
    }
    EXPECT_EQ(popups->getPopupCount(), 0);
}

// A record the server sends in place of the old one rebuilds the open popup from the new record, its items
// made with the forced flag; a new record that ran out with its step unclaimed closes it.
TEST_F(HomeStatusWidgetsTest, TheTimedRewardPopupFollowsARecordTheServerReplaces) {
    auto& logic = const_cast<HomeLogic&>(home->logic());
    const auto arrive = [&](std::unique_ptr<RewardLadder> ladder) {
        ServerCombinedListCommand command;
        command.setRecord(0, std::move(ladder));
        ASSERT_EQ(command.execute(logic, 3, 0), 0);
        logic.events().raiseFor(command, logic);
    };
    context().ladder = timedReward(1, 0, 1, 3600);
    auto owned = std::make_unique<TimedSlotsPopup>(home);
    TimedSlotsPopup& popup = *owned;
    ASSERT_TRUE(popups->showPopup(std::move(owned), false, true));
    ASSERT_EQ(popup.items().size(), 2u);
    EXPECT_EQ(popup.items().front()->flag(), 0);

    arrive(timedReward(2, 0, 3, 3600));
    ASSERT_EQ(popup.items().size(), 4u) << "the new record's tiers";
    const RewardLadder* record = context().ladder.get();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(popup.items()[3]->reward(), record->steps[0]->tiers[3].get());
    for (const auto& item : popup.items()) {
        EXPECT_EQ(item->flag(), 1);
    }
    EXPECT_FALSE(popup.isClosing() || popup.isClosed());
    EXPECT_EQ(popup.itemFlag(), 1);
    popup.setItemFlag(0);
    popup.onLogicEvent(); // a step claim: the items made again
    ASSERT_EQ(popup.items().size(), 4u);
    for (const auto& item : popup.items()) {
        EXPECT_EQ(item->flag(), 0) << "the flag set now goes to the items made from now on";
    }
    frame();

    arrive(timedReward(2, 0, 3, 0));
    EXPECT_TRUE(popup.isClosing() || popup.isClosed());
}

// A part index outside the popup's parts is reported and gives nothing.
TEST_F(HomeStatusWidgetsTest, TheTimedRewardPopupReportsAPartOutsideItsParts) {
    TimedSlotsPopup popup(home);
    const struct {
        int index;
        bool found;
    } cases[] = {{-1, false}, {0, true}, {timed_slots::kStatePart, true}, {timed_slots::kPartCount, false}};
    for (const auto& c : cases) {
        MovieClip* part = nullptr;
        EXPECT_EQ(test::errorsDuring([&] { part = popup.getSlotClip(c.index); }), c.found ? 0 : 1) << c.index;
        EXPECT_EQ(part != nullptr, c.found) << c.index;
    }
}

// The shown step's reward row (the data row its value names) gives the button its reward clip, in the
// place's spot the first time and in the previous clip's spot later; the row's name chooses what the clip's
// two places hold. A step without a row leaves the clip as it is.
TEST_F(HomeStatusWidgetsTest, TheTimedRewardClipFollowsTheStepsRewardRow) {
    Button& timed = button(kHomeTimedRewardButton);
    MovieClip* owner = timed.getOwnerClip();
    ASSERT_NE(owner->getChildByName(homeName(kHomeTimedRewardPlace)), nullptr) << "the sample's place";
    auto rewardClips = [owner] {
        std::vector<MovieClip*> found;
        for (int i = 0; i < owner->getInstanceCount(); ++i) {
            auto* clip = dynamic_cast<MovieClip*>(owner->getInstance(i));
            if (clip != nullptr && clip->getExportName() == String("timed_reward_clip")) {
                found.push_back(clip);
            }
        }
        return found;
    };
    auto art = [](MovieClip* clip, const char* name) {
        for (int i = 0; i < clip->getInstanceCount(); ++i) {
            auto* shown = dynamic_cast<MovieClip*>(clip->getInstance(i));
            if (clip->getInstanceName(i) == String(name) && shown != nullptr) {
                return shown->getExportName();
            }
        }
        return String("none");
    };
    GameData* archer = DataTables::findInTable(String("archer"), 16, nullptr);
    const Table53Data* group = findInTable53(String("main_archer"), nullptr);
    ASSERT_NE(archer, nullptr);
    ASSERT_NE(group, nullptr);
    ASSERT_NE(DataTables::getRow(23, 1), nullptr);
    struct Case {
        const char* layout;
        std::vector<RewardEntry> rewards;
        const char* first; // the export shown in the first place ("": the place's own clip)
        const char* second;
        int cards;
    };
    const Case cases[] = {
        {"timed_reward_linked", {RewardEntry(3, 1, archer, 0)}, "category_archer", "", 0},
        {"timed_reward_variant", {RewardEntry(19, 1, nullptr, 1)}, "category_plain", "", 0},
        {"timed_reward_group", {RewardEntry(20, 1, nullptr, group->getRowIndex())}, "category_archer", "category_plain", 0},
        {"timed_reward_cards", {RewardEntry(5, 1, nullptr, 0), RewardEntry(5, 1, nullptr, 1)}, "", "", 2},
        {"timed_reward_plain", {RewardEntry(3, 1, archer, 0)}, "", "", 0},
    };
    setConfig(25, 1);
    MovieClip* before = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        const Table53Data* row = findInTable53(String(c.layout), nullptr);
        ASSERT_NE(row, nullptr);
        std::unique_ptr<RewardLadder> ladder = timedReward(0, -1, 1, 3600);
        ladder->steps[0]->value = row->getGlobalId();
        for (const RewardEntry& reward : c.rewards) {
            auto slot = std::make_unique<RewardLadderSlot>();
            slot->reward = std::make_unique<RewardEntry>(reward);
            ladder->steps[0]->tiers[0]->slots.push_back(std::move(slot));
        }
        context().ladder = std::move(ladder);
        const int children = owner->getNumChildren();
        screen->refreshTimedRewardButton();
        const std::vector<MovieClip*> shown = rewardClips();
        ASSERT_EQ(shown.size(), 1u) << "the previous clip went";
        EXPECT_EQ(owner->getChildByName(homeName(kHomeTimedRewardPlace)), shown[0]) << "in the place's spot";
        EXPECT_NE(shown[0], before);
        EXPECT_EQ(owner->getNumChildren(), children);
        before = shown[0];
        EXPECT_EQ(art(shown[0], timed_reward::kItems[0]), String(c.first));
        EXPECT_EQ(art(shown[0], timed_reward::kItems[1]), String(c.second));
        int cards = 0;
        for (int i = 0; i < shown[0]->getNumChildren(); ++i) {
            cards += dynamic_cast<GameButton*>(shown[0]->getChildAt(i)) != nullptr ? 1 : 0;
        }
        EXPECT_EQ(cards, c.cards) << "item cards";
    }
    // A step whose value names no row keeps the clip shown.
    context().ladder = timedReward(0, -1, 1, 3600);
    screen->refreshTimedRewardButton();
    EXPECT_EQ(rewardClips(), std::vector<MovieClip*>{before});
    setConfig(25, 0);
}

// The timed reward arrives as the server's ladder command: the button follows it through the home's event
// list, the mirror stays running while the server holds a running reward (no "expired"), a claimed-out
// ladder reports 3, and the waiting step counts down to the next unlock, not to the current step's end.
TEST_F(HomeStatusWidgetsTest, TheServersLadderIsTheTimedReward) {
    Button& timed = button(kHomeTimedRewardButton);
    auto& logic = const_cast<HomeLogic&>(home->logic());
    auto arrive = [&](std::unique_ptr<RewardLadder> ladder) {
        logic.getCommandManager().clear();
        ServerCombinedListCommand command;
        command.setRecord(0, std::move(ladder));
        ASSERT_EQ(command.execute(logic, 3, 0), 0);
        logic.events().raiseFor(command, logic);
        frame();
        frame();
    };
    setConfig(25, 1);
    arrive(nullptr);
    EXPECT_EQ(sentStates(), std::vector<int32_t>{4}) << "no reward held: expired";
    EXPECT_FALSE(timed.isVisible());

    arrive(timedReward(1, 0, 3, 600));
    EXPECT_TRUE(sentStates().empty()) << "a running reward keeps the state";
    EXPECT_TRUE(timed.isVisible());
    EXPECT_EQ(timed.getOwnerClip()->getCurrentFrame(), timed.getOwnerClip()->getFrameIndexByLabel(kTimedReadyLabel));

    arrive(timedReward(2, 2, 3, 600, 90));
    const TextField* wait = timed.getOwnerClip()->findTextField(homeName(kHomeTimedWaitText));
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->getText(), formatTimeSpan(90));
    EXPECT_TRUE(sentStates().empty());

    arrive(timedReward(3, 3, 3, 600));
    EXPECT_EQ(sentStates(), std::vector<int32_t>{3}) << "all steps claimed";
}

// The banner: a member turns up and the card plays in with it; a new subject while shown first plays out
// to idle and only then in with the new content; a room of three members plays it out and keeps it hidden;
// the first pulse comes 2.5 to 4 seconds after the show; an occupied right place hides the button while
// the banner's state goes on.
TEST_F(HomeStatusWidgetsTest, TheGroupBannerPlaysOutBeforeItShowsANewSubject) {
    GroupBanner* banner = screen->groupBanner();
    ASSERT_NE(banner, nullptr);
    MovieClip* clip = screen->bannerButton()->getOwnerClip();
    ASSERT_NE(clip, nullptr);
    auto at = [clip](const char* label) { return clip->getCurrentFrame() == clip->getFrameIndexByLabel(label); };
    auto settle = [this] {
        for (int i = 0; i < 30; ++i) {
            frame(0.05f);
        }
    };
    GroupState& group = GroupState::getInstance();
    const LongId groupId(8, 1);
    test::enterGroup(group, groupId);
    // The own group's member list names the members; the member record (22161) says which one the banner
    // advertises.
    auto advertise = [&](const LongId& id, const char* name) { test::advertiseGroupMember(group, groupId, id, name); };
    advertise(LongId(7, 70), "Ada");
    ASSERT_TRUE(group.bannerSubjects().memberNew);
    frame();
    ASSERT_NE(banner->shownMember(), nullptr);
    EXPECT_EQ(*banner->shownMember(), LongId(7, 70));
    EXPECT_FALSE(group.bannerSubjects().memberNew) << "the show takes the new-subject flag";
    EXPECT_GE(banner->nextPulse(), GroupBanner::kFirstPulseMin);
    EXPECT_LE(banner->nextPulse(), GroupBanner::kFirstPulseMax);
    const TextField* name = clip->findMovieClip(homeName(kHomeBannerContent))->findTextField(homeName(kHomeBannerName));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getText(), String("Ada"));
    settle();
    EXPECT_TRUE(at(kBannerShown) || at(kBannerPulsed));
    EXPECT_EQ(banner->shows(), 1);

    // A new member: out first (the content stays Ada's), then in with the new one.
    advertise(LongId(8, 80), "Bo");
    frame();
    EXPECT_EQ(banner->shows(), 1);
    EXPECT_EQ(name->getText(), String("Ada")) << "never changed in the middle of an animation";
    settle();
    EXPECT_EQ(banner->shows(), 2);
    EXPECT_EQ(*banner->shownMember(), LongId(8, 80));
    EXPECT_EQ(name->getText(), String("Bo"));

    // Pulses while the subject stays: the first within 4 seconds of the show, the next 3 to 4.5 later.
    const int pulses = banner->pulses();
    for (int i = 0; i < 100 && banner->pulses() == pulses; ++i) {
        frame(0.05f);
    }
    EXPECT_EQ(banner->pulses(), pulses + 1);
    EXPECT_GE(banner->nextPulse(), GroupBanner::kPulseMin);
    EXPECT_LE(banner->nextPulse(), GroupBanner::kPulseMax);

    // A room of three: out, and hidden from then on.
    auto room = std::make_unique<TeamRoom>();
    room->members.resize(3);
    HomeUiContext::getInstance().teamRoom = std::move(room);
    settle();
    EXPECT_TRUE(at(kBannerIdle));
    EXPECT_EQ(banner->shownMember(), nullptr);
    EXPECT_EQ(banner->shows(), 2);
    HomeUiContext::getInstance().teamRoom.reset();
    settle();
    EXPECT_EQ(banner->shows(), 3) << "back with the room gone";
    EXPECT_TRUE(screen->bannerButton()->isVisible());
}

// The choice between the member and the group event: the event shows unless the member wins by the room,
// the event's kind or fullness, the entries test or a member looking for players with free places.
TEST_F(HomeStatusWidgetsTest, TheGroupBannerChoosesTheMemberOrTheGroupEvent) {
    GroupBanner* banner = screen->groupBanner();
    ASSERT_NE(banner, nullptr);
    GroupState& group = GroupState::getInstance();
    const LongId groupId(8, 1);
    test::enterGroup(group, groupId);
    // Two of the team's places are taken (its members are the host and, for the entries test, the player).
    const struct {
        const char* what;
        int32_t kind, capacity, entryId;
        bool playerInTeam, looking;
        int32_t count;
        bool member;
    } cases[] = {
        {"an open event", 0, 4, 3, false, false, 1, false},
        {"kind 1", 1, 4, 3, false, false, 1, true},
        {"full", 0, 2, 3, false, false, 1, true},
        {"entries test", 0, 4, 3, true, false, 1, true},
        {"looking with free places", 0, 4, 3, false, true, 1, true},
        {"looking, group entry", 0, 4, 16, false, true, 1, false},
        {"looking for none", 0, 4, 3, false, true, 0, false},
    };
    int32_t team = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const test::BannerMemberFields member{LongId(7, 70), c.looking, c.count, 5, groupId};
        test::sendMemberRecord(group, &member);
        test::BannerTeamFields fields{LongId(4, ++team), LongId(9, 90), c.kind, c.capacity, 1, c.entryId, true, {}};
        fields.members.emplace_back(LongId(9, 90), String("host"));
        fields.members.emplace_back(c.playerInTeam ? kStatusPlayer : LongId(9, 91), String("m"));
        test::sendTeams(group, {fields}, true);
        for (int i = 0; i < 40; ++i) {
            frame(0.05f);
        }
        EXPECT_EQ(banner->shownMember() != nullptr, c.member);
        EXPECT_EQ(banner->shownEvent() != nullptr, !c.member);
    }
}

// The entry marker of a group event: entries 14 and 15 share one, 17 and 18 have their own, any other
// entry none; the icon clip hides for 14, 15 and 7 and shows for the others.
TEST_F(HomeStatusWidgetsTest, TheGroupBannerMarksTheEventsEntry) {
    MovieClip* clip = screen->bannerButton()->getOwnerClip();
    ASSERT_NE(clip, nullptr);
    MovieClip* content = clip->findMovieClip(homeName(kHomeBannerContent));
    ASSERT_NE(content, nullptr);
    MovieClip* marker = content->findMovieClip(homeName(kHomeBannerMarker));
    ASSERT_NE(marker, nullptr);
    const struct {
        int32_t entryId;
        const char* marker;
        bool iconShown;
    } cases[] = {
        {14, kBannerMarkerShared, false}, {15, kBannerMarkerShared, false}, {17, kBannerMarker17, true},
        {18, kBannerMarker18, true},      {7, kBannerMarkerNone, false},    {3, kBannerMarkerNone, true},
    };
    MovieClip* icon = content->findMovieClip(homeName(kHomeBannerIcon));
    ASSERT_NE(icon, nullptr);
    GroupState& group = GroupState::getInstance();
    int32_t host = 1;
    int shows = screen->groupBanner()->shows();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entryId);
        ++host;
        test::BannerTeamFields team{LongId(4, host), LongId(9, host), 0, 4, 1, c.entryId, true, {}};
        team.members.emplace_back(LongId(9, host), String("m"));
        team.members.emplace_back(LongId(9, 500 + host), String("n"));
        test::sendTeams(group, {team}, true);
        ASSERT_TRUE(group.bannerSubjects().eventNew);
        // Checked right after the frame that shows the new content.
        for (int i = 0; i < 40 && screen->groupBanner()->shows() == shows; ++i) {
            frame(0.05f);
        }
        shows = screen->groupBanner()->shows();
        ASSERT_NE(screen->groupBanner()->shownEvent(), nullptr);
        EXPECT_EQ(*screen->groupBanner()->shownEvent(), LongId(9, host));
        EXPECT_EQ(marker->getCurrentFrame(), marker->getFrameIndexByLabel(c.marker));
        EXPECT_EQ(icon->isVisible(), c.iconShown);
        frame(0.05f);
        EXPECT_EQ(icon->isVisible(), c.iconShown) << "and it stays so while the card plays in";
    }
}

// The title of a group event by its team size n (the members it holds) and c (its places): kind 1 shows
// the team label with "n/c"; otherwise two members give the pair label (full at two places), one the one
// label (full at one place) with the member's name, three or more the three label with the first two
// names, and an empty team leaves the member line empty.
TEST_F(HomeStatusWidgetsTest, TheGroupEventsTitleFollowsItsTeamSizeAndPlaces) {
    MovieClip* clip = screen->bannerButton()->getOwnerClip();
    ASSERT_NE(clip, nullptr);
    MovieClip* content = clip->findMovieClip(homeName(kHomeBannerContent));
    ASSERT_NE(content, nullptr);
    MovieClip* title = content->findMovieClip(homeName(kHomeBannerTitle));
    ASSERT_NE(title, nullptr);
    const TextField* titleText = title->findTextField(homeName(kHomeBannerTitleText));
    ASSERT_NE(titleText, nullptr);
    const TextField* line = content->findTextField(homeName(kHomeBannerMemberLine));
    ASSERT_NE(line, nullptr);
    const struct {
        int32_t kind, members, places;
        const char* label; // null: the title stays as it was
        const char* line;
    } cases[] = {
        {0, 2, 2, kBannerTitlePairFull, ""},  {0, 2, 3, kBannerTitlePair, ""},
        {0, 1, 1, kBannerTitleOneFull, "m0"}, {0, 1, 3, kBannerTitleOne, "m0"},
        {0, 3, 4, kBannerTitleThree, "m0, m1"}, {0, 4, 5, kBannerTitleThree, "m0, m1"},
        {0, 0, 3, nullptr, ""},               {1, 2, 3, kBannerTitleTeam, nullptr},
    };
    GroupState& group = GroupState::getInstance();
    int32_t host = 100;
    int shows = screen->groupBanner()->shows();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", " << c.members << " of " << c.places);
        ++host;
        test::BannerTeamFields team{LongId(4, host), LongId(9, host), c.kind, c.places, 1, 3, true, {}};
        for (int32_t i = 0; i < c.members; ++i) {
            team.members.emplace_back(LongId(9, 1000 * host + i), String::format("m%d", i));
        }
        test::sendTeams(group, {team}, true);
        for (int i = 0; i < 40 && screen->groupBanner()->shows() == shows; ++i) {
            frame(0.05f);
        }
        shows = screen->groupBanner()->shows();
        ASSERT_NE(screen->groupBanner()->shownEvent(), nullptr);
        ASSERT_EQ(*screen->groupBanner()->shownEvent(), LongId(9, host));
        if (c.label != nullptr) {
            EXPECT_EQ(title->getCurrentFrame(), title->getFrameIndexByLabel(c.label));
        }
        if (c.line != nullptr) {
            EXPECT_EQ(line->getText(), String(c.line));
        }
        if (c.kind == 1) {
            EXPECT_EQ(titleText->getText(), String::format("%d/%d", c.members, c.places));
        }
    }
}

// The group data refreshes the home screen's group panel, joining, again and leaving alike; the group
// mates' teams do not.
TEST_F(HomeStatusWidgetsTest, TheGroupDataRefreshesTheGroupPanel) {
    GroupState& group = GroupState::getInstance();
    const int32_t before = screen->groupPanelRefreshes;
    test::enterGroup(group, LongId(8, 1));
    test::enterGroup(group, LongId(8, 1));
    test::enterGroup(group, LongId());
    EXPECT_EQ(screen->groupPanelRefreshes, before + 3);
    test::sendTeams(group, {});
    EXPECT_EQ(screen->groupPanelRefreshes, before + 3);
}

// The developer button shows only with the developer options; the row beside it moves left by the
// button's room while it shows and back when it goes, once per change.
TEST_F(HomeStatusWidgetsTest, TheDeveloperRowMakesRoomWhileTheButtonShows) {
    Button& developer = button(kHomeDeveloperButton);
    MovieClip* row = screen->findPartChild(homeName(kHomeDeveloperRow));
    ASSERT_NE(row, nullptr);
    destroyDebugOptions();
    frame();
    EXPECT_FALSE(developer.isVisible());
    const float x = row->getX();
    const float room = screen->developerButtonRoom();
    ASSERT_GT(room, 0.0f);
    DebugOptions::setDeveloperBuild(true);
    createDebugOptions();
    DebugOptions::setDeveloperBuild(DebugOptions::kDeveloperSwitch);
    frame();
    frame();
    EXPECT_TRUE(developer.isVisible());
    EXPECT_FLOAT_EQ(row->getX(), x - room);
    destroyDebugOptions();
    frame();
    frame();
    EXPECT_FALSE(developer.isVisible());
    EXPECT_FLOAT_EQ(row->getX(), x);
    createDebugOptions();
}

// A title by button name: the named button takes the key's text; a name with no button, or a plain button
// without a title (the group banner), changes nothing.
TEST_F(HomeStatusWidgetsTest, AButtonTakesItsTitleByName) {
    EXPECT_TRUE(screen->setButtonTitleByName(homeName(kHomeRankingButton), "home.test.title"));
    EXPECT_EQ(static_cast<GameButton&>(button(kHomeRankingButton)).getLastLabelText(), String("home.test.title"));
    EXPECT_FALSE(screen->setButtonTitleByName("no_such_btn", "home.test.title"));
    ASSERT_NE(screen->findButton(homeName(kHomeGroupBanner)), nullptr);
    EXPECT_FALSE(screen->setButtonTitleByName(homeName(kHomeGroupBanner), "home.test.title"));
}

// Where each kind lands on the screen, and what the open popups take over.
TEST_F(HomeStatusWidgetsTest, EachFlyingKindLandsOnItsSpot) {
    HomeScreenHolder* holder = home->controller();
    DisplayObject* currency = screen->currencyTarget();
    DisplayObject* reward = screen->rewardTarget();
    ASSERT_NE(currency, nullptr);
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(currency, screen->findRoleClip(kHomeCurrencyPanel)->findMovieClip(homeName(kHomeCurrencyTarget)))
        << "the panel's child while it has a parent";
    DisplayObject* side4 = screen->findSideEntry(4);
    ASSERT_NE(side4, nullptr);
    const struct {
        int kind;
        DisplayObject* target;
    } cases[] = {{1, screen->findSideEntry(0)},  {2, screen->findSideEntry(1)}, {14, screen->findSideEntry(2)},
                 {20, screen->findSideEntry(3)}, {27, screen->findSideEntry(5)}, {29, screen->findSideEntry(6)},
                 {3, currency},                  {13, currency},                {17, currency},
                 {18, currency},                 {19, side4},                   {21, reward},
                 {23, reward},                   {25, reward},                  {16, button(kHomeCharactersButton).getOwnerClip()},
                 {9, nullptr},                   {24, nullptr},                 {30, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(holder->flyingTargetFor(c.kind), c.target);
    }
    EXPECT_NE(screen->flyingTargetFor(5), nullptr) << "the level bar's end";
    EXPECT_NE(screen->flyingTargetFor(15), nullptr) << "the track button's spot";
    side4->setVisible(false);
    EXPECT_EQ(holder->flyingTargetFor(19), reward) << "a hidden side entry gives way to the reward target";
    side4->setVisible(true);
    // Open popups take their kinds: 22 the character popup, 18 the row list, 23 the track.
    for (int kind : {27, 75, 103}) {
        ASSERT_TRUE(popups->showPopup(std::make_unique<StatusProbePopup>(kind), false, true));
    }
    EXPECT_EQ(holder->flyingTargetFor(22), &static_cast<StatusProbePopup*>(popups->findPopupByType(27))->spot);
    EXPECT_EQ(holder->flyingTargetFor(18), &static_cast<StatusProbePopup*>(popups->findPopupByType(75))->spot);
    EXPECT_EQ(holder->flyingTargetFor(23), &static_cast<StatusProbePopup*>(popups->findPopupByType(103))->spot);
}

// A clip with an empty child clip under each name (the file must outlive the clip).
std::shared_ptr<ClipFile> namedChildrenFile(const std::vector<const char*>& names) {
    ClipFileWriter w;
    w.addTimelineFrames(20, {}, std::vector<ClipFileFrame>(1));
    std::vector<ClipFileChild> children;
    std::vector<ClipFileFrame> frames(1);
    for (size_t i = 0; i < names.size(); ++i) {
        children.push_back({20, String(names[i])});
        frames[0].placements.push_back({static_cast<int16_t>(i)});
    }
    w.addTimelineFrames(40, children, frames);
    w.addExport("holder", 40);
    const auto bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("holder.qc"));
}

// The home's own popups give their spots: the indexed popup (75) its target child, else the item of its
// index, else nothing (the currency target then); the collector (103) its target child, else itself. A
// track delivery (53) with the collector open moves it to its next entry and starts at that entry's item.
TEST_F(HomeStatusWidgetsTest, TheIndexedPopupAndTheCollectorGiveTheirSpots) {
    HomeScreenHolder* holder = home->controller();
    DisplayObject* currency = screen->currencyTarget();
    ASSERT_NE(currency, nullptr);
    struct IndexedCase {
        std::vector<const char*> children;
        const char* lands; // null: the currency target
    };
    const IndexedCase indexedCases[] = {
        {{}, nullptr},
        {{"item_2"}, nullptr}, // another index's item
        {{"item_2", "item_3"}, "item_3"},
        {{"item_3", IndexedPopup::kTargetName}, IndexedPopup::kTargetName},
    };
    for (const IndexedCase& c : indexedCases) {
        SCOPED_TRACE(c.children.size());
        const std::shared_ptr<ClipFile> file = namedChildrenFile(c.children);
        ASSERT_NE(file, nullptr);
        popups->closePopupOfKind(IndexedPopup::kKind);
        popups->update(1.0f);
        auto owned = std::make_unique<IndexedPopup>(3);
        IndexedPopup* indexed = owned.get();
        indexed->setClip(file->instantiateExport("holder"));
        ASSERT_TRUE(popups->showPopup(std::move(owned), false, true));
        DisplayObject* expected = c.lands != nullptr ? indexed->getChildByName(c.lands) : currency;
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(holder->flyingTargetFor(18), expected);
        popups->closePopupOfKind(IndexedPopup::kKind);
        popups->update(1.0f);
    }

    const std::shared_ptr<ClipFile> file = namedChildrenFile({"item_42"});
    ASSERT_NE(file, nullptr);
    auto collectorOwned = std::make_unique<EntryCollectingPopup>();
    EntryCollectingPopup* collector = collectorOwned.get();
    collector->setClip(file->instantiateExport("holder"));
    ASSERT_TRUE(popups->showPopup(std::move(collectorOwned), false, true));
    EXPECT_EQ(holder->flyingTargetFor(23), collector) << "without a target child, the popup";
    collector->addEntry(41);
    collector->addEntry(42);
    DisplayObject* item42 = collector->getChildByName("item_42");
    ASSERT_NE(item42, nullptr);
    Button* trackButton = screen->findRoleButton(kHomeTrackButton);
    ASSERT_NE(trackButton, nullptr);
    DisplayObject* trackTarget = trackButton->getOwnerClip()->getChildByName(homeName(kHomeTrackTarget));
    ASSERT_NE(trackTarget, nullptr) << "the track flights start at the button's target child";
    const struct {
        const char* what;
        int32_t kind;
        int32_t shownAfter;
        bool fromItem;
    } cases[] = {
        {"61 leaves the collector", 61, -1, false},
        {"53: the first entry has no item", 53, 41, false},
        {"53: the second entry's item", 53, 42, true},
        {"53: no entry after the last", 53, 42, true},
    };
    // A flight's start is the stage box of its source: the item and the button's target child stand
    // apart from the button's corner.
    item42->setX(300.0f);
    item42->setY(200.0f);
    trackTarget->setX(40.0f);
    trackTarget->setY(30.0f);
    auto startOf = [this](DisplayObject* source) {
        popups->removeFlyingItems(-1);
        FlyingItem* flight = popups->addFlyingItem(source, HomeLayoutScreen::kTrackFlyingKind, 1);
        return flight != nullptr ? flight->getStartRect() : QuadRect{-1, -1, -1, -1};
    };
    const QuadRect fromButton = startOf(trackTarget);
    const QuadRect fromItem = startOf(item42);
    const QuadRect fromCorner = startOf(trackButton);
    ASSERT_FALSE(fromButton.left == fromItem.left && fromButton.top == fromItem.top);
    ASSERT_FALSE(fromButton.left == fromCorner.left && fromButton.top == fromCorner.top);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        popups->removeFlyingItems(-1);
        HomeScreen::DeliveryUnit unit;
        unit.kind = c.kind;
        unit.amounts[0] = 2;
        screen->onDeliveryUnit(unit);
        EXPECT_EQ(collector->shownEntry(), c.shownAfter);
        ASSERT_EQ(popups->flyingItemCount(), 1);
        const QuadRect start = popups->flyingItemAt(0)->getStartRect();
        const QuadRect expected = c.fromItem ? fromItem : fromButton;
        EXPECT_FLOAT_EQ(start.left, expected.left);
        EXPECT_FLOAT_EQ(start.top, expected.top);
    }
    popups->removeFlyingItems(-1);
    popups->closePopupOfKind(model_entries::kCollectorPopupKind);
    popups->update(1.0f);
}

// A character popup clip with the hint targets and two item cards, each with its hint field.
std::shared_ptr<ClipFile> characterHintFile() {
    ClipFileWriter w;
    w.addTimelineFrames(20, {}, std::vector<ClipFileFrame>(1));
    w.addTextField(10, String(), {-20, -10, 20, 10});
    std::vector<ClipFileFrame> cardFrames(1);
    cardFrames[0].placements = {{0}};
    w.addTimelineFrames(30, {{10, String(CharacterPopup::kItemCardHintField)}}, cardFrames);
    std::vector<ClipFileFrame> frames(1);
    frames[0].placements = {{0}, {1}, {2}, {3}, {4}};
    w.addTimelineFrames(40,
                        {{20, String(CharacterPopup::kHintTargets[0])}, {20, String(CharacterPopup::kHintTargets[1])},
                         {20, String(CharacterPopup::kHintTargets[2])}, {30, String(CharacterPopup::kItemCards[0])},
                         {30, String(CharacterPopup::kItemCards[1])}},
                        frames);
    w.addExport("character_hint", 40);
    const auto bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("character_hint.qc"));
}

// The character popup's hint: its main target while its hint flag is set and the target shows; else the
// second target for step 2 about its character, the third for step 12 with the mark, the item cards'
// fields for a character past the item's unlock level without the item (unless the popup keeps card hints
// back), the main target for step 4 about its character; else none.
TEST_F(HomeStatusWidgetsTest, TheCharacterPopupPointsAtItsOwnParts) {
    const GameData* row = DataTables::getRow(16, 0);
    const GameData* other = DataTables::getRow(16, 1);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(other, nullptr);
    auto owned = CharacterPopup::create(dynamic_cast<const CharacterData*>(row), nullptr);
    ASSERT_NE(owned, nullptr);
    CharacterPopup* popup = owned.get();
    const std::shared_ptr<ClipFile> file = characterHintFile();
    ASSERT_NE(file, nullptr);
    popup->setClip(file->instantiateExport("character_hint"));
    DisplayObject* main = popup->hintTarget(0);
    DisplayObject* second = popup->hintTarget(1);
    DisplayObject* third = popup->hintTarget(2);
    DisplayObject* card1 = popup->itemCardHintField(0);
    DisplayObject* card2 = popup->itemCardHintField(1);
    for (DisplayObject* part : {main, second, third, card1, card2}) {
        ASSERT_NE(part, nullptr);
    }
    HintPointer* pointer = screen->hintPointer();
    ASSERT_NE(pointer, nullptr);
    using Marks = CharacterHintMarks;
    const Marks none;
    const Marks item4{false, true, true, false, true}; // past both unlocks, holds only kind 5
    const Marks item5{false, true, true, true, false};
    const Marks step12{true, false, false, false, false};
    struct Case {
        const char* what;
        bool flag;
        bool mainShown;
        bool noCardHint;
        int step;
        const GameData* about;
        Marks marks;
        DisplayObject* target; // null: no pointer
    };
    const Case cases[] = {
        {"the flag", true, true, false, -1, nullptr, none, main},
        {"the flag, the main target hidden", true, false, false, -1, nullptr, none, nullptr},
        {"step 2 about it", false, true, false, 2, row, none, second},
        {"step 2 about another", false, true, false, 2, other, none, nullptr},
        {"step 12 marked", false, true, false, 12, nullptr, step12, third},
        {"step 12 not marked", false, true, false, 12, nullptr, none, nullptr},
        {"no item of kind 4", false, true, false, -1, nullptr, item4, card1},
        {"no item of kind 5", false, true, false, -1, nullptr, item5, card2},
        {"card hints kept back", false, true, true, -1, nullptr, item4, nullptr},
        {"step 4 about it", false, true, false, 4, row, none, main},
        {"step 4, the main target hidden", false, false, false, 4, row, none, nullptr},
        {"the flag before step 2", true, true, false, 2, row, none, main},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pointer->hide();
        popup->setHintFlag(c.flag);
        popup->setNoCardHint(c.noCardHint);
        main->setVisible(c.mainShown);
        setHintStep(c.step);
        setHintCharacter(c.about);
        showCharacterPopupHint(*popup, *pointer, c.marks);
        EXPECT_EQ(pointer->target(), c.target);
        EXPECT_EQ(pointer->clip() != nullptr, c.target != nullptr);
    }

    // On top, the home's frame points through it, hint step or not; under another popup the pointer goes.
    setHintStep(kNoHintStep);
    setHintCharacter(nullptr);
    popup->setHintFlag(true);
    main->setVisible(true);
    ASSERT_TRUE(popups->showPopup(std::move(owned), false, true));
    screen->updateHintPointer(false, 0.016f);
    EXPECT_EQ(pointer->target(), main);
    ASSERT_TRUE(popups->showPopup(std::make_unique<StatusProbePopup>(128), false, true));
    setHintStep(2);
    screen->updateHintPointer(false, 0.016f);
    EXPECT_EQ(pointer->target(), nullptr);
    setHintStep(kNoHintStep);
}

// The flying items a delivery unit starts.
TEST_F(HomeStatusWidgetsTest, ADeliveryUnitStartsTheFlightsOfItsKind) {
    struct Flight {
        int kind;
        int amount;
        bool operator==(const Flight&) const = default;
    };
    const struct {
        const char* what;
        int32_t kind;
        int32_t first, second;
        std::vector<int32_t> items;
        std::vector<Flight> flights;
    } cases[] = {
        {"78 without a first amount", 78, 0, 3, {}, {{13, 3}}},
        {"78 with both", 78, 5, 2, {}, {{14, 5}, {13, 2}}},
        {"79 sums its items", 79, 0, 0, {2, 3, 4}, {{14, 9}}},
        {"77 sums its amounts", 77, 4, 6, {}, {{14, 10}}},
        {"80", 80, 7, 0, {}, {{14, 7}}},
        {"61 below 1", 61, 0, 0, {}, {}},
        {"61", 61, 2, 0, {}, {{19, 2}}},
        {"an unknown kind", 12, 5, 5, {5}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        popups->removeFlyingItems(-1);
        HomeScreen::DeliveryUnit unit;
        unit.kind = c.kind;
        unit.amounts[0] = c.first;
        unit.amounts[1] = c.second;
        unit.itemAmounts = c.items;
        screen->onDeliveryUnit(unit);
        std::vector<Flight> flights;
        for (int i = 0; i < popups->flyingItemCount(); ++i) {
            flights.push_back({popups->flyingItemAt(i)->getKind(), popups->flyingItemAt(i)->pendingCount()});
        }
        EXPECT_EQ(flights, c.flights);
    }
    // 59 keeps the pending track value (never below 0); 68 keeps the record's value when its first int is 17.
    HomeScreen::DeliveryUnit track;
    track.kind = 59;
    track.amounts[0] = 6;
    screen->onDeliveryUnit(track);
    EXPECT_EQ(screen->pendingTrackValue(), 6);
    track.amounts[0] = -3;
    screen->onDeliveryUnit(track);
    EXPECT_EQ(screen->pendingTrackValue(), 0);
    HomeScreen::DeliveryUnit record;
    record.kind = 68;
    record.record[0] = 16;
    record.record[1] = 44;
    screen->onDeliveryUnit(record);
    EXPECT_EQ(screen->keptDeliveryValue(), 0);
    record.record[0] = 17;
    screen->onDeliveryUnit(record);
    EXPECT_EQ(screen->keptDeliveryValue(), 44);
}

// A home entry as the home data carries it: the base body (number, two flags, value, no text, extra),
// then the fields the test writes.
std::unique_ptr<HomeEntry> decodedEntry(int32_t type, int32_t number, const std::function<void(ByteStream&)>& fields) {
    ByteStream bytes;
    bytes.writeInt(number);
    bytes.writeBoolean(false);
    bytes.writeBoolean(false);
    bytes.writeInt(0);
    bytes.writeStringReference(nullptr);
    bytes.writeVarInt(0);
    fields(bytes);
    bytes.rewindForReading();
    std::unique_ptr<HomeEntry> entry = createHomeEntry(type);
    entry->decode(bytes);
    EXPECT_EQ(entry->number, number);
    return entry;
}

// Entries claimed in the running home reach the screen as delivery units with every field their type
// carries: 78's second amount starts the kind-13 flight, 77 flies the sum of its two amounts, 79 the sum
// of its sub-items, and 68 keeps its reward's value when the reward is of type 17.
TEST_F(HomeStatusWidgetsTest, AClaimedEntryStartsTheFlightsOfItsUnit) {
    auto varints = [](std::vector<int32_t> values) {
        return [values](ByteStream& bytes) {
            for (int32_t v : values) {
                bytes.writeVarInt(v);
            }
        };
    };
    auto withReward = [](int32_t type, int32_t value) {
        return [type, value](ByteStream& bytes) {
            for (int32_t v : {1, 2, 3}) {
                bytes.writeVarInt(v);
            }
            bytes.writeBoolean(true);
            bytes.writeVarInt(type);
            bytes.writeVarInt(value);
            bytes.writeDataReference(nullptr);
            bytes.writeVarInt(0);
        };
    };
    auto quads = [](ByteStream& bytes) {
        bytes.writeVarInt(2);
        for (int32_t amount : {5, 6}) {
            for (int32_t v : {1, amount, 0, 0}) {
                bytes.writeVarInt(v);
            }
        }
    };
    using Flights = std::vector<std::pair<int, int>>;
    const struct {
        const char* what;
        int32_t type;
        std::function<void(ByteStream&)> fields;
        Flights flights;
        int32_t kept;
    } cases[] = {
        {"78 without a first amount", 78, varints({0, 3}), {{13, 3}}, 0},
        {"78 with both", 78, varints({5, 2}), {{14, 5}, {13, 2}}, 0},
        {"77 sums its two amounts", 77, varints({4, 6, 9, 9, 9}), {{14, 10}}, 0},
        {"79 sums its sub-items", 79, quads, {{14, 11}}, 0},
        {"68 with another reward", 68, withReward(16, 44), {}, 0},
        {"68 with a type-17 reward", 68, withReward(17, 44), {}, 44},
    };
    auto& logic = const_cast<HomeLogic&>(home->logic());
    int32_t number = 900;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        popups->removeFlyingItems(-1);
        context().insertEntry(decodedEntry(c.type, ++number, c.fields));
        ASSERT_EQ(ValueCommand(number, 21).execute(logic, 3, 0), 0);
        Flights flights;
        for (int i = 0; i < popups->flyingItemCount(); ++i) {
            flights.emplace_back(popups->flyingItemAt(i)->getKind(), popups->flyingItemAt(i)->pendingCount());
        }
        EXPECT_EQ(flights, c.flights);
        EXPECT_EQ(screen->keptDeliveryValue(), c.kept);
    }
}

// The counters every half second: the first counter shows the unclaimed context entries (none while
// configuration value 6 is 1), the second its panel's count, the side menu's badge their sum with the
// others, 0 while the menu is open.
TEST_F(HomeStatusWidgetsTest, TheCountersShowTheUnclaimedEntriesAndTheirSum) {
    MovieClip* counter = button(kHomeCounterButton1).getOwnerClip()->findMovieClip(kBadgeChildName);
    MovieClip* second = button(kHomeCounterButton2).getOwnerClip()->findMovieClip(kBadgeChildName);
    MovieClip* menu = button(kHomeSideMenuButton).getOwnerClip()->findMovieClip(kBadgeChildName);
    ASSERT_NE(counter, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(menu, nullptr);
    context().clearEntryList();
    for (int32_t number : {1, 2, 3}) {
        std::unique_ptr<HomeEntry> entry = createHomeEntry(80);
        entry->number = number;
        entry->flag = number == 2; // claimed
        context().insertEntry(std::move(entry));
    }
    auto shown = [](MovieClip* badge) {
        return badge->isVisible() ? badge->findTextField(kBadgeNumberText)->getText() : String("hidden");
    };
    frame(0.6f);
    EXPECT_EQ(shown(counter), String("2"));
    EXPECT_EQ(shown(menu), String("2"));
    EXPECT_EQ(menu->getCurrentFrame(), menu->getFrameIndexByLabel(kBadgeAlertCountLabel));
    setConfig(6, 1);
    frame(0.6f);
    EXPECT_EQ(shown(counter), String("hidden"));
    EXPECT_EQ(shown(menu), String("hidden"));
    setConfig(6, 0);
    screen->toggleSideMenu(true, false);
    ASSERT_TRUE(screen->sideMenuOpen());
    frame(0.6f);
    EXPECT_EQ(shown(counter), String("2"));
    EXPECT_EQ(shown(menu), String("0")) << "shown (a counter shows), with 0 while the menu is open";
    screen->toggleSideMenu(true, false);
    ASSERT_FALSE(screen->sideMenuOpen());
    HomeScreenHolder* holder = home->controller();
    ASSERT_NE(holder, nullptr);
    for (const auto& [count, secondShown, sum] : {std::tuple{0, "hidden", "2"}, std::tuple{3, "3", "5"}}) {
        SCOPED_TRACE(count);
        holder->secondCounterCount = count;
        frame(0.6f);
        EXPECT_EQ(shown(second), String(secondShown));
        EXPECT_EQ(shown(menu), String(sum));
    }
    holder->secondCounterCount = 0;
}

// The character card follows the first selected character's entry of the row queue: the entry's value
// picks the table-73 level the card shows (scaled by the level's first value), the badge shows
// max(0, price - value - 1); hidden while the level's value is below 2 and nothing remains.
TEST_F(HomeStatusWidgetsTest, TheCharacterCardShowsTheFirstCharactersLevelAndRemainingCount) {
    EXPECT_GT(screen->hookCalls(HomeLayoutScreen::kCharacterCardHook), 0) << "the screen shows it from the start";
    Button& card = button(kHomeCharacterCardButton);
    MovieClip* rowCard = screen->findRoleClip(kHomeCharacterCard);
    MovieClip* badge = screen->findRoleClip(kHomeCharacterCardBadge);
    ASSERT_NE(rowCard, nullptr);
    ASSERT_NE(badge, nullptr);
    const Table73Data* second = findRowAtOrBelowInTable73(100);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->getInt1(), 2) << "the sample's levels: value 0, 100 and 250 with first values 1, 2 and 3";
    const GameData* character = DataTables::getRow(16, 0);
    ASSERT_NE(character, nullptr);
    settings->rows.insert(settings->rows.begin(), character);
    screen->refreshTeam(true);
    ASSERT_FALSE(screen->characterArea().selectedCharacters().empty());
    ASSERT_EQ(screen->characterArea().selectedCharacters().front(), character);
    const GameData* other = DataTables::getRow(16, 1);
    ASSERT_NE(other, nullptr);
    auto shownBadge = [badge] {
        return badge->isVisible() ? badge->findTextField(kBadgeNumberText)->getText() : String("hidden");
    };
    struct Case {
        const char* what;
        const GameData* row; // the queue entry's row (null: no queue entry)
        int32_t value;
        int32_t price;
        bool shown;
        float scale; // the level's first value as a percentage
        const char* badge;
    };
    const Case cases[] = {
        {"no entry", nullptr, 0, 0, false, 0.0f, ""},
        {"another character's entry", other, 300, 900, false, 0.0f, ""},
        {"first level, nothing remains", character, 0, 1, false, 0.0f, ""},
        {"first level, some remain", character, 0, 5, true, 0.01f, "4"},
        {"second level, nothing remains", character, 100, 101, true, 0.02f, "hidden"},
        {"third level, some remain", character, 260, 310, true, 0.03f, "49"},
        {"past the price", character, 400, 100, true, 0.03f, "hidden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto queue = std::make_unique<HomeSelections>();
        queue->choicesA = std::make_unique<HomeSelections::Entries>();
        if (c.row != nullptr) {
            auto choice = std::make_unique<SelectionChoice>();
            choice->row = c.row;
            choice->value2 = c.price;
            choice->value5 = c.value;
            queue->choicesA->push_back(std::move(choice));
        }
        context().setSelections(std::move(queue));
        const int calls = screen->hookCalls(HomeLayoutScreen::kCharacterCardHook);
        home->events().raise(HomeEventLists::kValueChanged);
        EXPECT_EQ(screen->hookCalls(HomeLayoutScreen::kCharacterCardHook), calls + 1) << "the value list refreshes it";
        screen->refreshTeam(false);
        EXPECT_EQ(screen->hookCalls(HomeLayoutScreen::kCharacterCardHook), calls + 2) << "and so does the team's refresh";
        EXPECT_EQ(card.isVisible(), c.shown);
        if (c.shown) {
            EXPECT_TRUE(rowCard->isVisible());
            EXPECT_FLOAT_EQ(rowCard->getScaleX(), c.scale);
            EXPECT_EQ(rowCard->findTextField(kRowCardNameField)->getText(), character->getNameText());
            EXPECT_EQ(shownBadge(), String(c.badge));
        }
    }
    context().setSelections(nullptr);
    settings->rows.erase(settings->rows.begin());
}

// The pending amounts fly one at a time in their order, each clearing its value: 1.8 s after a flight
// while more wait, 2 s after the last; a popup on top ends the pause.
TEST_F(HomeStatusWidgetsTest, PendingAmountsFlyOneAtATime) {
    auto kinds = [this] {
        std::vector<int> seen;
        for (int i = 0; i < popups->flyingItemCount(); ++i) {
            seen.push_back(popups->flyingItemAt(i)->getKind());
        }
        return seen;
    };
    setConfig(23, 3);
    setConfig(4, 7);
    popups->removeFlyingItems(-1);
    frame();
    EXPECT_EQ(kinds(), std::vector<int>{8}) << "value 4 goes first";
    EXPECT_EQ(settings->getConfigValue(4, 0), 0);
    EXPECT_FLOAT_EQ(screen->flightDelay(), 1.8f);
    popups->removeFlyingItems(-1);
    frame(1.0f);
    EXPECT_TRUE(kinds().empty());
    frame(0.9f);
    EXPECT_EQ(kinds(), std::vector<int>{21});
    EXPECT_EQ(settings->getConfigValue(23, 0), 0);
    EXPECT_FLOAT_EQ(screen->flightDelay(), 2.0f) << "it was the last";
    ASSERT_TRUE(popups->showPopup(std::make_unique<StatusProbePopup>(27), false, true));
    frame();
    EXPECT_LT(screen->flightDelay(), 0.0f);
}

// The level clip's event timer shows configuration value 10014 and the time left of the context's ladder,
// and hides without a ladder.
TEST_F(HomeStatusWidgetsTest, TheEventTimerShowsTheLaddersTimeLeft) {
    MovieClip* level = button(kHomeLevelButton).getOwnerClip();
    MovieClip* holder = level->findMovieClip(homeName(kHomeEventTimer));
    ASSERT_NE(holder, nullptr);
    TextField* timer = holder->findTextField(homeName(kHomeEventTimerText));
    ASSERT_NE(timer, nullptr);
    setConfig(10014, 3);
    context().ladder = nullptr;
    frame();
    EXPECT_FALSE(timer->isVisible());
    context().ladder = timedReward(1, 0, 3, 3600);
    frame();
    EXPECT_TRUE(timer->isVisible());
    EXPECT_EQ(timer->getText(), String("x3 ") + formatTimeSpan(3600));
}

// A level clip with its highlight: two frames, the second with the highlight's text.
std::shared_ptr<ClipFile> levelFile() {
    ClipFileWriter w;
    w.addTextField(10, String(), {-40, -10, 40, 10});
    std::vector<ClipFileFrame> frames(2);
    frames[0].placements = {{0}};
    frames[1].placements = {{0}};
    w.addTimelineFrames(20, {{10, kLevelHighlightText}}, frames);
    std::vector<ClipFileFrame> levelFrames(1);
    levelFrames[0].placements = {{0}};
    w.addTimelineFrames(30, {{20, kLevelHighlightName}}, levelFrames);
    w.addExport("level", 30);
    const auto bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("level.qc"));
}

// The level highlight's text: the stored text of model value 31 over 14, two points smaller in the language
// whose text runs long, and no smaller when the highlight comes back.
TEST_F(HomeStatusWidgetsTest, TheLevelHighlightTextIsSmallerInTheLongLanguageOnce) {
    const std::shared_ptr<ClipFile> file = levelFile();
    ASSERT_NE(file, nullptr);
    Table01Data* german = nullptr;
    for (int i = 0; const GameData* row = DataTables::getRow(1, i); ++i) {
        if (row->getName() == String("DE")) {
            german = const_cast<Table01Data*>(static_cast<const Table01Data*>(row));
        }
    }
    ASSERT_NE(german, nullptr);
    Table01Data* before = getCurrentLanguage();
    HomeModel& model = *context().getModel();
    auto setModel = [&model](int32_t id, int32_t value) {
        std::erase_if(model.configValues, [id](const ConfigValue& entry) { return entry.id == id; });
        model.configValues.push_back(ConfigValue{id, value});
    };
    const std::unique_ptr<Font> font(
        Font::createFromFile(String((test::sourceDir() + "/content/fonts/default_regular.ttf").c_str()), 20));
    ASSERT_NE(font, nullptr);
    for (Table01Data* language : {before, german}) {
        SCOPED_TRACE(language == german ? "DE" : "current");
        setCurrentLanguage(language);
        std::unique_ptr<MovieClip> level = file->instantiateExport("level");
        ASSERT_NE(level, nullptr);
        TextField* text = level->findMovieClip(kLevelHighlightName)->findTextField(kLevelHighlightText);
        ASSERT_NE(text, nullptr);
        text->setFont(font.get());
        const int own = text->getFontSize();
        ASSERT_EQ(own, 20);
        const int expected = language == german ? own - 2 : own;
        setModel(14, 1);
        setModel(31, 1);
        screen->refreshLevelBar(level.get());
        EXPECT_EQ(text->getText(), localizedTextOr("home.level.highlight_b", "New season"));
        EXPECT_EQ(text->getFontSize(), expected);
        setModel(14, 0);
        setModel(31, 0);
        screen->refreshLevelBar(level.get());
        setModel(14, 1);
        screen->refreshLevelBar(level.get());
        EXPECT_EQ(text->getText(), localizedTextOr("home.level.highlight_a", "Level up"));
        EXPECT_EQ(text->getFontSize(), expected) << "no smaller the second time";
        setModel(14, 0);
        screen->refreshLevelBar(level.get());
    }
    setCurrentLanguage(before);
}

// The highlight follows model values 14 and 31 whatever they hold: any pair with neither at 1 stops it at
// frame 0, also right after a pair that played it.
TEST_F(HomeStatusWidgetsTest, TheLevelHighlightStopsForEveryPairWithoutAOne) {
    const std::shared_ptr<ClipFile> file = levelFile();
    ASSERT_NE(file, nullptr);
    HomeModel& model = *context().getModel();
    auto setModel = [&model](int32_t id, int32_t value) {
        std::erase_if(model.configValues, [id](const ConfigValue& entry) { return entry.id == id; });
        model.configValues.push_back(ConfigValue{id, value});
    };
    struct Case {
        int32_t first14, first31, then14, then31;
    };
    const Case cases[] = {{1, 0, 0, 4}, {0, 1, 0, 5}, {1, 1, 2, 1}, {1, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first14 << "," << c.first31 << " then " << c.then14 << "," << c.then31);
        std::unique_ptr<MovieClip> level = file->instantiateExport("level");
        ASSERT_NE(level, nullptr);
        MovieClip* highlight = level->findMovieClip(kLevelHighlightName);
        ASSERT_NE(highlight, nullptr);
        setModel(14, 0);
        setModel(31, 0);
        screen->refreshLevelBar(level.get());
        setModel(14, c.first14);
        setModel(31, c.first31);
        screen->refreshLevelBar(level.get());
        ASSERT_NE(highlight->getPlayState(), MovieClip::kStopped) << "a 1 plays the highlight";
        setModel(14, c.then14);
        setModel(31, c.then31);
        screen->refreshLevelBar(level.get());
        const bool played = c.then14 == 1 || c.then31 == 1;
        EXPECT_EQ(highlight->getPlayState() == MovieClip::kStopped, !played);
        if (!played) {
            EXPECT_EQ(highlight->getCurrentFrame(), 0);
        }
    }
    setModel(14, 0);
    setModel(31, 0);
}

// A map entry the player cannot play now moves on: to the current map while a step is left (in a room only
// when the player leads it), else back to entry 1; the current map stays chosen.
TEST_F(HomeStatusWidgetsTest, AMapEntryMovesOnToTheCurrentMapOrBackToTheFirstEntry) {
    HomeModel& model = *context().getModel();
    std::erase_if(model.configValues, [](const ConfigValue& entry) { return entry.id == map_entries::kLimitValue; });
    model.configValues.push_back(ConfigValue{map_entries::kLimitValue, 4});
    auto mapEntry = [&model](int32_t id) {
        if (model.findProfileEntry(id) == nullptr) {
            model.addProfileEntry(std::make_unique<ProfileEntry>(id));
        }
        ProfileEntry* entry = model.findProfileEntry(id);
        entry->width = 2;
        return entry;
    };
    ProfileEntry* first = mapEntry(20);
    mapEntry(21);
    if (model.findProfileEntry(1) == nullptr) {
        model.addProfileEntry(std::make_unique<ProfileEntry>(1));
    }
    auto selectedId = [this] { return screen->selectedEntry() != nullptr ? screen->selectedEntry()->getId() : -1; };
    const LongId other(1, 100001);
    struct Case {
        const char* what;
        int32_t selected;
        int32_t count;    // entry 20's count: the player's place among the maps (20 holds 0 and 1, 21 2 and 3)
        int32_t stepsDone;
        int room;         // 0 none, 1 led by the player, 2 led by another
        bool moved;
        int32_t choice;
    };
    const Case cases[] = {
        {"another map moves on to the current one", 21, 1, 0, 0, true, 20},
        {"the current map stays", 20, 1, 0, 0, false, 20},
        {"no step left: back to entry 1", 20, 1, 4, 0, true, 1},
        {"no current map: back to entry 1", 21, 7, 0, 0, true, 1},
        {"the room's leader moves the room on", 21, 1, 0, 1, true, 20},
        {"a member who does not lead changes nothing", 21, 1, 0, 2, false, 21},
        {"another entry is no map", 1, 1, 0, 0, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        first->count = c.count;
        setThemeValue(*first, ThemeValue::kStage, c.stepsDone);
        HomeUiContext::getInstance().teamRoom.reset();
        if (c.room != 0) {
            auto room = std::make_unique<TeamRoom>();
            room->serverEventValue = c.selected;
            TeamRoom::Member own;
            own.id = kStatusPlayer;
            own.isLeader = c.room == 1;
            TeamRoom::Member leader;
            leader.id = other;
            leader.isLeader = c.room == 2;
            room->members = {own, leader};
            HomeUiContext::getInstance().teamRoom = std::move(room);
        }
        PlayerSettings::instance().setEntryChoice(c.selected);
        screen->refreshAll();
        ASSERT_EQ(selectedId(), c.selected) << "the entry is open to the player";
        const int refreshes = screen->fullRefreshes;
        EXPECT_EQ(screen->checkMapEntry(), c.moved);
        EXPECT_EQ(PlayerSettings::instance().entryChoice(), c.choice);
        EXPECT_EQ(screen->fullRefreshes, refreshes + (c.moved ? 1 : 0));
        if (c.room == 0) {
            EXPECT_EQ(selectedId(), c.choice) << "the full refresh chose it";
        } else if (c.moved) {
            EXPECT_FALSE(screen->checkMapEntry()) << "the room's entry stays selected: no refresh every frame";
        }
    }
    // The frame runs the check.
    HomeUiContext::getInstance().teamRoom.reset();
    first->count = 1;
    setThemeValue(*first, ThemeValue::kStage, 0);
    PlayerSettings::instance().setEntryChoice(21);
    screen->refreshAll();
    frame();
    EXPECT_EQ(PlayerSettings::instance().entryChoice(), 20);
    EXPECT_EQ(selectedId(), 20);
    PlayerSettings::instance().setEntryChoice(1);
}

// The play hint: with enough of row B and a selected map whose tags start with the hint tag, the entry timer
// (which shows nothing else for a map) tells of it; without enough of row B, or for another map, nothing.
TEST_F(HomeStatusWidgetsTest, TheEntryTimerShowsThePlayHintOfTheSelectedMap) {
    ProfileEntry* map = &mapEntryWithLimit(20);
    map->count = 0;
    const auto* rowB = static_cast<const Table05Data*>(wellKnownRow(WellKnownRow::kB));
    ASSERT_NE(rowB, nullptr);
    ASSERT_GT(rowB->getRequired(), 0) << "row B needs an amount for the hint";
    PlayerState* player = home->logic().getPlayerState();
    TextField* timer = screen->findPartText(kHomeEntryTimerText);
    ASSERT_NE(timer, nullptr);
    PlayerSettings::instance().setEntryChoice(20);
    screen->refreshAll();
    ASSERT_NE(screen->selectedEntry(), nullptr);
    ASSERT_EQ(screen->selectedEntry()->getId(), 20);
    struct Case {
        int32_t held;
        std::vector<int32_t> tags;
        int state;
    };
    const Case cases[] = {
        {rowB->getRequired(), {39, 2}, 2},
        {rowB->getRequired() - 1, {39}, 0},
        {rowB->getRequired() + 5, {2, 39}, 0},
        {rowB->getRequired(), {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "held " << c.held << ", " << c.tags.size() << " tags");
        player->setListValue(0, rowB, c.held, 0);
        map->values = c.tags;
        frame(0.6f); // the hint, then the entry timer a frame later
        frame(0.6f);
        EXPECT_EQ(screen->playHintState(), c.state);
        EXPECT_EQ(timer->isVisible(), c.state == 2);
        if (c.state == 2) {
            EXPECT_EQ(timer->getText(), localizedTextOr("home.play_hint.map", "This map brings more"));
        }
    }
    map->values.clear();
    PlayerSettings::instance().setEntryChoice(1);
}

// A scheduled entry (14, 15, 17, 30, 31, 32) with a schedule shows the time left (whole seconds passed
// since its start, never below 0); without one, entries 14 and 15 show their room's text; another entry
// never shows a schedule.
TEST_F(HomeStatusWidgetsTest, TheEntryTimerShowsTheTimeLeftOfTheEntrysSchedule) {
    HomeModel& model = *context().getModel();
    TextField* timer = screen->findPartText(kHomeEntryTimerText);
    ASSERT_NE(timer, nullptr);
    const double msPerMillionTicks = elapsedMilliseconds(0, 1'000'000);
    ASSERT_GT(msPerMillionTicks, 0.0);
    auto ticksAgo = [msPerMillionTicks](double seconds) {
        return getTimeTicks() - static_cast<int64_t>(seconds * 1000.0 / msPerMillionTicks * 1'000'000.0);
    };
    const String scheduled = localizedTextOr("home.entry_timer.scheduled", "Ends in {0}");
    auto endsIn = [&scheduled](int seconds) { return scheduled.replace(String("{0}"), formatTimeSpan(seconds)); };
    struct Case {
        const char* what;
        int32_t entry;
        bool withSchedule;
        int32_t seconds;
        double startedAgo; // negative: starts later
        const char* shown;  // null: hidden
        int left;           // for a shown schedule
    };
    const Case cases[] = {
        {"running", 14, true, 90, 30.5, "", 60},
        {"expired", 31, true, 10, 20.0, "", 0},
        {"starts later", 30, true, 45, -5.0, "", 45},
        {"without a schedule, no room", 15, false, 0, 0.0, "Three players needed", 0},
        {"not a scheduled entry", 20, true, 90, 1.0, nullptr, 0},
    };
    EntrySchedules& schedules = EntrySchedules::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (model.findProfileEntry(c.entry) == nullptr) {
            model.addProfileEntry(std::make_unique<ProfileEntry>(c.entry));
        }
        PlayerSettings::instance().setEntryChoice(c.entry);
        screen->refreshAll();
        ASSERT_NE(screen->selectedEntry(), nullptr);
        ASSERT_EQ(screen->selectedEntry()->getId(), c.entry);
        schedules.clear();
        if (c.withSchedule) {
            schedules.set(EntrySchedule{c.entry, 2, c.seconds, ticksAgo(c.startedAgo)});
        }
        screen->refreshEntryTimer();
        EXPECT_EQ(timer->isVisible(), c.shown != nullptr);
        if (c.shown != nullptr) {
            EXPECT_EQ(timer->getText(), c.withSchedule ? endsIn(c.left) : localizedTextOr("home.entry_timer.15", c.shown));
        }
    }
    schedules.clear();
    PlayerSettings::instance().setEntryChoice(1);
}

// A map entry's button gets the preview of its map once; the retry runs at most every 3 seconds and, once
// the entry's map record names a file that is there, makes the preview anew, asks for the record and
// stops. The badge shows while the record's map is not seen.
TEST_F(HomeStatusWidgetsTest, TheMapPreviewRetriesEveryThreeSecondsUntilItsFileIsThere) {
    ProfileEntry* map = &mapEntryWithLimit(20);
    map->count = 0;
    MapRecords& records = MapRecords::instance();
    records.clear();
    PlayerSettings::instance().setEntryChoice(20);
    screen->refreshAll();
    frame(); // the frame's entry widgets: the map button shows, with its preview
    ASSERT_EQ(screen->selectedMapEntryId(), 20);
    Button& mapButton = button(kHomeMapButton);
    EXPECT_TRUE(mapButton.isVisible());
    ASSERT_NE(screen->mapPreview(), nullptr);
    EXPECT_EQ(screen->mapPreview()->getParent(), mapButton.getOwnerClip());
    EXPECT_EQ(screen->mapPreview()->entryId(), 20);
    MovieClip* badge = screen->findRoleClip(kHomeMapBadge);
    ASSERT_NE(badge, nullptr);

    const String present("data/common_texts.csv");
    ASSERT_TRUE(fileExists(present.c_str()));
    records.set(MapRecord{20, String("maps/missing_map.txt"), false});
    frame(3.1f);
    EXPECT_TRUE(badge->isVisible()) << "a map not yet seen";
    EXPECT_FALSE(screen->mapRetryDone()) << "its file is not there";
    EXPECT_FLOAT_EQ(screen->mapRetryCooldown(), HomeLayoutScreen::kMapRetrySeconds);
    records.set(MapRecord{20, present, true});
    for (float dt : {1.0f, 1.0f}) {
        frame(dt);
        EXPECT_FALSE(screen->mapRetryDone()) << "not before 3 seconds";
    }
    EXPECT_FALSE(badge->isVisible()) << "seen";
    frame(1.1f);
    EXPECT_TRUE(screen->mapRetryDone());
    EXPECT_EQ(screen->requestedMapRecords(), std::vector<int32_t>{20});
    ASSERT_NE(screen->mapPreview(), nullptr);
    EXPECT_EQ(screen->mapPreview()->getParent(), mapButton.getOwnerClip());
    const int children = mapButton.getOwnerClip()->getNumChildren();
    records.set(MapRecord{20, String("maps/missing_map.txt"), false});
    frame(3.5f);
    frame(3.5f);
    EXPECT_TRUE(screen->mapRetryDone()) << "it stops after its first success";
    EXPECT_EQ(screen->requestedMapRecords().size(), 1u);
    EXPECT_EQ(mapButton.getOwnerClip()->getNumChildren(), children) << "one preview on the button";

    PlayerSettings::instance().setEntryChoice(1);
    screen->refreshAll();
    frame();
    EXPECT_EQ(screen->selectedMapEntryId(), -1);
    EXPECT_FALSE(badge->isVisible()) << "no badge outside the map entries";
    records.clear();
}

// The season ranking button counts the latest season's record less what is still to fly there: the
// pending amount of configuration value 10 and the kind-15 flights in the air.
TEST_F(HomeStatusWidgetsTest, TheRankingCountLeavesOutWhatIsStillToCome) {
    Button& ranking = button(kHomeSeasonRankingButton);
    TextField* count = ranking.getOwnerClip()->findTextField(homeName(kHomeRankingCountText));
    TextField* title = ranking.getOwnerClip()->findTextField(homeName(kHomeRankingTitleText));
    ASSERT_NE(count, nullptr);
    ASSERT_NE(title, nullptr);
    settings->pairs.clear();
    screen->refreshRankingCount();
    EXPECT_EQ(count->getText(), String("0")) << "no record";
    EXPECT_EQ(title->getText(), localizedTextOr("home.ranking.title", "Season"));
    settings->addPair(1, 50);
    settings->addPair(3, 70);
    settings->addPair(2, 90);
    screen->refreshRankingCount();
    EXPECT_EQ(count->getText(), String("70")) << "the latest season's";
    setConfig(10, 5);
    popups->addFlyingItem(&ranking, 15, 4);
    popups->addFlyingItem(&ranking, 14, 9); // another kind
    screen->refreshRankingCount();
    EXPECT_EQ(count->getText(), String("61"));
    setConfig(10, 0);
    screen->refreshRankingCount();
    EXPECT_EQ(count->getText(), String("66"));
    settings->pairs.clear();
}

// A button's badge by name: the alert over the count, none while the button is locked (it is dimmed then)
// or while the hint step leaves no room for badges; a missing button is refused.
TEST_F(HomeStatusWidgetsTest, AButtonsBadgeShowsUnlessLockedOrHeldBackByTheHint) {
    MovieClip* clip = button(kHomeCounterButton1).getOwnerClip();
    MovieClip* badge = clip->findMovieClip(kBadgeChildName);
    ASSERT_NE(badge, nullptr);
    const int stepBefore = getHintStep();
    struct Case {
        int32_t count;
        int32_t alert;
        bool locked;
        int hintStep;
        const char* shown;
    };
    const Case cases[] = {
        {3, 0, false, -1, "3"}, {3, 2, false, -1, "2"}, {0, 0, false, 3, "hidden"},
        {3, 0, true, -1, "hidden"}, {3, 0, false, 2, "hidden"}, {4, 0, false, 8, "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << "/" << c.alert << " locked " << c.locked << " step " << c.hintStep);
        setHintStep(c.hintStep);
        ASSERT_TRUE(screen->setButtonBadge(homeName(kHomeCounterButton1), c.count, c.alert, c.locked));
        EXPECT_EQ(badge->isVisible() ? badge->findTextField(kBadgeNumberText)->getText() : String("hidden"),
                  String(c.shown));
        EXPECT_NEAR(clip->getAlpha(), c.locked ? 0.7f : 1.0f, 0.01f) << "dimmed while locked";
    }
    EXPECT_FALSE(screen->setButtonBadge("no_such_btn", 1, 0, false));
    setHintStep(stepBefore);
}

// Every half second the buttons' badges show the holder's counts: counter button 3's new badge (the button
// at its alert while its first count and its check call for it), the web page button's alert, button 5's
// and the social buttons' counts, and the characters button's, held at the alert while the hints point at it.
TEST_F(HomeStatusWidgetsTest, TheHalfSecondRefreshShowsTheButtonsCounts) {
    HomeScreenHolder* holder = home->controller();
    ASSERT_NE(holder, nullptr);
    const int stepBefore = getHintStep();
    auto badgeOf = [this](int role) { return button(role).getOwnerClip()->findMovieClip(kBadgeChildName); };
    auto shown = [&](int role) {
        MovieClip* badge = badgeOf(role);
        return badge == nullptr ? String("none")
               : badge->isVisible() ? badge->findTextField(kBadgeNumberText)->getText()
                                    : String("hidden");
    };
    auto at = [](MovieClip* clip, const char* label) { return clip->getCurrentFrame() == clip->getFrameIndexByLabel(label); };
    MovieClip* counter = button(kHomeCounterButton3).getOwnerClip();
    MovieClip* counterBadge = badgeOf(kHomeCounterButton3);
    ASSERT_NE(counterBadge, nullptr);
    HomeBadgeCounts counts;
    counts.counterThreeFirst = 2;
    counts.counterThreeCheck = true;
    counts.moreEntryAlert = 1;
    counts.buttonFive = 3;
    counts.socialTeam = 4;
    counts.characters = 5;
    holder->badgeCounts = counts;
    frame(0.6f);
    ASSERT_TRUE(hintStepAllowsBadges()) << "the sample home's hint step leaves room for badges";
    EXPECT_TRUE(counterBadge->isVisible());
    EXPECT_TRUE(at(counterBadge, kBadgeCountLabel));
    EXPECT_EQ(counterBadge->findTextField(kBadgeTextA)->getText(), localizedTextOr("home.badge.new", "New"));
    EXPECT_TRUE(at(counter, kHomeButtonAlertLabel));
    EXPECT_EQ(shown(kHomeWebPageButton), String("1"));
    EXPECT_TRUE(at(badgeOf(kHomeWebPageButton), kBadgeAlertCountLabel));
    EXPECT_EQ(shown(kHomeButton5), String("3"));
    EXPECT_EQ(shown(kHomeSocialGroupButton), String("hidden"));
    EXPECT_EQ(shown(kHomeSocialTeamButton), String("4"));
    EXPECT_EQ(shown(kHomeCharactersButton), String("5"));

    // Without its check the counter button stays at its normal label; a second count puts the badge at
    // its alert. The hints' steps 2 and 4 hold the characters badge at its alert, shown, while the other
    // badges wait for a step that leaves room for them.
    counts.counterThreeCheck = false;
    counts.counterThreeSecond = 1;
    counts.characters = 0;
    holder->badgeCounts = counts;
    for (int step : {2, 4}) {
        SCOPED_TRACE(step);
        setHintStep(step); // (a frame would compute the step anew)
        screen->refreshButtonBadges(false, hintStepAllowsBadges());
        EXPECT_TRUE(at(counter, kHomeButtonNormalLabel));
        EXPECT_FALSE(counterBadge->isVisible()) << "no badges under this hint";
        EXPECT_TRUE(at(counterBadge, kBadgeAlertLabel));
        EXPECT_EQ(shown(kHomeButton5), String("hidden"));
        MovieClip* characters = badgeOf(kHomeCharactersButton);
        EXPECT_TRUE(characters->isVisible());
        EXPECT_TRUE(at(characters, kBadgeAlertLabel));
    }
    // The ready lock dims the buttons and hides their badges.
    setHintStep(kNoHintStep);
    screen->refreshButtonBadges(true, false);
    EXPECT_EQ(shown(kHomeButton5), String("hidden"));
    EXPECT_NEAR(button(kHomeButton5).getOwnerClip()->getAlpha(), 0.7f, 0.01f);
    EXPECT_FALSE(counterBadge->isVisible());
    holder->badgeCounts = HomeBadgeCounts{};
    setHintStep(stepBefore);
    frame(0.6f);
}

// A track button's clip: a frame per label, each with two bars of eleven empty frames (the fill shows as
// the frame), the art's place and a badge (a frame per label with its number).
std::shared_ptr<ClipFile> trackFile() {
    ClipFileWriter w;
    w.addTimelineFrames(20, {}, std::vector<ClipFileFrame>(11));
    w.addTimelineFrames(25, {}, std::vector<ClipFileFrame>(1));
    w.addTextField(10, String(), {-20, -10, 20, 10});
    std::vector<ClipFileFrame> badgeFrames(3);
    const char* badgeLabels[] = {kBadgeCountLabel, kBadgeAlertLabel, kBadgeAlertCountLabel};
    for (size_t i = 0; i < badgeFrames.size(); ++i) {
        badgeFrames[i].placements = {{0}};
        badgeFrames[i].label = String(badgeLabels[i]);
    }
    w.addTimelineFrames(30, {{10, kBadgeNumberText}}, badgeFrames);
    std::vector<ClipFileFrame> frames(4);
    const char* labels[] = {kTrackReadyLabel, kTrackIdleLabel, kTrackOpenLabel, kTrackReachedLabel};
    for (size_t i = 0; i < frames.size(); ++i) {
        frames[i].placements = {{0}, {1}, {2}, {3}};
        frames[i].label = String(labels[i]);
    }
    w.addTimelineFrames(40, {{20, kTrackBarName}, {20, kTrackCountBarName}, {25, kTrackIconName}, {30, kBadgeChildName}},
                        frames);
    w.addExport("track", 40);
    const auto bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("track.qc"));
}

// The track button: hidden without the row queue; without a current entry the count of row B against the
// model's first threshold, the reached thresholds on the badge; with one the entry's progress against its
// price, ready while a threshold is reached (the badge counts them) or an owned character cannot be chosen
// now (the badge alerts).
TEST_F(HomeStatusWidgetsTest, TheTrackButtonShowsTheQueuesEntryOrTheCountOfRowB) {
    Button& track = button(kHomeTrackButton);
    const std::shared_ptr<ClipFile> file = trackFile();
    ASSERT_NE(file, nullptr);
    std::unique_ptr<MovieClip> trackClip = file->instantiateExport("track");
    ASSERT_NE(trackClip, nullptr);
    MovieClip* clip = trackClip.get();
    MovieClip* badge = clip->findMovieClip(kBadgeChildName);
    MovieClip* entryBar = clip->findMovieClip(kTrackBarName);
    MovieClip* countBar = clip->findMovieClip(kTrackCountBarName);
    ASSERT_NE(badge, nullptr);
    ASSERT_NE(entryBar, nullptr);
    ASSERT_NE(countBar, nullptr);
    PlayerState* player = home->logic().getPlayerState();
    ASSERT_EQ(player, home->player());
    const GameData* rowB = wellKnownRow(WellKnownRow::kB);
    ASSERT_NE(rowB, nullptr);
    for (int i = 0; player->collectDerivedList(0).empty(); ++i) {
        const GameData* character = DataTables::getRow(16, i);
        ASSERT_NE(character, nullptr) << "a character the player can own";
        if (const GameData* base = findBaseTable23Row(character)) {
            player->setListValue(0, base, 1, 0);
        }
    }
    const std::vector<const GameData*> owned = player->collectDerivedList(0);
    HomeModel& model = *context().getModel();
    model.intList5 = {10, 5, 20};
    auto label = [clip] { return clip->getFrameLabel(clip->getCurrentFrame()); };
    auto shownBadge = [badge] {
        return badge->isVisible() ? badge->findTextField(kBadgeNumberText)->getText() : String("hidden");
    };

    context().setSelections(nullptr);
    screen->refreshTrackProgress();
    EXPECT_FALSE(track.isVisible()) << "no queue";
    context().setSelections(std::make_unique<HomeSelections>());
    screen->refreshTrackProgress();
    EXPECT_TRUE(track.isVisible());
    // The bar fills towards the next threshold not reached yet (5, then 10, then 20), full past the last.
    struct Count {
        int32_t count;
        const char* label;
        double fill;
        const char* badge;
    };
    for (const Count& c : {Count{-3, kTrackOpenLabel, 0.0, "hidden"}, Count{3, kTrackOpenLabel, 3 / 5.0, "hidden"},
                           Count{5, kTrackReachedLabel, 5 / 10.0, "1"}, Count{12, kTrackReachedLabel, 12 / 20.0, "2"},
                           Count{20, kTrackReachedLabel, 1.0, "3"}, Count{31, kTrackReachedLabel, 1.0, "3"}}) {
        SCOPED_TRACE(c.count);
        player->setListValue(0, rowB, c.count, 0);
        const int refreshes = screen->hookCalls(HomeLayoutScreen::kTrackProgressHook);
        frame();
        EXPECT_EQ(screen->hookCalls(HomeLayoutScreen::kTrackProgressHook), refreshes + 1)
            << "a new count refreshes the queue without an entry";
        screen->showTrackProgress(*clip);
        EXPECT_EQ(label(), String(c.label));
        EXPECT_EQ(countBar->getCurrentFrame(), ProgressBar::fillFrame(c.fill, 11));
        EXPECT_EQ(shownBadge(), String(c.badge));
    }

    auto queue = std::make_unique<HomeSelections>();
    queue->choicesA = std::make_unique<HomeSelections::Entries>();
    auto choice = std::make_unique<SelectionChoice>();
    choice->row = owned.front();
    choice->value2 = 8;
    choice->value5 = 2;
    SelectionChoice* entry = choice.get();
    queue->choicesA->push_back(std::move(choice));
    context().setSelections(std::move(queue));
    ASSERT_EQ(entry->getAdjustedPrice(*context().getRowQueue()), 8);
    player->setListValue(0, rowB, 0, 0);
    screen->showTrackProgress(*clip);
    EXPECT_EQ(label(), String(kTrackIdleLabel));
    EXPECT_EQ(shownBadge(), String("hidden"));
    EXPECT_EQ(entryBar->getCurrentFrame(), ProgressBar::fillFrame(2 / 8.0, 11));
    // The entry's row shows as the clip of its own linked table-52 row, at its last frame: each character
    // its own art.
    std::set<std::string> artShown;
    int artless = 0;
    for (int i = 0; DataTables::getRow(16, i) != nullptr; ++i) {
        const GameData* row = DataTables::getRow(16, i);
        const std::unique_ptr<MovieClip> expected = createClipForLinkedTable52Row(row);
        SCOPED_TRACE(row->getName().c_str());
        entry->row = row;
        if (expected == nullptr) {
            // No linked art: the place shows none, not the art of the entry before.
            screen->showTrackProgress(*clip);
            EXPECT_EQ(dynamic_cast<MovieClip*>(clip->getChildByName(kTrackIconName)), nullptr);
            ++artless;
            continue;
        }
        screen->showTrackProgress(*clip);
        auto* art = dynamic_cast<MovieClip*>(clip->getChildByName(kTrackIconName));
        ASSERT_NE(art, nullptr);
        EXPECT_EQ(art->getExportName(), expected->getExportName());
        EXPECT_EQ(art->getCurrentFrame(), art->getFrameCount() - 1);
        artShown.insert(art->getExportName().c_str());
    }
    EXPECT_FALSE(artShown.empty()) << "the sample's characters have linked art";
    EXPECT_GT(artless, 0) << "and some have none";
    entry->row = owned.front();
    player->setListValue(0, rowB, 6, 0);
    screen->showTrackProgress(*clip);
    EXPECT_EQ(label(), String(kTrackReadyLabel));
    EXPECT_EQ(shownBadge(), String("1"));
    // An owned character the model marks unavailable: the next frame sees it and the badge alerts.
    player->setListValue(0, rowB, 0, 0);
    model.configValues.push_back(ConfigValue{owned.back()->getGlobalId(), 1});
    int refreshes = screen->hookCalls(HomeLayoutScreen::kTrackProgressHook);
    frame();
    EXPECT_EQ(screen->hookCalls(HomeLayoutScreen::kTrackProgressHook), refreshes + 1);
    EXPECT_TRUE(screen->unusableCharacter());
    screen->showTrackProgress(*clip);
    EXPECT_EQ(label(), String(kTrackReadyLabel));
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->getCurrentFrame(), badge->getFrameIndexByLabel(kBadgeAlertLabel));
    frame();
    EXPECT_EQ(screen->hookCalls(HomeLayoutScreen::kTrackProgressHook), refreshes + 1) << "a steady flag refreshes nothing";
    std::erase_if(model.configValues, [&](const ConfigValue& v) { return v.id == owned.back()->getGlobalId(); });
    frame();
    EXPECT_FALSE(screen->unusableCharacter());
    screen->showTrackProgress(*clip);
    EXPECT_EQ(label(), String(kTrackIdleLabel));
    context().setSelections(nullptr);
    model.intList5.clear();
}

// A badge clip: a frame per label, each with the number field.
std::shared_ptr<ClipFile> badgeFile() {
    ClipFileWriter w;
    w.addTextField(10, String(), {-20, -10, 20, 10});
    const char* labels[] = {kBadgeCountLabel, kBadgeAlertLabel, kBadgeAlertCountLabel};
    std::vector<ClipFileFrame> frames(3);
    for (size_t i = 0; i < frames.size(); ++i) {
        frames[i].placements = {{0}};
        frames[i].label = String(labels[i]);
    }
    w.addTimelineFrames(30, {{10, kBadgeNumberText}}, frames);
    w.addExport("badge", 30);
    // A part that holds a badge.
    std::vector<ClipFileFrame> holderFrames(1);
    holderFrames[0].placements = {{0}};
    w.addTimelineFrames(40, {{30, kBadgeChildName}}, holderFrames);
    w.addExport("badge_holder", 40);
    const auto bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("badge.qc"));
}

// A count badge: the alert wins over the count, -1 is the bare alert, nothing above 0 hides it.
TEST(HomeBadgesTest, ACountBadgeShowsTheAlertOrTheCount) {
    const struct {
        int32_t count, alert;
        bool visible;
        const char* label;
        const char* number;
    } cases[] = {
        {3, 0, true, kBadgeCountLabel, "3"},   {3, 2, true, kBadgeAlertCountLabel, "2"},
        {0, 0, false, kBadgeCountLabel, "0"},  {0, -1, true, kBadgeAlertLabel, nullptr},
        {-4, 0, false, kBadgeCountLabel, "-4"},
    };
    const std::shared_ptr<ClipFile> file = badgeFile();
    ASSERT_NE(file, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << "/" << c.alert);
        std::unique_ptr<MovieClip> badge = file->instantiateExport("badge");
        ASSERT_NE(badge, nullptr);
        showCountBadge(badge.get(), c.count, c.alert);
        EXPECT_EQ(badge->isVisible(), c.visible);
        EXPECT_EQ(badge->getCurrentFrame(), badge->getFrameIndexByLabel(c.label));
        if (c.number != nullptr) {
            EXPECT_EQ(badge->findTextField(kBadgeNumberText)->getText(), String(c.number));
        }
    }
    showCountBadge(nullptr, 1, 1); // nothing to show on
}

// A new badge: its two words, the count label (shown for a first value above 0) below a second value of 1,
// else the alert label and shown; then its texts are fitted to their boxes.
TEST(HomeBadgesTest, ANewBadgeShowsItsLabelAndFitsItsTexts) {
    ClipFileWriter w;
    w.addTextField(10, String(), {-2, -10, 2, 10}); // far too narrow for a word at its own size
    w.addTextField(11, String(), {-2, -10, 2, 10});
    const char* labels[] = {kBadgeCountLabel, kBadgeAlertLabel};
    std::vector<ClipFileFrame> frames(2);
    for (size_t i = 0; i < frames.size(); ++i) {
        frames[i].placements = {{0}, {1}};
        frames[i].label = String(labels[i]);
    }
    w.addTimelineFrames(30, {{10, kBadgeTextA}, {11, kBadgeTextB}}, frames);
    w.addExport("badge", 30);
    const auto bytes = w.write();
    const std::shared_ptr<ClipFile> file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("new.qc"));
    ASSERT_NE(file, nullptr);
    const std::unique_ptr<Font> font(
        Font::createFromFile(String((test::sourceDir() + "/content/fonts/default_regular.ttf").c_str()), 20));
    ASSERT_NE(font, nullptr);
    const struct {
        int32_t first, second;
        bool visible;
        const char* label;
    } cases[] = {{2, 0, true, kBadgeCountLabel}, {0, 0, false, kBadgeCountLabel}, {0, 1, true, kBadgeAlertLabel},
                 {3, 4, true, kBadgeAlertLabel}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << "/" << c.second);
        std::unique_ptr<MovieClip> badge = file->instantiateExport("badge");
        ASSERT_NE(badge, nullptr);
        TextField* word = badge->findTextField(kBadgeTextA);
        ASSERT_NE(word, nullptr);
        word->setFont(font.get());
        word->setAutoFit(false); // sized by the explicit fits
        const int own = word->getFontSize();
        showNewBadge(badge.get(), c.first, c.second);
        EXPECT_EQ(badge->isVisible(), c.visible);
        EXPECT_EQ(badge->getCurrentFrame(), badge->getFrameIndexByLabel(c.label));
        EXPECT_EQ(word->getText(), localizedTextOr("home.badge.new", "New"));
        EXPECT_EQ(badge->findTextField(kBadgeTextB)->getText(), localizedTextOr("home.badge.alert", "!"));
        EXPECT_LT(word->getFontSize(), own) << "the word was fitted to its box";
    }
    showNewBadge(nullptr, 1, 1);
}

// A counter badge: shown for a count, or for a zero that is both shown and highlighted; the sum and the
// any-shown flag grow whether or not the badge exists.
TEST(HomeBadgesTest, ACounterBadgeShowsItsCountAndAddsItUp) {
    const struct {
        int32_t count;
        bool showZero, highlight;
        bool visible;
        const char* label;
        bool anyShown;
    } cases[] = {
        {3, false, false, true, kBadgeCountLabel, false},
        {3, true, false, true, kBadgeAlertCountLabel, true},
        {0, true, true, true, kBadgeAlertLabel, true},
        {0, true, false, false, kBadgeAlertCountLabel, false},
        {0, false, true, false, kBadgeCountLabel, false},
        {0, false, false, false, kBadgeCountLabel, false},
    };
    const std::shared_ptr<ClipFile> file = badgeFile();
    ASSERT_NE(file, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " zero " << c.showZero << " highlight " << c.highlight);
        std::unique_ptr<MovieClip> parent = file->instantiateExport("badge_holder");
        ASSERT_NE(parent, nullptr);
        MovieClip* badge = parent->findMovieClip(kBadgeChildName);
        ASSERT_NE(badge, nullptr);
        int32_t total = 5;
        bool anyShown = false;
        refreshCounterBadge(parent.get(), c.count, c.showZero, c.highlight, &total, &anyShown);
        EXPECT_EQ(badge->isVisible(), c.visible);
        EXPECT_EQ(badge->getCurrentFrame(), badge->getFrameIndexByLabel(c.label));
        EXPECT_EQ(badge->findTextField(kBadgeNumberText)->getText(), String::format("%d", c.count));
        EXPECT_EQ(total, 5 + c.count);
        EXPECT_EQ(anyShown, c.anyShown);
    }
    int32_t total = 1;
    bool anyShown = false;
    refreshCounterBadge(nullptr, 2, true, false, &total, &anyShown);
    EXPECT_EQ(total, 3);
    EXPECT_TRUE(anyShown);
}

// The step popup a claim opens for a step whose reward the home cannot give on the spot.
class StepProbePopup final : public Popup {
public:
    StepProbePopup() : Popup(201) {}
};

// The timed reward popup and the entry list open where they stand (the home does not centre them): each
// puts itself on the usable screen, so a tap reaches its parts there: the current step's item (its claim
// runs), the entry list's second tab (it becomes current) and each close button (the popup closes).
TEST_F(HomeStatusWidgetsTest, ThePopupsTheHomeOpensUncentredStandOnTheScreenAndTakeTaps) {
    std::vector<int32_t> claimed;
    setRewardStepPopups({nullptr, [&claimed](int32_t step) {
                             claimed.push_back(step);
                             return std::make_unique<StepProbePopup>();
                         }});
    enum class Part { kCurrentStep, kSecondTab, kClose };
    const struct {
        int role;
        int kind;
        Part part;
    } cases[] = {
        {kHomeTimedRewardButton, TimedSlotsPopup::kKind, Part::kCurrentStep},
        {kHomeTimedRewardButton, TimedSlotsPopup::kKind, Part::kClose},
        {kHomeCounterButton1, EntryListPage::kKind, Part::kSecondTab},
        {kHomeButton38, EntryListPage::kKind, Part::kClose},
    };
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << homeName(c.role) << " -> kind " << c.kind);
        claimed.clear();
        context().ladder = timedReward(2, 1, 4, 3600);
        setConfig(25, 1);
        screen->refreshTimedRewardButton();
        frame();
        button(c.role).press();
        for (int i = 0; i < 30; ++i) {
            frame(0.05f);
        }
        Popup* popup = popups->getTopPopup();
        ASSERT_NE(popup, nullptr);
        ASSERT_EQ(popup->getKind(), c.kind);
        Button* target = popup->closeButton();
        if (c.part == Part::kCurrentStep) {
            auto* slots = dynamic_cast<TimedSlotsPopup*>(popup);
            ASSERT_NE(slots, nullptr);
            target = nullptr;
            for (const auto& step : slots->stepButtons()) {
                if (step != nullptr && step->isVisible() && step->isInteractive() && step->isEnabled()) {
                    target = step.get();
                    break;
                }
            }
        } else if (c.part == Part::kSecondTab) {
            auto* page = dynamic_cast<EntryListPage*>(popup);
            ASSERT_NE(page, nullptr);
            target = page->tabButton(1);
        }
        ASSERT_NE(target, nullptr);
        const QuadRect box = target->getStageBounds();
        const float x = (box.left + box.right) * 0.5f;
        const float y = (box.top + box.bottom) * 0.5f;
        EXPECT_TRUE(x > 0.0f && x < width && y > 0.0f && y < height) << "at " << x << "," << y;
        bool reached = false;
        const std::vector<Sprite*>& under = stage.collectTouchTargets(x, y);
        for (const Sprite* at = under.empty() ? nullptr : under.back(); at != nullptr; at = at->getParent()) {
            reached = reached || at == target;
        }
        EXPECT_TRUE(reached) << "nothing in front of the part";
        test::tapStage(touches, x, y);
        frame();
        switch (c.part) {
        case Part::kCurrentStep:
            EXPECT_EQ(claimed.size(), 1u) << "the current step's claim ran";
            break;
        case Part::kSecondTab:
            EXPECT_EQ(static_cast<EntryListPage*>(popup)->currentTab(), 1);
            break;
        case Part::kClose:
            EXPECT_TRUE(test::closingOrGone(*PopupManager::findInstance(), popup));
            break;
        }
        popups->closeAll();
        for (int i = 0; i < 40 && popups->getPopupCount() > 0; ++i) {
            frame();
        }
    }
    setRewardStepPopups({});
}

// A tap on the current step of the home's timed reward popup claims it with the home's own popups: two
// rewards of which one can be given open the ladder's choice popup (kind 132) over the timed reward popup;
// one reward the home cannot give, or none, opens the entry popup of that step (kind 162) on top; one it
// can give queues command 550 and opens nothing.
TEST_F(HomeStatusWidgetsTest, ATapOnTheCurrentStepOpensTheHomesClaimPopups) {
    setRewardStepPopups({});
    const struct {
        const char* what;
        std::vector<int32_t> rewardTypes;
        int topKind;
        std::vector<std::pair<int32_t, int32_t>> sent;
    } cases[] = {
        {"two, one can be given", {2, 999}, CombinedChoicePopup::kKind, {}},
        {"one that cannot be given", {2}, CombinedEntryPopup::kKind, {}},
        {"none", {}, CombinedEntryPopup::kKind, {}},
        {"one that can be given", {999}, TimedSlotsPopup::kKind, {{2, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const_cast<HomeLogic&>(home->logic()).getCommandManager().clear();
        context().ladder = timedReward(2, 1, 4, 3600);
        RewardLadderTier* current = context().ladder->getAt(2);
        ASSERT_NE(current, nullptr);
        for (int32_t type : c.rewardTypes) {
            auto slot = std::make_unique<RewardLadderSlot>();
            slot->reward = std::make_unique<RewardEntry>(type, 1, nullptr, 0);
            current->slots.push_back(std::move(slot));
        }
        setConfig(25, 1);
        screen->refreshTimedRewardButton();
        frame();
        button(kHomeTimedRewardButton).press();
        for (int i = 0; i < 30; ++i) {
            frame(0.05f);
        }
        auto* slots = dynamic_cast<TimedSlotsPopup*>(popups->getTopPopup());
        ASSERT_NE(slots, nullptr);
        Button* step = nullptr;
        for (const auto& made : slots->stepButtons()) {
            if (made != nullptr && made->isVisible() && made->isInteractive() && made->isEnabled()) {
                step = made.get();
            }
        }
        ASSERT_NE(step, nullptr);
        const QuadRect box = step->getStageBounds();
        test::tapStage(touches, (box.left + box.right) * 0.5f, (box.top + box.bottom) * 0.5f);
        frame();
        Popup* top = popups->getTopPopup();
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->getKind(), c.topKind);
        EXPECT_NE(popups->findPopupByType(TimedSlotsPopup::kKind), nullptr) << "the timed reward popup stays";
        if (auto* entry = dynamic_cast<CombinedEntryPopup*>(top)) {
            EXPECT_EQ(entry->listIndex(), 2);
            EXPECT_EQ(entry->rewards().size(), c.rewardTypes.size());
        }
        if (auto* choice = dynamic_cast<CombinedChoicePopup*>(top)) {
            EXPECT_EQ(choice->currentIndex(), 2);
            EXPECT_EQ(choice->doneCount(), 1);
            // Its rows: one per tier of the record's step (the head has none), each in its own clip on the
            // popup; no second step to pair with, the step is the selected one (group 0), and no marker while
            // the claimed step is behind the current one.
            std::vector<int32_t> values;
            for (const auto& row : choice->rows()) {
                ASSERT_NE(row.getStep(), nullptr);
                values.push_back(row.getStep()->value);
                EXPECT_EQ(row.getPairedStep(), nullptr);
                EXPECT_EQ(row.getGroupIndex(), 0);
                EXPECT_EQ(row.marker, nullptr);
                ASSERT_NE(row.clip, nullptr) << "the row's clip";
                EXPECT_EQ(row.clip->getParent(), choice);
            }
            EXPECT_EQ(values, (std::vector<int32_t>{0, 1, 2, 3, 4}));
        }
        EXPECT_EQ(test::pendingCommandInts(*home, 550), c.sent);
        popups->closeAll();
        for (int i = 0; i < 40 && popups->getPopupCount() > 0; ++i) {
            frame();
        }
    }
    context().ladder = nullptr;
}

} // namespace
} // namespace ql
