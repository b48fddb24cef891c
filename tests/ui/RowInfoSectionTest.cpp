/*
 * Checks two small widgets: a section that names its row and lists entries in a vertical scroll
 * view, and a row whose hidden marker is placed from the measured width of its first text.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ui/MovieClip.h"
#include "ui/RowInfoSection.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

TEST(RowInfoSection, NamesItsRowAndScrollsItsEntriesVertically) {
    Sprite parent;
    {
        // The section lives in an inner scope so that its destructor runs while the parent is
        // still alive and can be inspected afterwards.
        RowInfoSection section(String("Arena of Ash"), {String("one"), String("two"), String("three")}, parent);
        ASSERT_NE(section.clip(), nullptr);
        EXPECT_EQ(section.clip()->getParent(), &parent);
        EXPECT_STREQ(section.lineText().c_str(), "This is Arena of Ash.");
        ASSERT_NE(section.scrollView(), nullptr);
        EXPECT_FALSE(section.scrollView()->getScrollX());
        EXPECT_TRUE(section.scrollView()->getScrollY());
        EXPECT_EQ(section.scrollView()->getExtraOption(), 1);
        EXPECT_EQ(section.entryCount(), 3);
        EXPECT_EQ(section.scrollView()->content().getNumChildren(), 3);
    }
    EXPECT_EQ(parent.getNumChildren(), 0); // the section takes its clip away when it goes
}

TEST(CentredMarkerRow, TheMarkerStandsHiddenUnderTheMiddleOfTheFirstText) {
    CentredMarkerRow row(String("Bravo"), String("12"));
    ASSERT_NE(row.getClip(), nullptr);
    ASSERT_NE(row.marker(), nullptr);
    const TextField* first = row.getClip()->findTextField(centred_marker_row::kFirstField);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->getText().c_str(), "Bravo");
    EXPECT_STREQ(row.getClip()->findTextField(centred_marker_row::kSecondField)->getText().c_str(), "12");
    EXPECT_FALSE(row.marker()->isVisible());
    EXPECT_FLOAT_EQ(row.madeX(), 0.0f);
    EXPECT_FLOAT_EQ(row.markerScale(), 1.0f);
    // The cast is needed because measureTextWidth is not const while the field was looked up
    // through a const pointer.
    const float width = const_cast<TextField*>(first)->measureTextWidth();
    // Half the width is rounded down to a whole unit: a text 37 units wide would put the marker at
    // 18, not 18.5.
    EXPECT_FLOAT_EQ(row.centredX(), std::floor(width * 0.5f));
    EXPECT_FLOAT_EQ(row.marker()->getX(), row.centredX());
}

} // namespace
} // namespace ql::test
