// The home screen's support operations in the running home (the room refresh's last steps, the slot
// buttons, the fitted event timer, counter 1's extra count, the kind-103 popup's buttons), the reward step
// strip with its claim, the name style button and the text-source fill.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AppFixtures.h"
#include "FixtureFontFile.h"
#include "CurrentHome.h"
#include "GroupMembership.h"
#include "ReadyHome.h"
#include "SampleGameTest.h"
#include "TestSupport.h"
#include "app/ClientSession.h"
#include "app/GameInstance.h"
#include "app/GroupState.h"
#include "app/HomeMode.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeUiContext.h"
#include "app/ModeManager.h"
#include "app/ModelEntryPopups.h"
#include "app/RowTextSupport.h"
#include "app/SystemAlerts.h"
#include "app/TeamRoom.h"
#include "core/ByteStream.h"
#include "data/DataClasses.h"
#include "data/DataTables.h"
#include "data/ResourceRegistry.h"
#include "data/RewardEntry.h"
#include "files/VirtualFileSystem.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PayloadRecords.h"
#include "home/PlayerState.h"
#include "home/Table52Variants.h"
#include "render/BatchRenderer.h"
#include "render/device/null/NullContext.h"
#include "scene3d/ModelHolder.h"
#include "screens/home/HomeBadges.h"
#include "screens/home/HomeCharacterArea.h"
#include "screens/home/HomeLayoutNames.h"
#include "screens/home/HomeLayoutScreen.h"
#include "screens/home/NameStyleButton.h"
#include "screens/home/RewardStepStrip.h"
#include "screens/home/SlotButton.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/Popup.h"
#include "ui/PopupKinds.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/StyledTextField.h"
#include "ui/TextField.h"

namespace ql {
namespace {

const LongId kOpsPlayer(1, 100001);

class OpsProbePopup final : public Popup {
public:
    explicit OpsProbePopup(int kind) : Popup(kind) {}
};

class HomeSupportOpsTest : public test::EnteredHomeScreenTest {
protected:
    void SetUp() override {
        startSampleHomeScreens();
        enterHomeScreen(kOpsPlayer);
    }
    void TearDown() override {
        setRewardStepPopups({});
        test::enterGroup(GroupState::getInstance(), LongId());
        HomeUiContext::getInstance().teamRoom.reset();
        stopHomeScreens();
    }
    void frame(float dt = 0.016f) {
        popups->update(dt);
        screen->update(dt);
    }
    static void registerProbe(int kind) {
        if (!PopupKindRegistry::instance().isRegistered(kind)) {
            PopupKindRegistry::instance().registerKind<OpsProbePopup>(
                kind, String::format("ops_probe_%d", kind), [](int k) { return std::make_unique<OpsProbePopup>(k); });
        }
    }

};

// A ladder of one step (value 1) whose tiers 0 to last hold the given reward types (one slot per type)
// in tier `current`, with the current step, the claimed count, the current end and the next unlock.
std::unique_ptr<RewardLadder> ladderWith(int32_t current, int32_t claimed, int32_t last, int32_t end, int32_t next,
                                         const std::vector<int32_t>& rewardTypes = {}) {
    ByteStream bytes;
    bytes.writeVarInt(0); // head: value, no tiers
    bytes.writeVarInt(0);
    bytes.writeVarInt(1); // one step
    bytes.writeVarInt(1);
    bytes.writeVarInt(last + 1);
    for (int32_t i = 0; i <= last; ++i) {
        bytes.writeVarInt(i);
        bytes.writeVarInt(0);
    }
    for (int32_t value : {current, next, end, claimed, 1}) {
        bytes.writeVarInt(value);
    }
    bytes.rewindForReading();
    auto ladder = std::make_unique<RewardLadder>();
    ladder->decode(bytes);
    if (RewardLadderTier* tier = ladder->getAt(current)) {
        for (int32_t type : rewardTypes) {
            auto slot = std::make_unique<RewardLadderSlot>();
            slot->reward = std::make_unique<RewardEntry>(type, 1, nullptr, 0);
            tier->slots.push_back(std::move(slot));
        }
    }
    return ladder;
}

// The room refresh's last steps: the list's second button stands only for a team outside the room view,
// the side-menu label takes the home text at its first size and y again, the message label its kept
// text, the group room button is dimmed with others in the room and until a group reward waits, and the
// member buttons are free on the plain home.
TEST_F(HomeSupportOpsTest, TheRoomRefreshEndsWithTheLabelsTheDimmingAndTheMemberFlag) {
    ASSERT_GT(screen->buttonList().size(), 1u);
    Button* second = screen->buttonList()[1];
    screen->refreshRoomDependentButtons();
    EXPECT_EQ(second->isVisible(), screen->teamSize() > 1);
    EXPECT_EQ(screen->memberButtonsFree(), screen->soloPanel() == nullptr && !screen->hasRoomView());

    TextField* label = screen->findRoleButton(kHomeSideMenuButton)->getOwnerClip()->findTextField(GameButton::kLabelName);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getText(), localizedTextOr(HomeLayoutScreen::kSideMenuHomeKey, "Menu"));
    const int size = label->getFontSize();
    const float y = label->getY();
    label->setFontSize(size + 7);
    label->setY(y + 40.0f);
    screen->refreshRoomDependentButtons();
    EXPECT_LE(label->getFontSize(), size) << "back to the first size, then fitted";
    EXPECT_FLOAT_EQ(label->getY(), y);
    TextField* messages = screen->findRoleButton(kHomeMessageButton)->getOwnerClip()->findTextField(GameButton::kLabelName);
    ASSERT_NE(messages, nullptr);
    EXPECT_EQ(messages->getText(), localizedTextOr(HomeLayoutScreen::kSideMenuMessagesKey, "Messages"));

    Button* groupRoom = screen->findRoleButton(kHomeGroupModeRoomButton);
    ASSERT_NE(groupRoom, nullptr);
    HomeScreenHolder& holder = *home->controller();
    struct Case {
        const char* what;
        bool pending;
        int members;
        bool dimmed;
    } cases[] = {
        {"no group reward waits", false, 1, true},
        {"a group reward waits", true, 1, false},
        {"others in the room", true, 2, true},
    };
    for (const Case& c : cases) {
        holder.pendingGroup = c.pending;
        if (c.members > 1) {
            auto room = std::make_unique<TeamRoom>();
            room->members.resize(static_cast<size_t>(c.members));
            HomeUiContext::getInstance().teamRoom = std::move(room);
        } else {
            HomeUiContext::getInstance().teamRoom.reset();
        }
        screen->refreshRoomDependentButtons();
        EXPECT_NEAR(groupRoom->getAlpha(), c.dimmed ? 0.7f : 1.0f, 0.01f) << c.what;
    }
    HomeUiContext::getInstance().teamRoom.reset();
    holder.pendingGroup = false;
}

// The slot buttons take the selected characters: a character with more than one usable variant shows its
// button (its state child after the player's state flag), one without stays hidden, and the slots beyond
// the selection hide.
TEST_F(HomeSupportOpsTest, TheSlotButtonsFollowTheSelectedCharacters) {
    const std::vector<const GameData*>& selected = screen->characterArea().selectedCharacters();
    ASSERT_FALSE(selected.empty());
    Button* slots[3];
    for (int i = 0; i < 3; ++i) {
        slots[i] = screen->findButtonIn(homeName(kHomeSlotButton), screen->findPartChild(homeName(kHomeSlot1 + i)));
        ASSERT_NE(slots[i], nullptr);
        slots[i]->setVisible(true);
    }
    screen->refreshCharacterButtons();
    for (int i = 0; i < 3; ++i) {
        const GameData* row = static_cast<size_t>(i) < selected.size() ? selected[static_cast<size_t>(i)] : nullptr;
        std::vector<const GameData*> variants;
        collectUsableTable52Variants(row, variants);
        EXPECT_EQ(slots[i]->isVisible(), row != nullptr && variants.size() > 1) << "slot " << i;
    }
}

// One slot button: hidden without a row and for a row with at most one usable variant (the sample data
// holds no owner with two usable variants), nothing for no button.
TEST_F(HomeSupportOpsTest, ASlotButtonHidesWithoutARowWithVariants) {
    const GameData* single = nullptr;
    for (int i = 0; const GameData* row = DataTables::getRow(16, i); ++i) {
        std::vector<const GameData*> variants;
        collectUsableTable52Variants(row, variants);
        if (variants.size() <= 1) {
            single = row;
            break;
        }
    }
    ASSERT_NE(single, nullptr);
    GameButton button;
    button.setVisible(true);
    refreshSlotButton(&button, nullptr, SlotMarkerMove::kForward);
    EXPECT_FALSE(button.isVisible());
    button.setVisible(true);
    refreshSlotButton(&button, single, SlotMarkerMove::kForward);
    EXPECT_FALSE(button.isVisible());
    refreshSlotButton(nullptr, single, SlotMarkerMove::kForward); // nothing to do
}

// The event timer's text is fitted into its box: a long text shrinks the font.
TEST_F(HomeSupportOpsTest, TheEventTimerTextIsFitted) {
    MovieClip* level = screen->levelClip();
    ASSERT_NE(level, nullptr);
    MovieClip* holder = level->findMovieClip(homeName(kHomeEventTimer));
    ASSERT_NE(holder, nullptr);
    TextField* timer = holder->findTextField(homeName(kHomeEventTimerText));
    ASSERT_NE(timer, nullptr);
    test::FixtureFontFile font;
    ASSERT_NE(font.font(), nullptr);
    timer->setFont(font.font());
    timer->setAutoFit(false);
    timer->setMultiline(false);
    timer->setBox({0, 0, 60, 20});
    const int designed = timer->getOriginalFontSize();
    ASSERT_GT(designed, 1);
    setConfig(10014, 1234567890);
    context().ladder = ladderWith(1, 0, 3, 3600 * 24 * 300, 3600);
    frame();
    ASSERT_TRUE(timer->isVisible());
    EXPECT_LT(timer->getFontSize(), designed);
    timer->setFont(nullptr);
}

// Counter 1 shows the claimable entries plus the count the model keeps beside its lists.
TEST_F(HomeSupportOpsTest, CounterOneAddsTheModelsExtraCount) {
    MovieClip* badge = screen->findRoleButton(kHomeCounterButton1)->getOwnerClip()->findMovieClip(kBadgeChildName);
    ASSERT_NE(badge, nullptr);
    context().clearEntryList();
    context().getModel()->setExtraCount(3);
    frame(0.6f);
    ASSERT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->findTextField(kBadgeNumberText)->getText(), String("3"));
    context().getModel()->setExtraCount(0);
}

// The kind-103 popup's buttons: the list request only while pending (mode 0), the social panel only in a
// group and while none is open, the help pages forced, the two tabs, and the close button as any popup's.
TEST_F(HomeSupportOpsTest, TheCollectingPopupsButtonsDoTheirActions) {
    registerProbe(EntryCollectingPopup::kSocialPanelKind);
    registerProbe(EntryCollectingPopup::kHelpPopupKind);
    ASSERT_TRUE(popups->showPopup(std::make_unique<EntryCollectingPopup>()));
    auto* popup = static_cast<EntryCollectingPopup*>(popups->findPopupByType(model_entries::kCollectorPopupKind));
    ASSERT_NE(popup, nullptr);
    auto pressNamed = [popup](const char* name) {
        GameButton button;
        button.setName(String(name));
        popup->onButtonPressed(button);
    };
    pressNamed(EntryCollectingPopup::kListButton);
    EXPECT_EQ(popup->listRequests(), 0) << "not pending";
    popup->setPending(true);
    pressNamed(EntryCollectingPopup::kListButton);
    EXPECT_EQ(popup->listRequests(), 1);
    EXPECT_EQ(popup->lastListMode(), 0);

    pressNamed(EntryCollectingPopup::kSocialButton);
    EXPECT_EQ(popups->findPopupByType(EntryCollectingPopup::kSocialPanelKind), nullptr) << "not in a group";
    test::enterGroup(GroupState::getInstance(), LongId(3, 77));
    pressNamed(EntryCollectingPopup::kSocialButton);
    EXPECT_NE(popups->findPopupByType(EntryCollectingPopup::kSocialPanelKind), nullptr);
    const int shown = popups->getPopupCount();
    pressNamed(EntryCollectingPopup::kSocialButton);
    EXPECT_EQ(popups->getPopupCount(), shown) << "one social panel at a time";

    pressNamed(EntryCollectingPopup::kHelpButton);
    EXPECT_NE(popups->findPopupByType(EntryCollectingPopup::kHelpPopupKind), nullptr);

    pressNamed(EntryCollectingPopup::kTabButtons[1]);
    EXPECT_EQ(popup->tab(), 1);
    pressNamed(EntryCollectingPopup::kTabButtons[0]);
    EXPECT_EQ(popup->tab(), 0);
}

// A step item's clip: the four state labels and the timer part with its text.
std::shared_ptr<ClipFile> stepClipFile() {
    ClipFileWriter w;
    w.addShape(10, {{0, 0, 20, 20, 255, 255, 255, 255}});
    w.addTextField(11, String(), {-60, -10, 60, 10});
    w.addTimeline(20, {{11, reward_steps::kTimerText}});
    std::vector<ClipFileFrame> frames(4);
    const char* labels[4] = {reward_steps::kDoneLabel, reward_steps::kCurrentLabel, reward_steps::kNextLabel,
                             reward_steps::kLockedLabel};
    for (int i = 0; i < 4; ++i) {
        frames[static_cast<size_t>(i)].placements = {{0}, {1}};
        frames[static_cast<size_t>(i)].label = String(labels[i]);
    }
    w.addTimelineFrames(30, {{10, "face"}, {20, reward_steps::kTimerPart}}, frames);
    w.addExport("step", 30);
    w.addTimeline(40, {{10, "strip_face"}});
    w.addExport("strip", 40);
    const auto bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("reward_step_test.qc"));
}

struct TestStepOwner final : RewardStepOwner {
    explicit TestStepOwner(const ClipFile& file) : container(file.instantiateExport("strip")) {}
    std::vector<std::unique_ptr<RewardStepItem>>& stepItems() override { return items; }
    MovieClip* stepContainer() override { return container.get(); }
    std::vector<std::unique_ptr<GameButton>>& stepButtons() override { return buttons; }
    std::unique_ptr<MovieClip> container;
    std::vector<std::unique_ptr<RewardStepItem>> items;
    std::vector<std::unique_ptr<GameButton>> buttons;
};

// Each step's state against the current step and the claimed count: the label, whether its button
// reacts, and its timer (the time left for the current one; for the next one only once the current one
// is claimed, the wait until it unlocks).
TEST_F(HomeSupportOpsTest, AStepItemShowsItsStateAgainstTheCurrentStep) {
    std::shared_ptr<ClipFile> file = stepClipFile();
    ASSERT_NE(file, nullptr);
    struct Case {
        const char* what;
        int32_t step, current, claimed;
        RewardStepItem::State state;
        bool interactive;
        bool timer;
        int64_t seconds;
    } cases[] = {
        {"an earlier step", 1, 2, 1, RewardStepItem::State::kDone, false, false, 0},
        {"the current step, unclaimed", 2, 2, 1, RewardStepItem::State::kCurrent, true, true, 500},
        {"the current step, claimed", 2, 2, 2, RewardStepItem::State::kDone, false, false, 0},
        {"the next step, current unclaimed", 3, 2, 1, RewardStepItem::State::kNext, false, false, 0},
        {"the next step, current claimed", 3, 2, 2, RewardStepItem::State::kNext, false, true, 900},
        {"a later step", 4, 2, 2, RewardStepItem::State::kLocked, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestStepOwner owner(*file);
        owner.items.push_back(std::make_unique<RewardStepItem>(c.step, file->instantiateExport("step")));
        RewardStepStrip::build(owner);
        RewardStepItem& item = *owner.items.front();
        RewardStepClock clock{c.current, c.claimed, 600, 1000, 100};
        item.refreshWith(clock);
        EXPECT_EQ(item.state(), c.state);
        ASSERT_NE(item.button(), nullptr);
        EXPECT_EQ(item.button()->isInteractive(), c.interactive);
        const char* labels[4] = {reward_steps::kDoneLabel, reward_steps::kCurrentLabel, reward_steps::kNextLabel,
                                 reward_steps::kLockedLabel};
        EXPECT_EQ(item.getClip()->getCurrentFrame(), item.getClip()->getFrameIndexByLabel(labels[static_cast<int>(c.state)]));
        MovieClip* timer = item.getClip()->findMovieClip(reward_steps::kTimerPart);
        ASSERT_NE(timer, nullptr);
        if (c.state == RewardStepItem::State::kCurrent || c.state == RewardStepItem::State::kNext) {
            EXPECT_EQ(timer->isVisible(), c.timer);
        }
        if (c.timer) {
            EXPECT_TRUE(timer->findTextField(reward_steps::kTimerText)->getText().contains(formatTimeSpan(static_cast<int>(c.seconds))));
        }
    }
}

// The strip makes one button per item in order, over the item's clip, in the owner's container; the
// current unclaimed step pulses; a press claims that step: one reward the home can give queues command 550
// (step, 0, 0), two open the choice popup, none the step popup (forced).
TEST_F(HomeSupportOpsTest, TheStripsButtonsClaimTheirSteps) {
    std::shared_ptr<ClipFile> file = stepClipFile();
    ASSERT_NE(file, nullptr);
    context().ladder = ladderWith(1, 0, 3, 600, 1200, {999});
    TestStepOwner owner(*file);
    for (int32_t step : {0, 1, 2}) {
        owner.items.push_back(std::make_unique<RewardStepItem>(step, file->instantiateExport("step")));
    }
    RewardStepStrip::build(owner);
    ASSERT_EQ(owner.buttons.size(), 3u);
    ASSERT_EQ(owner.container->getChildCountShort(), 4) << "its face and the three buttons";
    for (size_t i = 0; i < 3; ++i) {
        RewardStepItem& item = *owner.items[i];
        EXPECT_EQ(item.button(), owner.buttons[i].get());
        EXPECT_EQ(item.getClip()->getParent(), item.button());
        EXPECT_EQ(owner.container->getChildAt(static_cast<int>(i) + 1), item.button());
        EXPECT_EQ(item.button()->isPulsing(), item.step() == 1);
    }
    owner.buttons[1]->press();
    EXPECT_EQ(test::pendingCommandInts(*home, 550), (std::vector<std::pair<int32_t, int32_t>>{{1, 0}}));

    int choices = 0;
    std::vector<int32_t> stepPopups;
    setRewardStepPopups({[&choices] {
                             ++choices;
                             return std::make_unique<OpsProbePopup>(200);
                         },
                         [&stepPopups](int32_t step) {
                             stepPopups.push_back(step);
                             return std::make_unique<OpsProbePopup>(201);
                         }});
    context().ladder = ladderWith(1, 0, 3, 600, 1200, {2, 999});
    EXPECT_EQ(claimRewardStep(1), RewardStepClaim::kChoicePopup);
    EXPECT_EQ(choices, 1);
    context().ladder = ladderWith(1, 0, 3, 600, 1200, {2, 2});
    EXPECT_EQ(claimRewardStep(1), RewardStepClaim::kStepPopup) << "neither of two can be given";
    context().ladder = ladderWith(1, 0, 3, 600, 1200, {2});
    EXPECT_EQ(claimRewardStep(1), RewardStepClaim::kStepPopup);
    context().ladder = ladderWith(1, 0, 3, 600, 1200, {});
    EXPECT_EQ(claimRewardStep(1), RewardStepClaim::kStepPopup);
    EXPECT_EQ(stepPopups, (std::vector<int32_t>{1, 1, 1}));
    EXPECT_NE(popups->findPopupByType(201), nullptr);
    context().ladder = nullptr;
    EXPECT_EQ(claimRewardStep(1), RewardStepClaim::kNone);
}

// The item's update: the refresh runs when its timer runs out and then every half second; each model
// holder keeps its transform and takes the clip's alpha.
TEST_F(HomeSupportOpsTest, AStepItemsUpdateRefreshesEveryHalfSecondAndFadesItsModels) {
    std::shared_ptr<ClipFile> file = stepClipFile();
    ASSERT_NE(file, nullptr);
    context().ladder = ladderWith(1, 0, 3, 600, 1200);
    RewardStepItem item(1, file->instantiateExport("step"));
    ModelHolder holder;
    holder.views.push_back(std::make_unique<ModelView>());
    holder.localTransform.m[12] = 5.0f;
    item.modelHolders().push_back(&holder);
    item.getClip()->setAlpha(0.5f);
    item.update(0.016f);
    EXPECT_FLOAT_EQ(item.refreshTimer(), reward_steps::kRefreshSeconds);
    EXPECT_EQ(item.state(), RewardStepItem::State::kCurrent);
    context().ladder = ladderWith(2, 1, 3, 600, 1200);
    item.update(0.2f);
    EXPECT_EQ(item.state(), RewardStepItem::State::kCurrent) << "not yet";
    item.update(0.35f);
    EXPECT_EQ(item.state(), RewardStepItem::State::kDone);
    EXPECT_FLOAT_EQ(holder.localTransform.m[12], 5.0f);
    EXPECT_EQ(holder.views.front()->colour.multiplyAlpha, 127);
}

// A clip with a name field, two frames.
std::shared_ptr<ClipFile> nameStyleFile() {
    ClipFileWriter w;
    w.addTextField(10, String(), {-60, -10, 60, 10});
    std::vector<ClipFileFrame> frames(2);
    frames[0].placements = {{0}};
    frames[1].placements = {{0}};
    w.addTimelineFrames(20, {{10, name_style::kNameField}}, frames);
    w.addExport(name_style::kClipExport, 20);
    const auto bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String(name_style::kClipFile));
}

// The name style button previews the player's name in the row's style: frame 0 for the player's own
// style, frame 1 for another; the field shows the player's name with the row's id and the player's number.
TEST_F(HomeSupportOpsTest, ANameStyleButtonPreviewsTheNameInItsStyle) {
    registerBuiltInClipFile(String(name_style::kClipFile), nameStyleFile());
    HomeSettings* progress = const_cast<HomeLogic&>(home->logic()).getProgress();
    ASSERT_NE(progress, nullptr);
    const GameData* own = DataTables::getRow(16, 0);
    const GameData* other = DataTables::getRow(16, 1);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(other, nullptr);
    const GameData* before = progress->headRowB;
    progress->headRowB = own;
    for (const GameData* row : {own, other}) {
        std::unique_ptr<NameStyleButton> button = NameStyleButton::create(row, home);
        ASSERT_NE(button->getOwnerClip(), nullptr);
        EXPECT_EQ(button->styleRow(), row);
        EXPECT_TRUE(button->isEnabled());
        EXPECT_EQ(button->getOwnerClip()->getCurrentFrame(), row == own ? 0 : 1);
        DisplayObject* found = button->getOwnerClip()->findDescendantByName(String(name_style::kNameField));
        ASSERT_NE(found, nullptr);
        auto* field = static_cast<StyledTextField*>(found);
        EXPECT_EQ(field->getText(), home->player()->getName());
        EXPECT_EQ(field->sourceStyle, row->getGlobalId());
    }
    progress->headRowB = before;
    registerBuiltInClipFile(String(name_style::kClipFile), nullptr);
}

// The shipped content carries the button's export: with the content folder's clip file loaded (no
// stand-in file) the button has its clip, its name field and both frames.
TEST_F(HomeSupportOpsTest, ANameStyleButtonBuildsFromTheShippedClipFile) {
    registerClipFileKind();
    VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
    const bool held = ResourceRegistry::instance().hasFile(name_style::kClipFile);
    ASSERT_TRUE(held || loadResourceFileNow(name_style::kClipFile));
    HomeSettings* progress = const_cast<HomeLogic&>(home->logic()).getProgress();
    ASSERT_NE(progress, nullptr);
    const GameData* own = DataTables::getRow(16, 0);
    const GameData* other = DataTables::getRow(16, 1);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(other, nullptr);
    const GameData* before = progress->headRowB;
    progress->headRowB = own;
    for (const GameData* row : {own, other}) {
        std::unique_ptr<NameStyleButton> button = NameStyleButton::create(row, home);
        MovieClip* clip = button->getOwnerClip();
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->getCurrentFrame(), row == own ? 0 : 1);
        DisplayObject* found = clip->findDescendantByName(String(name_style::kNameField));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(static_cast<StyledTextField*>(found)->getText(), home->player()->getName());
    }
    progress->headRowB = before;
    if (!held) {
        unloadResource(name_style::kClipFile);
    }
}

// The text-source fill: the named field becomes a styled one (the same one the second time), shows the
// source's name, style and number, the empty text without a source; a missing field gives null.
TEST_F(HomeSupportOpsTest, TheTextSourceFillStylesTheNamedField) {
    std::shared_ptr<ClipFile> file = nameStyleFile();
    ASSERT_NE(file, nullptr);
    std::unique_ptr<MovieClip> clip = file->instantiateExport(name_style::kClipExport);
    ASSERT_NE(clip, nullptr);
    NamedRowRefs source;
    source.name = String("Ada");
    source.value = 42;
    source.rowB = 7;
    StyledTextField* field = setChildTextFromTextSource(*clip, name_style::kNameField, &source);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getText(), String("Ada"));
    EXPECT_EQ(field->sourceStyle, 7);
    EXPECT_EQ(field->sourceNumber, 42);
    EXPECT_EQ(setChildTextFromTextSource(*clip, name_style::kNameField, nullptr), field);
    EXPECT_EQ(field->getText(), String());
    EXPECT_EQ(field->sourceStyle, 0);
    EXPECT_EQ(setChildTextFromTextSource(*clip, "no_such_field", &source), nullptr);
}

} // namespace
} // namespace ql
