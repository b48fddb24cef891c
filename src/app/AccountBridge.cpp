/*
 * Follows a vendor account from its log-in report to a server binding, and the account's friends
 * from the SDK's report to finished list entries. A log-in stores the id and token, then compares
 * the id with boundId to choose between a bind message, a friend request and the choice popup.
 * confirmAccount or dropPendingAccount settles the reported id afterwards. Friend reports fill
 * friendRecords and send their ids to the server; replaceAll later joins those records with the
 * server's own into entries.
 */
#include "app/AccountBridge.h"

#include <utility>

#include "core/Log.h"
#include "home/PlayerInfo.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

String& ownPictureKeyHolder() {
    static String key;
    return key;
}

// Blank or empty text gives an empty String, which onLogin takes as no key at all. For " ab\n"
// first is 1 and last is 2, so substr(1, 2) yields "ab".
String trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return String();
    }
    const size_t last = text.find_last_not_of(" \t\r\n");
    return String(text.substr(first, last - first + 1).c_str());
}

} // namespace

const String& ownPictureKey() { return ownPictureKeyHolder(); }

void setOwnPictureKey(const String& key) { ownPictureKeyHolder() = key; }

AccountBridge::~AccountBridge() = default;

// accountId, boundId and the friend data stay, so the next log-in can still be compared with the
// bound account.
void AccountBridge::reset() {
    accountName = String();
    accountText = String();
    accessToken_ = String();
    accountValue = 0;
    loggedIn = false;
    changed = false;
    // replaceAll increments before anyone reads, so the first list after a reset has revision 0.
    revision = -1;
}

void AccountBridge::clearList() {
    friendRecords.clear();
    entries.clear();
    changed = false;
    clearListFlags();
}

void AccountBridge::replaceAll(std::vector<std::unique_ptr<PlayerInfo>>& records) {
    if (!isActive()) {
        records.clear();
        return;
    }
    // The SDK records hold std::string, while the entry builder takes PlatformFriend with the
    // engine's String, hence this converted copy.
    std::vector<PlatformFriend> known;
    known.reserve(friendRecords.size());
    for (const SocialFriendRecord& each : friendRecords) {
        known.push_back(PlatformFriend{String(each.id.c_str()), String(each.name.c_str()), String(each.imageUrl.c_str())});
    }
    entries.clear();
    buildPlatformEntries(listKind_, records, known, entries);
    changed = true;
    ++revision;
}

bool AccountBridge::sendBind(bool flag) {
    MessageManager* messages = MessageManager::global();
    auto message = messages != nullptr ? makeCatalogueMessage(bindType_) : nullptr;
    // A null message covers both a missing manager and a failed creation; past this check messages
    // is not null either.
    if (message == nullptr) {
        debugLog("AccountBridge: no server connection; the account is not bound");
        return false;
    }
    message->fields().setNumber("flag", flag ? 1 : 0);
    message->fields().setText("text1", accountId);
    message->fields().setText("text2", accessToken_);
    // release() gives the message up to the MessagePtr, so message must not be used after this
    // line.
    if (!messages->sendMessage(MessagePtr(message.release()))) {
        return false;
    }
    ++bindsSent;
    return true;
}

// With boundId empty, the next log-in report takes the bind branch of onLogin, even for the same
// account.
void AccountBridge::dropPendingAccount() {
    boundId = String();
    if (isActive()) {
        accountId = String();
    }
}

void AccountBridge::addAccountListener(AccountListener listener) {
    if (listener) {
        accountListeners_.push_back(std::move(listener));
    }
}

// boundId is set before the listeners run, so a listener that reads the bridge already sees the
// confirmed account.
void AccountBridge::confirmAccount() {
    boundId = accountId;
    // A copy: a listener may add another while it is told.
    const std::vector<AccountListener> listeners = accountListeners_;
    for (const AccountListener& listener : listeners) {
        listener(boundId);
    }
}

bool AccountBridge::sendFriendIds() {
    if (!isActive() || friendIdsSent) {
        return false;
    }
    // Looks for an id first, so that records without ids never cause an empty message. With the
    // ids "" and "7", one entry goes out.
    bool anyId = false;
    for (const SocialFriendRecord& record : friendRecords) {
        anyId = anyId || !record.id.empty();
    }
    MessageManager* messages = MessageManager::global();
    auto message = anyId && messages != nullptr ? makeCatalogueMessage(friendIdsType_) : nullptr;
    if (message == nullptr) {
        return false;
    }
    for (const SocialFriendRecord& record : friendRecords) {
        if (!record.id.empty()) {
            message->fields().append("ids").setText("text", String(record.id.c_str()));
        }
    }
    if (!messages->sendMessage(MessagePtr(message.release()))) {
        return false;
    }
    // Set only after a successful send; a failed one is tried again at the next friend report.
    friendIdsSent = true;
    return true;
}

void AccountBridge::onLogin(const std::string& id, const std::string& name, const std::string& pictureKey,
                            const std::string& token) {
    if (!isActive()) {
        return;
    }
    loggedIn = true;
    accessToken_ = String(token.c_str());
    accountId = String(id.c_str());
    accountName = String(name.c_str());
    const String picture = trimmed(pictureKey);
    // A blank key leaves the key of an earlier log-in in place.
    if (!picture.isEmpty()) {
        setOwnPictureKey(picture);
    }
    if (boundId.isEmpty()) {
        sendBind(false);
    } else if (boundId == accountId) {
        askSdkFriends();
    } else {
        // Another account than the bound one: the player chooses.
        boundId = String();
        if (PopupManager* popups = PopupManager::findInstance()) {
            if (popups->showPopup(createTextPopup(choicePopupMode_, accountName), true)) {
                ++choicePopupsShown;
            }
        }
    }
}

void AccountBridge::onFriends(const std::vector<SocialFriendRecord>& friends) {
    if (!isActive()) {
        return;
    }
    friendRecords = friends;
    changed = true;
    sendFriendIds();
}

// Appends without looking for duplicates, whereas onFriends replaces the whole list.
void AccountBridge::onFriend(const SocialFriendRecord& record) {
    if (!isActive()) {
        return;
    }
    friendRecords.push_back(record);
    changed = true;
    sendFriendIds();
}

void AccountBridge::onLog(const std::string&) {
    // The SDK's own log lines are dropped (they may carry account data).
}

} // namespace ql
