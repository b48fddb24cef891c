#include "data/RememberedRows.h"

#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/KeychainFlags.h"

namespace ql {

const String& rememberedRowPrefix0() {
    static const String prefix("remembered_row.0.");
    return prefix;
}

const String& rememberedRowPrefix1() {
    static const String prefix("remembered_row.1.");
    return prefix;
}

String rememberedRowEntryName(const GameData* row, int mode) {
    if (row == nullptr || (mode != 0 && mode != 1)) {
        return String();
    }
    return (mode == 0 ? rememberedRowPrefix0() : rememberedRowPrefix1()) + String::format("%d", row->getGlobalId());
}

GameData* rememberedRow(const GameData* row, int mode) {
    const String name = rememberedRowEntryName(row, mode);
    if (name.isEmpty() || !keychainEntryExists(name)) {
        return nullptr;
    }
    // A value that is not a number reads as 0, which names no row; an id of a table outside 1 to 76 or of
    // a table not loaded gives null without a report.
    return DataTables::findRowByGlobalId(readKeychainEntry(name).toInt());
}

bool rememberRow(const GameData* row, int mode, const GameData* remembered) {
    const String name = rememberedRowEntryName(row, mode);
    if (name.isEmpty()) {
        return false;
    }
    if (remembered == nullptr) {
        deleteKeychainEntry(name);
        return true;
    }
    return writeKeychainEntry(name, String::format("%d", remembered->getGlobalId()));
}

} // namespace ql
