/*
 * Turns a type number and a data row into a label's text in two stages: typedLabelText picks the
 * source and checks the row, and setTypedLabelText hands the result to the label's operation. The
 * text field overload wraps the field in such an operation, so both share one path. The only state
 * kept between calls is the installed maker for table 21 rows.
 */
#include "ui/TypedLabelText.h"

#include <utility>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/GameData.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// Built on first use, so the maker can be installed at any point of start-up; it is empty until
// then.
Table21TextMaker& table21Maker() {
    static Table21TextMaker maker;
    return maker;
}

// Falls back twice: a row without a text key gives its name, and a key without a localized text
// gives the key itself.
String localizedRowText(const GameData& row) {
    const String& key = row.getTextKey();
    if (key.isEmpty()) {
        return row.getName();
    }
    const String* text = localize(key);
    return text != nullptr ? *text : key;
}

} // namespace

void setTable21TextMaker(Table21TextMaker maker) { table21Maker() = std::move(maker); }

// The row is checked before out is written, so a false result leaves out as it was. An empty text
// still counts as a result: true means the type was served, not that there is something to read.
bool typedLabelText(int type, const GameData* row, String& out) {
    switch (type) {
    case typed_label::kTable15Name:
        if (row == nullptr || row->getTableId() != 15) {
            return false;
        }
        out = row->getName();
        return true;
    case typed_label::kRowText:
        if (row == nullptr) {
            return false;
        }
        out = localizedRowText(*row);
        return true;
    case typed_label::kTable21Text:
        if (row == nullptr || row->getTableId() != 21) {
            return false;
        }
        out = table21Maker() ? table21Maker()(*row) : localizedRowText(*row);
        return true;
    case typed_label::kFixedText:
        out = String(typed_label::kFixedLabelText);
        return true;
    case typed_label::kEmptyWithObject:
        out = String();
        return true;
    default:
        return false;
    }
}

bool setTypedLabelText(const TypedLabelSetter& label, int type, const GameData* row, const void* extra) {
    if (type == typed_label::kNone) {
        reportError(typed_label::kNoTypeError, true);
        return false;
    }
    String text;
    if (!typedLabelText(type, row, text)) {
        debugLog(String::format("typed label: no text for type %d", type).c_str());
        return false;
    }
    if (label) {
        label(text, type == typed_label::kEmptyWithObject ? extra : nullptr);
    }
    return true;
}

bool setTypedLabelText(TextField& label, int type, const GameData* row, const void* extra) {
    // Capturing the field by reference is enough, because the operation is called before this
    // function returns.
    return setTypedLabelText([&label](const String& text, const void*) { label.setText(text); }, type, row, extra);
}

} // namespace ql
