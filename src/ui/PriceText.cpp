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

std::array<float, 4> argbToRgba(uint32_t argb) {
    return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
}

void setNumber(TextField& field, int value, bool grouped) {
    if (field.getShownNumber() == value) {
        return; // the number is shown already: no formatting, no relayout
    }
    field.setText(formatNumber(value, grouped && languageGroupsDigits()));
    field.setShownNumber(value);
}

void setPrice(TextField& field, int amount, uint32_t argb) {
    const IPlayerWallet* wallet = playerWallet();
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
    setPrice(field, amount, argb);
    if (iconName == nullptr) {
        return true;
    }
    Sprite* parent = field.getParent();
    DisplayObject* icon = parent != nullptr && parent->isMovieClip()
                              ? static_cast<MovieClip*>(parent)->getChildByName(iconName)
                              : nullptr;
    if (icon == nullptr) {
        return false;
    }
    // The icon ends a gap before the text's left edge (the text centred in its box); placed from the
    // text each time, so calling again never drifts.
    const QuadRect iconBox = icon->getBounds();
    const QuadRect& box = field.getBox();
    const float textWidth = std::min(measuredTextWidth(field), box.right - box.left) * field.getScaleX();
    const float centre = field.getX() + (box.left + box.right) / 2.0f * field.getScaleX();
    const float textLeft = centre - textWidth / 2.0f;
    icon->setX(icon->getX() + (textLeft - price_text::kIconGap - iconBox.right));
    return true;
}

} // namespace ql
