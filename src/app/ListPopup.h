#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "app/ModelPopupLinks.h"
#include "ui/Popup.h"

// The plain list popup: a popup of one list type (what it lists is the type's) with an optional title and
// the entries it shows, each with a mark (a chosen or highlighted entry). The home opens it when rewards
// were granted (type 3). Its button callables: the one-shot pending flag, the removal request, the reset
// that clears the marks and carries out a requested removal, and the list type (each holds the popup and
// is called only while the popup lives, as its buttons' callables are).

namespace ql {

class HomeContext;

struct ListPopupEntry {
    int32_t id = 0;
    String text;
    bool marked = false;
};

class ListPopup final : public Popup, public IModelListView {
public:
    static constexpr int kKind = 34;
    static constexpr int kRewardListType = 3;

    ListPopup(int type, const String& title) : Popup(kKind), type_(type), title_(title) {}
    int listType() const { return type_; }
    bool refreshesOnItemList() const override { return type_ == kRewardListType; }
    const String& title() const { return title_; }
    int refreshes() const { return refreshes_; }
    void refresh() override { ++refreshes_; }

    // Follows the home model (see ModelPopupLinks.h) until it closes or the link goes.
    void linkToModel(LogicListener& model) { link_.link(model, *this, *this); }
    bool isLinkedToModel() const { return link_.isLinked(); }
    void refreshList(int32_t index) override {
        lastListIndex_ = index;
        refresh();
    }
    void rebuildItems() override { ++rebuilds_; }
    int32_t lastListIndex() const { return lastListIndex_; }
    int rebuilds() const { return rebuilds_; }

    // The entries, in the order they were added.
    void addEntry(int32_t id, const String& text, bool marked = false) { entries_.push_back({id, text, marked}); }
    const std::vector<ListPopupEntry>& entries() const { return entries_; }
    // Removes the first entry of the id; false when there is none.
    bool removeEntryById(int32_t id);
    // The removal the reset carries out: the entry of id once removalRequest's callable ran.
    void setRemovalTarget(int32_t id) { removalId_ = id; }
    bool isRemovalPending() const { return removalPending_; }
    // Raised by the popup's owner when something waits for the next press (see pendingFlagTest).
    void raisePendingFlag() { pendingFlag_ = true; }

    // Whether the pending flag was raised; the flag is cleared (true once per raise).
    std::function<bool()> pendingFlagTest();
    // Marks the stored removal as pending; true.
    std::function<bool()> removalRequest();
    // Clears every entry's mark; a pending removal removes the entry of the stored id and is no longer
    // pending. The id is the pressed button's and only passes through; true.
    std::function<bool(int32_t id)> entryReset();
    // The list type.
    std::function<int()> listTypeQuery();

private:
    int type_;
    String title_;
    int refreshes_ = 0;
    int32_t lastListIndex_ = -2; // none yet
    int rebuilds_ = 0;
    std::vector<ListPopupEntry> entries_;
    int32_t removalId_ = 0;
    bool removalPending_ = false;
    bool pendingFlag_ = false;
    ModelPopupLink link_; // last: its entries go before the rest of the popup
};

std::unique_ptr<Popup> makeListPopup(int type, const String& title);
// The list type the home opens unless bit 9 of its configuration value 28 is set.
inline constexpr int kGatedListType = 9;
inline constexpr int kGatedListConfigBit = 9;
// Opens a list popup of type 9 without a title through the popup manager, unless bit 9 of the context's
// configuration value 28 is set. False (nothing opened) without a context or popup manager, with the bit
// set, or when the manager refuses it.
bool openListPopupKind9(const HomeContext* context);
// The list type a home screen's "more" button opens (no title) and the opener: false without a popup
// manager or when it refuses the popup.
inline constexpr int kScreenListType = 8;
bool openScreenListPopup();
// Registers the kind (a list popup of type 0 without a title).
void registerListPopupKind();
// Registers the home's own popup kinds: the list popup, the reward bundle popup, the event offer, the
// offer popup and the application's other popups (registerAppPopupKinds).
void registerHomePopupKinds();

} // namespace ql
