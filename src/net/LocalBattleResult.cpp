/*
 * Builds a complete battle result message on the client, without a server reply.
 * buildLocalBattleResult() picks the players, pairs and values by mode, taking players from the
 * given battle where it can and from built-in entries otherwise, then adds the parts shared by all
 * modes, including a progress track. Rows are looked up in the data tables and passed on as global
 * ids, with 0 standing for no row. The results depend on the arguments and the loaded tables
 * alone, so the same input gives the same message.
 */
#include "net/LocalBattleResult.h"

#include <algorithm>

#include "data/rows/CharacterData.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/RowRefs.h"
#include "net/BattleResultTexts.h"
#include "net/EmbeddedHomeRecord.h"

namespace ql {

namespace {

namespace texts = battle_result_texts;

// Names of the built entries, and the offset of their characters among the playable ones.
constexpr const char* kBuiltNames[] = {"Ace", "Blaze", "Comet", "Dusk", "Ember", "Frost"};
constexpr int32_t kBuiltCharacterOffset = 3;

int32_t globalIdOf(const GameData* row) { return row != nullptr ? row->getGlobalId() : 0; }

// A missing table and an index outside it both give 0, so callers can pass an unchecked index.
int32_t rowOfTable(int table, int index) {
    const DataTable* data = DataTables::getTable(table);
    if (data == nullptr || index < 0 || index >= data->rowCount()) {
        return 0;
    }
    return globalIdOf(data->rowAt(index));
}

// The n-th character row that a player can hold, counting round the playable rows.
int32_t playableCharacter(int32_t n) {
    const DataTable* data = DataTables::getTable(16);
    // The rows are cast to CharacterData below without a further check, so a table of another row
    // class is turned away here.
    if (data == nullptr || data->getRowClassId() != rowClassId<CharacterData>()) {
        return 0;
    }
    std::vector<int32_t> playable;
    for (int i = 0; i < data->rowCount(); ++i) {
        const auto* character = static_cast<const CharacterData*>(data->rowAt(i));
        if (character != nullptr && character->getTypeCode() == 0 && !character->isKind2Or7()) {
            playable.push_back(character->getGlobalId());
        }
    }
    // Wraps round the list: n = 28 with 10 playable rows picks index 8. n must not be negative,
    // which the caller's modulo ensures.
    return playable.empty() ? 0 : playable[static_cast<size_t>(n) % playable.size()];
}

void addPair(FieldRecord& body, int32_t first, int32_t second) {
    FieldRecord& pair = body.append("pairs");
    pair.setNumber("first", first);
    pair.setNumber("second", second);
}

// Adds one player and returns its record, so that the caller can fill in more fields.
FieldRecord& addPlayer(FieldRecord& body, const String& name, int32_t character, bool own, bool opponent) {
    FieldRecord& player = body.append("players");
    player.setNumber("isOwnPlayer", own ? 1 : 0);
    player.setNumber("isOpponent", opponent ? 1 : 0);
    namedRowRefs(player.record("identity"))->name = name;
    // 0 means that no character row was found; the list then gets no entry from here.
    if (character != 0) {
        player.at("rowsA").ints.push_back(character);
    }
    return player;
}

// The first entry is the own player, and the entries from (count + 1) / 2 on are opponents: with 6
// the last three, with 3 the last one, with 1 none.
void addBuiltEntries(FieldRecord& body, int count, int32_t seed) {
    for (int k = 0; k < count; ++k) {
        // The second modulo brings a negative remainder back into 0 to 29: seed -5 gives -2 for
        // the first entry, which becomes 28.
        const int32_t n = ((seed + kBuiltCharacterOffset + k) % 30 + 30) % 30;
        addPlayer(body, kBuiltNames[k % 6], playableCharacter(n), k == 0, k >= (count + 1) / 2);
    }
}

// index must be inside the participants. Whoever is not on the own player's team is marked as an
// opponent.
void addParticipant(FieldRecord& body, const LocalResultBattle& battle, size_t index, bool withGroup) {
    const LocalResultParticipant& p = battle.participants[index];
    // The cast turns a negative playerIndex into a huge number, so one comparison covers both
    // ends; without a valid own player, team 0 counts as the own team.
    const int32_t ownTeam = static_cast<size_t>(battle.playerIndex) < battle.participants.size()
                                ? battle.participants[static_cast<size_t>(battle.playerIndex)].team
                                : 0;
    FieldRecord& player = addPlayer(body, p.name, p.characterRow, static_cast<int32_t>(index) == battle.playerIndex,
                                    p.team != ownTeam);
    if (withGroup) {
        FieldRecord& group = player.record("group");
        const LongId id(1, p.team + 100);
        group.setId("groupId", id);
        group.setText("groupName", String::format("Team %d", id.low));
        const DataTable* table8 = DataTables::getTable(8);
        const int count = table8 != nullptr ? table8->rowCount() : 0;
        // The modulo keeps the index below the row count, and the test for count > 0 prevents a
        // division by zero when the table is missing or empty.
        group.setNumber("groupRow", count > 0 ? rowOfTable(8, id.low % count) : 0);
    }
}

// One reward step of the local progress track: (c, reward type, amount, d, g asked, e, f).
struct TrackStep {
    // gAsked is a wish: it is clamped to the range from 0 to e - d when the slot is filled.
    int32_t c, type, amount, d, gAsked, e, f;
};
// The order here is the order of the slots in the track.
constexpr TrackStep kTrack[] = {
    {1, 1, 150, 6, 1, 10, -1},          {1, 16, 155, 6, 1, 10, -1}, {3, 12, 1000, 2000, 7560, 10000, 11},
    {2, 19, 1, 6, 6, 10, -1},           {1, 3, 1, 7, 1, 15, -1},    {1, 28, 100, 2, 1, 3, -1},
    {3, 28, 1000, 2000, 7560, 10000, 9}, {5, 28, 500, 2, 1, 3, -1},  {6, 28, 500, 2, 1, 3, -1},
};

void setSlot(SettingsSlot& slot, int32_t a, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g) {
    slot.a = a;
    slot.b = 0;
    slot.c = c;
    slot.d = d;
    slot.e = e;
    slot.f = f;
    slot.g = g;
}

} // namespace

// Appends to the track and removes nothing it already holds. The nine fixed steps go in even when
// slotCount is smaller; slotCount 12 gives twelve.
void fillLocalProgressTrack(SettingsSlotBlock& track, int32_t slotCount, int32_t seed) {
    // A copy, so that further steps can be added without touching the constant table.
    std::vector<TrackStep> steps(std::begin(kTrack), std::end(kTrack));
    // Beyond nine: a tenth step of its own, then further steps alike (at most kMaxLocalTrackSlots in all).
    for (int32_t n = 10; n <= std::min(slotCount, kMaxLocalTrackSlots); ++n) {
        steps.push_back(n == 10 ? TrackStep{1, 28, 100, 0, 1, 1, 18} : TrackStep{2, 28, 500, 6, 6, 10, -1});
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        const TrackStep& step = steps[i];
        auto reward = std::make_unique<RewardEntry>();
        reward->type = step.type;
        reward->value = step.amount;
        // Two reward types need more than an amount: type 3 points to a row of table 16, and type
        // 19 carries a reference to a row of table 52.
        if (step.type == 3) {
            reward->row = DataTables::findInTable(texts::kRewardCharacterName, 16, nullptr);
        } else if (step.type == 19) {
            RowIndexRef clip;
            reward->extra = clip.setFromRow(DataTables::findInTable(texts::kRewardTable52Name, 52, nullptr));
        }
        auto slot = std::make_unique<SettingsRewardSlot>();
        slot->reward = std::move(reward);
        // With d = 6 and e = 10, a wish of 6 is cut to 4, while 7560 between 2000 and 10000 stays,
        // as up to 8000 is allowed. A new step needs e to be at least d, because std::clamp
        // requires ordered bounds.
        setSlot(*slot, 1, step.c, step.d, step.e, step.f, std::clamp(step.gAsked, 0, step.e - step.d));
        // The tenth step alone gets these values, so they appear from slotCount 10 on. The double
        // modulo keeps q in 0 to 4: seed -3 gives 2.
        if (i == 9) {
            slot->p = 100;
            slot->q = ((seed % 5) + 5) % 5;
            slot->r = 5;
        }
        track.rewardSlots.push_back(std::move(slot));
    }
    auto player = std::make_unique<SettingsPlayerSlot>();
    setSlot(*player, 100, 3, 20, 30, -1, 0);
    player->player = LongId(1, 123);
    player->value = 15;
    track.playerSlots.push_back(std::move(player));
}

namespace {

int32_t standardChange(int32_t outcome) { return outcome == 0 ? 12 : outcome == 1 ? -5 : 0; }

} // namespace

// battle may be null. The caller owns the returned message. outcomeArgument has two uses: it is
// the outcome, unless the mode sets its own, and the seed that picks the built-in characters.
std::unique_ptr<BattleResultMessage, MessageDeleter> buildLocalBattleResult(int32_t outcomeArgument, int32_t modeId,
                                                                            int32_t lastArgument,
                                                                            const LocalResultBattle* battle) {
    auto message = makeMessage<BattleResultMessage>();
    FieldRecord& body = message->fields();
    int32_t outcome = outcomeArgument;
    // 0 for a null battle, so the loops and tests below do not touch the pointer.
    const size_t participants = battle != nullptr ? battle->participants.size() : 0;
    switch (modeId) {
    case 7:
        // This mode knows two outcomes, and any argument other than 0 counts as 1. The entries
        // below still use the argument itself as their seed.
        outcome = outcomeArgument != 0 ? 1 : 0;
        body.setNumber("value1", 4);
        addBuiltEntries(body, 6, outcomeArgument);
        if (outcome == 1) {
            addPair(body, 8, 10);
            addPair(body, 1, 4);
        } else {
            addPair(body, 0, 8);
        }
        body.setNumber("value3", outcome == 1 ? 30 : 10);
        body.setNumber("value9", 117);
        break;
    case 8:
    case 29:
        // The outcome is fixed here whatever the argument, and so is value2 at the end.
        outcome = 0;
        body.setNumber("value1", 3);
        addBuiltEntries(body, 3, outcomeArgument);
        addPair(body, 8, 10);
        addPair(body, 10, 5);
        body.setNumber("value3", 10);
        body.setNumber("value9", 2);
        body.setNumber("value24", 1);
        break;
    case 10:
    case 18:
        outcome = 0;
        body.setNumber("value1", 6);
        addBuiltEntries(body, 3, outcomeArgument);
        addPair(body, 0, 10);
        body.setNumber("value3", 50);
        body.setNumber("value9", 7);
        break;
    case 9: {
        body.setNumber("value1", 5);
        bool any = false;
        // A negative playerIndex becomes a huge number in the cast and fails this test, which
        // leads to the built-in entries.
        if (participants > 0 && static_cast<size_t>(battle->playerIndex) < participants) {
            const int32_t ownTeam = battle->participants[static_cast<size_t>(battle->playerIndex)].team;
            for (size_t i = 0; i < participants; ++i) {
                // The own player matches too, so a valid index yields at least one entry, and
                // opponents are left out.
                if (battle->participants[i].team == ownTeam) {
                    addParticipant(body, *battle, i, false);
                    any = true;
                }
            }
        }
        if (!any) {
            addBuiltEntries(body, 2, outcomeArgument);
        }
        body.setNumber("value3", 34);
        // Falls by 5 per step of the outcome: 0 gives 15, 1 gives 10 and 4 gives -5.
        body.setNumber("value4", 15 - 5 * outcome);
        addPair(body, 0, 3);
        body.setNumber("flag7", 1);
        body.setNumber("flag14", 1);
        body.setNumber("value24", 0);
        break;
    }
    case 6:
    case 14:
    case 15:
    case 28:
        body.setNumber("value1", 2);
        // Just the own player is listed here; without a valid one, a single built-in entry takes
        // the place.
        if (participants > 0 && battle->playerIndex >= 0 && static_cast<size_t>(battle->playerIndex) < participants) {
            addParticipant(body, *battle, static_cast<size_t>(battle->playerIndex), false);
        } else {
            addBuiltEntries(body, 1, outcomeArgument);
        }
        body.setNumber("value3", 34);
        // Falls by 2 per step: outcome 0 gives 12, 4 gives 4.
        body.setNumber("value4", 12 - 2 * outcome);
        addPair(body, 0, 3);
        body.setNumber("flag7", 1);
        body.setNumber("value24", 2);
        break;
    case 24:
        body.setNumber("value1", 7);
        for (size_t i = 0; i < participants; ++i) {
            addParticipant(body, *battle, i, false);
        }
        // Covers both a null battle and one without participants.
        if (participants == 0) {
            addBuiltEntries(body, 2, outcomeArgument);
        }
        body.setNumber("value3", outcome != 0 ? 4 : 8);
        body.setNumber("value4", standardChange(outcome));
        outcome == 0 ? addPair(body, 0, 3) : addPair(body, 1, 5);
        body.setNumber("flag7", 1);
        break;
    default:
        body.setNumber("value1", 1);
        for (size_t i = 0; i < participants; ++i) {
            // This is the one mode branch that gives its participants a group.
            addParticipant(body, *battle, i, true);
        }
        // Built-in entries appear when there is no battle at all; a battle without participants
        // leaves the list of players empty.
        if (battle == nullptr) {
            addBuiltEntries(body, 6, outcomeArgument);
        }
        body.setNumber("value3", outcome != 0 ? 4 : 8);
        body.setNumber("value4", standardChange(outcome));
        if (outcome == 0) {
            addPair(body, 0, 3);
            addPair(body, 8, 10);
        } else {
            addPair(body, 1, 5);
        }
        body.setNumber("flag7", 1);
        body.setNumber("value24", 4);
        break;
    }
    // Written after the switch, because several modes replace the outcome there.
    body.setNumber("value2", outcome);
    body.setNumber("row", rowOfTable(28, 0));
    // With 9 slots the track holds the fixed steps alone, so the seed has no effect on it.
    fillLocalProgressTrack(*settingsSlotBlock(body.record("track")), 9, outcomeArgument);
    body.setNumber("value20", lastArgument);
    body.setNumber("value22", -1);
    for (int i = 0; i < 2; ++i) {
        const int32_t row = rowOfTable(39, i);
        // A row that does not exist is skipped, so the list can hold two, one or no ids.
        if (row != 0) {
            body.at("rows").ints.push_back(row);
        }
    }
    FieldRecord& triple = body.append("triples");
    triple.setNumber("first", 1);
    triple.setNumber("second", 15);
    triple.setNumber("third", 15);
    return message;
}

} // namespace ql
