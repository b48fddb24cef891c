/*
 * Asks whether to join a group, but only once that group's details have arrived. The constructor
 * builds the popup with its buttons and details hidden; showGroupInfo then accepts the first
 * matching record and settles the state as full or open. That state decides what the first button
 * does when onActionButton runs.
 */
#include "screens/messages/GroupJoinPopup.h"

#include <utility>

#include "app/GroupRecords.h"
#include "app/GroupState.h"
#include "app/ResourceFileSet.h"
#include "core/Log.h"
#include "core/LocalizedText.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

namespace {

namespace gj = group_join_popup;

String textOf(const char* key) { return localized(String(key)); }

void setLabel(Button* button, const char* key) {
    if (button != nullptr) {
        button->setText(textOf(key));
        button->setVisible(true);
    }
}

} // namespace

// Tags are compared by address, not by content. The cast to the interface must happen before the
// pointer becomes void*, since the interface part of the object may lie at another address than
// the object itself.
void* GroupJoinPopup::popupInterface(const PopupInterfaceTag& tag) {
    if (&tag == &kPopupInterface) {
        return this;
    }
    return &tag == &IGroupJoinPopup::kPopupInterface ? static_cast<IGroupJoinPopup*>(this) : Popup::popupInterface(tag);
}

GroupJoinPopup::GroupJoinPopup(const LongId& groupId)
    : Popup(kKind), file_(std::make_unique<HeldName>()), groupId_(groupId) {
    // A failed acquire is only logged; whether construction goes on is decided by loadClip below.
    if (!file_->acquire(String(gj::kClipFile))) {
        debugLog("group join popup: its clip file did not load");
    }
    if (!loadClip(String(gj::kClipFile), String(gj::kExport)) || getClip() == nullptr) {
        return; // the clip is missing (reported by its load)
    }
    first_ = addButtonWithId(gj::kFirstButton, gj::kFirstId);
    second_ = addButtonWithId(gj::kSecondButton, gj::kSecondId);
    for (Button* button : {first_, second_}) {
        if (button != nullptr) {
            button->setVisible(false);
        }
    }
    if (DisplayObject* details = getClip()->getChildByName(gj::kDetails)) {
        details->setVisible(false);
    }
}

GroupJoinPopup::~GroupJoinPopup() = default;

// Takes ownership of the record, and one that is turned away is destroyed on return. Since record_
// is set once, later details for the same group do not change the popup.
void GroupJoinPopup::showGroupInfo(std::unique_ptr<GroupInfoRecord> info) {
    const LongId* id = info != nullptr ? info->getGroupId() : nullptr;
    if (record_ != nullptr || id == nullptr || !(*id == groupId_)) {
        return; // another group's details, or the popup shows its group already: the copy goes
    }
    record_ = std::move(info);
    // The view is made from record_ after the move, because info no longer holds the record.
    const GroupEntryView group(*record_->getGroupRecord());
    MovieClip* clip = getClip();
    // A full group shows only the first button, placed at x 0; the second stays hidden from
    // construction.
    if (group.memberCount() >= gj::kFullMemberCount) {
        state_ = kFull;
        setLabel(first_, gj::kFullButtonKey);
        if (first_ != nullptr) {
            first_->setX(0.0f);
        }
        if (clip != nullptr) {
            clip->setTextFieldText(Panel::kTitleField, textOf(gj::kFullTitleKey));
            const String* name = group.name();
            clip->setTextFieldText(gj::kDescription, textOf(gj::kFullTextKey).replace(String(gj::kNameToken),
                                                                                        name != nullptr ? *name : String()));
        }
        return;
    }
    state_ = kOpen;
    setLabel(first_, gj::kJoinButtonKey);
    setLabel(second_, gj::kCancelButtonKey);
    if (clip != nullptr) {
        if (DisplayObject* details = clip->getChildByName(gj::kDetails)) {
            details->setVisible(true);
        }
        clip->setTextFieldText(Panel::kTitleField, textOf(gj::kTitleKey));
        clip->setTextFieldText(gj::kDescription, textOf(gj::kTextKey));
    }
}

void GroupJoinPopup::onActionButton(Button*, int id) {
    // Joining needs the first button, the open state and a record. In the full state the same
    // button only closes the popup, as does the second button.
    if (id == gj::kFirstId && state_ == kOpen && record_ != nullptr) {
        const String* name = GroupEntryView(*record_->getGroupRecord()).name();
        GroupState::getInstance().joinGroup(groupId_, name != nullptr ? *name : String());
    }
    close();
}

void registerGroupJoinPopupKind() {
    PopupKindRegistry::instance().registerOpenedKind<GroupJoinPopup>(GroupJoinPopup::kKind, String("group_join"));
}

} // namespace ql
