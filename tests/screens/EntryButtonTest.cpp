// The entry button through the stage: a tap on it becomes one effect (a notice, a local selection, a room
// request or the choose flow), its action buttons use the entry or its companion, and its badge shows the
// entry's notices.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "StageTaps.h"
#include "../data/EntryRowsTestSupport.h"
#include "LogCapture.h"
#include "TestPopupManager.h"
#include "app/HomeUiContext.h"
#include "app/SoundManager.h"
#include "app/TeamRoom.h"
#include "battle_view/view/EventInfoPopup.h"
#include "data/rows/CellRowsGroup1.h"
#include "data/rows/Table15Data.h"
#include "home/HomeModel.h"
#include "render/BatchRenderer.h"
#include "render/device/null/NullContext.h"
#include "screens/SampleScreenClips.h"
#include "screens/home/EntryButton.h"
#include "ui/ClipInit.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/TouchDispatcher.h"

namespace ql::test {
namespace {

struct EntryOwnerProbe final : EntryButtonOwner {
    void onEntryButtonChosen(EntryButton*) override { ++chosen; }
    void afterEntryUsed() override { ++used; }
    bool wantsChooseFlow() const override { return chooseFlow; }
    int chosen = 0;
    int used = 0;
    bool chooseFlow = false;
};

class EntryButtonTest : public EntryRowsTest {
protected:
    void SetUp() override {
        EntryRowsTest::SetUp();
        loadEntryTables();
        RowFactory::registerRowClass<Table40Data>(40, "Table40Data");
        loadText(40, csvFor(Table40Data::sColumns, {{"pick_row", {{"Kind", "4"}}}, {"propose_entry", {{"Kind", "2"}}}}));
        DataTables::resolveReferences();
        setMainStage(&stage);
        stage.setViewport(1024, 576);
        popups = testPopupManager();
        touches.addReceiver(&stage);
        setCurrentHomeModel(&model);
        for (int32_t kind : {3, 14, 15}) {
            auto entry = std::make_unique<ProfileEntry>(kind);
            entry->row = findInTable15(String("own"), nullptr);
            entries[kind] = entry.get();
            model.addProfileEntry(std::move(entry));
        }
        PlayerSettings::instance().setEntryChoice(0);
    }
    void TearDown() override {
        shown.reset();
        EntryButton::setNoticeCounter(nullptr);
        HomeUiContext::deleteInstance();
        PlayerSettings::instance().setEntryChoice(0);
        touches.removeReceiver(&stage);
        setCurrentHomeModel(nullptr);
        PopupManager::destroyInstance();
        setMainStage(nullptr);
        EntryRowsTest::TearDown();
    }
    EntryButton& show(std::unique_ptr<EntryButton> button) {
        shown = std::move(button);
        // The sample clip's parts stand above and right of its origin.
        shown->setPosition(300.0f, 400.0f);
        stage.root().addChildAt(shown.get(), 0);
        frame();
        return *shown;
    }
    // Taps reach what the last frame drew.
    void frame() {
        renderer.beginFrame(1024, 576);
        stage.drawFrame(renderer, 1024, 576, 0.016f);
        renderer.endFrame();
    }
    void tapCentre(DisplayObject& object) { test::tapStageCentre(touches, object); }
    // A tap on the button itself: on a plain part of its clip, clear of its auxiliary buttons.
    void tapButton(EntryButton& button) { tapCentre(*button.clip()->getChildByName(entryButtonName(kEntrySlotPlaceholder))); }
    static TeamRoom& holdRoom(int kind) {
        HomeUiContext::getInstance().teamRoom = std::make_unique<TeamRoom>();
        HomeUiContext::getInstance().teamRoom->kind = kind;
        return *HomeUiContext::getInstance().teamRoom;
    }
    static bool starts(const String& line, const char* prefix) { return std::string(line.c_str()).rfind(prefix, 0) == 0; }
    static bool holds(const String& line, const std::string& part) {
        return std::string(line.c_str()).find(part) != std::string::npos;
    }

    Stage stage;
    PopupManager* popups = nullptr;
    TouchDispatcher touches;
    std::shared_ptr<ql3dContext> device = createNullContext();
    BatchRenderer renderer{device};
    HomeModel model;
    std::map<int32_t, ProfileEntry*> entries;
    EntryOwnerProbe owner;
    std::unique_ptr<EntryButton> shown;
};

TEST_F(EntryButtonTest, APressOutsideARoomSelectsTheEntryUnlessItIsLockedOrCounted) {
    const struct {
        const char* name;
        bool locked;
        int32_t count;
        int32_t choice; // the stored entry choice afterwards
        int used;
        const char* notice;
    } cases[] = {
        {"open", false, 0, 3, 1, ""},
        {"locked: only the notice", true, 0, 0, 0, entry_button::kLockedNotice},
        {"counted: nothing", false, 1, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerSettings::instance().setEntryChoice(0);
        owner = EntryOwnerProbe{};
        entries[3]->count = c.count;
        EntryButton& button = show(EntryButton::create(&owner, nullptr, entries[3], 0, false, false));
        button.setEntryLocked(c.locked);
        tapButton(button);
        EXPECT_EQ(PlayerSettings::instance().entryChoice(), c.choice);
        EXPECT_EQ(owner.used, c.used);
        EXPECT_EQ(owner.chosen, 0);
        EXPECT_TRUE(button.sentRequests().empty());
        EXPECT_EQ(button.lastNotice(), c.notice);
    }
    entries[3]->count = 0;
}

TEST_F(EntryButtonTest, InARoomALeaderPicksAtOnceAndAnyOtherMemberProposes) {
    TeamRoom& room = holdRoom(0);
    {
        EntryButton& leader = show(EntryButton::create(&owner, nullptr, entries[3], 0, true, true));
        tapButton(leader);
        ASSERT_EQ(leader.sentRequests().size(), 1u);
        EXPECT_TRUE(starts(leader.sentRequests()[0], "14362 ")) << leader.sentRequests()[0].c_str();
        EXPECT_TRUE(holds(leader.sentRequests()[0], "value1=3")) << leader.sentRequests()[0].c_str();
        EXPECT_EQ(room.chosenEntryId, 3) << "the room keeps the pick";
        EXPECT_EQ(PlayerSettings::instance().entryChoice(), 3);
        EXPECT_EQ(owner.used, 1);
    }
    {
        EntryButton& member = show(EntryButton::create(&owner, nullptr, entries[3], 0, true, false));
        tapButton(member);
        ASSERT_EQ(member.sentRequests().size(), 1u);
        const String& line = member.sentRequests()[0];
        EXPECT_TRUE(starts(line, "14369 ")) << line.c_str();
        const GameData* proposal = DataTables::findInTable(String("propose_entry"), 40, nullptr);
        ASSERT_NE(proposal, nullptr);
        EXPECT_TRUE(holds(line, "row=" + std::string(proposal->getName().c_str()) + ",")) << line.c_str();
        EXPECT_EQ(owner.used, 2);
    }
}

TEST_F(EntryButtonTest, InARoomASettingsButtonWithoutARowReportsAndTheOwnerIsNotTold) {
    holdRoom(1);
    RoomSettings settings;
    settings.modeId = 3;
    EntryButton& button = show(EntryButton::create(&owner, nullptr, nullptr, 1, true, false, nullptr, &settings));
    EXPECT_EQ(button.source().kind, 3);
    EXPECT_EQ(errorsDuring([&] { tapButton(button); }), 1);
    EXPECT_TRUE(button.sentRequests().empty());
    EXPECT_EQ(owner.used, 0);
    EXPECT_EQ(owner.chosen, 0);
}

TEST_F(EntryButtonTest, TheChooseFlowShowsBothActionsWhichUseTheEntryOrItsCompanion) {
    owner.chooseFlow = true;
    EntryButton& button = show(EntryButton::create(&owner, nullptr, entries[14], 0, false, false));
    EXPECT_EQ(button.actionButtonA(), nullptr) << "made on demand";
    tapButton(button);
    EXPECT_EQ(owner.chosen, 1);
    EXPECT_EQ(owner.used, 0);
    ASSERT_NE(button.actionButtonA(), nullptr);
    ASSERT_NE(button.actionButtonB(), nullptr);
    EXPECT_TRUE(button.actionButtonA()->isVisible());
    EXPECT_TRUE(button.actionButtonB()->isVisible());
    EXPECT_FALSE(button.isEnabled()) << "the chosen button waits for its actions";
    EXPECT_TRUE(button.isPulsing());
    frame();
    tapCentre(*button.actionButtonB());
    EXPECT_EQ(PlayerSettings::instance().entryChoice(), 15) << "B plays the companion entry";
    EXPECT_EQ(owner.used, 1);
    tapCentre(*button.actionButtonA());
    EXPECT_EQ(PlayerSettings::instance().entryChoice(), 14);
    EXPECT_EQ(owner.used, 2);
}

TEST_F(EntryButtonTest, TheChosenActionsShowTheirNoticeMarksExceptForTheTeamEntries) {
    owner.chooseFlow = true;
    EntryButton::setNoticeCounter([](int32_t id) { return id == entry_button::kNoticeIdA ? 2 : 0; });
    // A solo entry of mode 6 with its companion kind: the plain choose flow.
    for (int32_t kind : {2, 5}) {
        auto entry = std::make_unique<ProfileEntry>(kind);
        entry->storedKind = 6;
        entries[kind] = entry.get();
        model.addProfileEntry(std::move(entry));
    }
    for (const auto& [kind, markA] : {std::pair{2, true}, std::pair{14, false}}) {
        SCOPED_TRACE(kind);
        EntryButton& button = show(EntryButton::create(&owner, nullptr, entries[kind], 0, false, false));
        tapButton(button);
        ASSERT_NE(button.actionButtonA(), nullptr);
        ASSERT_NE(button.actionButtonB(), nullptr);
        const char* notice = entryButtonName(kEntryActionANotice);
        ASSERT_NE(button.actionButtonA()->clip()->getChildByName(notice), nullptr);
        EXPECT_EQ(button.actionButtonA()->clip()->getChildByName(notice)->isVisible(), markA);
        EXPECT_FALSE(button.actionButtonB()->clip()->getChildByName(notice)->isVisible()) << "no notice of id 9";
        EXPECT_EQ(button.getDisabledFlagBits(), 0u) << "the chosen button is not dimmed while it waits";
    }
}

TEST_F(EntryButtonTest, AChildButtonTakesTheChildsPlaceInItsClip) {
    registerSampleScreenClips();
    std::unique_ptr<MovieClip> clip = loadClipInitNamed(String(entry_button::kClipFile), String(entry_button::kExport));
    ASSERT_NE(clip, nullptr);
    const char* info = entryButtonName(kEntryInfo);
    DisplayObject* child = clip->getChildByName(info);
    ASSERT_NE(child, nullptr);
    const int index = clip->getChildIndex(child);
    const float x = child->getX();
    const float y = child->getY();
    GameButton* button = createChildButton(*clip, info, nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getParent(), clip.get());
    EXPECT_EQ(clip->getChildIndex(button), index);
    EXPECT_FLOAT_EQ(button->getX(), x);
    EXPECT_FLOAT_EQ(button->getY(), y);
    ASSERT_NE(button->target(), nullptr);
    EXPECT_FLOAT_EQ(button->target()->getX(), 0.0f) << "the child shows at identity inside the button";
    // A missing child: reported, and a button is still made for the caller to place.
    std::unique_ptr<GameButton> unplaced;
    EXPECT_EQ(errorsDuring([&] { EXPECT_NE(createChildButton(*clip, "no_such_child", nullptr, &unplaced), nullptr); }), 1);
    EXPECT_NE(unplaced, nullptr);
    EXPECT_EQ(errorsDuring([&] { EXPECT_EQ(createChildButton(*clip, "no_such_child", nullptr), nullptr); }), 1);
}

TEST_F(EntryButtonTest, TheBadgeShowsOneMarkPerNoticeUpToThreeAndNoneWhenSuppressed) {
    int notices = 0;
    EntryButton::setNoticeCounter([&](int32_t kind) { return kind == 3 ? notices : 0; });
    EntryButton& button = show(EntryButton::create(&owner, nullptr, entries[3], 0, false, false));
    ASSERT_NE(button.badge(), nullptr);
    MovieClip* marks = button.badge()->clip();
    ASSERT_NE(marks, nullptr);
    const struct {
        int notices;
        bool suppressed;
        bool shown;
        bool mark[3];
    } cases[] = {
        {0, false, false, {false, false, false}},
        {2, false, true, {true, true, false}},
        {5, false, true, {true, true, true}},
        {2, true, false, {false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.notices << (c.suppressed ? " suppressed" : ""));
        notices = c.notices;
        button.setBadgeSuppressed(c.suppressed);
        button.updateBadge(true, true);
        EXPECT_EQ(button.badge()->isVisible(), c.shown);
        const int roles[3] = {kEntryBadgeMark1, kEntryBadgeMark2, kEntryBadgeMark3};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(marks->getChildByName(entryButtonName(roles[i]))->isVisible(), c.mark[i]) << i;
        }
    }
}

// A theme step that has points opens the event info popup for its entry.
TEST_F(EntryButtonTest, ACountedThemeStepOpensTheEventInfoPopupForItsEntry) {
    auto step = std::make_unique<ProfileEntry>(21);
    step->count = 4;
    ProfileEntry* entry = step.get();
    model.addProfileEntry(std::move(step));
    EntryButton& button = show(EntryButton::create(&owner, nullptr, entry, 0, false, false));
    tapButton(button);
    EXPECT_EQ(button.openedPopupKind(), entry_button::kMapEntryPopupKind);
    auto* shownPopup = dynamic_cast<EventInfoPopup*>(popups->findPopupByType(event_info::kKind));
    ASSERT_NE(shownPopup, nullptr);
    EXPECT_EQ(shownPopup->getPopupKind(), entry_button::kMapEntryPopupKind);
}

TEST_F(EntryButtonTest, TheInfoButtonOpensTheEntrysInfoPopupAndAListEntryHasNone) {
    EntryButton& button = show(EntryButton::create(&owner, nullptr, entries[3], 0, false, false));
    ASSERT_NE(button.infoButton(), nullptr);
    tapCentre(*button.infoButton());
    EXPECT_EQ(button.openedPopupKind(), entry_button::kInfoPopupKind);
    EXPECT_EQ(owner.used, 0);
    const struct {
        bool row;
        bool entry;
        bool listEntry;
        bool settings;
        int kind;
        bool info;
    } sources[] = {
        {true, false, false, false, 0, true}, {false, true, false, false, 0, true},
        {false, false, true, false, 1, false}, {false, false, false, true, 3, true},
        {false, false, false, false, 2, false},
    };
    ProfileSummary player;
    RoomSettings settings;
    for (const auto& s : sources) {
        SCOPED_TRACE(s.kind);
        const EntrySource source(s.row ? entries[3]->getRow() : nullptr, s.entry ? entries[3] : nullptr,
                                 s.listEntry ? &player : nullptr, s.settings ? &settings : nullptr);
        EXPECT_EQ(source.kind, s.kind);
        EXPECT_EQ(source.allowsInfoButton(), s.info);
    }
}

// A source's mode id: -1 for the team entries' kind 4, else from its list entry, settings, entry or row,
// the first present; a source with none of them is reported.
TEST_F(EntryButtonTest, ASourceTakesTheModeOfItsFirstPartAndReportsNone) {
    RoomSettings settings;
    settings.modeId = 17;
    ProfileEntry stored(40);
    stored.storedKind = 5;
    const struct {
        const char* what;
        bool settings;
        bool entry;
        int kind; // -1: as made
        int32_t mode;
        int errors;
    } cases[] = {{"the settings before the entry", true, true, -1, 17, 0},
                 {"the entry", false, true, -1, 5, 0},
                 {"the team entries' kind 4", true, true, 4, -1, 0},
                 {"nothing", false, false, -1, -1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EntrySource source(nullptr, c.entry ? &stored : nullptr, nullptr, c.settings ? &settings : nullptr);
        source.row = nullptr;
        if (c.kind >= 0) {
            source.kind = c.kind;
        }
        int32_t mode = 0;
        EXPECT_EQ(errorsDuring([&] { mode = source.modeId(); }), c.errors);
        EXPECT_EQ(mode, c.mode);
    }
}

} // namespace
} // namespace ql::test
