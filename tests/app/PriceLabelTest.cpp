/*
 * Checks which of a product's two price texts a label gets: the localized one, or the one with the
 * currency code when the given font cannot display the first. A font that refuses one chosen
 * character drives the choice.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/SpendingWarningPopup.h"
#include "text/Font.h"

namespace ql::test {
namespace {

// A font that lacks one character.
class FontWithout final : public Font {
public:
    explicit FontWithout(std::string missing) : Font(nullptr, String("test"), 0, 12.0f), missing_(std::move(missing)) {}
    // Compares UTF-8 bytes, so the euro sign is looked for as its whole three-byte sequence.
    bool canDisplay(const String& text) const override { return text.view().find(missing_) == std::string_view::npos; }

private:
    std::string missing_;
};

TEST(PriceLabelTest, TheLocalizedPriceUnlessTheFontCannotShowIt) {
    BillingProduct product;
    product.localizedPrice = "4,99 \xE2\x82\xAC"; // euro sign
    product.priceWithCurrencyCode = "4,99 EUR";
    const FontWithout noEuro("\xE2\x82\xAC");
    const FontWithout noPound("\xC2\xA3");
    struct Case {
        const Font* font;
        const char* shown;
    };
    // Without a font there is nothing to ask, so the localized price stands.
    const Case cases[] = {{nullptr, "4,99 \xE2\x82\xAC"}, {&noPound, "4,99 \xE2\x82\xAC"}, {&noEuro, "4,99 EUR"}};
    for (const Case& c : cases) {
        EXPECT_EQ(priceLabelText(product, c.font).view(), c.shown);
    }
    BillingProduct unknown; // an unknown product shows nothing either way
    EXPECT_TRUE(priceLabelText(unknown, &noEuro).isEmpty());
}

} // namespace
} // namespace ql::test
