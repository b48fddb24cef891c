/*
 * Runs the player info menu, a scroll list of entries with one shared panel set, and opens the
 * member and row menus of other list screens. openFor selects an entry and opens the panels beside
 * it, a press comes back through onPanelPressed, and update follows the entry each frame until the
 * selection is dropped. The selection lives in selected_, tracked_ and selectedY_, which are set
 * and cleared together. The room panel's visibility and its press both depend on canReachMember.
 */
#include "screens/home/PlayerInfoMenu.h"

#include <algorithm>
#include <cmath>

#include "app/GroupState.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "home/HomeModel.h"
#include "screens/cards/GroupPage.h"
#include "screens/cards/ScrollAreas.h"
#include "screens/home/HomePanelSet.h"
#include "screens/home/ListViewTicks.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ql {

namespace {

constexpr int kRoomPopupKind = 32;
// Key of the home model value that canReachMember reads; only the value 1 blocks, any other lets
// the member through.
constexpr int32_t kRoomsBlockedValue = 84;
// The row menu: the self check and the side by the right edge.
constexpr int kRowMenuChecks = 0x01 | HomePanelSet::kSideByRightEdge;

void showCentredNotice(const char* key, const char* fallback) {
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->showFloatingTextCentred(localizedTextOr(key, fallback));
    }
}

// The per-frame list tick of the menu: its entries have nothing of their own to update and show no
// highlight.
class EntryListTick final : public PanelSetListHost {
public:
    void updateListItems(float) override {}
    bool isItemHighlighted(const DisplayObject&) const override { return false; }
    void onListDragging() override {}
};

} // namespace

bool canReachMember(const LongId& member) {
    const GroupState& group = GroupState::getInstance();
    if (!group.isInGroup() || !group.hasMember(member)) {
        return false;
    }
    // The group checks have passed by here, so without a home model the member counts as
    // reachable.
    const HomeModel* model = currentHomeModel();
    return model == nullptr || model->getIntValue(kRoomsBlockedValue, 0) != 1;
}

bool openMemberRoomPopup() {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return false;
    }
    const Popup* top = popups->getTopPopup();
    if (top != nullptr && top->getKind() == kRoomPopupKind) {
        return false;
    }
    // Set only when a room popup was open beneath another one: that popup is closed first, so two
    // of the kind don't stand on the stack, and its replacement is shown forced.
    bool force = false;
    if (popups->findPopupByType(kRoomPopupKind) != nullptr) {
        popups->closePopupOfKind(kRoomPopupKind);
        force = true;
    }
    // The registry may give no popup; the answer is then false, though a buried room popup has
    // already been closed.
    std::unique_ptr<Popup> popup = PopupKindRegistry::instance().create(kRoomPopupKind);
    return popup != nullptr && popups->showPopup(std::move(popup), false, force);
}

// One axis is enough: 0.4 off in x and 0.9 in y counts as still, 0 in x and 1.0 in y as moving.
bool PlayerInfoEntry::isMoving() const {
    return std::fabs(getX() - targetX_) >= 1.0f || std::fabs(getY() - targetY_) >= 1.0f;
}

PlayerInfoMenu::PlayerInfoMenu(IButtonListener* owner, MovieClip* parentClip, float offset)
    : owner_(owner), parent_(parentClip), offset_(offset) {
    if (parentClip == nullptr) {
        reportError("a player info menu needs its parent clip", true);
    }
    entries_.reserve(kEntryCapacity);
    if (parentClip != nullptr) {
        // The list covers the placeholder (kept hidden behind it); a missing one is reported.
        makeScrollFromNamedPlaceholder(scrolls_, *parentClip, kListPlaceholder);
        parentClip->setInteractive(true);
    }
    // Made even without a parent clip, because the other methods use panelSet_ without a null
    // check. Passing this as listener is what brings panel presses to onButtonPressed.
    panelSet_ = std::make_unique<HomePanelSet>(this, parentClip);
    panelSet_->addPanel(kGroupPanel);
    panelSet_->addPanel(kRoomPanel);
}

// The order matters. The list's content refers to entries owned by entries_, so it is cleared
// before they are deleted; the panels close while the entry they stand beside still exists. The
// view leaves its parent last, just before it is deleted.
PlayerInfoMenu::~PlayerInfoMenu() {
    panelSet_->close();
    ScrollView* scroll = scrolls_.second.get();
    if (scroll != nullptr) {
        scroll->clearContent();
    }
    entries_.clear();
    panelSet_.reset();
    if (scroll != nullptr && scroll->getParent() != nullptr) {
        scroll->removeFromParent();
    }
    scrolls_.second.reset();
    selected_ = nullptr;
    tracked_ = nullptr;
    selectedY_ = kNoY;
    owner_ = nullptr;
    parent_ = nullptr;
}

const String& PlayerInfoMenu::listenerText() const {
    static const String name("player_info_menu");
    return name;
}

void PlayerInfoMenu::openFor(PlayerInfoEntry& entry) {
    if (ignoreMoving_ && entry.isMoving()) {
        return;
    }
    selected_ = &entry;
    tracked_ = &entry;
    selectedY_ = entry.getY();
    // Decided anew at each opening, since the same panel serves every entry and reachability can
    // differ between players.
    if (GameButton* room = panelSet_->getPanel(kRoomPanel)) {
        room->setVisible(canReachMember(entry.player()));
    }
    panelSet_->openForTarget(entry.player(), nullptr, String(), entry, false, true, true, 0.0f,
                             HomePanelSet::kSideByRightEdge, String(), String());
}

void PlayerInfoMenu::onPanelPressed(Button& panel) {
    if (&panel == panelSet_->getPanel(kGroupPanel)) {
        // The target is read from the panel set, so this must come before the reset below closes
        // it.
        openGroupPage(panelSet_->target());
    } else if (&panel == panelSet_->getPanel(kRoomPanel)) {
        // Checked again at the press: the group or the home model's value may have changed since
        // the panel was shown.
        if (selected_ != nullptr && canReachMember(selected_->player())) {
            openMemberRoomPopup();
        } else {
            showCentredNotice(kUnreachableKey, "That player cannot be reached now");
        }
    } else {
        // Leaves without the reset, so a foreign button keeps the panels open and the entry
        // selected.
        return;
    }
    reset();
}

void PlayerInfoMenu::forwardToOwner(Button& button) {
    if (owner_ != nullptr) {
        owner_->onButtonPressed(button);
    }
}

PlayerInfoEntry* PlayerInfoMenu::addEntry(std::unique_ptr<PlayerInfoEntry> entry, float x, float y) {
    if (entry == nullptr) {
        return nullptr;
    }
    PlayerInfoEntry* added = entry.get();
    // Sets position and move target alike, so a new entry counts as still and can be opened at
    // once, even with setIgnoreMovingEntries on.
    added->placeAt(x, y);
    if (ScrollView* scroll = scrollView()) {
        scroll->addContent(added);
        scroll->updateContentSize();
    }
    // The entry is owned here even when there is no list to show it in. Moving the unique_ptr
    // doesn't move the entry, so the pointers held by the list and the caller stay valid.
    entries_.push_back(std::move(entry));
    return added;
}

void PlayerInfoMenu::update(float dt) {
    EntryListTick tick;
    // The tick works on tracked_, a plain DisplayObject pointer, while selected_ keeps the entry
    // type. When tracked_ comes back null, selected_ must follow, or onPanelPressed would act on
    // an entry no longer followed.
    updateListWithPanelSet(tick, scrollView(), *panelSet_, tracked_, selectedY_, timer_, dt);
    if (tracked_ == nullptr) {
        selected_ = nullptr;
    }
}

// Drops the selection only; the entries and the list stay as they are.
void PlayerInfoMenu::reset() {
    panelSet_->close();
    selected_ = nullptr;
    tracked_ = nullptr;
    selectedY_ = kNoY;
}

bool openMemberMenu(HomePanelSet& menu, const MemberMenuRow& row, MemberMenuRow& kept) {
    if (row.memberKind == 3) {
        showCentredNotice(member_menu::kNotOfferedKey, "Not available for this member");
        return false;
    }
    if (row.anchor == nullptr) {
        return false;
    }
    if (GameButton* hidden = menu.getPanel(member_menu::kHiddenPanel)) {
        hidden->setVisible(false);
    }
    const bool showRelation = GroupState::getInstance().isOwnGroup(row.groupId) || row.flagged;
    // Negative, so the shift is to the left: a row 200 wide gives -80.
    const float offset = row.anchor->getWidth() * member_menu::kOffsetPerWidth;
    const int checks = row.memberKind == 1 ? 1 : 0;
    const bool opened = menu.openForTarget(row.playerId, nullptr, String(), *row.anchor, showRelation, true, true,
                                           offset, checks, String(), String());
    // Kept whether or not the menu opened; the two early returns above leave the earlier row in
    // place.
    kept = row;
    return opened;
}

bool openRowMenu(HomePanelSet* const (&menus)[3], const LongId& player, DisplayObject& row) {
    for (HomePanelSet* menu : menus) {
        if (menu != nullptr) {
            menu->close();
        }
    }
    // Tested after the loop, so the other menus close even when there is no third one to open.
    if (menus[2] == nullptr) {
        return false;
    }
    return menus[2]->openForTarget(player, nullptr, String(), row, false, true, true, 0.0f,
                                   kRowMenuChecks, String(), String());
}

} // namespace ql
