#pragma once

#include <memory>

#include "core/String.h"
#include "app/ModelPopupLinks.h"
#include "ui/Popup.h"

// The plain list popup: a popup of one list type (what it lists is the type's) with an optional title.
// The home opens it when rewards were granted (type 3).

namespace ql {

class HomeContext;

class ListPopup final : public Popup, public IModelListView {
public:
    static constexpr int kKind = 34;
    static constexpr int kRewardListType = 3;

    ListPopup(int type, const String& title) : Popup(kKind), type_(type), title_(title) {}
    int listType() const { return type_; }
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

private:
    int type_;
    String title_;
    int refreshes_ = 0;
    int32_t lastListIndex_ = -2; // none yet
    int rebuilds_ = 0;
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
// Registers the kind (a list popup of type 0 without a title).
void registerListPopupKind();
// Registers the home's own popup kinds: the list popup, the reward bundle popup, the event offer and the
// offer popup.
void registerHomePopupKinds();

} // namespace ql
