/*
 * Builds a small clip file in memory and searches what comes out of it by shown text and by child
 * name. ClipFileWriter makes the bytes, ClipFile reads them back, and its exports become live
 * clips: "button" clips sit inside widgets for the text search, while a "card" clip is searched by
 * name. Both searches fill a list the caller passes in and return how many they found, in the
 * order the tree is walked. The last test looks only at how the list of named pairs grows.
 */
#include "ui/TextSearch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ClipWidget.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {
namespace {

// A clip file with "button" (fields "label" and "caption") and "card" (a clip "inner" holding a field
// "inner_title", a shape "icon_big", a field "Title").
std::shared_ptr<ClipFile> textSearchFile() {
    // Shape and field ids are defined before the timelines that place them, and timeline 20 before
    // timeline 30, which nests it. Field 2 is "label" in one timeline and "inner_title" in
    // another: the name belongs to the placement, not to the field.
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 10, 10, 255, 255, 255, 255}});
    w.addTextField(2, String());
    w.addTextField(3, String());
    w.addTimeline(10, {{2, "label"}, {3, "caption"}});
    w.addTimeline(20, {{2, "inner_title"}});
    w.addTimeline(30, {{20, "inner"}, {1, "icon_big"}, {3, "Title"}});
    w.addExport("button", 10);
    w.addExport("card", 30);
    const auto bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("search.qc"));
}

// The clip has to be set before the fields can be reached through the widget. The file passed in
// must export "button" with both field names, as the lookups are dereferenced directly.
std::unique_ptr<ClipWidget> textSearchButton(const ClipFile& file, const char* label, const char* caption) {
    auto widget = std::make_unique<ClipWidget>();
    widget->setClip(file.instantiateExport("button"));
    widget->getClip()->findTextField("label")->setText(String(label));
    widget->getClip()->findTextField("caption")->setText(String(caption));
    return widget;
}

TEST(TextSearch, WidgetsAreFoundByTheirLabelInTreeOrderUnderEveryQueryKind) {
    auto file = textSearchFile();
    ASSERT_NE(file, nullptr);
    Sprite root;
    Sprite group;
    auto ok = textSearchButton(*file, "OK", "Confirm");
    auto okAll = textSearchButton(*file, "OK for all", "Confirm all");
    auto nested = textSearchButton(*file, "ok", "cancel");
    ClipWidget empty; // no clip: never a candidate, still searched inside
    Sprite plain;     // not a widget: searched inside only
    // The expected lists follow this order: ok, then okAll through group, then nested through the
    // widget without a clip.
    root.addChild(ok.get());
    root.addChild(&group);
    group.addChild(okAll.get());
    root.addChild(&empty);
    empty.addChild(nested.get());
    root.addChild(&plain);

    struct Case {
        const char* text;
        bool contains;
        bool caseSensitive;
        const char* field;
        std::vector<const ClipWidget*> expected;
    };
    const Case cases[] = {
        {"ok", false, false, "", {ok.get(), nested.get()}}, // letter case ignored: a button showing OK
        {"ok", false, true, "", {nested.get()}},
        {"OK", true, true, "", {ok.get(), okAll.get()}},
        {"for", true, false, "", {okAll.get()}},
        {"FOR", true, true, "", {}},
        {"confirm", true, false, "caption", {ok.get(), okAll.get()}},
        {"ok", false, false, "missing", {ok.get(), nested.get()}}, // no such field: the default label field
        {"nothing", true, false, "", {}},
    };
    for (const Case& c : cases) {
        std::vector<ClipWidget*> found;
        const int n = findSpritesByText(root, found, TextQuery{String(c.text), c.contains, c.caseSensitive, String(c.field)});
        EXPECT_EQ(n, static_cast<int>(c.expected.size())) << c.text << " in " << c.field;
        // The found pointers are copied into a vector of const pointers, because vectors of
        // different element types do not compare.
        EXPECT_EQ(std::vector<const ClipWidget*>(found.begin(), found.end()), c.expected) << c.text << " in " << c.field;
    }
    // Locals are destroyed in reverse order, so nested and okAll would go before the root they
    // hang under; the tree is taken apart while all of them are alive.
    empty.removeAllChildren();
    group.removeAllChildren();
    root.removeAllChildren();
}

TEST(TextSearch, NamedChildrenByPatternWithAndWithoutCaseAndRecursion) {
    auto file = textSearchFile();
    ASSERT_NE(file, nullptr);
    auto card = file->instantiateExport("card");
    ASSERT_NE(card, nullptr);
    auto names = [](const std::vector<NamedPair>& list) {
        std::vector<std::string> out;
        for (const NamedPair& pair : list) {
            out.push_back(pair.name->c_str());
        }
        return out;
    };
    struct Case {
        const char* pattern;
        bool recurse;
        bool exact;
        std::vector<std::string> expected;
    };
    // The exact flag only makes letter case count. A name still matches by containing the pattern,
    // so the empty pattern gives all three direct children even with exact set.
    const Case cases[] = {
        {"title", false, false, {"Title"}},
        {"title", true, false, {"inner_title", "Title"}}, // inside "inner" right after it is looked at
        {"title", false, true, {}},
        {"Title", true, true, {"inner_title", "Title"}}, // the inner search ignores letter case
        {"I", false, false, {"inner", "icon_big", "Title"}},
        {"", false, true, {"inner", "icon_big", "Title"}},
    };
    for (const Case& c : cases) {
        std::vector<NamedPair> found;
        EXPECT_EQ(findNamedChildren(*card, String(c.pattern), found, c.recurse, c.exact),
                  static_cast<int>(c.expected.size()));
        EXPECT_EQ(names(found), c.expected) << c.pattern;
        for (const NamedPair& pair : found) {
            EXPECT_NE(pair.object, nullptr);
        }
    }
    // An object without a name table gives nothing.
    Sprite plain;
    std::vector<NamedPair> none;
    EXPECT_EQ(findNamedChildren(plain, String(""), none, true, false), 0);
    EXPECT_TRUE(none.empty());
}

TEST(TextSearch, TheNamedPairListGrowsToFiveThenDoubles) {
    // Capacity is read after each append: the first makes room for 5, the sixth finds all 5 used
    // and doubles to 10, the eleventh doubles to 20.
    std::vector<NamedPair> list;
    std::vector<size_t> capacities;
    for (int i = 0; i < 11; ++i) {
        appendNamedPair(list, NamedPair{});
        capacities.push_back(list.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<size_t>{5, 5, 5, 5, 5, 10, 10, 10, 10, 10, 20}));
}

} // namespace
} // namespace ql
