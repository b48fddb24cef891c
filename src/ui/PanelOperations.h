#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/ActionSequence.h"
#include "core/LongId.h"
#include "core/String.h"

// Small operations the panels share: finding the last item of two kinds with a key in a list, the pop-in of
// a shown object and the process-wide link handler.

namespace ql {

class DisplayObject;

// The object an item of the list holds whose kind (its virtual kind query) is kindA or kindB and whose key
// equals `key` (both halves), searched from the last item to the first; null when none matches. An item is
// anything with `heldObject()` (a pointer, may be null); the object answers `kind()` and `key()`.
template <class Item>
auto findLastItemOfKinds(const std::vector<Item>& items, int kindA, int kindB, const LongId& key)
    -> decltype(items.front()->heldObject()) {
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (*it == nullptr) {
            continue;
        }
        auto* object = (*it)->heldObject();
        if (object == nullptr) {
            continue;
        }
        const int kind = object->kind();
        const LongId objectKey = object->key();
        if ((kind == kindA || kind == kindB) && objectKey.getHigh() == key.getHigh() && objectKey.getLow() == key.getLow()) {
            return object;
        }
    }
    return nullptr;
}

// A shown object and the animation that pops it in (owned; its owner steps it each frame).
struct PopInHolder {
    DisplayObject* target = nullptr; // not owned
    std::unique_ptr<ActionSequence> sequence;
};
inline constexpr float kPopInGrowSeconds = 0.4f;
inline constexpr float kPopInSettleSeconds = 0.2f;
inline constexpr float kPopInFromScale = 0.5f;
inline constexpr float kPopInPeakScale = 1.1f;
// Restarts the pop-in of the holder's target: hidden now, shown by the first of two scale tweens (0.5 to
// 1.1 over 0.4 s easing in, then 1.1 to 1.0 over 0.2 s easing out, both quadratic). Nothing without a
// target; a running pop-in is dropped.
void popInTarget(PopInHolder& holder);

class GameData;
class MovieClip;

// The clip stops on the frame of the amount's band in the table-45 row with that id (Table45Data's
// getCountFrame, clamped to the clip's frames) when the clip has more than one frame and the row exists;
// otherwise on frame 0. Nothing for null.
void showAmountTierFrame(MovieClip* clip, int32_t amount, int32_t table45Id);

// The numbered level texts of a clip, for n = 1, 2 and 3: the child "level_n" shows the first template with
// the level put in, the child "level_n_next" the second, and the child "level_n_number" the bare number.
namespace level_texts {
inline constexpr char kFirstChild[] = "level_%d";
inline constexpr char kSecondChild[] = "level_%d_next";
inline constexpr char kNumberChild[] = "level_%d_number";
inline constexpr char kTextField[] = "text";
inline constexpr char kNumberField[] = "number";
inline constexpr char kFirstKey[] = "TID_LEVEL_REACHED";
inline constexpr char kSecondKey[] = "TID_LEVEL_NEXT";
inline constexpr char kPlaceholder[] = "<LEVEL>";
} // namespace level_texts
// Missing children and fields are passed over. Nothing for null.
void fillLevelTexts(MovieClip* clip);

// A data row's display name: the text of its text key in the player's language (localize: the key itself
// when no text can be looked up). A row without a key writes a debug line naming its table and name first
// and shows the empty text; null shows the empty text.
namespace row_display_name {
inline constexpr char kMissingKeyFormat[] = "row '%s' of table %d has no display name";
} // namespace row_display_name
String rowDisplayName(const GameData* row);

// Two int columns several screens read of a row's first line, found by their stored names in the row's
// table: the row's id and the first bound of its amount thresholds. No row, or a table without the column,
// reads 0.
namespace row_int_columns {
inline constexpr char kColumnA[] = "Id";
inline constexpr char kColumnB[] = "AmountThresholds";
} // namespace row_int_columns
int32_t getRowIntColumnA(const GameData* row);
int32_t getRowIntColumnB(const GameData* row);

// The handler of the links the game opens that name none of its screens: it holds no data and takes no
// link; the shell's link dispatch asks it among the others.
class LinkHandler {
public:
    bool takesLink(const char* /*link*/) const { return false; }
};
// The process-wide link handler (made on first use).
LinkHandler& getLinkHandler();

} // namespace ql
