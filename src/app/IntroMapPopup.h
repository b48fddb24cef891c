#pragma once

#include <cstdint>
#include <memory>

#include "core/String.h"
#include "ui/Popup.h"
#include "ui/DisplayObject.h"

// The map information popup (kind 41) as the team draft's intro drives it, and the room panel the intro
// builds. The popup itself is the battle view's (MapInfoPopup); the client installs the maker that builds
// one for a room's arena row (setIntroMapPopupMaker), so the draft in app reaches it through this
// interface. Main thread only.

namespace ql {

class GameData;
class TextField;

class IntroMapPopup {
public:
    static constexpr int kKind = 41;
    static constexpr PopupInterfaceTag kPopupInterface{"intro_map"};
    virtual ~IntroMapPopup() = default;
    virtual void setIntroMode(bool flag) = 0;
    // The opening animation has run.
    virtual bool isOpeningDone() const = 0;
    // The intro's end draws near: the popup's two closing animations play.
    virtual void playClosingAnimations() = 0;
    // The seconds left of the team room's phase, shown in the countdown area of the popup's content
    // (below 0: the area hides). The draft keeps it in step while the popup is on top.
    virtual void setCountdown(int32_t seconds) = 0;
};

// Builds the map information popup for an arena row, in intro mode (null when it cannot).
using IntroMapPopupMaker = std::unique_ptr<Popup> (*)(const GameData* mapRow);
void setIntroMapPopupMaker(IntroMapPopupMaker maker);
IntroMapPopupMaker introMapPopupMaker();

// Builds the view of an arena row's map, width x height pixels with its top left corner at its origin
// (null when the row has no map to show). The room-found popup shows it in place of its map view; the
// client installs the battle view's maker.
using RoomMapViewMaker = std::unique_ptr<DisplayObject> (*)(const GameData* mapRow, float width, float height);
void setRoomMapViewMaker(RoomMapViewMaker maker);
RoomMapViewMaker roomMapViewMaker();

// The panel that shows the room's map beside the draft: the arena's name, and the time it has been shown.
class RoomPanel final : public Sprite {
public:
    explicit RoomPanel(const GameData* mapRow);
    ~RoomPanel() override;
    void advance(float dt) { shownSeconds_ += dt > 0.0f ? dt : 0.0f; }
    const GameData* mapRow() const { return mapRow_; }
    float shownSeconds() const { return shownSeconds_; }
    const String& mapName() const { return mapName_; }

private:
    const GameData* mapRow_ = nullptr;
    String mapName_;
    std::unique_ptr<TextField> nameField_;
    float shownSeconds_ = 0.0f;
};

} // namespace ql
