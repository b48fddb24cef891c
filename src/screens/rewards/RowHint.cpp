/*
 * Picks a hint text by trying cases from the most specific to the least and shows it in a tip on
 * an anchor. showRowHint passes the text from rowHintText to showRowHintSmall, which drops text
 * that did not resolve before a tip is asked for.
 */
#include "screens/rewards/RowHint.h"

#include "core/LocalizedText.h"
#include "data/GameData.h"
#include "data/rows/ItemChoiceRows.h"
#include "data/rows/Table29Data.h"
#include "screens/rewards/PurchaseTips.h"

namespace ql {

namespace rh = row_hint;

namespace {

// The key is its own fallback, so a key without a text comes back unchanged, still starting with
// TID_, and isShownRowHint turns it away.
String localizedKey(const String& key) { return localizedTextOr(key.c_str(), key.c_str()); }

} // namespace

String rowHintText(const GameData* row, const GameData* item) {
    const auto* skin = dynamic_cast<const Table29Data*>(row);
    if (item == nullptr && skin != nullptr && !skin->listedRows.isEmpty()) {
        item = skin->listedRows.rowAt(0);
    }
    const int32_t amount = skin != nullptr ? skin->getStockAmount() : 0;
    if (item != nullptr) {
        String name;
        name.copyConvertedCase(item->getName(), 1);
        // A converted name X gives the key TID_HINT_X; a stock amount of 5 then replaces <AMOUNT>,
        // or 0 when the row is no Table29Data.
        return localizedKey(String::format(rh::kTemplateFormat, name.c_str()))
            .replace(String(rh::kAmountPlaceholder), String::valueOf(amount));
    }
    if (skin != nullptr && skin->getReadyCount() > 0) {
        return localizedKey(String(rh::kReadyKey));
    }
    if (amount > 0) {
        return localizedKey(String(rh::kStockKey));
    }
    return localizedKey(String::format(rh::kKindFormat, getRowKindByVariant(row)));
}

bool isShownRowHint(const String& text) { return !text.isEmpty() && !text.startsWith(rh::kKeyPrefix); }

TransientPopup* showRowHint(DisplayObject* anchor, const GameData* row, const GameData* item) {
    return showRowHintSmall(anchor, rowHintText(row, item));
}

TransientPopup* showRowHintSmall(DisplayObject* anchor, const String& text) {
    if (anchor == nullptr || !isShownRowHint(text)) {
        return nullptr;
    }
    return showAnchoredTip(anchor, rh::kTipId, text, rh::kAnchorAlign, rh::kShowFlags, true, -1.0f);
}

} // namespace ql
