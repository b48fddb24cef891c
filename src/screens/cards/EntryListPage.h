#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/Button.h"
#include "ui/ClipWidget.h"

// The page of the home context's entries (notices) behind one of two tabs, one row per entry in a vertical
// list, with an empty-list text when no entry belongs to the tab.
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
} // namespace entry_list

// Whether the tab (filter) takes the entry; any filter other than 0 and 1 takes none.
bool entryPassesFilter(int filter, const HomeEntry& entry, const HomeLogic* logic);
// The entries of the running home's context that the filter takes, in list order.
std::vector<HomeEntry*> collectContextEntries(int filter, const HomeLogic* logic);
// Queues the entry's seen command when its type asks for one and it is not marked yet; false when nothing
// was queued (or no home mode runs).
bool markEntrySeen(const HomeEntry& entry);

class EntryListPage;

// One row of the page.
class EntryListRow : public GameButton {
public:
    EntryListRow(EntryListPage& page, HomeEntry& entry);
    HomeEntry& entry() const { return entry_; }
    EntryListPage& page() const { return page_; }

private:
    EntryListPage& page_;
    HomeEntry& entry_;
};

class EntryListPage : public ScalableWidget {
public:
    EntryListPage(const HomeLogic* logic, int filter);
    ~EntryListPage() override;

    ListLayout* list() const { return list_.get(); }
    int filter() const { return filter_; }
    const std::vector<std::unique_ptr<EntryListRow>>& rows() const { return rows_; }
    TextField* emptyText() const;

    // The rows for the tab made again; with markSeen the rows that go mark their entries seen first.
    void rebuild(int filter, bool markSeen);
    // Every row goes, front first (each entry marked seen first when asked).
    void releaseEntries(bool markSeen);
    void update(float dt) override;

private:
    const HomeLogic* logic_ = nullptr;
    std::unique_ptr<ListLayout> list_;
    int filter_ = 0;
    std::vector<std::unique_ptr<EntryListRow>> rows_;
};

} // namespace ql
