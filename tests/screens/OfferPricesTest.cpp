// An offer's price on the price tag: which child shows and what it says, for each kind of price and
// state of the offer; the regular-price label and the caption.
#include "screens/rewards/OfferPrices.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KeyTexts.h"
#include "data/RewardEntry.h"
#include "home/HomeSettings.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/PriceText.h"
#include "ui/TextField.h"

namespace ql {
namespace {

namespace pt = price_tag;

// "tag": every price-tag child (amount children with an icon and a text, the discounted pair with its
// struck-out child, the store price and the labels) and the discount marker; "tag_plain": the same
// without the marker and without the kind-5 child and the last label.
std::shared_ptr<ClipFile> tagFile() {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 10, 10, 255, 255, 255, 255}});
    w.addTextField(2, "", {0, 0, 60, 20});
    w.addTimeline(10, {{1, pt::kIcon}, {2, pt::kText}});
    w.addTimeline(11, {{2, pt::kText}});
    w.addTimeline(12, {{1, pt::kIcon}, {2, pt::kText}, {11, pt::kStruckOut}});
    std::vector<ClipFileChild> all = {{10, pt::kMainAmount},  {10, pt::kKind1Amount},  {10, pt::kKind3Amount},
                                      {10, pt::kKind5Amount}, {12, pt::kDiscounted},   {11, pt::kStoreProduct},
                                      {11, pt::kStatus},      {11, pt::kFree},         {11, pt::kSaleLabel},
                                      {11, pt::kBestLabel},   {11, pt::kNewLabel},     {11, pt::kLimitedLabel}};
    std::vector<ClipFileChild> plain;
    for (const ClipFileChild& c : all) {
        if (c.name != String(pt::kKind5Amount) && c.name != String(pt::kLimitedLabel)) {
            plain.push_back(c);
        }
    }
    all.push_back({1, pt::kDiscountMarker});
    w.addTimeline(20, all);
    w.addTimeline(21, plain);
    w.addTimeline(22, {{1, "state"}}, 2);
    w.addExport("tag", 20);
    w.addExport("tag_plain", 21);
    w.addExport("state", 22);
    const auto bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("price_tag.qc"));
}

test::InstalledTexts texts() {
    return test::InstalledTexts({{offer_prices::kClaimedKey, String("Claimed")},
                                 {offer_prices::kSoldOutKey, String("Sold out")},
                                 {offer_prices::kUnavailableKey, String("Not now")},
                                 {price_text::kFreeKey, String("Free")},
                                 {"TID_FOR_AMOUNT", String("only <VALUE>!")},
                                 {offer_prices::kCaptionKey, String("Price")},
                                 {offer_prices::kCaptionKind3Key, String("Tokens")},
                                 {offer_prices::kCaptionKind5Key, String("Stars")}});
}

std::unique_ptr<RewardBundle> offer(int kind, int price, int regular, bool soldOut, int entries = 1) {
    auto bundle = std::make_unique<RewardBundle>();
    bundle->kind = kind;
    bundle->count = price;
    bundle->e = regular;
    bundle->flag = soldOut;
    for (int i = 0; i < entries; ++i) {
        bundle->rewards.add(new RewardEntry(1, 10, nullptr, 0));
    }
    return bundle;
}

// The names of the tag's children that show, and the text of the one that shows (with the struck-out
// regular price after a slash for the discounted pair).
std::string shown(MovieClip& tag, std::string* text) {
    std::string names;
    for (const char* name : pt::kHighlightChildren) {
        MovieClip* child = tag.findMovieClip(name);
        if (child != nullptr && child->isVisible()) {
            names += names.empty() ? name : std::string(" ") + name;
            if (TextField* field = child->findTextField(pt::kText)) {
                *text = field->getText().c_str();
            }
            if (MovieClip* struck = child->findMovieClip(pt::kStruckOut)) {
                *text += "/" + std::string(struck->findTextField(pt::kText)->getText().c_str());
            }
        }
    }
    return names;
}

// One tag refilled offer after offer: exactly the child of the offer's price shows, with its text.
TEST(OfferPrices, TheTagShowsTheOneChildOfTheOffersPrice) {
    const auto file = tagFile();
    const auto installed = texts();
    struct Case {
        const char* what;
        const char* exportName;
        int kind, price, regular;
        bool soldOut;
        const char* child; // "" for none
        const char* text;
        int stateFrame;
    };
    const Case cases[] = {
        {"a discount on a tag with the marker", "tag", 0, 80, 100, false, pt::kDiscounted, "80/100", 0},
        {"the same without the marker", "tag_plain", 0, 80, 100, false, pt::kMainAmount, "80", 0},
        {"no discount at the regular price", "tag", 0, 100, 100, false, pt::kMainAmount, "100", 0},
        {"a sold-out free offer is claimed", "tag", 0, 0, 0, true, pt::kStatus, "Claimed", 0},
        {"a sold-out paid offer", "tag", 1, 50, 0, true, pt::kStatus, "Sold out", 0},
        {"price kind 2 shows nothing", "tag", 2, 50, 0, false, "", "", 0},
        {"a free offer", "tag", 0, 0, 0, false, pt::kFree, "Free", 1},
        {"price kind 1", "tag", 1, 150, 0, false, pt::kKind1Amount, "150", 0},
        {"price kind 3", "tag", 3, 150, 0, false, pt::kKind3Amount, "150", 0},
        {"price kind 5 as a plain decimal", "tag", 5, 12345, 0, false, pt::kKind5Amount, "12345", 0},
        {"price kind 5 on a tag without its child", "tag_plain", 5, 12, 0, false, "", "", 0},
        {"a store offer without a product row is not available", "tag", 4, 3, 0, false, pt::kStatus, "Not now", 0},
        {"an unknown price kind", "tag", 7, 50, 0, false, "", "", 0},
    };
    std::unique_ptr<MovieClip> tags[2] = {file->instantiateExport("tag"), file->instantiateExport("tag_plain")};
    std::unique_ptr<MovieClip> state = file->instantiateExport("state");
    for (const Case& c : cases) {
        MovieClip& tag = *tags[std::string(c.exportName) == "tag" ? 0 : 1];
        const auto bundle = offer(c.kind, c.price, c.regular, c.soldOut);
        EXPECT_TRUE(showBundlePrice(&tag, bundle.get(), String(price_text::kFreeKey), state.get(), nullptr,
                                    String(), nullptr))
            << c.what;
        std::string text;
        EXPECT_EQ(shown(tag, &text), c.child) << c.what;
        EXPECT_EQ(text, c.text) << c.what;
        EXPECT_EQ(state->getCurrentFrame(), c.stateFrame) << c.what;
    }
    EXPECT_FALSE(showBundlePrice(nullptr, offer(0, 1, 0, false).get(), String(), nullptr, nullptr, String(), nullptr));
}

// The amount template replaces its placeholder; without a key the amount alone. Resetting hides the twelve
// children and gives the last one looked up.
TEST(OfferPrices, AmountTemplatesAndTheReset) {
    const auto file = tagFile();
    const auto installed = texts();
    std::unique_ptr<MovieClip> tag = file->instantiateExport("tag");
    std::unique_ptr<MovieClip> plain = file->instantiateExport("tag_plain");
    for (const auto& [key, expected] : std::vector<std::pair<const char*, const char*>>{
             {"TID_FOR_AMOUNT", "only 80!"}, {"", "80"}}) {
        setAmountText(tag.get(), 80, String(key));
        EXPECT_STREQ(tag->findMovieClip(pt::kMainAmount)->findTextField(pt::kText)->getText().c_str(), expected);
    }
    EXPECT_EQ(resetHighlightChildren(tag.get()), tag->getChildByName(pt::kLimitedLabel));
    EXPECT_FALSE(tag->getChildByName(pt::kMainAmount)->isVisible());
    EXPECT_EQ(resetHighlightChildren(plain.get()), nullptr) << "its last child is missing";
    EXPECT_EQ(resetHighlightChildren(nullptr), nullptr);
}

// The regular price shows only above the price and never for a store product; the caption follows the
// price kind.
TEST(OfferPrices, RegularPriceLabelAndCaption) {
    const auto file = tagFile();
    const auto installed = texts();
    std::unique_ptr<MovieClip> tag = file->instantiateExport("tag");
    MovieClip* label = tag->findMovieClip(pt::kSaleLabel);
    struct Case {
        int kind, price, regular;
        bool shown;
    };
    for (const Case& c : {Case{0, 80, 100, true}, Case{0, 100, 100, false}, Case{0, 120, 100, false},
                          Case{4, 80, 100, false}}) {
        label->setVisible(!c.shown);
        showRegularPrice(label, offer(c.kind, c.price, c.regular, false).get());
        EXPECT_EQ(label->isVisible(), c.shown) << c.kind << " " << c.price;
        if (c.shown) {
            EXPECT_STREQ(label->findTextField(pt::kText)->getText().c_str(), "100");
        }
    }
    label->setVisible(true);
    showRegularPrice(label, nullptr);
    EXPECT_FALSE(label->isVisible());
    showRegularPrice(nullptr, nullptr);
    const std::map<int, std::string> captions = {{3, "Tokens"}, {5, "Stars"}, {0, "Price"}, {4, "Price"}};
    for (const auto& [kind, caption] : captions) {
        EXPECT_EQ(getBundlePriceCaption(offer(kind, 1, 0, false).get()).c_str(), caption) << kind;
    }
    EXPECT_STREQ(getBundlePriceCaption(nullptr).c_str(), "Price");
}

// Only a store offer can be a purchasable product, and only with a product row the store sells.
TEST(OfferPrices, OnlyAStoreOfferWithAKnownProductIsPurchasable) {
    EXPECT_FALSE(isProductPurchasable(nullptr));
    EXPECT_FALSE(isProductPurchasable(offer(0, 5, 0, false).get()));
    const auto store = offer(4, 5, 0, false);
    EXPECT_FALSE(isProductPurchasable(store.get())) << "no product row";
    store->sourceRowIndex.set(-7);
    EXPECT_EQ(store->getSourceRow(), nullptr);
    EXPECT_FALSE(isProductPurchasable(store.get()));
}

} // namespace
} // namespace ql
