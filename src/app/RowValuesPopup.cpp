/*
 * Rebuilds the popup's lines by walking the data table and looking up a value in the received list
 * for each row, so the table decides which lines exist and in what order. The two vectors grow
 * together, which keeps lines_[i] and values_[i] on the same row.
 */
#include "app/RowValuesPopup.h"

#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/Table64Data.h"
#include "net/FieldTable.h"
#include "ui/PopupManager.h"

namespace ql {

RowValuesPopup::RowValuesPopup() : Popup(kKind) {}

RowValuesPopup::~RowValuesPopup() = default;

void RowValuesPopup::showRowValues(const std::vector<FieldRecord>& entries) {
    lines_.clear();
    values_.clear();
    const DataTable* table = DataTables::getTable(kTable);
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        const auto* row = static_cast<const Table64Data*>(table->rowAt(i));
        // A skipped row adds no line, so an index into the vectors need not equal the table index.
        if (row == nullptr) {
            continue;
        }
        int32_t value = kNoValue;
        // Entries with keys 3, 3 and values 7, 9 give 7 for the row with ordinal 3; a key that
        // matches no row is dropped.
        for (const FieldRecord& entry : entries) {
            if (entry.number("key") == row->getOrdinal()) {
                value = static_cast<int32_t>(entry.number("value"));
                break;
            }
        }
        values_.push_back(value);
        lines_.push_back(String::format("%s %d", row->getName().c_str(), value));
    }
}

RowValuesPopup* findRowValuesPopup() {
    PopupManager* popups = PopupManager::findInstance();
    return popups != nullptr ? queryPopupInterface<RowValuesPopup>(popups->findPopupByType(RowValuesPopup::kKind))
                             : nullptr;
}

} // namespace ql
