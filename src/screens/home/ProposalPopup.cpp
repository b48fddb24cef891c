/*
 * Builds a popup in which the leader of the held team room can take a member's proposal. The
 * constructor copies the proposal and calls buildContent(), which checks the leadership, resolves
 * the proposal to a table row or a home entry and puts an entry button for it in the clip. Taking
 * presses that button; the choice comes back through onEntryButtonChosen() to chooseEntry(), which
 * uses either the entry or its companion. A failed build still leaves a constructed popup, one
 * that has already called close() on itself.
 */
#include "screens/home/ProposalPopup.h"

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "app/HomeUiContext.h"
#include "app/TeamRoom.h"
#include "core/LocalizedText.h"
#include "data/DataTables.h"
#include "data/rows/CellRowsGroup1.h"
#include "data/rows/Table15Data.h"
#include "home/HomeModel.h"
#include "screens/SampleScreenClips.h"
#include "ui/Panel.h"
#include "ui/PopupKinds.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

namespace {

using T = ScreenChildType;

// Pairs each role with the name of the clip's child; the code asks for children by role through
// proposalPopupName(), so a child renamed in the layout needs changing only here.
constexpr ScreenChildName kProposalPopupChildren[] = {
    {kProposalPopupContent, "content", 0, -1, true, T::kPlace},
    {kProposalPopupDialog, "ok_btn", 0, -1, true, T::kButton},
    {kProposalPopupText, "text", 0, -1, true, T::kText},
    {kProposalPopupTake, "take_btn", 0, -1, true, T::kButton},
    {kProposalPopupCancel, "cancel_btn", 0, -1, true, T::kButton},
    {kProposalPopupPlace, "entry_place", 0, -1, true, T::kText},
};

constexpr const char kTextKey[] = "proposal_popup.text";
constexpr const char kTakeKey[] = "proposal_popup.take";
constexpr const char kCancelKey[] = "proposal_popup.cancel";
constexpr int32_t kDuoMode = 9;

// Called while the Popup base is being initialised, so the sample clips are registered before the
// base receives the file name.
String clipFile() {
    registerSampleScreenClips();
    return String(proposal_popup::kClipFile);
}

const TeamRoom* heldRoom() {
    const HomeUiContext* context = HomeUiContext::findInstance();
    return context != nullptr ? context->teamRoom.get() : nullptr;
}

// False also without a running home or when the player is not among the room's members.
bool playerLeads(const TeamRoom& room) {
    const HomeMode* home = runningHomeMode();
    const TeamRoom::Member* own = home != nullptr ? room.findMember(home->playerId()) : nullptr;
    return own != nullptr && own->isLeader;
}

// For these kinds buildContent() skips the GlobalId comparison, but the home must still have an
// entry of the kind; the row handed to the button may then be null.
bool needsNoRow(int32_t kind) {
    return kind == 12 || kind == 13 || kind == 14 || kind == 15 || kind == 17 || kind == 18;
}

// The cast gives null for an id that finds no row, so callers have one null test for every bad id.
const Table15Data* locationRowOf(int32_t globalId) {
    return dynamic_cast<const Table15Data*>(DataTables::getRowByGlobalIdOfTable(globalId, 15));
}

} // namespace

const ScreenLayoutNames& proposalPopupNames() {
    static const ScreenLayoutNames names{"proposal_popup", proposal_popup::kClipFile, proposal_popup::kExport, nullptr,
                                         kProposalPopupChildren};
    return names;
}

const char* proposalPopupName(int role) { return proposalPopupNames().nameOf(role); }

// A proposal with no row, or with a row of another type, counts as an entry proposal, because the
// cast then gives null.
bool isRowProposal(const RoomProposal& proposal) {
    const auto* row = dynamic_cast<const Table40Data*>(proposal.proposalRow);
    return row != nullptr && row->getKind() == 4;
}

ProposalPopup::ProposalPopup(const RoomProposal& proposal)
    : Popup(kKind, clipFile(), String(proposal_popup::kExport), PanelLook()), proposal_(proposal) {
    buildContent(proposal_.entryKind, proposal_.rowGlobalId, isRowProposal(proposal_));
}

// The clip holds the button by plain pointer while button_ owns it, and members are destroyed
// before the base. Taking the button out here ends that link while both objects still exist.
ProposalPopup::~ProposalPopup() {
    if (button_ != nullptr) {
        button_->removeFromParent();
    }
}

// Never null, even when the proposal could not be shown; entryButton() is null in that case.
std::unique_ptr<Popup> ProposalPopup::create(const RoomProposal& proposal) {
    return std::make_unique<ProposalPopup>(proposal);
}

bool ProposalPopup::buildContent(int32_t kind, int32_t rowGlobalId, bool byRow) {
    const TeamRoom* room = heldRoom();
    // Checked before any content is made. This exit closes without a floating text; the text
    // further down is only for a proposal that cannot be used.
    if (room == nullptr || !playerLeads(*room)) {
        close();
        return false;
    }
    resourceName_.acquire(String(proposal_popup::kResourceFile));
    addLabelledButton(proposalPopupName(kProposalPopupDialog), String());
    if (TextField* text = getClip() != nullptr ? getClip()->findTextField(proposalPopupName(kProposalPopupText)) : nullptr) {
        text->setText(localizedTextOr(kTextKey, "A member proposes this battle"));
    }
    addButtonWithIdAndLabel(proposalPopupName(kProposalPopupTake), proposal_popup::kTakeId, String(kTakeKey));
    addButtonWithIdAndLabel(proposalPopupName(kProposalPopupCancel), proposal_popup::kCancelId, String(kCancelKey));

    const GameData* row = nullptr;
    const ProfileEntry* entry = nullptr;
    bool usable = false;
    // The proposal's form must match the room: a row needs kind 1, an entry kind 0. A row proposal
    // in a kind-0 room meets neither branch, stays unusable and ends at the floating text.
    if (byRow && room->kind == 1) {
        const Table15Data* location = locationRowOf(rowGlobalId);
        row = location;
        usable = location != nullptr && !isRowHidden(location);
    } else if (!byRow && room->kind == 0) {
        entry = findProfileEntryById(kind);
        if (entry != nullptr) {
            row = entry->getRow();
            const Table15Data* companion = findCompanionRow(row, false);
            // Kind 12 passes with any GlobalId, while a kind outside the list passes only if the
            // id is that of the entry's row or of its companion row.
            usable = needsNoRow(kind) ||
                     (row != nullptr && (rowGlobalId == row->getGlobalId() ||
                                         (companion != nullptr && rowGlobalId == companion->getGlobalId())));
        }
    }
    MovieClip* clip = getClip();
    if (usable && clip != nullptr) {
        button_ = EntryButton::create(this, row, entry, room->kind, true, true);
    }
    // One test covers an unusable proposal, a missing clip and a button that could not be created.
    // Past it the clip is known to exist, as the button is made only with one.
    if (button_ == nullptr) {
        if (PopupManager* popups = PopupManager::findInstance()) {
            popups->showFloatingText(localizedTextOr(proposal_popup::kUnusableKey, "This proposal cannot be taken"));
        }
        close();
        return false;
    }
    // Added by plain pointer: button_ stays the owner.
    clip->addChild(button_.get());
    if (TextField* place = clip->findTextField(proposalPopupName(kProposalPopupPlace))) {
        const QuadRect field = place->getBoundsIn(clip);
        const QuadRect own = button_->getBoundsIn(clip);
        // Centres the button on the field by half the difference of the edge sums, its size
        // unchanged. Without the field it stays where it was created.
        button_->setPosition(button_->getX() + (field.left + field.right - own.left - own.right) * 0.5f,
                             button_->getY() + (field.top + field.bottom - own.top - own.bottom) * 0.5f);
    }
    button_->detachInfoButton(clip);
    return true;
}

void ProposalPopup::chooseEntry(EntryButton* button) {
    if (button == nullptr) {
        return;
    }
    // The row is looked up only for a row proposal. One whose mode is 9 uses the companion, one
    // with another mode or no row uses the entry, and an entry proposal always uses the companion.
    // lastUse_ is written before the call, so it is already set if the use closes the popup
    // through afterEntryUsed().
    const Table15Data* location = isRowProposal(proposal_) ? locationRowOf(proposal_.rowGlobalId) : nullptr;
    if (isRowProposal(proposal_) && (location == nullptr || location->getReferencedTable48Int() != kDuoMode)) {
        lastUse_ = 1;
        button->useEntry();
    } else {
        lastUse_ = 2;
        button->useCompanion();
    }
}

// The button argument is not read, which lets onCloseButton() pass null. close() may be reached
// twice for one take, from afterEntryUsed() and from the end of this method.
void ProposalPopup::onActionButton(Button*, int id) {
    if (id == proposal_popup::kTakeId) {
        if (PopupManager* popups = PopupManager::findInstance()) {
            if (Popup* log = popups->findPopupByType(proposal_popup::kRoomLogKind)) {
                log->close();
            }
        }
        if (button_ != nullptr) {
            button_->press();
        }
    }
    close();
}

// Id 0 is not the take id, so this only closes the popup.
void ProposalPopup::onCloseButton(Button&) { onActionButton(nullptr, 0); }

void registerProposalPopupKind() {
    PopupKindRegistry::instance().registerOpenedKind<ProposalPopup>(ProposalPopup::kKind, String("proposal_popup"));
}

} // namespace ql
