/*
 * Picks the export name for a row and builds the button's clip from it; without a row or a clip
 * the button stays bare.
 */
#include "ui/RowCheckButton.h"

#include "data/GameData.h"
#include "ui/Panel.h"

namespace ql {

String rowExportName(const GameData* row) {
    if (row == nullptr) {
        return String();
    }
    if (!row->getExportName().isEmpty()) {
        return row->getExportName();
    }
    // The prefix keeps this name from being empty, so the constructor's early return catches just
    // the null row.
    return String::format("row_%s", row->getName().c_str());
}

RowCheckButton::RowCheckButton(const GameData* row, const String& clipFile) : row_(row) {
    const String exportName = rowExportName(row);
    if (exportName.isEmpty()) {
        return;
    }
    if (std::unique_ptr<MovieClip> clip = instantiatePanelPart(clipFile, exportName)) {
        setupOnChild(std::move(clip), true);
        applyChecked();
    }
}

RowCheckButton::~RowCheckButton() {
    row_ = nullptr;
    value_ = 0;
}

} // namespace ql
