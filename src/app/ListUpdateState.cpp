/*
 * Watches a server list and tries to join what its entries offer, one step per message. A start
 * requests the list, the list's arrival picks an entry and requests it, and that answer leads to a
 * join by player id or by code. A failed join or an entry that cannot be joined asks for the list
 * again, and the retry count then moves the choice to the next entry until the limit ends the
 * watch. All steps share one instance: "active" gates the requests, and "joining" blocks a second
 * join.
 */
#include "app/ListUpdateState.h"

#include <cstdlib>
#include <vector>

#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/LocalBattleFlag.h"
#include "app/ModeManager.h"
#include "app/ServerFloatingTexts.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

bool sendCatalogue(std::unique_ptr<CatalogueMessage, MessageDeleter> message) {
    MessageManager* manager = MessageManager::global();
    // The message is released only once the manager is known to exist; otherwise it stays with the
    // unique pointer and is freed on return.
    return message != nullptr && manager != nullptr && manager->sendMessage(MessagePtr(message.release()));
}

// The text of the key in the player's language; the English line when the loaded texts lack the key.
void floatText(const char* key, const char* english, uint32_t argb, bool centred = false) {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return;
    }
    if (centred) {
        popups->showFloatingTextCentred(localizedOrEnglish(key, english), argb);
    } else {
        popups->showFloatingText(localizedOrEnglish(key, english), argb);
    }
}

} // namespace

ListUpdateState& ListUpdateState::instance() {
    static ListUpdateState state;
    return state;
}

int ListUpdateState::handleMessage(Message& message) {
    switch (message.messageType()) {
    case kListType:
        onList(message);
        return 1;
    case kAnswerType:
        // An answer that comes after the watch ended is dropped but still reported as taken. A
        // list is processed even then, though requestEntry sends nothing while inactive.
        if (active) {
            onAnswer(message);
        }
        return 1;
    default:
        return 0;
    }
}

void ListUpdateState::startWatchFromLink(const String& key, int32_t watchMode, const String& value) {
    debugLog(String::format("list watch from a link, mode %d", watchMode).c_str());
    if (!(key == String::format("%d", kLinkKeyNumber))) {
        return;
    }
    char* end = nullptr;
    const long id = std::strtol(value.c_str(), &end, 10);
    // A value without leading digits or outside the range means no entry: "12" gives 12, "abc" and
    // "-5" give -1. Digits followed by other text still count, so "12x" gives 12.
    currentEntryId = end != value.c_str() && id >= -1 && id <= INT32_MAX ? static_cast<int32_t>(id) : -1;
    startWatch(watchMode);
}

void ListUpdateState::startWatch(int32_t watchMode) {
    mode = watchMode;
    alwaysAdvance = watchMode == 1;
    const bool wasActive = active;
    active = true;
    joining = false;
    retryCount = 0;
    // A running watch only takes over the new mode and starts its count afresh; a second list
    // request would bring a second answer and a second choice.
    if (!wasActive) {
        requestList(false);
    }
}

bool ListUpdateState::requestList(bool retry) {
    if (!active) {
        return false;
    }
    if (retry) {
        ++retryCount;
        debugLog(String::format("list watch: asking again (%d)", retryCount).c_str());
        // Counted before the comparison, so the retry that reaches the limit sends nothing and
        // ends the watch. A request that is no retry sets the count back to zero.
        if (retryCount >= kMaxRetries) {
            floatText(kGaveUpTextKey, "No entry could be joined.", PopupManager::kWhite);
            active = false;
            retryCount = 0;
            return false;
        }
    } else {
        retryCount = 0;
    }
    auto message = makeCatalogueMessage(kListRequestType);
    if (message == nullptr) {
        return false;
    }
    // The whole list again, from no position.
    message->fields().setNumber("refresh", 1);
    message->fields().setNumber("position", -1);
    return sendCatalogue(std::move(message));
}

bool ListUpdateState::requestEntry() {
    if (!active) {
        return false;
    }
    auto message = makeCatalogueMessage(kEntryRequestType);
    if (message == nullptr) {
        return false;
    }
    message->fields().setNumber("entryId", currentEntryId);
    message->fields().setNumber("value", -1);
    return sendCatalogue(std::move(message));
}

// Ends the watch but keeps the current entry, so a later start goes on from it; reset forgets the
// entry and the mode as well.
void ListUpdateState::clear() {
    active = false;
    retryCount = 0;
    resumeAfterBattle = false;
}

void ListUpdateState::reset() {
    active = false;
    joining = false;
    currentEntryId = -1;
    retryCount = 0;
    advanceOnce = false;
    alwaysAdvance = false;
    mode = -1;
    resumeAfterBattle = false;
}

// The watch stays active through the battle; only the state of the join that led here is cleared.
void ListUpdateState::onBattleStart() {
    joining = false;
    retryCount = 0;
    resumeAfterBattle = false;
}

bool ListUpdateState::onBattleLeft() {
    // Set whether or not a watch runs; the request below is the part that depends on it.
    resumeAfterBattle = true;
    joining = false;
    ++battlesLeft;
    return requestList(false);
}

void ListUpdateState::renew() {
    // The failed join is over whether or not the watch still runs; a running watch counts the failure.
    joining = false;
    if (!active) {
        return;
    }
    // Asked as a retry, so the count is above zero when the list arrives and onList moves on from
    // the entry that failed.
    requestList(true);
}

void ListUpdateState::onList(Message& message) {
    if (message.messageType() != kListType) {
        return;
    }
    FieldValue& list = static_cast<CatalogueMessage&>(message).fields().at("entries");
    const std::vector<FieldRecord> entries = std::move(list.records); // freed with this step
    list.records.clear();
    // A count above zero means the current entry has just failed, so it is passed over even in
    // modes that would otherwise stay on it.
    const bool advance = alwaysAdvance || advanceOnce || retryCount > 0;
    // In these two modes the list's content is ignored and the entry is requested with id -1, as
    // it is for an empty list.
    if (mode == 0 || mode == 3) {
        currentEntryId = -1;
    } else if (entries.empty()) {
        currentEntryId = -1;
    } else {
        size_t index = 0;
        bool found = false;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].number("id") == currentEntryId) {
                index = i;
                found = true; // a later entry of the same id wins
            }
        }
        if (found) {
            // Wraps round at the end. With ids 4, 7, 9 and current 9, advancing gives (2 + 1) % 3
            // = 0, so 4; without advancing it stays 9. If the current id is no longer listed, the
            // first entry is taken and nothing is skipped.
            index = (advance ? index + 1 : index) % entries.size();
        }
        currentEntryId = static_cast<int32_t>(entries[index].number("id"));
    }
    // Used up by this list, even when the mode or an empty list made no use of it.
    advanceOnce = false;
    requestEntry();
}

void ListUpdateState::onAnswer(Message& message) {
    const FieldRecord& fields = static_cast<CatalogueMessage&>(message).fields();
    const FieldValue& choice = fields.at("byPlayer");
    // The one field carries both parts: its number says which way to join, and its first record
    // holds the player id or the code.
    const bool byPlayer = choice.number != 0;
    const FieldRecord* chosen = choice.records.empty() ? nullptr : &choice.records.front();
    if (!byPlayer) {
        join(nullptr, chosen != nullptr ? chosen->at("code").text : String());
        return;
    }
    const LongId id = chosen != nullptr ? chosen->at("playerId").id : LongId(-1, -1);
    // A negative high part stands for no player, which is also the value used when the record is
    // absent. The retry makes the next list move on to the following entry.
    if (id.high < 0) {
        debugLog(String::format("list watch: entry %d cannot be joined", currentEntryId).c_str());
        requestList(true);
        return;
    }
    join(&id, String());
}

void ListUpdateState::join(const LongId* id, const String& code) {
    // Holds from the first join until a battle starts or is left, the join is renewed, or the
    // watch is started or reset.
    if (joining) {
        floatText(kJoiningTextKey, "Already joining.", kJoiningColour, true);
        return;
    }
    setLocalBattleFlag(false); // the battle joined is the server's, not one simulated here
    joining = true;
    if (GameInstance* game = GameInstance::current()) {
        if (ModeManager* modes = game->modeManager()) {
            if (auto* home = static_cast<HomeMode*>(modes->currentHomeMode()); home != nullptr && home->isReady()) {
                home->setLogicStopped(true); // its commands so far go first
            }
        }
    }
    auto message = makeCatalogueMessage(id != nullptr ? kJoinPlayerType : kJoinCodeType);
    if (message == nullptr) {
        return;
    }
    if (id != nullptr) {
        message->fields().setId("targetId", *id);
        message->fields().setNumber("fromListState", 1);
        // Copied, because the pointer refers to a local of onAnswer and is valid only during this
        // call.
        joinedId = *id;
    } else {
        message->fields().setText("text", code);
        joinedCode = code;
    }
    // Counts only joins the message manager accepted for sending.
    if (sendCatalogue(std::move(message))) {
        ++joinsSent;
    }
}

} // namespace ql
