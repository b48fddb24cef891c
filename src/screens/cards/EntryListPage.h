#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/HomeEventPopups.h"
#include "ui/Button.h"
#include "ui/Popup.h"

// The entry list popup (kind 38): the home context's entries (notices) behind one of two tabs, one row per
// entry in a vertical list, with an empty-list text when no entry belongs to the tab. Each tab button shows
// whether it is the current tab and a badge with the count of its tab's unseen entries (none while
// configuration value 6 is 1). Switching tabs marks the entries of the tab left behind seen.
//
// An entry's (kind, code) are its extra value and its type; its state is its value and its seen mark its
// done flag. Tab 0 takes the entries of kind 0; tab 1 those of kind 7 with code 53 or 61, of kind 5 (code 67
// only while configuration value 74 is 1) and of kinds 8 and 1. Rows that leave the page may mark their
// entries seen: the entries of types 57, 81, 82, and 85 in state 1, not yet marked, send the seen command
// (528, the entry's number and 0). Main thread only.

namespace ql {

class HomeEntry;
class HomeLogic;
class ListLayout;
class TextField;

namespace entry_list {
inline constexpr const char kClipFile[] = "builtin/entry_list_page.qc";
inline constexpr const char kExport[] = "entry_list_page";
inline constexpr const char kRowExport[] = "entry_list_row";
inline constexpr const char kRowTitle[] = "title";
inline constexpr const char kEmptyText[] = "empty_text";
inline constexpr const char kEmptyKey[] = "entry_list.empty";
inline constexpr const char kRowFormat[] = "#%d (%d)";
inline constexpr float kTop = 5.0f;
inline constexpr int32_t kKind5CodeConfigValue = 74;
inline constexpr int32_t kNoBadgesConfigValue = 6;
inline constexpr const char kTabButtons[2][8] = {"tab_0", "tab_1"};
inline constexpr const char kTabMarker[] = "selected";
inline constexpr const char kTabBadge[] = "badge";
inline constexpr const char kBadgeCount[] = "count";
inline constexpr const char kBadgeFormat[] = "%d";
inline constexpr const char kHiddenChildren[3][16] = {"info_part", "back_part", "extra_part"};
inline constexpr float kClipExtension = 30.0f;
} // namespace entry_list

// Whether the tab (filter) takes the entry; any filter other than 0 and 1 takes none.
bool entryPassesFilter(int filter, const HomeEntry& entry, const HomeLogic* logic);
// The entries of the running home's context that the filter takes, in list order.
std::vector<HomeEntry*> collectContextEntries(int filter, const HomeLogic* logic);
// Whether the entry waits to be seen: its type asks for the seen command (57, 81, 82; 85 in state 1) and
// it is not marked yet.
bool entryIsUnseen(const HomeEntry& entry);
// Queues the entry's seen command when its type asks for one and it is not marked yet; false when nothing
// was queued (or no home mode runs).
bool markEntrySeen(const HomeEntry& entry);
// The unseen entries of the tab (filter) in the running home's context; 0 while configuration value 6 is 1.
int countUnseenEntries(int filter, const HomeLogic* logic);

class EntryListPage;

// One row of the page. It keeps its entry's number, not the entry: the context may take the entry out and
// free it while the page is open (a resolved notice), and the page is not told.
class EntryListRow : public GameButton {
public:
    EntryListRow(EntryListPage& page, const HomeEntry& entry);
    int32_t entryNumber() const { return entryNumber_; }
    // The row's entry as the home's context holds it now; null once it has left the context.
    HomeEntry* entry() const;
    EntryListPage& page() const { return page_; }

private:
    EntryListPage& page_;
    int32_t entryNumber_ = 0;
};

class EntryListPage final : public HomeEventPopup {
public:
    QL_POPUP_CLASS(EntryListPage, HomeEventPopup, "entry_list")
    static constexpr int kKind = 38;

    // `logic`: the home whose context's entries are listed (null: none); `tab` the first current tab.
    EntryListPage(const HomeLogic* logic, int tab);
    ~EntryListPage() override;

    ListLayout* list() const { return list_.get(); }
    const HomeLogic* logic() const { return logic_; }
    int filter() const { return filter_; }
    int currentTab() const { return current_; }
    const std::vector<std::unique_ptr<EntryListRow>>& rows() const { return rows_; }
    TextField* emptyText() const;
    Button* tabButton(int tab) const { return tab == 0 || tab == 1 ? tabs_[tab] : nullptr; }

    // The rows for the tab made again; with markSeen the rows that go mark their entries seen first.
    void rebuild(int filter, bool markSeen);
    // Every row goes, front first (each entry still in the context marked seen first when asked).
    void releaseEntries(bool markSeen);
    // The tab button's current mark (frame 1 for the current tab, else 0) and its unseen-count badge.
    void refreshTab(int tab);
    // The current tab's rows made again (the rows that go marked seen with markSeen), the list's clip
    // widened, both tab buttons refreshed.
    void refresh(bool markSeen);
    // The tab becomes the current one; the entries of the tab left behind are marked seen.
    void selectTab(int tab);
    void resetToFirstTab() override { selectTab(0); }

    // The first and second dialog buttons to their handlers; any other button lets the home screen's
    // model view go first, then is any popup's.
    void onButtonPressed(Button& button) override;
    // The open/close animation, then the list (the rows, plain buttons, play as they are drawn).
    void update(float dt) override;

private:
    const HomeLogic* logic_ = nullptr;
    std::unique_ptr<ListLayout> list_;
    int filter_ = 0;
    int current_ = 0;
    Button* tabs_[2] = {nullptr, nullptr};
    std::vector<std::unique_ptr<EntryListRow>> rows_;
};

// The entry list popup over the running home mode's logic, its current tab `tab`.
std::unique_ptr<EntryListPage> createEntryListPage(int tab);

} // namespace ql
