/*
 * Keeps the player's team room in step with the server and drives what the home shows for it.
 * handleMessage unpacks server records for the handlers, which replace the room, queue invitations
 * or move log entries; update then sends queued requests, reports activity, follows the leader's
 * choice and raises popups. Player invitations, contact invitations and link shares are only
 * queued by their calls: without a room, sendQueuedRequests first asks for one and the queues wait
 * until it arrives. roomReplyReceived and createRequestPending together hold these queued actions
 * to one creation request per server reply.
 */
#include "app/HomeUiContext.h"

#include "app/ChatPanels.h"

#include <algorithm>

#include "app/ClientSession.h"
#include "app/EntryRequests.h"
#include "app/GameInstance.h"
#include "app/GroupEntryLists.h"
#include "app/HomeEventPopups.h"
#include "app/HomeMode.h"
#include "app/HomeQueries.h"
#include "app/HomeScreen.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeShortcuts.h"
#include "app/LazyPanel.h"
#include "app/ModeManager.h"
#include "app/ShareLinks.h"
#include "app/TeamDraftPopup.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/KeychainFlags.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/PlayerInfo.h"
#include "home/PlayerState.h"
#include "net/CatalogueMessage.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"

namespace ql {

namespace {

std::unique_ptr<HomeUiContext> gHomeUiContext;

// Null covers a missing mode manager, a missing home mode and one that is not a HomeMode, because
// dynamic_cast passes a null pointer through. One check at the caller is enough.
HomeMode* roomHomeMode() {
    ModeManager* modes = getModeManager();
    return modes != nullptr ? dynamic_cast<HomeMode*>(modes->currentHomeMode()) : nullptr;
}

HomeScreenHolder* roomScreenHolder() {
    HomeMode* home = roomHomeMode();
    return home != nullptr ? home->controller() : nullptr;
}

const PlayerState* roomPlayerState() {
    HomeMode* home = roomHomeMode();
    return home != nullptr ? home->player() : nullptr;
}

// Hands the message to the game's message manager (true when it was queued); every type handed over is
// listed in the context's sentTypes.
bool roomSend(std::unique_ptr<CatalogueMessage, MessageDeleter> message) {
    // Senders pass makeCatalogueMessage's result on unchecked, so a message that could not be made
    // ends here as false.
    if (message == nullptr) {
        return false;
    }
    // The list stops growing at kMaxSentTypes, while lastSentFields goes on following the newest
    // message. Both are written before the send, so they also record a message that no manager
    // took.
    if (gHomeUiContext != nullptr && gHomeUiContext->sentTypes.size() < HomeUiContext::kMaxSentTypes) {
        gHomeUiContext->sentTypes.push_back(message->messageType());
    }
    if (gHomeUiContext != nullptr) {
        gHomeUiContext->lastSentFields = message->fields().toString();
    }
    MessageManager* manager = MessageManager::global();
    // With a null manager && stops before release, and the unique_ptr frees the message on return.
    // With a manager, ownership passes to the MessagePtr, so message must not be read after this
    // line.
    return manager != nullptr && manager->sendMessage(MessagePtr(message.release()));
}

void roomFloatingText(const String& text, bool centred = false) {
    if (PopupManager* popups = PopupManager::findInstance()) {
        if (centred) {
            popups->showFloatingTextCentred(text);
        } else {
            popups->showFloatingText(text);
        }
    }
}

bool isPopupOpen(const PopupManager& popups, int kind) { return popups.findPopupByType(kind) != nullptr; }

// The room's answers to an invitation (14479): 1 accept, 2 decline, 3 busy; with the popup's check box.
void sendInvitationAnswer(int32_t answer, const LongId& roomId, bool remember = false) {
    auto message = makeCatalogueMessage(14479);
    if (message != nullptr) {
        message->fields().setNumber("answer", answer);
        message->fields().setId("inviterId", roomId);
        message->fields().setNumber("remember", remember ? 1 : 0);
    }
    roomSend(std::move(message));
}

void sendJoinAnswer(const LongId& requester, bool accept, bool remember) {
    auto message = makeCatalogueMessage(14882);
    if (message != nullptr) {
        message->fields().setId("playerId", requester);
        message->fields().setNumber("flag1", accept ? 1 : 0);
        message->fields().setNumber("flag2", remember ? 1 : 0);
    }
    roomSend(std::move(message));
}

// The check box of the two room questions (button 3, on the question's info button): its label shows
// the state.
void showCheckBox(Button* box, bool ticked) {
    setPopupButtonLabel(box, "info_label", String(ticked ? "[x]" : "[ ]"));
}

// The room questions are left only through their answers: their close button is hidden.
void hideCloseButton(Popup& popup) {
    if (Button* close = popup.closeButton()) {
        close->setVisible(false);
    }
}

// A room question: buttons 1 (ok), 2 (cancel) and 3 (the check box) reach press; a tap outside leaves it.
class RoomQuestionPopup : public QuestionPopup {
public:
    using QuestionPopup::QuestionPopup;
    bool closesOnOutsideTap() const override { return false; }
    bool handleOwnButton(Button* button) override {
        if (button == nullptr || isClosing()) {
            return false;
        }
        if (button == okButton()) {
            press(1);
        } else if (button == cancelButton()) {
            press(2);
        } else if (button == infoButton()) {
            press(3);
        } else {
            return false;
        }
        return true;
    }
    virtual void press(int id) = 0;
};

// An invitation into somebody else's room: button 1 accepts, 2 declines (each with the check box's state,
// closing the popup), 3 ticks the box.
class TeamInvitationPopup final : public RoomQuestionPopup {
public:
    // Room id and no-id flag are copied because the answers need them later, when the caller's
    // TeamInvitation, a local, is long gone.
    TeamInvitationPopup(const TeamInvitation& invitation, bool teamLayout)
        : RoomQuestionPopup(String(teamLayout ? "Team invitation" : "Invitation"), messageFor(invitation, teamLayout), nullptr),
          roomId(invitation.roomId), inviterHasNoId(hasNoId(invitation)), inviterName(invitation.getName()) {
        showCheckBox(infoButton(), boxTicked);
        hideCloseButton(*this);
    }
    int getPopupKind() const override { return HomeUiContext::kInvitationPopupKind; }
    // The invitation popup itself, as the home context finds it by kind.
    static constexpr PopupInterfaceTag kPopupInterface{"team_invitation"};
    // The tag is compared by address, so it matches only this class's own kPopupInterface object,
    // whatever text another tag holds. processInvitations and onInvitationMessage rely on this to
    // get from a Popup found by kind to roomId and inviterHasNoId.
    void* popupInterface(const PopupInterfaceTag& tag) override {
        return &tag == &kPopupInterface ? this : RoomQuestionPopup::popupInterface(tag);
    }
    void press(int id) override {
        switch (id) {
        case 1:
            sendInvitationAnswer(1, roomId, boxTicked);
            // For an inviter without an id, accepting also closes the open page of type 88, before
            // this popup closes itself. Declining leaves that page alone.
            if (inviterHasNoId) {
                if (PopupManager* popups = PopupManager::findInstance()) {
                    if (Popup* page = popups->findOpenPopupType88()) {
                        page->close();
                    }
                }
            }
            close();
            break;
        case 2:
            sendInvitationAnswer(2, roomId, boxTicked);
            close();
            break;
        case 3:
            boxTicked = !boxTicked;
            showCheckBox(infoButton(), boxTicked);
            break;
        default:
            break;
        }
    }
    static bool hasNoId(const TeamInvitation& invitation) {
        // A null inviter, a null id and a high half of -1 all count as no id. The order of the
        // tests matters, because each one guards the pointer that the next one reads.
        return invitation.inviter == nullptr || invitation.inviter->id == nullptr || invitation.inviter->id->high == -1;
    }
    static String messageFor(const TeamInvitation& invitation, bool teamLayout) {
        if (hasNoId(invitation)) {
            return String("You are invited to a team");
        }
        return invitation.getName() + String(teamLayout ? " invites you to their team" : " invites you to play");
    }
    LongId roomId;
    bool inviterHasNoId;
    String inviterName;
    bool boxTicked = false;
};

// A player asks to join the player's room: button 1 accepts, 2 refuses (each once, with the check box's
// state; the popup stays), 3 ticks the box. The popup closes once the room no longer holds the request
// (with a text when it was withdrawn before an answer) or no room is held.
class TeamJoinRequestPopup final : public RoomQuestionPopup {
public:
    TeamJoinRequestPopup(const LongId& member, const TeamJoinRequest& request)
        : RoomQuestionPopup(String("Join request"), requesterName(request) + String(" asks to join your team"), nullptr),
          memberId(member), requesterId(request.requesterId) {
        showCheckBox(infoButton(), boxTicked);
        hideCloseButton(*this);
    }
    int getPopupKind() const override { return HomeUiContext::kJoinRequestPopupKind; }
    void press(int id) override {
        // After an answer the check box is blocked as well, since its state has already been sent;
        // the popup then only waits for update to close it.
        if (answered) {
            return;
        }
        switch (id) {
        case 1:
        case 2:
            sendJoinAnswer(requesterId, id == 1, boxTicked);
            answered = true;
            break;
        case 3:
            boxTicked = !boxTicked;
            showCheckBox(infoButton(), boxTicked);
            break;
        default:
            break;
        }
    }
    void update(float dt) override {
        QuestionPopup::update(dt);
        if (isClosing()) {
            return;
        }
        const HomeUiContext* context = HomeUiContext::findInstance();
        const TeamRoom* room = context != nullptr ? context->teamRoom.get() : nullptr;
        // Searching the room's current list on each update makes the popup follow the server:
        // finding the pair of ids keeps it open, and a held room without the pair means the
        // request is gone. Without a room the code falls through to close with no text.
        if (room != nullptr) {
            for (const TeamJoinRequest& request : room->joinRequests) {
                if (request.addressedId == memberId && request.requesterId == requesterId) {
                    return;
                }
            }
            if (!answered) {
                roomFloatingText(String("The join request was withdrawn"));
            }
        }
        close();
    }
    static String requesterName(const TeamJoinRequest& request) {
        if (request.requester != nullptr && request.requester->texts[0] != nullptr &&
            !request.requester->texts[0]->isEmpty()) {
            return *request.requester->texts[0];
        }
        return String("Player");
    }
    LongId memberId;
    LongId requesterId;
    bool boxTicked = false;
    bool answered = false;
};

// Cache shared by readSlotChoice and resetSlotChoice; -1 means not read yet. A stored entry counts
// only if it is all digits, so -1 cannot come from the keychain.
int32_t gSlotChoice = -1;

constexpr const char* kLinkPrefix = PlayerTagCodec::kDefaultPrefix;
constexpr const char* kLinkAlphabet = PlayerTagCodec::kDefaultAlphabet;
constexpr const char* kSlotChoicePrefix = "slot_choice_";

} // namespace

// ---- the instance ----

HomeUiContext& HomeUiContext::getInstance() {
    if (gHomeUiContext == nullptr) {
        gHomeUiContext = std::make_unique<HomeUiContext>();
    }
    return *gHomeUiContext;
}

HomeUiContext* HomeUiContext::findInstance() { return gHomeUiContext.get(); }

// reset empties the pointer before it destroys the object, so findInstance already answers null
// while the destructor runs.
void HomeUiContext::deleteInstance() { gHomeUiContext.reset(); }

HomeUiContext::HomeUiContext()
    : linkBuilder(std::make_unique<PlayerTagCodec>(String(kLinkPrefix), String(kLinkAlphabet))) {}

HomeUiContext::~HomeUiContext() {
    // Everything is owned by value or by unique_ptr; the panel's team part forgets the room.
    if (LazyPanel* panel = getLazyPanelB()) {
        panel->resetTeamPart();
    }
}

// ---- server messages ----

void HomeUiContext::onTeamRoomMessage(std::unique_ptr<TeamRoom> room) {
    // All comparisons between the old and the new room are made before teamRoom is replaced, and
    // the view is updated last. A null room is accepted: it clears the held room and its bound
    // state, then returns before the view is touched.
    roomReplyReceived = true;
    ++roomsReceived;
    TeamRoom* old = teamRoom.get();
    const bool sameRoom = old != nullptr && room != nullptr && old->id == room->id;
    const bool kindChanged = old == nullptr || room == nullptr || old->kind != room->kind;
    PopupManager* popups = PopupManager::findInstance();
    HomeMode* home = roomHomeMode();
    const PlayerState* player = roomPlayerState();
    if (room != nullptr) {
        debugLog(String::format("team room %d-%d", room->id.high, room->id.low).c_str());
    }
    if (player != nullptr && old == nullptr && room != nullptr) {
        const TeamRoom::Member* leader = room->findLeader();
        // Only the step from no room to a room led by someone else counts as entering. The join
        // target has then served its purpose and is dropped; an open popup of kind 0 prevents
        // closeAll.
        if (leader != nullptr && !(leader->id == player->playerId)) {
            // The player entered somebody else's room.
            clearJoinTarget();
            if (popups != nullptr && home != nullptr && !isPopupOpen(*popups, 0)) {
                popups->closeAll();
            }
        }
    }
    // minorChange means that the same kind of room came again without a difference in the mode
    // kinds checked: 9 for room kind 0, and 15, 14, 6, 9, 28 and 24 for room kind 1. Other room
    // kinds never count as minor, so their view is rebuilt below.
    bool minorChange = false;
    if (old != nullptr && room != nullptr && old->kind == room->kind) {
        if (room->kind == 0) {
            minorChange = !TeamRoom::differsInModeKind(*room, *old, 9);
        } else if (room->kind == 1) {
            bool differs = false;
            for (int32_t modeKind : {15, 14, 6, 9, 28}) {
                if (TeamRoom::differsInModeKind(*room, *old, modeKind)) {
                    differs = true;
                    break;
                }
            }
            minorChange = !differs && !TeamRoom::differsInModeKind(*room, *old, 24);
        }
    }
    // The social list is marked dirty unless the id, the members, the invites and the checked
    // modes all match. minorChange has to stand first: it proves that old and room are not null
    // before they are dereferenced.
    const bool unchanged = minorChange && sameRoom && TeamRoom::sameMembers(*old, *room) && TeamRoom::sameInvites(*old, *room);
    if (!unchanged) {
        if (HomeScreenHolder* holder = roomScreenHolder()) {
            holder->markSocialListDirty(false);
        }
    }
    // old dangles after this line, so from here on only the flags computed above may be used. The
    // new room moves in after resetRoomBoundState, once the log of the former room has been
    // cleared.
    teamRoom.reset();
    if (kindChanged || !sameRoom) {
        resetRoomBoundState();
    }
    teamRoom = std::move(room);
    if (teamRoom != nullptr && !sameRoom) {
        // In a different room the members already present become the baseline, so
        // updateJoinNotices announces only those who join later. An update of the same room leaves
        // the baseline alone, which is what makes a newcomer stand out.
        rebaselineAnnouncedMembers();
        if (player != nullptr) {
            const TeamRoom::Member* own = teamRoom->findMember(player->playerId);
            // The room's record of the player's own activity differs from the current one, so the
            // next report must go out even if the state has not changed since the last report.
            if (own != nullptr && own->activityState != getActivityState()) {
                forceActivityReport = true;
            }
        }
    }
    if (popups == nullptr || home == nullptr || player == nullptr || teamRoom == nullptr) {
        return;
    }
    if (HomeScreenHolder* holder = home->controller()) {
        if (teamRoom->kind == 0) {
            holder->showTeamRoom(*teamRoom);
        } else if (holder->isTeamRoomViewShown() && minorChange && sameRoom) {
            holder->showTeamRoom(*teamRoom);
        } else {
            if (holder->isTeamRoomViewShown()) {
                holder->resetTeamRoomView();
            }
            holder->rebuildTeamRoomView(*teamRoom, roomMessages.get());
        }
    }
    lastRoomId = std::make_unique<LongId>(teamRoom->id);
}

void HomeUiContext::onTeamRoomLeft(int32_t reason) {
    roomReplyReceived = true;
    // isBusy must be asked before teamRoom is dropped. Reason 0 stays silent unless the room was
    // busy; any other reason shows its number.
    const bool showText = reason != 0 || (teamRoom != nullptr && teamRoom->isBusy());
    teamRoom.reset();
    resetRoomBoundState();
    PopupManager* popups = PopupManager::findInstance();
    if (popups != nullptr && roomHomeMode() != nullptr) {
        if (HomeScreenHolder* holder = roomScreenHolder()) {
            holder->resetTeamRoomView();
        }
    }
    if (popups != nullptr) {
        if (Popup* top = popups->getTopPopup(); top != nullptr && top->getPopupKind() == 24) {
            top->close();
        }
        if (showText) {
            popups->showFloatingText(String::format("You left the team (%d)", reason));
        }
    }
}

void HomeUiContext::onTeamNotice(int32_t value, int32_t code) {
    roomReplyReceived = true;
    debugLog(String::format("team notice: subject %d, result %d", value, code).c_str());
    // Result 0 needs no text or follow-up, but it has already counted as a server reply, which
    // lets the next queued action ask for a room.
    if (code == 0) {
        return;
    }
    if (PopupManager* popups = PopupManager::findInstance()) {
        if (code == 35) {
            popups->showFloatingText(String("The team is full"));
        } else {
            // The code's text with the value in place of its placeholder.
            popups->showFloatingText(String::format("Team notice %d: %d", code, value));
        }
    }
    if (code >= 40 && code <= 47) {
        clearJoinTarget();
        return;
    }
    if (code == 20 || code == 22 || code == 31 || code == 126) {
        if (teamRoom != nullptr) {
            // The revert comes before showTeamRoom, because the view is given the room as it
            // stands at that moment.
            teamRoom->revertLocalChoice();
            if (HomeScreenHolder* holder = roomScreenHolder()) {
                holder->showTeamRoom(*teamRoom);
            }
        }
    }
}

void HomeUiContext::onTeamSearchStarted(int32_t modeCode, int32_t eventValue) {
    PopupManager* popups = PopupManager::findInstance();
    HomeScreenHolder* holder = roomScreenHolder();
    if (popups != nullptr && isPopupOpen(*popups, 10) && holder != nullptr) {
        holder->resetTeamRoomView();
    }
    if (holder != nullptr) {
        holder->onTeamSearch(eventValue, modeCode);
    }
    if (LazyPanel* panel = getLazyPanelB()) {
        panel->refreshTeamPart();
    }
    rebaselineAnnouncedMembers();
}

void HomeUiContext::onInvitationMessage(int32_t action, TeamInvitation invitation) {
    // Action 1 only queues; processInvitations shows or answers the entry later, when a team popup
    // is allowed. Action 0 withdraws, and other actions are ignored.
    if (action == 1) {
        invitations.push_back(std::move(invitation));
        return;
    }
    if (action != 0) {
        return;
    }
    if (PopupManager* popups = PopupManager::findInstance()) {
        auto* shown = queryPopupInterface<TeamInvitationPopup>(popups->findPopupByType(kInvitationPopupKind));
        if (shown != nullptr && shown->roomId == invitation.roomId) {
            shown->close();
            popups->showFloatingText(invitation.getName() + String(" withdrew the invitation"));
        }
    }
    // The queue is swept as well, since an invitation may still be waiting unseen or be queued
    // twice. With rooms 5-1, 5-2 and 5-1 queued, a withdrawal for 5-1 leaves just 5-2.
    std::erase_if(invitations, [&](const TeamInvitation& queued) { return queued.roomId == invitation.roomId; });
}

bool HomeUiContext::handleMessage(Message& message) {
    auto* catalogue = dynamic_cast<CatalogueMessage*>(&message);
    if (catalogue == nullptr) {
        return false;
    }
    FieldRecord& fields = catalogue->fields();
    // Field numbers are 64 bits wide. Values outside the int32_t range are held at its ends
    // instead of wrapping, so 5000000000 becomes 2147483647.
    auto toInt = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    switch (message.messageType()) {
    case 24124:
        homeRequestCounter = 0;
        onTeamRoomMessage(TeamRoom::fromRecord(fields.record("party")));
        return true;
    case 24125:
        onTeamRoomLeft(toInt(fields.number("reason")));
        return true;
    case 24129:
        homeRequestCounter = 0;
        onTeamNotice(toInt(fields.number("subject")), toInt(fields.number("result")));
        return true;
    case 24130:
        roomReplyReceived = true; // every party handler first marks the context as changed
        onTeamSearchStarted(toInt(fields.number("b")), toInt(fields.number("c")));
        return true;
    case RoomLogEntry::kType:
        // The shown player's stream takes copies first; the room log then takes the entries themselves.
        GroupEntryLists::instance().playerEntries().onEntries(fields);
        onEntriesMessage(fields);
        return true;
    case 24319:
        GroupEntryLists::instance().playerEntries().onEntriesRemoved(fields);
        onRoomEntryRemoved(fields.at("playerId").id, fields.at("entryId").id);
        return true;
    case 24589:
        roomReplyReceived = true;
        onInvitationMessage(toInt(fields.number("kind")), teamInvitationFromRecord(fields.record("invitation")));
        return true;
    default:
        return false;
    }
}

RoomLogEntry::RoomLogEntry(FieldRecord entry) : entry_(std::make_unique<FieldRecord>(std::move(entry))) {}

RoomLogEntry::~RoomLogEntry() = default;

const LongId& RoomLogEntry::entryId() const { return entry_->record("base").at("firstId").id; }

bool HomeUiContext::onEntriesMessage(FieldRecord& fields) {
    // playerHigh and playerLow are compared with the two halves of the room's id, so entries of
    // another stream leave the list untouched and return false.
    if (teamRoom == nullptr || static_cast<int32_t>(fields.number("playerHigh")) != teamRoom->id.high ||
        static_cast<int32_t>(fields.number("playerLow")) != teamRoom->id.low) {
        return false;
    }
    FieldValue& list = fields.at("entries");
    if (roomMessages == nullptr) {
        roomMessages = std::make_unique<std::vector<MessagePtr>>();
    }
    LazyStreamList* shown = nullptr;
    if (roomScreenHolder() != nullptr) {
        if (LazyPanel* panel = getLazyPanelB()) {
            shown = panel->getTeamPart();
        }
    }
    auto* roomChat = dynamic_cast<ChatPanelBase*>(getLazyPanelB());
    // The order matters: both views get the entry before std::move empties it into the log. The
    // log is what a view rebuilt later is given.
    for (FieldRecord& entry : list.records) {
        if (shown != nullptr) {
            shown->addItem(entry);
        }
        if (roomChat != nullptr) {
            roomChat->receiveEntry(entry);
        }
        roomMessages->push_back(MessagePtr(new RoomLogEntry(std::move(entry))));
    }
    // What is left are moved-from records. Clearing them and marking the field absent keeps a
    // later reader of fields from taking them for entries.
    list.records.clear();
    list.present = false;
    return true;
}

void HomeUiContext::onRoomEntryRemoved(const LongId& roomId, const LongId& entryId) {
    if (teamRoom == nullptr || !(teamRoom->id == roomId)) {
        return;
    }
    bool listed = false;
    if (roomMessages != nullptr) {
        for (auto it = roomMessages->begin(); it != roomMessages->end();) {
            auto* entry = dynamic_cast<CatalogueMessage*>(it->get());
            auto* logged = dynamic_cast<const RoomLogEntry*>(it->get());
            // Two forms can match: a RoomLogEntry by its own id, or a message that carries an
            // entryId field. indexOf is asked first, so that at is used only for a field that is
            // there.
            const bool match = (logged != nullptr && logged->entryId() == entryId) ||
                               (entry != nullptr && entry->fields().indexOf("entryId") >= 0 &&
                                entry->fields().at("entryId").id == entryId);
            if (!match) {
                ++it;
                continue;
            }
            if (removedRoomMessages == nullptr) {
                removedRoomMessages = std::make_unique<std::vector<MessagePtr>>();
            }
            // The message is moved to a second list rather than destroyed. erase returns the
            // following position, so the loop must not advance by itself here or it would skip an
            // entry.
            removedRoomMessages->push_back(std::move(*it));
            it = roomMessages->erase(it);
            listed = true;
            debugLog(String::format("room entry %d-%d removed, %d left", entryId.high, entryId.low,
                                    static_cast<int>(roomMessages->size())));
        }
    }
    if (auto* roomChat = dynamic_cast<ChatPanelBase*>(getLazyPanelB()); roomChat != nullptr && roomChat->isBuilt()) {
        roomChat->chatList().removeEntry(entryId);
    }
    if (roomScreenHolder() != nullptr) {
        if (LazyPanel* panel = getLazyPanelB()) {
            if (LazyStreamList* list = panel->getTeamPart()) {
                list->removeItem(entryId, listed);
            }
        }
    }
}

// ---- per frame ----

void HomeUiContext::update(float dt) {
    // The order of the steps counts: queued requests go out first, then the activity report and
    // the leader's choice. The popup steps come last and judge the room and popups as the earlier
    // steps left them.
    if (joinCooldown > 0.0f) {
        joinCooldown -= dt;
    }
    PopupManager* popups = PopupManager::findInstance();
    HomeMode* home = roomHomeMode();
    if (popups != nullptr && home != nullptr && roomPlayerState() != nullptr && teamRoom != nullptr &&
        popups->getTopPopup() == nullptr && teamRoom->kind == 1) {
        // A kind-1 room brings its view back whenever nothing covers the home screen.
        if (HomeScreenHolder* holder = home->controller(); holder != nullptr && !holder->isTeamRoomViewShown()) {
            holder->rebuildTeamRoomView(*teamRoom, roomMessages.get());
        }
    }
    sendQueuedRequests();
    ModeManager* modes = getModeManager();
    if (modes != nullptr && (modes->currentHomeMode() != nullptr || modes->currentBattleMode() != nullptr)) {
        reportActivity();
    }
    followLeaderChoice(dt);
    processInvitations();
    showJoinRequestPopup();
}

void HomeUiContext::sendQueuedRequests() {
    if (pendingInvitees.empty() && pendingExternalInvitees.empty() && !linkSharePending) {
        return;
    }
    // Traced for one invitation without a room: invitePlayer queues the id and sets
    // createRequestPending, the next update sends 14350 and clears the flag, and later updates
    // send nothing for it until message 24124 brings a room. The update after that takes this
    // branch and sends 14370, or 14365 for a contact.
    if (teamRoom != nullptr) {
        createRequestPending = false;
        while (!pendingInvitees.empty()) {
            const LongId id = pendingInvitees.front();
            // Kinds run parallel to the ids, so both fronts must be popped together, or the
            // remaining invitees would take each other's kind. An empty kind queue counts as no
            // contact.
            const bool contact = !pendingInviteeKinds.empty() && pendingInviteeKinds.front() != 0;
            pendingInvitees.pop_front();
            if (!pendingInviteeKinds.empty()) {
                pendingInviteeKinds.pop_front();
            }
            auto message = makeCatalogueMessage(contact ? 14365 : 14370);
            if (message != nullptr) {
                message->fields().setNumber("value1", id.high);
                message->fields().setNumber("value2", id.low);
                message->fields().setNumber("value3", 0);
                if (contact) {
                    message->fields().setNumber("value4", teamRoom->localSlotId);
                }
            }
            roomSend(std::move(message));
        }
        while (!pendingExternalInvitees.empty()) {
            // The platform's invitation carries the room link to the contact.
            const LongId contact = pendingExternalInvitees.front();
            pendingExternalInvitees.pop_front();
            sendPlatformTeamInvite(contact);
        }
        if (linkSharePending) {
            linkSharePending = false;
            shareTeamLink();
        }
        return;
    }
    if (createRequestPending) {
        // No event slot is selected on this home screen: the server picks the room's event.
        auto message = makeCatalogueMessage(14350);
        if (message != nullptr) {
            message->fields().setNumber("entryId", -1);
            message->fields().setNumber("entryKind", -1);
            message->fields().setNumber("requestKind", 0);
            message->fields().setNumber("flag", 0);
        }
        roomSend(std::move(message));
        // The flag goes down while the queues stay filled, which keeps the next frame from asking
        // for a second room.
        createRequestPending = false;
    }
}

// Two reports have different triggers: 14366 carries the activity class and the slot choice when
// either changes, 14361 carries the exact state and is sent only inside a room. The remembered
// values are overwritten only after their comparisons, or no change would be seen.
void HomeUiContext::reportActivity() {
    const int32_t state = getActivityState();
    const int32_t value = readSlotChoice();
    if (activityClass(state) != activityClass(lastActivityState) || value != lastStoredValue) {
        auto message = makeCatalogueMessage(14366);
        if (message != nullptr) {
            message->fields().setNumber("state", activityClass(state));
            message->fields().setNumber("value", value);
        }
        roomSend(std::move(message));
        ++activityClassesSent;
    }
    lastStoredValue = value;
    // lastActivityState moves on without a room too, so 14361 does not repeat an older change on
    // entry. forceActivityReport, raised when the room's record disagrees, is what brings a report
    // then.
    if (state != lastActivityState || forceActivityReport) {
        lastActivityState = state;
        forceActivityReport = false;
        if (teamRoom != nullptr) {
            auto message = makeCatalogueMessage(14361);
            if (message != nullptr) {
                message->fields().setNumber("value", state);
            }
            roomSend(std::move(message));
            ++activityReportsSent;
        }
    }
}

// The wait starts only after a command was accepted, so a choice that could not be followed is
// tried again on the next frame, while an accepted one is not sent again until kFollowWaitSeconds
// have passed.
void HomeUiContext::follow(int32_t slotId, bool check, int32_t value) {
    if (std::any_of(followWaits.begin(), followWaits.end(), [slotId](const FollowWait& w) { return w.slot == slotId; })) {
        return; // the command for this slot has not run yet
    }
    if (followRoomEventChoice(slotId, check, value)) {
        followWaits.push_back({slotId, kFollowWaitSeconds});
        ++leaderChoicesFollowed;
    }
}

void HomeUiContext::followLeaderChoice(float dt) {
    for (FollowWait& wait : followWaits) {
        wait.seconds -= dt;
    }
    std::erase_if(followWaits, [](const FollowWait& w) { return w.seconds <= 0.0f; });
    if (teamRoom == nullptr || PopupManager::findInstance() == nullptr || roomHomeMode() == nullptr) {
        return;
    }
    const PlayerState* player = roomPlayerState();
    const TeamRoom::Member* own = player != nullptr ? teamRoom->findMember(player->playerId) : nullptr;
    if (own != nullptr && own->isLeader) {
        return;
    }
    follow(teamRoom->localSlotId, true, teamRoom->localEventValue);
    // Slots 5 and 6 bring a second slot with them, 2 and 4. These go without the event check, and
    // -1 is a mere filler, because value is read only when check is true.
    if (teamRoom->localSlotId == 5) {
        follow(2, false, -1);
    } else if (teamRoom->localSlotId == 6) {
        follow(4, false, -1);
    }
}

// Shows at most one notice per second. With two newcomers and the timer run out, the first is
// announced at once and noted in announcedMembers, so that the next search finds the second; that
// one waits until noticeTimer has counted down from 1.0.
void HomeUiContext::updateJoinNotices(float dt) {
    noticeTimer -= dt;
    if (noticeTimer > 0.0f) {
        return;
    }
    const TeamRoom::Member* member = findUnannouncedMember();
    if (member == nullptr) {
        return;
    }
    announcedMembers.push_back(member->id);
    roomFloatingText(String::format("%s joined the team", member->name.c_str()), true);
    ++joinNoticesShown;
    noticeTimer = 1.0f;
}

void HomeUiContext::processInvitations() {
    PopupManager* popups = PopupManager::findInstance();
    // While the room is busy the whole queue is worked off in one call, with answer 3 for
    // invitations that get no popup. Otherwise one invitation is taken per call and the rest keep
    // their place.
    if (teamRoom != nullptr && teamRoom->isBusy()) {
        if (canShowTeamPopupNow()) {
            while (!invitations.empty()) {
                TeamInvitation invitation = std::move(invitations.front());
                invitations.pop_front();
                if (invitation.getKind() == TeamInvitation::kSinglePlayerKind && teamRoom->findLeader() != nullptr &&
                    popups != nullptr) {
                    popups->showPopup(std::make_unique<TeamInvitationPopup>(invitation, false), true, false);
                } else {
                    sendInvitationAnswer(3, invitation.roomId);
                }
            }
        }
        if (popups != nullptr) {
            auto* shown = queryPopupInterface<TeamInvitationPopup>(popups->findPopupByType(kInvitationPopupKind));
            // Skipping a popup that is already closing avoids a second answer. One whose inviter
            // has no id is left for the player to decide.
            if (shown != nullptr && !shown->inviterHasNoId && !shown->isClosing()) {
                sendInvitationAnswer(2, shown->roomId);
                shown->close();
            }
        }
        return;
    }
    if (!invitations.empty() && popups != nullptr && canShowTeamPopupNow()) {
        TeamInvitation invitation = std::move(invitations.front());
        invitations.pop_front();
        // The social list is not kept by this client: a team's invitation shows the team layout when the
        // record is not a single player's.
        const bool teamLayout = invitation.getKind() != TeamInvitation::kSinglePlayerKind;
        popups->showPopup(std::make_unique<TeamInvitationPopup>(invitation, teamLayout), true, false);
    }
}

void HomeUiContext::showJoinRequestPopup() {
    if (teamRoom == nullptr || !canShowTeamPopupNow()) {
        return;
    }
    const PlayerState* player = roomPlayerState();
    if (player == nullptr) {
        return; // outside the home the waiting popup that names the addressed member is not built
    }
    // The pointer leads into teamRoom and is used at once, because the next room message replaces
    // that room. The popup copies the ids it needs.
    const TeamJoinRequest* request = teamRoom->findJoinRequest(player->playerId);
    if (request == nullptr) {
        return;
    }
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->showPopup(std::make_unique<TeamJoinRequestPopup>(player->playerId, *request), true, false);
    }
}

// ---- invite actions ----

bool HomeUiContext::invitePlayer(const LongId& player, bool isContact) {
    // True means queued, not sent. Somebody who is already a member, already invited or the
    // current join target is refused silently; a full room shows a text.
    if (teamRoom != nullptr && (teamRoom->findMember(player) != nullptr || teamRoom->findInvite(player) != nullptr)) {
        return false;
    }
    if (joinTarget != nullptr && *joinTarget == player) {
        return false;
    }
    if (teamRoom != nullptr && teamRoom->isFull()) {
        roomFloatingText(String("The team is full"));
        return false;
    }
    pendingInvitees.push_back(player);
    pendingInviteeKinds.push_back(isContact ? 1 : 0);
    // A room is asked for only if the server has replied since the last request, so quick
    // invitations share one room: the first lowers roomReplyReceived and the next ones only join
    // the queue. If a room is already held, sendQueuedRequests drops the request again.
    if (roomReplyReceived) {
        createRequestPending = true;
        roomReplyReceived = false;
    }
    return true;
}

bool HomeUiContext::requestJoin(const LongId& player, const LongId& team, const String& name) {
    // Only one join can be pending: joinTarget blocks further calls until clearJoinTarget runs,
    // for instance on results 40 to 47 or when a room led by someone else arrives.
    if (joinTarget != nullptr || (teamRoom != nullptr && teamRoom->findMember(player) != nullptr)) {
        return false;
    }
    auto message = makeCatalogueMessage(14881);
    if (message != nullptr) {
        message->fields().setId("playerId", player);
        message->fields().setId("groupId", team);
    }
    roomSend(std::move(message));
    joinTarget = std::make_unique<LongId>(player);
    joinTargetName = name;
    if (HomeScreenHolder* holder = roomScreenHolder()) {
        holder->refreshHomeScreen();
    }
    return true;
}

bool HomeUiContext::leaveParty() {
    if (teamRoom == nullptr) {
        return false;
    }
    // The room is kept until message 24125 ends in onTeamRoomLeft; only the join target is dropped
    // at once. The result tells whether the request was queued.
    const bool sent = roomSend(makeCatalogueMessage(14880));
    clearJoinTarget();
    return sent;
}

void HomeUiContext::setInvitedPlayer(const LongId& player, const String& text) {
    invitedPlayer = std::make_unique<LongId>(player);
    invitedText = text;
}

void HomeUiContext::clearInvitedPlayer() {
    invitedPlayer.reset();
    invitedText = String();
    HomeMode* home = runningHomeMode();
    HomeScreenHolder* holder = home != nullptr ? home->controller() : nullptr;
    if (holder != nullptr && holder->homeScreen != nullptr) {
        holder->homeScreen->refreshSelectedEntryAndTeam();
    }
}

bool HomeUiContext::sendRoomRequest(int32_t type, const std::function<void(FieldRecord&)>& fill) {
    auto message = makeCatalogueMessage(type);
    // An empty fill is allowed and leaves the fields as they were made; calling an empty
    // std::function would throw.
    if (message != nullptr && fill) {
        fill(message->fields());
    }
    return roomSend(std::move(message));
}

const TeamRoom::Member* HomeUiContext::ownRoomMember() const {
    const HomeMode* home = runningHomeMode();
    if (teamRoom == nullptr || home == nullptr || home->player() == nullptr) {
        return nullptr;
    }
    return teamRoom->findMember(home->playerId());
}

bool HomeUiContext::inviteExternalContact(const LongId& contact) {
    // Refused while a join is pending or invitations wait to be handled, whereas invitePlayer
    // refuses only the join target itself.
    if (joinTarget != nullptr || !invitations.empty()) {
        return false;
    }
    if (roomReplyReceived) {
        createRequestPending = true;
        roomReplyReceived = false;
    }
    pendingExternalInvitees.push_back(contact);
    return true;
}

bool HomeUiContext::requestLinkShare() {
    if (joinTarget != nullptr || !invitations.empty()) {
        return false;
    }
    if (roomReplyReceived) {
        createRequestPending = true;
        roomReplyReceived = false;
    }
    linkSharePending = true;
    return true;
}

bool HomeUiContext::requestRoomAction(bool allowAlone) {
    // kFull and kBusy show a text; other states besides kFree fail silently, except kAlone when
    // allowAlone permits it. Success only notes the creation request and queues nothing, so the
    // caller has to go on, for example with openRoomWith.
    const RoomActionState state = roomActionState(*this);
    if (state.code == RoomActionState::kFull) {
        roomFloatingText(localizedTextOr("team_room.full", "The team is full"));
        return false;
    }
    if (state.code == RoomActionState::kBusy) {
        roomFloatingText(localizedTextOr("team_room.busy", "Your team is on its way"));
        return false;
    }
    if (state.code != RoomActionState::kFree && !(allowAlone && state.code == RoomActionState::kAlone)) {
        return false;
    }
    if (roomReplyReceived) {
        createRequestPending = true;
        roomReplyReceived = false;
    }
    return true;
}

bool HomeUiContext::requestRoomCreation(int32_t entryId, int32_t entryKind) {
    auto message = makeCatalogueMessage(14350);
    if (message != nullptr) {
        message->fields().setNumber("entryId", entryId);
        message->fields().setNumber("entryKind", entryKind);
        message->fields().setNumber("requestKind", 0);
        message->fields().setNumber("flag", 0);
    }
    return roomSend(std::move(message));
}

bool HomeUiContext::openRoomWith(int32_t a, int32_t b, int32_t c, const LongId& player) {
    // Needs a creation request noted earlier and uses it up. The invitee travels inside the
    // request itself, so the queues are emptied: entries left there would go out as further
    // invitations once the room arrives.
    if (!createRequestPending) {
        return false;
    }
    linkSharePending = false;
    auto message = makeCatalogueMessage(14350);
    if (message != nullptr) {
        message->fields().setNumber("entryId", a);
        message->fields().setNumber("entryKind", b);
        message->fields().setNumber("requestKind", c);
        message->fields().setNumber("flag", 0);
        message->fields().setId("inviteeId", player);
    }
    roomSend(std::move(message));
    createRequestPending = false;
    pendingInvitees.clear();
    pendingInviteeKinds.clear();
    pendingExternalInvitees.clear();
    return true;
}

// ---- small operations ----

void HomeUiContext::rebaselineAnnouncedMembers() {
    announcedMembers.clear();
    if (teamRoom != nullptr) {
        for (const TeamRoom::Member& member : teamRoom->members) {
            announcedMembers.push_back(member.id);
        }
    }
}

void HomeUiContext::clearJoinTarget() {
    joinTarget.reset();
    joinTargetName = String();
    if (HomeScreenHolder* holder = roomScreenHolder()) {
        holder->refreshHomeScreen();
    }
}

// Empties what belongs to one particular room: the panel's team part, the log and the keychain
// entries named by kRoomEntryFormats. The log becomes a new empty vector rather than null, which
// frees the messages it owned; removedRoomMessages is left as it is.
void HomeUiContext::resetRoomBoundState() {
    if (LazyPanel* panel = getLazyPanelB()) {
        panel->resetTeamPart();
        if (LazyStreamList* part = panel->getTeamPart()) {
            part->reset();
        }
    }
    roomMessages = std::make_unique<std::vector<MessagePtr>>();
    for (const char* format : kRoomEntryFormats) {
        deleteKeychainEntry(String::format(format, 2));
    }
}

const TeamRoom::Member* HomeUiContext::findUnannouncedMember() const {
    if (teamRoom == nullptr) {
        return nullptr;
    }
    // Room order decides who is announced first. The returned pointer leads into teamRoom and
    // holds only until the room is replaced or its members change.
    for (const TeamRoom::Member& member : teamRoom->members) {
        if (std::find(announcedMembers.begin(), announcedMembers.end(), member.id) == announcedMembers.end()) {
            return &member;
        }
    }
    return nullptr;
}

std::optional<String> HomeUiContext::teamRoomTag() const {
    if (teamRoom == nullptr) {
        return std::nullopt;
    }
    return tagForId(teamRoom->id);
}

// nullopt can come from a missing builder or from makeTag itself; roomCodeText turns both, and a
// missing room, into an empty string.
std::optional<String> HomeUiContext::tagForId(const LongId& id) const {
    return linkBuilder != nullptr ? linkBuilder->makeTag(id) : std::nullopt;
}

String HomeUiContext::roomCodeText() const { return teamRoomTag().value_or(String()); }

bool HomeUiContext::isSoloRoom(bool battleStatePresent) const {
    if (!battleStatePresent) {
        return false;
    }
    if (memberCount() < 2) {
        return true;
    }
    // Reading teamRoom here relies on memberCount staying below 2 when no room is held. In mode
    // 24, members with id 0-0 do not count: ids 7-1, 0-0 and 0-0 leave one with an id, so the room
    // is solo.
    if (!teamRoom->isMode24()) {
        return false;
    }
    const auto withId = std::count_if(teamRoom->members.begin(), teamRoom->members.end(),
                                      [](const TeamRoom::Member& member) { return !(member.id == LongId{0, 0}); });
    return withId == 1;
}

// ---- free functions ----

int32_t getActivityState() {
    // The first match decides, in the order top popup, draft popup, mode. A top popup with a state
    // of its own therefore wins over the home's 3 and 9, and other popups fall through to the
    // mode.
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return -1;
    }
    if (Popup* top = popups->getTopPopup()) {
        const int kind = top->getPopupKind();
        if (kind == 0 || kind == 92) {
            return 4;
        }
        // Kind 27 counts even when another popup covers it, as do 26 and 102 below, while 39, 28
        // and 67 count only on top. With 28 lying over an open 27 the answer is 10, not 5, because
        // this test comes first.
        if (kind == 39 || kind == 27 || isPopupOpen(*popups, 27)) {
            return 10;
        }
        if (kind == 26 || kind == 102 || isPopupOpen(*popups, 26) || isPopupOpen(*popups, 102)) {
            return 11;
        }
        if (kind == 28) {
            return 5;
        }
        if (kind == 67) {
            return 12;
        }
        if (const auto* indexed = queryPopupInterface<IndexedPopup>(top); indexed != nullptr && indexed->index() == 1) {
            return 13; // the indexed list popup on its second tab
        }
    }
    if (const auto* draft = queryPopupInterface<TeamDraftPopup>(popups->findPopupByType(91))) {
        return isActivityModeB(draft->roomMode()) ? 16 : 15;
    }
    ModeManager* modes = getModeManager();
    if (modes == nullptr) {
        return -1;
    }
    if (modes->currentHomeMode() != nullptr) {
        const LazyPanel* panel = getLazyPanelB();
        return panel != nullptr && panel->isPartShown() && panel->hasActiveRecord() ? 9 : 3;
    }
    if (const Mode* battle = modes->currentBattleMode()) {
        const int32_t state = battle->activityBattleState();
        if (state == 1 || state == 2) {
            return 7;
        }
        return battle->runsOnDevice() ? 8 : 1;
    }
    if (modes->isModeKind(ModeKind::kMapEdit)) {
        return 14;
    }
    return -1;
}

namespace {

// Null without a game or when its session is of another type. The cast works on a pointer, since a
// failed dynamic_cast to a reference would throw.
ClientSession* currentClientSession() {
    GameInstance* game = GameInstance::current();
    return game != nullptr ? dynamic_cast<ClientSession*>(&game->session()) : nullptr;
}

} // namespace

String environmentSettingName(const char* prefix) {
    ClientSession* session = currentClientSession();
    const char* environment = session != nullptr ? LoadingState::getEnvironmentName(session->loading().slotIndex()) : "";
    return String(prefix) + String(environment != nullptr ? environment : "");
}

// Reads the keychain once and then answers from gSlotChoice until resetSlotChoice. Without a
// client session 2 is returned but not cached, because the setting's name depends on the session's
// environment and the real read is still to come.
int32_t readSlotChoice() {
    if (gSlotChoice != -1) {
        return gSlotChoice;
    }
    if (currentClientSession() == nullptr) {
        return 2;
    }
    const String text = readKeychainEntry(environmentSettingName(kSlotChoicePrefix));
    // A decimal number of at most nine digits (anything else counts as no entry).
    const std::string digits(text.c_str());
    int32_t value = 2;
    // Nine digits give at most 999999999, which fits an int32_t; ten could exceed 2147483647. "12"
    // gives 12 and "007" gives 7, while "-1", "3a" and an empty entry leave the default 2.
    if (!digits.empty() && digits.size() <= 9 &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        value = static_cast<int32_t>(std::stol(digits));
    }
    gSlotChoice = value;
    return value;
}

void resetSlotChoice() { gSlotChoice = -1; }

// Takes the first event of the slot's kind and queues a command for it on the home. True only when
// the home accepted the command, which is what lets follow start its wait.
bool followRoomEventChoice(int32_t slotId, bool check, int32_t value) {
    HomeMode* home = roomHomeMode();
    const HomeContext* homeContext = home != nullptr ? home->context() : nullptr;
    const HomeModel* model = homeContext != nullptr ? homeContext->getModel() : nullptr;
    if (home == nullptr || model == nullptr) {
        return false;
    }
    const HomeModelItem* slot = nullptr;
    for (const auto& event : model->events) {
        if (event != nullptr && event->getKind() == slotId) {
            slot = event.get();
            break;
        }
    }
    // The event must exist, have stock left and a state of at most 1. With check on, its event id
    // must also equal value, so a slot that holds a different event here is not touched.
    if (slot == nullptr || (check && slot->getEventId() != value) || slot->getStock() <= 0 || slot->getState() > 1) {
        return false;
    }
    auto command = std::make_unique<SetEventStateCommand>();
    command->setInt(0, slotId);
    command->setInt(1, 2);
    if (!home->addCommand(std::move(command))) {
        return false;
    }
    roomFloatingText(String("Following the team leader's event"), true);
    return true;
}

// Lists the exceptions, so a kind not named here, even an unknown one, counts as a team event.
bool isTeamEventKind(int32_t kind) {
    return !(kind == 6 || kind == 7 || kind == 14 || kind == 15 || kind == 24 || kind == 28);
}

bool canShowTeamPopupNow() {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return false;
    }
    Popup* top = popups->getTopPopup();
    // Outside the home, popup kind 28 must be on top. In the home an empty screen or kind 40, 32
    // or 66 on top will do, but an open kind 91 forbids a team popup wherever it lies in the
    // stack.
    if (roomHomeMode() == nullptr) {
        return top != nullptr && top->getPopupKind() == 28;
    }
    if (isPopupOpen(*popups, 91)) {
        return false;
    }
    if (top == nullptr) {
        return true;
    }
    const int kind = top->getPopupKind();
    return kind == 40 || kind == 32 || kind == 66;
}

void registerHomeRoomPopupKinds() {
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    registry.registerOpenedKind<TeamInvitationPopup>(HomeUiContext::kInvitationPopupKind, "room_invitation");
    registry.registerOpenedKind<TeamJoinRequestPopup>(HomeUiContext::kJoinRequestPopupKind, "room_join_request");
}

} // namespace ql
