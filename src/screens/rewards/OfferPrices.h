#pragma once

#include "core/String.h"

// An offer's price on the standard price tag (ui/PriceText.h), and whether a store offer can be bought
// now. The store is the purchase manager's; the home context is the caller's (the current one on the
// home's screens).

namespace ql {

class GameData;
class HomeContext;
class MovieClip;
class RewardBundle;
struct AssetIdRef;

namespace offer_prices {
inline constexpr char kClaimedKey[] = "TID_PRICE_CLAIMED";
inline constexpr char kSoldOutKey[] = "TID_PRICE_SOLD_OUT";
inline constexpr char kUnavailableKey[] = "TID_PRICE_UNAVAILABLE";
inline constexpr char kUnavailableBundleKey[] = "TID_PRICE_UNAVAILABLE_BUNDLE";
inline constexpr char kCaptionKey[] = "TID_PRICE_CAPTION";
inline constexpr char kCaptionKind3Key[] = "TID_PRICE_CAPTION_KIND3";
inline constexpr char kCaptionKind5Key[] = "TID_PRICE_CAPTION_KIND5";
// The store-product kind (table 2's category) whose price child keeps still.
inline constexpr int kStillProductKind = 1;
} // namespace offer_prices

// Shows the store-product price child with the store's price of the product row; the child stays shown
// only while the store knows the product (a null row, or one the store does not list, leaves the text
// empty and the child hidden). For a product of kind 1 the child's animation stops. False only without a
// tag.
bool setProductPriceText(MovieClip* tag, const GameData* productRow);
// Fills the tag from the offer: a state clip (optional) stops at frame 1 for a free, available offer that
// is not sold out, else at frame 0; every child is hidden; then a sold-out or unavailable offer (isOfferAvailableNow) shows its
// status, price kind 2 nothing, price kind 4 the store price, a free offer the localised free text (in a
// styled field when a style is given), and a price by its kind (kind 0 the discounted pair when the tag
// has the discount marker and the price is below the regular one, else the amount with the template).
// False only without a tag.
bool showBundlePrice(MovieClip* tag, const RewardBundle* offer, const String& freeText, MovieClip* stateClip,
                     const AssetIdRef* style, const String& templateKey, const HomeContext* context);
// The label shows the regular price while the offer's price is below it; hidden for a store product, for
// no offer and for a price at or above the regular one.
void showRegularPrice(MovieClip* label, const RewardBundle* offer);
// The localised caption over an offer's price: one for price kind 3, one for kind 5, one for the others.
String getBundlePriceCaption(const RewardBundle* offer);
// A store offer (price kind 4) whose product the store can sell now and that is not blocked.
bool isProductPurchasable(const RewardBundle* offer);

} // namespace ql
