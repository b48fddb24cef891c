#pragma once

#include <memory>

#include "app/ResourceFileSet.h"
#include "screens/ScreenNames.h"
#include "screens/home/EntryButton.h"
#include "screens/home/EntryButtonLists.h"
#include "ui/Popup.h"

// The popup of kind 60 that shows what another member of the held room proposed (an entry of the home, or
// a location row in a kind-1 room) on an entry button, for the room's leader to take: its take button
// closes an open room log popup (kind 66) and presses the entry button; every button then closes the
// popup. Without a room led by the player, or when the proposal does not name a usable entry or row, a
// floating text says so and the popup closes itself. Made by its opener for the proposal (kind 60 is
// registered as an opened kind). Main thread only.

namespace ql {

enum ProposalPopupRole : int {
    kProposalPopupContent,
    kProposalPopupDialog,
    kProposalPopupText,
    kProposalPopupTake,
    kProposalPopupCancel,
    kProposalPopupPlace,
    kProposalPopupRoleCount
};

namespace proposal_popup {
inline constexpr const char kClipFile[] = "builtin/proposal_popup.qc";
inline constexpr const char kExport[] = "proposal_popup";
// The art file the popup holds while it lives (the entry popup's).
inline constexpr const char kResourceFile[] = "clips/entry_art.qc";
inline constexpr int kTakeId = 1;
inline constexpr int kCancelId = 2;
inline constexpr int kRoomLogKind = 66;
// The floating text of a proposal that cannot be shown.
inline constexpr const char kUnusableKey[] = "proposal_popup.unusable";
} // namespace proposal_popup

const ScreenLayoutNames& proposalPopupNames();
const char* proposalPopupName(int role);

class ProposalPopup final : public Popup, public EntryButtonOwner {
public:
    static constexpr int kKind = 60;

    explicit ProposalPopup(const RoomProposal& proposal);
    ~ProposalPopup() override;
    static std::unique_ptr<Popup> create(const RoomProposal& proposal);

    // The entry button for the proposal: with a row proposal (byRow) in a kind-1 room the table-15 row of
    // the GlobalId, which must exist and not be hidden; else in a kind-0 room the home's entry of the kind
    // with its row, whose row or companion row must have the GlobalId (the kinds 12, 13, 14, 15, 17 and 18
    // need no row). Only while a room is held whose own member leads it. False (a floating text, the popup
    // closing) when none can be made.
    bool buildContent(int32_t kind, int32_t rowGlobalId, bool byRow);
    // The entry button was chosen: a row proposal whose table-15 row is missing or not of mode 9 uses the
    // entry, any other the companion.
    void chooseEntry(EntryButton* button);

    void onActionButton(Button* button, int id) override;
    // The first dialog button (the clip's close button) is the cancel of id 0.
    void onCloseButton(Button&) override;

    void onEntryButtonChosen(EntryButton* button) override { chooseEntry(button); }
    void afterEntryUsed() override { close(); }

    EntryButton* entryButton() const { return button_.get(); }
    const String& resourceName() const { return resourceName_.name(); }
    const RoomProposal& proposal() const { return proposal_; }
    // How the last choice used the button: 1 the entry, 2 the companion, 0 none yet.
    int lastUse() const { return lastUse_; }

private:
    std::unique_ptr<EntryButton> button_;
    HeldName resourceName_; // the art file, released with the popup
    RoomProposal proposal_;
    int lastUse_ = 0;
};

// Registers kind 60 as made by its opener (installHomeLayoutScreen).
void registerProposalPopupKind();
// A proposal's table-40 row is of kind 4 (a location row is proposed).
bool isRowProposal(const RoomProposal& proposal);

} // namespace ql
