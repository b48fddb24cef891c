#pragma once

#include <cstdint>
#include <vector>

#include "core/String.h"

// Words for items and rewards: a reference to an item (a row of table 23) that writes the item's name or
// description into a text field, and the one-line descriptions of reward entries that every reward list,
// card and confirmation shows. The wording comes from localized templates, one per entry type, whose
// placeholders the writers fill. Main thread only.

namespace ql {

class DisplayObject;
class GameData;
class RewardEntryList;
class Table23Data;
class TextField;
class TransientPopup;
struct RewardEntry;

// The item a card or a text field names. The object owns nothing; a reference made for a list carries
// the caller's row and values instead of an item.
class ItemTextRef {
public:
    ItemTextRef() = default;
    explicit ItemTextRef(const Table23Data* item) : item_(item) {}
    ItemTextRef(const GameData* row, int32_t valueA, void* extra, int32_t valueB)
        : valueA_(valueA), extra_(extra), valueB_(valueB), row_(row) {}
    ItemTextRef(const ItemTextRef&) = default;
    ItemTextRef& operator=(const ItemTextRef&) = default;
    virtual ~ItemTextRef() { clear(); }

    const Table23Data* item() const { return item_; }
    int32_t valueA() const { return valueA_; }
    void* extra() const { return extra_; }
    int32_t valueB() const { return valueB_; }
    const GameData* row() const { return row_; }

    // Markup on; the item's description sentence (Table23Data::describe), fitted into the field's box
    // when fitted is set. Nothing without an item.
    void writeStatsText(TextField& field, bool fitted) const;
    // The item's localized name; templated: inside the name template of the item's kind (skins, of
    // parameter 4, have their own), after a fixed prefix and a space when withPrefix is set.
    void writeName(TextField& field, bool withPrefix, bool templated) const;
    // The information text: the kind's template with the localized name and the description.
    String infoText() const;
    // Shows infoText in an untitled bubble at the anchor; the bubble id is offset plus a base chosen by
    // the item's kind and the flag. Null without an item or an anchor.
    TransientPopup* showInfoBubble(DisplayObject* anchor, bool flag, int offset, bool compact) const;

private:
    void clear() {
        reservedA_ = nullptr;
        reservedB_ = nullptr;
        item_ = nullptr;
        valueA_ = 0;
        extra_ = nullptr;
        valueB_ = 0;
        row_ = nullptr;
    }

    const void* reservedA_ = nullptr; // kept null
    const void* reservedB_ = nullptr; // kept null
    const Table23Data* item_ = nullptr;
    int32_t valueA_ = 0;
    void* extra_ = nullptr;
    int32_t valueB_ = 0;
    const GameData* row_ = nullptr;
};

// The same bubble for a card's item, anchored at the card's clip.
TransientPopup* showCardInfoBubble(const ItemTextRef& ref, DisplayObject* cardClip, bool flag, int offset,
                                   bool compact);

// Writes the one-line description of the entry into the field.
void writeRewardEntryText(TextField& field, const RewardEntry& entry);
// The same from the row-side family of templates: the row names what an item entry (type 4) is called.
void writeRewardEntryTextForRow(TextField& field, const GameData* row, const RewardEntry& entry);
// The two texts as strings (what the writers put into their fields).
String rewardEntryText(const RewardEntry& entry);
String rewardEntryTextForRow(const GameData* row, const RewardEntry& entry);

// What a list of rows with their reward lists hands to a text binder: the selected row and the selected
// list (entryIndex -1: none).
struct SelectedRewardText {
    int rowIndex = -1;
    int entryIndex = -1;
    const std::vector<const GameData*>* rows = nullptr;
    const std::vector<const RewardEntryList*>* lists = nullptr;
};
// Describes the first entry of the selected list for the selected row; with no such entry the field is
// emptied.
void writeSelectedRewardText(const SelectedRewardText& record, TextField& field);

// Whether the running home's player owns an item of the kind (table-23 parameter) for the row.
bool hasVariantOfKind(const GameData* row, int32_t kind);

} // namespace ql
