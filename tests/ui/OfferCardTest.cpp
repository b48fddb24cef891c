/*
 * Builds offer cards from one base offer and checks what their faces show. The card tests fill an
 * item and a copy of the offer, construct the card, take its face through getOwnerClip and read
 * children by name. Every table row starts from a new copy, so a change made for one row cannot
 * reach the next. A last test checks the quantity lookup alone, without a card.
 */
#include <gtest/gtest.h>

#include "ui/ClipSlot.h"
#include "ui/MovieClip.h"
#include "ui/OfferCard.h"

namespace ql::test {
namespace {

// The lists run in parallel: index 0 has amount 3, price 1200 and limit 2, while index 1 has 4, 80
// and 0. The numbers differ within each list, so a text on the card tells which index it came
// from.
OfferRecord bundleOffer() {
    OfferRecord offer;
    offer.kind = 1;
    offer.ownerId = 7;
    offer.entries = {{String(OfferCard::kClipFile), String("offer_picture"), 1, 5, 1},
                     {String(OfferCard::kClipFile), String("offer_picture"), 2, 12, 0}};
    offer.amounts = {3, 4};
    offer.prices = {1200, 80};
    offer.limits = {2, 0};
    return offer;
}

// With a null part the field is looked up on the face itself, otherwise inside the child clip of
// that name. The results are used without a check, so callers must pass names that exist on the
// face.
const String& fieldText(MovieClip* face, const char* part, const char* name) {
    MovieClip* holder = part != nullptr ? face->findMovieClip(part) : face;
    return holder->findTextField(name)->getText();
}

bool shown(MovieClip* face, const char* name) {
    return face->getChildByName(name)->isVisible();
}

TEST(OfferCard, BadgesStripAndLimitFollowTheItemAndTheOffer) {
    // A null text belongs to a part that is expected to be hidden. Texts are compared only when
    // the matching flag is true, so the content of a hidden part is left open.
    struct Case {
        int kind;
        int itemKind;
        bool soldOut;
        bool discount;
        int quantity;
        int index;
        bool amount;
        const char* amountText;
        bool strip;
        const char* price;
        bool limit;
        const char* limitText;
    };
    // The sold-out row differs from the first row in that flag alone: the amount badge and price
    // strip go, but the limit stays. Index 9 lies past the two entries of each list and is
    // expected to read as zero, giving "x0", "0" and "none left".
    const Case cases[] = {
        {1, 3, false, false, 5, 0, true, "x3", true, "1,200", true, "2 left"},
        {1, 3, false, false, 5, 1, true, "x4", true, "80", true, "none left"},
        {1, 14, false, false, 1, 0, false, nullptr, true, "1,200", false, nullptr}, // a paired kind
        {1, 3, true, false, 5, 0, false, nullptr, false, nullptr, true, "2 left"},  // sold out
        {3, 3, false, false, 1, 0, false, nullptr, true, "1,200", false, nullptr},  // a bundle
        {1, 3, false, true, 1, 0, false, nullptr, true, "1,200", false, nullptr},   // discounted
        {1, 3, false, false, 5, 9, true, "x0", true, "0", true, "none left"},       // an index past the lists
    };
    for (const Case& c : cases) {
        OfferRecord offer = bundleOffer();
        offer.kind = c.kind;
        OfferItem item;
        item.kind = c.itemKind;
        item.soldOut = c.soldOut;
        item.discount = c.discount;
        item.quantity = c.quantity;
        OfferCard card(nullptr, nullptr, item, offer, c.index, 1);
        MovieClip* face = card.getOwnerClip();
        // A fatal check, because the helpers below dereference the face; a failure here ends the
        // whole test, including the remaining rows.
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(shown(face, OfferCard::kAmountBadge), c.amount) << c.index << " " << c.itemKind;
        if (c.amount) {
            EXPECT_EQ(fieldText(face, OfferCard::kAmountBadge, OfferCard::kAmountText), String(c.amountText));
        }
        EXPECT_EQ(shown(face, OfferCard::kPriceStrip), c.strip);
        if (c.strip) {
            EXPECT_EQ(fieldText(face, OfferCard::kPriceStrip, OfferCard::kPriceStripText), String(c.price));
        }
        EXPECT_EQ(shown(face, OfferCard::kLimitText), c.limit);
        EXPECT_EQ(shown(face, OfferCard::kLimitBack), c.limit);
        if (c.limit) {
            EXPECT_EQ(fieldText(face, nullptr, OfferCard::kLimitText), String(c.limitText));
        }
    }
}

TEST(OfferCard, PriceCaptionPictureAndHighlight) {
    OfferItem item;
    item.bonus = true;
    struct Case {
        int kind;
        int owner;
        bool highlight;
        const char* caption;
        bool icon;
    };
    // The card is created with 7 as its last argument. An offer owned by 7 gets the own-price key
    // and one owned by 8 the other key. Kind 3 shows a number and the icon even though its owner
    // is 7 too.
    const Case cases[] = {{1, 7, false, OfferCard::kOwnPriceKey, false},
                          {1, 8, true, OfferCard::kPriceKey, false},
                          {3, 7, false, "5", true}};
    for (const Case& c : cases) {
        OfferRecord offer = bundleOffer();
        offer.kind = c.kind;
        offer.ownerId = c.owner;
        offer.highlight = c.highlight;
        auto card = OfferCard::create(nullptr, nullptr, item, offer, 0, 7);
        MovieClip* face = card->getOwnerClip();
        EXPECT_EQ(fieldText(face, nullptr, OfferCard::kPriceText), String(c.caption)); // no table: the key
        EXPECT_EQ(shown(face, OfferCard::kIcon), c.icon);
        EXPECT_EQ(shown(face, OfferCard::kHighlight), c.highlight);
        EXPECT_TRUE(shown(face, OfferCard::kBonusBadge));
        EXPECT_EQ(fieldText(face, OfferCard::kBonusBadge, OfferCard::kBonusText), String("+3"));
        // The level-1 picture in place of the hidden placeholder.
        ASSERT_NE(card->picture(), nullptr);
        ASSERT_NE(card->picture()->getClip(), nullptr);
        EXPECT_EQ(card->picture()->getClip()->getExportName(), String("offer_picture1"));
        EXPECT_EQ(card->picture()->getParent(), face);
        EXPECT_FALSE(shown(face, OfferCard::kPicture));
    }
    // More than one card of an offer leaves the caption alone.
    OfferRecord several = bundleOffer();
    // Kind 1 and owner 7 match the first row above, which did get a key, so the count of 2 is what
    // makes the difference.
    several.count = 2;
    OfferCard card(nullptr, nullptr, item, several, 0, 7);
    EXPECT_EQ(fieldText(card.getOwnerClip(), nullptr, OfferCard::kPriceText), String());
}

TEST(OfferCard, QuantityComesFromTheItemWithoutARow) {
    OfferItem item;
    // Zero is included because it has to come back as 0 and not be raised to 1.
    for (int quantity : {0, 1, 25}) {
        item.quantity = quantity;
        EXPECT_EQ(getItemQuantity(item), quantity);
    }
}

} // namespace
} // namespace ql::test
