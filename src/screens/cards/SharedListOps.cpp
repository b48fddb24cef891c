/*
 * Free functions that read the home's data, the tables and the clips for the card and list
 * screens; the only things kept between calls are two constant strings. Most of them turn a
 * missing source into a neutral result such as 0, -1, null or false, so callers can pass on what
 * they have. The numbered slot functions share one value lookup. The usability test is split in
 * two: isRowUsable holds the rules and takes its answers from hooks, while homeRowUsableContext
 * and runningHomeRowUsableContext fill those hooks from the home.
 */
#include "screens/cards/SharedListOps.h"

#include <algorithm>
#include <cmath>

#include "app/LoadingState.h"
#include "app/SystemAlerts.h"
#include "battle_view/theme/ThemeArt.h"
#include "core/Array.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "core/Time.h"
#include "data/CsvRow.h"
#include "data/GameData.h"
#include "data/KeychainFlags.h"
#include "data/RewardEntry.h"
#include "data/rows/CharacterData.h"
#include "data/rows/ItemChoiceRows.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table64Data.h"
#include "data/rows/Table69Data.h"
#include "home/HomeClock.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/Table52Variants.h"
#include "home/PlayerState.h"
#include "home/TeamRoomState.h"
#include "net/MessageManager.h"
#include "scene3d/ModelHolder.h"
#include "screens/cards/CardListGlue.h"
#include "screens/cards/Table64Card.h"
#include "ui/MovieClip.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// Uses find because the map is const and operator[] would insert. A missing key and a stored 0
// look the same to the callers.
int32_t valueOfKey(const std::map<int32_t, int32_t>& values, int32_t key) {
    const auto found = values.find(key);
    return found != values.end() ? found->second : 0;
}

String formattedValueOfKey(const std::map<int32_t, int32_t>& values, int32_t key) {
    return String::format(list_ops::kSlotValueFormat, valueOfKey(values, key));
}

} // namespace

// The function's static lives until the program ends, so listeners can hand out the reference
// without keeping a copy.
const String& getFixedListenerName() {
    static const String name(list_ops::kFixedListenerName);
    return name;
}

void fillCountdownRow(MovieClip& row, MovieClip* target) {
    namespace l = list_ops;
    TextField* field = row.findTextField(l::kCountdownField);
    const ProfileEntry* entry = findProfileEntryById(l::kCountdownEntryId);
    // The time left is no part of this condition: a countdown that has run out still shows, with a
    // time of zero.
    const bool shown = field != nullptr && entry != nullptr;
    if (shown) {
        // The subtraction is done in 64 bits so it cannot overflow, and the clamp makes the later
        // cast to int lossless. A countA of 3600 read 3540 seconds after the home data gives 60;
        // read after 3700 seconds it gives 0 instead of -100.
        const int64_t left = std::clamp<int64_t>(int64_t{entry->countA} - int64_t{secondsSinceHomeData()}, 0, INT32_MAX);
        const String time = formatTimeSpan(static_cast<int>(left), 1, 0);
        field->setText(localizedTextOr(l::kCountdownKey, l::kCountdownFallback)
                           .replace(String(l::kCountdownPlaceholder), time));
    }
    if (DisplayObject* child = target != nullptr ? target->getChildByName(l::kCountdownChild) : nullptr) {
        child->setVisible(shown);
    }
}

int32_t readEnvironmentKeychainInt(const LoadingState* loading) {
    if (loading == nullptr) {
        return 0;
    }
    const String name = String(list_ops::kEnvironmentKeyPrefix) +
                        String(LoadingState::getEnvironmentName(loading->slotIndex()));
    // The existence test comes first, so an absent item gives 0 without being read.
    return keychainEntryExists(name) ? readKeychainEntry(name).toInt() : 0;
}

// Ownership of the object passes in with the call, so the caller no longer has it even when the
// result is false. The clip and the old child are both checked before the object is moved on,
// which leaves the clip unchanged on failure.
bool replaceChildByObject(std::unique_ptr<DisplayObject> object, MovieClip* clip, const String& name) {
    if (clip == nullptr) {
        debugLog("replaceChildByObject: no clip");
        return false;
    }
    DisplayObject* old = clip->getChildByName(name.c_str());
    // A child that is found by name but that isInstance rejects is treated like a missing one.
    if (old == nullptr || !clip->isInstance(old)) {
        debugLog(String("replaceChildByObject: no child ") + name);
        return false;
    }
    // The old child comes back to us and goes here.
    clip->replaceChild(old, std::move(object));
    return true;
}

String buildIndexedKey(const String& text, int index) {
    namespace l = list_ops;
    return String(l::kIndexedKeyPrefix) + text + String(l::kIndexedKeySeparator) +
           String(l::kIndexedKeySecondSeparator) + String::valueOf(index);
}

TextField* findTextFieldInPartsOnly(std::span<MovieClip* const> parts, const char* name) {
    for (MovieClip* part : parts) {
        if (TextField* field = part != nullptr ? part->findTextField(name) : nullptr) {
            return field;
        }
    }
    return nullptr;
}

// The parts are searched before the own clip, so a field in a part hides one of the same name in
// own.
TextField* findTextFieldInParts(std::span<MovieClip* const> parts, const MovieClip* own, const char* name) {
    if (TextField* field = findTextFieldInPartsOnly(parts, name)) {
        return field;
    }
    return own != nullptr ? own->findTextField(name) : nullptr;
}

// The result is the largest of 0 and all keys and values, whatever the order of the entries; the
// order only affects which debug lines appear. For (2,5), (7,6), (3,4) the running result goes to
// 2 by key, 5 by value, then 7 by key, and stays 7, with lines for the first two entries. Negative
// levels never show, since the search starts at 0.
int32_t getHighestLevel(const IntPairList* list) {
    if (list == nullptr) {
        return 0;
    }
    int32_t highest = 0;
    const Array<IntPair>& entries = list->entries();
    for (int i = 0; i < entries.count(); ++i) {
        const IntPair& entry = entries[i];
        if (entry.key > highest) {
            debugLog(String::format("getHighestLevel: entry %d names level %d above %d", i, entry.key, highest));
            highest = entry.key;
        }
        highest = std::max(highest, entry.value);
    }
    return highest;
}

bool isBusyOrScrolling(bool busy, const ScrollView* listView) {
    return busy || (listView != nullptr && listView->getScroller().isAnimating());
}

// The -1 keeps a missing entry apart from a real level of 0.
int32_t profileLevel(bool boardFlag) {
    const ProfileEntry* entry =
        findProfileEntryById(boardFlag ? list_ops::kBoardLevelEntryId : list_ops::kOwnLevelEntryId);
    return entry != nullptr ? entry->getLevel() : -1;
}

int32_t rankingRequestCode(int tab) {
    return tab == 2 ? list_ops::kTab2RankingRequestCode : list_ops::kRankingRequestCode;
}

// n picks the slot and key picks the value, and the two need not be equal. With 12 stored under
// key 4, a template reading "<VALUE> wins" becomes "12 wins".
DisplayObject* fillNumberedSlotWithTemplate(MovieClip& owner, const std::map<int32_t, int32_t>& values, int n,
                                            int32_t key, const char* templateKey) {
    const String text = localized(String(templateKey))
                            .replace(String(list_ops::kSlotValuePlaceholder), formattedValueOfKey(values, key));
    return fillNumberedSlot(owner, n, key, text);
}

DisplayObject* fillNumberedSlotWithValue(MovieClip& owner, const std::map<int32_t, int32_t>& values, int n,
                                         int32_t key) {
    return fillNumberedSlot(owner, n, key, formattedValueOfKey(values, key));
}

DisplayObject* fillNumberedSlotIcon(MovieClip& owner, const std::map<int32_t, int32_t>& values, int n, int32_t key) {
    DisplayObject* slot = findNumberedSlot(owner, n);
    auto* clip = dynamic_cast<MovieClip*>(slot);
    // The cast gives null both for a missing slot and for a slot that is not a movie clip. The
    // first returns null, the second returns the slot untouched.
    if (clip == nullptr) {
        return slot;
    }
    // The text depends on the key alone, not on its value: key 6 looks up TID_SLOT_ICON_6. The
    // value reaches only the badge, and a slot without an icon child still gets its text.
    clip->setTextFieldText(card_glue::kSlotTextField,
                           localized(String::format(list_ops::kSlotIconTextFormat, key)));
    if (MovieClip* icon = clip->findMovieClip(list_ops::kSlotIconChild)) {
        showTable64Badge(*icon, valueOfKey(values, key));
    }
    return slot;
}

Quaternion getModelRotation(const SceneNode& node) {
    return quaternionFromEulerDegrees(node.rotationX, node.rotationY, node.rotationZ);
}

// Table 52 rows are recognised by table id and handled by their own helper; items are recognised
// by their class.
const GameData* variantLinkedRow(const GameData* row) {
    if (row == nullptr) {
        return nullptr;
    }
    if (row->getTableId() == 52) {
        return table52LinkedRow(row);
    }
    if (const auto* item = dynamic_cast<const Table29Data*>(row)) {
        return item->ref2.get();
    }
    return nullptr;
}

bool isRowUsable(const RowUsableContext& context, const GameData* row) {
    if (row == nullptr) {
        return false;
    }
    const int32_t kind = getRowKindByVariant(row);
    if (kind == list_ops::kUnusableRowKind) {
        return false;
    }
    // Kinds outside the asked list are settled here, before any hook is called, so they are usable
    // even with an empty context.
    if (std::find(std::begin(list_ops::kAskedRowKinds), std::end(list_ops::kAskedRowKinds), kind) ==
        std::end(list_ops::kAskedRowKinds)) {
        return true;
    }
    // An empty std::function must not be called, so each hook is tested first. An entry with count
    // 0 and its flag set settles the question; one with count 2, or with the flag clear, only
    // passes it on to the next two tests.
    const std::optional<RowUsableEntry> entry = context.entryFor ? context.entryFor(row) : std::nullopt;
    if (entry && entry->count <= 0 && entry->flag) {
        return true;
    }
    if (context.ownTest && context.ownTest(row)) {
        return true;
    }
    // The linked row may be null here, so a modelTest hook has to cope with null.
    return context.modelTest && context.modelTest(variantLinkedRow(row));
}

// The hooks capture bare pointers and own nothing, so the context must not be used after the
// model, settings or player it was made from are gone. A null source leaves its hook empty.
RowUsableContext homeRowUsableContext(const HomeModel* model, const HomeSettings* settings,
                                      const PlayerState* player) {
    RowUsableContext context;
    if (model != nullptr) {
        context.entryFor = [model](const GameData* row) -> std::optional<RowUsableEntry> {
            const RowIntPair* entry = model->findEntryForRow(row);
            if (entry == nullptr) {
                return std::nullopt;
            }
            return RowUsableEntry{entry->offset, entry->value != 0};
        };
    }
    if (settings != nullptr) {
        context.ownTest = [settings](const GameData* row) { return settings->ownsItem(row); };
    }
    if (player != nullptr) {
        context.modelTest = [player](const GameData* linked) { return linked != nullptr && player->hasItem(linked); };
    }
    return context;
}

// Each step is guarded because the logic, its context or the player may be absent. With all three
// hooks empty, rows of kinds 3 and 4 come out unusable, while kinds that need no asking stay
// usable.
RowUsableContext runningHomeRowUsableContext() {
    const HomeLogic* logic = currentHomeLogic();
    const HomeContext* context = logic != nullptr ? logic->getHomeContext() : nullptr;
    return homeRowUsableContext(context != nullptr ? context->getModel() : nullptr,
                                context != nullptr ? context->getLinkedContext() : nullptr,
                                logic != nullptr ? logic->getPlayerState() : nullptr);
}

bool isRowUsableAtHome(const GameData* row) { return isRowUsable(runningHomeRowUsableContext(), row); }

// The card stays owned by the vector, so the pointer is good only while that card remains in it.
// Null entries are skipped.
Table64Card* findItemByLevel(const std::vector<std::unique_ptr<Table64Card>>& cards, int32_t level) {
    for (const auto& card : cards) {
        if (card != nullptr && card->row().getOrdinal() == level) {
            return card.get();
        }
    }
    return nullptr;
}

const GameData* resolveTable23Link(const TeamRoomMember& member, const GameData* row) {
    const auto* entry = dynamic_cast<const Table23Data*>(row);
    if (entry == nullptr) {
        return nullptr;
    }
    const GameData* referenced = entry->getReferencedRow().get();
    // The null test matters: without it, a missing reference would equal the character of a member
    // that has none, and the member's equipment would be returned. The comparison is by row
    // pointer.
    if (referenced == nullptr || referenced != member.character) {
        return referenced;
    }
    return entry->getParam() == list_ops::kSecondItemParam ? member.variantB : member.variantA;
}

// The result is a reference, so the empty text has to be a static that outlives the call.
const String& getArtRowTextAt(const Table69Data* artRow, int i) {
    static const String empty;
    const CsvRow* cells = artRow != nullptr ? artRow->getCsvRow() : nullptr;
    // The order of the tests matters, as the array size can be asked only once the row is known to
    // exist. An array of size 3 accepts indices 0 to 2.
    if (cells == nullptr || i < 0 || i >= cells->getArraySizeByName(list_ops::kArtRowTextColumn)) {
        return empty;
    }
    return cells->getStringByName(list_ops::kArtRowTextColumn, i);
}

bool setRowIndexForKind5(RewardEntry& entry, const GameData* row) {
    // Both conditions are checked before the write, so a refused entry keeps the extra it had.
    if (entry.type != list_ops::kRowIndexEntryType || row == nullptr) {
        return false;
    }
    entry.extra = row->getRowIndex();
    return true;
}

void logStoredMessage() {
    debugLog(list_ops::kStoredMessage);
}

} // namespace ql
