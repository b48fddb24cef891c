/*
 * Builds a log text from row records, and removes a named entry along with its items. The
 * description runs forward through one StringBuilder, and a record's rows and optional rows share
 * one helper for their names. The removal runs backward, so the latest match is taken.
 */
#include "shell/RowRecords.h"

#include "core/StringBuilder.h"
#include "data/GameData.h"

namespace ql {

namespace {

void appendQuotedNames(StringBuilder& text, const GameData* const* rows, size_t count) {
    // A flag, not i == 0, decides on the separator, since leading nulls are skipped: null, a, b
    // gives "a", "b" with nothing before the a.
    bool first = true;
    for (size_t i = 0; i < count; ++i) {
        if (rows[i] == nullptr) {
            continue;
        }
        if (!first) {
            text.append(kRowRecordsSeparator);
        }
        first = false;
        text.append(kRowRecordQuote).append(rows[i]->getNameText()).append(kRowRecordQuote);
    }
}

} // namespace

String describeRowRecords(const std::vector<const RowRecord*>& records) {
    StringBuilder text;
    text.append(kRowRecordsOpen);
    bool firstRecord = true;
    for (const RowRecord* record : records) {
        if (record == nullptr) {
            continue;
        }
        if (!firstRecord) {
            text.append(kRowRecordsSeparator);
        }
        firstRecord = false;
        text.append(kRowRecordOpen).append(record->row != nullptr ? record->row->getGlobalId() : 0);
        text.append(kRowRecordRows);
        appendQuotedNames(text, record->rows.data(), record->rows.size());
        text.append(kRowRecordRowsEnd).append(kRowRecordOptional);
        // Each pointer is loaded once into a local array, so the null test and the name read use
        // the same row even if a loader stores another meanwhile.
        const GameData* optional[2] = {record->first.load(std::memory_order_acquire),
                                       record->second.load(std::memory_order_acquire)};
        appendQuotedNames(text, optional, 2);
        text.append(kRowRecordClose);
    }
    text.append(kRowRecordsClose);
    return text.toString();
}

bool removeNamedEntry(NamedEntryOwner& owner, const String& name) {
    for (size_t i = owner.entries.size(); i-- > 0;) {
        if (owner.entries[i].first != name) {
            continue;
        }
        // Copied before the erase, which takes the entry's strings away while both lists still
        // have to be searched for the value.
        const String value = owner.entries[i].second;
        owner.entries.erase(owner.entries.begin() + static_cast<std::ptrdiff_t>(i));
        for (auto& list : owner.items) {
            for (size_t j = list.size(); j-- > 0;) {
                if (list[j] != nullptr && list[j]->itemName() == value) {
                    // The local pointer keeps the item alive past the erase, so removeItem runs
                    // when the list no longer holds it.
                    std::shared_ptr<NamedItem> item = std::move(list[j]);
                    list.erase(list.begin() + static_cast<std::ptrdiff_t>(j));
                    item->removeItem();
                    break;
                }
            }
        }
        // Earlier entries of the same name stay: removing a from (a, 1), (a, 2) leaves (a, 1).
        return true;
    }
    return false;
}

} // namespace ql
