/*
 * Checks a label that joins a caption with a text or with numbers, and the screen helpers that
 * work on a widget's clip: showing or hiding the paired instances, telling double kinds and
 * putting a toggle on a named child. Each test builds its own widgets. A bare ClipWidget serves as
 * the case in which the helpers find nothing to work on.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/Log.h"
#include "ui/CheckButton.h"
#include "ui/InfoLabelWidget.h"
#include "ui/MovieClip.h"
#include "ui/ScreenWidgetHelpers.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

TEST(InfoLabelWidget, ShowsTheCaptionWithTheTextOrTheValues) {
    struct Case {
        std::unique_ptr<InfoLabelWidget> label;
        const char* want;
    };
    // The second number is shown only when it is not zero. Its plus sign is fixed text, so -5 with
    // -1 reads "-5 (+-1)". An empty text still leaves the colon and the space.
    Case cases[] = {
        {std::make_unique<InfoLabelWidget>(String("Jars"), String("full")), "Jars: full"},
        {std::make_unique<InfoLabelWidget>(String("Jars"), String()), "Jars: "},
        {std::make_unique<InfoLabelWidget>(String("Jars"), 12, 0), "Jars: 12"},
        {std::make_unique<InfoLabelWidget>(String("Jars"), 12, 3), "Jars: 12 (+3)"},
        {std::make_unique<InfoLabelWidget>(String("Coins"), -5, -1), "Coins: -5 (+-1)"},
        {std::make_unique<InfoLabelWidget>(String("%s%n"), 7, 0), "%s%n: 7"}, // the caption is not a pattern
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(c.label->text(), String(c.want));
        ASSERT_NE(c.label->getClip(), nullptr);
        const TextField* field = c.label->getClip()->findTextField(InfoLabelWidget::kTextField);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->getText(), String(c.want));
    }
}

TEST(InfoLabelWidget, PairedInstancesAndDoubleKinds) {
    InfoLabelWidget label(String("Jars"), 1, 0);
    for (bool visible : {false, true}) {
        EXPECT_EQ(setTwoInstancesVisible(label, visible), 2);
        for (const char* name : screen_helpers::kPairNames) {
            EXPECT_EQ(label.getClip()->getChildByName(name)->isVisible(), visible) << name;
        }
        // This child is not one of the pair, so it must stay visible on the pass that hides both.
        EXPECT_TRUE(label.getClip()->getChildByName("bg")->isVisible());
    }
    ClipWidget empty;
    EXPECT_EQ(setTwoInstancesVisible(empty, true), 0);

    struct Kind {
        int kind;
        bool twice;
    };
    // 13 and 16 pin the two ends of the range, and -14 shows that the sign counts.
    for (const Kind k : {Kind{13, false}, Kind{14, true}, Kind{15, true}, Kind{16, false}, Kind{-14, false}}) {
        EXPECT_EQ(isDoubleKind(k.kind), k.twice) << k.kind;
    }
}

TEST(InfoLabelWidget, ToggleOnAPairedInstanceReportsToTheWidget) {
    InfoLabelWidget label(String("Jars"), 1, 0);
    ToggleWidget* toggle = createToggleOnChild(label, String(screen_helpers::kPairNames[1]));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(label.getClip()->getChildByName(screen_helpers::kPairNames[1]), toggle);

    // The error count keeps running across calls, so the two failures below are measured against
    // its value here.
    const int errors = getErrorCount();
    EXPECT_EQ(createToggleOnChild(label, String("missing")), nullptr);
    ClipWidget empty;
    EXPECT_EQ(createToggleOnChild(empty, String("any")), nullptr);
    EXPECT_EQ(getErrorCount(), errors + 2);
}

} // namespace
} // namespace ql::test
