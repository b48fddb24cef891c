#include <gtest/gtest.h>

#include "FixtureFontFile.h"
#include "text/Font.h"
#include "ui/TextField.h"
#include "ui/TextFitter.h"

// The fixture font at 20 px: 'A' advances 12.

namespace ql::test {
namespace {

TEST(TextFitterTest, EachNewTextFitsFromTheSizeAndPlaceTheFieldHadWhenBound) {
    FixtureFontFile fixture;
    ASSERT_NE(fixture.font(), nullptr);
    TextField field;
    field.setFont(fixture.font());
    field.setAutoFit(false);
    field.setBox({0, 0, 60, 30});
    field.setY(40.0f);
    TextFitter fitter(&field);
    EXPECT_EQ(fitter.keptFontSize(), 20);

    const struct {
        const char* text;
        int size;
    } steps[] = {
        {"AAAAAAAAAA", 10}, // 120 wide into 60
        {"AAAAA", 20},      // a short text grows back to the kept size, not beyond
        {"AAAAAAAAAAAAAAAAAAAA", 5},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.text);
        field.setY(90.0f); // something moved the line: the fitter puts it back
        fitter.setText(String(step.text));
        EXPECT_EQ(field.getText(), String(step.text));
        EXPECT_EQ(field.getFontSize(), step.size);
        EXPECT_EQ(field.getY(), 40.0f);
    }
    // The text already shown: nothing is fitted again.
    const int32_t fits = fitter.fits();
    fitter.setText(String("AAAAAAAAAAAAAAAAAAAA"));
    EXPECT_EQ(fitter.fits(), fits);
    fitter.setNumber(42);
    EXPECT_EQ(field.getText(), String("42"));
    EXPECT_EQ(field.getFontSize(), 20);
}

TEST(TextFitterTest, WithoutAFieldNothingHappens) {
    TextFitter fitter(nullptr);
    fitter.setText(String("text"));
    fitter.setNumber(3);
    EXPECT_EQ(fitter.fits(), 0);
}

} // namespace
} // namespace ql::test
