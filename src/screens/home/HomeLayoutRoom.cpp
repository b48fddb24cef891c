// The home screen's room view: made when the player is in a room, told of every new room state, and let go
// through the screen's deferred deletes when the room ends.
#include "screens/home/HomeLayoutScreen.h"

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "app/HomeUiContext.h"
#include "app/TeamRoom.h"
#include "core/Log.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "screens/home/HomeButtonRules.h"
#include "screens/home/HomeLayoutNames.h"
#include "screens/home/HomePanelSet.h"
#include "screens/home/RoomView.h"
#include "ui/MovieClip.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

const TeamRoom* heldRoom() {
    const HomeUiContext* context = HomeUiContext::findInstance();
    return context != nullptr ? context->teamRoom.get() : nullptr;
}

String describeRoomView(const RoomView& view, const TeamRoom& room) {
    static const char* const kLayouts[] = {"no slots", "free for all", "duos", "two teams"};
    return String::format("room view: room %s, kind %d, mode %d, %d slot(s) (%s), %d modifier icon(s)",
                          formatLongId(room.id).c_str(), room.kind, room.modeId(),
                          static_cast<int>(view.slots().size()), kLayouts[static_cast<int>(view.layout())],
                          static_cast<int>(view.modifierIcons().size()));
}

// The room settings' request: 12110 about the player.
constexpr int32_t kRoomSettingsRequestType = 12110;

void sendRoomSettingsRequest(const LongId& player) {
    MessageManager* messages = MessageManager::global();
    auto request = messages != nullptr ? makeCatalogueMessage(kRoomSettingsRequestType) : nullptr;
    if (request == nullptr) {
        return;
    }
    request->fields().setId("playerId", player);
    messages->sendMessage(MessagePtr(request.release()));
}

} // namespace

void HomeLayoutScreen::enterRoom(const TeamRoom& room, int32_t messages) {
    HomeScreen::enterRoom(room, messages);
    if (roomView_ != nullptr) {
        deferDelete(std::move(roomView_));
    }
    // Reads the held room when the context holds the one shown (a test's room stands alone).
    RoomView::RoomSource source;
    if (heldRoom() == &room) {
        source = heldRoom;
    }
    roomView_ = RoomView::create(room, std::move(source));
    Sprite* parent = part(kHomeRoomPart);
    (parent != nullptr ? parent : static_cast<Sprite*>(this))->addChild(roomView_.get());
    debugLog(describeRoomView(*roomView_, room).c_str());
    // The room's settings are asked for once per screen, by the room's leader.
    const HomeMode* home = runningHomeMode();
    const TeamRoom::Member* own = home != nullptr ? findOwnRoomMember(&room, home->playerId()) : nullptr;
    if (!roomSettingsRequested_ && own != nullptr && own->isLeader) {
        roomSettingsRequested_ = true;
        sendRoomSettingsRequest(home->playerId());
    }
    refreshEntryAndTeam();
}

void HomeLayoutScreen::onRoomUpdated(const TeamRoom& room) {
    if (roomView_ == nullptr) {
        enterRoom(room, 0);
        return;
    }
    HomeScreen::onRoomUpdated(room);
    // A room whose layout changed is shown on a new view; the layout is fixed at construction.
    if (RoomView::layoutFor(room) != roomView_->layout()) {
        enterRoom(room, roomView.messages);
        return;
    }
    roomView_->setRoom(room);
}

void HomeLayoutScreen::leaveRoom() {
    HomeScreen::leaveRoom();
    if (roomView_ != nullptr) {
        deferDelete(std::move(roomView_));
    }
    computeHintStep();
    refreshSelectedEntry();
    // The solo panel of the first stages takes the room view's place here once it exists.
    if (PopupManager* popups = PopupManager::findInstance()) {
        if (Popup* top = popups->getTopPopup(); top != nullptr && top->getKind() == kEntryListKind) {
            top->refresh();
        }
    }
}

void HomeLayoutScreen::refreshEntryAndTeam() {
    refreshSelectedEntry();
    refreshTeam(false);
}

void HomeLayoutScreen::refreshAndLeaveRoom() {
    refreshSelectedEntry();
    refreshTeam(false);
    leaveRoom();
}

void HomeLayoutScreen::leaveRoomUnlessInRoom() {
    if (roomView_ == nullptr) {
        leaveRoom();
    }
}

void HomeLayoutScreen::updateRoomView(float dt) {
    if (roomView_ != nullptr) {
        roomView_->update(dt);
    }
}

void HomeLayoutScreen::closeRoomOverlays() {
    if (roomView_ != nullptr) {
        roomView_->memberMenu().close();
    }
}

} // namespace ql
