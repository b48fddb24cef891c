/*
 * Shows a room as a set of member slots and turns touches on them into server messages, menus and
 * popups. RoomView picks the slot layout when it is built, swaps the clip's placeholders for slots
 * that the clip then owns, and redraws them in setRoom. The slots keep borrowed pointers into the
 * room, so presses and updates first call currentRoom(), which asks the source for the held room
 * and refreshes the slots or makes them forget it. Moving a member takes two presses: the menu
 * stores the member's id in the view, and the next slot press sends the move.
 */
#include "screens/home/RoomView.h"
#include "screens/home/RoomSettingsPopup.h"

#include <algorithm>
#include <cmath>

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "app/SoundManager.h"
#include "core/LocalizedText.h"
#include "data/GameData.h"
#include "data/rows/Table23Data.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "screens/cards/CardPickerPopups.h"
#include "screens/SampleScreenClips.h"
#include "screens/home/HintBubble.h"
#include "screens/home/HomePanelSet.h"
#include "screens/home/RoomPopup.h"
#include "screens/home/RoomViewNames.h"
#include "ui/ClipFile.h"
#include "ui/ClipInit.h"
#include "ui/ClipSlot.h"
#include "ui/MovieClip.h"
#include "ui/Popup.h"
#include "ui/PopupKinds.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// The view's texts: the two titles, the banner by special type, the leader's notice, the notices of the
// menu and the slots, the info bubble and the slot's captions.
constexpr const char kTitleAKey[] = "room.title";
constexpr const char kTitleBKey[] = "room.subtitle";
constexpr const char kBanner31Key[] = "room.banner.31";
constexpr const char kBanner32Key[] = "room.banner.32";
constexpr const char kBannerKey[] = "room.banner";
constexpr const char kLeaderOnlyKey[] = "room.leader_only";
constexpr const char kReadyMemberKey[] = "room.ready_no_cards";
constexpr const char kReadyProfileKey[] = "room.ready_no_profile";
constexpr const char kInfoKey[] = "room.info";
constexpr const char kOpenPlaceKey[] = "room.open_place";
constexpr const char kOpenCaptionKey[] = "room.open_caption";
constexpr const char kReadyStatusKey[] = "room.status.ready";
constexpr const char kStatusFormat[] = "room.status.%d";
constexpr const char kAnonymousStatusKey[] = "room.status.anonymous";
constexpr const char kAnonymousPlaceholder[] = "<n>";
constexpr const char kPendingStateFormat[] = "room.pending.%d";
constexpr const char kPendingAnswerKey[] = "room.pending.answer";
constexpr const char kMoveTargetKey[] = "room.move_here";
constexpr const char kNotMemberKey[] = "room.not_member";
constexpr const char kOwnReadyKey[] = "room.own_ready";
constexpr const char kLeaderReadyKey[] = "room.leader_ready";
constexpr const char kPlaceBusyKey[] = "room.place_ready";
constexpr const char kModifierNameFormat[] = "room.modifier.%d";
// The first number is the modifier id and the second the room's mode id, so a modifier can have a
// different text in each mode.
constexpr const char kModifierTextFormat[] = "room.modifier.%d.mode.%d";
// The character clip's export: the prefix, the row's export from its 10th character on, the suffix.
constexpr const char kCharacterExportPrefix[] = "room_";
constexpr const char kCharacterExportSuffix[] = "_idle";
constexpr int kCharacterExportSkip = 9;

String text(const char* key, const char* fallback) { return localizedTextOr(key, fallback); }

// The type is asked before the static_cast, which checks nothing itself; null and other kinds of
// object give null.
MovieClip* asClip(DisplayObject* object) {
    return object != nullptr && object->isMovieClip() ? static_cast<MovieClip*>(object) : nullptr;
}

} // namespace

// ---- the cards ----

ItemSlotCard::ItemSlotCard(int kind, const GameData* row, int side, const GameData* character)
    : kind_(kind), row_(row), side_(side), character_(character) {
    setName(String(room_view::kCardExport));
    attachClip(loadClipInitNamed(String(room_view::kClipFile), String(room_view::kCardExport)));
    if (row_ != nullptr) {
        setText(row_->getName());
    }
}

// The card is added even when the named place is missing; it then keeps the position it has. The
// parent gets a plain pointer, and the slot's unique_ptr goes on owning the card.
void ItemSlotCard::placeAt(MovieClip& parent, const char* placeName) {
    if (DisplayObject* place = parent.getChildByName(placeName)) {
        setPosition(place->getX(), place->getY());
    }
    parent.addChild(this);
}

void ItemSlotCard::start() {
    MovieClip* face = getOwnerClip();
    MovieClip* marker = face != nullptr ? face->findMovieClip(room_view::kCardMarker) : nullptr;
    if (marker != nullptr) {
        marker->setVisible(true);
        // Put back to frame 0 first, so that play() runs from the start.
        marker->gotoAndStop(0);
        marker->play();
    }
    started_ = true;
}

// ---- the slot ----

RoomMemberSlot::RoomMemberSlot(int slotIndex, RoomView& view, const DisplayObject& placeholder)
    : slotIndex_(slotIndex), view_(view), x_(placeholder.getX()), y_(placeholder.getY()) {
    // The slot listens to itself, and its cards and action button are given the same listener.
    // Their presses therefore all arrive in onPressed, which tells them apart by address.
    setListener(this);
}

// The character clip and the cards hang on the slot's clip, so they are released here while the
// base class, and the clip with it, still exists.
RoomMemberSlot::~RoomMemberSlot() {
    characterClip_.reset();
    itemCard1_.reset();
    itemCard2_.reset();
    sideCard1_.reset();
    sideCard2_.reset();
    forget();
}

// Drops the pointers that lead into the room before that room can go away. What is drawn stays as
// it is until the next refresh().
void RoomMemberSlot::forget() {
    member_ = nullptr;
    ownMember_ = nullptr;
    pendingEntry_ = nullptr;
    room_ = nullptr;
}

// Finds a part by following the parents in the layout table. A role whose parent is negative or
// the slot itself is looked up directly in the slot's clip; for another parent the method calls
// itself to find that parent's clip and looks there. One missing step gives null, which the
// callers treat as nothing to draw.
DisplayObject* RoomMemberSlot::part(int role) const {
    MovieClip* clip = getOwnerClip();
    const ScreenChildName* child = roomViewNames().find(role);
    if (clip == nullptr || child == nullptr) {
        return nullptr;
    }
    if (child->parent >= 0 && child->parent != kRoomSlot) {
        MovieClip* holder = asClip(part(child->parent));
        return holder != nullptr ? holder->getChildByName(child->name) : nullptr;
    }
    return clip->getChildByName(child->name);
}

void RoomMemberSlot::show(int role, bool visible) const {
    if (DisplayObject* object = part(role)) {
        object->setVisible(visible);
    }
}

void RoomMemberSlot::setText(int role, const String& value, bool visible) const {
    DisplayObject* object = part(role);
    if (object == nullptr) {
        return;
    }
    // A part that is no text field skips only the text; its visibility is still set below.
    if (object->isTextField()) {
        static_cast<TextField*>(object)->setText(value);
    }
    object->setVisible(visible);
}

// Draws one of three states: a member, a pending invitation or an open place, in that order of
// preference. The parts that depend on the state are hidden first, so a branch only has to show
// what it needs and nothing is left over from the previous state.
void RoomMemberSlot::refresh(const TeamRoom* room, const TeamRoom::Member* member, const TeamRoomInvite* pendingEntry,
                             const TeamRoom::Member* ownMember, int slotIndex, bool showItems, int positionInTeam) {
    // Stored before anything is drawn, because setSideCard reads room_ and member_ further down.
    member_ = member;
    ownMember_ = ownMember;
    pendingEntry_ = pendingEntry;
    room_ = room;
    slotIndex_ = slotIndex;
    showItems_ = showItems;
    positionInTeam_ = positionInTeam;
    roomIsKind1_ = room != nullptr && room->kind == 1;
    // The character clip is made anew at each refresh, unlike the cards, which survive while their
    // row is unchanged.
    characterClip_.reset();

    for (int role : {kRoomSlotEmptyState, kRoomSlotOwnMarker, kRoomSlotLeaderMarker, kRoomSlotOpenGroup,
                     kRoomSlotOpenCaption, kRoomSlotNameText, kRoomSlotClosedMarker, kRoomSlotPendingGroup,
                     kRoomSlotStatusText, kRoomSlotNameFrame}) {
        show(role, false);
    }
    // The placeholder is replaced once, by the first refresh that finds it. Later refreshes keep
    // the same button and only change its label and state.
    if (actionButton_ == nullptr) {
        MovieClip* clip = getOwnerClip();
        DisplayObject* child = part(kRoomSlotActionButton);
        if (clip != nullptr && child != nullptr) {
            actionButton_ = replaceChildWithGameButton(*clip, child, roomName(kRoomSlotActionButton));
        }
        if (actionButton_ != nullptr) {
            actionButton_->setListener(this);
            if (MovieClip* face = actionButton_->getOwnerClip()) {
                face->gotoAndStopAtLabel(room_view::kActionOpenLabel);
            }
        }
    }
    if (actionButton_ != nullptr) {
        // Hidden for now; only the open-place branch shows it again, and only to a leader.
        actionButton_->setVisible(false);
    }

    // Both pointers lead into the same room's member list, so equal addresses mean the same
    // member.
    const bool own = member != nullptr && member == ownMember;
    // Status 10 hides the cards of other members but not one's own. A teammate with status 10
    // therefore shows the empty state even though showItems is true.
    const bool cards = showItems && member != nullptr && (own || member->status() != 10);
    if (!cards) {
        dropCard(itemCard1_);
        dropCard(itemCard2_);
        dropCard(sideCard1_);
        dropCard(sideCard2_);
    } else {
        setItemCard(member->itemRows[0], 4);
        setItemCard(member->itemRows[1], 5);
        setSideCard(0, member->sideEntries[0]);
        setSideCard(1, member->sideEntries[1]);
    }
    // Comes after setItemCard, which may just have made this card; a new card would otherwise miss
    // the room's flag.
    if (itemCard2_ != nullptr) {
        itemCard2_->setVisible(room != nullptr && room->secondItemVisible);
    }

    if (member != nullptr) {
        MovieClip* clip = getOwnerClip();
        if (cards && clip != nullptr) {
            characterClip_ = std::make_unique<ClipSlot>();
            if (const GameData* row = member->characterRow) {
                const String& name = row->getExportName();
                // Keeps what follows the first nine characters: an export abcdefghiwolf gives the
                // tail wolf and the clip room_wolf_idle. A name of nine characters or fewer gives
                // an empty tail.
                const String tail = name.length() > kCharacterExportSkip
                                        ? name.substring(kCharacterExportSkip, name.length() - kCharacterExportSkip)
                                        : String();
                characterClip_->loadClip(row->getClipFileName(),
                                         String(kCharacterExportPrefix) + tail + String(kCharacterExportSuffix));
            }
            characterClip_->placeAtPlaceholder(clip, String(roomName(kRoomSlotCharacterPlace)), 1, 0);
            // The sample drawn in the place would show together with the loaded character, so it
            // is hidden. The end of refresh() shows it again once the slot has no member.
            if (MovieClip* place = asClip(part(kRoomSlotCharacterPlace))) {
                if (DisplayObject* sample = place->getChildByName(roomName(kRoomSlotCharacterSample))) {
                    sample->setVisible(false);
                }
            }
        }
        show(kRoomSlotEmptyState, !cards);
        show(kRoomSlotOwnMarker, own);
        show(kRoomSlotLeaderMarker, member->isLeader);
        // In mode 24 a member may come without a name. With cards shown the character's localized
        // name stands in for it, and the row's own name if there is no translation; a member whose
        // items are not shown stays nameless.
        const bool anonymous = room != nullptr && room->isMode24() && member->name.isEmpty();
        String name = member->name;
        if (anonymous && cards) {
            name = member->characterRow != nullptr ? localizedTextOr(member->characterRow->getTextKey().c_str(),
                                                                     member->characterRow->getName().c_str())
                                                   : String();
        } else if (anonymous && !showItems) {
            name = String();
        }
        setText(kRoomSlotNameText, name);
        show(kRoomSlotNameFrame, true);
        String status;
        // The number counts from one, so the member at position 2 becomes player 3. A nameless
        // member whose items would be shown but who has status 10 does not come here and gets the
        // ordinary status text.
        if (anonymous && (cards || !showItems)) {
            status = text(kAnonymousStatusKey, "Player <n>")
                         .replace(String(kAnonymousPlaceholder), String::format("%d", positionInTeam + 1));
        } else if (member->isReady) {
            status = text(kReadyStatusKey, "Ready");
        } else {
            const String key = String::format(kStatusFormat, member->status());
            // A status without a text gives an empty line, not the raw key.
            status = localizedTextOr(key.c_str(), "");
        }
        setText(kRoomSlotStatusText, status);
    } else if (pendingEntry != nullptr) {
        show(kRoomSlotPendingGroup, true);
        setText(kRoomSlotPendingName, pendingEntry->name);
        const String key = String::format(kPendingStateFormat, pendingEntry->state());
        setText(kRoomSlotPendingState, localizedTextOr(key.c_str(), "Invited"));
        // The hint to answer is for the leader alone, since tapEmpty() acts on an invitation only
        // for a leader.
        const bool answer = pendingEntry->state() == 1 && ownMember != nullptr && ownMember->isLeader;
        setText(kRoomSlotPendingExtra, answer ? text(kPendingAnswerKey, "Tap to answer") : String(), answer);
    } else {
        show(kRoomSlotOpenGroup, true);
        setText(kRoomSlotOpenText, room != nullptr && room->kind != 0 ? text(kOpenPlaceKey, "Open") : String());
        setText(kRoomSlotOpenCaption, text(kOpenCaptionKey, "Invite"));
        const bool closed = room != nullptr && room->isSlotClosed(slotIndex);
        // Only a leader outside mode 24 can open or close a place, so nobody else sees the button.
        if (ownMember != nullptr && ownMember->isLeader && room != nullptr && !room->isMode24() &&
            actionButton_ != nullptr) {
            actionButton_->setEnabled(true);
            // sendPlaceToggle() switched the touches off and set an in-between label. This refresh
            // turns the touches on again and sets the label that fits the place's state.
            actionButton_->setInteractive(true);
            actionButton_->setVisible(true);
            if (MovieClip* face = actionButton_->getOwnerClip()) {
                face->gotoAndStopAtLabel(closed ? room_view::kActionClosedLabel : room_view::kActionOpenLabel);
            }
        }
        show(kRoomSlotClosedMarker, closed);
    }
    if (member == nullptr) {
        if (MovieClip* place = asClip(part(kRoomSlotCharacterPlace))) {
            if (DisplayObject* sample = place->getChildByName(roomName(kRoomSlotCharacterSample))) {
                sample->setVisible(true);
            }
        }
    }
}

void RoomMemberSlot::dropCard(std::unique_ptr<ItemSlotCard>& card) { card.reset(); }

void RoomMemberSlot::replaceCard(std::unique_ptr<ItemSlotCard>& card, std::unique_ptr<ItemSlotCard> replacement,
                                 const char* place) {
    // The slot owns the card before the clip gets its plain pointer, so the clip does not point at
    // a card without an owner. The replacement must not be null: it is used without a test. It
    // also needs the slot as its listener, or its presses would not reach onPressed.
    card = std::move(replacement);
    if (MovieClip* clip = getOwnerClip()) {
        card->placeAt(*clip, place);
    }
    card->setListener(this);
    card->start();
}

// param only picks the place: 4 is the first card, anything else the second. The item's own param
// is a separate test and need not match it, so an item with param 5 may stand in the first place.
// A null item, a row of another table or a param other than 4 and 5 removes the card.
void RoomMemberSlot::setItemCard(const GameData* item, int param) {
    std::unique_ptr<ItemSlotCard>& card = param == 4 ? itemCard1_ : itemCard2_;
    const auto* itemRow = dynamic_cast<const Table23Data*>(item);
    const int32_t itemParam = itemRow != nullptr ? itemRow->getParam() : 0;
    if (item == nullptr || (itemParam != 4 && itemParam != 5)) {
        dropCard(card);
        return;
    }
    // The same row keeps its card, so a refresh that changes nothing here does not restart the
    // card's animation or close its bubble.
    if (card != nullptr && card->row() == item) {
        return;
    }
    dropCard(card);
    replaceCard(card, std::make_unique<ItemSlotCard>(ItemSlotCard::kSlotKind, item, -1),
                roomName(param == 4 ? kRoomSlotItemPlaceA : kRoomSlotItemPlaceB));
    // A text bubble about this slot's card closes.
    view_.closeBubble(RoomView::kCardBubbleBase + slotIndex_);
}

void RoomMemberSlot::setSideCard(int side, const GameData* entry) {
    std::unique_ptr<ItemSlotCard>& card = side == 0 ? sideCard1_ : sideCard2_;
    // The side cards also depend on the room's flag: with it off, a valid entry still removes the
    // card.
    if (entry == nullptr || room_ == nullptr || !room_->showSideCards) {
        dropCard(card);
        return;
    }
    const GameData* character = member_ != nullptr ? member_->characterRow : nullptr;
    // The character is compared too, because the card is made with it: the same entry under a new
    // character needs a new card.
    if (card != nullptr && card->row() == entry && card->character() == character) {
        return;
    }
    dropCard(card);
    replaceCard(card, std::make_unique<ItemSlotCard>(ItemSlotCard::kSlotKind, entry, side, character),
                roomName(side == 0 ? kRoomSlotSidePlaceA : kRoomSlotSidePlaceB));
}

void RoomMemberSlot::setMoveTarget(bool on) {
    DisplayObject* target = part(kRoomSlotMoveTarget);
    if (target == nullptr) {
        return;
    }
    target->setVisible(on);
    // update() comes here for each slot in every frame of a team layout, so the text is looked up
    // only when the target appears or disappears.
    if (on != moveTargetShown_) {
        moveTargetShown_ = on;
        if (MovieClip* clip = asClip(target)) {
            if (TextField* field = clip->findTextField(roomName(kRoomSlotMoveText))) {
                field->setText(text(kMoveTargetKey, "Move here"));
            }
        }
    }
}

// The first slot is left out, so a zero id there does not make its member a special target.
bool RoomMemberSlot::isSpecialTarget() const {
    const TeamRoom* room = view_.room();
    return room != nullptr && room->isMode24() && member_ != nullptr && member_->id.isZero() && slotIndex_ != 0;
}

// The order of the tests decides what a press means: a waiting move first, then the action button,
// the member, one of the cards, and last the empty place. currentRoom() may refresh this slot, so
// the member is read only after it.
void RoomMemberSlot::onPressed(Button& button) {
    // The room may have gone since the slot was refreshed: the view checks it first.
    if (view_.currentRoom() == nullptr) {
        return;
    }
    if (std::unique_ptr<LongId> selected = view_.takeMoveSelection()) {
        auto message = makeCatalogueMessage(14357);
        if (message != nullptr) {
            message->fields().at("players").present = true;
            message->fields().append("players").setId("id", *selected);
            if (member_ != nullptr) {
                // A move onto a member names both players and sends value 0; a move to an empty
                // place names one player and sends the slot index. For slot 4 that is two ids with
                // 0, or one id with 4.
                message->fields().append("players").setId("id", member_->id);
            }
            message->fields().setNumber("value", member_ == nullptr ? slotIndex_ : 0);
            view_.send(MessagePtr(message.release()));
        }
        return;
    }
    if (&button == actionButton_) {
        if (ownMember_ != nullptr && !ownMember_->isReady) {
            sendPlaceToggle();
        } else {
            view_.notice(kOwnReadyKey, "You are ready");
        }
        return;
    }
    // A card that was dropped is a null pointer here and cannot equal the address of the pressed
    // button.
    const bool card = &button == itemCard1_.get() || &button == itemCard2_.get() || &button == sideCard1_.get() ||
                      &button == sideCard2_.get();
    if (member_ != nullptr && !card) {
        tapMember(button);
        return;
    }
    if (member_ != nullptr) {
        const bool special = isSpecialTarget();
        const bool other = member_ != ownMember_;
        if (other && !special) {
            if (HomeMode* home = runningHomeMode()) {
                home->refreshHomeScreen(0, nullptr);
            }
            return; // the card's detail view is the card's own (not shown here)
        }
        if (member_->isReady && !special) {
            view_.notice(kReadyMemberKey, "Ready players cannot change their cards");
            return;
        }
        // The loadout popup (kind 105) is made by its own screen; nothing opens it here yet.
        return;
    }
    tapEmpty();
}

// Asks the server to open or close this place; the room itself is not changed here. It runs only
// for a press on the action button, so that button exists.
void RoomMemberSlot::sendPlaceToggle() {
    const bool closed = room_ != nullptr && room_->isSlotClosed(slotIndex_);
    auto message = makeCatalogueMessage(14373);
    if (message != nullptr) {
        message->fields().setNumber("value", slotIndex_);
        // The flag carries the wanted state, not the present one: 0 opens a closed place, 1 closes
        // an open one.
        message->fields().setNumber("flag", closed ? 0 : 1);
        view_.send(MessagePtr(message.release()));
    }
    if (MovieClip* face = actionButton_->getOwnerClip()) {
        face->gotoAndStopAtLabel(closed ? room_view::kActionOpeningLabel : room_view::kActionClosingLabel);
    }
    // Without touches the button cannot send the same toggle twice before a refresh shows the new
    // state.
    actionButton_->setInteractive(false);
}

// Has three outcomes. Another player opens the member menu; one's own member opens the character
// picker, unless one is ready; a member with a zero id in mode 24 opens the picker for that
// member's place, but only where the slot shows items.
void RoomMemberSlot::tapMember(Button&) {
    const bool local = member_ == ownMember_;
    const TeamRoom* room = view_.room();
    if (local || room == nullptr || !room->isMode24() || !member_->id.isZero()) {
        if (!local) {
            for (ItemSlotCard* card : {itemCard1_.get(), itemCard2_.get()}) {
                if (card != nullptr) {
                    card->setVisible(false);
                }
            }
            if (MovieClip* clip = getOwnerClip()) {
                view_.showMemberMenu(*member_, *clip, x_, y_);
            }
            for (ItemSlotCard* card : {itemCard1_.get(), itemCard2_.get()}) {
                if (card != nullptr) {
                    card->setVisible(true);
                }
            }
            // The loop above shows both item cards again, so the second one has to be set back to
            // the room's flag.
            if (itemCard2_ != nullptr && room != nullptr) {
                itemCard2_->setVisible(room->secondItemVisible);
            }
            return;
        }
        if (HomeMode* home = runningHomeMode()) {
            home->refreshHomeScreen(0, nullptr);
        }
        if (ownMember_ != nullptr && ownMember_->isReady) {
            view_.notice(kOwnReadyKey, "You are ready");
            return;
        }
        openCharacterPicker(1, 0, 0); // the collection, the first character selected
        return;
    }
    if (showItems_) {
        if (HomeMode* home = runningHomeMode()) {
            home->refreshHomeScreen(0, nullptr);
        }
        openCharacterPicker(1, positionInTeam_, 0); // the character of the member's place selected
    }
}

// An empty place serves the leader alone. If an invitation is pending there, the press sends a
// message with the invited player's id; otherwise it opens the room popup for the slot's team. A
// ready leader and the other members get a notice instead.
void RoomMemberSlot::tapEmpty() {
    if (HomeMode* home = runningHomeMode()) {
        home->refreshHomeScreen(0, nullptr);
    }
    const bool leader = ownMember_ != nullptr && ownMember_->isLeader;
    if (leader && !ownMember_->isReady) {
        if (pendingEntry_ != nullptr) {
            auto message = makeCatalogueMessage(14367);
            if (message != nullptr) {
                message->fields().setId("playerId", pendingEntry_->invitedId);
                view_.send(MessagePtr(message.release()));
            }
            return;
        }
        PopupManager* popups = PopupManager::findInstance();
        // Kind 32 is the room popup. With one already open the press does nothing more.
        if (popups != nullptr && popups->findPopupByType(32) == nullptr) {
            view_.openRoomPopup(view_.teamOfSlot(slotIndex_));
        }
        return;
    }
    if (leader) {
        view_.notice(kLeaderReadyKey, "Cancel your ready state first");
    } else {
        view_.notice(kPlaceBusyKey, "Only the leader can invite");
    }
}

// ---- the view ----

std::unique_ptr<RoomView> RoomView::create(const TeamRoom& room, RoomSource source) {
    return std::make_unique<RoomView>(room, std::move(source));
}

// The layout comes from the room given to the constructor, which builds the slots from it. A room
// of a kind other than 1 gets no layout and so no slots.
RoomView::Layout RoomView::layoutFor(const TeamRoom& room) {
    if (room.kind != 1) {
        return Layout::kNone;
    }
    const int32_t mode = room.modeId();
    if (mode == 6 || mode == 14 || mode == 15 || mode == 28) {
        return Layout::kFreeForAll;
    }
    return mode == 9 ? Layout::kDuo : Layout::kTeams;
}

// Goes together with positionOfSlot. Slot 5 is team 2, position 1 in the duo layout and team 1,
// position 2 in the teams layout; in the free-for-all it is team 0, position 5.
int RoomView::teamOfSlot(int i) const {
    switch (layout_) {
    case Layout::kDuo: return i / 2;
    case Layout::kTeams: return i <= 2 ? 0 : 1;
    default: return 0;
    }
}

int RoomView::positionOfSlot(int i) const {
    switch (layout_) {
    // The lowest bit gives the place within the pair: slots 4 and 5 are positions 0 and 1 of team
    // 2.
    case Layout::kDuo: return i & 1;
    case Layout::kTeams: return i % 3;
    default: return i;
    }
}

RoomView::RoomView(const TeamRoom& room, RoomSource source) : room_(&room), source_(std::move(source)) {
    registerSampleScreenClips();
    // The clip has to be in place before the texts are set and the buttons made, since both are
    // found in it by name.
    setClip(loadClipInitNamed(String(room_view::kClipFile), String(room_view::kExport)));
    MovieClip* clip = getClip();
    MovieClip::setDescendantText(*this, roomName(kRoomTitleA), text(kTitleAKey, "Team"), true);
    MovieClip::setDescendantText(*this, roomName(kRoomTitleB), text(kTitleBKey, "Invite your friends"), true);
    infoButton_ = createButton(roomName(kRoomInfoButton), false);
    settingsButton_ = createButton(roomName(kRoomSettingsButton), false);
    if (clip != nullptr) {
        modifierRow_ = clip->findMovieClip(roomName(kRoomModifierRow));
        if (modifierRow_ != nullptr) {
            for (int role : {kRoomModifierSampleA, kRoomModifierSampleB}) {
                if (DisplayObject* sample = modifierRow_->getChildByName(roomName(role))) {
                    sample->setVisible(false);
                }
            }
        }
        if (MovieClip* variants = clip->findMovieClip(roomName(kRoomVariantPart))) {
            for (int role : {kRoomVariantA, kRoomVariantB, kRoomVariantC}) {
                if (DisplayObject* variant = variants->getChildByName(roomName(role))) {
                    variant->setVisible(role == kRoomVariantC);
                }
            }
        }
    }
    // Must be known before the rows are built and before setRoom() at the end, which maps the
    // slots to teams with it. setRoom() also asks the member menu whether it is open, so the menu
    // has to exist by then.
    layout_ = layoutFor(room);
    // The three calls run whatever the layout is: the matching row gets slots, and the other two
    // are hidden.
    buildSlotRow(room_view::kFreeForAllPrefix, "", room_view::kFreeForAllSlots, layout_ == Layout::kFreeForAll);
    buildSlotRow(room_view::kTeamsPrefix, roomName(kRoomTeamsRow), room_view::kTeamsSlots, layout_ == Layout::kTeams);
    buildSlotRow(room_view::kDuoPrefix, roomName(kRoomDuoRow), room_view::kDuoSlots, layout_ == Layout::kDuo);
    memberMenu_ = std::make_unique<HomePanelSet>(this, clip);
    for (int panel : kMenuPanels) {
        memberMenu_->addPanel(panel);
    }
    // Holds as long as the view exists; the destructor turns the idle timer on again.
    setIdleTimerDisabled(true);
    refreshTextFieldsRecursive(clip, false, false, false);
    setRoom(room);
}

// The slots belong to the clip since replaceChild(), so they are not deleted here. They only
// forget the room, and the list of plain pointers is emptied.
RoomView::~RoomView() {
    modifierIcons_.clear();
    memberMenu_.reset();
    for (RoomMemberSlot* slot : slots_) {
        slot->forget();
    }
    slots_.clear();
    moveSelection_.reset();
    bubble_.reset();
    setIdleTimerDisabled(false);
}

void RoomView::buildSlotRow(const char* prefix, const char* container, int count, bool active) {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    MovieClip* holder = clip;
    // An empty container name means that the row's children sit directly in the view's clip. There
    // is no container to hide then, so an inactive row hides its children one by one in the loop.
    if (container[0] != '\0') {
        holder = clip->findMovieClip(container);
        if (holder == nullptr) {
            return;
        }
        holder->setVisible(active);
    }
    for (int i = 0; i < count; ++i) {
        // The names in the clip count from 1, so slot 0 takes the child numbered 1.
        const String name = String::format(prefix, i + 1);
        DisplayObject* child = holder->getChildByName(name.c_str());
        if (child == nullptr) {
            continue;
        }
        if (!active) {
            child->setVisible(false);
            continue;
        }
        // The slot reads the placeholder's position in its constructor, so it is made while the
        // placeholder is still in the row.
        auto slot = std::make_unique<RoomMemberSlot>(i, *this, *child);
        RoomMemberSlot* raw = slot.get();
        // The clip takes the slot over and hands the old child back, hence the raw pointer kept
        // beforehand: the unique_ptr is empty after the move.
        std::unique_ptr<DisplayObject> shown = holder->replaceChild(child, std::move(slot));
        if (shown == nullptr) {
            continue;
        }
        // The old child becomes the slot's content. Its own transform is set back so that its
        // former placement does not count again inside the slot.
        shown->setMatrix(Matrix2x3());
        raw->setName(name);
        raw->setup(std::move(shown));
        if (MovieClip* face = raw->getOwnerClip()) {
            // The guard and the four design parts are hidden once here; refresh() does not list
            // them among the parts it hides.
            if (DisplayObject* guard = face->getChildByName(roomName(kRoomSlotTouchGuard))) {
                guard->setVisible(false);
                guard->setInteractive(false);
            }
            for (int role : {kRoomSlotDesignA, kRoomSlotDesignB, kRoomSlotDesignC, kRoomSlotDesignD}) {
                if (DisplayObject* design = face->getChildByName(roomName(role))) {
                    design->setVisible(false);
                }
            }
        }
        slots_.push_back(raw);
    }
}

// Brings the view in line with the room held now. Without a source it keeps the last room it was
// given. Rooms are compared by address, so a change inside the same room object is not noticed
// here and needs a call of setRoom().
const TeamRoom* RoomView::currentRoom() {
    if (source_) {
        const TeamRoom* held = source_();
        if (held == nullptr) {
            room_ = nullptr;
            // The slots still point into the room that is gone, so they forget it before anything
            // reads them.
            for (RoomMemberSlot* slot : slots_) {
                slot->forget();
            }
        } else if (held != room_) {
            setRoom(*held);
        }
    }
    return room_;
}

// Looked up anew at each call instead of being stored, so the result belongs to the present room.
// Null means that there is no room, home mode or player, or that the player is not among the
// members.
const TeamRoom::Member* RoomView::ownMember() const {
    const HomeMode* home = runningHomeMode();
    if (room_ == nullptr || home == nullptr || home->player() == nullptr) {
        return nullptr;
    }
    return room_->findMember(home->playerId());
}

bool RoomView::requireLeader() const {
    const TeamRoom::Member* own = ownMember();
    if (own != nullptr && own->isLeader) {
        return true;
    }
    // The const_cast is needed because notice() stores its key in lastNotice_.
    const_cast<RoomView*>(this)->notice(kLeaderOnlyKey, "Only the team leader can do that");
    return false;
}

void RoomView::notice(const char* key, const char* fallback) {
    // The key is kept even when there is no popup manager to show the text.
    lastNotice_ = String(key);
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->showFloatingTextCentred(text(key, fallback));
    }
}

bool RoomView::send(MessagePtr message) {
    MessageManager* messages = MessageManager::global();
    if (message == nullptr || messages == nullptr) {
        return false;
    }
    // The line is written before sendMessage() gets the message, because the pointer is empty
    // after the move.
    String line = String::format("%d", message->messageType());
    if (const auto* catalogue = dynamic_cast<const CatalogueMessage*>(message.get())) {
        line = line + String(" ") + catalogue->toString();
    }
    // Keeps the first lines up to the limit and drops later ones. A line is kept whether or not
    // the send below succeeds.
    if (sentRequests_.size() < kMaxKeptRequests) {
        sentRequests_.push_back(line);
    }
    return messages->sendMessage(std::move(message));
}

// Takes a room over in full: slots, member menu, ready state, banner and modifier icons. The room
// is kept by address, so it must live until another one is set or the source reports that none is
// held.
void RoomView::setRoom(const TeamRoom& room) {
    room_ = &room;
    refreshSlots();
    // The menu's target may have left with the new room, and its buttons would then act on an id
    // that is no longer a member.
    if (memberMenu_->isOpen() && memberMenu_->target() != nullptr && room.findMember(*memberMenu_->target()) == nullptr) {
        memberMenu_->close();
    }
    const TeamRoom::Member* own = ownMember();
    // A ready player who is not the leader takes the ready state back when the room has an active
    // leader. The member is not changed here, so the message goes out again if the next room still
    // shows the player as ready.
    if (room.findActiveLeader() != nullptr && own != nullptr && !own->isLeader && own->isReady) {
        if (auto message = makeCatalogueMessage(14355)) {
            message->fields().setNumber("ready", 0);
            send(MessagePtr(message.release()));
        }
    }
    MovieClip* clip = getClip();
    const bool special = room.specialType != 0;
    if (clip != nullptr) {
        if (special) {
            // Types 31 and 32 have a banner text of their own; another non-zero type, such as 30,
            // gets the general one.
            const char* key = room.specialType == 31 ? kBanner31Key : room.specialType == 32 ? kBanner32Key : kBannerKey;
            MovieClip::setDescendantText(*this, roomName(kRoomBannerText), text(key, "Special room"), false);
            clip->gotoAndStopAtLabel(room_view::kSpecialLabel);
        } else {
            clip->gotoAndStopAtLabel(room_view::kPlainLabel);
        }
        // Comes after the jump to the label, since entering a frame shows what it holds and would
        // undo an earlier hiding.
        for (int role : {kRoomTitleA, kRoomTitleB}) {
            if (DisplayObject* title = clip->getChildByName(roomName(role))) {
                title->setVisible(!special);
            }
        }
        for (int role : {kRoomBannerText, kRoomBannerA, kRoomBannerB}) {
            if (DisplayObject* banner = clip->getChildByName(roomName(role))) {
                banner->setVisible(special);
            }
        }
    }
    rebuildModifierIcons();
    // A room that has been taken in ends the wait after a settings change; update() then enables
    // the settings button again.
    settingsPending_ = false;
}

void RoomView::refreshSlots() {
    const TeamRoom* room = room_;
    const TeamRoom::Member* own = ownMember();
    for (size_t i = 0; i < slots_.size(); ++i) {
        const int index = static_cast<int>(i);
        const int team = teamOfSlot(index);
        const int position = positionOfSlot(index);
        const TeamRoom::Member* member = nullptr;
        const TeamRoomInvite* pending = nullptr;
        bool showItems = false;
        // The free-for-all goes by the member list: slot i shows member i, and items appear only
        // in one's own slot. The other layouts look members up by team and position and show the
        // items of the whole own team, so in the teams layout a player of team 0 sees items in
        // slots 0 to 2.
        if (room != nullptr && layout_ == Layout::kFreeForAll) {
            member = i < room->members.size() ? &room->members[i] : nullptr;
            pending = room->findPendingEntryInTeam(team, index);
            showItems = member != nullptr && member == own;
        } else if (room != nullptr) {
            member = room->findMemberInTeam(team, position);
            pending = room->findPendingEntryInTeam(team, position);
            showItems = member != nullptr && own != nullptr && member->team == own->team;
        }
        slots_[i]->refresh(room, member, pending, own, index, showItems, position);
    }
}

void RoomView::rebuildModifierIcons() {
    // Emptied before the tests below, so a room without modifiers does not keep the icons of the
    // previous one.
    modifierIcons_.clear();
    if (room_ == nullptr || modifierRow_ == nullptr) {
        return;
    }
    const std::unique_ptr<std::vector<int32_t>> ids = room_->shownModifierIds();
    if (ids == nullptr) {
        return;
    }
    const float n = static_cast<float>(ids->size());
    const float x0 = modifierRow_->getX();
    for (size_t i = 0; i < ids->size(); ++i) {
        const int32_t id = (*ids)[i];
        const String exportName = String::format(room_view::kModifierExportFormat, id);
        const ClipFile* file = findScreenClipFile(room_view::kClipFile);
        if (file == nullptr || !file->hasExport(exportName)) {
            // An id without an export still takes an entry, so the icons after it keep their
            // places in the row. Code that walks the list has to expect null.
            modifierIcons_.push_back(nullptr);
            continue;
        }
        auto icon = std::make_unique<GameButton>();
        icon->attachClip(loadClipInitNamed(String(room_view::kClipFile), exportName));
        icon->setListener(this);
        // The tag carries the modifier id to onButtonPressed, which builds the bubble's text from
        // it.
        icon->setIntTag(id);
        icon->setScale(1.0f);
        // Centres the icons on x0: with step s, three icons stand at x0 - s, x0 and x0 + s, and
        // two at x0 - s/2 and x0 + s/2.
        icon->setPosition(static_cast<float>(i) * room_view::kModifierStep + x0 -
                              (n - 1.0f) * room_view::kModifierStep * 0.5f,
                          0.0f);
        modifierRow_->addChild(icon.get());
        modifierIcons_.push_back(std::move(icon));
    }
}

// Opens the menu for one member and then narrows its panels to what the player may do. A panel
// stays for members of the own team, one for the leader, and the move panel for the leader in a
// layout with teams.
void RoomView::showMemberMenu(const TeamRoom::Member& member, MovieClip& slotClip, float x, float y) {
    const TeamRoom::Member* own = ownMember();
    const bool leader = own != nullptr && own->isLeader;
    // (x, y) is the slot's place in the clip that holds the slot button (the slot clip's parent).
    float stageX = x;
    float stageY = y;
    Sprite* slot = slotClip.getParent();
    if (Sprite* holder = slot != nullptr ? slot->getParent() : nullptr) {
        holder->localToGlobal(x, y, stageX, stageY);
    }
    stageX = std::round(stageX);
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    // The last argument tells whether the slot lies in the left 70 percent of the usable width: at
    // a width of 1000 a slot at 650 gives true and one at 750 false.
    memberMenu_->openAt(member.id, slotClip, stageX < 0.7f * width);
    // Showing a frame shows all it holds: the panels this member does not get are hidden after it.
    if (GameButton* panel = memberMenu_->getPanel(8009)) {
        panel->setVisible(own != nullptr && own->team == member.team);
    }
    if (GameButton* panel = memberMenu_->getPanel(8002)) {
        panel->setVisible(leader);
    }
    if (GameButton* panel = memberMenu_->getPanel(8003)) {
        panel->setVisible(leader && (layout_ == Layout::kTeams || layout_ == Layout::kDuo));
    }
    // Runs last, once it is settled which panels are visible.
    memberMenu_->stackPanels();
}

void RoomView::refreshHome() {
    if (HomeMode* home = runningHomeMode()) {
        home->refreshHomeScreen(0, nullptr);
    }
}

void RoomView::showBubble(DisplayObject* anchor, int id, const String& value) {
    // Recorded before the tests below, so closeBubble() finds the id even when no bubble could be
    // shown.
    bubbleId_ = id;
    bubbleText_ = value;
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr || anchor == nullptr) {
        return;
    }
    if (bubble_ == nullptr) {
        bubble_ = std::make_unique<HintBubble>(*popups);
    }
    bubble_->show(anchor, true, value, true);
}

bool RoomView::openRoomPopup(int team) {
    PopupManager* popups = PopupManager::findInstance();
    // False stands both for a missing popup manager and for a room popup that is already up.
    if (popups == nullptr || popups->findPopupByType(RoomPopup::kKind) != nullptr) {
        return false;
    }
    return popups->showPopup(std::make_unique<RoomPopup>(team, 1, 3), false, false, true);
}

void RoomView::closeBubble(int id) {
    // Closes only its own bubble: a changed card in slot 2 does not close the info bubble or one
    // about another slot.
    if (bubbleId_ != id) {
        return;
    }
    bubbleId_ = -1;
    bubbleText_ = String();
    bubble_.reset();
}

void RoomView::onButtonPressed(Button& button) {
    // A press on one of the view's buttons gives up a waiting move; the move panel below then
    // starts a new one.
    moveSelection_.reset();
    if (currentRoom() == nullptr) {
        return;
    }
    const TeamRoom::Member* own = ownMember();
    // Read after currentRoom(), since a new room may just have closed the menu. It can be null, so
    // the branches that use it test it.
    const LongId* target = memberMenu_->target();
    if (&button == infoButton_) {
        refreshHome();
        showBubble(&button, kInfoBubbleId, text(kInfoKey, "Play together with your team"));
        return;
    }
    if (&button == memberMenu_->getPanel(8009)) {
        if (own != nullptr && own->isReady) {
            notice(kOwnReadyKey, "You are ready");
        } else {
            openMemberPopup(*memberMenu_); // the target member's cards
        }
        refreshHome();
        return;
    }
    if (&button == memberMenu_->getPanel(8002)) {
        // The leader test comes first, so that others get the notice even when the menu has no
        // target.
        if (requireLeader() && target != nullptr) {
            if (auto message = makeCatalogueMessage(14352)) {
                message->fields().setId("playerId", *target);
                send(MessagePtr(message.release()));
            }
        }
        refreshHome();
        return;
    }
    if (&button == memberMenu_->getPanel(8003)) {
        if (requireLeader() && target != nullptr) {
            // A copy of the id, because the selection must outlast the menu's own target. The next
            // slot press sends it, and update() marks the possible places until then.
            moveSelection_ = std::make_unique<LongId>(*target);
        }
        refreshHome();
        return;
    }
    if (&button == memberMenu_->getPanel(8004)) {
        if (target != nullptr) {
            if (auto message = makeCatalogueMessage(10502)) {
                message->fields().setId("playerId", *target);
                message->fields().setNumber("source", kRelationshipSource);
                send(MessagePtr(message.release()));
            }
        }
        return;
    }
    if (&button == memberMenu_->getPanel(8000)) {
        if (own != nullptr && own->isReady) {
            notice(kReadyProfileKey, "Not while you are ready");
            return;
        }
        if (target != nullptr) {
            showPopupOfKind(4); // the profile's paged popup
        }
        refreshHome();
        return;
    }
    for (const std::unique_ptr<GameButton>& icon : modifierIcons_) {
        // Skips the empty entries of ids without an export. The tag must be positive, as it is
        // used as the modifier id.
        if (icon != nullptr && icon.get() == &button && icon->getIntTag() > 0) {
            const int32_t id = icon->getIntTag();
            const String name = localizedTextOr(String::format(kModifierNameFormat, id).c_str(), "Modifier");
            const String body =
                localizedTextOr(String::format(kModifierTextFormat, id, room_->modeId()).c_str(), "");
            // The base plus the id gives the modifiers bubble ids of their own: modifier 3 uses
            // the base plus 3.
            showBubble(icon.get(), id + kModifierBubbleBase, name + String("\n") + body);
            return;
        }
    }
    if (&button == settingsButton_) {
        // The settings popup (kind 99) for the room, centred.
        if (requireLeader() && !settingsPending_) {
            if (PopupManager* popups = PopupManager::findInstance()) {
                auto settings = std::make_unique<RoomSettingsPopup>();
                // Filled before it is shown, so the popup appears with the room's options already
                // marked.
                settings->setRoom(room_);
                popups->showPopup(std::move(settings), true);
            }
        }
        refreshHome();
        return;
    }
    refreshHome();
}

// A touch that ends on the view itself closes the menu and gives up a waiting move before the base
// class handles it.
bool RoomView::onTouchEnd(const TouchEvent& event) {
    moveSelection_.reset();
    memberMenu_->close();
    return ScalableWidget::onTouchEnd(event);
}

void RoomView::update(float dt) {
    const TeamRoom* room = currentRoom();
    // Only these two layouts offer the move panel, so only their slots can become targets.
    if (room != nullptr && (layout_ == Layout::kTeams || layout_ == Layout::kDuo)) {
        // Looked up by id in each frame, so a selected member who has left gives team -1 and no
        // slot is marked.
        const TeamRoom::Member* selected = moveSelection_ != nullptr ? room->findMember(*moveSelection_) : nullptr;
        const int team = selected != nullptr ? selected->team : -1;
        for (size_t i = 0; i < slots_.size(); ++i) {
            // Marks the places of the other teams: with a member of team 0 selected, the teams
            // layout marks slots 3 to 5.
            slots_[i]->setMoveTarget(team != -1 && teamOfSlot(static_cast<int>(i)) != team);
        }
    }
    memberMenu_->refreshTargetButton();
    memberMenu_->updateTransition(dt);
    for (RoomMemberSlot* slot : slots_) {
        slot->tickCards();
    }
    if (settingsButton_ != nullptr) {
        const TeamRoom::Member* own = room != nullptr ? ownMember() : nullptr;
        // Follows the room in each frame, so the button disappears as soon as the player no longer
        // leads. While a settings change is pending it stays visible but disabled.
        settingsButton_->setVisible(own != nullptr && own->isLeader);
        settingsButton_->setEnabled(!settingsPending_);
    }
}

} // namespace ql
