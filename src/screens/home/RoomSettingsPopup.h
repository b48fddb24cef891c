#pragma once

#include <array>
#include <memory>
#include <optional>
#include <set>

#include "app/TeamRoom.h"
#include "screens/ScreenNames.h"
#include "screens/home/RoomSettingsChoice.h"
#include "ui/Popup.h"

// The room settings popup (kind 99) the room view's settings button opens for the held room: a toggle per
// modifier option (its clip at frame 0 while selected, 1 while not), the mode control (off in mode 24), the
// two controls of the special types 30 to 32, and a confirm button that tells the server the choice
// (12110 for the room's settings, else 14363 and 14362), marks the room view's settings pending and closes
// the popup; in the map editor the confirm button does nothing. Main thread only.

namespace ql {

class Button;

enum RoomSettingsPopupRole : int {
    kRoomSettingsContent,
    kRoomSettingsTitle,
    kRoomSettingsConfirm,
    kRoomSettingsModeControl,
    kRoomSettingsSpecialA,
    kRoomSettingsSpecialB,
    kRoomSettingsOption1,
    kRoomSettingsOption2,
    kRoomSettingsOption3,
    kRoomSettingsOption4,
    kRoomSettingsRoleCount
};

namespace room_settings_popup {
inline constexpr const char kClipFile[] = "builtin/room_settings_popup.qc";
inline constexpr const char kExport[] = "room_settings_popup";
inline constexpr int kOptionCount = 4;
inline constexpr int kConfirmId = 1;
// The option buttons' ids: the first option's, then one more each.
inline constexpr int kFirstOptionId = 10;
inline constexpr int32_t kFirstSpecialType = 30;
} // namespace room_settings_popup

const ScreenLayoutNames& roomSettingsPopupNames();
const char* roomSettingsPopupName(int role);

// One modifier option: its id (negative: none, left as it is) and whether it is selected, on its button.
struct RoomSettingsOption {
    int32_t modifierId = -1;
    bool selected = false;
    Button* button = nullptr; // on the popup's clip

    // Selected or not; the button's clip stops at frame 0 when selected, 1 when not. Nothing for an option
    // without a modifier id.
    void setSelected(bool on);
};

class RoomSettingsPopup final : public Popup {
public:
    static constexpr int kKind = 99;

    // The title, the options (modifier ids 1 to 4) and the controls; the selected special type starts at 30.
    RoomSettingsPopup();

    // Takes the room's state (nothing for a null room): in mode 24 the mode control is off; the special type
    // of the special rooms (30 to 32); a copy of the room's settings; the selected modifiers (the room's
    // non-zero modifier ids, else those of its settings' code, else none) marked on the options; its row.
    void setRoom(const TeamRoom* room);
    // The two special controls take touches only while special (and are disabled otherwise).
    void setSpecialType(bool special);
    // Tells the server the choice (see RoomSettingsChoice.h); the number of messages handed over.
    int confirm();

    // The confirm button (not in the map editor) and the option toggles.
    void onActionButton(Button* button, int id) override;

    const RoomSettingsOption& option(int i) const { return options_[static_cast<size_t>(i)]; }
    const std::set<int32_t>& selectedIds() const { return selected_; }
    bool isSpecial() const { return special_; }
    int32_t selectedSpecialType() const { return selectedSpecialType_; }
    const std::optional<RoomSettings>& settings() const { return settings_; }
    const GameData* row() const { return row_; }
    Button* control(int role) const;
    // What the confirmation would send now.
    RoomSettingsChoice choice() const;

private:
    std::array<RoomSettingsOption, room_settings_popup::kOptionCount> options_{};
    std::set<int32_t> selected_;
    std::vector<int32_t> current_; // the room's modifier list the confirmation edits
    std::optional<RoomSettings> settings_;
    const GameData* row_ = nullptr;
    bool special_ = false;
    int32_t selectedSpecialType_ = room_settings_popup::kFirstSpecialType;
    Button* modeControl_ = nullptr;
    Button* specialA_ = nullptr;
    Button* specialB_ = nullptr;
};

} // namespace ql
