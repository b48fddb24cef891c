#include "screens/cards/GroupListView.h"

#include "screens/cards/SmallCardButtons.h"
#include "screens/home/HomePanelSet.h"
#include "ui/ScrollView.h"

namespace ql {

GroupListView::GroupListView(std::unique_ptr<ScrollView> list, Sprite* panelParent)
    : list_(list != nullptr ? std::move(list) : std::make_unique<ScrollView>(0.0f, 0.0f)),
      panels_(std::make_unique<HomePanelSet>(this, panelParent)) {}

GroupListView::~GroupListView() {
    list_->clearContent();
    selected_ = nullptr;
    while (!entries_.empty()) {
        entries_.pop_back();
    }
}

void GroupListView::reset(const std::vector<GroupRecord>& groups) {
    panels_->close();
    savedOffset_ = kNoSavedOffset;
    selected_ = nullptr;
    // The content lets go of the buttons before they are deleted.
    list_->clearContent();
    while (!entries_.empty()) {
        entries_.pop_back();
    }
    entries_.reserve(groups.size());
    for (const GroupRecord& record : groups) {
        std::unique_ptr<GroupEntryButton> button = GroupEntryButton::create(record);
        // The button is made with an empty id; the list's entry stands for its group, so its badge asks
        // about that group.
        button->setGroupId(record.id);
        button->setListener(this);
        list_->addContent(button.get());
        entries_.push_back(std::move(button));
    }
}

const String& GroupListView::listenerText() const {
    static const String name("group_list_view");
    return name;
}

void GroupListView::onButtonPressed(Button& button) {
    for (const std::unique_ptr<GroupEntryButton>& entry : entries_) {
        if (entry.get() == &button) {
            selected_ = entry.get();
            savedOffset_ = entry->getY();
            return;
        }
    }
}

} // namespace ql
