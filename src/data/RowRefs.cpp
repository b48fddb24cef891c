/*
 * Turns row pointers into stored indices and diagnostic text, with a fallback for null in each
 * case, and passes label lookups on to the owning Table29Data row.
 */
#include "data/RowRefs.h"

#include "core/StringBuilder.h"
#include "data/GameData.h"
#include "data/rows/Table29Data.h"

namespace ql {

int32_t RowIndexRef::setFromRow(const GameData* row) {
    value = row != nullptr ? row->getRowIndex() : -1;
    return value;
}

void TypedRowRef::setForKind4(const GameData* row, const void* linked) {
    // For a kind not handled here, index and second keep whatever they held; a null row with a
    // matching kind resets index to -1.
    if (kind == 4 || kind == 26) {
        index = row != nullptr ? row->getRowIndex() : -1;
    } else if (kind == 24) {
        index = row != nullptr ? row->getRowIndex() : -1;
        second = linked;
    }
}

void TypedRowRef::setForKind25(const GameData* row) {
    if (kind == 25) {
        index = row != nullptr ? row->getRowIndex() : -1;
    }
}

void TypedRowRef::setForKind43(const GameData* row) {
    if (kind == 43) {
        index = row != nullptr ? row->getRowIndex() : -1;
    }
}

String describeRowPair(const GameData* row, const String* item) {
    const String missing("-");
    StringBuilder text;
    text.append("{row: ").append(row != nullptr ? row->getTextKey() : missing);
    text.append(", item: ").append(item != nullptr ? *item : missing);
    return text.append("}").toString();
}

String describeIdList(const std::vector<std::pair<int32_t, int32_t>>& list) {
    StringBuilder text;
    text.append("{ids").append(":");
    for (const auto& entry : list) {
        // The second int of each pair is left out: (3, 1) and (5, 2) give "{ids: 3 5}", and an
        // empty list gives "{ids:}".
        text.append(" ").append(entry.first);
    }
    // The cast makes 125 a character to append rather than a number.
    return text.toString() + static_cast<char>(125); // the closing brace
}

String rowColumnAtItem(const Table29Data* owner, const GameData* item) {
    return owner != nullptr ? owner->labelOfListedRow(item) : String();
}

const GameData* listedRowWithLabel(const Table29Data* owner, const String& label) {
    return owner != nullptr ? owner->findListedRowByLabel(label) : nullptr;
}

} // namespace ql
