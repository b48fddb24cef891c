// The home screen's room view: made when the player is in a room, told of every new room state, and let go
// through the screen's deferred deletes when the room ends; the solo panel takes its place outside a room
// while the player's stage is 1 or less.
#include "screens/home/HomeLayoutScreen.h"

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "app/HomeUiContext.h"
#include "app/TeamRoom.h"
#include "core/Log.h"
#include "net/CatalogueMessage.h"
#include "net/FieldTable.h"
#include "screens/cards/EntryBrowserPopup.h"
#include "screens/home/HomeButtonRules.h"
#include "screens/home/HomeLayoutNames.h"
#include "screens/home/HomePanelSet.h"
#include "screens/home/RoomView.h"
#include "screens/home/SoloPanel.h"
#include "ui/MovieClip.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

String describeRoomView(const RoomView& view, const TeamRoom& room) {
    static const char* const kLayouts[] = {"no slots", "free for all", "duos", "two teams"};
    return String::format("room view: room %s, kind %d, mode %d, %d slot(s) (%s), %d modifier icon(s)",
                          formatLongId(room.id).c_str(), room.kind, room.modeId(),
                          static_cast<int>(view.slots().size()), kLayouts[static_cast<int>(view.layout())],
                          static_cast<int>(view.modifierIcons().size()));
}

} // namespace

const TeamRoom* HomeLayoutScreen::heldRoom() {
    const HomeUiContext* context = HomeUiContext::findInstance();
    return context != nullptr ? context->teamRoom.get() : nullptr;
}

void HomeLayoutScreen::enterRoom(const TeamRoom& room, int32_t messages) {
    HomeScreen::enterRoom(room, messages);
    if (roomView_ != nullptr) {
        deferDelete(std::move(roomView_));
    }
    dropSoloPanel();
    // Reads the held room when the context holds the one shown (a test's room stands alone).
    RoomView::RoomSource source;
    if (heldRoom() == &room) {
        source = heldRoom;
    }
    roomView_ = RoomView::create(room, std::move(source));
    Sprite* parent = part(kHomeRoomPart);
    (parent != nullptr ? parent : static_cast<Sprite*>(this))->addChild(roomView_.get());
    debugLog(describeRoomView(*roomView_, room).c_str());
    // Once per screen, a leader tells the server the settings the room was made with.
    const HomeMode* home = runningHomeMode();
    const TeamRoom::Member* own = home != nullptr ? room.findMember(home->playerId()) : nullptr;
    if (!roomSettingsSent_ && own != nullptr && own->isLeader && room.settings != nullptr) {
        const LongId id = room.settings->id;
        const std::vector<int32_t> values = room.values;
        roomSettingsSent_ = sendCatalogueMessage(12110, [&](FieldRecord& fields) {
            fields.setId("playerId", id);
            if (!values.empty()) {
                fields.at("values").present = true;
                fields.at("values").ints = values;
            }
        });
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
    refreshTeam(false);
}

void HomeLayoutScreen::leaveRoom() {
    HomeScreen::leaveRoom();
    dropRoomViews(); // the selected entry and the team with it
}

void HomeLayoutScreen::dropRoomViews() {
    if (roomView_ != nullptr) {
        deferDelete(std::move(roomView_));
    }
    dropSoloPanel();
    computeHintStep();
    refreshSelectedEntry();
    if (stage() <= 1) {
        soloPanel_ = SoloPanel::create(this);
        addChildAt(soloPanel_.get(), 1);
    }
    // An entry browser on top shows the entries the player has alone again.
    PopupManager* popups = PopupManager::findInstance();
    if (auto* browser = queryPopupInterface<EntryBrowserPopup>(popups != nullptr ? popups->getTopPopup() : nullptr)) {
        browser->rebuild();
    }
}

void HomeLayoutScreen::refreshEntryAndTeam() {
    refreshSelectedEntry(); // the team with it
}

void HomeLayoutScreen::refreshAndLeaveRoom() {
    refreshSelectedEntry(); // the team with it
    leaveRoom();
}


void HomeLayoutScreen::dropSoloPanel() {
    if (soloPanel_ != nullptr) {
        deferDelete(std::move(soloPanel_));
    }
}

void HomeLayoutScreen::refreshEntryWidgets() {
    HomeScreen::refreshEntryWidgets();
    refreshSelectedEntry();
}

void HomeLayoutScreen::updateRoomView(float dt) {
    if (roomView_ != nullptr) {
        roomView_->update(dt);
    }
    if (soloPanel_ != nullptr) {
        soloPanel_->update(dt);
    }
}

void HomeLayoutScreen::closeRoomOverlays() {
    if (roomView_ != nullptr) {
        roomView_->memberMenu().close();
    }
}

} // namespace ql
