#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "core/String.h"

// Small records of data rows and named items, and the two operations the shell's callers use on them: the
// one-line description of a list of row records (for logs and crash notes) and the removal of a named entry
// together with the items it names.

namespace ql {

class GameData;

// A record of rows: its own row, a list of rows, and two optional rows that a loader may fill in from another
// thread (read and written with acquire-release ordering).
struct RowRecord {
    const GameData* row = nullptr;
    std::vector<const GameData*> rows;
    std::atomic<const GameData*> first{nullptr};
    std::atomic<const GameData*> second{nullptr};
};

// The stored texts of the description.
inline constexpr const char kRowRecordsOpen[] = "[";
inline constexpr const char kRowRecordsSeparator[] = ", ";
inline constexpr const char kRowRecordsClose[] = "]";
inline constexpr const char kRowRecordOpen[] = "RowRecord(row ";
inline constexpr const char kRowRecordRows[] = ", rows [";
inline constexpr const char kRowRecordQuote[] = "\"";
inline constexpr const char kRowRecordRowsEnd[] = "]";
inline constexpr const char kRowRecordOptional[] = ", optional [";
inline constexpr const char kRowRecordClose[] = "])";

// "[" then each record's description, separated by ", ", then "]". A record reads
// RowRecord(row <GlobalId, 0 without row>, rows ["a", "b"], optional ["c"]): the names of its list's rows
// and of its optional rows that are there, each quoted. A null record or row in a list is left out.
String describeRowRecords(const std::vector<const RowRecord*>& records);

// An item of a named-entry owner's lists, known by its name; removing it from its list calls its own
// removal operation.
class NamedItem {
public:
    virtual ~NamedItem() = default;
    virtual const String& itemName() const = 0;
    virtual void removeItem() = 0;
};

// An owner of (name, value) entries whose values name items of its two item lists.
struct NamedEntryOwner {
    std::vector<std::pair<String, String>> entries;
    std::vector<std::shared_ptr<NamedItem>> items[2];
};

// Searches the owner's entries from the last to the first; the first found with the name is removed (the
// later entries move down) and, from each of the two item lists, the last item named by the entry's value
// is taken out and its removal operation called. False (nothing changes) when no entry has the name.
bool removeNamedEntry(NamedEntryOwner& owner, const String& name);

} // namespace ql
