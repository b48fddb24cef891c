/*
 * Opens an item's row views, reports them as analytics events, shows tips that a second request
 * closes, and answers small questions about resources, characters and skins. Views open through a
 * callback that setRowViewOpener has to install first; until then showRowView and showRowViewAlt
 * give false but still try to report. That callback is the one piece of state held here. The rest
 * is looked up on each call from the running home mode, the data tables and the popup manager.
 */
#include "screens/rewards/PurchaseTips.h"

#include <memory>
#include <utility>

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/rows/ItemChoiceRows.h"
#include "home/CharacterOrder.h"
#include "home/GearLists.h"
#include "home/HomeContext.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "home/WellKnownRows.h"
#include "net/ClientEvent.h"
#include "ui/PopupManager.h"
#include "ui/TextBubble.h"
#include "ui/TransientPopup.h"

namespace ql {

namespace pt = purchase_tips;

namespace {

// The callback lives in a function-local static, built on first use, so it can be installed
// however early the first call comes. The reference lets setRowViewOpener replace it in place.
RowViewOpener& rowViewOpener() {
    static RowViewOpener opener;
    return opener;
}

bool openRowView(int kind, int action, const GameData* row, const GameData* linkedRow, int source) {
    // The event goes whether or not the home screen opened the view.
    const RowViewOpener& opener = rowViewOpener();
    bool opened = false;
    if (opener) {
        opened = opener(kind, row, getRowViewContextRow(), linkedRow, pt::kRowViewFlag);
    } else {
        debugLog(String::format("row view %d: the home screen opens no row views", kind));
    }
    reportRowViewEvent(action, row, linkedRow, source);
    return opened;
}

} // namespace

RowViewOpener setRowViewOpener(RowViewOpener opener) {
    // Moving out leaves the stored function in an unspecified state, so the assignment on the next
    // line has to follow. A caller can hand the returned opener back later to restore it; an empty
    // one uninstalls.
    RowViewOpener old = std::move(rowViewOpener());
    rowViewOpener() = std::move(opener);
    return old;
}

const GameData* getRowViewContextRow() {
    return DataTables::findInTable(String(pt::kContextRowName), pt::kContextRowTable, nullptr);
}

bool showRowView(const GameData* row, const GameData* linkedRow, int source) {
    return openRowView(pt::kDetailView, pt::kDetailAction, row, linkedRow, source);
}

bool showRowViewAlt(const GameData* row, const GameData* linkedRow, int source) {
    return openRowView(pt::kPreviewView, pt::kPreviewAction, row, linkedRow, source);
}

// Null means there is nothing to send: no running home, no player, or one of the two rows absent.
// A null home context alone does not stop the event; it only reports the skin as not owned and
// leaves out the slot records.
std::unique_ptr<ClientEvent> makeRowViewEvent(int viewKind, const GameData* character, const GameData* skin, int action) {
    const HomeMode* home = runningHomeMode();
    const PlayerState* player = home != nullptr ? home->player() : nullptr;
    if (player == nullptr || character == nullptr || skin == nullptr) {
        return nullptr;
    }
    const HomeContext* context = home->context();
    auto event = std::make_unique<ClientEvent>(String(pt::kRowViewEvent));
    event->setInt(String(pt::kViewKindKey), viewKind);
    event->setInt(String(pt::kActionKey), action);
    event->setInt(String(pt::kCharacterKey), character->getGlobalId());
    const bool owned = player->hasItem(character);
    event->setBool(String(pt::kCharacterOwnedKey), owned);
    event->setInt(String(pt::kSkinKey), skin->getGlobalId());
    const HomeSettings* settings = context != nullptr ? context->getLinkedContext() : nullptr;
    // A skin of a character the player lacks is reported as not owned, even when the settings
    // record it.
    event->setBool(String(pt::kSkinOwnedKey), owned && settings != nullptr && settings->ownsItem(skin));
    if (owned) {
        event->setInt(String(pt::kLevelKey), player->getLevel(character));
        // An absent item leaves its key out of the event, so no placeholder id is sent.
        if (const GameData* item = player->findTable23Row(5, character)) {
            event->setInt(String(pt::kKind5ItemKey), item->getGlobalId());
        }
        if (const GameData* item = player->findTable23Row(4, character)) {
            event->setInt(String(pt::kKind4ItemKey), item->getGlobalId());
        }
        // Runs for slots 0 and 1, and not at all without a context.
        for (int slot = 0; slot < 2 && context != nullptr; ++slot) {
            if (const GameData* record = context->findSelectedForRow(character, slot)) {
                event->setInt(String(slot == 0 ? pt::kSlot0Key : pt::kSlot1Key), record->getGlobalId());
            }
        }
    }
    return event;
}

bool reportRowViewEvent(int viewKind, const GameData* character, const GameData* skin, int action) {
    std::unique_ptr<ClientEvent> event = makeRowViewEvent(viewKind, character, skin, action);
    return event != nullptr && ClientEvent::send(event);
}

bool hasLocalizedText(const String& key) {
    if (key.isEmpty()) {
        return false;
    }
    const String* text = localize(key);
    // A text that merely repeats its key counts as missing, so a key such as TID_ABC whose text is
    // "tid_abc" gives false.
    return text != nullptr && !text->equalsIgnoreCase(key);
}

std::array<float, 4> rgbFromInt(int32_t value) {
    // The masks drop the top byte. 0xFF8000 gives 1.0, about 0.502 and 0.0 as its first three
    // elements.
    const auto bits = static_cast<uint32_t>(value);
    return {static_cast<float>((bits >> 16) & 255u) / 255.0f, static_cast<float>((bits >> 8) & 255u) / 255.0f,
            static_cast<float>(bits & 255u) / 255.0f, 255.0f};
}

TransientPopup* getTipWithId(int id) {
    PopupManager* popups = PopupManager::findInstance();
    TransientPopup* shown = popups != nullptr ? popups->transientPopup() : nullptr;
    // Only the manager's current text popup is compared, so a tip that is no longer current is not
    // found by its id.
    return shown != nullptr && shown->getId() == id ? shown : nullptr;
}

TransientPopup* showAnchoredTip(DisplayObject* anchor, int id, const String& text, int align, int flags, bool fit,
                                float width) {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return nullptr;
    }
    // Must be tested before showing, which makes a repeated tap on one anchor a toggle: the first
    // call with id 7 shows the tip, the second dismisses it and gives null. A null result is
    // therefore not always a failure. A current tip with another id does not stop the new one.
    if (getTipWithId(id) != nullptr) {
        popups->refreshTopPopup(); // the same tip again: it goes
        return nullptr;
    }
    return showTextPopupUntitled(text, anchor, align, id, flags, false, fit, width);
}

TransientPopup* showAnchoredTipAt(DisplayObject* anchor, int id, const String& text, int align, int flags) {
    return showAnchoredTip(anchor, id, text, align, flags, false, -1.0f);
}

TransientPopup* showAnchoredTipWidth(DisplayObject* anchor, int id, const String& text, int align, int flags,
                                     float width) {
    return showAnchoredTip(anchor, id, text, align, flags, false, width);
}

void closeBubbles() {
    for (int id : {pt::kTopUpBubbleId, pt::kPurchaseBubbleId}) {
        // The current popup is looked up afresh for each id, because closing the first bubble may
        // change it.
        if (TransientPopup* bubble = getTipWithId(id)) {
            bubble->setClosing();
        }
    }
}

void refreshBubblesAndTop() {
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->refreshTopPopup();
    }
    // Runs without a popup manager too, since getTipWithId looks for the manager itself and finds
    // no tip.
    closeBubbles();
}

const GameData* resourceRowForKind(int kind) {
    switch (kind) {
    case 0: return getUpgradeCurrencyRow();
    case 1: return getPremiumCurrencyRow();
    // A known kind that has no row, so it gives null without the error report that unknown kinds
    // cause.
    case 2: return getStarterResourceRowD();
    case 3: return nullptr;
    case 4: return getStarterResourceRowE();
    case 5: return getTrackCurrencyRow();
    case 6: return getUpgradePointsRow();
    default: reportError(String::format("resource row: unknown kind %d", kind)); return nullptr;
    }
}

int32_t resourceECount() {
    const HomeMode* home = runningHomeMode();
    const PlayerState* player = home != nullptr ? home->player() : nullptr;
    const GameData* row = getStarterResourceRowE();
    return player != nullptr && row != nullptr ? player->getCount(row) : 0;
}

bool isRarity6Character(const GameData* row) {
    return row != nullptr && getItemClass(row) == pt::kRareRarity;
}

bool isEventCharacter(const GameData* row) {
    if (row == nullptr) {
        return false;
    }
    const int32_t rarity = getItemClass(row);
    // Rarities 7 to 11 match; 6 does not, so no row passes both this test and isRarity6Character.
    for (int value : pt::kEventRarities) {
        if (rarity == value) {
            return true;
        }
    }
    return false;
}

bool isSkinAvailable(const GameData* skinRow) {
    if (skinRow == nullptr) {
        return false;
    }
    const HomeMode* home = runningHomeMode();
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    const HomeSettings* settings = context != nullptr ? context->getLinkedContext() : nullptr;
    // The kind test stands outside the settings check, so a skin every player may wear is
    // available even when no home is running.
    return (settings != nullptr && settings->ownsItem(skinRow)) || getRowKindByVariant(skinRow) == pt::kFreeSkinKind;
}

int countAvailableSkins(const GameData* characterRow) {
    const DataTable* items = DataTables::getTable(29);
    int n = 0;
    // The null tests sit in the loop condition, so a null character or an absent table gives 0.
    // Each call walks the whole table, which matters if it is called every frame.
    for (int i = 0; characterRow != nullptr && items != nullptr && i < items->rowCount(); ++i) {
        const GameData* skin = items->rowAt(i);
        // The owner is compared by address, so characterRow must be the same row object that
        // progressOwnerOf returns, not a copy of it.
        if (skin != nullptr && skin->getTableId() == 29 && progressOwnerOf(skin) == characterRow &&
            isSkinAvailable(skin)) {
            ++n;
        }
    }
    return n;
}

int32_t countObtainedSlotItems(const RowEntryList& slotItems, const GameData* character) {
    const RowCounter* record = character != nullptr ? slotItems.find(character) : nullptr;
    return record != nullptr ? record->first : 0;
}

bool hasAnyObtainedSlotItems(const RowEntryList& slotItems) {
    for (const RowCounter* record : slotItems) {
        // A record with count 0 does not count as obtained; the first positive one ends the
        // search.
        if (record != nullptr && record->first > 0) {
            return true;
        }
    }
    return false;
}

} // namespace ql
