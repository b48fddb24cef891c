/*
 * Turns the rows of data table 26 into entries with converted values and ready-made clips, then
 * marks neighbours that belong together. An entry's constructor does the whole conversion and
 * reports unknown texts without giving up the entry. The list makes the entries first and compares
 * them in a second pass, since joining needs both neighbours complete.
 */
#include "ui/Table26Entry.h"

#include "core/Array.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/CellRowsGroup1.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/TextField.h"

namespace ql {

namespace te = table26_entry;

// Keeps the address of the row, so the table's row has to outlive the entry.
Table26Entry::Table26Entry(const Table26Data& source) : row(&source) {
    const Table26Data& r = source;
    const int32_t millis[3] = {r.getInt1(), r.getInt2(), r.getInt3()};
    for (int i = 0; i < 3; ++i) {
        // Milliseconds to seconds: 1500 becomes 1.5.
        durations[static_cast<size_t>(i)] = static_cast<float>(millis[i]) * 0.001f;
    }
    const String& kindText = r.getText1();
    if (kindText.equals(te::kKindTexts[1])) {
        kind = 1;
    } else if (!kindText.equals(te::kKindTexts[0])) {
        reportError(String::format("table 26 row %s: the kind \"%s\" is neither %s nor %s", r.getName().c_str(),
                                   kindText.c_str(), te::kKindTexts[0], te::kKindTexts[1]));
    }
    // The last two, ints[5] and ints[6], may still be shifted below, so they have to be filled
    // before the second clip is handled.
    ints = {r.getInt4(), r.getInt5(), r.getInt6(), r.getInt7(), r.getInt8(), r.getInt9(), r.getInt10()};
    const String& styleText = r.getText2();
    bool styled = false;
    for (int i = 0; i < 6 && !styled; ++i) {
        if (styleText.equals(te::kStyleTexts[i])) {
            // The style is not the position of its text: "glow" stands at 3 and gives 5, while
            // "stripe" at 4 gives 3.
            style = te::kStyleValues[i];
            styled = true;
        }
    }
    if (!styled) {
        reportError(String::format("table 26 row %s: no style \"%s\"", r.getName().c_str(), styleText.c_str()));
    }
    moreInts = {r.getInt11(), r.getInt12(), r.getInt13(), r.getInt19(), r.getInt20()};
    if (!r.getText3().isEmpty()) {
        clip = instantiatePanelPart(r.getText3(), r.getText4());
        if (TextField* label = clip != nullptr ? clip->findTextField(te::kLabelField) : nullptr) {
            label->setText(localized(String(te::kLabelKey)));
        }
    }
    const String& secondFile = r.getText5();
    const String& secondExport = r.getText6();
    if (!secondFile.isEmpty() && !secondExport.equals(te::kExcludedExport)) {
        if (secondExport.equals(te::kSpecialExport)) {
            secondClip = instantiatePanelPart(secondFile, String(te::kMarkerExport));
            // The marker is moved through the entry's ints, not on the clip: 100 and 200 become
            // 500 and -800.
            ints[5] += te::kMarkerShiftX;
            ints[6] += te::kMarkerShiftY;
        } else {
            secondClip = instantiatePanelPart(secondFile, secondExport);
        }
    }
    texts = {r.getText7(), r.getText8(), r.getText9(), r.getText10(), r.getText11()};
    if (!r.getText12().isEmpty()) {
        const StringArray split = splitString(r.getText12(), String(te::kListSeparator), true);
        for (int i = 0; i < split.count(); ++i) {
            names.push_back(split[i]);
        }
    }
    counts = {r.getInt14(), r.getInt15(), r.getInt16()};
    flags = {r.getFlag1(), r.getFlag2(), r.getFlag3(), r.getFlag4(), r.getFlag5()};
}

// Defined here, where MovieClip is a complete type, as the unique_ptr members need for deletion;
// the header only declares it.
Table26Entry::~Table26Entry() = default;

Table26EntryList::Table26EntryList() {
    const DataTable* table = DataTables::getTable(26);
    const int rows = table != nullptr ? table->rowCount() : 0;
    for (int i = 0; i < rows; ++i) {
        const GameData* data = table->rowAt(i);
        if (data == nullptr) {
            // A null row is skipped, so from there on an entry's index is lower than its row's.
            continue;
        }
        entries_.push_back(std::make_unique<Table26Entry>(*static_cast<const Table26Data*>(data)));
    }
    for (size_t i = 1; i < entries_.size(); ++i) {
        Table26Entry& above = *entries_[i - 1];
        Table26Entry& below = *entries_[i];
        // Only direct neighbours are compared. Three equal entries in a row make two pairs, and
        // the middle one carries both flags.
        if (above.count() > 0 && below.count() > 0 && above.key() == below.key()) {
            above.joinedBelow = true;
            below.joinedAbove = true;
        }
    }
}

Table26EntryList::~Table26EntryList() {
    entries_.clear();
}

int Table26EntryList::joinedCount() const {
    int joined = 0;
    for (const auto& entry : entries_) {
        // Each pair sets joinedBelow on exactly one entry, so counting that flag counts every pair
        // once.
        joined += entry->joinedBelow ? 1 : 0;
    }
    return joined;
}

} // namespace ql
