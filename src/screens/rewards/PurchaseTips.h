#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/String.h"

// What the character, offer and confirm screens share around a purchase: the home screen's row views of an
// item (its details, kind 6, and its preview, kind 7) with their analytics event, the tips anchored at a
// button, and a few small lookups. Main thread only.

namespace ql {

class ClientEvent;
class DisplayObject;
class GameData;
class RowEntryList;
class TransientPopup;

namespace purchase_tips {
// The home screen's row views an item's detail and preview buttons open, and their event actions.
inline constexpr int kDetailView = 6;
inline constexpr int kPreviewView = 7;
inline constexpr int kDetailAction = 1;
inline constexpr int kPreviewAction = 2;
inline constexpr int kRowViewFlag = 1;
// The data row the row views take as their context (table 9, by name).
inline constexpr int kContextRowTable = 9;
inline constexpr const char kContextRowName[] = "row_view_context";
// The row view event and its parameters, in the order they are added.
inline constexpr const char kRowViewEvent[] = "row_view";
inline constexpr const char kViewKindKey[] = "view";
inline constexpr const char kActionKey[] = "action";
inline constexpr const char kCharacterKey[] = "character";
inline constexpr const char kCharacterOwnedKey[] = "character_owned";
inline constexpr const char kSkinKey[] = "skin";
inline constexpr const char kSkinOwnedKey[] = "skin_owned";
inline constexpr const char kLevelKey[] = "level";
inline constexpr const char kKind5ItemKey[] = "item_5";
inline constexpr const char kKind4ItemKey[] = "item_4";
inline constexpr const char kSlot0Key[] = "slot_0";
inline constexpr const char kSlot1Key[] = "slot_1";
// The text popups of the purchase flows.
inline constexpr int kTopUpBubbleId = 1;
inline constexpr int kPurchaseBubbleId = 2;
// The rarity index of the characters every unlock level makes, and the five of the event characters.
inline constexpr int kRareRarity = 6;
inline constexpr int kEventRarities[5] = {7, 8, 9, 10, 11};
// The item kind (getRowKindByVariant) of a skin every player may wear.
inline constexpr int kFreeSkinKind = 2;
} // namespace purchase_tips

// The currency or resource row of a resource kind: 0 the upgrade currency, 1 the premium currency, 2 the
// starter resource D, 3 none, 4 the starter resource E, 5 the track currency, 6 the upgrade points row.
// Another kind is reported and gives null.
const GameData* resourceRowForKind(int kind);
// The current player's count of the starter resource E; 0 without a running home's player.
int32_t resourceECount();

// The character's rarity index (getItemClass: 6 for a character with an unlock level) is 6; is one of the
// event rarities.
bool isRarity6Character(const GameData* row);
bool isEventCharacter(const GameData* row);
// A skin (a table-29 item) the linked context records as owned, or of the kind every player may wear.
bool isSkinAvailable(const GameData* skinRow);
// The table-29 items of the character (progressOwnerOf) that are available.
int countAvailableSkins(const GameData* characterRow);
// A list of per-character records of obtained slot items: the count of the character's record (0 for a
// null character or none); whether any record counts above 0.
int32_t countObtainedSlotItems(const RowEntryList& slotItems, const GameData* character);
bool hasAnyObtainedSlotItems(const RowEntryList& slotItems);

// How the home screen opens its row view (kind, row, context row, linked row, flag): installed by the home
// screen that has the row views; true when one opened. Empty: none opens (a debug line).
using RowViewOpener = std::function<bool(int kind, const GameData* row, const GameData* contextRow,
                                         const GameData* linkedRow, int flag)>;
// Installs the opener; the one it replaces is handed back.
RowViewOpener setRowViewOpener(RowViewOpener opener);
// The context row of the row views (null when the data has none).
const GameData* getRowViewContextRow();

// The detail view (kind 6) of the row with its linked row, then the row view event (action 1) with the
// source code; showRowViewAlt is the preview (kind 7, action 2). Whether the view opened.
bool showRowView(const GameData* row, const GameData* linkedRow, int source);
bool showRowViewAlt(const GameData* row, const GameData* linkedRow, int source);

// The row view event of a character and the skin shown (both given, in the home mode with a player):
// view kind, action, the character and whether it is owned, the skin and (owned only) whether it is held,
// then for an owned character its level, its usable items of parameters 5 and 4 and its slot 0 and 1
// records, each when present (null when it is not sent). Whether it was sent.
std::unique_ptr<ClientEvent> makeRowViewEvent(int viewKind, const GameData* character, const GameData* skin, int action);
bool reportRowViewEvent(int viewKind, const GameData* character, const GameData* skin, int action);

// A localized text of the key that differs from the key (ignoring case); false for an empty key.
bool hasLocalizedText(const String& key);

// The colour of an 0xRRGGBB value: red, green, blue as fractions of 255, and 255.
std::array<float, 4> rgbFromInt(int32_t value);

// The current text popup when its id is `id` (null otherwise).
TransientPopup* getTipWithId(int id);
// A tip of the id at the anchor: when the current text popup has the same id, the top popup is refreshed
// (which removes the tip) and null comes back; otherwise an untitled text popup placed by the alignment
// bits with the flags; with fit and a width of -1 its box fits the text (+4), a positive width sets it.
TransientPopup* showAnchoredTip(DisplayObject* anchor, int id, const String& text, int align, int flags, bool fit,
                                float width);
TransientPopup* showAnchoredTipAt(DisplayObject* anchor, int id, const String& text, int align, int flags);
TransientPopup* showAnchoredTipWidth(DisplayObject* anchor, int id, const String& text, int align, int flags,
                                     float width);
// The top-up bubble, then the purchase confirmation bubble, asked to close when it is the current text
// popup; refreshBubblesAndTop refreshes the top popup first.
void closeBubbles();
void refreshBubblesAndTop();

} // namespace ql
