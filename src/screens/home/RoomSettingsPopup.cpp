/*
 * Builds the settings popup on its clip, copies a room's state into it and turns presses into an
 * option flip or a confirmation. The constructor makes the controls, setRoom fills them, presses
 * change the options' own flags, and confirm sends what choice() gathers from those flags.
 * selected_ shows the room as it was taken over and does not follow the presses. The settings and
 * modifier ids are copies, while the row is a borrowed pointer.
 */
#include "screens/home/RoomSettingsPopup.h"

#include "app/HomeMode.h"
#include "app/HomeScreen.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeShortcuts.h"
#include "app/ModeManager.h"
#include "core/LocalizedText.h"
#include "screens/SampleScreenClips.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"

namespace ql {

namespace rsp = room_settings_popup;

namespace {

using T = ScreenChildType;

// An option's two frames: selected, not selected.
constexpr ScreenChildLabels kOptionLabels{"selected", "unselected"};

constexpr ScreenChildName kRoomSettingsChildren[] = {
    {kRoomSettingsContent, "content", 0, -1, true, T::kPlace},
    {kRoomSettingsTitle, "title", 0, -1, true, T::kText},
    {kRoomSettingsConfirm, "confirm_btn", 0, -1, true, T::kButton},
    {kRoomSettingsModeControl, "mode_ctrl", 0, -1, true, T::kButton},
    {kRoomSettingsSpecialA, "special_a", 0, -1, true, T::kButton},
    {kRoomSettingsSpecialB, "special_b", 0, -1, true, T::kButton},
    {kRoomSettingsOption1, "option_1", 0, -1, true, T::kButton, kOptionLabels},
    {kRoomSettingsOption2, "option_2", 0, -1, true, T::kButton, kOptionLabels},
    {kRoomSettingsOption3, "option_3", 0, -1, true, T::kButton, kOptionLabels},
    {kRoomSettingsOption4, "option_4", 0, -1, true, T::kButton, kOptionLabels},
};

constexpr const char kTitleKey[] = "room_settings.title";
constexpr const char kConfirmKey[] = "room_settings.confirm";

// Called while the base class's arguments are worked out, so the sample clips are registered
// before Popup gets the file name.
String clipFile() {
    registerSampleScreenClips();
    return String(rsp::kClipFile);
}

bool inMapEditor() {
    const ModeManager* modes = getModeManager();
    return modes != nullptr && modes->currentMapEditMode() != nullptr;
}

void setControl(Button* control, bool on) {
    if (control != nullptr) {
        control->setEnabled(on);
        control->setInteractive(on);
    }
}

} // namespace

const ScreenLayoutNames& roomSettingsPopupNames() {
    static const ScreenLayoutNames names{"room_settings_popup", rsp::kClipFile, rsp::kExport, nullptr,
                                         kRoomSettingsChildren};
    return names;
}

const char* roomSettingsPopupName(int role) { return roomSettingsPopupNames().nameOf(role); }

void RoomSettingsOption::setSelected(bool on) {
    if (modifierId < 0) {
        return;
    }
    // Stored even when the option has no button or clip, so choice() still reports it.
    selected = on;
    if (MovieClip* face = button != nullptr ? button->clip() : nullptr) {
        face->gotoAndStop(on ? 0 : 1);
    }
}

RoomSettingsPopup::RoomSettingsPopup() : Popup(kKind, clipFile(), String(rsp::kExport), PanelLook()) {
    setTitle(String(kTitleKey));
    addButtonWithIdAndLabel(roomSettingsPopupName(kRoomSettingsConfirm), rsp::kConfirmId, String(kConfirmKey));
    // Id -1 is neither the confirm id nor an option's: onActionButton works out index -1 - 10 =
    // -11 and does nothing for these three controls.
    modeControl_ = addButtonWithId(roomSettingsPopupName(kRoomSettingsModeControl), -1);
    specialA_ = addButtonWithId(roomSettingsPopupName(kRoomSettingsSpecialA), -1);
    specialB_ = addButtonWithId(roomSettingsPopupName(kRoomSettingsSpecialB), -1);
    for (int i = 0; i < rsp::kOptionCount; ++i) {
        RoomSettingsOption& option = options_[static_cast<size_t>(i)];
        // The modifier ids count from 1 and the button ids from 10: option_3 has index 2, modifier
        // id 3 and button id 12. The name lookup adds the index to the first option's role, so the
        // four option roles must stay consecutive.
        option.modifierId = i + 1;
        option.button = addButtonWithId(roomSettingsPopupName(kRoomSettingsOption1 + i), rsp::kFirstOptionId + i);
        option.setSelected(false);
    }
}

Button* RoomSettingsPopup::control(int role) const {
    switch (role) {
    case kRoomSettingsModeControl: return modeControl_;
    case kRoomSettingsSpecialA: return specialA_;
    case kRoomSettingsSpecialB: return specialB_;
    default: return nullptr;
    }
}

void RoomSettingsPopup::setSpecialType(bool special) {
    // Also goes out through choice() as useSecondValue, besides switching the two controls.
    special_ = special;
    setControl(specialA_, special);
    setControl(specialB_, special);
}

void RoomSettingsPopup::setRoom(const TeamRoom* room) {
    if (room == nullptr) {
        return;
    }
    if (room->isMode24()) {
        setControl(modeControl_, false);
    }
    const bool special = room->specialType >= 30 && room->specialType <= 32;
    setSpecialType(special);
    if (special) {
        selectedSpecialType_ = room->specialType;
    }
    settings_.reset();
    // A copy, so choice() can point at it without depending on the room's own settings object.
    if (room->settings != nullptr) {
        settings_ = *room->settings;
    }
    selected_.clear();
    current_.clear();
    // A list that is present wins even when it is empty or holds only zeros; the settings' code is
    // not asked then. {0, 3, 0} gives {3}.
    if (room->modifierIds != nullptr) {
        for (int32_t id : *room->modifierIds) {
            if (id != 0) {
                selected_.insert(id);
                current_.push_back(id);
            }
        }
    } else if (settings_.has_value()) {
        // A null result leaves both collections empty, so no option is marked.
        if (std::unique_ptr<std::vector<int32_t>> ids = parseModifierIds(settings_->getCode())) {
            selected_.insert(ids->begin(), ids->end());
            current_ = *ids;
        }
    }
    // An id above 4 marks no option but stays in current_, and for a room with settings the
    // confirmation sends it along as long as some option is selected.
    for (RoomSettingsOption& option : options_) {
        option.setSelected(selected_.count(option.modifierId) != 0);
    }
    row_ = room->modeRow;
}

RoomSettingsChoice RoomSettingsPopup::choice() const {
    RoomSettingsChoice made;
    made.currentModifiers = current_;
    made.row = row_;
    // Points into this popup: the choice must not be used after the popup is gone or after another
    // setRoom().
    made.settings = settings_.has_value() ? &*settings_ : nullptr;
    for (const RoomSettingsOption& option : options_) {
        if (option.modifierId >= 0) {
            made.toggles.push_back({option.modifierId, option.selected});
        }
    }
    made.firstValue = selectedSpecialType_;
    made.secondValue = 0;
    made.useSecondValue = special_;
    return made;
}

int RoomSettingsPopup::confirm() {
    RoomSettingsChoice made = choice();
    const int sent = confirmRoomSettings(made);
    // The confirmation edited the list inside the choice, so it is taken back here; a second
    // confirm then starts from the edited list.
    current_ = made.currentModifiers;
    return sent;
}

void RoomSettingsPopup::onActionButton(Button*, int id) {
    if (id == rsp::kConfirmId) {
        if (inMapEditor()) {
            return;
        }
        confirm();
        HomeMode* home = runningHomeMode();
        HomeScreenHolder* holder = home != nullptr ? home->controller() : nullptr;
        // The messages have been handed on by now; a missing home mode, controller or screen only
        // skips the pending mark, and the popup still closes.
        if (holder != nullptr && holder->homeScreen != nullptr) {
            holder->homeScreen->markRoomSettingsPending();
        }
        close();
        return;
    }
    const int index = id - rsp::kFirstOptionId;
    if (index >= 0 && index < rsp::kOptionCount) {
        RoomSettingsOption& option = options_[static_cast<size_t>(index)];
        option.setSelected(!option.selected);
    }
}

} // namespace ql
