/*
 * Sorts pushed group messages by type into the lists that screens read, and carries out the side
 * effects of a group result. Records are mostly moved out of the message instead of copied, so an
 * open popup that needs the message must be given it before the list takes the records. The player
 * stream entries come in through their own methods, not through handleMessage, and are copied.
 * Revision counters rise with each accepted change, which lets a screen compare numbers instead of
 * contents.
 */
#include "app/GroupEntryLists.h"

#include "app/GroupViews.h"

#include <string>
#include <utility>

#include "app/HomeMode.h"
#include "app/ModeManager.h"
#include "app/PlayerPopup.h"
#include "app/ServerFloatingTexts.h"
#include "app/SystemAlerts.h"
#include "home/HomeContext.h"
#include "home/HomeSettings.h"
#include "core/Log.h"
#include "net/CatalogueMessage.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

using namespace group_entries;

// While the popup of this kind is open, group results show no notice.
constexpr int kGroupEntriesQuietPopupKind = 108;

// This id is what removals and changes are matched against. The reference points into the entry
// and ends with it.
const LongId& groupEntryFirstId(FieldRecord& entry) { return entry.record("base").at("firstId").id; }

} // namespace

void PlayerStreamEntries::show(const LongId& player) {
    // Showing the same player again keeps the entries already received; only a different id
    // empties both lists.
    if (player == player_) {
        return;
    }
    player_ = player;
    entries_.clear();
    removed_.clear();
    ++revision_;
}

bool PlayerStreamEntries::onEntries(const FieldRecord& fields) {
    // Each half is narrowed to 32 bits before the comparison, so a half read as 4294967295 equals
    // a stored -1.
    if (player_.isZero() || static_cast<int32_t>(fields.number("playerHigh")) != player_.high ||
        static_cast<int32_t>(fields.number("playerLow")) != player_.low) {
        return false; // another player's entries, or none shown
    }
    for (const FieldRecord& entry : fields.at("entries").records) {
        // Entries are not checked for duplicates: one sent twice is listed twice, and a later
        // removal of its id takes out both.
        entries_.push_back(entry);
    }
    ++revision_;
    tellShownPopup();
    return true;
}

bool PlayerStreamEntries::onEntriesRemoved(const FieldRecord& fields) {
    if (player_.isZero() || fields.at("playerId").id != player_) {
        return false;
    }
    const LongId& entryId = fields.at("entryId").id;
    // The loop runs to the end because several entries can share the id. Erasing returns the next
    // position, so the iterator advances only when nothing was erased. The id compared with lives
    // in the message, so moving entries does not disturb it.
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (groupEntryFirstId(*it) == entryId) {
            removed_.push_back(std::move(*it));
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    // Counted even when no entry had the id; the result says that the message was for the shown
    // player, not that something was removed.
    ++revision_;
    tellShownPopup();
    return true;
}

void PlayerStreamEntries::tellShownPopup() const {
    PopupManager* popups = PopupManager::findInstance();
    auto* shown = popups != nullptr ? dynamic_cast<PlayerPopup*>(popups->findPopupByType(PlayerPopup::kKind)) : nullptr;
    // The open popup may belong to another player, in which case it is left alone.
    if (shown != nullptr && shown->playerId() == player_) {
        shown->refresh();
    }
}

void PanelEntryList::add(FieldRecord entry) {
    // The entry is tested before it is moved into the list. The mark is only ever set here, so
    // later entries without the flag do not clear it.
    if (entry.polyType() == kMarkingPanelEntry && entry.record("base").number("flag2") != 0) {
        marked_ = true;
    }
    entries_.push_back(std::move(entry));
}

// A list is appended to what the panel already holds: two lists of 3 entries leave 6. The revision
// rises by one per message, whatever the number of entries.
void PanelEntryList::onList(FieldRecord& fields) {
    loaded_ = true;
    for (FieldRecord& entry : fields.at("entries").records) {
        add(std::move(entry));
    }
    fields.at("entries").records.clear();
    ++revision_;
}

void PanelEntryList::onEntry(FieldRecord& fields) {
    add(std::move(fields.record("entry")));
    ++revision_;
}

bool PanelEntryList::onEntryChanged(const FieldRecord& fields) {
    const LongId& id = fields.at("entryId").id;
    for (FieldRecord& entry : entries_) {
        // Only the first entry with the id is changed. Setting a flag that is already set still
        // counts as a change.
        if (groupEntryFirstId(entry) == id) {
            entry.record("base").setNumber("flag1", 1);
            ++revision_;
            return true;
        }
    }
    debugLog(String::format("panel: no entry %d-%d to change", id.high, id.low).c_str());
    return false;
}

GroupEntryLists& GroupEntryLists::instance() {
    static GroupEntryLists lists;
    return lists;
}

// Assigning over the one static object sets the counters back to 0 along with the lists, while
// references from playerEntries() and panel() stay valid.
void GroupEntryLists::reset() { *this = GroupEntryLists(); }

int32_t GroupEntryLists::rowValue(int32_t key) const {
    for (const FieldRecord& entry : rowValues_) {
        if (entry.number("key") == key) {
            return static_cast<int32_t>(entry.number("value"));
        }
    }
    // A row sent with the value -1 looks the same to the caller as a key that was not sent.
    return -1;
}

String GroupEntryLists::resultNotice(int32_t code, int32_t value) {
    // Copied: the next lookup may reuse the missed-key buffer.
    std::string line(localizedOrEnglish(String::format(kResultKeyPattern, code).c_str(),
                                        String::format("Group request %d: %s", code, kResultTimePlaceholder).c_str())
                         .c_str());
    const std::string placeholder(kResultTimePlaceholder);
    // Only the first placeholder is replaced, and a text without one is returned unchanged, so the
    // value does not show in it.
    if (const size_t at = line.find(placeholder); at != std::string::npos) {
        line.replace(at, placeholder.size(), formatTimeSpan(value, 0, 0).c_str());
    }
    return String(line.c_str());
}

int GroupEntryLists::handleMessage(MessagePtr& message) {
    const int32_t type = message->messageType();
    if (type != kRowValuesType && type != kNamedRecordsType && type != kGroupNumberType && type != kGroupResultType &&
        type != kPanelListType && type != kPanelEntryType && type != kPanelEntryChangedType) {
        return 0;
    }
    auto* catalogue = dynamic_cast<CatalogueMessage*>(message.get());
    // A listed type carried by another message class is reported as not handled, and nothing has
    // been changed by then.
    if (catalogue == nullptr) {
        return 0;
    }
    FieldRecord& fields = catalogue->fields();
    switch (type) {
    case kRowValuesType:
        // The open popup of the group's levels shows the new list.
        if (PopupManager* popups = PopupManager::findInstance()) {
            if (Popup* open = popups->findPopupByType(kRowValuesPopupKind)) {
                open->takeServerMessage(*message);
            }
        }
        // Taken only after the popup has had the message, since the move leaves no records for it
        // to read. Each list replaces the previous one, unlike the panel's.
        rowValues_ = std::move(fields.at("entries").records);
        fields.at("entries").records.clear();
        ++rowValuesReceived_;
        return 1;
    case kNamedRecordsType:
        // The listeners of the open entry collector are given the message (each copies what it shows).
        if (PopupManager* popups = PopupManager::findInstance()) {
            if (Popup* collector = popups->findPopupByType(server_popups::kEntryCollector)) {
                collector->takeServerMessage(*message);
            }
        }
        named_ = std::move(fields.at("entries").records);
        fields.at("entries").records.clear();
        return 1;
    case kGroupNumberType:
        return 1; // a number the client does not act on
    case kGroupResultType: {
        ++resultsReceived_;
        offerToGroupPopup(*message);
        lastResultCode_ = static_cast<int32_t>(fields.number("code"));
        lastResultValue_ = static_cast<int32_t>(fields.number("value"));
        // Emptied first, so a result that shows no notice does not leave the text of the one
        // before.
        lastResultNotice_ = String();
        PopupManager* popups = getPopupManager();
        if (lastResultCode_ == kOpensRequestPopupCode) {
            // The event popup, once: a second 114 while it is open shows nothing.
            // The popup lives in the screens library: it is made by kind through the registry.
            if (popups != nullptr && popups->findPopupByType(kGroupEventPopupKind) == nullptr) {
                // A kind the registry cannot make gives null; the result then opens nothing but
                // still counts as handled.
                if (std::unique_ptr<Popup> popup = PopupKindRegistry::instance().create(kGroupEventPopupKind)) {
                    popups->showPopup(std::move(popup), true, false, true); // centred, with its backing
                }
            }
            // Leaves before the notice and the other reactions below.
            return 1;
        }
        // The quiet popup holds back only the notice; the reactions further down still run.
        // Without a popup manager the text is still built and stored, just not shown.
        if (popups == nullptr || popups->findPopupByType(kGroupEntriesQuietPopupKind) == nullptr) {
            lastResultNotice_ = resultNotice(lastResultCode_, lastResultValue_);
            if (popups != nullptr) {
                popups->showFloatingTextCentred(lastResultNotice_);
            }
        }
        if ((lastResultCode_ == 70 || lastResultCode_ == 81 || lastResultCode_ == 82) && popups != nullptr) {
            popups->closeTopPage();
        }
        if (lastResultCode_ == kAddsPairEntryCode) {
            // In the home: a pair (1, 1) joins the pairs of the home's linked context.
            ModeManager* modes = getModeManager();
            auto* home = modes != nullptr ? dynamic_cast<HomeMode*>(modes->currentHomeMode()) : nullptr;
            HomeContext* context = home != nullptr ? home->editableContext() : nullptr;
            // Outside the home there is no context, so the pair is dropped; nothing keeps it for
            // later.
            if (context != nullptr) {
                context->addPairEntry();
            }
        }
        if (lastResultCode_ == kClosesEventPopupCode && popups != nullptr) {
            popups->closePopupOfKind(kGroupEventPopupKind);
        }
        return 1;
    }
    case kPanelListType:
        panel_.onList(fields);
        return 1;
    case kPanelEntryType:
        panel_.onEntry(fields);
        return 1;
    // The type test at the top lets through only the listed types, so just this one is left. A
    // type added there without its own case would end up here.
    default: // kPanelEntryChangedType
        // The result is ignored: a change for an unknown entry is logged and the message still
        // counts as handled.
        panel_.onEntryChanged(fields);
        return 1;
    }
}

} // namespace ql
