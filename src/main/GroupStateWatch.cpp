/*
 * Prints a line when a watched value of the group state differs from the one remembered at the
 * previous poll. The first poll that finds a group state takes its values as the baseline, and
 * from then on the message time, member version, result count and status count are each compared
 * and remembered on their own. Several changes of one value between two polls therefore give one
 * line, with the latest state.
 */
#include "main/GroupStateWatch.h"

#include <cstdio>
#include <string>

#include "app/GroupEntryLists.h"
#include "app/GroupRecords.h"
#include "app/GroupState.h"
#include "app/LazyPanel.h"
#include "app/PlayerStatusCache.h"
#include "net/FieldTable.h"
#include "screens/messages/GroupEventPopup.h"
#include "ui/PopupManager.h"

namespace {

// "none" means there is no member list at all, which is not the same as an empty one, printed as
// 0.
std::string membersText(const ql::GroupState& group) {
    const ql::GroupMemberList* members = group.members();
    return members == nullptr ? std::string("none") : std::to_string(members->size());
}

// "no panel" is also the answer when the panel exists but has no stream list.
std::string streamText() {
    ql::LazyPanel* panel = ql::getLazyPanelA();
    const ql::LazyStreamList* list = panel != nullptr ? panel->getTeamPart() : nullptr;
    return list == nullptr ? std::string("no panel") : std::to_string(list->items.size());
}

// Takes whatever the manager finds by kind and does not look at closing itself, so it can differ
// from the count eventPopupsText() gives.
bool eventPopupOpen() {
    const ql::PopupManager* popups = ql::PopupManager::findInstance();
    return popups != nullptr && popups->findPopupByType(ql::group_entries::kGroupEventPopupKind) != nullptr;
}

// The open group event popups (closing ones left out) and the title of the first.
std::string eventPopupsText() {
    const ql::PopupManager* popups = ql::PopupManager::findInstance();
    int open = 0;
    std::string title;
    // Without a popup manager the loop makes no round and the text is "0 open".
    for (int i = 0; popups != nullptr && i < popups->getPopupCount(); ++i) {
        const ql::Popup* popup = popups->getPopupAt(i);
        if (popup == nullptr || popup->getPopupKind() != ql::group_entries::kGroupEventPopupKind || popup->isClosing() ||
            popup->isClosed()) {
            continue;
        }
        // The count is tested before it is raised, so only the first open popup sets the title.
        if (open++ == 0) {
            const auto* event = dynamic_cast<const ql::GroupEventPopup*>(popup);
            title = event != nullptr ? event->title().c_str() : "";
        }
    }
    return std::to_string(open) + " open" + (open > 0 ? ", titled \"" + title + "\"" : std::string());
}

} // namespace

void GroupStateWatch::poll(double seconds) {
    const ql::GroupState* group = ql::GroupState::findInstance();
    if (group == nullptr) {
        return;
    }
    // statuses_ is not part of the baseline and stays 0, so a status cache that already holds
    // players is printed on this first poll.
    if (!seen_) {
        seen_ = true;
        groupMessageTime_ = group->groupMessageTime();
        memberVersion_ = group->memberVersion();
        results_ = ql::GroupEntryLists::instance().resultsReceived();
        eventPopupOpen_ = eventPopupOpen();
    }
    if (group->groupMessageTime() != groupMessageTime_) {
        groupMessageTime_ = group->groupMessageTime();
        const ql::LongId id = group->getGroupId();
        const ql::FieldRecord* entry = group->getGroupRecord();
        // The strings built in the arguments are temporaries that live until the whole statement
        // ends, which keeps their c_str() pointers valid for the call.
        std::printf("[%7.3f] group data: %s, status %d, members %s, teams %zu, stream entries %s\n", seconds,
                    group->isInGroup()
                        ? (std::string("in group ") + std::to_string(id.high) + "-" + std::to_string(id.low) +
                           " \"" + (entry != nullptr ? entry->at("name").text.c_str() : "") + "\"")
                              .c_str()
                        : "no group",
                    group->statusValue(), membersText(*group).c_str(), group->streamEntries().size(),
                    streamText().c_str());
        std::fflush(stdout);
    }
    if (group->memberVersion() != memberVersion_) {
        memberVersion_ = group->memberVersion();
        std::printf("[%7.3f] group members: %s\n", seconds, membersText(*group).c_str());
        std::fflush(stdout);
    }
    const ql::GroupEntryLists& lists = ql::GroupEntryLists::instance();
    const bool open = eventPopupOpen();
    if (lists.resultsReceived() != results_) {
        // This is the state at the end of the previous poll, so the line can show the popup both
        // before and after the result.
        const bool wasOpen = eventPopupOpen_;
        results_ = lists.resultsReceived();
        const ql::String& notice = lists.lastResultNotice();
        std::printf("[%7.3f] group result %d: code %d with the event popup %s, now %s (%s), %s%s%s\n", seconds,
                    results_, lists.lastResultCode(), wasOpen ? "open" : "closed", open ? "open" : "closed",
                    eventPopupsText().c_str(), notice.isEmpty() ? "no notice" : "notice \"", notice.c_str(),
                    notice.isEmpty() ? "" : "\"");
        std::fflush(stdout);
    }
    // Stored on every poll, with or without a result, because the next result is compared with the
    // frame just before it.
    eventPopupOpen_ = open;
    // Only the size is compared: a status replaced by another for the same number of players
    // prints nothing.
    if (const ql::PlayerStatusCache* cache = ql::findPlayerStatusCache();
        cache != nullptr && static_cast<int>(cache->size()) != statuses_) {
        statuses_ = static_cast<int>(cache->size());
        std::printf("[%7.3f] player statuses: %d\n", seconds, statuses_);
        std::fflush(stdout);
    }
}
