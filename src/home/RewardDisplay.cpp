// The text a reward shows the player.

#include <string>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "core/String.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/RewardEntry.h"
#include "data/rows/Table28Data.h"
#include "data/rows/Table45Data.h"
#include "data/rows/Table52Data.h"
#include "data/rows/Table53Data.h"
#include "home/RewardLists.h"

namespace ql {

namespace {

// The templates of the choice rewards (types 23 and 27) and their placeholder; the key of a class's name
// is built from the class number.
constexpr const char kChoiceOfClassKey[] = "TID_REWARD_CHOICE_OF_CLASS";
constexpr const char kChoicesOfClassKey[] = "TID_REWARD_CHOICES_OF_CLASS";
constexpr const char kClassPlaceholder[] = "<CLASS>";
constexpr const char kClassNameKeyFormat[] = "TID_CLASS_%d";
// The fixed text of a type-25 reward whose table-28 row is flagged (Flag1); unflagged ones take the type's
// table-45 text like any other type.
constexpr const char kFlaggedOrderRewardKey[] = "TID_REWARD_ORDER_FLAGGED";

// Gives an empty string for a null row or an empty text key, so callers can pass a lookup result
// straight in without testing it.
String localizedKeyOf(const GameData* row) {
    return row != nullptr && !row->getTextKey().isEmpty() ? String(*localize(row->getTextKey())) : String();
}

// Searches by the id column instead of using the type as a row index. The first match wins, and a
// missing table gives null.
const GameData* table45RowForType(int32_t type) {
    const DataTable* table = DataTables::getTable(45);
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        const auto* row = DataTables::getRowAs<Table45Data>(45, i);
        if (row != nullptr && row->getId() == type) {
            return row;
        }
    }
    return nullptr;
}

} // namespace

// Drops each stretch from an opening angle bracket to the next closing one, both included. An
// opening bracket with no closing one after it is kept as ordinary text, so a lone less-than sign
// survives.
String stripTextMarkup(const String& text) {
    const std::string in = text.c_str();
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '<') {
            const size_t close = in.find('>', i + 1);
            if (close != std::string::npos) {
                // The loop's own increment then steps past the closing bracket.
                i = close;
                continue;
            }
        }
        out.push_back(in[i]);
    }
    return String(out.c_str());
}

String rewardDisplayName(const RewardEntry& entry) {
    switch (entry.type) {
    case 3:
    case 30:
        return localizedKeyOf(entry.row);
    case 4:
    case 24:
        return stripTextMarkup(localizedKeyOf(rewardItemRow(entry)));
    case 5:
        return localizedKeyOf(rewardType5Row(entry));
    case 20:
        return localizedKeyOf(rewardTable53Row(entry));
    case 23:
    case 27: {
        // The class number is in extra: an extra of 3 looks up TID_CLASS_3, and that text takes
        // the place of the placeholder in the template.
        const String className(localized(String::format(kClassNameKeyFormat, entry.extra)));
        const String& form = *getLocalizedText(entry.type == 23 ? kChoiceOfClassKey : kChoicesOfClassKey);
        return form.replace(String(kClassPlaceholder), className);
    }
    case 25:
        // rewardType25Row goes first because it checks that extra lies inside table 28; only then
        // is the same index used to fetch the typed row.
        if (const Table28Data* row =
                rewardType25Row(entry) != nullptr ? DataTables::getRowAs<Table28Data>(28, entry.extra) : nullptr;
            row != nullptr && row->getFlag1()) {
            return String(*getLocalizedText(kFlaggedOrderRewardKey));
        }
        return localizedKeyOf(table45RowForType(entry.type));
    default:
        return localizedKeyOf(table45RowForType(entry.type));
    }
}

// Type 24 borrows the clip of type 4. Type 37 uses clip 36 when its value is exactly 2 and stays
// 37 with any other value.
int32_t rewardClipTypeId(const RewardEntry& entry) {
    return entry.type == 24 ? 4 : entry.type == 37 && entry.value == 2 ? 36 : entry.type;
}

bool rewardCreateClip(const RewardEntry& entry, int context, RewardClip& out) {
    // Resets the output so nothing from an earlier use survives. When the call fails, typeId and
    // any row found are still filled in, while exportName is empty.
    out = RewardClip{};
    out.typeId = rewardClipTypeId(entry);
    // A type-20 reward whose table-53 row names a table-52 row shows the variant export.
    const auto* group = entry.type == 20 ? dynamic_cast<const Table53Data*>(rewardTable53Row(entry)) : nullptr;
    const bool variant = group != nullptr && group->linkedTable52Row.get() != nullptr;
    out.row = findTable45RowById(out.typeId);
    if (out.row != nullptr) {
        out.exportName = Table45Data::getExportForContext(out.row, context, variant);
    }
    // One test catches both a missing table-45 row and a row without an export for this context;
    // the branches below differ only in the message.
    if (out.exportName.isEmpty()) {
        if (out.row != nullptr) {
            reportError(String::format("Reward clip: no export for context %d, type id %d (variant %d)", context,
                                       out.typeId, variant ? 1 : 0));
        } else {
            reportError(String::format("Reward clip: no export for context %d, type id %d", context, out.typeId));
        }
        return false;
    }
    return true;
}

} // namespace ql
