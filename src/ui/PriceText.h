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

} // namespace ql
