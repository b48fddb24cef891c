#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/Button.h"

// A card button showing one offer of a store-like list: the offered item's picture, its price (or, for an
// offer of items, their number and icon), an amount badge, a price strip, a purchase limit and a
// highlight. Offers come from the server: an index outside the offer's lists reads 0.

namespace ql {

class ClipSlot;
class MovieClip;
class Table48Data;

// One item of an offer: its picture (clip file, export, the level appended to the export's name), how
// many it holds and the icon frame shown for it.
struct OfferEntry {
    String clipFile;
    String clipExport;
    int level = 0;
    int itemCount = 0;
    int iconFrame = 0;
};

// An offer of the player model: kind 1 (a priced item) or 3 (a bundle of items), its owner, its entries
// and per-index amounts, prices and limits, how many cards it shows, its own picture (a clip file and an
// export in it; empty when it has none) and whether it is highlighted.
struct OfferRecord {
    int kind = 1;
    int ownerId = 0;
    std::vector<OfferEntry> entries;
    std::vector<int> amounts;
    std::vector<int> prices;
    std::vector<int> limits;
    int count = 1;
    String pictureClipFile;
    String pictureExport;
    bool highlight = false;
};

// The item a card sells: its kind, state and quantity (or the row whose value gives the quantity).
struct OfferItem {
    int kind = 0;
    bool soldOut = false;
    bool discount = false;
    bool bonus = false;
    bool purchasable = true;
    const Table48Data* row = nullptr;
    int quantity = 1;
};

// The quantity of an item: the value of the row it refers to when it has one, else its own quantity.
int getItemQuantity(const OfferItem& item);

class OfferCard : public GameButton {
public:
    static constexpr const char kClipFile[] = "builtin/offer_card.qc";
    static constexpr const char kExport[] = "offer_card";
    // Named parts of the card's clip.
    static constexpr const char kPriceText[] = "price_text";
    static constexpr const char kIcon[] = "icon";
    static constexpr const char kAmountBadge[] = "amount_badge";
    static constexpr const char kAmountText[] = "amount_text";
    static constexpr const char kBonusBadge[] = "bonus_badge";
    static constexpr const char kBonusText[] = "bonus_text";
    static constexpr const char kPriceStrip[] = "price_strip";
    static constexpr const char kPriceStripText[] = "price_strip_text";
    static constexpr const char kPicture[] = "picture_slot";
    static constexpr const char kLimitText[] = "limit_text";
    static constexpr const char kLimitBack[] = "limit_bg";
    static constexpr const char kHighlight[] = "highlight";
    static constexpr const char kHighlightText[] = "highlight_text";
    // Texts: the price caption of another's offer and of the player's own priced offer, the limit patterns
    // and the highlight.
    static constexpr const char kPriceKey[] = "offer.price";
    static constexpr const char kOwnPriceKey[] = "offer.own_price";
    static constexpr const char kLimitPattern[] = "%d left";
    static constexpr const char kNoLimitLeft[] = "none left";
    static constexpr const char kHighlightKey[] = "offer.highlight";

    // `clip` is the card's face (null: the built-in card). `playerId` tells the player's own offers.
    OfferCard(const void* owner, std::unique_ptr<MovieClip> clip, const OfferItem& item, const OfferRecord& offer,
              int index, int playerId);
    static std::unique_ptr<OfferCard> create(const void* owner, std::unique_ptr<MovieClip> clip, const OfferItem& item,
                                             const OfferRecord& offer, int index, int playerId);
    ~OfferCard() override;

    const void* owner() const { return owner_; }
    const OfferRecord& offer() const { return offer_; }
    int index() const { return index_; }
    ClipSlot* picture() const { return picture_.get(); }

private:
    const void* owner_;
    OfferRecord offer_;
    int index_;
    std::unique_ptr<ClipSlot> picture_;
};

// Registers the built-in card clip (again: the same file).
void registerOfferCardParts();

} // namespace ql
