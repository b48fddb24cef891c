/*
 * Decides whether a start may go out and sends the start request. startEntryForRoom turns the held
 * room into a StartEntry, hasOpenSlots judges such an entry by its kind and selected slots, and
 * requestStart runs that check, then the start block, then the send. The block lives in the mode
 * manager: onStartsBlockedByServer raises it and checkStartBlocked reads it, and both show a
 * floating text when they can. The mode and popup managers may be absent, so they are tested
 * before use.
 */
#include "app/StartChecks.h"

#include <algorithm>
#include <cmath>

#include "app/Mode.h"
#include "app/ModeController.h"
#include "app/ModeManager.h"
#include "app/PendingRewardList.h"
#include "app/TeamRoom.h"
#include "core/LocalizedText.h"
#include "data/CachedColumn.h"
#include "data/GameData.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table03Data.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

bool holds(const std::vector<int32_t>& list, int32_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

int32_t selectedEntryKind(int32_t gameModeRowKind, const GameData* modeTableRow, int32_t ownKind) {
    // Zero counts as a kind here; only a negative value passes the choice on to the table row.
    if (gameModeRowKind >= 0) {
        return gameModeRowKind;
    }
    if (modeTableRow != nullptr) {
        static const CachedIntColumn kModeKindColumn("Int1");
        return kModeKindColumn.readCachedColumnInt(modeTableRow);
    }
    return ownKind;
}

StartEntry startEntryForRoom(const TeamRoom* room, int32_t ownKind, const std::vector<int32_t>* selection) {
    StartEntry entry;
    entry.selection = selection;
    if (room == nullptr) {
        entry.kind = ownKind;
        return entry;
    }
    // The -1 says there is no game-mode row, so the kind comes from modeRow, or from ownKind when
    // modeRow is null.
    entry.kind = selectedEntryKind(-1, room->modeRow, ownKind);
    // Each member's side is the team it plays on in the room.
    entry.participantSides.reserve(room->members.size());
    for (const TeamRoom::Member& member : room->members) {
        entry.participantSides.push_back(member.team);
    }
    return entry;
}

int32_t modeCapacity(int32_t modeId) {
    // The players of the modes 6 to 30 that have a count of their own (mask 0x1C4131D over mode - 6): two
    // per side for the team modes, one per player otherwise.
    constexpr uint32_t kMask = 0x1C4131D;
    constexpr int32_t kCounts[25] = {
        10, 0, 6, 6, 6, 0, 0, 0, 10, 10, 0, 0, 6, 0, 0, 0, 0, 0, 6, 0, 0, 0, 10, 6, 6,
    };
    const int32_t i = modeId - 6;
    // The range test must come before the shift, because shifting a 32-bit value by a negative
    // count or by 32 and more is undefined. Mode 9 gives i = 3, a set bit and the count 6; mode 7
    // gives i = 1, a clear bit, and falls to the 6 below rather than the table's 0.
    if (i >= 0 && i < 25 && ((kMask >> i) & 1u) != 0) {
        return kCounts[i];
    }
    return modeId == 13 ? 1 : 6;
}

int32_t kindCodeForIndex(int32_t kind) { return modeCapacity(kind); }

bool hasOpenSlots(const StartEntry* entry) {
    if (entry == nullptr || entry->selection == nullptr) {
        return true;
    }
    const std::vector<int32_t>& selection = *entry->selection;
    switch (entry->kind) {
    case 6:
    case 28:
        return selection.size() <= 8;
    case 9: {
        int32_t side = -1;
        for (int32_t s : entry->participantSides) {
            if (s < 0) {
                continue;
            }
            if (side < 0) {
                side = s;
            } else if (s != side) {
                return true; // a party across sides
            }
        }
        const int32_t n = kindCodeForIndex(9);
        if (n < 1) {
            return false;
        }
        for (int32_t i = 0; i < n; ++i) {
            // Slots pair up by side: 0 and 1 belong to side 0, 2 and 3 to side 1, 4 and 5 to side
            // 2. For a party on side 1 the kind closes once 0, 1, 4 and 5 are selected, whatever 2
            // and 3 are. With side still -1 no pair is left out, so one unselected slot is enough.
            if (!holds(selection, i) && i / 2 != side) {
                return true;
            }
        }
        return false;
    }
    case 20:
        return !((holds(selection, 0) && holds(selection, 1) && holds(selection, 2)) ||
                 (holds(selection, 3) && holds(selection, 4) && holds(selection, 5)));
    default:
        return true;
    }
}

} // namespace ql

namespace ql {

namespace {

constexpr int32_t kStartRequestType = 14355;

} // namespace

const char* const kStartBlockedText = "Starting is not possible right now.";
const char* const kStartsPausedText = "The server has paused game starts.";

void floatingTextAnchor(float& x, float& y) {
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    float f = 0.3f;
    const ModeManager* modes = getModeManager();
    const Mode* battle = modes != nullptr ? modes->currentBattleMode() : nullptr;
    if (battle != nullptr) {
        f = battle->battleGameModeKind() == 5 ? 0.33f : 0.24f;
    }
    // Both are rounded down to whole units: a usable height of 640 with the factor 0.24 gives
    // 153.6 and so y = 153.
    x = std::floor(width * 0.5f);
    y = std::floor(f * height);
}

bool checkStartBlocked() {
    const ModeManager* modes = getModeManager();
    if (modes == nullptr || !modes->isStartBlocked()) {
        return false;
    }
    if (PopupManager* popups = getPopupManager()) {
        float x = 0.0f;
        float y = 0.0f;
        floatingTextAnchor(x, y);
        popups->showFloatingTextAt(x, y, String(kStartBlockedText));
    }
    return true;
}

const char* const kEventReportingSetting = "EventReportingSwitch";

bool isEventReportingOn() {
    DataTable09* settings = DataTable09::getRegistered();
    const Table03Data* row = settings != nullptr ? settings->findSetting(String(kEventReportingSetting), false) : nullptr;
    return row != nullptr && row->boolValue;
}

bool isPopupAnimationAllowed() {
    const ModeManager* modes = getModeManager();
    if (modes != nullptr && modes->currentHomeMode() != nullptr) {
        return true;
    }
    if (!isEventReportingOn() || battleController() == nullptr) { // the battle manager exists
        return false;
    }
    const PopupManager* popups = getPopupManager();
    return popups != nullptr && popups->findPopupByType(kBattleResultPopupKind) != nullptr;
}

void onStartsBlockedByServer() {
    if (PopupManager* popups = getPopupManager()) {
        popups->showFloatingTextCentred(localizedTextOr("TID_SERVER_STARTS_PAUSED", kStartsPausedText));
    }
    // Raised even when no popup manager exists, so the block does not depend on the text having
    // been shown.
    if (ModeManager* modes = getModeManager()) {
        modes->raiseStartBlocked();
    }
}

StartRequestResult requestStart(const StartEntry* entry, bool requestFirstFlag) {
    // Slots are tested first, so a full selection is refused without the floating text of the
    // block.
    if (!hasOpenSlots(entry)) {
        return StartRequestResult::kNoOpenSlots;
    }
    int64_t flag = 0;
    // With the first flag set the block is not consulted and its text does not show; the number
    // sent stays 0.
    if (!requestFirstFlag) {
        if (checkStartBlocked()) {
            return StartRequestResult::kBlocked;
        }
        flag = 1;
    }
    return sendCatalogueMessage(kStartRequestType, [&](FieldRecord& fields) { fields.setNumber("ready", flag); })
               ? StartRequestResult::kSent
               : StartRequestResult::kNotSent;
}

} // namespace ql
