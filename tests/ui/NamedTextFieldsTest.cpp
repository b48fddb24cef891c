/*
 * Checks which text fields of a clip the fitting function counts and which single field the
 * placement reader takes its numbers from. The clip is built in memory, from writer to bytes to a
 * parsed file, and then handed to a widget that both functions work on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ClipWidget.h"
#include "ui/MovieClip.h"
#include "ui/NamedTextFields.h"
#include "ui/TextField.h"

namespace ql::test::named_text_fields_test {
namespace {

// "card": text fields "other", "text", "amount", "title", "value" in that display order.
std::unique_ptr<ClipFile> cardFile() {
    ClipFileWriter w;
    w.addTextField(1, "");
    // All five children share text field 1 and differ only in their names, so the names alone
    // decide the results.
    w.addTimeline(2, {{1, "other"}, {1, "text"}, {1, "amount"}, {1, "title"}, {1, "value"}});
    w.addExport("card", 2);
    const std::vector<uint8_t> bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("card.qc"));
}

TEST(NamedTextFields, OnlyTheFieldsOfTheFixedNamesAreFittedAndRead) {
    std::unique_ptr<ClipFile> file = cardFile();
    ASSERT_NE(file, nullptr);
    ClipWidget widget;
    NamedTextFieldPlacement placement;
    EXPECT_EQ(fitNamedTextFields(widget), 0); // no clip
    EXPECT_FALSE(readNamedTextFieldPlacement(widget, placement));

    widget.setClip(file->instantiateExport("card"));
    MovieClip* clip = widget.getClip();
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->getNumChildren(), 5);
    EXPECT_EQ(fitNamedTextFields(widget), 2); // "text" and "title"

    // "amount" comes first in display order, so it gives the values.
    TextField* amount = clip->findTextField("amount");
    TextField* value = clip->findTextField("value");
    ASSERT_NE(amount, nullptr);
    ASSERT_NE(value, nullptr);
    // The two candidates get different scales, so the 0.5 read back proves that "amount" was used;
    // a reader that took "value" would return 2.
    amount->setScaleX(0.5f);
    value->setScaleX(2.0f);
    ASSERT_TRUE(readNamedTextFieldPlacement(widget, placement));
    EXPECT_FLOAT_EQ(placement.scale, 0.5f);
    EXPECT_FLOAT_EQ(placement.layoutScale, amount->getLayoutScale());
}

} // namespace
} // namespace ql::test::named_text_fields_test
