#include "data/DebugTexts.h"

#include "core/StringBuilder.h"
#include "data/DataTables.h"
#include "data/GameData.h"

namespace ql {

namespace {

void appendIdNameMap(StringBuilder& out, const char* title, const std::map<int32_t, int32_t>* idValues) {
    out.append(title).appendChar(':');
    if (idValues == nullptr) {
        return;
    }
    bool first = true;
    for (const auto& [id, value] : *idValues) {
        out.append(first ? " " : ", ").append(id).appendChar(' ');
        const GameData* row = DataTables::findRowByGlobalId(id);
        out.append(row != nullptr ? row->getName() : String(debug_texts::kMissingRow)).append(" x").append(value);
        first = false;
    }
}

} // namespace

String describeCounters(const char* title, std::span<const LabelledInt> fields) {
    StringBuilder out;
    out.append(title).appendChar(':');
    bool first = true;
    for (const LabelledInt& field : fields) {
        out.append(first ? " " : ", ").append(field.label).appendChar(' ').append(field.value);
        first = false;
    }
    return out.toString();
}

String describeIdNameMap(const char* title, const std::map<int32_t, int32_t>& idValues) {
    StringBuilder out;
    appendIdNameMap(out, title, &idValues);
    return out.toString();
}

String describeIdNameMaps(std::span<const LabelledIdMap> maps) {
    StringBuilder out;
    for (size_t i = 0; i < maps.size(); ++i) {
        if (i > 0) {
            out.append("; ");
        }
        appendIdNameMap(out, maps[i].label, maps[i].idValues);
    }
    return out.toString();
}

} // namespace ql
