#pragma once

#include <memory>
#include <vector>

#include "app/GroupState.h"
#include "ui/Button.h"

// The list of groups: one GroupEntryButton per group record in a vertical scroll view, and the action
// panels that open beside the entry pressed. The view owns its scroll view, its panel set and its entry
// buttons. Main thread only.

namespace ql {

class GroupEntryButton;
class HomePanelSet;
class ScrollView;
class Sprite;

class GroupListView : public IButtonListener {
public:
    // The remembered scroll offset (the selected entry's y) when there is none.
    static constexpr float kNoSavedOffset = -10000000000.0f;

    // panelParent: where the panel set's frames stand (may be null).
    GroupListView(std::unique_ptr<ScrollView> list, Sprite* panelParent);
    ~GroupListView() override;
    GroupListView(const GroupListView&) = delete;
    GroupListView& operator=(const GroupListView&) = delete;

    // Starts the list over for `groups`: the panels close (animated), the saved offset and the selected
    // entry are forgotten, every entry button is deleted (last to first) and the list's content cleared;
    // then one entry button per group, in order, each in the list's content with the view as its listener.
    void reset(const std::vector<GroupRecord>& groups);

    // An entry pressed: it becomes the selected entry and its y the saved offset. Other buttons: nothing.
    const String& listenerText() const override;
    void onButtonPressed(Button& button) override;

    ScrollView& list() const { return *list_; }
    HomePanelSet& panels() const { return *panels_; }
    const std::vector<std::unique_ptr<GroupEntryButton>>& entries() const { return entries_; }
    GroupEntryButton* selected() const { return selected_; }
    float savedOffset() const { return savedOffset_; }

private:
    std::unique_ptr<ScrollView> list_;
    std::unique_ptr<HomePanelSet> panels_;
    std::vector<std::unique_ptr<GroupEntryButton>> entries_;
    GroupEntryButton* selected_ = nullptr; // one of entries_, or null
    float savedOffset_ = kNoSavedOffset;
};

} // namespace ql
