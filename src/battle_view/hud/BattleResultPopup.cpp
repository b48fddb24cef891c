/*
 * Turns a battle's result message into a popup with an outcome title, arena name and player lines,
 * and lets the player leave the battle from it. The public constructor first has readResult fill
 * the members, then copies them into the clip and wires the two buttons to leave, which reaches
 * the battle manager through markLeft. Reward pairing runs inside readResult and only stores
 * indexes. Popups are made through makeBattleResultPopup, which prefers an installed maker, and
 * handed to the popup manager by showBattleResultPopup.
 */
#include "battle_view/hud/BattleResultPopup.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>
#include <tuple>

#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleState.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "net/CatalogueMessage.h"
#include "net/CatalogueRecords.h"
#include "net/EmbeddedHomeRecord.h"
#include "net/FieldTable.h"
#include "home/HomeSettings.h"
#include "home/PayloadRecords.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// The arena's name from the map data: its location row's name, else the layout's name.
String compositeArenaName(const BattleMapData* mapData) {
    // Without map data the name is empty, which describe prints as "no arena".
    if (mapData == nullptr) {
        return String();
    }
    // The index is checked against the row count before rowAt, so an unknown table, a negative or
    // too large index, or a row with an empty name all fall through to the layout name.
    if (DataTable* table = DataTables::getTable(mapData->locationTable); table != nullptr && mapData->locationIndex >= 0 &&
                                                                         mapData->locationIndex < table->rowCount()) {
        if (const GameData* row = table->rowAt(mapData->locationIndex); row != nullptr && !row->getName().isEmpty()) {
            return row->getName();
        }
    }
    return mapData->layout;
}

} // namespace

namespace {

// What RewardSlot::equals compares: the kind and amount, the reward's type, value, row and extra; none for a
// slot that lacks a part (such a slot equals nothing).
using SlotKey = std::tuple<int32_t, int32_t, int32_t, int32_t, const GameData*, int32_t>;
// The row is compared by address, so two slots match only when they point at the same GameData
// object. The key's ordering serves the map lookup alone and never shows in the result.
std::optional<SlotKey> slotKeyOf(const CounterItem* item) {
    const RewardSlot* slot = item != nullptr ? item->slot.get() : nullptr;
    if (slot == nullptr || slot->kindAmount == nullptr || slot->reward == nullptr) {
        return std::nullopt;
    }
    const RewardEntry& r = *slot->reward;
    return SlotKey{slot->kindAmount->kind, slot->kindAmount->amount, r.type, r.value, r.row, r.extra};
}

} // namespace

std::vector<int32_t> BattleResultPopup::matchProgressRewards(const FieldRecord& progress) {
    // The first item of each slot (findEntryWithSlot takes the first equal one).
    std::map<SlotKey, int32_t> first;
    const std::vector<FieldRecord>& firstList = progress.at("itemsA").records;
    for (size_t i = 0; i < firstList.size(); ++i) {
        if (const std::optional<SlotKey> key = slotKeyOf(counterItem(firstList[i]))) {
            // emplace leaves an existing key alone, so the lowest index wins for duplicates. With
            // a first list A, B, A the map holds A at 0 and B at 1; a second list B, C, A then
            // gives 1, -1, 0.
            first.emplace(*key, static_cast<int32_t>(i));
        }
    }
    std::vector<int32_t> matches;
    for (const FieldRecord& holder : progress.at("itemsB").records) {
        const std::optional<SlotKey> key = slotKeyOf(counterItem(holder));
        const auto at = key ? first.find(*key) : first.end();
        // One entry is pushed for every holder, matched or not, so positions in the result line up
        // with the second list. A first-list item is not used up by a match: equal holders all get
        // the same index.
        matches.push_back(at != first.end() ? at->second : -1);
    }
    return matches;
}

std::vector<int32_t> BattleResultPopup::pairProgressRewards(const FieldRecord& progress) {
    std::vector<int32_t> matches = matchProgressRewards(progress);
    for (size_t i = 0; i < matches.size(); ++i) {
        if (matches[i] < 0) {
            debugLog(String::format("battle result: reward %d of the second list has no match in the first", static_cast<int>(i)));
        }
    }
    return matches;
}

const char* BattleResultPopup::outcomeKey(int32_t outcome) {
    switch (outcome) {
    case 0:
        return "TID_RESULT_VICTORY";
    case 1:
        return "TID_RESULT_DEFEAT";
    default:
        return "TID_RESULT_DRAW";
    }
}

// Derived popups start here and call readResult themselves; until then the title, arena and
// players are empty and the outcome is 2.
BattleResultPopup::BattleResultPopup(const String& clipFile, const String& exportName)
    : Popup(kKind, clipFile, exportName, PanelLook()) {}

// Call it once per popup: player lines are appended to players_, not replaced. A message that is
// no result still gets an arena and the title of outcome 2, so the return value is the only sign
// of it.
bool BattleResultPopup::readResult(const Message& result, const BattleMapData* mapData, const Message* companion) {
    hasCompanion_ = companion != nullptr;
    const auto* message = dynamic_cast<const CatalogueMessage*>(&result);
    const bool isResult = message != nullptr && message->messageType() == kResultMessageType;
    if (isResult) {
        const FieldRecord& fields = message->fields();
        const int64_t value = fields.number("value2");
        // The comparison is made on the 64-bit value before narrowing. Cast first, 4294967296
        // would become 0 and read as a win; here it gives 2.
        outcome_ = value == 0 || value == 1 ? static_cast<int32_t>(value) : 2;
        const FieldValue& list = fields.at("players");
        for (const FieldRecord& player : list.records) {
            // Players are taken in message order, so of 12 players the last two are dropped, even
            // if one of them is the own player.
            if (static_cast<int32_t>(players_.size()) >= kMaxShownPlayers) {
                break;
            }
            const FieldValue& identity = player.at("identity");
            // A player without a readable identity still takes a line, with an empty name, and
            // counts toward the limit.
            const NamedRowRefs* names = !identity.records.empty() ? namedRowRefs(identity.records.front()) : nullptr;
            String line = names != nullptr ? names->name : String();
            // The own-player mark is tested first and wins if both fields are set.
            if (player.number("isOwnPlayer") != 0) {
                line = String("> ") + line;
            } else if (player.number("isOpponent") != 0) {
                line = String("x ") + line;
            }
            players_.push_back(line);
        }
        if (const FieldValue& progress = fields.at("progress"); !progress.records.empty()) {
            rewardMatches_ = pairProgressRewards(progress.records.front());
        }
    }
    // This must follow the block above, since the title is picked from outcome_.
    title_ = localized(String(outcomeKey(outcome_)));
    arena_ = compositeArenaName(mapData);
    return isResult;
}

BattleResultPopup::BattleResultPopup(const Message& result, const BattleMapData* mapData, const Message* companion)
    : Popup(kKind, String(kClipFile), String(kExport), PanelLook()) {
    // The result is read before the clip is looked up, so the outcome, texts and reward matches
    // are available even when there is no layout.
    readResult(result, mapData, companion);
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return; // no layout: the popup still leaves through leave()
    }
    clip->setTextFieldText("title_text", title_);
    clip->setTextFieldText("arena_text", arena_);
    String lines;
    for (const String& line : players_) {
        lines += (lines.isEmpty() ? String() : String("\n")) + line;
    }
    clip->setTextFieldText("players_text", lines);
    for (int32_t i = 0; i < 2; ++i) {
        const bool flag = i == 0;
        // The flag is captured by value because the loop variable is gone when the button is
        // pressed. The call to leave is virtual and happens at press time, so a derived popup's
        // override gets it. Only buttons really made are counted, so buttonsMade_ ends between 0
        // and 2.
        if (Button* button = addButtonWithCallback(kLeaveButtonNames[i], [this, flag] { leave(flag); })) {
            button->setVisible(true);
            ++buttonsMade_;
        }
    }
    if (MovieClip* a = clip->findMovieClip(kLeaveButtonNames[0])) {
        a->setTextFieldText("label", localized(String("TID_RESULT_LEAVE")));
    }
    if (MovieClip* b = clip->findMovieClip(kLeaveButtonNames[1])) {
        b->setTextFieldText("label", localized(String("TID_RESULT_HOME")));
    }
}

// The holder's pointer is cleared only while it still names this popup; if the holder has already
// moved on to a newer popup, that pointer must survive.
BattleResultPopup::~BattleResultPopup() {
    if (holderReference_ != nullptr && *holderReference_ == this) {
        *holderReference_ = nullptr;
    }
}

// string_view makes this compare the characters; comparing the two const char pointers would
// compare addresses.
static_assert(std::string_view(BattleResultPopup::kClipFile) == BattleScreen::kLayoutFile);

// Takes ownership; a later list replaces and frees the earlier one, so pointers got from
// rewardList() do not outlive the next call.
void BattleResultPopup::takeRewardList(std::unique_ptr<FieldRecord> list) { rewardList_ = std::move(list); }

void BattleResultPopup::leave(bool flag) {
    if (hasLeft_) {
        return;
    }
    markLeft(flag ? 1 : 0);
}

// The once-only check lives in leave, not here, so a derived class calling this directly has to
// test hasLeft_ itself. Both members are set before the manager is called, so a leave() arriving
// during leaveBattle returns at once. Without a manager the popup still counts as left.
void BattleResultPopup::markLeft(int32_t flag) {
    hasLeft_ = true;
    leaveFlag_ = flag;
    // The battle manager sends the leave message once (the flag goes with the exit of an online battle).
    if (ClientBattleManager* manager = getClientBattleManager()) {
        manager->leaveBattle(flag);
    }
}

String BattleResultPopup::describe() const {
    return String::format("\"%s\" on %s, %d player(s), %d leave button(s), %s", title_.c_str(),
                          arena_.isEmpty() ? "no arena" : arena_.c_str(), static_cast<int>(players_.size()),
                          static_cast<int>(buttonsMade_), hasLeft_ ? "left" : "waiting");
}

namespace {
// Read at each creation, so installing a maker affects later popups and leaves an open one as it
// is.
BattleResultPopupMaker gResultPopupMaker = nullptr;
} // namespace

void setBattleResultPopupMaker(BattleResultPopupMaker maker) { gResultPopupMaker = maker; }
BattleResultPopupMaker battleResultPopupMaker() { return gResultPopupMaker; }

// Ownership goes to the manager with the call. A holder that keeps a raw pointer should register
// it with setHolderReference beforehand, so that a refused show sets it to null.
bool showBattleResultPopup(PopupManager& popups, std::unique_ptr<BattleResultPopup> popup) {
    return popups.showPopup(std::move(popup), false, true);
}

std::unique_ptr<BattleResultPopup> makeBattleResultPopup(const Message& result, const BattleMapData* mapData,
                                                         const Message* companion) {
    if (gResultPopupMaker != nullptr) {
        // A null from the maker is passed on as it is; there is no fall back to the plain popup.
        return gResultPopupMaker(result, mapData, companion);
    }
    return std::make_unique<BattleResultPopup>(result, mapData, companion);
}

} // namespace ql
