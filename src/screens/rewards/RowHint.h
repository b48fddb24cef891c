#pragma once

#include "core/String.h"

// The hint bubble of a row's info button: the row's hint text in a tip at the button. Main thread only.

namespace ql {

class DisplayObject;
class GameData;
class TransientPopup;

namespace row_hint {
inline constexpr int kTipId = 1029;
inline constexpr int kAnchorAlign = 10;
inline constexpr int kShowFlags = 3;
// A text that starts so is a key without a text of its own: no hint.
inline constexpr const char kKeyPrefix[] = "TID_";
inline constexpr const char kTemplateFormat[] = "TID_HINT_%s"; // an item's hint template by its name
inline constexpr const char kAmountPlaceholder[] = "<AMOUNT>";
inline constexpr const char kReadyKey[] = "TID_ITEM_HINT_READY"; // rows with ready copies
inline constexpr const char kStockKey[] = "TID_ITEM_HINT_STOCK"; // rows with copies in stock
inline constexpr const char kKindFormat[] = "TID_ITEM_HINT_KIND_%d"; // by the row's variant kind
} // namespace row_hint

// The row's hint: with an item (else the row's first listed row), the item's hint template with the row's
// amount in its placeholder; else the ready-copies text, the stock text, or the text of the row's variant
// kind.
String rowHintText(const GameData* row, const GameData* item);
// Whether a hint text is shown at all (not empty, not a bare key).
bool isShownRowHint(const String& text);
// Shows the row's hint in its tip at the anchor; null when there is none to show, and when the tip was up
// already: a second tap takes it away.
TransientPopup* showRowHint(DisplayObject* anchor, const GameData* row, const GameData* item);
// The same tip for a given text.
TransientPopup* showRowHintSmall(DisplayObject* anchor, const String& text);

} // namespace ql
