#pragma once

#include <memory>

#include "app/ResourceFileSet.h"
#include "screens/ScreenNames.h"
#include "screens/home/EntryButton.h"
#include "ui/Popup.h"

// The popup of kind 68 that shows the home screen's selected entry in an entry button, with a button that
// closes it and one that asks the server to start the entry (14199 with the waiting popup of kind 67). Its
// texts differ while a room is held. It follows the selection: a new selection is shown, none (or an open
// matchmaking wait, kind 0) closes it. Registered by installHomeLayoutScreen; made for the running home
// screen's selection. Main thread only.

namespace ql {

class ProfileEntry;

enum EntryPopupRole : int {
    kEntryPopupContent,
    kEntryPopupClose,
    kEntryPopupTitle,
    kEntryPopupStart,
    kEntryPopupCancel,
    kEntryPopupText,
    kEntryPopupDetail,
    kEntryPopupPlace,
    kEntryPopupInfo,
    kEntryPopupRoleCount
};

namespace entry_popup {
inline constexpr const char kClipFile[] = "builtin/entry_popup.qc";
inline constexpr const char kExport[] = "entry_popup";
// The art file the popup holds while it lives.
inline constexpr const char kResourceFile[] = "clips/entry_art.qc";
inline constexpr int kCancelId = 0;
inline constexpr int kStartId = 1;
inline constexpr int kWaitKind = 67;
inline constexpr int32_t kStartType = 14199;
// The mode the info button opens the home's entry list in.
inline constexpr int kInfoListMode = 3;
} // namespace entry_popup

const ScreenLayoutNames& entryPopupNames();
const char* entryPopupName(int role);

class EntryPopup final : public Popup, public EntryButtonOwner {
public:
    static constexpr int kKind = 68;

    explicit EntryPopup(const ProfileEntry* entry);
    ~EntryPopup() override;
    // The popup for the running home screen's selected entry.
    static std::unique_ptr<Popup> create(const ProfileEntry* entry);

    // The entry button anew for the entry, centred on the place text field, the popup its listener and its
    // info child hidden.
    void setEntry(const ProfileEntry* entry);
    // The home screen's selected entry shown; without one the button goes and the popup closes.
    void refreshEntry();
    // A refresh of the home's views shows the selected entry anew.
    void refresh() override { refreshEntry(); }
    EntryButton* entryButton() const { return button_.get(); }
    const String& resourceName() const { return resourceName_.name(); }
    // The start refusal last shown (its key; empty: none).
    const char* lastRefusal() const { return lastRefusal_; }

    void update(float dt) override;
    // The info button opens the home's entry list for the selected entry (mode 3); the others are the
    // popup's.
    void onButtonPressed(Button& button) override;
    void onActionButton(Button* button, int id) override;
    Button* infoButton() const { return info_; }

    // The entry button's owner side: every handler without effect, every query at its default.
    void onEntryButtonChosen(EntryButton*) override {}
    void afterEntryUsed() override {}

private:
    std::unique_ptr<EntryButton> button_;
    HeldName resourceName_; // the art file, released with the popup
    Button* info_ = nullptr; // on the popup's clip
    const char* lastRefusal_ = "";
};

// Registers kind 68 (installHomeLayoutScreen).
void registerEntryPopupKind();

} // namespace ql
