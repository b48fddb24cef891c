/*
 * Turns the battle records of the store into a column of cards, one BattleLogEntry per record. The
 * first round of a record picks the layout, the layout picks the clip, and the entry's constructor
 * then fills texts, participant slots, round lines, trophy markers, arena and labels in that clip.
 * The clips are drawn in code and registered under a built-in file name before one is
 * instantiated. Widgets placed on a card are owned by the entry or slot that made them and are
 * detached in its destructor. Presses go back to the list screen: rounds and replays through
 * onButtonPressed, participants through the slot itself.
 */
#include "screens/BattleLog.h"

#include "data/DataTables.h"

#include <algorithm>

#include "app/HomeScreenActions.h"
#include "app/SystemAlerts.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table48Data.h"
#include "data/rows/Table49Data.h"
#include "home/PlayerState.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/DisplayListHelpers.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// The exports of layouts 1 to 7 (layout 6 shows the clip of layout 3) and the second export of layout 1
// (a special event of several rounds).
constexpr const char* kBattleLogExports[8] = {nullptr,         "battle_log_1", "battle_log_2", "battle_log_3",
                                              "battle_log_4",  "battle_log_5", "battle_log_3", "battle_log_7"};
constexpr const char kBattleLogEventExport[] = "battle_log_1_event";

// A %d is filled in before the text is looked up, so each number has its own text. The {..} tokens
// are replaced afterwards in the localised text, which lets a translation put them where it likes.
constexpr const char kBattleLogResultKey[] = "battle_log.result_%d";  // layouts 4 and 7, round lines
constexpr const char kBattleLogSummaryKey[] = "battle_log.summary_%d"; // layout 1
constexpr const char kBattleLogRankKey[] = "battle_log.rank_%d";       // layouts 2 and 5, with {rank}
constexpr const char kBattleLogRankPattern[] = "#%d";
constexpr const char kBattleLogDurationKey[] = "battle_log.duration"; // layout 3, with {time}
constexpr const char kBattleLogTrophyKey[] = "battle_log.trophies";   // layout 6, with {value}
constexpr const char kBattleLogTrophyAltKey[] = "battle_log.trophies_alt";
constexpr const char kBattleLogChangeKey[] = "battle_log.change_%d";
constexpr const char kBattleLogAltPattern[] = "(%s)";
constexpr const char kBattleLogLabelKey[] = "battle_log.label";
constexpr const char kBattleLogRoundKey[] = "battle_log.round"; // with {n}
constexpr const char kBattleLogBotKey[] = "battle_log.bot_%d";
constexpr const char kBattleLogArenaKey[] = "battle_log.arena_%d";
constexpr const char kBattleLogEventSubtitleKey[] = "battle_log.event_subtitle_%d";
constexpr const char kBattleLogModeKeys[2][24] = {"battle_log.mode_a", "battle_log.mode_b"};
// The order matters: showModeLabels picks an entry by index, and the constructor takes entry 1 for
// the event toggle.
constexpr const char kBattleLogKindKeys[4][32] = {"battle_log.kind_special_group", "battle_log.kind_special",
                                                  "battle_log.kind_extra", "battle_log.kind_plain"};
constexpr const char kBattleLogButtonKey[] = "battle_log.details";
constexpr const char kBattleLogRankToken[] = "{rank}";
constexpr const char kBattleLogTimeToken[] = "{time}";
constexpr const char kBattleLogValueToken[] = "{value}";
constexpr const char kBattleLogNumberToken[] = "{n}";

constexpr float kBattleLogEntryHeight = 130.0f;

// The key is passed as its own fallback, so a text that is not found shows as its key rather than
// as an empty field.
String battleLogText(const String& key) { return localizedTextOr(key.c_str(), key.c_str()); }

// Completes a numbered key and looks it up: "battle_log.rank_%d" with 2 asks for
// "battle_log.rank_2".
String battleLogKey(const char* pattern, int value) { return battleLogText(String::format(pattern, value)); }

// A positive change with its plus sign, the rest as it is.
String battleLogChange(int change) { return change > 0 ? String::format("+%d", change) : String::format("%d", change); }

// A null clip and an absent child both give null, so callers need one check only.
DisplayObject* battleLogChild(MovieClip* clip, const char* name) {
    return clip != nullptr ? clip->getChildByName(name) : nullptr;
}

void battleLogShow(MovieClip* clip, const char* name, bool visible) {
    if (DisplayObject* child = battleLogChild(clip, name)) {
        child->setVisible(visible);
    }
}

// battle_log_N: a 360 x 120 card whose top edge is the origin: ten participant slots in a row, three
// trophy markers, the arena icon placeholder, title, subtitle, result, time and label texts, a details
// button, the replay button, two mode labels and two round placeholders 30 apart below the card.
std::shared_ptr<ClipFile> makeBattleLogFile() {
    ClipFileWriter w;
    w.addShape(1, {{-180, 0, 180, 120, 40, 48, 72, 255}});   // bg
    w.addShape(2, {{-180, 112, 180, 120, 90, 100, 140, 255}}); // footer
    w.addShape(3, {{-15, -15, 15, 15, 70, 80, 110, 255}});    // slot placeholder
    w.addShape(4, {{-20, -10, 20, 10, 220, 180, 60, 255}});   // trophy marker face
    w.addShape(5, {{-16, -16, 16, 16, 120, 160, 200, 255}});  // arena icon placeholder
    w.addShape(6, {{-24, -10, 24, 10, 80, 150, 90, 255}});    // button faces
    w.addShape(7, {{-170, -12, 170, 12, 56, 64, 96, 255}});   // round line
    w.addShape(8, {{-14, -14, 14, 14, 210, 200, 190, 255}});  // slot face
    w.addShape(9, {{-30, -8, 30, 8, 60, 70, 120, 255}});      // mode label face
    // One empty field of the same 120 x 20 box for each id; the timelines below give the fields
    // their names, and the text is set later through those names.
    for (uint16_t id = 20; id <= 36; ++id) {
        w.addTextField(id, String(), {-60, -10, 60, 10});
    }
    // The shapes are wrapped in timelines so that the code can find them as movie clips:
    // findMovieClip serves the slots, markers and labels, and a slot's matrix is read from its
    // placeholder.
    w.addTimeline(40, {{4, "face"}, {20, "trophy_value"}});
    w.addTimeline(41, {{6, "face"}, {21, "label"}});
    w.addTimeline(42, {{9, "face"}, {22, "mode_text"}});
    w.addTimeline(43, {{3, "face"}});
    w.addTimeline(44, {{5, "face"}});
    w.addTimeline(45, {{6, "face"}});
    std::vector<ClipFileChild> children{{1, "bg"}, {2, "footer"}};
    std::vector<ClipFilePlacement> places;
    // Adds a named child and its placement together. The child index is read before the push, so
    // it is the index the new child will get: bg and footer hold 0 and 1, and the first put gets
    // 2.
    auto put = [&](uint16_t id, const String& name, float x, float y) {
        places.push_back({static_cast<int16_t>(children.size()), w.addMatrix(Matrix2x3{1, 0, 0, 1, x, y}), 0xFFFF});
        children.push_back({id, name});
    };
    places.push_back({0, 0xFFFF, 0xFFFF});
    places.push_back({1, 0xFFFF, 0xFFFF});
    // Slots stand 36 apart and are numbered from 1: slot 1 is at x -162, slot 10 at -162 + 36 * 9
    // = 162. With faces 30 wide the row stays inside the card's -180 to 180.
    for (int i = 1; i <= BattleLogEntry::kMaxSlots; ++i) {
        put(43, String::format(BattleLogEntry::kSlotPattern, i), -162.0f + 36.0f * static_cast<float>(i - 1), 72.0f);
    }
    put(40, String("trophy_1"), 150, 20);
    put(40, String("trophy_2"), 150, 44);
    put(40, String("trophy_3"), 110, 20);
    put(44, String("arena_icon"), -160, 22);
    put(23, String("title_text"), -60, 14);
    put(24, String("subtitle_text"), -60, 34);
    put(25, String("result_text"), 40, 14);
    put(26, String("time_text"), 40, 34);
    put(27, String("label_text"), -60, 100);
    put(41, String("battle_btn"), 150, 100);
    put(45, String("replay_btn"), 100, 100);
    // Both mode labels share one position, which works because showModeLabels makes just one of
    // them visible.
    put(42, String("mode_label_1"), 0, 100);
    put(42, String("mode_label_2"), 0, 100);
    put(35, String("own_name"), -110, 56);
    put(36, String("other_name"), 10, 56);
    // The distance between these two, 164 - 134 = 30, is the line step that addRoundWidgets
    // measures. fillBattleLogList uses the same 30 per round, so the two have to change together.
    put(43, String("round_1"), 0, 134);
    put(43, String("round_2"), 0, 164);
    // The plain card is added before event_part joins the shared lists; added later, it would
    // carry the toggle too.
    w.addTimelineFrames(50, children, {{places, String()}});
    // The special-event clip of several rounds adds the toggle part.
    w.addShape(10, {{-20, -8, 20, 8, 200, 90, 90, 255}});
    w.addShape(11, {{-20, -8, 20, 8, 90, 90, 200, 255}});
    // Two frames over four children: frame 0 places "on" with its label (children 0 and 2), frame
    // 1 places "off" with its label (children 1 and 3).
    w.addTimelineFrames(46, {{10, "on"}, {11, "off"}, {28, "on_label"}, {29, "off_label"}},
                        {{{{0, 0xFFFF, 0xFFFF}, {2, 0xFFFF, 0xFFFF}}, String()},
                         {{{1, 0xFFFF, 0xFFFF}, {3, 0xFFFF, 0xFFFF}}, String()}});
    w.addTimeline(47, {{46, "toggle"}});
    put(47, String("event_part"), -120, 100);
    w.addTimelineFrames(51, children, {{places, String()}});
    // Index 6 has no export of its own, because it holds the same name as index 3. The plain
    // layouts all use timeline 50.
    w.addExport(kBattleLogExports[1], 50);
    w.addExport(kBattleLogExports[2], 50);
    w.addExport(kBattleLogExports[3], 50);
    w.addExport(kBattleLogExports[4], 50);
    w.addExport(kBattleLogExports[5], 50);
    w.addExport(kBattleLogExports[7], 50);
    w.addExport(kBattleLogEventExport, 51);
    // A round line: caption, result, duration and its button.
    w.addTimelineFrames(52, {{7, "bg"}, {30, "caption"}, {31, "result_text"}, {32, "time_text"}, {41, "round_btn"}},
                        {{{{0, 0xFFFF, 0xFFFF},
                           {1, w.addMatrix(Matrix2x3{1, 0, 0, 1, -110, 0}), 0xFFFF},
                           {2, w.addMatrix(Matrix2x3{1, 0, 0, 1, 0, 0}), 0xFFFF},
                           {3, w.addMatrix(Matrix2x3{1, 0, 0, 1, 90, 0}), 0xFFFF},
                           {4, w.addMatrix(Matrix2x3{1, 0, 0, 1, 150, 0}), 0xFFFF}},
                          String()}});
    w.addExport(BattleLogEntry::kRoundExport, 52);
    // A participant slot: its face, the name and the character.
    w.addTimelineFrames(53, {{8, "face"}, {33, "name"}, {34, "character"}},
                        {{{{0, 0xFFFF, 0xFFFF},
                           {1, w.addMatrix(Matrix2x3{0.4f, 0, 0, 0.4f, -14, 14}), 0xFFFF},
                           {2, w.addMatrix(Matrix2x3{0.4f, 0, 0, 0.4f, -14, -4}), 0xFFFF}},
                          String()}});
    w.addExport(BattleLogEntry::kSlotExport, 53);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(BattleLogEntry::kClipFile)));
}

// A bot is named by its number, a player by the name the record carries; nobody by nothing.
String battleLogParticipantName(const BattleLogParticipant* participant) {
    if (participant == nullptr) {
        return String();
    }
    // A bot's number is the low half of its id, so id 3 asks for "battle_log.bot_3".
    return participant->kind == BattleLogParticipant::kBot ? battleLogKey(kBattleLogBotKey, participant->id.getLow())
                                                        : participant->name;
}

// A round's or the entry's button: its label localised, its clip stopped at frame 0.
void battleLogLabelButton(Button& button) {
    if (TextField* label = button.getOwnerClip() != nullptr ? button.getOwnerClip()->findTextField("label") : nullptr) {
        label->setText(battleLogText(String(kBattleLogButtonKey)));
    }
    if (button.clip() != nullptr) {
        button.clip()->gotoAndStop(0);
    }
}

// Every clip of the log is made here, so that the file is registered before the lookup and the
// fields are set up before any text is written. Returns null when the export cannot be
// instantiated, which callers check.
std::unique_ptr<MovieClip> battleLogClip(const char* exportName) {
    registerBattleLogParts();
    std::unique_ptr<MovieClip> clip = instantiatePanelPart(String(BattleLogEntry::kClipFile), String(exportName));
    if (clip != nullptr) {
        setUpPopupFields(*clip);
    }
    return clip;
}

} // namespace

void registerBattleLogParts() {
    // The file is built on the first call and kept until the program ends; later calls register
    // the same object again.
    static const std::shared_ptr<ClipFile> file = makeBattleLogFile();
    registerBuiltInClipFile(String(BattleLogEntry::kClipFile), file);
}

BattleLogStore& BattleLogStore::instance() {
    // Created on first use and shared by everything that reads the log.
    static BattleLogStore store;
    return store;
}

// ---- ParticipantSlot

ParticipantSlot::ParticipantSlot(BattleLogEntry& entry, MovieClip& placeholder, const BattleRound& round,
                                 const BattleLogParticipant& participant, int characterIndex)
    : entry_(entry), participant_(participant), characterIndex_(characterIndex) {
    (void)round;
    // The slot is added to the clip that also holds the placeholder, so copying the matrix puts it
    // exactly over it, scale included.
    setMatrix(placeholder.getMatrix());
    if (std::unique_ptr<MovieClip> face = battleLogClip(BattleLogEntry::kSlotExport)) {
        face->setTextFieldText("name", battleLogParticipantName(&participant));
        // An index outside the participant's characters gives 0, which stands for no character:
        // the text stays empty and no data row is looked up.
        const int character = characterIndex >= 0 && characterIndex < participant.characterCount
                                  ? participant.characters[static_cast<size_t>(characterIndex)]
                                  : 0;
        face->setTextFieldText("character", character != 0 ? String::format("%d", character) : String());
        setup(std::move(face));
        // The character's own clip over the face.
        characterClip_ = DataClipSlot::forRow(character != 0 ? DataTables::getRowByGlobalId(character) : nullptr);
        addChild(characterClip_.get());
    }
    setListener(&entry);
}

ParticipantSlot::~ParticipantSlot() {
    // The character clip is still a child of this slot here, so it is unlinked before the member
    // is destroyed.
    if (characterClip_ != nullptr) {
        characterClip_->removeFromParent();
    }
}

void ParticipantSlot::notifyListener() {
    // Who was pressed decides the action: a bot gives a notice, a player is opened through the
    // list screen, and without a list screen nothing is opened. The base class is told in each
    // case.
    if (participant_.kind == BattleLogParticipant::kBot) {
        // A bot has no profile to open: a notice instead.
        if (PopupManager* popups = getPopupManager()) {
            popups->showFloatingTextCentred(localizedTextOr(kBotNoticeKey, kBotNoticeKey));
        }
    } else if (entry_.listScreen() != nullptr) {
        entry_.listScreen()->openParticipant(entry_.record(), participant_);
    }
    GameButton::notifyListener();
}

// ---- BattleLogEntry

bool BattleLogEntry::isSpecialEvent(const BattleRound& round) {
    // Kind 16 is left out on purpose of the test: it belongs to the second group but is not a
    // special event, while 17 is both. showModeLabels relies on this overlap.
    return round.eventKind == 14 || round.eventKind == 15 || round.eventKind == 17;
}

bool BattleLogEntry::isSecondGroup(const BattleRound& round) { return round.eventKind == 16 || round.eventKind == 17; }

String BattleLogEntry::titleText(const BattleRound& round) {
    // An empty result tells showArena to use the title the round itself carries.
    return round.titleRow != nullptr ? round.titleRow->getTextKey() : String();
}

// Picks the export from the first round; an empty string means the record cannot be shown. A
// layout 1 record of event kind 14 with three rounds gets the event clip, with one round it gets
// "battle_log_1". The range check also protects the table lookup, whose entry 0 is null.
String BattleLogEntry::exportFor(const BattleRecord& record) {
    if (record.rounds.empty()) {
        return String();
    }
    const BattleRound& first = record.rounds[0];
    if (first.layout < 1 || first.layout > 7) {
        return String();
    }
    if (first.layout == 1 && isSpecialEvent(first) && record.rounds.size() > 1) {
        return String(kBattleLogEventExport);
    }
    return String(kBattleLogExports[first.layout]);
}

// Gives the number of the rank text. With resultFlag set, layout 5 maps ranks 1 and 2 to 0, rank 3
// to 2 and the rest to 1; layout 2 maps 1 to 3 to 0, 4 to 7 to 2 and the rest to 1. Otherwise the
// sign of the trophy change decides: gain 0, loss 1, none 2.
int BattleLogEntry::rankResultIndex(const BattleRound& round, int rank) {
    if (round.resultFlag && round.layout == 5) {
        return rank == 1 || rank == 2 ? 0 : (rank == 3 ? 2 : 1);
    }
    if (round.resultFlag && round.layout == 2) {
        return rank >= 1 && rank <= 3 ? 0 : (rank >= 4 && rank <= 7 ? 2 : 1);
    }
    return round.trophyChange > 0 ? 0 : (round.trophyChange < 0 ? 1 : 2);
}

// Counts rounds with result 1 against all others, so any other result value falls on the losing
// side. Results 1, 1, 0 give 2 against 1 and so index 1; equal counts, also of an empty record,
// give 2.
int BattleLogEntry::summaryIndex(const BattleRecord& record) {
    int wins = 0;
    int losses = 0;
    for (const BattleRound& round : record.rounds) {
        (round.result == 1 ? wins : losses) += 1;
    }
    return losses > wins ? 0 : (wins > losses ? 1 : 2);
}

BattleLogEntry::BattleLogEntry(IBattleLogScreen* listScreen, const BattleRecord& record, const LongId& player)
    : listScreen_(listScreen), record_(record), player_(player) {
    roundButtons_.reserve(record.rounds.size());
    roundWidgets_.reserve(record.rounds.size());
    const String exportName = exportFor(record);
    // Covers a record without rounds, reported as layout 0, and a layout outside 1 to 7. The entry
    // then stays without a clip, but fillBattleLogList still gives it its place in the column.
    if (exportName.isEmpty()) {
        reportError(String::format("a battle record of layout %d cannot be shown",
                                   record.rounds.empty() ? 0 : record.rounds[0].layout));
        return;
    }
    // From here on the record has at least one round, which is why the helpers called below read
    // rounds[0] without a check.
    layout_ = record.rounds[0].layout;
    setExportName(exportName);
    setClip(battleLogClip(exportName.c_str()));
    if (getClip() == nullptr) {
        return;
    }
    const BattleRound& first = record.rounds[0];
    MovieClip* clip = getClip();
    // The result text and the participant slots of the layout.
    switch (layout_) {
    case 1:
        setText("result_text", battleLogKey(kBattleLogSummaryKey, summaryIndex(record)));
        if (exportName == kBattleLogEventExport) {
            if (MovieClip* part = clip->findMovieClip("event_part")) {
                // Kind 17 shows no toggle even though it uses the event clip.
                if (first.eventKind == 17) {
                    part->setVisible(false);
                } else {
                    setToggleLabel(*part, first.extraFlag && first.labelFlag, battleLogText(String(kBattleLogKindKeys[1])));
                }
            }
        }
        break;
    case 2:
    case 5:
        if (const BattleLogParticipant* own = ownParticipant()) {
            showRankResult(own->rank);
        } else {
            // A record without the player shows rank 0, which rankResultIndex puts in the last
            // group when resultFlag is set.
            showRankResult(0);
        }
        break;
    case 3:
        // The meaning of a round's value depends on the layout: a time span in 1, 3 and 7, the
        // number of a result text in 4, and a plain yes or no in 6.
        setText("result_text", battleLogText(String(kBattleLogDurationKey))
                                   .replace(String(kBattleLogTimeToken), formatTimeSpan(first.value)));
        break;
    case 4:
        setText("result_text", battleLogKey(kBattleLogResultKey, first.value));
        break;
    case 6:
        // A non-zero value shows the signed number, such as +8. Zero shows a localised text chosen
        // by the change instead, case-converted and put in brackets.
        if (first.value != 0) {
            setText("result_text", battleLogText(String(kBattleLogTrophyKey))
                                       .replace(String(kBattleLogValueToken), battleLogChange(first.trophyChange)));
        } else {
            String upper;
            upper.copyConvertedCase(battleLogKey(kBattleLogChangeKey, first.trophyChange), 1);
            setText("result_text",
                    battleLogText(String(kBattleLogTrophyAltKey))
                        .replace(String(kBattleLogValueToken), String::format(kBattleLogAltPattern, upper.c_str())));
        }
        break;
    case 7:
        setText("result_text", battleLogKey(kBattleLogResultKey, first.result));
        break;
    default:
        break;
    }
    if (layout_ == 1 || layout_ == 7) {
        setText("time_text", formatTimeSpan(first.value));
    }
    if (layout_ == 1 || layout_ == 4 || layout_ == 7) {
        setText("label_text", battleLogText(String(kBattleLogLabelKey)));
    }
    fillSlots();
    // Only layout 1 with several rounds gets round lines. The other cards hide both round
    // placeholders, which would otherwise show below the card.
    if (layout_ == 1 && record.rounds.size() > 1) {
        addRoundWidgets();
    } else {
        battleLogShow(clip, "round_1", false);
        battleLogShow(clip, "round_2", false);
    }
    showTrophyMarkers();
    // The reverse of the test for round lines: a card has either one button per round line or this
    // single one, not both.
    if (record.rounds.size() == 1 || layout_ != 1) {
        addSingleButton();
    }
    showArena();
    if (first.replayAvailable) {
        replayButton_ = createButton("replay_btn", true);
    } else {
        battleLogShow(clip, "replay_btn", false);
    }
    showModeLabels();
    updateStatusTexts();
    refreshTextFieldsRecursive(clip, false, false, false);
}

// The clip holds plain pointers to these widgets while the entry's members own them. They are
// unlinked first so that the clip is not left pointing at freed children, whatever order the
// members are destroyed in.
BattleLogEntry::~BattleLogEntry() {
    for (const std::unique_ptr<ParticipantSlot>& slot : participantSlots_) {
        slot->removeFromParent();
    }
    for (const std::unique_ptr<ScalableWidget>& widget : roundWidgets_) {
        widget->removeFromParent();
    }
    if (arenaIcon_ != nullptr) {
        arenaIcon_->removeFromParent();
    }
}

void BattleLogEntry::setText(const char* field, const String& text) {
    if (getClip() != nullptr) {
        getClip()->setTextFieldText(field, text);
    }
}

// Finds the first participant that is a player with this id. Bots are passed over even when their
// id is equal, and null means the player did not take part.
const BattleLogParticipant* findPlayerEntry(const BattleRecord& record, const LongId& id) {
    for (const BattleLogParticipant& p : record.participants) {
        if (p.kind == BattleLogParticipant::kPlayer && p.id == id) {
            return &p;
        }
    }
    return nullptr;
}

// Tests the record's own list kind, not the event kind of a round as isSecondGroup does.
bool isSecondGroupList(const BattleRecord& record) { return record.listKind == 16 || record.listKind == 17; }

// Counts the records in which the given player took part and that are either marked agreed or have
// both players on one team. Of three unmarked records, one without the player, one with both on
// the same team and one with them on opposite teams, one counts. A null list gives 0.
int countAgreeing(const std::vector<BattleRecord>* records, const LongId& player, const LongId& current) {
    if (records == nullptr) {
        return 0;
    }
    int agreeing = 0;
    for (const BattleRecord& record : *records) {
        const BattleLogParticipant* other = findPlayerEntry(record, player);
        if (other == nullptr) {
            continue;
        }
        const BattleLogParticipant* own = findPlayerEntry(record, current);
        // When the current player is missing from the record, just the agreed mark can make it
        // count.
        if (record.agreed || (own != nullptr && own->team == other->team)) {
            ++agreeing;
        }
    }
    return agreeing;
}

const BattleLogParticipant* BattleLogEntry::ownParticipant() const { return findPlayerEntry(record_, player_); }

// Returns the participant at position n, counted from 0, among those of a team in record order, or
// null when there are fewer. The excluded id is skipped before counting and applies to players
// only, so a bot with that id still counts.
const BattleLogParticipant* BattleLogEntry::findParticipant(int team, int n, const LongId* excluded) const {
    int seen = 0;
    for (const BattleLogParticipant& p : record_.participants) {
        if (p.team != team || (excluded != nullptr && p.kind == BattleLogParticipant::kPlayer && p.id == *excluded)) {
            continue;
        }
        if (seen++ == n) {
            return &p;
        }
    }
    return nullptr;
}

const BattleLogParticipant* BattleLogEntry::opponent(int n) const {
    const BattleLogParticipant* own = ownParticipant();
    // A missing player is treated as being on team 0. With more than two teams, the first
    // participant of another team decides which team is used for every n.
    const int team = own != nullptr ? own->team : 0;
    // The other team: with two teams, the one the player is not on (team 1 when the player is missing).
    for (const BattleLogParticipant& p : record_.participants) {
        if (p.team != team) {
            return findParticipant(p.team, n, nullptr);
        }
    }
    return nullptr;
}

// Gives the player's team mates without the player: for a team listed as A, player, B, n 0 is A
// and n 1 is B. Null when the player is not in the record.
const BattleLogParticipant* BattleLogEntry::teammate(int n) const {
    const BattleLogParticipant* own = ownParticipant();
    return own != nullptr ? findParticipant(own->team, n, &player_) : nullptr;
}

void BattleLogEntry::showRankResult(int rank) {
    if (record_.rounds.empty()) {
        return;
    }
    const BattleRound& first = record_.rounds[0];
    // Rank 4 on layout 2 with resultFlag set takes the text "battle_log.rank_2" and puts "#4" in
    // place of its {rank}.
    setText("result_text", battleLogKey(kBattleLogRankKey, rankResultIndex(first, rank))
                               .replace(String(kBattleLogRankToken), String::format(kBattleLogRankPattern, rank)));
}

// Fills one numbered slot, counted from 1. A null participant hides the placeholder, so callers
// can pass on a failed search as it is. The rounds must not be empty, since the first one is
// handed to the slot.
void BattleLogEntry::addParticipantSlot(int slot, const BattleLogParticipant* participant, int characterIndex) {
    MovieClip* clip = getClip();
    const String name = String::format(kSlotPattern, slot);
    MovieClip* placeholder = clip != nullptr ? clip->findMovieClipByString(name) : nullptr;
    if (placeholder == nullptr) {
        return;
    }
    if (participant == nullptr) {
        placeholder->setVisible(false);
        return;
    }
    auto made = std::make_unique<ParticipantSlot>(*this, *placeholder, record_.rounds[0], *participant, characterIndex);
    // The clip displays the slot but participantSlots_ owns it, hence the unlinking in the
    // destructor.
    clip->addChild(made.get());
    participantSlots_.push_back(std::move(made));
}

void BattleLogEntry::fillSlots() {
    const BattleLogParticipant* own = ownParticipant();
    // Finds participant n of a given rank in record order. The counter moves on a matching rank
    // only, because && skips the increment otherwise.
    auto byRank = [&](int rank, int n) -> const BattleLogParticipant* {
        int seen = 0;
        for (const BattleLogParticipant& p : record_.participants) {
            if (p.rank == rank && seen++ == n) {
                return &p;
            }
        }
        return nullptr;
    };
    switch (layout_) {
    case 1:
        // The own side fills slots 1 to 3, with the player first, and the opponents fill 4 to 6.
        // Sides with fewer members leave hidden slots.
        addParticipantSlot(1, own, 0);
        addParticipantSlot(2, teammate(0), 0);
        addParticipantSlot(3, teammate(1), 0);
        for (int i = 0; i < 3; ++i) {
            addParticipantSlot(4 + i, opponent(i), 0);
        }
        break;
    case 2:
        for (int rank = 1; rank <= 10; ++rank) {
            addParticipantSlot(rank, byRank(rank, 0), 0);
        }
        break;
    case 3:
    case 6:
        addParticipantSlot(1, own, 0);
        addParticipantSlot(2, teammate(0), 0);
        addParticipantSlot(3, teammate(1), 0);
        break;
    case 4:
        // One against five: the first of team 1 stands in slot 1 and the members of team 0 in
        // slots 2 to 6, whichever side the player was on.
        addParticipantSlot(1, findParticipant(1, 0, nullptr), 0);
        for (int i = 0; i < 5; ++i) {
            addParticipantSlot(2 + i, findParticipant(0, i, nullptr), 0);
        }
        break;
    case 5:
        for (int rank = 1; rank <= 5; ++rank) {
            // Pairs share a rank, so each rank takes two neighbouring slots: rank 3 fills slots 5
            // and 6.
            addParticipantSlot(2 * rank - 1, byRank(rank, 0), 0);
            addParticipantSlot(2 * rank, byRank(rank, 1), 0);
        }
        break;
    case 7: {
        const BattleLogParticipant* other = opponent(0);
        setText("own_name", battleLogParticipantName(own));
        setText("other_name", battleLogParticipantName(other));
        for (int c = 0; c < 3; ++c) {
            // Here a slot stands for a character, not a participant: c runs over the characters of
            // one player per side. With two characters on the own side, slot 3 gets null and is
            // hidden.
            addParticipantSlot(1 + c, own != nullptr && c < own->characterCount ? own : nullptr, c);
            addParticipantSlot(4 + c, other != nullptr && c < other->characterCount ? other : nullptr, c);
        }
        break;
    }
    default:
        break;
    }
    // Slots the layout leaves unused stay hidden.
    const int used = layout_ == 2 || layout_ == 5 ? 10 : (layout_ == 3 || layout_ == 6 ? 3 : 6);
    // Layouts 1, 4 and 7 use six slots, so 7 and up are hidden; layouts 3 and 6 use three; layouts
    // 2 and 5 use ten.
    for (int slot = used + 1; slot <= kMaxSlots; ++slot) {
        battleLogShow(getClip(), String::format(kSlotPattern, slot).c_str(), false);
    }
}

// Puts one line per round below the card and stretches the card to hold them. The two round
// placeholders give only the position of the first line and the step; without both of them no
// lines are added.
void BattleLogEntry::addRoundWidgets() {
    MovieClip* clip = getClip();
    DisplayObject* firstPlace = battleLogChild(clip, "round_1");
    DisplayObject* secondPlace = battleLogChild(clip, "round_2");
    if (firstPlace == nullptr || secondPlace == nullptr) {
        return;
    }
    const float step = secondPlace->getY() - firstPlace->getY();
    const int rounds = static_cast<int>(record_.rounds.size());
    for (int k = 0; k < rounds; ++k) {
        const BattleRound& round = record_.rounds[static_cast<size_t>(k)];
        auto widget = std::make_unique<ScalableWidget>();
        widget->setExportName(String(kRoundExport));
        widget->setClip(battleLogClip(kRoundExport));
        if (MovieClip* line = widget->getClip()) {
            line->setTextFieldText("caption", battleLogText(String(kBattleLogRoundKey))
                                                  .replace(String(kBattleLogNumberToken),
                                                           String::format("%d", rounds - k)));
            line->setTextFieldText("result_text", battleLogKey(kBattleLogResultKey, round.result));
            line->setTextFieldText("time_text", formatTimeSpan(round.value));
        }
        // Lines run upwards in record order: the first round of the record gets the highest number
        // and the lowest line. With three rounds, k 0 is captioned 3 at y 134 + 60 = 194, and k 2
        // is captioned 1 at y 134.
        widget->setPosition(firstPlace->getX(), firstPlace->getY() + step * static_cast<float>(rounds - 1 - k));
        // Called once per round in record order, since onButtonPressed takes the button's position
        // in roundButtons_ as the round index.
        addRoundButton(*widget);
        clip->addChild(widget.get());
        roundWidgets_.push_back(std::move(widget));
    }
    // The card grows by the rounds beyond the two its clip has room for.
    const float grow = step * static_cast<float>(rounds - 2);
    if (DisplayObject* bg = battleLogChild(clip, "bg")) {
        const QuadRect box = bg->getBounds();
        const float height = box.bottom - box.top;
        if (height > 0.0f) {
            // grow plus two steps is one step per round. For three rounds that is 30 + 60 = 90, so
            // a background 120 high is scaled by 210 / 120 = 1.75. The check above keeps a flat
            // background from dividing by zero.
            bg->setScaleY(bg->getScaleY() * (height + grow + step * 2.0f) / height);
        }
    }
    if (DisplayObject* footer = battleLogChild(clip, "footer")) {
        // The footer moves down by the same amount and so stays at the lower edge of the stretched
        // card.
        footer->setY(footer->getY() + grow + step * 2.0f);
    }
    firstPlace->setVisible(false);
    secondPlace->setVisible(false);
}

void BattleLogEntry::addRoundButton(ScalableWidget& widget) {
    MovieClip* line = widget.getClip();
    if (line == nullptr) {
        return;
    }
    Button* button = createButtonOnClip(line, String("round_btn"));
    if (button == nullptr) {
        return;
    }
    // Not registered with the entry: the round line's clip holds and deletes it, and the line goes before
    // the entry's own buttons do.
    battleLogLabelButton(*button);
    roundButtons_.push_back(button);
}

void BattleLogEntry::addSingleButton() {
    // Being the only one in roundButtons_, this button has index 0 and opens the first round.
    Button* button = createButtonByString(String("battle_btn"), true);
    if (button == nullptr) {
        return;
    }
    battleLogLabelButton(*button);
    roundButtons_.push_back(button);
}

void BattleLogEntry::showTrophyMarkers() {
    MovieClip* clip = getClip();
    const BattleRound& first = record_.rounds[0];
    const int change = first.trophyChange;
    // Sets the visibility either way, so a marker that does not apply is hidden rather than left
    // with an empty value. Clips without the marker are skipped.
    auto marker = [&](const char* name, bool shown) {
        MovieClip* part = clip->findMovieClip(name);
        if (part == nullptr) {
            return;
        }
        part->setVisible(shown);
        if (shown) {
            part->setTextFieldText("trophy_value", battleLogChange(change));
        }
    };
    // The first marker is for plain battles: event kinds 14 to 17, the extra flag or an event row
    // hide it. A change of 8 in kind 16 shows "+8" on the second marker instead, the extra flag
    // shows it on the third, and a change of 0 shows none.
    const bool firstHidden = (first.eventKind >= 14 && first.eventKind <= 17) || first.extraFlag || first.eventRowId != -1;
    marker("trophy_1", !firstHidden && change != 0);
    marker("trophy_2", isSecondGroup(first) && change != 0);
    marker("trophy_3", first.extraFlag && change != 0);
}

void BattleLogEntry::showArena() {
    MovieClip* clip = getClip();
    const BattleRound& first = record_.rounds[0];
    // The title row's own table-48 row (its position the arena), else the row at the round's arena index.
    const Table48Data* row = first.titleRow != nullptr ? first.titleRow->ref2.get() : getTable48Row(first.arenaIndex);
    const int arena = first.titleRow != nullptr ? first.titleRow->getReferencedTable48Index() : first.arenaIndex;
    if (DisplayObject* place = battleLogChild(clip, "arena_icon")) {
        if (row != nullptr && row->hasClip()) {
            arenaIcon_ = createExportedClip(row->getClipFile(), row->getClipExport().c_str());
            if (arenaIcon_ != nullptr) {
                // Fitted into the placeholder's box, centred on it.
                const QuadRect want = place->getBounds();
                const QuadRect have = arenaIcon_->getBounds();
                const float w = have.right - have.left;
                const float h = have.bottom - have.top;
                // The smaller ratio keeps the whole icon inside the box: 64 x 40 into 32 x 32
                // gives min(0.5, 0.8) = 0.5. An icon without an area keeps scale 1, which avoids
                // dividing by zero.
                const float scale = w > 0.0f && h > 0.0f
                                        ? std::min((want.right - want.left) / w, (want.bottom - want.top) / h)
                                        : 1.0f;
                arenaIcon_->setScale(scale);
                // An icon's origin need not be its middle, so the scaled middle of its bounds is
                // subtracted. Bounds from 0 to 64 at scale 0.5 shift the icon 16 to the left.
                arenaIcon_->setPosition(place->getX() - (have.left + have.right) / 2.0f * scale,
                                        place->getY() - (have.top + have.bottom) / 2.0f * scale);
                clip->addChild(arenaIcon_.get());
            }
        }
        // The placeholder is hidden even when there is no icon, leaving the spot empty.
        place->setVisible(false);
    }
    const String key = titleText(first);
    // A title row's text key wins over the title carried by the round.
    setText("title_text", !key.isEmpty() ? battleLogText(key) : first.title);
    // Tag 15 replaces the arena name in the subtitle with the event text of the same number.
    const bool eventSubtitle = std::find(first.tags.begin(), first.tags.end(), 15) != first.tags.end();
    setText("subtitle_text", eventSubtitle ? battleLogKey(kBattleLogEventSubtitleKey, 15)
                                           : battleLogKey(kBattleLogArenaKey, arena));
}

void BattleLogEntry::showModeLabels() {
    MovieClip* clip = getClip();
    const BattleRound& first = record_.rounds[0];
    MovieClip* firstLabel = clip->findMovieClip("mode_label_1");
    MovieClip* secondLabel = clip->findMovieClip("mode_label_2");
    if (firstLabel != nullptr) {
        // modeFlag chooses which of the two overlapping labels is visible; both texts are still
        // set.
        firstLabel->setVisible(first.modeFlag);
        if (TextField* text = firstLabel->findTextField("mode_text")) {
            text->setText(battleLogText(String(kBattleLogModeKeys[first.labelFlag ? 1 : 0])));
            text->setAutoFit(true);
        }
    }
    if (secondLabel != nullptr) {
        secondLabel->setVisible(!first.modeFlag);
        String text;
        // An event row names the battle when its id is set and the row is found; otherwise the
        // kind text is used.
        if (const Table49Data* event = first.eventRowId != -1 ? findTable49RowById(first.eventRowId) : nullptr) {
            text = battleLogText(event->getTextKey());
        } else {
            // The first match wins: kind 17 gives 0, kinds 14 and 15 give 1, then the extra flag
            // gives 2 and the rest 3. Kind 16 is not a special event and so falls through to the
            // last two.
            const int which = isSpecialEvent(first) && isSecondGroup(first) ? 0
                              : isSpecialEvent(first)                       ? 1
                              : first.extraFlag                             ? 2
                                                                            : 3;
            text = battleLogText(String(kBattleLogKindKeys[which]));
        }
        secondLabel->setTextFieldText("mode_text", text);
    }
}

void BattleLogEntry::updateStatusTexts() {
    // The time text of the whole battle (layouts 1 and 7) and, per round line, its duration.
    const BattleRound& first = record_.rounds[0];
    if (layout_ == 1 || layout_ == 7) {
        setText("time_text", formatTimeSpan(first.value));
    }
}

// Tells buttons apart by address. The replay button is null when the record has no replay and then
// matches nothing; a button found in neither place is ignored.
void BattleLogEntry::onButtonPressed(Button& button) {
    if (listScreen_ == nullptr) {
        return;
    }
    if (&button == replayButton_) {
        listScreen_->openReplay(record_);
        return;
    }
    for (size_t i = 0; i < roundButtons_.size(); ++i) {
        if (roundButtons_[i] == &button) {
            // The round widgets stand in the record's order; a single button opens the first round.
            listScreen_->openRound(record_, static_cast<int>(i));
            return;
        }
    }
}

void fillBattleLogList(IBattleLogScreen* screen, Sprite& content, float centreX,
                       std::vector<std::unique_ptr<BattleLogEntry>>& entries, const LongId* player) {
    const std::vector<BattleRecord>& records = BattleLogStore::instance().records;
    // The current player's state is asked for only when no player is given. If there is none
    // either, a default id is used and the cards are built for that.
    const PlayerState* state = player == nullptr ? currentPlayerState() : nullptr;
    const LongId id = player != nullptr ? *player : (state != nullptr ? state->playerId : LongId());
    float y = 0.0f;
    for (const BattleRecord& record : records) {
        auto entry = std::make_unique<BattleLogEntry>(screen, record, id);
        entry->setPosition(centreX, y);
        const int rounds = static_cast<int>(record.rounds.size());
        y += kBattleLogEntryHeight + (entry->roundWidgetCount() > 0 ? 30.0f * static_cast<float>(rounds) : 0.0f);
        // content gets a plain pointer while entries owns the card, so entries has to outlive its
        // display. New cards are appended; what entries already holds is left in place.
        content.addChild(entry.get());
        entries.push_back(std::move(entry));
    }
}

} // namespace ql
