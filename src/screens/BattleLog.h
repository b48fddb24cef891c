#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"
#include "ui/ClipSlot.h"
#include "ui/ClipWidget.h"

// The battle log: the records of the player's past battles (filled from the server's battle log
// messages) and the entry widget that shows one record in the battle log list.
//
// An entry chooses one of seven layouts by the first round's layout kind: the result text, the duration,
// the trophy change on one of three markers, the arena (its icon, title and subtitle), one participant
// slot per shown participant, one round line per round when a battle had several rounds, the mode labels
// and a replay button when the record allows it. Its clips are the exports of one built-in clip file
// (battle_log.qc, registered on first use); the texts are localised keys of the "battle_log." family.

namespace ql {

class MovieClip;
class Sprite;
class Table15Data;

struct BattleLogParticipant {
    static constexpr int32_t kPlayer = 1;
    static constexpr int32_t kBot = 3; // numbered by the low half of its id
    int32_t team = 0;
    int32_t kind = kPlayer;
    LongId id;
    int32_t rank = 0;
    String name;
    int32_t characterCount = 0;         // up to three
    std::array<int32_t, 3> characters{}; // the characters' row ids
};

// One round of a battle record. Layout kinds 1 to 7; event kinds 14, 15 and 17 are special events, 16
// and 17 the second special group. `value` is the duration in seconds (layouts 1, 3, 7), the result
// index (layout 4) or the switch between the two trophy keys (layout 6).
struct BattleRound {
    int32_t layout = 1;
    int32_t eventKind = 0;
    int32_t trophyChange = 0;
    int32_t value = 0;
    int32_t result = 0; // 1: the player's side won
    bool resultFlag = false; // a ranking battle: the result follows the rank
    bool extraFlag = false;
    bool labelFlag = false;
    bool replayAvailable = false;
    int32_t arenaIndex = 0;   // a row of data table 48
    int32_t eventRowId = -1;  // a row of data table 49, -1 for none
    bool modeFlag = false;    // the first mode label instead of the second
    const Table15Data* titleRow = nullptr; // its text key titles the entry, its arena replaces arenaIndex
    String title;
    std::vector<int32_t> tags; // 15 selects the second subtitle
};

// The rounds (one or more; the first decides the layout) share the participants.
struct BattleRecord {
    std::vector<BattleRound> rounds;
    std::vector<BattleLogParticipant> participants;
    // The participants list's kind: the battle's event group (16 and 17: the second special group).
    int32_t listKind = 0;
    // The battle was played as a party: every player in it counts as agreeing with the current player,
    // whichever team they were on.
    bool agreed = false;
};

// The first player participant (kind 1) with the id; null when none.
const BattleLogParticipant* findPlayerEntry(const BattleRecord& record, const LongId& id);
// Whether the record's list is of the second special group (kind 16 or 17).
bool isSecondGroupList(const BattleRecord& record);
// How many records (null: none, 0) count `player` as agreeing with `current`: the player is a player
// participant, and the record is agreed or `current` is a player participant of the same team.
int countAgreeing(const std::vector<BattleRecord>* records, const LongId& player, const LongId& current);

// The process-wide store of battle records, in the order the list shows them.
class BattleLogStore {
public:
    static BattleLogStore& instance();
    std::vector<BattleRecord> records;
};

// What an entry's buttons ask of the list screen that owns it.
class IBattleLogScreen {
public:
    virtual ~IBattleLogScreen() = default;
    virtual void openParticipant(const BattleRecord& record, const BattleLogParticipant& participant) = 0;
    virtual void openRound(const BattleRecord& record, int roundIndex) = 0;
    virtual void openReplay(const BattleRecord& record) = 0;
};

class BattleLogEntry;

// A button on a participant slot: the participant's name and the shown character; its press asks the
// entry's list screen to open the participant (a bot's press floats a notice at the centre instead).
class ParticipantSlot : public GameButton {
public:
    // What a bot's slot shows when pressed (a bot has no profile to open).
    static constexpr const char kBotNoticeKey[] = "TID_BATTLE_LOG_BOT";
    ParticipantSlot(BattleLogEntry& entry, MovieClip& placeholder, const BattleRound& round,
                    const BattleLogParticipant& participant, int characterIndex);
    ~ParticipantSlot() override;
    const BattleLogParticipant& participant() const { return participant_; }
    int characterIndex() const { return characterIndex_; }
    // The clip of the shown character's row (empty for a slot without a character or a row without a clip).
    DataClipSlot* characterClip() const { return characterClip_.get(); }

protected:
    void notifyListener() override;

private:
    BattleLogEntry& entry_;
    const BattleLogParticipant& participant_;
    int characterIndex_;
    std::unique_ptr<DataClipSlot> characterClip_;
};

class BattleLogEntry : public ScalableWidget {
public:
    static constexpr const char kClipFile[] = "builtin/battle_log.qc";
    static constexpr const char kRoundExport[] = "battle_log_round";
    static constexpr const char kSlotExport[] = "battle_log_slot";
    static constexpr const char kSlotPattern[] = "slot_%d";
    static constexpr int kMaxSlots = 10;

    // `player`: the local player's id (the own participant is the first player entry with it).
    BattleLogEntry(IBattleLogScreen* listScreen, const BattleRecord& record, const LongId& player);
    ~BattleLogEntry() override;

    static bool isSpecialEvent(const BattleRound& round);
    static bool isSecondGroup(const BattleRound& round);
    // The title row's text key, else empty.
    static String titleText(const BattleRound& round);
    // The export of a layout (layout 6 shows the clip of layout 3); empty for an unknown layout.
    static String exportFor(const BattleRecord& record);
    // The result index of the rank result (0 won trophies, 1 lost, 2 neither; a ranking battle follows the
    // rank in layouts 2 and 5).
    static int rankResultIndex(const BattleRound& round, int rank);
    // The index of the rounds' summary: 0 when losses outnumber wins, 1 when wins outnumber losses, 2 when
    // equal.
    static int summaryIndex(const BattleRecord& record);

    const BattleLogParticipant* ownParticipant() const;
    const BattleLogParticipant* opponent(int n) const;
    const BattleLogParticipant* teammate(int n) const;
    // The n-th participant of the team, skipping the player participant with `excluded` when given.
    const BattleLogParticipant* findParticipant(int team, int n, const LongId* excluded) const;
    void showRankResult(int rank);

    const BattleRecord& record() const { return record_; }
    IBattleLogScreen* listScreen() const { return listScreen_; }
    int layout() const { return layout_; }
    const std::vector<Button*>& roundButtons() const { return roundButtons_; }
    int roundWidgetCount() const { return static_cast<int>(roundWidgets_.size()); }
    ScalableWidget* roundWidget(int index) const { return roundWidgets_[static_cast<size_t>(index)].get(); }
    int participantSlotCount() const { return static_cast<int>(participantSlots_.size()); }
    ParticipantSlot* participantSlot(int index) const { return participantSlots_[static_cast<size_t>(index)].get(); }
    Button* replayButton() const { return replayButton_; }
    MovieClip* arenaIcon() const { return arenaIcon_.get(); }

    void onButtonPressed(Button& button) override;

private:
    void addParticipantSlot(int slot, const BattleLogParticipant* participant, int characterIndex);
    void addRoundButton(ScalableWidget& widget);
    void addSingleButton();
    void fillSlots();
    void addRoundWidgets();
    void showTrophyMarkers();
    void showArena();
    void showModeLabels();
    void updateStatusTexts();
    void setText(const char* field, const String& text);

    IBattleLogScreen* listScreen_ = nullptr;
    const BattleRecord& record_;
    LongId player_;
    int layout_ = 0;
    std::vector<Button*> roundButtons_;
    std::vector<std::unique_ptr<ScalableWidget>> roundWidgets_;
    std::vector<std::unique_ptr<ParticipantSlot>> participantSlots_;
    std::unique_ptr<MovieClip> arenaIcon_;
    Button* replayButton_ = nullptr;
};

// Builds one entry per record of the store (none without records) into `content`, stacked downwards from
// y = 0 at x = `centreX`, one entry height apart; the entries are kept in `entries`. The player is `player`,
// else the running home's player (none outside the home). The entries refer to the store's records: fill
// the list again when the store changes.
void fillBattleLogList(IBattleLogScreen* screen, Sprite& content, float centreX,
                       std::vector<std::unique_ptr<BattleLogEntry>>& entries, const LongId* player = nullptr);

// Registers the built-in clip file of the entries (again: the same file).
void registerBattleLogParts();

} // namespace ql
