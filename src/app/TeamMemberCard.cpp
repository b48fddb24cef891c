#include "app/TeamMemberCard.h"

#include "app/HomeShortcuts.h"

#include "app/TeamDraftPopup.h"
#include "app/TeamRoomBridge.h"
#include "data/GameData.h"
#include "home/TeamDraftModel.h"
#include "home/TeamRoomState.h"
#include "ui/Button.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

namespace {

void setButtonShown(Button* button, bool shown) {
    if (button != nullptr) {
        button->setEnabled(shown);
        button->setVisible(shown);
    }
}

} // namespace

TeamMemberCard::TeamMemberCard() {
    registerTeamDraftParts();
    setClip(instantiatePanelPart(String(team_draft::kClipFile), String(team_draft::kMemberCardExport)));
    if (MovieClip* clip = getClip()) {
        setUpTeamDraftFields(*clip);
        select_ = createGameButton("select_btn", 0);
        deselect_ = createGameButton("deselect_btn", 0);
        swap_ = createGameButton("swap_btn", 0);
        for (Button* button : {select_, deselect_, swap_}) {
            if (button != nullptr) {
                button->setListener(this);
            }
        }
        if (swap_ != nullptr && swap_->getOwnerClip() != nullptr) {
            swap_->getOwnerClip()->gotoAndStopAtLabel("swap_0");
        }
    }
    show(nullptr, false);
}

TeamMemberCard::~TeamMemberCard() = default;

void TeamMemberCard::show(const TeamRoomMember* member, bool offersSwap) {
    memberId_ = member != nullptr ? TeamRoomState::packId(member->playerId) : 0;
    character_ = member != nullptr ? member->character : nullptr;
    nameText_ = member != nullptr ? memberDisplayName(*member) : String();
    if (MovieClip* clip = getClip()) {
        if (DisplayObject* name = clip->findDescendantByName(String("member_name"));
            name != nullptr && name->isTextField()) {
            static_cast<TextField*>(name)->setText(nameText_);
        }
        if (DisplayObject* pick = clip->findDescendantByName(String("member_pick"));
            pick != nullptr && pick->isTextField()) {
            String text;
            if (character_ != nullptr) {
                text = character_->getNameString() + (member->locked ? String(" (locked)") : String());
            }
            static_cast<TextField*>(pick)->setText(text);
        }
    }
    // The player's own seat never offers a swap with itself.
    ownSeat_ = member != nullptr && isCurrentPlayerId(member->playerId);
    if (swap_ != nullptr) {
        swap_->setVisible(offersSwap && !ownSeat_);
        swap_->setEnabled(offersSwap && !ownSeat_);
    }
    refreshSwapButton();
    refreshSelectButtons(hasTeamRoom() ? getTeamRoom().getSuggestionTarget() : 0);
}

void TeamMemberCard::refreshSelectButtons(int64_t /*selectedId*/) {
    if (!hasTeamRoom() || memberId_ == 0) {
        setButtonShown(select_, false);
        setButtonShown(deselect_, false);
        return;
    }
    const MemberSelectButtons buttons = memberSelectButtons(getTeamRoom(), memberId_);
    if (!buttons.applies) {
        // The player's own card and a member no longer in the room offer no selection.
        if (getTeamRoom().findMemberByPackedId(memberId_) == getTeamRoom().ownMember()) {
            setButtonShown(select_, false);
            setButtonShown(deselect_, false);
        }
        return;
    }
    setButtonShown(select_, buttons.selectShown);
    setButtonShown(deselect_, buttons.deselectShown);
}

void TeamMemberCard::refreshSwapButton() {
    if (swap_ == nullptr || !swap_->isVisible() || !hasTeamRoom() || memberId_ == 0) {
        return;
    }
    swapState_ = memberSwapState(getTeamRoom(), memberId_);
    if (MovieClip* clip = swap_->getOwnerClip()) {
        clip->gotoAndStopAtLabelString(String::format("swap_%d", swapState_));
    }
}

void TeamMemberCard::showSwapPopup() {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return;
    }
    const int64_t id = memberId_;
    const String character = character_ != nullptr ? character_->getNameString() : String();
    const bool answer = requestedPopup_ == SwapPopup::kAnswer;
    // The answer accepts the member's request; the request asks the member for his character. Closing the
    // popup does neither (the member's request stays until it is withdrawn or the picking ends).
    auto popup = std::make_unique<QuestionPopup>(
        answer ? String("Swap characters?") : String("Ask for a swap?"),
        (answer ? nameText_ + String(" offers ") : String("Ask ") + nameText_ + String(" for ")) + character,
        [id, answer] {
            if (!hasTeamRoom()) {
                return;
            }
            if (answer) {
                getTeamRoom().answerSwapRequest(true, id);
            } else {
                getTeamRoom().requestSwap(id);
            }
        });
    popups->showPopup(std::move(popup), true, false, true);
}

void TeamMemberCard::onButtonPressed(Button& button) {
    if (!hasTeamRoom() || memberId_ == 0) {
        return;
    }
    TeamRoomState& room = getTeamRoom();
    if (&button == swap_) {
        switch (pressMemberSwap(room, memberId_)) {
        case MemberSwapPress::kWithdrawn:
            requestedPopup_ = SwapPopup::kNone;
            break;
        case MemberSwapPress::kOpenAnswerPopup:
            requestedPopup_ = SwapPopup::kAnswer;
            break;
        case MemberSwapPress::kOpenRequestPopup:
            requestedPopup_ = SwapPopup::kRequest;
            break;
        }
        if (requestedPopup_ != SwapPopup::kNone) {
            showSwapPopup();
        }
        refreshSwapButton();
        return;
    }
    if (&button == select_ || &button == deselect_) {
        pressMemberSelect(room, memberId_, &button == select_);
        refreshSelectButtons(room.getSuggestionTarget());
        if (TeamDraftPopup* draft = findTeamDraftPopup()) {
            draft->refreshCards();
        }
    }
}

} // namespace ql
