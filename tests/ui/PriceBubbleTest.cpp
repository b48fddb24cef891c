#include <gtest/gtest.h>

#include "FixtureFontFile.h"
#include "LogCapture.h"
#include "render/device/null/NullContext.h"
#include "ui/Button.h"
#include "data/rows/Table01Data.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/CostBubbles.h"
#include "ui/MovieClip.h"
#include "ui/PriceText.h"
#include "ui/Stage.h"
#include "ui/TextField.h"
#include "ui/TouchDispatcher.h"

namespace ql::test {
namespace {

struct Wallet : IPlayerWallet {
    int64_t currency = 100;
    int64_t first = 30;
    int64_t second = 5;
    int64_t primaryCurrency() const override { return currency; }
    int64_t resourceAmount(int resource) const override { return resource == 1 ? first : resource == 2 ? second : 0; }
    int priceOfMissing(int resource, int missing) const override { return missing * (resource == 1 ? 2 : 10); }
};

struct WalletScope {
    Wallet wallet;
    WalletScope() { setPlayerWallet(&wallet); }
    ~WalletScope() { setPlayerWallet(nullptr); }
};

TEST(PriceText, PricesTurnRedWhenThePlayerCannotPay) {
    const std::array<float, 4> gold = argbToRgba(0xFFE0B040u);
    const std::array<float, 4> red = argbToRgba(price_text::kUnaffordable);
    struct Case {
        bool withWallet;
        int amount;
        const char* text;
        bool affordable;
    } cases[] = {
        {true, 50, "50", true},
        {true, 100, "100", true},
        {true, 1500, "1,500", false},
        {true, 0, price_text::kFreeKey, true}, // the free text (the key without a text table)
        {false, 1500, "1,500", true},          // without a wallet: its own colour
    };
    for (const Case& c : cases) {
        WalletScope scope;
        if (!c.withWallet) {
            setPlayerWallet(nullptr);
        }
        TextField field;
        setPrice(field, c.amount, 0xFFE0B040u);
        EXPECT_STREQ(field.getText().c_str(), c.text) << c.amount;
        EXPECT_EQ(field.getTextColour(), c.affordable ? gold : red) << c.amount;
    }
    WalletScope scope;
    TextField field;
    setResourcePrice(field, 1, 31, 0xFFFFFFFFu); // 30 held
    EXPECT_EQ(field.getTextColour(), red);
    setResourcePrice(field, 2, 5, 0xFFFFFFFFu);
    EXPECT_EQ(field.getTextColour(), argbToRgba(0xFFFFFFFFu));
    EXPECT_FALSE(setPriceWithIcon(field, 5, 0xFFFFFFFFu, "coin")); // no parent clip with a coin
    EXPECT_STREQ(field.getText().c_str(), "5");
}

// A price with its coin: the coin and the text stand side by side (the coin 4 left of the text), the pair
// centred where the text was; a second call keeps them there; a missing coin moves nothing.
TEST(PriceText, TheIconAndThePriceAreCentredTogetherWhereThePriceWas) {
    FixtureFontFile fixture;
    ASSERT_NE(fixture.font(), nullptr);
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 20, 20, 255, 255, 255, 255}});
    w.addTimeline(2, {{1, "coin"}});
    w.addExport("price_row", 2);
    const auto bytes = w.write();
    auto file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("price_row.qc"));
    ASSERT_NE(file, nullptr);
    auto row = file->instantiateExport("price_row");
    ASSERT_NE(row, nullptr);
    DisplayObject* coin = row->getChildByName("coin");
    ASSERT_NE(coin, nullptr);
    WalletScope scope;
    TextField field;
    field.setFont(fixture.font());
    field.setAutoFit(false);
    field.setBox({0, 0, 100, 20});
    row->addChild(&field);
    setPrice(field, 50, 0xFFFFFFFFu);
    const float textWidth = measuredTextWidth(field);
    ASSERT_GT(textWidth, 0.0f);
    // The pair 20 + 4 + text wide centred at 50; the text moves right by half the coin and the gap (12).
    const float coinX = 50.0f - (24.0f + textWidth) / 2.0f;
    for (int call = 0; call < 2; ++call) {
        EXPECT_TRUE(setPriceWithIcon(field, 50, 0xFFFFFFFFu, "coin")) << call;
        EXPECT_FLOAT_EQ(coin->getX(), coinX) << call;
        EXPECT_FLOAT_EQ(field.getX(), 12.0f) << call;
    }
    EXPECT_FLOAT_EQ(coin->getBounds().right + price_text::kIconGap, field.getX() + 50.0f - textWidth / 2.0f);
    EXPECT_FALSE(setPriceWithIcon(field, 60, 0xFFFFFFFFu, "gem"));
    EXPECT_STREQ(field.getText().c_str(), "60");
    EXPECT_FLOAT_EQ(field.getX(), 12.0f);
    EXPECT_FLOAT_EQ(coin->getX(), coinX);
    row->removeChild(&field);
}

// A price tag keeps the colour its field first had: an unaffordable price shows red, and the next
// affordable one its own colour again (not the red the field last had).
TEST(PriceText, APriceTagShowsEveryPriceInTheFieldsFirstColour) {
    ClipFileWriter w;
    w.addTextField(1, String(""));
    w.addTimeline(2, {{1, "cost"}});
    w.addExport("tag", 2);
    const auto bytes = w.write();
    auto file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("tag.qc"));
    ASSERT_NE(file, nullptr);
    auto clip = file->instantiateExport("tag");
    ASSERT_NE(clip, nullptr);
    TextField* cost = clip->findTextField("cost");
    ASSERT_NE(cost, nullptr);
    cost->setTextColour(argbToRgba(0xFF20C040u));
    WalletScope scope; // 100 held
    PriceTag tag(clip.get());
    struct Step {
        int amount;
        uint32_t shown;
    } steps[] = {{500, price_text::kUnaffordable}, {80, 0xFF20C040u}, {101, price_text::kUnaffordable}, {100, 0xFF20C040u}};
    for (const Step& step : steps) {
        EXPECT_TRUE(tag.setPrice("cost", step.amount, nullptr)) << step.amount;
        EXPECT_EQ(cost->getTextColour(), argbToRgba(step.shown)) << step.amount;
    }
    EXPECT_EQ(tag.colour(), 0xFF20C040u);
    EXPECT_FALSE(tag.setPrice("missing", 5, nullptr));
    EXPECT_FALSE(tag.setPrice("cost", 7, "coin")); // shown, but no icon to place
    EXPECT_STREQ(cost->getText().c_str(), "7");
}

// A field remembers the number it shows: the same number again is left alone (not even its grouping is
// redone), while any text set in between makes the next number format afresh.
TEST(PriceText, ANumberAlreadyShownIsNotFormattedAgain) {
    struct Step {
        const char* setText; // a text to set instead of a number (null: setNumber)
        int value;
        bool grouped;
        const char* shown;
    } steps[] = {
        {nullptr, 1500, true, "1,500"},
        {nullptr, 1500, false, "1,500"}, // the same number: nothing
        {nullptr, 1501, false, "1501"},
        {"1501", 0, false, "1501"},      // the same text, but the number is forgotten
        {nullptr, 1501, true, "1,501"},  // so it is formatted again
        {"other", 0, false, "other"},
        {nullptr, 1501, true, "1,501"},
    };
    TextField field;
    for (const Step& step : steps) {
        if (step.setText != nullptr) {
            field.setText(String(step.setText));
        } else {
            setNumber(field, step.value, step.grouped);
        }
        EXPECT_STREQ(field.getText().c_str(), step.shown) << step.value;
    }
}

// The current language decides whether shown numbers group their digits: a language without grouping
// writes every number plain, even where the widget asks for groups; with no language numbers are grouped.
TEST(PriceText, TheCurrentLanguageDecidesWhetherDigitsAreGrouped) {
    Table01Data grouping(nullptr);
    grouping.groupDigits = true;
    Table01Data plain(nullptr);
    plain.groupDigits = false;
    struct Case {
        Table01Data* language;
        bool grouped; // what the widget asks for
        const char* shown;
    } cases[] = {
        {nullptr, true, "1,234,567"}, {&grouping, true, "1,234,567"}, {&plain, true, "1234567"},
        {&grouping, false, "1234567"}, {&plain, false, "1234567"},
    };
    struct LanguageReset {
        ~LanguageReset() { setCurrentLanguage(nullptr); }
    } reset;
    for (const Case& c : cases) {
        setCurrentLanguage(c.language);
        TextField field;
        setNumber(field, 1234567, c.grouped);
        EXPECT_STREQ(field.getText().c_str(), c.shown) << (c.language == &plain) << c.grouped;
    }
}

TEST(CostBubbles, TheCostBubbleListsWhatIsMissingAndItsPrice) {
    WalletScope scope;
    Shape target;
    ShapeItem item;
    item.rect = {100, 200, 140, 240};
    target.setItems({item});
    struct Case {
        int kind, amount, second;
        int rows;
        int total;
        int errors;
    } cases[] = {
        {0, 100, 0, 2, 140, 0}, // 70 missing at 2 each
        {0, 20, 0, 2, 0, 0},    // nothing missing
        {2, 8, 0, 2, 30, 0},    // 3 of the second resource at 10
        {1, 42, 0, 1, 0, 0},    // the amount alone
        {3, 100, 8, 3, 170, 0}, // both resources: 140 + 30
        {3, 100, 0, 2, 140, 1},
        {9, 1, 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ResourceCostBubble> bubble;
        EXPECT_EQ(errorsDuring([&] { bubble = std::make_unique<ResourceCostBubble>(&target, c.kind, c.amount, c.second); }),
                  c.errors)
            << c.kind;
        EXPECT_EQ(bubble->getRowCount(), c.rows) << c.kind << " " << c.amount;
        EXPECT_EQ(bubble->getTotalPrice(), c.total) << c.kind << " " << c.amount;
        EXPECT_FLOAT_EQ(bubble->getX(), 120.0f); // above the target's top centre
        EXPECT_FLOAT_EQ(bubble->getY(), 200.0f);
        for (int i = 1; i < bubble->getRowCount(); ++i) {
            EXPECT_GT(bubble->rowAt(i)->getY(), bubble->rowAt(i - 1)->getY()); // stacked downwards
        }
    }
    ResourceCostBubble first(&target, 0, 100);
    EXPECT_STREQ(first.rowAt(0)->getText().c_str(), "TID_MISSING_RESOURCE_1 70");
}

TEST(CostBubbles, TheTextButtonBubblesButtonCallsBack) {
    std::shared_ptr<ql3dContext> device = createNullContext();
    BatchRenderer renderer{device};
    Stage stage;
    TouchDispatcher touches;
    touches.addReceiver(&stage);
    Shape target;
    ShapeItem item;
    item.rect = {100, 300, 140, 340};
    target.setItems({item});
    int pressed = 0;
    TextButtonBubble bubble(&target, String("Go"), [&] { ++pressed; }, 1, 1234);
    ASSERT_EQ(bubble.getRowCount(), 2);
    EXPECT_STREQ(bubble.rowAt(1)->getText().c_str(), "1,234");
    ASSERT_NE(bubble.button(), nullptr);
    bubble.open();
    stage.root().addChild(&bubble);
    auto frame = [&] {
        renderer.beginFrame(512, 512);
        stage.drawFrame(renderer, 512, 512, 0.1f);
        renderer.endFrame();
    };
    bubble.update(0.5f);
    frame();
    const QuadRect face = bubble.button()->getStageBounds();
    const float x = (face.left + face.right) / 2.0f;
    const float y = (face.top + face.bottom) / 2.0f;
    touches.touchBegan(1, x, y);
    touches.touchEnded(1, x, y);
    EXPECT_EQ(pressed, 1);
    EXPECT_LT(face.bottom, 300.0f); // the bubble sits above its target
    touches.removeReceiver(&stage);
    stage.root().removeAllChildren();

    std::unique_ptr<TextButtonBubble> odd;
    EXPECT_EQ(errorsDuring([&] { odd = std::make_unique<TextButtonBubble>(&target, String(), nullptr, 7, 1); }), 1);
    EXPECT_STREQ(odd->rowAt(1)->getText().c_str(), "");
}

TEST(TooltipBubble, TheOpenProgressScalesThroughTheCurveAndFadesTheBody) {
    struct Case {
        float dt;
        float scale;
    };
    // Linear curve: the scale is the progress (6 per second, held at 1 while opening).
    const Case cases[] = {{0.05f, 0.3f}, {0.05f, 0.6f}, {0.1f, 1.0f}, {0.5f, 1.0f}};
    TooltipBubble bubble(0, false, -1, 0, 0);
    bubble.setScaleCurve(&easing(EasingKind::Linear), 0);
    for (const Case& c : cases) {
        bubble.update(c.dt);
        EXPECT_NEAR(bubble.getScaleX(), c.scale, 1e-4f);
        EXPECT_NEAR(bubble.getScaleY(), c.scale, 1e-4f);
    }
    TooltipBubble plain(0, false, -1, 0, 0);
    plain.setScale(0.5f);
    plain.update(0.05f);
    EXPECT_FLOAT_EQ(plain.getScaleX(), 0.5f); // without a curve the scale stays
}

TEST(CostBubbles, TheContentWidthReachesTheEndOfItsLongestText) {
    TooltipBubble bubble(0, false, -1, 0, 0);
    EXPECT_FLOAT_EQ(bubble.measureContentWidth(), 0.0f);
    Shape panel;
    ShapeItem item;
    item.rect = {0, 0, 50, 20};
    panel.setItems({item});
    bubble.content().addChild(&panel);
    EXPECT_FLOAT_EQ(bubble.measureContentWidth(), 50.0f);
    // A field without a font measures no text: its box does not widen the content.
    TextField field;
    field.setBox({0, 0, 200, 20});
    field.setText(String("a long text"));
    field.setPosition(30, 0);
    Sprite inner;
    inner.addChild(&field);
    bubble.content().addChild(&inner);
    EXPECT_FLOAT_EQ(bubble.measureContentWidth(), 50.0f);
    bubble.content().removeAllChildren();
    inner.removeAllChildren();
}

} // namespace
} // namespace ql::test
