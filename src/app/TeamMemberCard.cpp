/*
 * Fills one card with a room member's name, character, items and gear, and turns presses on its
 * buttons into team room requests or popups. A call of show() copies the member's data into the
 * card's fields and then has the swap and selection buttons refreshed from the room. Later presses
 * work from those fields, with the packed member id as the key into the room; an id of 0 stands
 * for an empty card, which ignores presses. Swap answers are sent from popup callbacks, which can
 * run long after the press, so they look the room up again.
 */
#include "app/TeamMemberCard.h"

#include "app/HomeScreenActions.h"
#include "app/HomeShortcuts.h"

#include "app/TeamDraftPopup.h"
#include "app/TeamRoomBridge.h"
#include "data/GameData.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/TeamDraftModel.h"
#include "home/TeamRoomState.h"
#include "ui/Button.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// Visibility and enabled state change together, so a hidden button is also a disabled one. A null
// button is skipped, which lets callers pass members without checking them.
void setButtonShown(Button* button, bool shown) {
    if (button != nullptr) {
        button->setEnabled(shown);
        button->setVisible(shown);
    }
}

} // namespace

TeamMemberCard::TeamMemberCard() {
    // Registration has to come before the next statement, which instantiates the card's export
    // from that clip file.
    registerTeamDraftParts();
    setClip(instantiatePanelPart(String(team_draft::kClipFile), String(team_draft::kMemberCardExport)));
    if (MovieClip* clip = getClip()) {
        setUpTeamDraftFields(*clip);
        select_ = createGameButton("select_btn", 0);
        deselect_ = createGameButton("deselect_btn", 0);
        swap_ = createGameButton("swap_btn", 0);
        // The index ties each button to its data: item button i goes with itemRows_[i] and gear
        // button i with gearRows_[i]. onButtonPressed relies on this pairing.
        items_ = {createGameButton("item_btn_1", 0), createGameButton("item_btn_2", 0)};
        gears_ = {createGameButton("gear_btn_1", 0), createGameButton("gear_btn_2", 0)};
        for (Button* button : {select_, deselect_, swap_, items_[0], items_[1], gears_[0], gears_[1]}) {
            if (button != nullptr) {
                button->setListener(this);
            }
        }
        // The face is set here because refreshSwapButton returns before choosing one while the
        // swap button is hidden, as it is on an empty card.
        if (swap_ != nullptr && swap_->getOwnerClip() != nullptr) {
            swap_->getOwnerClip()->gotoAndStopAtLabel("swap_0");
        }
    }
    // Goes through the normal path with no member, so a new card starts with id 0, empty texts and
    // its swap and selection buttons hidden.
    show(nullptr, false);
}

TeamMemberCard::~TeamMemberCard() = default;

// The member itself is not kept, only its packed id, name text, seat and row pointers, so a later
// change in the room shows only after another call. A null member clears all of these. The fields
// are set first because the two refresh calls at the end read them.
void TeamMemberCard::show(const TeamRoomMember* member, bool offersSwap) {
    memberId_ = member != nullptr ? TeamRoomState::packId(member->playerId) : 0;
    character_ = member != nullptr ? member->character : nullptr;
    seat_ = member != nullptr ? member->seat : 0;
    itemRows_ = {member != nullptr ? member->variantA : nullptr, member != nullptr ? member->variantB : nullptr};
    gearRows_ = {member != nullptr ? member->selections[0].row : nullptr,
                 member != nullptr ? member->selections[1].row : nullptr};
    nameText_ = member != nullptr ? memberDisplayName(*member) : String();
    if (MovieClip* clip = getClip()) {
        if (DisplayObject* name = clip->findDescendantByName(String("member_name"));
            name != nullptr && name->isTextField()) {
            static_cast<TextField*>(name)->setText(nameText_);
        }
        if (DisplayObject* pick = clip->findDescendantByName(String("member_pick"));
            pick != nullptr && pick->isTextField()) {
            // Stays empty without a character, which also wipes the pick of a member shown
            // earlier. A locked pick named Fox reads "Fox (locked)".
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
        // Has to precede refreshSwapButton, which takes the button's visibility as the sign that a
        // swap is offered.
        swap_->setVisible(offersSwap && !ownSeat_);
        swap_->setEnabled(offersSwap && !ownSeat_);
    }
    refreshSwapButton();
    refreshSelectButtons(hasTeamRoom() ? getTeamRoom().getSuggestionTarget() : 0);
}

// The argument is ignored: which button shows is decided by memberSelectButtons from the room and
// this card's member id.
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

// Without an offered swap, a room or a member, the trade preview is hidden and swapState_ keeps
// its last value. Otherwise the state is read anew from the room and picks both the button's face
// and the preview: state 2 goes to label "swap_2" and shows the trade, state 0 goes to "swap_0"
// and hides it.
void TeamMemberCard::refreshSwapButton() {
    MovieClip* clip = getClip();
    DisplayObject* preview = clip != nullptr ? clip->findDescendantByName(String("trade_preview")) : nullptr;
    if (swap_ == nullptr || !swap_->isVisible() || !hasTeamRoom() || memberId_ == 0) {
        if (preview != nullptr) {
            preview->setVisible(false);
        }
        return;
    }
    swapState_ = memberSwapState(getTeamRoom(), memberId_);
    if (MovieClip* face = swap_->getOwnerClip()) {
        face->gotoAndStopAtLabelString(String::format("swap_%d", swapState_));
    }
    // A pending swap (either way) shows the trade: the local member's character, then this member's.
    if (preview != nullptr) {
        // Set before the loop, which reads the visibility back to choose between names and empty
        // texts. A non-null preview also means clip is non-null, so the loop uses clip unchecked.
        preview->setVisible(swapState_ == 1 || swapState_ == 2);
        const TeamRoomMember* own = getTeamRoom().ownMember();
        const GameData* pictures[2] = {own != nullptr ? own->character : nullptr, character_};
        for (int i = 0; i < 2; ++i) {
            if (DisplayObject* slot = clip->findDescendantByName(String(i == 0 ? "trade_a" : "trade_b"));
                slot != nullptr && slot->isTextField()) {
                static_cast<TextField*>(slot)->setText(
                    preview->isVisible() && pictures[i] != nullptr ? pictures[i]->getNameString() : String());
            }
        }
    }
}

// Reads the display tree instead of swapState_, so it also reports the preview as hidden after an
// early return of refreshSwapButton.
bool TeamMemberCard::tradePreviewShown() const {
    const MovieClip* clip = getClip();
    const DisplayObject* preview = clip != nullptr ? clip->findDescendantByName(String("trade_preview")) : nullptr;
    return preview != nullptr && preview->isVisible();
}

// Slot 0 is the local member's side, and any other value reads this member's side. A missing or
// non-text field gives an empty string.
String TeamMemberCard::tradePreviewText(int slot) const {
    const MovieClip* clip = getClip();
    const DisplayObject* field = clip != nullptr ? clip->findDescendantByName(String(slot == 0 ? "trade_a" : "trade_b"))
                                                 : nullptr;
    return field != nullptr && field->isTextField() ? static_cast<const TextField*>(field)->getText() : String();
}

void TeamMemberCard::showSwapPopup() {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return;
    }
    // The callbacks capture this id by value and not the card, so they still name the member asked
    // about if the card has since been given another one or destroyed.
    const int64_t id = memberId_;
    const String character = character_ != nullptr ? character_->getNameString() : String();
    const bool answer = requestedPopup_ == SwapPopup::kAnswer;
    // The answer accepts the member's request (its second button declines it); the request asks the member
    // for his character (its second button only closes).
    std::function<void()> decline;
    if (answer) {
        decline = [id] {
            if (hasTeamRoom()) {
                getTeamRoom().answerSwapRequest(false, id);
            }
        };
    }
    // For a member P1 with the character Fox, an answer reads "P1 offers Fox" and a request "Ask
    // P1 for Fox".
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
        },
        std::move(decline));
    popups->showPopup(std::move(popup), true, false, true);
}

// The swap button is tried first, then the item and gear pairs, then the selection buttons; each
// branch handles the press alone.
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
        // A withdrawn swap has set kNone above, so only the other two results open a popup.
        if (requestedPopup_ != SwapPopup::kNone) {
            showSwapPopup();
        }
        // The press may have changed the swap's state in the room, so the face and preview are
        // brought up to date at once.
        refreshSwapButton();
        return;
    }
    for (int i = 0; i < 2; ++i) {
        const bool item = &button == items_[static_cast<size_t>(i)];
        // Passes over index i unless the press was on item i or gear i. After this check, item
        // false means that gear i was pressed.
        if (!item && &button != gears_[static_cast<size_t>(i)]) {
            continue;
        }
        const TeamRoomMember* local = room.ownMember();
        const bool localMember = local != nullptr && TeamRoomState::packId(local->playerId) == memberId_;
        if (!localMember) {
            // Another member's item shows its information bubble for the member's seat; gear does nothing.
            if (item) {
                // Adding the seat gives each seat its own bubble number: seat 2 uses
                // kItemBubbleBase + 2.
                showRowInfoBubble(&button, itemRows_[static_cast<size_t>(i)], kItemBubbleBase + seat_);
            }
            return;
        }
        // The player's own card asks for the loadout popup (kind 105) of the character with what it shows.
        loadoutRequest_.variant = loadoutFlag_ ? 21 : 20;
        // The request is recorded even when no popup manager exists. It holds both items, while
        // the popup below receives only the pressed one.
        loadoutRequest_.character = character_;
        for (int k = 0; k < 2; ++k) {
            loadoutRequest_.items[k] = itemRows_[static_cast<size_t>(k)];
            loadoutRequest_.gears[k] = gearRows_[static_cast<size_t>(k)];
        }
        if (PopupManager* popups = PopupManager::findInstance()) {
            // With the character's entry of the home context.
            const HomeLogic* logic = room.getHomeLogic();
            const HomeContext* context = logic != nullptr ? logic->getHomeContext() : nullptr;
            const PlayerState* player = logic != nullptr ? logic->getPlayerState() : nullptr;
            // Stays null when the logic, its context or the player is absent; the popup accepts a
            // null entry and still opens.
            const HomeModelItem* entry =
                context != nullptr && player != nullptr ? context->findEntryForRow(*player, character_) : nullptr;
            // A press on a gear button passes a null item, but both gear rows go along whichever
            // button was pressed.
            popups->showPopup(std::make_unique<LoadoutPopup>(loadoutRequest_.variant, character_, entry,
                                                             item ? itemRows_[static_cast<size_t>(i)] : nullptr,
                                                             gearRows_[0], gearRows_[1]),
                              true, false, true);
        }
        return;
    }
    if (&button == select_ || &button == deselect_) {
        // The last argument is true for select and false for deselect.
        pressMemberSelect(room, memberId_, &button == select_);
        refreshSelectButtons(room.getSuggestionTarget());
        if (TeamDraftPopup* draft = findTeamDraftPopup()) {
            // The draft's character cards show the selected teammate's own stats where he owns the
            // character, so a changed selection makes them stale.
            draft->refreshCards();
        }
    }
}

} // namespace ql
