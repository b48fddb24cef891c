#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ui/Button.h"

// The group member list's buttons: its main button opens the owner's player menu at the list, as long as
// the list's first entry carries its group record; the row buttons ask the group state for the action on
// their entry's two values (a battle join by entry key and value).
//
// The owner's menu opening is handed in by the owner (the list does not know its owner's menu); without
// one the main button does nothing. The buttons are the owner's and go with the list (they keep the list
// as their listener).

namespace ql {

class GroupMemberStatus;

struct GroupMemberListEntry {
    const GroupMemberStatus* groupRecord = nullptr; // the entry's group record (not owned; null: none)
    int64_t key = 0;                                // the entry's two values
    int64_t value = 0;
};

class GroupMemberListView : public IButtonListener {
public:
    using OwnerMenuOpener = std::function<void(GroupMemberListView& list)>;

    // The list becomes the main button's listener (a null button: a list without one).
    explicit GroupMemberListView(Button* mainButton, OwnerMenuOpener openOwnerMenu = {});
    ~GroupMemberListView() override;
    GroupMemberListView(const GroupMemberListView&) = delete;
    GroupMemberListView& operator=(const GroupMemberListView&) = delete;

    void setOwnerMenuOpener(OwnerMenuOpener openOwnerMenu) { openOwnerMenu_ = std::move(openOwnerMenu); }
    void setEntries(std::vector<GroupMemberListEntry> entries) { entries_ = std::move(entries); }
    const std::vector<GroupMemberListEntry>& entries() const { return entries_; }
    // The row button of the next row (row i is the i-th added); the list becomes its listener.
    void addRowButton(Button& button);
    Button* mainButton() const { return mainButton_; }

    // The main button: the owner's menu at the list when the first entry has its group record. Row button
    // i: the group state's join for entry i's key and value (nothing for a row without an entry). Any
    // other button: nothing.
    void onButtonPressed(Button& button) override;

private:
    Button* mainButton_ = nullptr; // not owned
    OwnerMenuOpener openOwnerMenu_;
    std::vector<Button*> rowButtons_; // not owned
    std::vector<GroupMemberListEntry> entries_;
};

} // namespace ql
