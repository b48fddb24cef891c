#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/Quaternion.h"
#include "core/String.h"
#include "ui/Button.h"

// Small operations the card and list screens share: a list row's countdown, indexed text keys, the
// environment's keychain number, child replacement, part-clip text lookups, the highest level of a level
// list, the busy-or-scrolling test of a list page, the profile page's level and the ranking request code.
// Main thread only.

namespace ql {

class DisplayObject;
class GameData;
class HomeModel;
class HomeSettings;
class IntPairList;
class LoadingState;
class MovieClip;
class PlayerState;
class SceneNode;
class ScrollView;
class Table64Card;
class Table69Data;
class TextField;
struct RewardEntry;
struct TeamRoomMember;

namespace list_ops {
// The countdown row: its text field, the template (its placeholder becomes the time left), the child of
// the target clip shown while the countdown runs, and the home model's entry whose time left it shows
// (the entry's countA, in seconds from the home data's arrival).
inline constexpr const char kCountdownField[] = "countdown_text";
inline constexpr const char kCountdownKey[] = "TID_LIST_COUNTDOWN";
inline constexpr const char kCountdownFallback[] = "Ends in <TIME>";
inline constexpr const char kCountdownPlaceholder[] = "<TIME>";
inline constexpr const char kCountdownChild[] = "countdown";
inline constexpr int32_t kCountdownEntryId = 7;
// The keychain item of a number kept per environment: this prefix and the environment's name.
inline constexpr const char kEnvironmentKeyPrefix[] = "list_value_";
// An indexed key: prefix, text, separator, second separator, index (TID_ROW__3 for ROW and 3).
inline constexpr const char kIndexedKeyPrefix[] = "TID_";
inline constexpr const char kIndexedKeySeparator[] = "_";
inline constexpr const char kIndexedKeySecondSeparator[] = "_";
// The profile level: the first int of this entry of the home model (the board's when the page shows the
// board).
inline constexpr int32_t kOwnLevelEntryId = 14;
inline constexpr int32_t kBoardLevelEntryId = 15;
// The ranking page's request: by the tab of the tabbed page (the board of the level page).
inline constexpr int32_t kRankingRequestCode = 35040;
inline constexpr int32_t kTab2RankingRequestCode = 35044;
inline constexpr const char kStoredMessage[] = "list: nothing to show";
inline constexpr const char kFixedListenerName[] = "list_quiet_listener";
// The numbered slots of a value owner: a value of its map is written through this format, the template's
// placeholder takes it, the icon slot's text is the localised key of this format with the key, and its
// icon child shows the value's badge.
inline constexpr const char kSlotValueFormat[] = "%d";
inline constexpr const char kSlotValuePlaceholder[] = "<VALUE>";
inline constexpr const char kSlotIconTextFormat[] = "TID_SLOT_ICON_%d";
inline constexpr const char kSlotIconChild[] = "icon";
// isRowUsable: the kinds that ask the model and the context, and the kind that is never usable.
inline constexpr int32_t kAskedRowKinds[] = {3, 4};
inline constexpr int32_t kUnusableRowKind = 8;
// The reward entry type whose extra is the index of its table-23 row.
inline constexpr int32_t kRowIndexEntryType = 5;
// The table-23 param of a member's second equipped item.
inline constexpr int32_t kSecondItemParam = 5;
// The art row's text-array column that getArtRowTextAt reads (the first of its two; Texts5 is the other).
inline constexpr const char kArtRowTextColumn[] = "Texts4";
} // namespace list_ops

// The name the quiet listener reports: one text, made on first use.
const String& getFixedListenerName();

// A button listener whose press does nothing (for buttons that only show), reporting the fixed name.
class QuietButtonListener final : public IButtonListener {
public:
    const String& listenerText() const override { return getFixedListenerName(); }
    void onButtonPressed(Button&) override {}
};

// The row's countdown field shows the template with the home model's entry 7's time left (at least 0,
// as a compact time span); the target's countdown child is visible exactly when both the field and the
// entry exist.
void fillCountdownRow(MovieClip& row, MovieClip* target);

// The number kept in the keychain for the loading state's environment: 0 without a loading state or an
// item, else the item's text as an int.
int32_t readEnvironmentKeychainInt(const LoadingState* loading);

// The clip's child of that name gives its place to `object` and is deleted; false (a debug line, the
// object dropped) for a null clip or a missing child (the line names the child).
bool replaceChildByObject(std::unique_ptr<DisplayObject> object, MovieClip* clip, const String& name);

// list_ops::kIndexedKeyPrefix + text + both separators + the decimal index.
String buildIndexedKey(const String& text, int index);

// The first text field of the name found in the part clips, in order (null entries skipped), then in
// `own`; the second form does not look past the parts.
TextField* findTextFieldInParts(std::span<MovieClip* const> parts, const MovieClip* own, const char* name);
TextField* findTextFieldInPartsOnly(std::span<MovieClip* const> parts, const char* name);

// The highest level of a level list: the largest value (second int) of its entries; an entry whose key
// (first int) is above the running result raises it to that key, with a debug line. 0 for no list.
int32_t getHighestLevel(const IntPairList* list);

// A list page is busy, or the scroll view of its list runs a scroll animation (ScrollView::scrollTo with
// a duration).
bool isBusyOrScrolling(bool busy, const ScrollView* listView);

// The level the profile page shows: the first int (the level) of the home model's entry 15 with the
// board flag, else of entry 14; -1 when the entry is missing.
int32_t profileLevel(bool boardFlag);

// 35044 for tab 2, else 35040.
int32_t rankingRequestCode(int tab);

// The numbered slots of an owner clip with its values by key (a key the map lacks counts as 0); each
// writes through fillNumberedSlot (screens/cards/CardListGlue.h), the slot's value field naming the key.
// The slot, or null (with the slot's debug line) when it is missing.
// The localised template with its placeholder replaced by the key's value.
DisplayObject* fillNumberedSlotWithTemplate(MovieClip& owner, const std::map<int32_t, int32_t>& values, int n,
                                            int32_t key, const char* templateKey);
// The key's value as the slot's text.
DisplayObject* fillNumberedSlotWithValue(MovieClip& owner, const std::map<int32_t, int32_t>& values, int n,
                                         int32_t key);
// The slot's text field shows the localised text of the key, its icon child the table-64 badge of the
// key's value (showTable64Badge, screens/cards/Table64Card.h).
DisplayObject* fillNumberedSlotIcon(MovieClip& owner, const std::map<int32_t, int32_t>& values, int n, int32_t key);

// The rotation of a model node: its own three angles (degrees) as quaternionFromEulerDegrees makes it.
Quaternion getModelRotation(const SceneNode& node);

// What isRowUsable asks of its caller: the model's entry for a row (its count and flag; none: nullopt),
// the context's own test of the row and the model's test of the row's linked row. A missing hook answers
// "no entry" / false.
struct RowUsableEntry {
    int32_t count = 0;
    bool flag = false;
};
struct RowUsableContext {
    std::function<std::optional<RowUsableEntry>(const GameData* row)> entryFor;
    std::function<bool(const GameData* row)> ownTest;
    std::function<bool(const GameData* linkedRow)> modelTest;
};
// The linked row of an item or choice row: a choice row's (table 52) character, an item's (table 29)
// first named item (Ref2); null for other rows.
const GameData* variantLinkedRow(const GameData* row);
// False for no row; by the row's kind (getRowKindByVariant): 3 or 4 usable when the model's entry has a
// count of 0 or less with its flag set, or the context's own test holds, else as the model's test of the
// linked row says; 8 never; any other kind always.
bool isRowUsable(const RowUsableContext& context, const GameData* row);
// The home's answers to isRowUsable: the model's entry for the row is its row entry
// (HomeModel::findEntryForRow; the offset is the count, a nonzero value the flag); the context's own test
// is its progress record's ownership of the row (HomeSettings::ownsItem, an owner's default item or an
// owned one); the model's test of the linked row is whether the player holds it (PlayerState::hasItem). A
// missing source answers "no entry" / false.
RowUsableContext homeRowUsableContext(const HomeModel* model, const HomeSettings* settings,
                                      const PlayerState* player);
// The same over the running home (all answers "no" outside the home mode).
RowUsableContext runningHomeRowUsableContext();
// isRowUsable with the running home's answers.
bool isRowUsableAtHome(const GameData* row);

// The first card whose table-64 row has that level (its Ordinal); null when none.
Table64Card* findItemByLevel(const std::vector<std::unique_ptr<Table64Card>>& cards, int32_t level);

// A table-23 row's referenced row (its character); when that is the member's own character, the member's
// equipped item of the row's param instead (the second, variantB, for param 5; else variantA). Null for
// no row or a row of another table.
const GameData* resolveTable23Link(const TeamRoomMember& member, const GameData* row);

// Text i of the art row's first text array (a bundle's art row is its slot definition, a table-69 row);
// the empty text past the array's end, for a negative index and without a row.
const String& getArtRowTextAt(const Table69Data* artRow, int i);

// An entry of type 5 takes the row's index as its extra (the table-23 row it stands for); other entries
// and a null row are left alone. Whether it was stored.
bool setRowIndexForKind5(RewardEntry& entry, const GameData* row);

// Writes list_ops::kStoredMessage to the debug log.
void logStoredMessage();

} // namespace ql
