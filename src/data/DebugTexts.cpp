/*
 * Builds log texts with one TextBufferWriter per call: beginList writes a title, nextItem starts
 * each entry and toString hands out the result. The functions for one map and for several share a
 * helper, which looks up each id in the loaded data tables to put the row's name beside its value.
 */
#include "data/DebugTexts.h"

#include "core/TextBufferWriter.h"
#include "data/DataTables.h"
#include "data/GameData.h"

namespace ql {

namespace {

void debugTextsAppendIdNameMap(TextBufferWriter& out, const char* title,
                               const std::map<int32_t, int32_t>* idValues) {
    out.beginList(title);
    // The title is already written here, so a null map still shows its label instead of vanishing
    // from the joined text.
    if (idValues == nullptr) {
        return;
    }
    for (const auto& [id, value] : *idValues) {
        out.nextItem().append(id).appendChar(' ');
        const GameData* row = DataTables::findRowByGlobalId(id);
        out.text().append(row != nullptr ? row->getName() : String(debug_texts::kMissingRow)).append(" x").append(value);
    }
}

} // namespace

String describeCounters(const char* title, std::span<const LabelledInt> fields) {
    TextBufferWriter out;
    out.beginList(title);
    for (const LabelledInt& field : fields) {
        out.nextItem().append(field.label).appendChar(' ').append(field.value);
    }
    return out.toString();
}

String describeIdNameMap(const char* title, const std::map<int32_t, int32_t>& idValues) {
    TextBufferWriter out;
    debugTextsAppendIdNameMap(out, title, &idValues);
    return out.toString();
}

String describeIdNameMaps(std::span<const LabelledIdMap> maps) {
    TextBufferWriter out;
    for (const LabelledIdMap& map : maps) {
        debugTextsAppendIdNameMap(out, map.label, map.idValues);
    }
    return out.toString();
}

} // namespace ql
