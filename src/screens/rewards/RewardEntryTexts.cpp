/*
 * Builds the wording for reward entries and items from localized templates and writes it into text
 * fields. The string functions and the field writers end in describeEntry, which picks a template
 * by entry type and fills its placeholders by plain replacement. Entries of type 5 are the
 * exception in the writers: they go through ItemTextRef, because their text needs the field's
 * markup switched on first. Nothing is cached here, so the tables, the home model and the player
 * are looked up anew on each call.
 */
#include "screens/rewards/RewardEntryTexts.h"

#include "app/HomeScreenActions.h"
#include "app/RewardViewMaker.h"
#include "core/LocalizedText.h"
#include "core/TextUtilities.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/RewardEntry.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table52Data.h"
#include "data/rows/Table53Data.h"
#include "home/HomeModel.h"
#include "home/PlayerState.h"
#include "home/RewardLists.h"
#include "home/Table52Variants.h"
#include "ui/TextBubble.h"
#include "ui/TextField.h"

namespace ql {
namespace {

// Item names and information texts; skins (parameter 4) have templates of their own.
constexpr int32_t kSkinParam = 4;
constexpr const char* kSkinNameKey = "TID_ITEM_NAME_SKIN";
constexpr const char* kItemNameKey = "TID_ITEM_NAME";
constexpr const char* kNamePrefixKey = "TID_ITEM_NAME_PREFIX";
constexpr const char* kSkinInfoKey = "TID_ITEM_INFO_SKIN";
constexpr const char* kItemInfoKey = "TID_ITEM_INFO";

// Bubble ids: the caller's offset plus a base per kind and flag.
constexpr int kSkinFlaggedBubble = 1035;
constexpr int kSkinBubble = 1050;
constexpr int kItemFlaggedBubble = 1041;
constexpr int kItemBubble = 1060;

// The reward texts: one template per entry type in each family.
constexpr const char* kEntryTypeKey = "TID_REWARD_TEXT_TYPE_";
constexpr const char* kRowTypeKey = "TID_REWARD_ROW_TEXT_TYPE_";
constexpr const char* kGroupNameKey = "TID_REWARD_GROUP_NAME"; // <FIRST> <SECOND>
constexpr const char* kGroupFirstKey = "TID_REWARD_GROUP_";
constexpr const char* kGroupSecondKey = "TID_REWARD_GROUP_DETAIL_";
constexpr const char* kVariantFallbackKey = "TID_REWARD_TEXT_VARIANT";
constexpr const char* kVariantKindKey = "TID_VARIANT_KIND_";
constexpr const char* kIndexedNameKey = "TID_REWARD_INDEXED_";
constexpr const char* kPairKey = "TID_REWARD_TEXT_TYPE_37_PAIR";

// The tokens are replaced literally, so their spelling must match the one used inside the
// localized templates.
constexpr const char* kName = "<NAME>";
constexpr const char* kNumber = "<NUMBER>";
constexpr const char* kFirst = "<FIRST>";
constexpr const char* kSecond = "<SECOND>";
constexpr const char* kKind = "<KIND>";
constexpr const char* kDescription = "<DESCRIPTION>";
constexpr const char* kAmount = "<AMOUNT>";
constexpr const char* kShare = "<SHARE>";
constexpr const char* kValueA = "<VALUE_A>";
constexpr const char* kValueB = "<VALUE_B>";

// The configuration values that the two variant kinds of a shared reward add to the player's part.
constexpr int32_t kVariantShareA = 44;
constexpr int32_t kVariantShareB = 45;

// A key for which the lookup gives null comes back unchanged, so a missing text shows up as its
// key instead of a blank.
String text(const String& key) {
    const String* localized = localize(key);
    return localized != nullptr ? *localized : key;
}
String text(const char* key) { return text(String(key)); }
// Joins pattern and number before the lookup: kVariantKindKey with 3 asks for TID_VARIANT_KIND_3.
String keyed(const char* pattern, int32_t n) { return text(String(pattern) + String::valueOf(n)); }
String number(int32_t n) { return String::valueOf(n); }
String withToken(const String& source, const char* token, const String& value) {
    return source.replace(String(token), value);
}

const GameData* rowOfTable(int table, int32_t index) {
    const DataTable* rows = DataTables::getTable(table);
    return rows != nullptr ? rows->rowAt(index) : nullptr;
}

// The configuration value of the running home's model, else the built-in default.
int32_t configValue(int32_t id) {
    const HomeModel* model = currentHomeModel();
    return model != nullptr ? model->getValueOrDefault(id) : HomeModel::defaultValue(id);
}

// entry.extra is a row index into table 52. When that row has an owner, the type's template takes
// the owner's name. Otherwise typeTemplate is dropped for the fallback template, and a row that is
// missing or of another class counts as kind 0.
String variantText(const String& typeTemplate, const RewardEntry& entry) {
    const GameData* variant = rowOfTable(52, entry.extra);
    const GameData* owner = table52OwnerRow(variant);
    if (owner != nullptr) {
        return withToken(typeTemplate, kName, localizedRowName(owner));
    }
    const auto* typed = dynamic_cast<const Table52Data*>(variant);
    return withToken(text(kVariantFallbackKey), kKind, keyed(kVariantKindKey, typed != nullptr ? typed->keyword2Code : 0));
}

// A missing group, or a row of another class, is written as the number 0, not as an empty text.
String groupCountText(const String& typeTemplate, const RewardEntry& entry) {
    const auto* group = dynamic_cast<const Table53Data*>(rewardTable53Row(entry));
    const int count = group != nullptr ? static_cast<int>(group->group().size()) : 0;
    return withToken(typeTemplate, kNumber, number(count));
}

// The three numbers add up to 100 by construction. With a = 10 and b = 15 the player's part is 75;
// when hasVariantOfKind finds neither kind, both are 0 and the part is 100.
String sharedText(const String& typeTemplate, const RewardEntry& entry) {
    const int32_t a = hasVariantOfKind(entry.row, 2) ? configValue(kVariantShareA) : 0;
    const int32_t b = hasVariantOfKind(entry.row, 3) ? configValue(kVariantShareB) : 0;
    String out = withToken(typeTemplate, kAmount, number(entry.value));
    out = withToken(out, kName, localizedRowName(entry.row));
    out = withToken(out, kShare, number(100 - a - b));
    out = withToken(out, kValueA, number(a));
    return withToken(out, kValueB, number(b));
}

String itemStats(const GameData* row) {
    const auto* item = dynamic_cast<const Table23Data*>(row);
    return item != nullptr ? Table23Data::describe(*item) : String();
}

// The text shared by both families; forRow picks the row family's templates and rules.
String describeEntry(const RewardEntry& entry, const GameData* row, bool forRow) {
    const String typeTemplate = keyed(forRow ? kRowTypeKey : kEntryTypeKey, entry.type);
    switch (entry.type) {
    // The group name is composed first, both halves keyed by entry.extra, and then set into the
    // type's template. The entry family shows value + 1, so a stored 0 reads as 1; the row family
    // fills in no number.
    case 2:
    case 31: {
        const String name = withToken(withToken(text(kGroupNameKey), kFirst, keyed(kGroupFirstKey, entry.extra)),
                                      kSecond, keyed(kGroupSecondKey, entry.extra));
        const String named = withToken(typeTemplate, kName, name);
        return forRow ? named : withToken(named, kNumber, number(entry.value + 1));
    }
    // The entry family counts from one here as well. The row family leaves the switch and shows
    // the value as stored.
    case 3:
    case 30:
        if (!forRow) {
            return withToken(typeTemplate, kNumber, number(entry.value + 1));
        }
        break;
    // The type's template is not used: the text is the bare name with its markup removed. The row
    // family names the caller's row and does not look at the entry's own item. No row, or a row
    // without a text key, gives an empty string.
    case 4: {
        const GameData* named = forRow ? row : rewardItemRow(entry);
        return named != nullptr && !named->getTextKey().isEmpty() ? removeTextMarkup(text(named->getTextKey()))
                                                                  : String();
    }
    case 5:
        return itemStats(rewardType5Row(entry));
    case 19:
        return variantText(typeTemplate, entry);
    case 20:
        return groupCountText(typeTemplate, entry);
    case 21:
    case 22:
        return sharedText(typeTemplate, entry);
    case 23:
    case 27:
        return withToken(typeTemplate, kName, keyed(kIndexedNameKey, entry.extra));
    // In the entry family a value of 2 has a text of its own without a number; other values get
    // the numbered template.
    case 37:
        if (!forRow && entry.value == 2) {
            return text(kPairKey);
        }
        break;
    default:
        break;
    }
    return withToken(typeTemplate, kNumber, number(entry.value));
}

} // namespace

// Without an item the field keeps its old text, which is why writeItemStats empties the field
// itself. Markup goes on before the text is set.
void ItemTextRef::writeStatsText(TextField& field, bool fitted) const {
    if (item_ == nullptr) {
        return;
    }
    field.setMarkup(true);
    const String stats = Table23Data::describe(*item_);
    if (fitted) {
        field.setTextFitted(stats);
    } else {
        field.setText(stats);
    }
}

// withPrefix has an effect only together with templated. The prefix becomes part of what replaces
// <NAME>, so the template wraps prefix and name as one piece.
void ItemTextRef::writeName(TextField& field, bool withPrefix, bool templated) const {
    if (item_ == nullptr) {
        return;
    }
    const String name = text(item_->getTextKey());
    if (!templated) {
        field.setText(name);
        return;
    }
    const String shown = withPrefix ? text(kNamePrefixKey) + " " + name : name; // the prefix, a space, the name
    field.setText(withToken(text(item_->getParam() == kSkinParam ? kSkinNameKey : kItemNameKey), kName, shown));
}

// The name goes in before the description, so the description's own text is not searched for
// <NAME>.
String ItemTextRef::infoText() const {
    if (item_ == nullptr) {
        return String();
    }
    const String shown = withToken(text(item_->getParam() == kSkinParam ? kSkinInfoKey : kItemInfoKey), kName,
                                   text(item_->getTextKey()));
    return withToken(shown, kDescription, Table23Data::describe(*item_));
}

TransientPopup* ItemTextRef::showInfoBubble(DisplayObject* anchor, bool flag, int offset, bool compact) const {
    if (item_ == nullptr || anchor == nullptr) {
        return nullptr;
    }
    const bool skin = item_->getParam() == kSkinParam;
    // With an offset of 100, a flagged skin gets bubble id 1135 and an unflagged item 1160.
    const int base = skin ? (flag ? kSkinFlaggedBubble : kSkinBubble) : (flag ? kItemFlaggedBubble : kItemBubble);
    return showTextPopupUntitled(infoText(), anchor, compact ? 17 : 33, offset + base, compact ? 0 : 2, false, true,
                                 -1.0f);
}

TransientPopup* showCardInfoBubble(const ItemTextRef& ref, DisplayObject* cardClip, bool flag, int offset,
                                   bool compact) {
    return ref.showInfoBubble(cardClip, flag, offset, compact);
}

String rewardEntryText(const RewardEntry& entry) { return describeEntry(entry, nullptr, false); }

String rewardEntryTextForRow(const GameData* row, const RewardEntry& entry) { return describeEntry(entry, row, true); }

namespace {

// An item's stats; a field reused for an entry whose index names no item is emptied, as its text would be.
void writeItemStats(TextField& field, const RewardEntry& entry) {
    const auto* item = dynamic_cast<const Table23Data*>(rewardType5Row(entry));
    if (item == nullptr) {
        field.setText(String());
        return;
    }
    ItemTextRef(item).writeStatsText(field, false);
}

} // namespace

// Type 5 is taken out before the string route because rewardEntryText returns just the sentence
// and cannot switch on the field's markup.
void writeRewardEntryText(TextField& field, const RewardEntry& entry) {
    if (entry.type == 5) {
        writeItemStats(field, entry);
        return;
    }
    field.setText(rewardEntryText(entry));
}

void writeRewardEntryTextForRow(TextField& field, const GameData* row, const RewardEntry& entry) {
    if (entry.type == 5) {
        writeItemStats(field, entry);
        return;
    }
    field.setText(rewardEntryTextForRow(row, entry));
}

// Both indices are checked against their vectors. A bad row index still lets the entry be
// described, with a null row; a bad list index or a null list empties the field.
void writeSelectedRewardText(const SelectedRewardText& record, TextField& field) {
    const GameData* row = nullptr;
    if (record.rows != nullptr && record.rowIndex >= 0 && record.rowIndex < static_cast<int>(record.rows->size())) {
        row = (*record.rows)[static_cast<size_t>(record.rowIndex)];
    }
    const RewardEntry* entry = nullptr;
    if (record.lists != nullptr && record.entryIndex >= 0 &&
        record.entryIndex < static_cast<int>(record.lists->size())) {
        // entryIndex selects a list, not an entry inside one: the entry described is the first of
        // that list.
        const RewardEntryList* list = (*record.lists)[static_cast<size_t>(record.entryIndex)];
        entry = list != nullptr ? list->at(0) : nullptr;
    }
    if (entry == nullptr) {
        field.setText(String());
        return;
    }
    writeRewardEntryTextForRow(field, row, *entry);
}

// Without a player or a row the answer is false, so sharedText then adds no variant shares.
bool hasVariantOfKind(const GameData* row, int32_t kind) {
    const PlayerState* player = currentPlayerState();
    return player != nullptr && row != nullptr && player->findTable23Row(kind, row) != nullptr;
}

} // namespace ql
