#pragma once

#include <array>
#include <cstdint>

#include "core/String.h"

// Numbers and prices in text fields. A price shows in its colour when the player can pay it and in red
// when not; the player's stocks come through the wallet the home mode installs (the display list stands
// below the player model). Without a wallet every price shows in its own colour.

namespace ql {

class DisplayObject;
class TextField;

class IPlayerWallet {
public:
    virtual ~IPlayerWallet() = default;
    // The primary currency the player holds.
    virtual int64_t primaryCurrency() const = 0;
    // The amount of a resource (a data row id) the player holds.
    virtual int64_t resourceAmount(int resource) const = 0;
    // The primary-currency price of `missing` units of a resource (0 when it cannot be bought).
    virtual int priceOfMissing(int resource, int missing) const = 0;
    virtual int playerLevel() const { return 0; }
};
void setPlayerWallet(const IPlayerWallet* wallet);
const IPlayerWallet* playerWallet();

namespace price_text {
inline constexpr uint32_t kUnaffordable = 0xFFFF0000u; // opaque red
inline constexpr const char kFreeKey[] = "TID_PRICE_FREE";
inline constexpr float kIconGap = 4.0f;
} // namespace price_text

// 0xAARRGGBB as RGBA floats.
std::array<float, 4> argbToRgba(uint32_t argb);

// The decimal text of value (grouped by thousands when asked); nothing when the field shows that number
// already (no text was set since).
void setNumber(TextField& field, int value, bool grouped);
// The price in `argb`, or red when the wallet holds less primary currency; the amount grouped, or the
// localised free text for 0.
void setPrice(TextField& field, int amount, uint32_t argb);
// The same against the held amount of one resource (always grouped).
void setResourcePrice(TextField& field, int resource, int amount, uint32_t argb);
// setPrice, then centreWithSibling(iconName) when a name is given. False when the sibling is missing (the
// text then stays where it is).
bool setPriceWithIcon(TextField& field, int amount, uint32_t argb, const char* iconName);
// The sibling named `name` in the field's parent clip and the text, side by side (the object a gap left of
// the text), moved along x together so that the pair is centred where the text (centred in its box) was.
// A later call first takes back the shift the field got from the previous one, so repeated calls do not
// drift. False (nothing moved) without a parent clip or such a sibling.
bool centreWithSibling(TextField& field, const char* name);
void centreWith(TextField& field, DisplayObject& object);
// The price field of a clip, shown in the colour the field first had (remembered then: a red
// unaffordable price does not become the colour of the next one), optionally with its icon beside it.
class MovieClip;
class PriceTag {
public:
    explicit PriceTag(MovieClip* clip) : clip_(clip) {}
    // setPrice on the clip's text field `fieldName`, then centreWithSibling(iconName) when a name is given.
    // False without the field (nothing shown) or without the icon (the price shown, not moved).
    bool setPrice(const char* fieldName, int amount, const char* iconName);
    bool knowsColour() const { return colourKnown_; }
    uint32_t colour() const { return colour_; }

private:
    MovieClip* clip_ = nullptr;
    bool colourKnown_ = false;
    uint32_t colour_ = 0;
};

// The width the field's text takes (its font's measure times the glyph scale; 0 without a font).
float measuredTextWidth(TextField& field);

// ---- the price tag ----
// The one price-tag clip every card, popup and shop row shows a price in. Its children, each optional:
// an amount child for the main currency and one for each of the price kinds 1, 3 and 5 (an icon clip and
// a text field), the discounted-price child (icon and text of the new price, and the struck-out child with
// the regular price), the store-product price child (a text field), and six labels, among them the status
// label (sold out, claimed, unavailable) and the free label. The discount marker, when the tag has one,
// allows a discount to be shown. A missing child is skipped quietly.
namespace price_tag {
inline constexpr const char kMainAmount[] = "price_main";
inline constexpr const char kKind1Amount[] = "price_kind1";
inline constexpr const char kKind3Amount[] = "price_kind3";
inline constexpr const char kKind5Amount[] = "price_kind5";
inline constexpr const char kDiscounted[] = "price_discounted";
inline constexpr const char kStoreProduct[] = "price_store";
inline constexpr const char kStatus[] = "label_status";
inline constexpr const char kFree[] = "label_free";
inline constexpr const char kSaleLabel[] = "label_sale";
inline constexpr const char kBestLabel[] = "label_best";
inline constexpr const char kNewLabel[] = "label_new";
inline constexpr const char kLimitedLabel[] = "label_limited";
// The twelve children resetHighlightChildren hides, in the order it looks them up.
inline constexpr const char* kHighlightChildren[12] = {kMainAmount, kKind1Amount, kKind3Amount, kKind5Amount,
                                                       kDiscounted, kStoreProduct, kStatus, kFree,
                                                       kSaleLabel, kBestLabel, kNewLabel, kLimitedLabel};
// Inside an amount child and the discounted-price child.
inline constexpr const char kIcon[] = "icon";
inline constexpr const char kText[] = "text";
inline constexpr const char kStruckOut[] = "price_regular";
inline constexpr const char kDiscountMarker[] = "discount_marker";
// The placeholder of an amount template.
inline constexpr const char kAmountPlaceholder[] = "<VALUE>";
} // namespace price_tag

// The amount as every price tag writes it (grouped by thousands where the language groups digits).
String formatTagNumber(int amount);
// Hides the twelve price-tag children the tag has; the last one looked up (null without a tag, or when the
// tag lacks that child).
DisplayObject* resetHighlightChildren(MovieClip* tag);
// Shows the main-currency amount child with the amount (formatted), or with the localised template of
// `templateKey` whose placeholder the formatted amount replaces; written keeping the centre
// (TextField::setTextKeepCentre) with the child's icon moving by half the change.
void setAmountText(MovieClip* tag, int amount, const String& templateKey);
// The same without a template on the amount child of price kind 1, 3 or 5 (kind 5 writes a plain
// decimal).
void setPriceKind1Text(MovieClip* tag, int amount);
void setPriceKind3Text(MovieClip* tag, int amount);
void setPriceKind5Text(MovieClip* tag, int amount);
// Shows the discounted-price child: the price centred beside its icon, the regular price in the struck-out
// child.
void setDiscountedPriceText(MovieClip* tag, int price, int regularPrice);
// Shows the named label child of the tag with the text in its text field; the field (null when the child
// or its field is missing).
TextField* showTagLabel(MovieClip* tag, const char* child, const String& text);

} // namespace ql
