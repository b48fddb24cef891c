#include <gtest/gtest.h>

#include "assets/AssetDescriptor.h"

namespace ql::test {
namespace {

TEST(DescriptorItemTest, ItemsOnGoodAndBrokenTexts) {
    const struct {
        const char* text;
        int kind;
        const char* argument;
        float number;
    } cases[] = {
        {"scale(hero,1.5)", 1, "hero", 1.5f},
        {" tint ( red , 0.25 ) ", 2, "red", 0.25f},         // spaces are dropped
        {"frame(idle)", 0, "idle", 0.0f},                    // no separator: the list is both fields
        {"frame(7)", 0, "7", 7.0f},
        {"frame(,3)", 0, ",3", 3.0f},                        // a separator first does not end field 0
        {"offset(a,b,2)", 4, "a", 0.0f},                     // field 1 is "b"
        {"sound(ping,2", 5, "ping", 2.0f},                   // no terminator: to the end
        {"frame(a)(b,2)", 0, "a", 0.0f},                     // the first terminator ends the list
        {"Scale(hero,1)", 3, "", 0.0f},                      // case-sensitive
        {"glow(hero,1)", 3, "", 0.0f},                       // not a kind
        {"scale", 3, "", 0.0f},                              // no kind separator: empty kind name
        {"(hero,1)", 3, "", 0.0f},
        {"", 3, "", 0.0f},
        {"layer(b\xc3\xa4r,4)", 6, "b\xc3\xa4r", 4.0f},   // UTF-8 characters
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const DescriptorItem item = parseDescriptorItem(String(c.text));
        EXPECT_EQ(item.kind, c.kind);
        EXPECT_EQ(item.argument, String(c.argument));
        EXPECT_FLOAT_EQ(item.number, c.number);
    }
}

TEST(DescriptorItemTest, FieldsAndKindsByIndex) {
    const struct {
        const char* text;
        int n;
        const char* field;
    } cases[] = {{"a,b,c", 0, "a"}, {"a,b,c", 2, "c"}, {"a,b,c", 5, "c"}, {"abc", 1, "abc"}, {"", 0, ""}, {"a,", 1, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " " << c.n);
        EXPECT_EQ(descriptorField(String(c.text), c.n), String(c.field));
    }
    EXPECT_FLOAT_EQ(descriptorNumberField(String("x,-2.5e1"), 1), -25.0f);
    EXPECT_EQ(findKindIndex(String("tint")), 2);
    EXPECT_EQ(findKindIndex(String("")), DescriptorItem::kUnknownKind);

    // A descriptor's items come after its name.
    const std::vector<DescriptorItem> items = parseDescriptorItems(String("hero;scale(body,2);bogus(x);tint(red,1)"));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].kind, 1);
    EXPECT_EQ(items[1].kind, DescriptorItem::kUnknownKind);
    EXPECT_EQ(items[2].argument, String("red"));
    EXPECT_TRUE(parseDescriptorItems(String("hero")).empty());
}

TEST(DescriptorItemTest, DescriptorsSplitIntoNameAndItems) {
    const struct {
        const char* text;
        const char* name;
        size_t items;
        float scale; // numberOf the scale kind, 1 when absent
    } cases[] = {
        {"models/a.qlm", "models/a.qlm", 0, 1.0f},                 // a plain name stays whole
        {"models/a.qlm:body,hat", "models/a.qlm:body,hat", 0, 1.0f}, // other separators are the name's
        {"models/a.qlm;scale(,2)", "models/a.qlm", 1, 2.0f},
        {"a;scale(,2);tint(red,1);scale(x,3)", "a", 3, 3.0f},     // the last of a kind holds
        {"a;;", "a", 2, 1.0f},                                     // empty items are empty records
        {";scale(,2)", "", 1, 2.0f},
        {"", "", 0, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const AssetDescriptor descriptor = splitAssetDescriptor(String(c.text));
        EXPECT_EQ(descriptor.name, String(c.name));
        EXPECT_EQ(descriptor.items.size(), c.items);
        EXPECT_FLOAT_EQ(descriptor.numberOf(DescriptorItem::kScaleKind, 1.0f), c.scale);
    }
}

} // namespace
} // namespace ql::test
