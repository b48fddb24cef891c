/*
 * Turns a battle start into one of two server messages, or into nothing. A button press builds a
 * BattleStartCall, startHomeBattle() checks the popups and sendBattleStartRequest() picks the
 * message by battle type; a caller that has made the popup check itself enters at that last step.
 * The automatic request runs beside this path on its own timer, without the popup check, and
 * shares only the sending of 14118. Rows travel as global ids, with 0 for no row.
 */
#include "app/BattleStart.h"

#include <cstdlib>

#include "core/Log.h"
#include "core/MtRandom.h"
#include "data/GameData.h"
#include "data/KeychainFlags.h"
#include "home/HomeModel.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

int32_t battleStartRowId(const GameData* row) { return row != nullptr ? row->getGlobalId() : 0; }

// The whole text has to be a number: "12" gives 12, "12x" gives 0. The cast keeps the low 32 bits,
// so a flag word written unsigned, such as "4294967295", comes back as -1 with every bit set.
int32_t battleStartReadEntry(const char* name) {
    const String text = readKeychainEntry(String(name));
    const std::string value(text.view());
    if (value.empty()) {
        return 0;
    }
    char* end = nullptr;
    const long long parsed = std::strtoll(value.c_str(), &end, 10);
    return end != nullptr && *end == '\0' ? static_cast<int32_t>(parsed) : 0;
}

// Without a popup manager nothing can be open, so the start is not blocked.
bool battleStartBlocked() {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return false;
    }
    for (int kind : kBattleStartBlockingPopups) {
        if (popups->findPopupByType(kind) != nullptr) {
            return true;
        }
    }
    return false;
}

bool battleStartSend(std::unique_ptr<CatalogueMessage, MessageDeleter> message) {
    return sendToServer(std::move(message));
}

// 14118: the matched-battle request.
bool battleStartSendMatchRequest(const GameData* first, const GameData* second, bool automatic,
                                 const GameData* setting) {
    auto message = makeCatalogueMessage(14118);
    if (message == nullptr) {
        return false;
    }
    FieldRecord& fields = message->fields();
    fields.setNumber("firstRow", battleStartRowId(first));
    fields.setNumber("secondRow", battleStartRowId(second));
    fields.setNumber("requestKind", kBattleRequestKind);
    fields.setNumber("automatic", automatic ? 1 : 0);
    fields.setNumber("settingRow", battleStartRowId(setting));
    return battleStartSend(std::move(message));
}

} // namespace

BattleClientFlags BattleClientFlags::load() {
    BattleClientFlags flags;
    for (int i = 0; i < 3; ++i) {
        flags.storedWords[i] = battleStartReadEntry(kStoredWordEntries[i]);
        flags.settings[i] = battleStartReadEntry(kSettingEntries[i]);
    }
    return flags;
}

// Settings can add bits but never clear one that a stored word already has. Stored words 1, 0 and
// 4 with settings 2, 1 and 0 give 5 + 2,097,152 + 2,048 = 2,099,205.
int32_t BattleClientFlags::word() const {
    uint32_t word = static_cast<uint32_t>(storedWords[0]) | static_cast<uint32_t>(storedWords[1]) |
                    static_cast<uint32_t>(storedWords[2]);
    if (settings[0] == 2) {
        word |= 1u << 21;
    }
    if (settings[1] == 1) {
        word |= 1u << 11;
    }
    if (settings[2] == 1) {
        word |= 1u << 10;
    }
    return static_cast<int32_t>(word);
}

// Events without a row are skipped, so the front element, used as the default chosen row, is never
// null. The pointers are borrowed from the model's events.
std::vector<const GameData*> homeBattleRows(const HomeModel* home) {
    std::vector<const GameData*> rows;
    if (home == nullptr) {
        return rows;
    }
    for (const auto& event : home->events) {
        if (event != nullptr && event->row != nullptr) {
            rows.push_back(event->row);
        }
    }
    return rows;
}

int32_t startHomeBattle(const BattleStartCall& call, const HomeModel* home) {
    return battleStartBlocked() ? 0 : sendBattleStartRequest(call, home);
}

int32_t sendBattleStartRequest(const BattleStartCall& call, const HomeModel* home) {
    switch (call.battleType) {
    case 4:
    case 7:
        // Only these three rows go out. The extra rows, the entry and the home's default row play
        // no part here, so a null chosenRow is sent as 0.
        return battleStartSendMatchRequest(call.chosenRow, call.secondRow, false, call.settingRow) ? 14118 : 0;
    case 6:
        return 0;
    case 3:
        // The battle on the device starts from its own state; no request goes to the server.
        return 0;
    default:
        break;
    }
    const GameData* chosen = call.chosenRow;
    if (chosen == nullptr) {
        const std::vector<const GameData*> rows = homeBattleRows(home);
        chosen = rows.empty() ? nullptr : rows.front();
    }
    auto message = makeCatalogueMessage(14103);
    if (message == nullptr) {
        return 0;
    }
    FieldRecord& fields = message->fields();
    fields.setNumber("chosenRow", battleStartRowId(chosen));
    FieldValue& extra = fields.at("extraRows");
    // The list is filled directly, so its presence is marked by hand, also when there are no extra
    // rows.
    extra.present = true;
    extra.ints.clear();
    for (const GameData* row : call.extraRows) {
        extra.ints.push_back(battleStartRowId(row));
    }
    // Without a selected entry both numbers go out as -1, the defaults of BattleStartEntry.
    const BattleStartEntry entry = call.entry.value_or(BattleStartEntry{});
    fields.setNumber("entryId", entry.entryId);
    fields.setNumber("entryKind", entry.entryKind);
    fields.setNumber("clientFlags", BattleClientFlags::load().word());
    return battleStartSend(std::move(message)) ? 14103 : 0;
}

// The selection is taken by value because the default row may be added to it. With an entry and
// rows A, B, C the call is type 1, chosen A, extra B and C.
int32_t pressHomeBattleButton(const HomeModel* home, std::vector<const GameData*> selection,
                              const std::optional<BattleStartEntry>& selected) {
    if (selection.empty()) {
        const std::vector<const GameData*> rows = homeBattleRows(home);
        if (!rows.empty()) {
            selection.push_back(rows.front());
        }
    }
    BattleStartCall call;
    call.battleType = selected.has_value() ? 1 : 4;
    call.entry = selected;
    if (!selection.empty()) {
        call.chosenRow = selection.front();
        for (size_t i = 1; i < selection.size(); ++i) {
            call.extraRows.push_back(selection[i]);
        }
    }
    return startHomeBattle(call, home);
}

// The timer runs out at least twice before anything is sent: the first time only arms the second
// delay, whatever currentRow is. A draw of 250 makes that delay 1.7 + 0.25 = 1.95 s. Time overshot
// in a step is not carried over. After a send or a failure each call answers false at once.
bool AutomaticBattleRequest::update(float dt, const GameData* currentRow, int32_t (*randomMs)(int32_t)) {
    if (sent_ > 0 || failed_) {
        return false;
    }
    remaining_ -= dt;
    if (remaining_ > 0.0f) {
        return false;
    }
    if (!armed_) {
        armed_ = true;
        remaining_ = kSecondDelayBase + static_cast<float>((randomMs != nullptr ? randomMs : randomBelow)(1000)) / 1000.0f;
        return false;
    }
    if (currentRow == nullptr) {
        // A new draw, so the next look at the current row comes 1.7 to 2.699 s later.
        remaining_ = kSecondDelayBase + static_cast<float>((randomMs != nullptr ? randomMs : randomBelow)(1000)) / 1000.0f;
        return false;
    }
    if (!battleStartSendMatchRequest(firstRow_, secondRow_, true, currentRow)) {
        // The claim is made once: a request that cannot go out is reported, not tried again each frame.
        failed_ = true;
        reportError("automatic battle request: 14118 could not be sent", false);
        return false;
    }
    ++sent_;
    return true;
}

} // namespace ql
