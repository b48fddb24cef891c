/*
 * Holds two maker functions, null until set, and builds the room panel, whose name is empty
 * without a map row.
 */
#include "app/IntroMapPopup.h"

#include "data/GameData.h"
#include "ui/TextField.h"

namespace ql {

namespace {
IntroMapPopupMaker gMaker = nullptr;
RoomMapViewMaker gRoomMapViewMaker = nullptr;
} // namespace

void setRoomMapViewMaker(RoomMapViewMaker maker) { gRoomMapViewMaker = maker; }

RoomMapViewMaker roomMapViewMaker() { return gRoomMapViewMaker; }

void setIntroMapPopupMaker(IntroMapPopupMaker maker) { gMaker = maker; }

IntroMapPopupMaker introMapPopupMaker() { return gMaker; }

RoomPanel::RoomPanel(const GameData* mapRow) : mapRow_(mapRow) {
    mapName_ = mapRow != nullptr ? mapRow->getNameString() : String();
    nameField_ = std::make_unique<TextField>();
    nameField_->setText(mapName_);
    addChild(nameField_.get());
}

RoomPanel::~RoomPanel() {
    // The panel owns the field, so it is detached before the unique_ptr deletes it.
    if (nameField_ != nullptr) {
        nameField_->removeFromParent();
    }
}

} // namespace ql
