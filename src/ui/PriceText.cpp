/*
 * Writes numbers and prices into text fields and fills the children of a price-tag clip. A price
 * passes through showPrice, which sets the colour and then writes a number or the free text; if an
 * icon goes with it, centring comes last because it measures the text just written. The wallet is
 * one shared pointer, read at each price call, so a price already on screen keeps its colour until
 * it is set again. The price-tag functions at the end use neither wallet nor colour and pass over
 * children the tag lacks.
 */
#include "ui/PriceText.h"

#include <algorithm>

#include "core/LocalizedText.h"
#include "core/StringBuilder.h"
#include "data/rows/Table01Data.h"
#include "text/Font.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// Returned by reference so that setPlayerWallet can assign through it. The pointer is not owned: a
// wallet has to be replaced or cleared here before it is destroyed, or the next price reads a dead
// object.
const IPlayerWallet*& walletSlot() {
    static const IPlayerWallet* wallet = nullptr;
    return wallet;
}

void showPrice(TextField& field, int amount, uint32_t argb, bool affordable, bool grouped) {
    field.setTextColour(argbToRgba(affordable ? argb : price_text::kUnaffordable));
    if (amount != 0) {
        setNumber(field, amount, grouped);
    } else {
        field.setLocalizedText(String(price_text::kFreeKey));
    }
}

} // namespace

void setPlayerWallet(const IPlayerWallet* wallet) { walletSlot() = wallet; }
const IPlayerWallet* playerWallet() { return walletSlot(); }

// The alpha byte moves from the top of the word to the last element: 0xFFFF0000 gives {1, 0, 0,
// 1}.
std::array<float, 4> argbToRgba(uint32_t argb) {
    return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
}

void setNumber(TextField& field, int value, bool grouped) {
    if (field.getShownNumber() == value) {
        return; // the number is shown already: no formatting, no relayout
    }
    field.setText(formatNumber(value, grouped && languageGroupsDigits()));
    // Recorded after setText, because setting a text makes the field forget its number; the other
    // way round the early return above would not take effect.
    field.setShownNumber(value);
}

void setPrice(TextField& field, int amount, uint32_t argb) {
    const IPlayerWallet* wallet = playerWallet();
    // Holding exactly the price is enough: with 100 held, 100 keeps argb and 101 turns red. The
    // int amount widens to the wallet's int64_t for the comparison.
    showPrice(field, amount, argb, wallet == nullptr || wallet->primaryCurrency() >= amount, true);
}

void setResourcePrice(TextField& field, int resource, int amount, uint32_t argb) {
    const IPlayerWallet* wallet = playerWallet();
    showPrice(field, amount, argb, wallet == nullptr || wallet->resourceAmount(resource) >= amount, true);
}

float measuredTextWidth(TextField& field) {
    Font* font = field.getFont();
    if (font == nullptr) {
        return 0.0f;
    }
    return static_cast<float>(font->measureTextWidth(field.getText())) * field.getGlyphScale();
}

bool setPriceWithIcon(TextField& field, int amount, uint32_t argb, const char* iconName) {
    // The price goes in first, since the centring depends on the width of the new text.
    setPrice(field, amount, argb);
    return iconName == nullptr || centreWithSibling(field, iconName);
}

bool PriceTag::setPrice(const char* fieldName, int amount, const char* iconName) {
    TextField* field = clip_ != nullptr && fieldName != nullptr ? clip_->findTextField(fieldName) : nullptr;
    if (field == nullptr) {
        return false;
    }
    // Read before the first price is written, because an unaffordable price leaves red in the
    // field. One colour is kept per tag, so a later call naming another field uses it as well.
    if (!colourKnown_) {
        const std::array<float, 4>& c = field->getTextColour();
        // The clamp keeps a channel within its byte and the added 0.5 rounds to nearest, so 0.5
        // becomes 128 and a colour made by argbToRgba packs back to the same bytes.
        const auto channel = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
        colour_ = channel(c[3]) << 24 | channel(c[0]) << 16 | channel(c[1]) << 8 | channel(c[2]);
        colourKnown_ = true;
    }
    return setPriceWithIcon(*field, amount, colour_, iconName);
}

bool centreWithSibling(TextField& field, const char* name) {
    Sprite* parent = field.getParent();
    DisplayObject* object = parent != nullptr && parent->isMovieClip() && name != nullptr
                                ? static_cast<MovieClip*>(parent)->getChildByName(name)
                                : nullptr;
    // A name that leads back to the field itself counts as no sibling; otherwise the text would be
    // placed beside itself.
    if (object == nullptr || object == &field) {
        return false;
    }
    centreWith(field, *object);
    return true;
}

void centreWith(TextField& field, DisplayObject& object) {
    // Where the text stood before any earlier centring.
    field.setX(field.getX() - field.getPairShift());
    const QuadRect objectBox = object.getBounds();
    const QuadRect& box = field.getBox();
    // Text wider than its box counts as filling the box. The box is in the field's own units,
    // hence the scale; the object's bounds are used unscaled, as x positions in the shared parent.
    const float textWidth = std::min(measuredTextWidth(field), box.right - box.left) * field.getScaleX();
    const float centre = field.getX() + (box.left + box.right) / 2.0f * field.getScaleX();
    const float objectWidth = objectBox.right - objectBox.left;
    // Example at scale 1: field x 100, box 0 to 80, text 40 wide, object 20 wide. The centre is
    // 140 and the pair spans 20 + 4 + 40 = 64, so it starts at 108. The object covers 108 to 128,
    // the text has to start at 132 instead of 120, and the shift is 12.
    const float pairLeft = centre - (objectWidth + price_text::kIconGap + textWidth) / 2.0f;
    // Moved by a difference, because the object's visible left edge need not lie at its x.
    object.setX(object.getX() + (pairLeft - objectBox.left));
    // The text's left edge moves to just after the object and the gap.
    const float shift = pairLeft + objectWidth + price_text::kIconGap - (centre - textWidth / 2.0f);
    field.setX(field.getX() + shift);
    field.setPairShift(shift);
}

// ---- the price tag

namespace {

MovieClip* tagChild(MovieClip* tag, const char* name) {
    return tag != nullptr ? tag->findMovieClip(name) : nullptr;
}

// Shows the amount child and writes the text keeping the pair of icon and text centred.
void writeAmountChild(MovieClip* tag, const char* childName, const String& text) {
    MovieClip* child = tagChild(tag, childName);
    if (child == nullptr) {
        return;
    }
    // Made visible before the field is looked up, so a child without a text field still shows.
    child->setVisible(true);
    TextField* field = child->findTextField(price_tag::kText);
    if (field == nullptr) {
        return;
    }
    TextField::setTextKeepCentre(child->getChildByName(price_tag::kIcon), field, text);
}

} // namespace

String formatTagNumber(int amount) {
    return formatNumber(amount, languageGroupsDigits());
}

// Meant to run before the functions that fill a tag: each of them makes its own child visible
// again, and calling this afterwards would hide what they wrote.
DisplayObject* resetHighlightChildren(MovieClip* tag) {
    if (tag == nullptr) {
        return nullptr;
    }
    DisplayObject* child = nullptr;
    for (const char* name : price_tag::kHighlightChildren) {
        child = tag->getChildByName(name);
        if (child != nullptr) {
            child->setVisible(false);
        }
    }
    return child;
}

void setAmountText(MovieClip* tag, int amount, const String& templateKey) {
    String text = formatTagNumber(amount);
    if (!templateKey.isEmpty()) {
        const String* pattern = localize(templateKey);
        // A key without a translation serves as its own pattern. The pattern is copied, so the
        // localized string stays unchanged: "from <VALUE>" with 50 gives "from 50".
        String filled = pattern != nullptr ? *pattern : templateKey;
        text = filled.replace(String(price_tag::kAmountPlaceholder), text);
    }
    writeAmountChild(tag, price_tag::kMainAmount, text);
}

void setPriceKind1Text(MovieClip* tag, int amount) {
    writeAmountChild(tag, price_tag::kKind1Amount, formatTagNumber(amount));
}

void setPriceKind3Text(MovieClip* tag, int amount) {
    writeAmountChild(tag, price_tag::kKind3Amount, formatTagNumber(amount));
}

void setPriceKind5Text(MovieClip* tag, int amount) {
    writeAmountChild(tag, price_tag::kKind5Amount, String::valueOf(amount));
}

void setDiscountedPriceText(MovieClip* tag, int price, int regularPrice) {
    MovieClip* child = tagChild(tag, price_tag::kDiscounted);
    if (child == nullptr) {
        return;
    }
    writeAmountChild(tag, price_tag::kDiscounted, formatTagNumber(price));
    // Looked up inside the discounted child, not in the tag. Without it the new price still shows,
    // just with no regular price beside it.
    if (MovieClip* struck = child->findMovieClip(price_tag::kStruckOut)) {
        struck->setVisible(true);
        struck->setTextFieldText(price_tag::kText, formatTagNumber(regularPrice));
    }
}

TextField* showTagLabel(MovieClip* tag, const char* childName, const String& text) {
    MovieClip* child = tagChild(tag, childName);
    if (child == nullptr) {
        return nullptr;
    }
    // The label becomes visible even when it has no text field, so a null result does not prove
    // that nothing was shown.
    child->setVisible(true);
    TextField* field = child->findTextField(price_tag::kText);
    if (field != nullptr) {
        field->setText(text);
    }
    return field;
}

} // namespace ql
