/*
 * Reads single cells of data rows by column name with quiet defaults, and builds the screens'
 * shared row operations on top. The cell readers go through one lookup, so a null row, a row
 * without a line and an unknown column end in the same default. Screen objects sit in a
 * process-wide map of bare pointers, so whoever registers one must clear its entry before the
 * object dies. The threshold card picks its level row first, then hands over to the row card
 * filler.
 */
#include "ui/RowAccessors.h"

#include <unordered_map>

#include "data/CsvRow.h"
#include "data/GameData.h"
#include "data/rows/Table73Data.h"
#include "core/LocalizedText.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"

namespace ql {

namespace {

// The row's first line and the column's index there; false for a detached row or a missing column.
bool cell(const GameData* row, const char* column, const CsvRow*& csv, int& index) {
    // On false, csv can still be set while index is -1, so callers test the result before they use
    // either.
    csv = row != nullptr ? row->getCsvRow() : nullptr;
    index = csv != nullptr ? csv->getColumnIndex(column) : -1;
    return index >= 0;
}

const String& emptyText() {
    // The text readers return references, so their default has to outlive the call.
    static const String empty;
    return empty;
}

} // namespace

bool rowBool(const GameData* row, const char* column) {
    const CsvRow* csv = nullptr;
    int index = -1;
    return cell(row, column, csv, index) && csv->getBool(index);
}

int32_t rowInt(const GameData* row, const char* column) {
    const CsvRow* csv = nullptr;
    int index = -1;
    return cell(row, column, csv, index) ? csv->getInt(index) : 0;
}

float rowPercent(const GameData* row, const char* column) {
    // A cell of 75 gives 0.75; nothing is clamped, so 150 gives 1.5.
    return static_cast<float>(rowInt(row, column)) * 0.01f;
}

const String& rowText(const GameData* row, const char* column) {
    const CsvRow* csv = nullptr;
    int index = -1;
    return cell(row, column, csv, index) ? csv->getString(index) : emptyText();
}

int32_t rowIntAt(const GameData* row, const char* column, int index) {
    const CsvRow* csv = nullptr;
    int col = -1;
    // A negative element index stops here, before the lookup; the upper end is left to the CsvRow
    // getter.
    return index >= 0 && cell(row, column, csv, col) ? csv->getIntAt(col, index) : 0;
}

const String& rowTextAt(const GameData* row, const char* column, int index) {
    const CsvRow* csv = nullptr;
    int col = -1;
    return index >= 0 && cell(row, column, csv, col) ? csv->getStringAt(col, index) : emptyText();
}

RowPercent getRowPercentValue(const GameData* row, const char* column) {
    return RowPercent{rowPercent(row, column), 0.01f};
}

namespace {
std::unordered_map<int32_t, RowScreenObject*>& rowObjects() {
    static std::unordered_map<int32_t, RowScreenObject*> objects;
    return objects;
}
} // namespace

RowScreenObject* getRowObject(const GameData* row) {
    if (row == nullptr) {
        return nullptr;
    }
    // find() rather than operator[], so that asking for an unknown row adds no entry.
    const auto found = rowObjects().find(row->getGlobalId());
    return found != rowObjects().end() ? found->second : nullptr;
}

void setRowObject(const GameData* row, RowScreenObject* object) {
    if (row == nullptr) {
        return;
    }
    if (object == nullptr) {
        rowObjects().erase(row->getGlobalId());
    } else {
        rowObjects()[row->getGlobalId()] = object;
    }
}

String describeRow(const GameData* row) {
    if (row == nullptr) {
        return String("(no row)");
    }
    return String::format("%s (id %d, export %s)", row->getNameText().c_str(), row->getGlobalId(),
                          row->getExportName().c_str());
}

Button* fillRowCard(MovieClip& card, const Table73Data& level, const GameData& row, std::unique_ptr<Button>& button,
                    int mode) {
    // A first int of 80 scales the card to 0.8; 0 or a negative value falls back to 100, which is
    // scale 1.
    const int32_t percent = level.getInt1() > 0 ? level.getInt1() : 100;
    card.setScale(static_cast<float>(percent) * 0.01f);
    if (mode == 1) {
        const String key(kRowCardLockedKey);
        const String text = *localize(key); // copied while the key lives
        card.setTextFieldText(kRowCardNameField, text);
    } else {
        card.setTextFieldText(kRowCardNameField, row.getNameText());
    }
    // The caller owns the button and the card lists it. Once the pointer is filled, a later call
    // skips this block and adds no second button.
    if (button == nullptr) {
        button = std::make_unique<Button>();
        card.addChild(button.get());
    }
    return button.get();
}

Button* fillThresholdCard(bool locked, MovieClip& clip, const char* instance, const GameData& row, int32_t value,
                          std::unique_ptr<Button>& button) {
    DisplayObject* child = clip.getChildByName(instance);
    auto* card = dynamic_cast<MovieClip*>(child);
    const Table73Data* level = findRowAtOrBelowInTable73(value);
    // The child is hidden through its plain pointer, so an instance that is not a movie clip
    // disappears too. A level threshold of 1 hides the card; 2 is the lowest that shows it.
    if (level == nullptr || level->getThreshold() <= 1 || card == nullptr) {
        if (child != nullptr) {
            child->setVisible(false);
        }
        return nullptr;
    }
    card->setVisible(true);
    return fillRowCard(*card, *level, row, button, locked ? 1 : 0);
}

} // namespace ql
