/*
 * Takes a character purchase from the first tap to a queued command. runCharacterPurchase asks the
 * home logic for a check code, then floats a refusal text, opens a top-up bubble, opens a confirm
 * bubble or queues the buy command. A press inside a bubble comes back through
 * onPurchaseBubbleButton, which finds the bubble by its id and its own button, then opens the shop
 * or runs the purchase again as confirmed. Nothing is remembered here between taps: the open
 * bubble, held by the popup manager, carries the anchor and the currency kind.
 */
#include "screens/rewards/CharacterPurchase.h"

#include <memory>
#include <utility>

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "app/ResourceFileSet.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/GameData.h"
#include "data/rows/Table23Data.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"
#include "home/WellKnownRows.h"
#include "screens/RowRewardPopup.h"
#include "screens/rewards/PurchaseTips.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/PriceText.h"
#include "ui/TextBubble.h"
#include "ui/TextField.h"

namespace ql {

namespace cpx = character_purchase;
namespace pt = purchase_tips;

namespace {

String localizedOr(const char* key, const char* fallback) { return localizedTextOr(key, fallback); }

String withCount(const char* key, const char* fallback, int32_t count) {
    return localizedOr(key, fallback).replace(String(cpx::kCountPlaceholder), String::valueOf(count));
}

// Null while no home mode runs. Callers pass that on: the check turns it into kNoModel and
// pricesOf into zero prices.
const HomeLogic* runningLogic() {
    const HomeMode* home = runningHomeMode();
    return home != nullptr ? &home->logic() : nullptr;
}

// The points at which the character unlocks on the newest track (0 when the model gives none).
int32_t unlockAmountOf(const HomeLogic& logic, const GameData* character) {
    const HomeSettings* progress = logic.getProgress();
    if (progress == nullptr) {
        return 0;
    }
    const int32_t threshold = logic.getTierTable().ladderThresholdForRow(character, progress->getNewestTrackNumber());
    return threshold > 0 ? threshold : 0;
}

// The rarity-6 characters the player still has to own before the character can be bought with the track
// currency.
int32_t missingRareCharacters(const HomeLogic& logic, const GameData* character) {
    // The requirement comes from the character's base row and counts as 0 without one. A
    // requirement of 3 with 1 owned leaves 2.
    const Table23Data* base = findBaseTable23Row(character);
    const int32_t required = base != nullptr ? base->getAmount2() : 0;
    return required - logic.countOwnedClass6Characters();
}

// The title field widened to its text, about the same centre, when the text is wider than its box.
void fitTitle(TextField& field, const String& text) {
    // The text has to be set before the measuring, which reads the field's current content.
    field.setText(text);
    const float width = field.measureTextWidth();
    if (width > field.getBoxWidth()) {
        QuadRect box = field.getBox();
        // Both edges move by the same amount: a box from 100 to 200 with a text 140 wide has its
        // centre at 150 and becomes 80 to 220.
        const float centre = (box.left + box.right) * 0.5f;
        box.left = centre - width * 0.5f;
        box.right = centre + width * 0.5f;
        field.setBox(box);
        // Only the low four bits are replaced, so the flags in the upper four survive: 0x31
        // becomes 0x32.
        field.setAlignFlags(static_cast<uint8_t>((field.getAlignFlags() & 0xF0) | 2));
    }
}

void holdClipFile(HeldName& held) {
    const String file(cpx::kClipFile);
    // A built-in file needs no hold. A failed load is only logged, and the constructor then copes
    // with an export it cannot instantiate.
    if (!hasBuiltInClipFile(file) && !held.acquire(file)) {
        debugLog("purchase bubble: its clip file did not load");
    }
}

// At the anchor's stage bounds: the horizontal centre, the top edge.
void placeAtAnchor(PurchaseBubble& bubble, Button* anchor) {
    if (anchor == nullptr) {
        return;
    }
    const QuadRect bounds = anchor->getStageBounds();
    bubble.setPosition((bounds.left + bounds.right) * 0.5f, bounds.top);
}

// Ownership goes to the popup manager, so the returned pointer only observes. Without a manager
// the bubble is destroyed here and the result is null.
PurchaseBubble* show(std::unique_ptr<PurchaseBubble> bubble) {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return nullptr;
    }
    return static_cast<PurchaseBubble*>(popups->showTransientPopup(std::move(bubble)));
}

void showFloating(const String& text) {
    // Empty texts are dropped, which is why the empty message of kCanBuy shows nothing.
    if (PopupManager* popups = PopupManager::findInstance(); popups != nullptr && !text.isEmpty()) {
        popups->showFloatingText(text);
    }
}

} // namespace

// ---- the bubbles ----

PurchaseBubble::PurchaseBubble(int id, const char* exportName, Button* anchor, IButtonListener* listener)
    : TransientPopup(TextBubble::kKind, id), anchor_(anchor) {
    // The file is held before the export is instantiated from it. The hold lives in the bubble,
    // not in a local, so it outlasts the constructor.
    holdClipFile(held_);
    clip_ = instantiatePanelPart(String(cpx::kClipFile), String(exportName));
    if (clip_ == nullptr) {
        debugLog(String::format("purchase bubble: no export %s", exportName));
        // The bubble stays usable without a clip, but has no title and no button. Code that
        // reaches into it has to expect null.
        return;
    }
    addChild(clip_.get());
    DisplayObject* face = clip_->getChildByName(cpx::kPrice);
    if (face == nullptr) {
        return;
    }
    // The place is read before the clip is taken out, because its own position is zeroed below.
    // The button gets the place instead, so the price appears where the export put it, now as
    // something that can be pressed.
    const float x = face->getX();
    const float y = face->getY();
    std::unique_ptr<DisplayObject> taken = clip_->removeChildInstance(face);
    // A plain pointer for later text changes, taken before the clip moves into the button, which
    // then owns it. It is null when the child is not a movie clip.
    price_ = dynamic_cast<MovieClip*>(taken.get());
    taken->setPosition(0.0f, 0.0f);
    auto button = std::make_unique<GameButton>();
    button->setup(std::move(taken));
    button->setListener(listener);
    // Kept before the move, since the local is empty after it.
    button_ = button.get();
    addListItem(std::move(button));
    button_->setPosition(x, y);
}

// The clip was attached by plain pointer but is owned by this class. It is detached first so that
// the display tree is not left pointing at a destroyed child.
PurchaseBubble::~PurchaseBubble() {
    if (clip_ != nullptr) {
        clip_->removeFromParent();
    }
}

TextField* PurchaseBubble::titleField() const {
    return clip_ != nullptr ? clip_->findTextField(cpx::kTitle) : nullptr;
}

PurchaseBubble* currentPurchaseBubble(int id) {
    auto* bubble = dynamic_cast<PurchaseBubble*>(getTipWithId(id));
    // A bubble that is fading out counts as none here. The purchase flow asks getTipWithId
    // directly because there a closing bubble still matters.
    return bubble != nullptr && !bubble->isClosing() ? bubble : nullptr;
}

void setCounterBadge(MovieClip* clip, int32_t amount) {
    MovieClip* badge = clip != nullptr ? clip->findMovieClip(cpx::kBadge) : nullptr;
    if (badge == nullptr) {
        return;
    }
    badge->setVisible(true);
    badge->setTextFieldText(cpx::kBadgeCount, formatTagNumber(amount));
}

namespace {

// Puts the price into a neutral state before an amount is set. It has to run before
// setCounterBadge, whose badge it would hide again.
void hidePrice(MovieClip* price) {
    resetHighlightChildren(price);
    if (DisplayObject* badge = price != nullptr ? price->getChildByName(cpx::kBadge) : nullptr) {
        badge->setVisible(false);
    }
}

} // namespace

PurchaseBubble* showPurchaseConfirmBubble(Button* anchor, IButtonListener* listener, int currencyKind, int32_t amount) {
    if (PopupManager::findInstance() == nullptr) {
        return nullptr;
    }
    auto bubble = std::make_unique<PurchaseBubble>(pt::kPurchaseBubbleId, cpx::kConfirmExport, anchor, listener);
    // The kind stored here decides the currency when the bubble's button is pressed; the amount
    // texts below are display only.
    bubble->setCurrency(currencyKind, amount);
    if (TextField* title = bubble->titleField()) {
        fitTitle(*title, localizedOr(cpx::kConfirmTitleKey, "Buy?"));
    }
    MovieClip* price = bubble->priceClip();
    hidePrice(price);
    if (currencyKind == cpx::kTrackKind) {
        setCounterBadge(price, amount);
    } else if (currencyKind == cpx::kPremiumKind) {
        setAmountText(price, amount, String());
    } else {
        // The bubble still opens, without an amount. A press on its button then matches no
        // currency row and does nothing.
        reportError(String::format("purchase bubble: unknown currency kind %d", currencyKind));
    }
    placeAtAnchor(*bubble, anchor);
    return show(std::move(bubble));
}

// What amount means depends on the kind: a premium price as it is, or a currency or item count
// converted to premium. secondAmount is read only by kTopUpPointsAndCurrency, which adds both
// conversions.
PurchaseBubble* showTopUpBubble(Button* anchor, IButtonListener* listener, int kind, int32_t amount,
                                int32_t secondAmount) {
    if (PopupManager::findInstance() == nullptr) {
        return nullptr;
    }
    auto bubble = std::make_unique<PurchaseBubble>(pt::kTopUpBubbleId, cpx::kTopUpExport, anchor, listener);
    // -1 marks that no price was found, since 0 is a valid one. An unknown kind keeps it, and the
    // amount text is then left unset.
    int32_t premium = -1;
    switch (kind) {
    case cpx::kTopUpPremium: premium = amount; break;
    case cpx::kTopUpCurrency: premium = HomeLogic::premiumForCurrency(amount); break;
    case cpx::kTopUpPoints: premium = HomeLogic::premiumForItems(amount); break;
    case cpx::kTopUpPointsAndCurrency:
        premium = HomeLogic::premiumForItems(amount) + HomeLogic::premiumForCurrency(secondAmount);
        break;
    default: reportError(String::format("top-up bubble: unknown kind %d", kind)); break;
    }
    bubble->setCurrency(cpx::kPremiumKind, premium);
    if (TextField* title = bubble->titleField()) {
        fitTitle(*title, localizedOr(cpx::kTopUpTitleKey, "Not enough gems: get more?"));
    }
    hidePrice(bubble->priceClip());
    if (premium >= 0) {
        setAmountText(bubble->priceClip(), premium, String());
    }
    placeAtAnchor(*bubble, anchor);
    return show(std::move(bubble));
}

void dimIfBubbleAnchor(DisplayObject* button, const PurchaseBubble* bubble) {
    if (button == nullptr || !button->isVisible()) {
        return;
    }
    // A button that is not the anchor gets 1.0, so calling this again with another bubble or null
    // also undoes an earlier dimming. Colour and alpha are both set to the factor.
    const float factor = bubble != nullptr && bubble->anchor() == button ? 0.65f : 1.0f;
    ColorTransform colour = button->getColorTransform();
    colour.setMultiplyRgb(factor, factor, factor);
    colour.setAlpha(factor);
    button->setColorTransform(colour);
}

Popup* showPremiumShopPopup(int32_t amount) {
    if (amount <= 0) {
        return nullptr;
    }
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return nullptr;
    }
    // The rewarded-rows popup of the amount offers the currency pack that covers it.
    auto shop = std::make_unique<RowRewardPopup>(amount, runningHomeMode());
    // Taken before the move and returned only when the manager accepted the popup; otherwise the
    // pointer must not be used.
    Popup* shown = shop.get();
    return popups->showPopup(std::move(shop)) ? shown : nullptr;
}

// ---- the check and its message ----

int checkCharacterPurchase(const HomeLogic* logic, const GameData* characterRow, const GameData* currencyRow) {
    return logic != nullptr ? logic->checkBuyRow(characterRow, currencyRow) : cpx::kNoModel;
}

// Turns a check code into the player's text. A shortage of any other currency and the codes
// without a case fall through to the lookup by code number, and then to a general text that
// carries the number.
String purchaseCheckMessage(int code, const GameData* currencyRow, const GameData* characterRow) {
    const HomeLogic* logic = runningLogic();
    switch (code) {
    case cpx::kCanBuy: return String();
    case cpx::kNotEnough:
        if (currencyRow != nullptr && currencyRow == getPremiumCurrencyRow()) {
            return localizedOr(cpx::kNotEnoughPremiumKey, "Not enough gems");
        }
        if (currencyRow != nullptr && currencyRow == getTrackCurrencyRow()) {
            return localizedOr(cpx::kNotEnoughTrackKey, "Not enough tokens");
        }
        break;
    case cpx::kOwned: return localizedOr(cpx::kOwnedKey, "You own this character already");
    case cpx::kTrackPremium: return localizedOr(cpx::kTrackPremiumKey, "Not available on this track");
    case cpx::kNotYetReached:
        return withCount(cpx::kUnlockAtKey, "Unlocks at <COUNT> points",
                         logic != nullptr ? unlockAmountOf(*logic, characterRow) : 0);
    case cpx::kNeedsRareCharacters: {
        const int32_t missing = logic != nullptr ? missingRareCharacters(*logic, characterRow) : 0;
        // The singular text is for exactly 1; 0 takes the plural.
        return missing == 1 ? withCount(cpx::kNeedsRareOneKey, "Own <COUNT> more rare character first", missing)
                            : withCount(cpx::kNeedsRareManyKey, "Own <COUNT> more rare characters first", missing);
    }
    default: break;
    }
    const String key = String::format(cpx::kRefusedKeyFormat, code);
    if (hasLocalizedText(key)) {
        return *localize(key);
    }
    return localizedOr(cpx::kRefusedKey, "Cannot buy now (<CODE>)")
        .replace(String(cpx::kCodePlaceholder), String::valueOf(code));
}

// ---- the purchase flow ----

namespace {

struct PurchasePrices {
    int32_t premium = 0; // the character's price in the premium currency
    int32_t track = 0;   // its price in the track currency at the newest track
};

PurchasePrices pricesOf(const HomeLogic* logic, const GameData* character) {
    PurchasePrices prices;
    if (logic == nullptr || character == nullptr) {
        return prices;
    }
    prices.premium = logic->getPriceForRow(character);
    const HomeContext* context = logic->getHomeContext();
    const HomeModel* model = context != nullptr ? context->getModel() : nullptr;
    const HomeSettings* progress = logic->getProgress();
    if (model != nullptr && progress != nullptr) {
        // Two steps: the character's track value at the newest track is looked up first, then the
        // model turns it into a price. Without a model or progress the price stays 0.
        prices.track = model->priceAt(logic->rowTrackValue(character, progress->getNewestTrackNumber()));
    }
    return prices;
}

PurchaseOutcome refuse(int code, const GameData* currencyRow, const GameData* character) {
    showFloating(purchaseCheckMessage(code, currencyRow, character));
    return PurchaseOutcome::kRefused;
}

PurchaseOutcome queuePurchase(const GameData* character, const GameData* currencyRow) {
    HomeMode* home = runningHomeMode();
    auto command = std::make_unique<BuyRowCommand>();
    command->setRow(0, character);
    command->setRow(1, currencyRow);
    // Checked before the command is moved away, so that a refusal can still name its reason.
    const int code = home != nullptr ? command->check(home->logic()) : cpx::kNoModel;
    if (home == nullptr || !home->addCommand(std::move(command))) {
        // When the check passed but the command was not accepted, kNoModel stands in, because the
        // message for kCanBuy is empty and the player would see nothing.
        return refuse(code != cpx::kCanBuy ? code : cpx::kNoModel, currencyRow, character);
    }
    return PurchaseOutcome::kQueued;
}

} // namespace

PurchaseOutcome runCharacterPurchase(Button& button, IButtonListener* listener, const GameData* character,
                                     const GameData* currencyRow, bool confirmed) {
    const HomeLogic* logic = runningLogic();
    // Runs on the confirmed pass too, so a balance that changed while the bubble was open is
    // caught before anything is queued.
    const int code = checkCharacterPurchase(logic, character, currencyRow);
    const PurchasePrices prices = pricesOf(logic, character);
    const bool premium = currencyRow != nullptr && currencyRow == getPremiumCurrencyRow();
    const bool track = currencyRow != nullptr && currencyRow == getTrackCurrencyRow();
    // Only a premium shortage leads to the top-up bubble; a track shortage ends in the refusal
    // text below. The bubble shows the full price, and the missing part is worked out when its
    // button is pressed.
    if (code == cpx::kNotEnough && premium) {
        return showTopUpBubble(&button, listener, cpx::kTopUpPremium, prices.premium, 0) != nullptr
                   ? PurchaseOutcome::kTopUpShown
                   : PurchaseOutcome::kNothing;
    }
    if (code != cpx::kCanBuy) {
        return refuse(code, currencyRow, character);
    }
    if (confirmed) {
        return queuePurchase(character, currencyRow);
    }
    // The current text popup, also while it fades out: the second tap takes the bubble away.
    if (auto* shown = dynamic_cast<PurchaseBubble*>(getTipWithId(pt::kPurchaseBubbleId));
        shown != nullptr && shown->anchor() == &button) {
        shown->requestClose();
        return PurchaseOutcome::kConfirmClosed;
    }
    if (!premium && !track) {
        return PurchaseOutcome::kNothing;
    }
    const PurchaseBubble* bubble =
        premium ? showPurchaseConfirmBubble(&button, listener, cpx::kPremiumKind, prices.premium)
                : showPurchaseConfirmBubble(&button, listener, cpx::kTrackKind, prices.track);
    return bubble != nullptr ? PurchaseOutcome::kConfirmShown : PurchaseOutcome::kNothing;
}

PurchaseOutcome onPurchaseBubbleButton(Button& pressed, IButtonListener* listener, const GameData* character) {
    if (auto* topUp = dynamic_cast<PurchaseBubble*>(getTipWithId(pt::kTopUpBubbleId));
        topUp != nullptr && topUp->ownButton() == &pressed) {
        const HomeMode* home = runningHomeMode();
        const PlayerState* player = home != nullptr ? home->player() : nullptr;
        // A price of 170 with a balance of 50 asks the shop for 120. Without a player the balance
        // counts as 0. If the balance has meanwhile reached the price, nothing is left to buy and
        // no shop opens.
        const int32_t missing = pricesOf(runningLogic(), character).premium - (player != nullptr ? player->balance : 0);
        if (missing <= 0) {
            return PurchaseOutcome::kNothing;
        }
        return showPremiumShopPopup(missing) != nullptr ? PurchaseOutcome::kShopShown : PurchaseOutcome::kNothing;
    }
    auto* confirm = dynamic_cast<PurchaseBubble*>(getTipWithId(pt::kPurchaseBubbleId));
    if (confirm == nullptr || confirm->ownButton() != &pressed) {
        return PurchaseOutcome::kNothing;
    }
    // The currency comes from the bubble, not from the caller, so the purchase uses the one the
    // player was shown.
    const GameData* currency = confirm->currencyKind() == cpx::kTrackKind     ? getTrackCurrencyRow()
                               : confirm->currencyKind() == cpx::kPremiumKind ? getPremiumCurrencyRow()
                                                                              : nullptr;
    if (currency == nullptr) {
        return PurchaseOutcome::kNothing;
    }
    confirm->requestClose();
    // The final true skips the confirm bubble, which would otherwise open again, but not the
    // check.
    return runCharacterPurchase(pressed, listener, character, currency, true);
}

} // namespace ql
