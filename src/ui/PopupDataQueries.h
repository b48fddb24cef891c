#pragma once

#include <functional>
#include <memory>

#include "core/String.h"
#include "ui/Popup.h"

// Small questions and upkeep the screens ask of an open popup through the parts it offers: the data object
// it keeps, its two-tab widget and the list of items with typed sub-items it shows.

namespace ql {

class CheckButton;
class DisplayObject;
class MovieClip;
class TabGroup;

// The object a popup keeps its data in, asked whether an argument (a message's code, an id) is its own.
// A popup offers it through popupInterface (itself or an object it keeps).
class IPopupDataObject {
public:
    static constexpr PopupInterfaceTag kPopupInterface{"popup_data_object"};
    virtual ~IPopupDataObject() = default;
    virtual bool accepts(int argument) const = 0;
};

// Closes the popup when its data object accepts the argument; true when it closed. A popup without a data
// object stays open.
bool closeWhenAccepted(Popup& popup, int argument);

// A popup's row of two tabs: a tab group of at most two tab buttons (kept by the popup's clip), each
// labelled from its key, and an optional auxiliary list refreshed with the tabs. A popup offers its
// widget through popupInterface.
class PopupTabWidget {
public:
    static constexpr PopupInterfaceTag kPopupInterface{"popup_tab_widget"};
    static constexpr int kTabCount = 2;
    using ListRefresh = std::function<void()>;

    PopupTabWidget();
    ~PopupTabWidget();
    PopupTabWidget(const PopupTabWidget&) = delete;
    PopupTabWidget& operator=(const PopupTabWidget&) = delete;

    // Adds the next tab button (the first, then the second) labelled from the key; false (reported) for a
    // null button or a third one.
    bool addTab(CheckButton* button, const String& labelKey);
    void setAuxiliaryList(ListRefresh refresh) { auxiliaryList_ = std::move(refresh); }
    bool hasAuxiliaryList() const { return static_cast<bool>(auxiliaryList_); }
    // The widget in a state: the tab of that index selected (another index unselects both).
    void refresh(int state);
    void refreshAuxiliaryList() const;
    // Each button's label field (`label`) shows its key's text (the key itself without a text).
    void updateTabLabels();
    CheckButton* tabButton(int index) const;
    int tabCount() const { return count_; }
    TabGroup& group() const { return *group_; }

private:
    std::unique_ptr<TabGroup> group_;
    CheckButton* buttons_[kTabCount] = {nullptr, nullptr};
    String labelKeys_[kTabCount];
    int count_ = 0;
    ListRefresh auxiliaryList_;
};

// The popup's tab widget back in its first state, its auxiliary list (when it has one) refreshed and its
// two tab buttons' labels updated. False for a popup without a tab widget.
bool refreshTabWidget(Popup& popup);
// The clip of the second tab button of the popup's tab widget; null without a widget or a second button.
MovieClip* getSecondTabClip(Popup& popup);

// A sub-item of a list item: its kind and the object it points at (its third member; the second is the
// sub-item's value).
struct PopupListSubItem {
    int kind = 0;
    int value = 0;
    DisplayObject* target = nullptr;
};
// A popup in a mode whose list holder shows items with up to two sub-items (either may be absent).
class IPopupSubItemList {
public:
    static constexpr PopupInterfaceTag kPopupInterface{"popup_sub_item_list"};
    virtual ~IPopupSubItemList() = default;
    virtual int listMode() const = 0;
    virtual int itemCount() const = 0;
    // Sub-item 0 or 1 of item `index`; null when absent.
    virtual const PopupListSubItem* subItem(int index, int which) const = 0;
};
// The sub-item kinds that point at a special object.
inline constexpr int kSpecialSubItemKinds[] = {2, 5, 6};
// In list mode 1: the target of the first special sub-item (kind 2, 5 or 6), items in order and each
// item's first sub-item before its second. Null in another mode, without a list or without one.
DisplayObject* findSpecialSubItem(Popup& popup);

} // namespace ql
