#pragma once

#include <memory>

#include "core/String.h"
#include "ui/MessageDrivenWidget.h"
#include "ui/Popup.h"

// The list popup that a forced overlay request opens first (OverlayHooks::openListPopup): a popup of kind 4
// showing one ListPopupContent, whose button closes it.

namespace ql {

class PopupManager;

namespace list_content {
inline constexpr int kKind = engine_popup_kinds::kListContent;
inline constexpr const char kPopupExport[] = "list_content_popup";
inline constexpr const char kContentExport[] = "list_popup_content";
inline constexpr const char kListArea[] = "list_area";
inline constexpr const char kListText[] = "list_text";
inline constexpr const char kHiddenChild[] = "hint";
inline constexpr const char kTitleKey[] = "TID_LIST_POPUP_TITLE";
inline constexpr const char kDescriptionKey[] = "TID_LIST_POPUP_DESC"; // <KEY>: the owner's text
inline constexpr const char kButtonKey[] = "TID_LIST_POPUP_BUTTON";
inline constexpr int kScrollerDragThreshold = 12;
} // namespace list_content

class ListContentPopup : public Popup {
public:
    static constexpr int kKind = list_content::kKind;
    ListContentPopup(const String& ownerTextKey, const String& listText);
    ~ListContentPopup() override;
    ListPopupContent* listContent() const { return content_.get(); }

private:
    std::unique_ptr<ListPopupContent> content_;
};

// Shows a list popup on the manager (null: the process's); the popup shown, or null when it was refused.
ListContentPopup* openListContentPopup(PopupManager* popups, const String& ownerTextKey, const String& listText);

} // namespace ql
