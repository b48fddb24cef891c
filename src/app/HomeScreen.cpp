#include "app/HomeScreen.h"
#include "app/ModelEntryPopups.h"

#include "app/TeamRoom.h"
#include "data/DataTables.h"
#include "data/RewardEntry.h"
#include "home/HomeEntry.h"
#include "home/HomeModel.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"

namespace ql {

// A field's kind decides where it lands. The first field that yields a row wins, while a later
// reward overwrites an earlier one. Item amounts gather in field order, so quads whose b is 2 and
// 5 give {2, 5}.
HomeScreen::DeliveryUnit HomeScreen::deliveryUnitOf(const HomeEntry& entry) {
    DeliveryUnit unit;
    unit.kind = entry.getType();
    unit.amounts[0] = entry.getInt(0);
    unit.amounts[1] = entry.getInt(1);
    for (int i = 0; i < entry.fieldCount(); ++i) {
        switch (entry.fieldKind(i)) {
        case EntryField::kQuads:
            if (const std::vector<IntQuad>* quads = entry.getQuads(i)) {
                for (const IntQuad& quad : *quads) {
                    unit.itemAmounts.push_back(quad.b);
                }
            }
            break;
        case EntryField::kRow:
        case EntryField::kTable8Row:
            if (unit.row == nullptr) {
                unit.row = entry.getRow(i);
            }
            break;
        case EntryField::kOptionalReward:
            if (const RewardEntry* reward = entry.getReward(i)) {
                unit.record[0] = reward->type;
                unit.record[1] = reward->value;
            }
            break;
        default:
            break;
        }
    }
    // Runs after the loop so that a row carried by the entry beats the lookup by id.
    if (unit.kind == 90 && unit.row == nullptr) {
        unit.row = DataTables::findRowByGlobalId(entry.getInt(1));
    }
    return unit;
}

namespace {

HomeScreen::Maker& installedMaker() {
    static HomeScreen::Maker maker = nullptr;
    return maker;
}

} // namespace

// Defaulted here, not in the header, because destroying modelPopups_ needs the full
// ModelPopupWalker type.
HomeScreen::HomeScreen() = default;
HomeScreen::~HomeScreen() = default;

int HomeScreen::showNextModelPopup() {
    if (modelPopupHome_ == nullptr) {
        return 0;
    }
    if (modelPopups_ == nullptr) {
        modelPopups_ = std::make_unique<ModelPopupWalker>();
    }
    return modelPopups_->showNextModelPopup(*modelPopupHome_);
}

DisplayObject* HomeScreen::findSideEntry(int order) const {
    if (order < 0 || order >= 7) {
        return nullptr;
    }
    std::unique_ptr<Sprite>& place = standInSides_[order];
    if (place == nullptr) {
        constexpr float kMargin = 48.0f;
        float width = 0.0f;
        float height = 0.0f;
        PopupManager::usableScreen(width, height);
        place = std::make_unique<Sprite>();
        place->setPosition(width - kMargin, kMargin * 0.5f);
        // Places are made on first ask in a const method: the array is mutable, but joining the
        // display tree needs the cast.
        const_cast<HomeScreen*>(this)->addChild(place.get());
    }
    return place.get();
}

bool HomeScreen::selectedEntryIsNotKind12() const {
    const ProfileEntry* entry = selectedEntry();
    // With nothing selected this is true, while isMapEntrySelected is false.
    return entry == nullptr || entry->getId() != 12;
}

bool HomeScreen::isMapEntrySelected() const {
    const ProfileEntry* entry = selectedEntry();
    return entry != nullptr && entry->getId() >= 20 && entry->getId() <= 29;
}

void HomeScreen::enterRoom(const TeamRoom& room, int32_t messages) {
    roomView.messages = messages;
    ++roomView.rebuilds;
    recordRoom(room);
}

void HomeScreen::onRoomUpdated(const TeamRoom& room) {
    // Leaves roomView.messages as enterRoom set it, since an update brings no message count.
    recordRoom(room);
    ++roomView.shows;
}

void HomeScreen::recordRoom(const TeamRoom& room) {
    roomView.shown = true;
    roomView.roomId = room.id;
    roomView.kind = room.kind;
    roomView.members = static_cast<int32_t>(room.members.size());
    roomView.invites = static_cast<int32_t>(room.invites.size());
}

void HomeScreen::leaveRoom() {
    if (!roomView.shown) {
        return;
    }
    // The fresh record blanks the room's id, kind and sizes; only the three counters are carried
    // over, with resets one higher.
    RoomViewRecord kept;
    kept.shows = roomView.shows;
    kept.rebuilds = roomView.rebuilds;
    kept.resets = roomView.resets + 1;
    roomView = kept;
}

void HomeScreen::setMaker(Maker maker) { installedMaker() = maker; }

HomeScreen::Maker HomeScreen::maker() { return installedMaker(); }

std::unique_ptr<HomeScreen> HomeScreen::make(HomeScreenHolder& holder) {
    if (Maker maker = installedMaker()) {
        if (std::unique_ptr<HomeScreen> screen = maker(holder)) {
            return screen;
        }
    }
    return std::make_unique<HomeScreen>();
}

Sprite* HomeScreen::itemLayer() {
    if (topLayer_ != nullptr) {
        return topLayer_;
    }
    if (MovieClip* clip = getClip()) {
        return clip;
    }
    return this;
}

bool HomeScreen::liftHomeBar(bool lift) {
    if (!lift) {
        // The index is the one buildPanels saved; it is -1 until then.
        return addChildAt(&homeBar_, homeBarIndex_);
    }
    PopupManager* popups = PopupManager::findInstance();
    return popups != nullptr && popups->layer(2).addChild(&homeBar_);
}

} // namespace ql
