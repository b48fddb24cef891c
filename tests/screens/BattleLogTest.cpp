/*
 * Builds battle records by hand and checks what a log entry makes of them: participant slots,
 * result texts, round lines, trophy markers and the calls that presses send to the screen. Most
 * tests start from recordOf, change the one field they are about, and construct an entry with
 * player 7 as log owner. What the entry shows is then read back through its clip's named children.
 * The last tests need no entry and check the functions that count agreeing lists, find a player
 * and tell the list group.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/BattleLog.h"

#include <memory>

#include "data/CsvSection.h"
#include "data/DataTables.h"
#include "data/GlobalId.h"
#include "data/ResourceFactory.h"
#include "data/RowFactory.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"
#include "TestPopupManager.h"

namespace ql::test {
namespace {

// Matches member(0, 7, 1) in recordOf, so team 0 is the owner's side in the expectations below.
const LongId kLogOwner{0, 7};

// The low id drives everything else: member(0, 7) is named "p7" and has characters 107, 207 and
// 307. A slot can therefore be recognised by name alone.
BattleLogParticipant member(int team, int low, int rank = 0, int kind = BattleLogParticipant::kPlayer) {
    BattleLogParticipant p;
    p.team = team;
    p.kind = kind;
    p.id = LongId(0, low);
    p.rank = rank;
    p.name = String::format("p%d", low);
    p.characterCount = 3;
    p.characters = {100 + low, 200 + low, 300 + low};
    return p;
}

// Makes one round per result, all sharing the layout and trophy change. The participants are
// deliberately out of team and rank order, p20 standing before p7, so a slot order that merely
// copied the record would fail.
BattleRecord recordOf(int layout, std::vector<int> results, int trophyChange = 0) {
    BattleRecord r;
    for (int result : results) {
        BattleRound round;
        round.layout = layout;
        round.result = result;
        round.trophyChange = trophyChange;
        round.value = 95;
        r.rounds.push_back(round);
    }
    // The player (7) and two teammates on team 0, three opponents on team 1.
    r.participants = {member(1, 20, 2), member(0, 7, 1), member(0, 8, 3), member(1, 21, 4), member(0, 9, 5),
                      member(1, 22, 6)};
    return r;
}

std::string fieldText(const BattleLogEntry& entry, const char* name) {
    const TextField* field = entry.getClip() != nullptr ? entry.getClip()->findTextField(name) : nullptr;
    return field != nullptr ? std::string(field->getText().c_str()) : std::string("<none>");
}

// Lists the names in slot order. Only slots that received a participant are counted, so layout 3
// gives three names.
std::vector<std::string> slotNames(const BattleLogEntry& entry) {
    std::vector<std::string> names;
    for (int i = 0; i < entry.participantSlotCount(); ++i) {
        names.emplace_back(entry.participantSlot(i)->participant().name.c_str());
    }
    return names;
}

// Keeps what the entry asks of its screen, so a test can tell a press that was forwarded from one
// that was not.
class RecordingScreen : public IBattleLogScreen {
public:
    void openParticipant(const BattleRecord&, const BattleLogParticipant& p) override { opened.emplace_back(p.name.c_str()); }
    void openRound(const BattleRecord&, int round) override { rounds.push_back(round); }
    void openReplay(const BattleRecord&) override { ++replays; }
    std::vector<std::string> opened;
    std::vector<int> rounds;
    int replays = 0;
};

TEST(BattleLogEntryTest, ResultIndicesFollowTrophiesOrTheRankAndTheRoundsSummary) {
    struct RankCase {
        int layout;
        bool resultFlag;
        int trophyChange;
        int rank;
        int index;
    };
    // With the flag set, layouts 2 and 5 go by rank and ignore the trophies: ranks 3, 5 and 8 give
    // 0, 2 and 1 in layout 2, while ranks 2, 3 and 4 do so in layout 5. With the flag clear the
    // sign decides: 4 gives 0, -3 gives 1 and 0 gives 2. The layout 3 row gives 2 for no change
    // although its flag is set and its rank is 1.
    const RankCase rankCases[] = {
        {2, true, -3, 5, 2},  {2, true, 5, 8, 1},  {2, true, -1, 3, 0}, {2, false, -3, 5, 1}, {2, false, 4, 9, 0},
        {2, false, 0, 1, 2},  {5, true, -2, 2, 0}, {5, true, 6, 3, 2},  {5, true, 6, 4, 1},   {3, true, 0, 1, 2},
    };
    for (const RankCase& c : rankCases) {
        BattleRound round;
        round.layout = c.layout;
        round.resultFlag = c.resultFlag;
        round.trophyChange = c.trophyChange;
        EXPECT_EQ(BattleLogEntry::rankResultIndex(round, c.rank), c.index)
            << "layout " << c.layout << " flag " << c.resultFlag << " change " << c.trophyChange << " rank " << c.rank;
    }
    struct SummaryCase {
        std::vector<int> results;
        int index;
    };
    // The more frequent result is the index, and a tie gives 2: {1, 0, 1} has two ones and gives
    // 1, {1, 0} is even and gives 2.
    const SummaryCase summaries[] = {{{1, 0, 1}, 1}, {{1, 0}, 2}, {{0, 0, 1}, 0}, {{1}, 1}};
    for (const SummaryCase& c : summaries) {
        EXPECT_EQ(BattleLogEntry::summaryIndex(recordOf(1, c.results)), c.index);
    }
    // The rank result text names the rank.
    BattleRecord ranked = recordOf(2, {1}, -3);
    // The text is read straight after construction, so the flag has to be on the record before the
    // entry is made.
    ranked.rounds[0].resultFlag = true;
    BattleLogEntry entry(nullptr, ranked, kLogOwner);
    EXPECT_EQ(fieldText(entry, "result_text"), "battle_log.rank_0"); // the player is rank 1
}

// Each slot shows the clip of its character's row over its face; a character without a row (or a row
// without a clip) leaves the slot's clip empty.
TEST(BattleLogEntryTest, ASlotShowsTheClipOfItsCharactersRow) {
    // The tables are shared by the whole process. They are emptied here and again at the end, so
    // rows from one test cannot turn up in another.
    DataTables::unloadAll();
    RowFactory::clearRegistrations();
    // The first line names the columns and the second gives their types, so the data starts on the
    // third: hero is row 0 and plain, with both clip cells empty, is row 1.
    const std::string rows = std::string("Name,ClipFile,ExportName\nString,String,String\nhero,") +
                             BattleLogEntry::kClipFile + "," + BattleLogEntry::kSlotExport + "\nplain,,\n";
    auto payload = std::make_shared<CsvPayload>(
        std::make_unique<CsvSection>(rows.data(), static_cast<int>(rows.size()), String("characters.csv")));
    // Table 4 is the one the GlobalId::make(4, ...) ids below point into.
    DataTables::createTable(payload->section(), 4, payload);
    BattleRecord record = recordOf(3, {1});
    for (BattleLogParticipant& p : record.participants) {
        p.characterCount = 1;
        // Only the owner gets the hero row; the others get the row without a clip.
        p.characters[0] = p.id.getLow() == 7 ? GlobalId::make(4, 0) : GlobalId::make(4, 1);
    }
    BattleLogEntry entry(nullptr, record, kLogOwner);
    // Two slots at least are needed for both branches of the loop to be reached.
    ASSERT_GT(entry.participantSlotCount(), 1);
    int withClip = 0;
    for (int i = 0; i < entry.participantSlotCount(); ++i) {
        const ParticipantSlot* slot = entry.participantSlot(i);
        // The holder exists for each slot, even when its row names no clip; it is the clip inside
        // that is null.
        ASSERT_NE(slot->characterClip(), nullptr);
        EXPECT_EQ(slot->characterClip()->getParent(), slot);
        const MovieClip* clip = slot->characterClip()->getClip();
        if (slot->participant().id.getLow() == 7) {
            ASSERT_NE(clip, nullptr);
            EXPECT_STREQ(clip->getExportName().c_str(), BattleLogEntry::kSlotExport);
            ++withClip;
        } else {
            EXPECT_EQ(clip, nullptr);
        }
    }
    // Guards against a loop that never met player 7, which would otherwise pass without checking
    // the export name.
    EXPECT_EQ(withClip, 1);
    DataTables::unloadAll();
}

TEST(BattleLogEntryTest, EachLayoutFillsItsParticipantSlotsAndHidesTheEmptyOnes) {
    struct Case {
        int layout;
        std::vector<std::string> slots;
        const char* exportName;
    };
    // Layout 1 puts the owner's team first and then the opponents, each in record order. Layout 2
    // sorts by rank across both teams, and layout 5 does the same but drops p22 with rank 6.
    // Layouts 3 and 6 show the owner's team alone and share one export. Layout 4 puts the opponent
    // p20 before that team. Layout 7 alternates the two sides, one slot per character.
    const Case cases[] = {
        {1, {"p7", "p8", "p9", "p20", "p21", "p22"}, "battle_log_1"},
        {2, {"p7", "p20", "p8", "p21", "p9", "p22"}, "battle_log_2"},
        {3, {"p7", "p8", "p9"}, "battle_log_3"},
        {4, {"p20", "p7", "p8", "p9"}, "battle_log_4"},
        {5, {"p7", "p20", "p8", "p21", "p9"}, "battle_log_5"}, // ranks 1 to 5 only
        {6, {"p7", "p8", "p9"}, "battle_log_3"},
        {7, {"p7", "p20", "p7", "p20", "p7", "p20"}, "battle_log_7"},
    };
    for (const Case& c : cases) {
        BattleRecord record = recordOf(c.layout, {1});
        BattleLogEntry entry(nullptr, record, kLogOwner);
        ASSERT_NE(entry.getClip(), nullptr) << c.layout;
        EXPECT_EQ(std::string(entry.getExportName().c_str()), c.exportName);
        EXPECT_EQ(slotNames(entry), c.slots) << "layout " << c.layout;
        // Layout 4 has room for five of team 0 but the record has three: slots 5 and 6 are hidden.
        if (c.layout == 4) {
            EXPECT_FALSE(entry.getClip()->getChildByName("slot_5")->isVisible());
            EXPECT_TRUE(entry.getClip()->getChildByName("slot_4")->isVisible());
        }
        if (c.layout == 5) { // one member per team rank here: the second slot of each pair stays hidden
            EXPECT_FALSE(entry.getClip()->getChildByName("slot_2")->isVisible());
            EXPECT_TRUE(entry.getClip()->getChildByName("slot_3")->isVisible());
        }
        if (c.layout == 7) { // the three characters of each side, and each side's name
            // Slots count from 0 and alternate sides, so slots 0 and 1 show character 0 of p7 and
            // p20, and slot 2 is p7 again with character 1.
            EXPECT_EQ(entry.participantSlot(2)->characterIndex(), 1);
            EXPECT_EQ(fieldText(entry, "own_name"), "p7");
            EXPECT_EQ(fieldText(entry, "other_name"), "p20");
        }
        // A single round gets no line of its own, yet there is still one button to open it.
        EXPECT_EQ(entry.roundWidgetCount(), 0);
        EXPECT_EQ(entry.roundButtons().size(), 1u);
    }
    // A bot is named by its number.
    BattleRecord withBot = recordOf(7, {1});
    withBot.participants[0].kind = BattleLogParticipant::kBot;
    // The name comes from the low half of the id: LongId(3, 42) reads as bot 42, and neither the 3
    // nor the stored name "p20" appears.
    withBot.participants[0].id = LongId(3, 42);
    BattleLogEntry botEntry(nullptr, withBot, kLogOwner);
    EXPECT_EQ(fieldText(botEntry, "other_name"), "battle_log.bot_42");
    // An unknown layout is reported and builds nothing.
    BattleRecord odd = recordOf(9, {1});
    BattleLogEntry none(nullptr, odd, kLogOwner);
    EXPECT_EQ(none.getClip(), nullptr);
}

TEST(BattleLogEntryTest, SeveralRoundsGetOneLineEachNewestOnTopAndTheirButtonsOpenTheirRound) {
    RecordingScreen screen;
    BattleRecord record = recordOf(1, {1, 0, 1});
    // A replay on one round is enough for the entry to have a replay button.
    record.rounds[0].replayAvailable = true;
    BattleLogEntry entry(&screen, record, kLogOwner);
    ASSERT_EQ(entry.roundWidgetCount(), 3);
    ASSERT_EQ(entry.roundButtons().size(), 3u);
    // Widget indexes follow the record's rounds, not the position on screen; a larger y is lower
    // down, so widget 0 is the bottom line.
    const float y0 = entry.roundWidget(0)->getY();
    const float y1 = entry.roundWidget(1)->getY();
    const float y2 = entry.roundWidget(2)->getY();
    EXPECT_GT(y0, y1); // the record's first round is the lowest line, numbered 3
    EXPECT_GT(y1, y2);
    EXPECT_FALSE(entry.getClip()->getChildByName("round_1")->isVisible());
    ASSERT_NE(entry.replayButton(), nullptr);
    // Button indexes are round indexes from 0, so button 1 must report round 1.
    entry.onButtonPressed(*entry.roundButtons()[1]);
    entry.onButtonPressed(*entry.replayButton());
    EXPECT_EQ(screen.rounds, std::vector<int>{1});
    EXPECT_EQ(screen.replays, 1);
    // A slot's press opens its participant.
    entry.participantSlot(3)->press();
    EXPECT_EQ(screen.opened, std::vector<std::string>{"p20"});
    // One round without a replay: no replay button, its child hidden.
    BattleRecord single = recordOf(1, {0});
    BattleLogEntry one(&screen, single, kLogOwner);
    EXPECT_EQ(one.replayButton(), nullptr);
    EXPECT_FALSE(one.getClip()->getChildByName("replay_btn")->isVisible());
}

TEST(BattleLogEntryTest, TrophyMarkersByEventKindAndExtraFlag) {
    struct Case {
        int eventKind;
        bool extra;
        int eventRow;
        int change;
        bool first, second, third;
    };
    // At most one marker shows, and none when the change is 0. Event kind 0 uses the first marker,
    // kinds 16 and 17 the second, for gains and losses alike, and the extra flag the third. Kind
    // 14 shows none, nor does a round with event row 12, even though the trophies changed.
    const Case cases[] = {
        {0, false, -1, 4, true, false, false},   {0, false, -1, 0, false, false, false},
        {14, false, -1, 4, false, false, false}, {16, false, -1, -2, false, true, false},
        {17, false, -1, 3, false, true, false},  {0, true, -1, 5, false, false, true},
        {0, false, 12, 5, false, false, false},  {16, true, -1, 0, false, false, false},
    };
    for (const Case& c : cases) {
        BattleRecord record = recordOf(3, {1}, c.change);
        record.rounds[0].eventKind = c.eventKind;
        record.rounds[0].extraFlag = c.extra;
        record.rounds[0].eventRowId = c.eventRow;
        BattleLogEntry entry(nullptr, record, kLogOwner);
        MovieClip* clip = entry.getClip();
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->getChildByName("trophy_1")->isVisible(), c.first) << c.eventKind << " " << c.change;
        EXPECT_EQ(clip->getChildByName("trophy_2")->isVisible(), c.second) << c.eventKind << " " << c.change;
        EXPECT_EQ(clip->getChildByName("trophy_3")->isVisible(), c.third) << c.eventKind << " " << c.change;
        if (c.first) {
            // A gain is written with its sign, so a change of 4 reads "+4".
            EXPECT_EQ(std::string(clip->findMovieClip("trophy_1")->findTextField("trophy_value")->getText().c_str()),
                      "+4");
        }
    }
}

TEST(BattleLogEntryTest, ABotsSlotFloatsANoticeInsteadOfOpeningTheParticipant) {
    Stage stage;
    // The stage must be the main one before the popup manager is made further down, since the
    // notice is shown through that manager.
    setMainStage(&stage);
    stage.setViewport(1024, 576);
    RecordingScreen screen;
    BattleRecord record = recordOf(1, {1});
    record.participants[0].kind = BattleLogParticipant::kBot; // p20, an opponent
    BattleLogEntry entry(&screen, record, kLogOwner);
    // The slots are looked up by name, so the test does not depend on layout order; -1 remains if
    // a name is absent and the asserts below stop the test before it is used as an index.
    int botSlot = -1, playerSlot = -1;
    for (int i = 0; i < entry.participantSlotCount(); ++i) {
        const std::string name = entry.participantSlot(i)->participant().name.c_str();
        if (name == "p20") botSlot = i;
        if (name == "p21") playerSlot = i;
    }
    ASSERT_GE(botSlot, 0);
    ASSERT_GE(playerSlot, 0);
    ql::test::testPopupManager(); // the popups of the home the log stands in
    entry.participantSlot(botSlot)->press();
    EXPECT_TRUE(screen.opened.empty());
    const FloatingTextSlot* notice = ql::test::testPopupManager()->findFloatingTextSlot(String("TID_BATTLE_LOG_BOT"));
    ASSERT_TRUE(notice != nullptr && notice->clip != nullptr);
    EXPECT_TRUE(notice->clip->isPlaying());
    EXPECT_STREQ(notice->clip->getText().c_str(), "TID_BATTLE_LOG_BOT");
    // The same kind of press on an opponent who is a player does reach the screen, so the empty
    // list above is due to the bot and not to a dead slot.
    entry.participantSlot(playerSlot)->press();
    EXPECT_EQ(screen.opened, std::vector<std::string>{"p21"});
    // The manager goes first, while the stage is still alive and set; the main stage pointer is
    // then cleared because the stage is a local of this test.
    PopupManager::destroyInstance();
    setMainStage(nullptr);
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(BattleLogListsTest, APlayerAgreesInTheAgreedListsAndInThoseWhereTheyStoodOnTheCurrentPlayersTeam) {
    // recordOf: the current player 7 with 8 and 9 on team 0, 20 to 22 on team 1.
    BattleRecord together = recordOf(1, {1});
    BattleRecord agreed = recordOf(1, {1});
    // An agreed list counts for whoever stands in it as a player, whichever team they were on.
    agreed.agreed = true;
    BattleRecord withoutMe = recordOf(1, {1});
    // Index 1 is player 7. Without the owner there is no team to compare with, so the list counts
    // for nobody.
    withoutMe.participants.erase(withoutMe.participants.begin() + 1);
    BattleRecord asBot = recordOf(1, {1});
    asBot.participants[2].kind = BattleLogParticipant::kBot; // 8 is no player here
    const std::vector<BattleRecord> records = {together, agreed, withoutMe, asBot};
    struct Case {
        int player;
        int agreeing;
    };
    // 8: team mate in the first, agreed in the second, no team mate without 7, a bot in the last; 9 a team
    // mate in the last as well.
    // 20: an opponent, counted only in the agreed list. 7 agrees with itself wherever it stands.
    const Case cases[] = {{8, 2}, {9, 3}, {20, 1}, {7, 3}, {99, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(countAgreeing(&records, LongId(0, c.player), kLogOwner), c.agreeing) << c.player;
    }
    // A missing list of records counts as an empty one.
    EXPECT_EQ(countAgreeing(nullptr, LongId(0, 8), kLogOwner), 0);
}

TEST(BattleLogListsTest, ThePlayerEntryAndTheSecondGroupOfAList) {
    BattleRecord record = recordOf(1, {1});
    record.participants[3].kind = BattleLogParticipant::kBot; // 21
    struct Case {
        int low;
        const char* found; // null: none
    };
    // 21 stands in the record but as a bot, and 5 is not in it at all; both come back as null, so
    // callers must check the result before using it.
    const Case cases[] = {{7, "p7"}, {20, "p20"}, {21, nullptr}, {5, nullptr}};
    for (const Case& c : cases) {
        const BattleLogParticipant* p = findPlayerEntry(record, LongId(0, c.low));
        EXPECT_EQ(p != nullptr ? std::string(p->name.c_str()) : std::string("none"),
                  c.found != nullptr ? c.found : "none") << c.low;
    }
    // Kinds 16 and 17 form the second group; their neighbours 15 and 18 are tried to pin down both
    // ends of that range.
    const int kinds[] = {0, 15, 16, 17, 18};
    const bool second[] = {false, false, true, true, false};
    for (int i = 0; i < 5; ++i) {
        record.listKind = kinds[i];
        EXPECT_EQ(isSecondGroupList(record), second[i]) << kinds[i];
    }
}

} // namespace
} // namespace ql::test
