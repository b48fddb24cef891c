#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/Popup.h"

// The selection popup (kind 166): for one subject (a data row, by its id) the player picks one item in
// each of four categories (tabs) and confirms it with a home command. Its parts hold on to the usable
// screen: the header at the top centre (the status and the selection clip with the apply button), the
// tabs with the item list in the centre, the none and restore buttons at the bottom centre.
//
// Apply queues a selection command with the tab's slot code (0, 1, 5, 10 for tabs 0 to 3); none clears the
// subject (the defaults are edited), restore brings back the subject it was opened for. Items are marked
// as the current item, another item or no item, and the default item of a tab says so. While the list is
// taller than its view, a scroll hint shows for 2 seconds after it stops moving.

namespace ql {

class GameButton;
class MovieClip;
class ScrollView;

// A confirmed selection as the popup hands it on: the fields of the home's row-choice command (type id
// 568): the subject, a second row (none), 0 and the slot code.
struct SelectionRequest {
    static constexpr int kTypeId = 568;
    int subject = 0;
    int second = 0;
    int zero = 0;
    int slotCode = -1;
};

// What the popup reads from the home: the items of a tab, the current item of a subject (0: the
// defaults) in a tab, the default item of a tab, a subject's display name; and how it queues a command.
struct SelectionSource {
    std::function<std::vector<int>(int tab)> items;
    std::function<int(int subject, int tab)> current;
    std::function<int(int tab)> defaultItem;
    std::function<String(int subject)> displayName;
    std::function<void(const SelectionRequest&)> queue;
};

class SelectionTabsPopup : public Popup {
public:
    static constexpr int kKind = 166;
    static constexpr int kTabCount = 4;
    static constexpr int kSlotCodes[kTabCount] = {0, 1, 5, 10};
    static constexpr float kListHeight = 200.0f;
    static constexpr float kListWidth = 300.0f;
    static constexpr float kEntryHeight = 44.0f;
    static constexpr float kHintSeconds = 2.0f;
    // The hint arrow's own height in the layout file (scaled to the list's visible span).
    static constexpr float kHintArrowHeight = 20.0f;
    static constexpr const char kLayoutFile[] = "builtin/selection_tabs.qc";
    static constexpr const char kBaseName[] = "selection";
    static constexpr const char kEntryExport[] = "selection_entry";
    static constexpr const char* kTabNames[kTabCount] = {"tab_1", "tab_2", "tab_3", "tab_4"};
    static constexpr const char kApplyName[] = "apply_btn";
    static constexpr const char kNoneName[] = "none_btn";
    static constexpr const char kRestoreName[] = "restore_btn";
    static constexpr const char kSelectionClip[] = "selection";
    static constexpr const char kStatusField[] = "status";
    static constexpr const char kListField[] = "item_list";
    static constexpr const char kHintArrow[] = "hint_arrow";
    static constexpr const char kEntryStatus[] = "entry_status";
    // Entry labels: the current item, another item, no item.
    static constexpr const char* kEntryLabels[3] = {"current", "other", "none"};
    // The none and restore buttons' labels with and without a subject.
    static constexpr const char kWithSubjectLabel[] = "subject";
    static constexpr const char kNoSubjectLabel[] = "defaults";
    static constexpr const char kDefaultKey[] = "selection.default";
    static constexpr const char kChangedKey[] = "selection.changed";
    static constexpr const char kDefaultsKey[] = "selection.defaults";

    // `subjectOnly`: the popup starts on the defaults (no subject), the row stays the one restore brings
    // back.
    SelectionTabsPopup(int subject, bool subjectOnly, SelectionSource source);
    ~SelectionTabsPopup() override;

    void onBackButton(Button&) override { close(); }
    bool keepsHomeElementsVisible() const override { return false; }
    void onButtonPressed(Button& button) override;
    void update(float dt) override;
    // Items, marks and the header again.
    void refresh() override;

    // Selects a tab: the list is rebuilt. False (reported) for a tab outside 0..3.
    bool selectTab(int tab);
    int selectedTab() const { return tab_; }
    int subject() const { return subject_; }
    int initialSubject() const { return initialSubject_; }
    int slotCode() const { return slotCode_; }
    int entryCount() const { return static_cast<int>(entries_.size()); }
    // The entry's label index (0 current, 1 other, 2 none) and its status text.
    int entryMark(int index) const;
    const String& entryStatus(int index) const;
    int selectedEntry() const { return selectedEntry_; }
    bool hintShown() const;
    float hintTime() const { return hintTime_; }
    bool applyShown() const;

    GameButton* applyButton() const { return apply_; }
    GameButton* noneButton() const { return none_; }
    GameButton* restoreButton() const { return restore_; }
    GameButton* tabButton(int tab) const { return tab >= 0 && tab < kTabCount ? tabs_[tab] : nullptr; }
    ScrollView* itemList() const { return list_.get(); }

private:
    void buildEntries();
    void markEntries();
    void refreshHeader();
    void showSubjectLabels();

    SelectionSource source_;
    std::vector<std::unique_ptr<MovieClip>> parts_;
    GameButton* tabs_[kTabCount] = {nullptr, nullptr, nullptr, nullptr};
    int subject_ = 0;
    int initialSubject_ = 0;
    int tab_ = 0;
    std::unique_ptr<ScrollView> list_;
    std::vector<std::unique_ptr<MovieClip>> entries_;
    std::vector<int> entryItems_;
    int selectedEntry_ = -1;
    GameButton* apply_ = nullptr;
    GameButton* none_ = nullptr;
    GameButton* restore_ = nullptr;
    MovieClip* status_ = nullptr;
    MovieClip* selection_ = nullptr;
    MovieClip* hint_ = nullptr;
    float hintTime_ = 0.0f;
    int slotCode_ = -1;
};

// Registers the built-in layout file of the popup (again: the same file); the file.
const ClipFile& registerSelectionTabsParts();

} // namespace ql
