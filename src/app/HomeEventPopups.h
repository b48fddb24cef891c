#pragma once

#include <cstdint>
#include <memory>

#include "ui/ChosenRowTaker.h"
#include "ui/Popup.h"

// What the home's event handlers hand to the open popups they look up by kind. A popup that follows the
// home implements the operations it takes; each does nothing here, so a popup of the right kind that takes
// none is simply left alone. Main thread only.

namespace ql {

class GameData;
class HomeEntry;
class MovieClip;
class PlayerState;
struct RewardEntry;

class IHomeEventPopup {
public:
    // What the home's handlers ask an open popup for (queryPopupInterface).
    static constexpr PopupInterfaceTag kPopupInterface{"home_events"};
    virtual ~IHomeEventPopup() = default;
    // Kind 39 (the list popup with its counters): the counter panels and the lists anew.
    virtual void updateCounterPanels() {}
    virtual void refreshLists() {}
    // Kinds 39 and 105: an entry that left the model.
    virtual void takeRemovedEntry(const HomeEntry* /*entry*/) {}
    // Kind 27 (the detail beside the list popup): the row it shows, shown anew for an entry or a row, the
    // player state, rebuilt.
    virtual const GameData* shownRow() const { return nullptr; }
    virtual void refreshForEntry(const HomeEntry* /*entry*/) {}
    virtual void refreshForRow(const GameData* /*row*/) {}
    virtual void takePlayerState(const PlayerState* /*player*/) {}
    virtual void rebuild() {}
    // Kinds 49 and 100: the updated list; false when the popup no longer matches it (kind 100 then closes).
    virtual bool takeList(const void* /*list*/) { return true; }
    // Kind 105: a changed entry with the holder's first field (its background clip); a moved one.
    virtual void takeChangedEntry(const HomeEntry* /*entry*/, MovieClip* /*background*/) {}
    virtual void takeMovedEntry(intptr_t /*value*/, int32_t /*index*/, bool /*moved*/, const GameData* /*row*/) {}
    // Kind 38: back to the first tab.
    virtual void resetToFirstTab() {}
    // Kind 32: one of its two timer displays (0 or 1) in a display mode (1 or 2); its first-update flag.
    virtual void updateTimer(int /*which*/, int /*mode*/) {}
    virtual void clearFirstUpdate() {}
    // Kind 32: a Kakao invitation to the friend failed (isFinal: no retry follows).
    virtual void takeInviteError(const String& /*friendId*/, bool /*isFinal*/) {}
    // Kind 62: its four sections anew.
    virtual void refreshSections() {}
    // Kind 76: its first item anew.
    virtual void refreshFirstItem() {}
    // The broadcast kinds (6, 113, 141): an int value; the notice anew.
    virtual void takeEventInt(int32_t /*value*/) {}
    virtual void refreshNotice() {}
    // Kind 12: still busy (an offer popup waits for it).
    virtual bool isBusy() const { return false; }
};

// A popup that takes the home's events: it answers the handlers' query for them with itself.
class HomeEventPopup : public Popup, public IHomeEventPopup {
public:
    using Popup::Popup;
    void* popupInterface(const PopupInterfaceTag& tag) override {
        return &tag == &IHomeEventPopup::kPopupInterface ? static_cast<IHomeEventPopup*>(this) : Popup::popupInterface(tag);
    }
};

// The home's popup of one index (kind 75): a paged list whose page, selection and index the home rebuilds,
// with a header and a scroll position kept across a reopening.
class IndexedPopup final : public HomeEventPopup, public IChosenRowTaker {
public:
    static constexpr int kKind = 75;
    // The indexed popup itself, as the home finds it by kind.
    static constexpr PopupInterfaceTag kPopupInterface{"indexed"};
    void* popupInterface(const PopupInterfaceTag& tag) override {
        if (&tag == &IChosenRowTaker::kPopupInterface) {
            return static_cast<IChosenRowTaker*>(this);
        }
        return &tag == &kPopupInterface ? this : HomeEventPopup::popupInterface(tag);
    }
    // A row chosen in the row picker: kept as the list's chosen row, and the list is built again (current
    // page and index).
    void takeChosenRow(const GameData& row) override {
        chosenRow_ = &row;
        rebuildList(-1, selection_, -1);
    }
    const GameData* chosenRow() const { return chosenRow_; }
    // The scroll position a reopened popup starts from at the least.
    static constexpr float kMinReopenScroll = 540.0f;

    // Mode 0 lists the index's items; mode 1 opens on the claimed rewards' follow-up.
    explicit IndexedPopup(int32_t index, int mode = 0) : HomeEventPopup(kKind), index_(index), mode_(mode) {}

    int32_t index() const { return index_; }
    int mode() const { return mode_; }
    // The shown item of a list index, its child named kItemPrefix + the index (the popup itself while it
    // shows no item there): where the items that leave it start.
    static constexpr const char kItemPrefix[] = "item_";
    DisplayObject* itemAt(int32_t index);
    // The flights that land on the popup land on its target child (kTargetName), else on the shown item of
    // its index; null (they land elsewhere) while it has neither.
    static constexpr const char kTargetName[] = "flying_target";
    DisplayObject* flyingTarget() override;
    // A track reward the player claimed here: a reward of type 16 flies (kind 2) from the item at the
    // index with its amount; then the popup shows mode 0 again for the ladder kind and the index.
    static constexpr int32_t kFlyingRewardType = 16;
    static constexpr int kRewardFlyingKind = 2;
    void onRewardClaimed(int32_t a, const RewardEntry* reward, int32_t index);
    // Shows the mode again for a ladder kind and an index.
    void refreshFor(int mode, int32_t a, int32_t index) {
        mode_ = mode;
        ladderKind_ = a;
        index_ = index;
        ++rebuilds_;
    }
    int32_t ladderKind() const { return ladderKind_; }
    // Builds the list again for a page (-1: the current one), a selection and an index (-1: the current
    // one).
    void rebuildList(int32_t page, int32_t selection, int32_t index) {
        if (page >= 0) {
            page_ = page;
        }
        selection_ = selection;
        if (index >= 0) {
            index_ = index;
        }
        ++rebuilds_;
    }
    int32_t page() const { return page_; }
    int32_t selection() const { return selection_; }
    int rebuilds() const { return rebuilds_; }
    float scrollPosition() const { return scroll_; }
    void scrollTo(float position) { scroll_ = position; }
    void refreshHeader() { ++headerRefreshes_; }
    int headerRefreshes() const { return headerRefreshes_; }
    // A value for its list.
    void takeListValue(int32_t value) { listValue_ = value; }
    int32_t listValue() const { return listValue_; }
    // The list's sub-panel: a counter and the flag that asks it to show itself anew at its next update
    // (resetKind75Panel clears the one and raises the other when reward groups arrive).
    struct SubPanel {
        int32_t counter = 0;
        bool refresh = false;
    };
    SubPanel subPanel;

private:
    int32_t index_;
    int mode_ = 0;
    int32_t ladderKind_ = 0;
    int32_t page_ = 0;
    int32_t selection_ = -1;
    int rebuilds_ = 0;
    float scroll_ = 0.0f;
    int headerRefreshes_ = 0;
    int32_t listValue_ = 0;
    const GameData* chosenRow_ = nullptr;
};

// The open popup of the kind as the home's events reach it (null when none is open or it takes none).
IHomeEventPopup* findHomeEventPopup(int kind);
IndexedPopup* findIndexedPopup();
// Each open popup of the broadcast kinds (6, 113, 141; PopupManager::callForPopupTypes) takes the value
// (takeEventInt). How many were handed it; 0 without a popup manager.
int giveEventIntToBroadcastPopups(int32_t value);
// The indexed popup's sub-panel counter back to 0, its refresh flag raised.
void resetKind75Panel(IndexedPopup& popup);
// A new indexed popup for the list index in the mode (its constructor's arguments).
std::unique_ptr<IndexedPopup> createIndexedPopup(int32_t index, int mode = 0);

} // namespace ql
