#pragma once

#include <cstdint>
#include <vector>

#include "core/String.h"
#include "ui/Popup.h"

// The popup of the group's values per row of data table 64 (kind 135): one line per row of the table, in
// table order, with the value the server sent for the row's key (the row's ordinal), -1 when it sent none.
// The server's lists (22196) reach it through the group entry lists while it is open. Main thread only.

namespace ql {

class FieldRecord;

class RowValuesPopup final : public Popup {
public:
    static constexpr int kKind = 135;
    // The popup itself, as findRowValuesPopup asks for it.
    static constexpr PopupInterfaceTag kPopupInterface{"row_values"};
    void* popupInterface(const PopupInterfaceTag& tag) override {
        return &tag == &kPopupInterface ? this : Popup::popupInterface(tag);
    }
    static constexpr int kTable = 64;
    static constexpr int32_t kNoValue = -1;

    RowValuesPopup();
    ~RowValuesPopup() override;

    // Builds the lines again from the list's {key, value} entries (the first entry of a key counts).
    void showRowValues(const std::vector<FieldRecord>& entries);
    // "<row name> <value>" per row of table 64.
    const std::vector<String>& lines() const { return lines_; }
    const std::vector<int32_t>& values() const { return values_; }

private:
    std::vector<String> lines_;
    std::vector<int32_t> values_;
};

// The open popup of the values per row, or null (another popup of its kind is not it).
RowValuesPopup* findRowValuesPopup();

} // namespace ql
