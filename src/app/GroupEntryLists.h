#pragma once

#include <cstdint>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"
#include "net/FieldTable.h"
#include "net/Message.h"

// What the server pushes beside the group lists and that the group screens show: the stream entries of one
// player (the dispatcher gives 24131 adds and 24319 removes to the home UI context, HomeUiContext, which
// hands each to this holder before its room log reads it), the panel entries (24411 the list, 24412 one more, 24418 a changed
// one), the values per data row of table 64 (22196), the named records of the open group popup (22234) and
// the result of a group request (24333), whose notice is a floating text. Each list counts its changes, so
// that the screen showing it knows when to refresh. Main thread only.

namespace ql {

namespace group_entries {
inline constexpr int32_t kRowValuesType = 22196;
inline constexpr int32_t kNamedRecordsType = 22234;
inline constexpr int32_t kPlayerEntriesType = 24131;
inline constexpr int32_t kPlayerEntriesRemovedType = 24319;
inline constexpr int32_t kGroupNumberType = 24321;
inline constexpr int32_t kGroupResultType = 24333;
inline constexpr int32_t kPanelListType = 24411;
inline constexpr int32_t kPanelEntryType = 24412;
inline constexpr int32_t kPanelEntryChangedType = 24418;
// The panel entry type whose second base flag sets the panel's second mark.
inline constexpr int32_t kMarkingPanelEntry = 7;
// The group result codes with a reaction besides the notice: 114 opens the group request popup (no notice).
inline constexpr int32_t kOpensRequestPopupCode = 114; // opens the group event popup
inline constexpr int32_t kClosesEventPopupCode = 113;  // closes the open group event popup
inline constexpr int32_t kAddsPairEntryCode = 20;      // the home's linked context gains a pair (1, 1)
// Codes 70, 81 and 82 also take the open paged popup back a page (PopupManager::closeTopPage).
inline constexpr int kGroupEventPopupKind = 50;
// The popup of the group's levels, which shows each 22196 while it is open.
inline constexpr int kRowValuesPopupKind = 135;
// The notice of a result: the localized text of the code's key, its time placeholder replaced by the
// result's value as a time span (formatTimeSpan(value, 0, 0), the value in seconds).
inline constexpr const char kResultKeyPattern[] = "TID_GROUP_RESULT_%d";
inline constexpr const char kResultTimePlaceholder[] = "<TIME>";
} // namespace group_entries

// The stream entries of the player a screen shows (StreamEntry records). Each change also refreshes the
// open player popup of that player.
class PlayerStreamEntries {
public:
    // Shows another player: the entries of the one shown before are dropped.
    void show(const LongId& player);
    const LongId& shownPlayer() const { return player_; }
    // 24131: copies of its entries appended when its halves name the shown player (the message keeps them
    // for the room log); false (nothing changes) otherwise, and while no player is shown.
    bool onEntries(const FieldRecord& fields);
    // 24319: every entry whose first id is the entry id moves to the removed entries, when the player is
    // the shown one; false otherwise.
    bool onEntriesRemoved(const FieldRecord& fields);
    const std::vector<FieldRecord>& entries() const { return entries_; }
    const std::vector<FieldRecord>& removedEntries() const { return removed_; }
    int32_t revision() const { return revision_; }

private:
    void tellShownPopup() const;

    LongId player_;
    std::vector<FieldRecord> entries_;
    std::vector<FieldRecord> removed_;
    int32_t revision_ = 0;
};

// The panel of panel entries (PanelEntry records).
class PanelEntryList {
public:
    // 24411: the panel is loaded, every entry is added, and a type-7 entry with its second base flag set
    // sets the second mark.
    void onList(FieldRecord& fields);
    // 24412: one more entry.
    void onEntry(FieldRecord& fields);
    // 24418: the entry with the id gets its first base flag; false (logged) when no entry has the id.
    bool onEntryChanged(const FieldRecord& fields);
    bool isLoaded() const { return loaded_; }
    bool isMarked() const { return marked_; }
    const std::vector<FieldRecord>& entries() const { return entries_; }
    int32_t revision() const { return revision_; }

private:
    void add(FieldRecord entry);

    std::vector<FieldRecord> entries_;
    bool loaded_ = false;
    bool marked_ = false;
    int32_t revision_ = 0;
};

class GroupEntryLists {
public:
    static GroupEntryLists& instance();

    // 0 when the message is not one of these lists', 1 when it was handled (the caller deletes it).
    int handleMessage(MessagePtr& message);

    PlayerStreamEntries& playerEntries() { return player_; }
    PanelEntryList& panel() { return panel_; }
    // 22196: the value the last list gave the row key, -1 when it gave none.
    int32_t rowValue(int32_t key) const;
    int32_t rowValuesReceived() const { return rowValuesReceived_; }
    // 22234: the named records of the last list (NamedIdValues records).
    const std::vector<FieldRecord>& namedRecords() const { return named_; }
    // 24333: the last result's code and value, and the notice it showed (empty for 114 or when the popup
    // of kind 108 is open).
    int32_t lastResultCode() const { return lastResultCode_; }
    int32_t lastResultValue() const { return lastResultValue_; }
    const String& lastResultNotice() const { return lastResultNotice_; }
    // How many results (24333) arrived, so a watcher tells two of the same code apart.
    int32_t resultsReceived() const { return resultsReceived_; }
    // The notice text of a result: the code's localized text with its <TIME> as the value in seconds.
    static String resultNotice(int32_t code, int32_t value);

    // Everything back to nothing received (a new session).
    void reset();

private:
    PlayerStreamEntries player_;
    PanelEntryList panel_;
    std::vector<FieldRecord> rowValues_;
    int32_t rowValuesReceived_ = 0;
    std::vector<FieldRecord> named_;
    int32_t lastResultCode_ = 0;
    int32_t lastResultValue_ = 0;
    String lastResultNotice_;
    int32_t resultsReceived_ = 0;
};

} // namespace ql
