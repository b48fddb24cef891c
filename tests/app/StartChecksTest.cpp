// The home's open-slot check before a start request.
#include "app/StartChecks.h"
#include "app/ModeController.h"

#include <cmath>

#include "AppTestModes.h"
#include "TestSupport.h"
#include "app/ModeManager.h"
#include "app/PendingRewardList.h"
#include "app/TeamRoom.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table03Data.h"
#include "files/VirtualFileSystem.h"
#include "ui/PopupManager.h"
#include "TestPopupManager.h"

#include <gtest/gtest.h>

namespace ql {
namespace {

// What the checks install or make on first use (the mode manager, the popup manager for the block's
// text) goes with each test.
class StartChecksTest : public ::testing::Test {
protected:
    void TearDown() override {
        setModeManager(nullptr);
        PopupManager::destroyInstance();
    }
};

TEST_F(StartChecksTest, OpenSlotsByKind) {
    struct Case {
        const char* what;
        int32_t kind;
        std::vector<int32_t> sides;
        std::vector<int32_t> selection;
        bool open;
    };
    const Case cases[] = {
        {"kind 28 with 8", 28, {}, {0, 1, 2, 3, 4, 5, 6, 7}, true},
        {"kind 28 with 9", 28, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, false},
        {"kind 6 with 9", 6, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, false},
        {"kind 20 with 5, 4, 3", 20, {}, {5, 4, 3}, false},
        {"kind 20 with 0, 1, 2", 20, {}, {2, 0, 1}, false},
        {"kind 20 with 0, 1, 4", 20, {}, {0, 1, 4}, true},
        {"kind 9 across sides", 9, {0, 1}, {0, 1, 2, 3, 4, 5}, true},
        {"kind 9 side 1, others all selected", 9, {1, -1, 1}, {0, 1, 4, 5}, false},
        {"kind 9 side 1, slot 4 free", 9, {1}, {0, 1, 5}, true},
        {"kind 9 without sides, all selected", 9, {-1}, {0, 1, 2, 3, 4, 5}, false},
        {"kind 7 not listed", 7, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, true},
    };
    for (const Case& c : cases) {
        const StartEntry entry{c.kind, c.sides, &c.selection};
        EXPECT_EQ(hasOpenSlots(&entry), c.open) << c.what;
    }
    EXPECT_TRUE(hasOpenSlots(nullptr));
    const StartEntry noSelection{28, {}, nullptr};
    EXPECT_TRUE(hasOpenSlots(&noSelection));
}

TEST_F(StartChecksTest, KindCodes) {
    EXPECT_EQ(kindCodeForIndex(13), 1);
    EXPECT_EQ(kindCodeForIndex(7), 6);
    EXPECT_EQ(kindCodeForIndex(-1), 6);
    EXPECT_EQ(kindCodeForIndex(28), 10);
    EXPECT_EQ(kindCodeForIndex(9), 6);
    // The slot codes and the players a mode's match gathers come from one table.
    for (int32_t mode = -1; mode <= 32; ++mode) {
        EXPECT_EQ(kindCodeForIndex(mode), modeCapacity(mode)) << mode;
    }
}

// The start request: no open slots stops it first; the server's block stops a normal start (not one with
// the request's first flag), and only once it was raised. Without a server connection nothing is sent.
TEST_F(StartChecksTest, StartRequestGates) {
    const std::vector<int32_t> full = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<int32_t> open = {0, 1};
    const StartEntry fullEntry{28, {}, &full};
    const StartEntry openEntry{28, {}, &open};
    struct Case {
        const char* what;
        const StartEntry* entry;
        bool firstFlag;
        bool blocked;
        StartRequestResult want;
    };
    const Case cases[] = {
        {"no open slots", &fullEntry, false, false, StartRequestResult::kNoOpenSlots},
        {"no open slots, blocked", &fullEntry, false, true, StartRequestResult::kNoOpenSlots},
        {"open, not blocked", &openEntry, false, false, StartRequestResult::kNotSent},
        {"open, blocked", &openEntry, false, true, StartRequestResult::kBlocked},
        {"first flag ignores the block", &openEntry, true, true, StartRequestResult::kNotSent},
        {"no entry, blocked", nullptr, false, true, StartRequestResult::kBlocked},
    };
    for (const Case& c : cases) {
        ModeManager manager;
        setModeManager(&manager);
        if (c.blocked) {
            onStartsBlockedByServer(); // no popup manager: the block alone
        }
        EXPECT_EQ(checkStartBlocked(), c.blocked) << c.what;
        EXPECT_EQ(requestStart(c.entry, c.firstFlag), c.want) << c.what;
        setModeManager(nullptr);
    }
    EXPECT_FALSE(checkStartBlocked()); // no mode manager: nothing blocks
}

TEST_F(StartChecksTest, FloatingTextAnchorOutsideBattles) {
    float x = -1.0f;
    float y = -1.0f;
    floatingTextAnchor(x, y);
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    EXPECT_FLOAT_EQ(x, std::floor(width * 0.5f));
    EXPECT_FLOAT_EQ(y, std::floor(height * 0.3f));
}

TEST_F(StartChecksTest, FloatingTextsStandHigherOrLowerWhileABattleRuns) {
    // A battle of a game mode kind, ready at once.
    class KindedBattle : public test::RecordingMode {
    public:
        KindedBattle(test::ModeLog& log, int32_t kind) : RecordingMode(log, "battle", 0, true), kind_(kind) {}
        int32_t battleGameModeKind() const override { return kind_; }

    private:
        int32_t kind_;
    };
    PopupManager::createInstance();
    PopupManager::setFloatingTextPosition(floatingTextAnchor);
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    struct Case {
        int32_t battleKind; // -1: no battle
        float fraction;
    };
    const Case cases[] = {{-1, 0.3f}, {5, 0.33f}, {3, 0.24f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.battleKind);
        test::ModeLog log;
        ModeManager manager;
        setModeManager(&manager);
        ModeManager::setModeFactory(ModeKind::kBattle, [&log, &c](ModeManager&) {
            return std::make_unique<KindedBattle>(log, c.battleKind);
        });
        if (c.battleKind >= 0) {
            manager.setPendingKind(ModeKind::kBattle);
            for (int i = 0; i < 8 && manager.currentBattleMode() == nullptr; ++i) {
                manager.update(0.0f, 0.016f);
            }
            ASSERT_NE(manager.currentBattleMode(), nullptr);
        }
        const String text = String::format("text %d", c.battleKind);
        ql::test::testPopupManager()->showFloatingText(text);
        const FloatingTextSlot* slot = ql::test::testPopupManager()->findFloatingTextSlot(text);
        ASSERT_TRUE(slot != nullptr && slot->clip != nullptr);
        EXPECT_FLOAT_EQ(slot->clip->getX(), std::floor(width * 0.5f));
        EXPECT_FLOAT_EQ(slot->clip->getY(), std::floor(height * c.fraction));
        ModeManager::setModeFactory(ModeKind::kBattle, nullptr);
        setModeManager(nullptr);
    }
    PopupManager::setFloatingTextPosition(nullptr);
}

// A popup the server opens pops open whenever the home mode exists; elsewhere only while the settings
// table's switch is on, the battle manager exists and the reward-list popup is open.
TEST_F(StartChecksTest, ServerPopupsAnimateInTheHomeOrOverABattlesRewardList) {
    registerAllDataClasses();
    VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
    if (DataTable09::getRegistered() == nullptr) {
        ASSERT_TRUE(loadDataSet(String(test::sourcePath("content").c_str()), 0).ready);
    }
    Table03Data* row = DataTable09::getRegistered()->findSetting(String(kEventReportingSetting), false);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->boolValue); // the sample turns it on
    PopupManager::createInstance();
    // The battle manager as the battle library registers it (a battle mode still loading has none yet).
    struct BattleManagerStandIn final : ModeController {
        BattleManagerStandIn() : ModeController(nullptr, true) {}
        void update(float, float) override {}
    } battleManager;
    const struct {
        ModeKind mode; // kLoading: neither home nor battle
        bool setting;
        bool rewardList;
        bool withManager;
        bool animated;
    } cases[] = {
        {ModeKind::kHome, false, false, false, true},   {ModeKind::kLoading, true, true, false, false},
        {ModeKind::kBattle, true, true, true, true},    {ModeKind::kBattle, false, true, true, false},
        {ModeKind::kBattle, true, false, true, false},  {ModeKind::kBattle, true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        row->boolValue = c.setting;
        test::ModeLog log;
        test::ScopedTestModes modes(log);
        ModeManager manager;
        setModeManager(&manager);
        manager.setPendingKind(c.mode);
        for (int i = 0; i < 8 && !manager.isModeKind(c.mode); ++i) manager.update(0.0f, 0.016f);
        ASSERT_TRUE(manager.isModeKind(c.mode));
        if (c.rewardList) { ASSERT_TRUE(ql::test::testPopupManager()->showPopup(std::make_unique<Popup>(kBattleResultPopupKind))); }
        setBattleController(c.withManager ? &battleManager : nullptr);
        EXPECT_EQ(isPopupAnimationAllowed(), c.animated);
        setBattleController(nullptr);
        ql::test::testPopupManager()->closePopupOfKind(kBattleResultPopupKind);
        ql::test::testPopupManager()->update(1.0f);
        setModeManager(nullptr);
    }
    EXPECT_FALSE(isPopupAnimationAllowed()); // no mode manager, no battle
    row->boolValue = true;
    DataTables::unloadAll();
}

// The selected entry's game-mode kind: a game-mode row's kind first, then the kind of its table-48 row,
// then its own int; the home's held room gives its table-48 row, so a duo room is checked as kind 9.
TEST_F(StartChecksTest, TheEntrysKindComesFromItsModeRowBeforeItsOwnInt) {
    registerAllDataClasses();
    VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
    if (DataTables::getRow(48, 3) == nullptr) {
        ASSERT_TRUE(loadDataSet(String(test::sourcePath("content").c_str()), 0).ready);
    }
    const GameData* duo = DataTables::getRow(48, 3);   // duo_showdown: kind 9
    const GameData* showdown = DataTables::getRow(48, 2); // kind 6
    ASSERT_TRUE(duo != nullptr && showdown != nullptr);
    const struct {
        int32_t gameModeRowKind;
        const GameData* modeTableRow;
        int32_t own;
        int32_t want;
    } cases[] = {{20, duo, 7, 20}, {-1, duo, 7, 9}, {-1, showdown, 7, 6}, {-1, nullptr, 7, 7}, {0, nullptr, 7, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(selectedEntryKind(c.gameModeRowKind, c.modeTableRow, c.own), c.want)
            << c.gameModeRowKind << " " << c.own;
    }

    // A duo room of the player alone with every slot outside its own pair taken: no open slot, although
    // the own int (7) alone would let the start go.
    TeamRoom room;
    room.modeRow = duo;
    room.members.resize(1);
    room.members[0].team = 2;
    const std::vector<int32_t> taken = {0, 1, 2, 3, 4, 5};
    const StartEntry fromRoom = startEntryForRoom(&room, 7, &taken);
    EXPECT_EQ(fromRoom.kind, 9);
    EXPECT_EQ(fromRoom.participantSides, std::vector<int32_t>{2});
    EXPECT_FALSE(hasOpenSlots(&fromRoom));
    {
        // The members' teams are their sides: alone on side 1 with the other pairs taken, no slot is
        // open (its own pair does not count); a party across two sides always finds one.
        const std::vector<int32_t> othersTaken = {0, 1, 4, 5};
        TeamRoom sides;
        sides.modeRow = duo;
        sides.members.resize(1);
        sides.members[0].team = 1;
        const StartEntry alone = startEntryForRoom(&sides, 7, &othersTaken);
        EXPECT_EQ(alone.participantSides, std::vector<int32_t>{1});
        EXPECT_FALSE(hasOpenSlots(&alone));
        sides.members.resize(2);
        sides.members[1].team = 0;
        const StartEntry across = startEntryForRoom(&sides, 7, &taken);
        EXPECT_EQ(across.participantSides, (std::vector<int32_t>{1, 0}));
        EXPECT_TRUE(hasOpenSlots(&across));
    }
    EXPECT_EQ(requestStart(&fromRoom, false), StartRequestResult::kNoOpenSlots);
    room.modeRow = nullptr;
    const StartEntry ownKind = startEntryForRoom(&room, 7, &taken);
    EXPECT_EQ(ownKind.kind, 7);
    EXPECT_TRUE(hasOpenSlots(&ownKind));
    EXPECT_EQ(startEntryForRoom(nullptr, 28, &taken).kind, 28);
    DataTables::unloadAll();
}

} // namespace
} // namespace ql
