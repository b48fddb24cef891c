#pragma once

#include <memory>

#include "core/String.h"
#include "ui/Popup.h"

// The plain list popup: a popup of one list type (what it lists is the type's) with an optional title.
// The home opens it when rewards were granted (type 3).

namespace ql {

class ListPopup final : public Popup {
public:
    static constexpr int kKind = 34;
    static constexpr int kRewardListType = 3;

    ListPopup(int type, const String& title) : Popup(kKind), type_(type), title_(title) {}
    int listType() const { return type_; }
    const String& title() const { return title_; }
    int refreshes() const { return refreshes_; }
    void refresh() override { ++refreshes_; }

private:
    int type_;
    String title_;
    int refreshes_ = 0;
};

std::unique_ptr<Popup> makeListPopup(int type, const String& title);
// Registers the kind (a list popup of type 0 without a title).
void registerListPopupKind();
// Registers the home's own popup kinds: the list popup, the reward bundle popup, the event offer and the
// offer popup.
void registerHomePopupKinds();

} // namespace ql
