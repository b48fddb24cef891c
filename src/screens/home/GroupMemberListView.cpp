// The group member list's buttons.
#include "screens/home/GroupMemberListView.h"

#include "app/GroupState.h"

namespace ql {

GroupMemberListView::GroupMemberListView(Button* mainButton, OwnerMenuOpener openOwnerMenu)
    : mainButton_(mainButton), openOwnerMenu_(std::move(openOwnerMenu)) {
    if (mainButton_ != nullptr) {
        mainButton_->setListener(this);
    }
}

GroupMemberListView::~GroupMemberListView() = default;

void GroupMemberListView::addRowButton(Button& button) {
    button.setListener(this);
    rowButtons_.push_back(&button);
}

void GroupMemberListView::onButtonPressed(Button& button) {
    if (&button == mainButton_) {
        if (!entries_.empty() && entries_.front().groupRecord != nullptr && openOwnerMenu_) {
            openOwnerMenu_(*this);
        }
        return;
    }
    for (size_t i = 0; i < rowButtons_.size(); ++i) {
        if (rowButtons_[i] != &button) {
            continue;
        }
        if (i < entries_.size()) {
            GroupState::getInstance().joinEntryBattle(entries_[i].key, entries_[i].value);
        }
        return;
    }
}

} // namespace ql
