/*
 * Answers questions about an open popup by fetching one of its parts through queryPopupInterface;
 * a missing part gives false or null. In the tab widget a button and its label key share an index,
 * and refreshTabWidget resets the selection, then the auxiliary list, then the labels.
 */
#include "ui/PopupDataQueries.h"

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "ui/Button.h"
#include "ui/CheckButton.h"
#include "ui/MovieClip.h"

namespace ql {

bool closeWhenAccepted(Popup& popup, int argument) {
    const IPopupDataObject* data = queryPopupInterface<IPopupDataObject>(&popup);
    if (data == nullptr || !data->accepts(argument)) {
        return false;
    }
    popup.close();
    return true;
}

PopupTabWidget::PopupTabWidget() : group_(std::make_unique<TabGroup>()) {}

// Defined here because the header only forward-declares TabGroup, and unique_ptr needs the
// complete type to delete it.
PopupTabWidget::~PopupTabWidget() = default;

bool PopupTabWidget::addTab(CheckButton* button, const String& labelKey) {
    if (button == nullptr || count_ >= kTabCount) {
        reportError(String::format("popup tab widget: no room for tab %d", count_));
        return false;
    }
    buttons_[count_] = button;
    labelKeys_[count_] = labelKey;
    ++count_;
    // The group receives the buttons in the order of buttons_, so refresh(0) selects the button
    // that tabButton(0) returns.
    group_->addButton(button);
    return true;
}

void PopupTabWidget::refresh(int state) {
    group_->selectIndex(state);
}

void PopupTabWidget::refreshAuxiliaryList() const {
    if (auxiliaryList_) auxiliaryList_();
}

void PopupTabWidget::updateTabLabels() {
    for (int i = 0; i < count_; ++i) {
        if (MovieClip* clip = buttons_[i]->clip()) clip->setTextFieldText(GameButton::kLabelName, localized(labelKeys_[i]));
    }
}

CheckButton* PopupTabWidget::tabButton(int index) const {
    return index >= 0 && index < count_ ? buttons_[index] : nullptr;
}

bool refreshTabWidget(Popup& popup) {
    PopupTabWidget* widget = queryPopupInterface<PopupTabWidget>(&popup);
    if (widget == nullptr) {
        return false;
    }
    widget->refresh(0);
    widget->refreshAuxiliaryList();
    widget->updateTabLabels();
    return true;
}

MovieClip* getSecondTabClip(Popup& popup) {
    const PopupTabWidget* widget = queryPopupInterface<PopupTabWidget>(&popup);
    const CheckButton* second = widget != nullptr ? widget->tabButton(1) : nullptr;
    return second != nullptr ? second->clip() : nullptr;
}

// The first match ends the search even when its target is null. If item 0 has sub-items of kinds 1
// and 5 and item 1 has one of kind 2, the answer is the target of item 0's second sub-item.
DisplayObject* findSpecialSubItem(Popup& popup) {
    const IPopupSubItemList* list = queryPopupInterface<IPopupSubItemList>(&popup);
    if (list == nullptr || list->listMode() != 1) {
        return nullptr;
    }
    const int count = list->itemCount();
    for (int i = 0; i < count; ++i) {
        for (int which = 0; which < 2; ++which) {
            const PopupListSubItem* sub = list->subItem(i, which);
            if (sub == nullptr) continue;
            for (int kind : kSpecialSubItemKinds) {
                if (sub->kind == kind) return sub->target;
            }
        }
    }
    return nullptr;
}

} // namespace ql
