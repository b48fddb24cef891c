/*
 * Turns an offer into what its price tag shows: a status, a store price, a free label or an
 * amount. showBundlePrice hides the tag's children first, then returns from the first case that
 * applies, handing price kind 4 to setProductPriceText. Product rows are read through
 * productRowOf, so a row of another table counts as no product. No state is kept here, so a tag
 * must be filled again after the offer or the store's product list changes.
 */
#include "screens/rewards/OfferPrices.h"

#include "app/PurchaseManager.h"
#include "core/LocalizedText.h"
#include "data/rows/Table02Data.h"
#include "home/HomeSettings.h"
#include "home/OfferQueries.h"
#include "home/RewardLists.h"
#include "ui/MovieClip.h"
#include "ui/PriceText.h"
#include "ui/StyledTextField.h"
#include "ui/TextField.h"

namespace ql {

namespace op = offer_prices;

namespace {

// A key without a localised text comes back as it is, so the label shows the key instead of
// staying blank.
String localizedOrKey(const String& key) {
    const String* text = localize(key);
    return text != nullptr ? *text : key;
}

// The table id is checked before the static_cast, which does no check of its own.
const Table02Data* productRowOf(const GameData* row) {
    return row != nullptr && row->getTableId() == 2 ? static_cast<const Table02Data*>(row) : nullptr;
}

} // namespace

bool setProductPriceText(MovieClip* tag, const GameData* productRow) {
    if (tag == nullptr) {
        return false;
    }
    // A tag without this child is left unchanged and still gives true.
    MovieClip* child = tag->findMovieClip(price_tag::kStoreProduct);
    if (child == nullptr) {
        return true;
    }
    const Table02Data* product = productRowOf(productRow);
    const PurchaseManager* store = getPurchaseManager();
    // The checks run left to right, so the store is asked only about an existing product. The
    // entry on the next line is read only when this holds.
    const bool known = product != nullptr && store != nullptr && store->hasProduct(product->getName());
    const String price = known ? String(store->getProductEntry(product->getName()).localizedPrice.c_str()) : String();
    child->setTextFieldText(price_tag::kText, price);
    child->setVisible(known);
    if (product != nullptr && product->category == op::kStillProductKind) {
        child->stop();
    }
    return true;
}

bool showBundlePrice(MovieClip* tag, const RewardBundle* offer, const String& freeText, MovieClip* stateClip,
                     const AssetIdRef* style, const String& templateKey, const HomeContext* context) {
    if (tag == nullptr) {
        return false;
    }
    if (offer == nullptr) {
        resetHighlightChildren(tag);
        return true;
    }
    const bool available = isOfferAvailableNow(*offer, context);
    const bool soldOut = offer->isClaimed();
    if (stateClip != nullptr) {
        stateClip->gotoAndStop(offer->price() == 0 && available && !soldOut ? 1 : 0);
    }
    // Must come before any case below: a tag filled earlier would otherwise keep its old amount
    // beside the new status.
    resetHighlightChildren(tag);
    if (soldOut || !available) {
        // Sold out wins over unavailable. Price 0 and claimed gives the claimed key, price 50 and
        // claimed the sold-out key; an unclaimed, unavailable offer gives the unavailable key with
        // one reward and the bundle key with three.
        const char* key = offer->price() == 0 && soldOut ? op::kClaimedKey
                          : soldOut                      ? op::kSoldOutKey
                          : offer->rewards.count() < 2   ? op::kUnavailableKey
                                                         : op::kUnavailableBundleKey;
        showTagLabel(tag, price_tag::kStatus, localizedOrKey(String(key)));
        return true;
    }
    const int32_t kind = offer->offerType();
    if (kind == 2) {
        return true;
    }
    // Handled before the price test, so a store product whose offer price is 0 is not labelled
    // free.
    if (kind == 4) {
        return setProductPriceText(tag, offer->getSourceRow());
    }
    const int32_t price = offer->price();
    if (price <= 0) {
        MovieClip* free = tag->findMovieClip(price_tag::kFree);
        TextField* field = free != nullptr ? free->findTextField(price_tag::kText) : nullptr;
        if (field != nullptr && style != nullptr) {
            if (StyledTextField* styled = TextField::toStyledField(field)) {
                styled->setTextStyle(*style);
            }
        }
        showTagLabel(tag, price_tag::kFree, localizedOrKey(freeText));
        return true;
    }
    switch (kind) {
    case 1:
        setPriceKind1Text(tag, price);
        break;
    case 3:
        setPriceKind3Text(tag, price);
        break;
    case 5:
        setPriceKind5Text(tag, price);
        break;
    case 0:
        // With the marker, price 80 against a regular 100 shows the pair; 100 against 100, or a
        // tag without the marker, shows the plain amount.
        if (tag->getChildByName(price_tag::kDiscountMarker) != nullptr && price < offerRegularPrice(*offer)) {
            setDiscountedPriceText(tag, price, offerRegularPrice(*offer));
        } else {
            setAmountText(tag, price, templateKey);
        }
        break;
    default:
        break; // no price shown for kinds above 5 (or below 0)
    }
    return true;
}

void showRegularPrice(MovieClip* label, const RewardBundle* offer) {
    if (label == nullptr) {
        return;
    }
    if (offer == nullptr || offer->offerType() == 4) {
        label->setVisible(false);
        return;
    }
    label->setTextFieldText(price_tag::kText, formatTagNumber(offerRegularPrice(*offer)));
    // Price 80 against a regular 100 shows the label with the 100; equal prices hide it.
    label->setVisible(offer->price() < offerRegularPrice(*offer));
}

String getBundlePriceCaption(const RewardBundle* offer) {
    // No offer becomes kind -1, which falls through to the general caption.
    const int32_t kind = offer != nullptr ? offer->offerType() : -1;
    const char* key = kind == 3 ? op::kCaptionKind3Key : kind == 5 ? op::kCaptionKind5Key : op::kCaptionKey;
    return localizedOrKey(String(key));
}

bool isProductPurchasable(const RewardBundle* offer) {
    if (offer == nullptr || offer->offerType() != 4) {
        return false;
    }
    const Table02Data* product = productRowOf(offer->getSourceRow());
    const PurchaseManager* store = getPurchaseManager();
    return product != nullptr && store != nullptr && store->canPurchaseQuietly(product->getName()) &&
           !offerIsBlocked(*offer);
}

} // namespace ql
