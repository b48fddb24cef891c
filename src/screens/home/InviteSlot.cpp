/*
 * Fills a slot with an invitation or a sent request and turns a press of its button into the
 * matching message. The show methods store the ids and the state first and then write both text
 * lines; the press handler later reads that state to choose the message. Child lookups go through
 * the clip, so without one the texts are not drawn and no button exists.
 */
#include "screens/home/InviteSlot.h"

#include "app/HomeUiContext.h"
#include "app/TeamRoom.h"
#include "core/LocalizedText.h"
#include "net/FieldTable.h"
#include "screens/home/HomeLayoutNames.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

InviteSlot::InviteSlot(std::unique_ptr<MovieClip> clip) {
    if (clip != nullptr) {
        setClip(std::move(clip));
    }
    attachButton();
}

InviteSlot* InviteSlot::createInPlaceOf(MovieClip& parent, const char* name) {
    auto* slot = static_cast<InviteSlot*>(
        ScalableWidget::wrapChildInto(parent, String(name), std::make_unique<InviteSlot>(nullptr)));
    if (slot != nullptr) {
        // The constructor ran with a null clip and so made no button; only now that the child is
        // wrapped can the action child be found.
        slot->attachButton();
    }
    return slot;
}

void InviteSlot::attachButton() {
    // The test of action_ makes a second call harmless, so both ways of building a slot can use
    // this.
    if (action_ == nullptr && clip_ != nullptr && clip_->getChildByName(homeName(kHomeInviteAction)) != nullptr) {
        action_ = createButton(homeName(kHomeInviteAction), false);
    }
}

InviteSlot::~InviteSlot() {
    kept_ = String();
    first_.reset();
    second_.reset();
}

TextField* InviteSlot::nameField() const {
    return clip_ != nullptr ? dynamic_cast<TextField*>(clip_->getChildByName(homeName(kHomeInviteName))) : nullptr;
}

TextField* InviteSlot::stateField() const {
    return clip_ != nullptr ? dynamic_cast<TextField*>(clip_->getChildByName(homeName(kHomeInviteState))) : nullptr;
}

void InviteSlot::onButtonPressed(Button& button) {
    if (&button != action_ || action_ == nullptr) {
        return;
    }
    HomeUiContext& rooms = HomeUiContext::getInstance();
    if (state_ == kInvitation) {
        const LongId invited = first_ != nullptr ? *first_ : LongId();
        rooms.sendRoomRequest(14367, [&invited](FieldRecord& fields) { fields.setId("playerId", invited); });
        return;
    }
    rooms.sendRoomRequest(14880);
    rooms.clearInvitedPlayer();
}

void InviteSlot::showText(const String& text, const char* stateKey, const char* fallback) {
    // Stored even when the clip has no name field, so keptText still answers.
    kept_ = text;
    if (TextField* name = nameField()) {
        name->setTextFitted(text);
    }
    if (TextField* line = stateField()) {
        line->setTextFitted(localizedTextOr(stateKey, fallback));
    }
}

void InviteSlot::showInvite(const TeamRoomInvite& invite) {
    first_ = std::make_unique<LongId>(invite.invitedId);
    second_ = std::make_unique<LongId>(invite.inviterId);
    state_ = kInvitation;
    showText(invite.name, kInvitedTextKey, "Invited");
}

void InviteSlot::showRequest(const LongId& player, const String& text) {
    first_ = std::make_unique<LongId>(player);
    // A slot that showed an invitation before would otherwise keep the inviter's id.
    second_.reset();
    state_ = kRequest;
    showText(text, kRequestedTextKey, "Requested");
}

} // namespace ql
