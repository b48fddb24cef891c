#pragma once

#include <memory>

#include "ui/Popup.h"

// The list popup of kind 30: a row list over its clip's list area; its frame only moves the list (no open
// or close bounce), and its first dialog button closes it. What the list shows is its opener's. Main
// thread only.

namespace ql {

class ListLayout;

namespace list_popup_30 {
inline constexpr const char kClipFile[] = "ui/main.qc";
inline constexpr const char kExport[] = "list_popup_30";
inline constexpr const char kCloseButton[] = "close_btn";
inline constexpr const char kCloseKey[] = "TID_LIST_POPUP_30_CLOSE";
} // namespace list_popup_30

class ListPopup30 final : public Popup {
public:
    QL_POPUP_CLASS(ListPopup30, Popup, "list_30")
    static constexpr int kKind = 30;

    ListPopup30();
    ~ListPopup30() override;

    void update(float dt) override;
    ListLayout* list() const { return list_.get(); }
    Button* dialogButton() const { return dialogButton_; }

private:
    std::unique_ptr<ListLayout> list_;
    Button* dialogButton_ = nullptr;
};

} // namespace ql
