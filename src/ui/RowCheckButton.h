#pragma once

#include "core/String.h"
#include "ui/CheckButton.h"

// A check button that shows a data row: its clip is the row's export of the row-button clip file,
// wrapped in the default button frame when one is loaded.

namespace ql {

class GameData;

// The export of the row's check-button clip: the row's own export name, else "row_" and the row's name;
// empty without a row.
String rowExportName(const GameData* row);

class RowCheckButton : public CheckButton {
public:
    static constexpr const char kClipFile[] = "builtin/row_buttons.qc";

    // Shows rowExportName(row) of `clipFile` (a file that is not loaded, or lacks the export, is reported
    // and leaves the button without a clip).
    explicit RowCheckButton(const GameData* row, const String& clipFile = String(kClipFile));
    ~RowCheckButton() override;

    const GameData* getRow() const { return row_; }
    int getValue() const { return value_; }
    void setValue(int value) { value_ = value; }

private:
    const GameData* row_ = nullptr; // not owned
    int value_ = 0;
};

} // namespace ql
