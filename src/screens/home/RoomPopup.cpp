/*
 * Runs the team room popup: buttons to create or join a room and to send requests, plus four
 * option toggles. The constructor looks up the parts by name, fits the layout to the screen height
 * and adopts the buttons and toggles from the body clip. A press sends a message, queues a home
 * command or shows a notice; it does not write the stored option itself. Each frame update reads
 * the room and the config values again and brings the buttons and three of the toggles in line
 * with them. Parts missing from the clip stay null and are skipped.
 */
#include "screens/home/RoomPopup.h"

#include "app/EntryRequests.h"
#include "app/HomeMode.h"
#include "app/HomeScreen.h"
#include "app/HomeShortcuts.h"
#include "app/HomeUiContext.h"
#include "app/ScreenRequests.h"
#include "core/LocalizedText.h"
#include "home/HomeCommands.h"
#include "home/EntryQueries.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "screens/SampleScreenClips.h"
#include "screens/home/RoomViewNames.h"
#include "ui/CheckButton.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/PopupKinds.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

namespace {

constexpr const char kPopupTitleKey[] = "room_popup.title";
constexpr const char kHintKey[] = "room_popup.hint";
constexpr const char kEmptyKey[] = "room_popup.empty";
// In the order of toggles_; each key has to fit 24 characters with its terminator.
constexpr const char kCaptionKeys[4][24] = {"room_popup.option_a", "room_popup.option_b", "room_popup.option_c",
                                            "room_popup.option_d"};
constexpr const char kJoinRestrictedKey[] = "room_popup.join_restricted";
constexpr const char kJoinFullKey[] = "room_popup.join_in_room";
constexpr const char kToggleALeaderKey[] = "room_popup.option_a_locked";
constexpr const char kToggleASoloKey[] = "room_popup.option_a_solo";
constexpr const char kSoloSharedKey[] = "room_popup.solo_shared";
constexpr const char kNotLeaderKey[] = "room_popup.not_leader";
constexpr const char kSoloOnKey[] = "room_popup.solo_on";
constexpr const char kFlagDOnKey[] = "room_popup.option_d_on";
// The code entry the join button opens.
constexpr int kCodeEntryKind = 46;

// Only the value 1 counts as set; a missing value reads as 0, and without a home or context the
// answer is false.
bool roomConfigSet(int32_t value) {
    const HomeMode* home = runningHomeMode();
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    return context != nullptr && context->getConfigValue(value, 0) == 1;
}

// Asked by both the join press and update, so the button's enabled state and the press follow the
// same rule.
bool joinRestricted() { return roomConfigSet(RoomPopup::kJoinRestrictionValue); }

// Null without a UI context, a room or a running home, and callers treat that as not being the
// leader.
const TeamRoom::Member* popupOwnMember() {
    const HomeUiContext* context = HomeUiContext::findInstance();
    const HomeMode* home = runningHomeMode();
    if (context == nullptr || context->teamRoom == nullptr || home == nullptr) {
        return nullptr;
    }
    return context->teamRoom->findMember(home->playerId());
}

// The popup's clip file, its sample registered first (a loaded file of that name stays).
String popupClipFile() {
    // Called while the base constructor's arguments are evaluated, so the sample is registered
    // before the base receives the file name.
    registerSampleScreenClips();
    return String(room_popup::kClipFile);
}

} // namespace

RoomPopup::RoomPopup(int team, int mode, int focusKind)
    : Popup(kKind, popupClipFile(), String(room_popup::kExport), PanelLook()), team_(team), mode_(mode) {
    setTitle(String(kPopupTitleKey));
    MovieClip* clip = getClip();
    hintButton_ = createButton(roomPopupName(kRoomPopupHint), false);
    if (hintButton_ != nullptr) {
        // Stays hidden until the first update shows it.
        hintButton_->setVisible(false);
        hintButton_->setText(localizedTextOr(kHintKey, "Find players"));
    }
    // Laid out for a height of 576: what the usable screen has more goes to the list.
    const float d = usableScreenHeight() - 576.0f;
    if (clip != nullptr) {
        emptyStateArea_ = clip->getChildByName(roomPopupName(kRoomPopupEmptyArea));
        for (int role : {kRoomPopupEmptyArea, kRoomPopupEmptyText}) {
            if (DisplayObject* part = clip->getChildByName(roomPopupName(role))) {
                // On a screen 640 high d is 64, so the part moves down by 64; on a screen lower
                // than 576 d is negative and it moves up.
                part->setPosition(part->getX(), part->getY() + d);
            }
        }
        if (hintButton_ != nullptr) {
            hintButton_->setPosition(hintButton_->getX(), hintButton_->getY() + d);
        }
        for (int role : {kRoomPopupSideA, kRoomPopupSideB}) {
            if (DisplayObject* side = clip->getChildByName(roomPopupName(role))) {
                // Scales the height from h to h + d: 400 with d = 80 multiplies the scale by 1.2.
                // The divisor is at least 1, so a part without height cannot cause a division by
                // zero.
                side->setScale(side->getScaleX(), side->getScaleY() * (side->getHeight() + d) /
                                                      std::max(1.0f, side->getHeight()));
                // Half of the added height, which keeps the upper edge in place for a part
                // positioned by its centre.
                side->setPosition(side->getX(), side->getY() + d * 0.5f);
            }
        }
    }
    setPosition(usableScreenWidth() * 0.5f, getY());
    ScalableWidget* body = content();
    MovieClip* bodyClip = body != nullptr ? body->getClip() : nullptr;
    if (bodyClip != nullptr) {
        optionsButton_ = adoptGameButton(*bodyClip, roomPopupName(kRoomPopupOptions));
        createRoomButton_ = adoptGameButton(*bodyClip, roomPopupName(kRoomPopupCreate));
        joinButton_ = adoptGameButton(*bodyClip, roomPopupName(kRoomPopupJoin));
        messageButton_ = adoptGameButton(*bodyClip, roomPopupName(kRoomPopupMessage));
        // The body takes only a fifth of the extra height: 20 for d = 100.
        body->setPosition(body->getX(), body->getY() + d * 0.2f);
        // The order fixes the indexes used in the whole class: toggles_[0] is A and toggles_[3] is
        // D. The press handler and update rely on it.
        const int toggleRoles[4] = {kRoomPopupToggleA, kRoomPopupToggleB, kRoomPopupToggleC, kRoomPopupToggleD};
        const int captionRoles[4] = {kRoomPopupCaptionA, kRoomPopupCaptionB, kRoomPopupCaptionC, kRoomPopupCaptionD};
        for (int i = 0; i < 4; ++i) {
            toggles_[i] = ToggleWidget::createOnChild(*bodyClip, String(roomPopupName(toggleRoles[i])), this);
            if (TextField* caption = bodyClip->findTextField(roomPopupName(captionRoles[i]))) {
                // A caption without a translation shows its key.
                caption->setText(localizedTextOr(kCaptionKeys[i], kCaptionKeys[i]));
            }
        }
        if (MovieClip* code = bodyClip->findMovieClip(roomPopupName(kRoomPopupCodeClip))) {
            const HomeUiContext* context = HomeUiContext::findInstance();
            const String text = context != nullptr ? context->roomCodeText() : String();
            if (TextField* field = code->findTextField(roomPopupName(kRoomPopupCodeText))) {
                field->setText(text);
            }
            if (DisplayObject* frame = code->getChildByName(roomPopupName(kRoomPopupCodeFrame))) {
                // Without a room code there is nothing to frame.
                frame->setVisible(!text.isEmpty());
            }
        }
    }
    if (optionsButton_ != nullptr) {
        if (MovieClip* face = optionsButton_->getOwnerClip()) {
            face->gotoAndStopAtLabel(room_popup::kOptionsLabel);
        }
    }
    if (toggles_[1] != nullptr) {
        // State 1 is on and 2 is off, for all four toggles.
        toggles_[1]->setState(roomConfigSet(kToggleBValue) ? 1 : 2);
        toggles_[1]->setVisible(!roomConfigSet(kToggleBHiddenValue));
    }
    focusListEntry(focusKind);
    refreshTextFieldsRecursive(clip, false, false, false);
}

RoomPopup::~RoomPopup() = default;

// No list is kept here, so no kind can be focused.
bool RoomPopup::focusListEntry(int) { return false; }

// Takes the state from the config, so the new value must be stored there before this is called.
// Clearing the pending mark lets update drive the toggle again.
void RoomPopup::onToggleAConfirmed() {
    if (toggles_[0] != nullptr) {
        toggles_[0]->setState(roomConfigSet(kToggleAValue) ? 1 : 2);
    }
    toggleAPending_ = false;
}

// value is the number of the config value that changed, not its content; numbers other than toggle
// A's are ignored.
void RoomPopup::onServerValue(int64_t value, const String&) {
    if (value == kToggleAValue) {
        onToggleAConfirmed();
    }
}

void RoomPopup::notice(const char* key, const char* fallback) {
    // Kept even when there is no popup manager to show the text.
    lastNotice_ = String(key);
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->showFloatingTextCentred(localizedTextOr(key, fallback));
    }
}

// Asks for the opposite of the stored solo option. False means that nothing was changed: the room
// is shared, no home is running, or the home did not take the command.
bool RoomPopup::toggleCOption() {
    const HomeUiContext* context = HomeUiContext::findInstance();
    if (context != nullptr && context->isRoomShared()) {
        if (PopupManager* popups = PopupManager::findInstance()) {
            popups->showFloatingTextCentred(localizedTextOr(kSoloSharedKey, "Not while you are in a team"));
        }
        return false;
    }
    HomeMode* home = runningHomeMode();
    if (home == nullptr) {
        return false;
    }
    auto command = std::make_unique<SetProgressFlag21Command>();
    command->setBool(0, !roomConfigSet(kSoloValue));
    return home->addCommand(std::move(command));
}

// Buttons are told apart by address, so a part that was not found (null) matches no press. Each
// branch returns, and only buttons unknown here reach the base class.
void RoomPopup::onButtonPressed(Button& button) {
    HomeUiContext& context = HomeUiContext::getInstance();
    const TeamRoom::Member* own = popupOwnMember();
    const bool leader = own != nullptr && own->isLeader;
    if (&button == hintButton_) {
        close();
        showPopupOfKind(4); // the help pages
        return;
    }
    if (&button == joinButton_) {
        // The restriction is tested first, so its notice wins when the player is in a team as
        // well.
        if (joinRestricted()) {
            notice(kJoinRestrictedKey, "Joining is not available");
        } else if (context.memberCount() < 2) {
            showPopupOfKind(kCodeEntryKind);
        } else {
            notice(kJoinFullKey, "Leave your team first");
        }
        return;
    }
    if (&button == createRoomButton_) {
        // teamRoom can still be null while the request is under way; the flag keeps a second press
        // from sending another one. It is not reset, so one popup asks for a room at most once.
        if (context.teamRoom == nullptr && !createRoomUsed_) {
            // The room is for the home screen's selected entry when its mode may start one.
            const HomeScreen* screen = runningHomeScreen();
            const ProfileEntry* entry = screen != nullptr ? screen->selectedEntry() : nullptr;
            const bool startable = entry != nullptr && modeAllowsStart(entry->getKind());
            // -1 for both values stands for no entry: none is selected or its mode may not start a
            // room.
            context.requestRoomCreation(startable ? entry->getId() : -1, startable ? entry->getKind() : -1);
            createRoomUsed_ = true;
        }
        return;
    }
    if (&button == messageButton_) {
        if (auto message = makeCatalogueMessage(14353); message != nullptr && MessageManager::global() != nullptr) {
            // release hands the message to the MessagePtr; without a message manager the local
            // pointer frees it.
            MessageManager::global()->sendMessage(MessagePtr(message.release()));
        }
        return;
    }
    if (&button == optionsButton_) {
        context.requestRoomAction();
        return;
    }
    if (&button == toggles_[0]) {
        const bool shared = context.isRoomShared();
        // Two cases refuse the press: a leader of a shared room whose flag D is on, and a player
        // outside a shared room with solo on. A member who is not the leader gets through to the
        // message. update locks the toggle by the same conditions.
        if (shared && leader && context.roomFlagD()) {
            notice(kToggleALeaderKey, "Turn the team option off first");
        } else if (!shared && roomConfigSet(kSoloValue)) {
            notice(kToggleASoloKey, "Turn the solo option off first");
        } else if (auto message = makeCatalogueMessage(14777)) {
            // Sends the wanted value, the opposite of the stored one: 1 is answered with 0,
            // anything else with 1.
            message->fields().setNumber("optionA", roomConfigSet(kToggleAValue) ? 0 : 1);
            if (MessageManager::global() != nullptr) {
                MessageManager::global()->sendMessage(MessagePtr(message.release()));
            }
            // Until the server value arrives update leaves this toggle alone; otherwise it would
            // set it back to the old stored state on the next frame.
            toggleAPending_ = true;
        }
        return;
    }
    if (&button == toggles_[1]) {
        if (auto message = makeCatalogueMessage(14778); message != nullptr && MessageManager::global() != nullptr) {
            message->fields().setNumber("optionB", roomConfigSet(kToggleBValue) ? 0 : 1);
            MessageManager::global()->sendMessage(MessagePtr(message.release()));
        }
        return;
    }
    if (&button == toggles_[2]) {
        // Read before the command goes out, since afterwards the config could already hold the new
        // value. The notice is for switching on only, and only when the command was taken.
        const bool wasSet = roomConfigSet(kSoloValue);
        if (toggleCOption() && !wasSet) {
            notice(kSoloOnKey, "You play alone now");
        }
        return;
    }
    if (&button == toggles_[3]) {
        // Read before the message is sent, so that the notice depends on the state before the
        // press: it appears when the flag was off.
        const bool wasSet = context.roomFlagD();
        sendMessage14374(context);
        if (!wasSet) {
            notice(kFlagDOnKey, "Your team is open");
        }
        return;
    }
    Popup::onButtonPressed(button);
}

// index must be 0 to 3.
void RoomPopup::refreshToggle(int index, int state, float alpha, bool disabled) {
    ToggleWidget* toggle = toggles_[index];
    if (toggle == nullptr) {
        return;
    }
    // Called every frame, so the state is set only when it differs.
    if (toggle->getCurrentState() != state) {
        toggle->setState(state);
    }
    toggle->setAlpha(alpha);
    toggle->setEnabled(!disabled);
}

void RoomPopup::update(float dt) {
    Popup::update(dt);
    const HomeUiContext* context = HomeUiContext::findInstance();
    const bool shared = context != nullptr && context->isRoomShared();
    // Looked up anew each frame, because the member belongs to a room that can change while the
    // popup is open.
    const TeamRoom::Member* own = popupOwnMember();
    const bool leader = own != nullptr && own->isLeader;
    const bool flagD = context != nullptr && context->roomFlagD();
    const bool solo = roomConfigSet(kSoloValue);
    // No list of players here: the empty state shows.
    if (hintButton_ != nullptr) {
        hintButton_->setVisible(true);
    }
    if (emptyStateArea_ != nullptr) {
        emptyStateArea_->setVisible(true);
    }
    if (MovieClip* clip = getClip()) {
        if (TextField* empty = clip->findTextField(roomPopupName(kRoomPopupEmptyText))) {
            empty->setText(localizedTextOr(kEmptyKey, "No players to invite"));
            empty->setVisible(true);
        }
    }
    ScalableWidget* body = content();
    MovieClip* bodyClip = body != nullptr ? body->getClip() : nullptr;
    const String code = context != nullptr ? context->roomCodeText() : String();
    if (MovieClip* codeClip = bodyClip != nullptr ? bodyClip->findMovieClip(roomPopupName(kRoomPopupCodeClip)) : nullptr) {
        codeClip->gotoAndStopAtLabel(shared ? room_popup::kSharedLabel : room_popup::kSingleLabel);
        if (DisplayObject* frame = codeClip->getChildByName(roomPopupName(kRoomPopupCodeFrame))) {
            frame->setVisible(!code.isEmpty());
        }
    }
    if (createRoomButton_ != nullptr) {
        // Creating is offered only while there is no room code.
        createRoomButton_->setVisible(code.isEmpty());
    }
    if (joinButton_ != nullptr) {
        // Without a context the player counts as one member, so only the restriction can disable
        // the button.
        joinButton_->setEnabled(!((context != nullptr ? context->memberCount() : 1) >= 2 || joinRestricted()));
    }
    if (!toggleAPending_) {
        // In a shared room this comes down to leader and flag D, outside one to solo alone. A
        // leader with flag D off can use the toggle even with solo on.
        const bool lockedA = (shared || solo) && (!shared || (leader && flagD));
        refreshToggle(0, roomConfigSet(kToggleAValue) ? 1 : 2, lockedA ? kDimmedAlpha : 1.0f, lockedA);
    }
    if (toggles_[2] != nullptr) {
        // Solo has no place in a shared room; toggleCOption refuses it there as well.
        toggles_[2]->setVisible(!shared);
        refreshToggle(2, solo ? 1 : 2, shared ? kDimmedAlpha : 1.0f, shared);
    }
    // Leader only; without a room there is no own member, so the toggle is dimmed and disabled.
    refreshToggle(3, flagD ? 1 : 2, leader ? 1.0f : kDimmedAlpha, !leader);
    // Last, so each toggle advances from the state set in this frame.
    for (ToggleWidget* toggle : toggles_) {
        if (toggle != nullptr) {
            toggle->update(dt);
        }
    }
}

void registerRoomPopupKind() {
    // The registered maker ignores its argument and opens the popup with zeros for team, mode and
    // focus.
    PopupKindRegistry::instance().registerKind<RoomPopup>(RoomPopup::kKind, String("room"),
                                                          [](int) { return std::make_unique<RoomPopup>(0, 0, 0); });
}

} // namespace ql
