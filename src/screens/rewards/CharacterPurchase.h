#pragma once

#include <cstdint>
#include <memory>

#include "app/ResourceFileSet.h"
#include "core/String.h"
#include "ui/TransientPopup.h"

// Buying a character with a currency, as the character, character pages and offer pages screens do: the
// purchase check and its message, the two bubbles at the buy button (the top-up bubble when the premium
// currency is short, the confirmation bubble that takes the second tap) and the command that buys. Main
// thread only; the one state is the text popup the popup manager shows.

namespace ql {

class Button;
class DisplayObject;
class GameButton;
class GameData;
class HomeLogic;
class IButtonListener;
class MovieClip;
class Popup;
class TextField;

namespace character_purchase {
inline constexpr const char kClipFile[] = "ui/purchase_bubble.qc";
inline constexpr const char kConfirmExport[] = "purchase_bubble";
inline constexpr const char kTopUpExport[] = "top_up_bubble";
// In both exports: the title field and the price clip, which becomes the bubble's button; the price clip
// holds the price tag's main amount child and the counter badge (its count field).
inline constexpr const char kTitle[] = "title";
inline constexpr const char kPrice[] = "price";
inline constexpr const char kBadge[] = "badge";
inline constexpr const char kBadgeCount[] = "count";
inline constexpr const char kConfirmTitleKey[] = "TID_PURCHASE_CONFIRM_TITLE";
inline constexpr const char kTopUpTitleKey[] = "TID_PURCHASE_TOP_UP_TITLE";
// The confirmation bubble's currency kinds.
inline constexpr int kPremiumKind = 0;
inline constexpr int kTrackKind = 1;
// The top-up bubble's kinds: 1 shows the amount (premium), 0 the premium for an amount of the upgrade
// currency, 2 for upgrade points, 3 for points (amount) and currency (second amount) together.
inline constexpr int kTopUpCurrency = 0;
inline constexpr int kTopUpPremium = 1;
inline constexpr int kTopUpPoints = 2;
inline constexpr int kTopUpPointsAndCurrency = 3;
// The purchase check's codes (HomeLogic::checkBuyRow).
inline constexpr int kCanBuy = 0;
inline constexpr int kNoModel = 1;
inline constexpr int kNotEnough = 3;
inline constexpr int kOwned = 4;
inline constexpr int kNotYetReached = 8;
inline constexpr int kTrackPremium = 9;
inline constexpr int kNeedsRareCharacters = 10;
// The messages of the codes.
inline constexpr const char kNotEnoughPremiumKey[] = "TID_PURCHASE_NOT_ENOUGH_PREMIUM";
inline constexpr const char kNotEnoughTrackKey[] = "TID_PURCHASE_NOT_ENOUGH_TRACK";
inline constexpr const char kOwnedKey[] = "TID_PURCHASE_OWNED";
inline constexpr const char kTrackPremiumKey[] = "TID_PURCHASE_TRACK_PREMIUM";
inline constexpr const char kUnlockAtKey[] = "TID_PURCHASE_UNLOCK_AT";
inline constexpr const char kNeedsRareOneKey[] = "TID_PURCHASE_NEEDS_RARE_ONE";
inline constexpr const char kNeedsRareManyKey[] = "TID_PURCHASE_NEEDS_RARE_MANY";
inline constexpr const char kRefusedKeyFormat[] = "TID_PURCHASE_REFUSED_%d";
inline constexpr const char kRefusedKey[] = "TID_PURCHASE_REFUSED";
inline constexpr const char kCountPlaceholder[] = "<COUNT>";
inline constexpr const char kCodePlaceholder[] = "<CODE>";
} // namespace character_purchase

// The top-up bubble (id 1) and the purchase confirmation bubble (id 2): a text popup with the button it
// was opened for (its anchor, compared, never touched after the opening), its own button (the price
// clip), and for the confirmation bubble the currency kind and the amount.
class PurchaseBubble : public TransientPopup {
public:
    PurchaseBubble(int id, const char* exportName, Button* anchor, IButtonListener* listener);
    ~PurchaseBubble() override;

    const Button* anchor() const { return anchor_; }
    GameButton* ownButton() const { return button_; }
    MovieClip* priceClip() const { return price_; }
    TextField* titleField() const;
    int currencyKind() const { return currencyKind_; }
    int32_t amount() const { return amount_; }
    void setCurrency(int kind, int32_t amount) {
        currencyKind_ = kind;
        amount_ = amount;
    }
    void requestClose() { setClosing(); }

private:
    HeldName held_; // the clip file, while the bubble shows its clip
    std::unique_ptr<MovieClip> clip_;
    Button* anchor_ = nullptr;
    GameButton* button_ = nullptr;
    MovieClip* price_ = nullptr;
    int currencyKind_ = -1;
    int32_t amount_ = 0;
};

// The current text popup when it is the purchase bubble of the id (and not closing), else null.
PurchaseBubble* currentPurchaseBubble(int id);

// The purchase check of the character with the currency row (HomeLogic::checkBuyRow); 1 without a logic.
int checkCharacterPurchase(const HomeLogic* logic, const GameData* characterRow, const GameData* currencyRow);
// The floating text of a check code: empty for 0; the lacking currency (premium or track, else as any
// other code) for 3; fixed texts for 4 and 9; for 8 the points at which the character unlocks on the
// newest track; for 10 the rarity-6 characters still to own (singular for exactly 1); any other code its
// own text when the data has one, else the generic refusal with the code.
String purchaseCheckMessage(int code, const GameData* currencyRow, const GameData* characterRow);

// The counter badge of a price clip (its badge child, shown, with the amount in its count field).
void setCounterBadge(MovieClip* clip, int32_t amount);

// The confirmation bubble at the button: the fitted title and the price (kind 1 a counter badge, kind 0
// the main amount; another kind is reported and shows no price); its own button reports to the listener.
// Placed at the anchor's top edge, centred on it. Null without a popup manager.
PurchaseBubble* showPurchaseConfirmBubble(Button* anchor, IButtonListener* listener, int currencyKind, int32_t amount);
// The top-up bubble of the kind at the button, placed alike, showing the premium price (kind 1 the amount,
// kinds 0, 2 and 3 the premium for the missing currency, points, or points and second amount of currency).
PurchaseBubble* showTopUpBubble(Button* anchor, IButtonListener* listener, int kind, int32_t amount,
                                int32_t secondAmount);

// A visible button at 0.65 of its colour and alpha while it is the bubble's anchor, else at full.
void dimIfBubbleAnchor(DisplayObject* button, const PurchaseBubble* bubble);

// The premium shop for a missing amount of premium currency: the rewarded-rows popup (kind 141) of the
// amount, shown by the popup manager. Null for an amount of 0 or less, and when none opens.
Popup* showPremiumShopPopup(int32_t amount);

// What a tap of a character screen's buy button, or of one of the purchase bubbles' own buttons, did.
enum class PurchaseOutcome {
    kNothing,       // not a purchase button, or a currency the screen does not pay with
    kTopUpShown,    // premium currency short: the top-up bubble
    kConfirmShown,  // the confirmation bubble
    kConfirmClosed, // the same button again: the confirmation bubble goes
    kRefused,       // the floating text of the check's code
    kQueued,        // command 560 queued
    kShopShown,     // the top-up bubble's button: the premium shop
};

// The purchase of a character with the currency row on a tap of `button` (the screen's buy button, or
// with `confirmed` the confirmation bubble's button): the check, then the top-up bubble (code 3, premium
// currency), the confirmation bubble or its closing (code 0, first tap), command 560 (code 0 confirmed)
// or the check's message.
PurchaseOutcome runCharacterPurchase(Button& button, IButtonListener* listener, const GameData* character,
                                     const GameData* currencyRow, bool confirmed);
// A press the screen's listener hears: the top-up bubble's own button opens the premium shop for the
// character's premium price minus the balance (when above 0); the confirmation bubble's own button buys
// with the bubble's currency (kind 1 the track currency, 0 the premium currency). kNothing for any other
// button.
PurchaseOutcome onPurchaseBubbleButton(Button& pressed, IButtonListener* listener, const GameData* character);

} // namespace ql
