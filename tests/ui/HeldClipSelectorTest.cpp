// The held-object holder, the widget made around a clip a screen already holds, and text metrics.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "FixtureFontFile.h"
#include "LogCapture.h"
#include "core/LocalizedText.h"
#include "text/Font.h"
#include "text/GlyphCache.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ClipWidget.h"
#include "ui/HeldClipSelector.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

// Sends the writer's bytes through ClipFile's own loader, so the tests run on a parsed file. The
// fixtures assert that the result is not null before using it.
std::shared_ptr<ClipFile> writeFile(ClipFileWriter& w, const char* name) {
    const auto bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(name)));
}

// A frame holding a three-frame dial, a two-frame dial, and a frame with nothing in it.
class HeldClipSelectorTest : public ::testing::Test {
protected:
    // Timeline 2 has three frames and timeline 3 has two. "frame" holds the three-frame one as its
    // child, while "dial2" is exported on its own to serve as a replacement. "empty" has a frame
    // but no child, for the case with nothing to hold.
    void SetUp() override {
        ClipFileWriter w;
        w.addShape(1, {{0, 0, 10, 10, 255, 255, 255, 255}});
        w.addTimeline(2, {{1, "face"}}, 3);
        w.addTimeline(3, {{1, "face"}}, 2);
        w.addTimeline(4, {{2, "dial"}});
        w.addTimeline(5, {});
        w.addExport("dial3", 2);
        w.addExport("dial2", 3);
        w.addExport("frame", 4);
        w.addExport("empty", 5);
        file = writeFile(w, "held.qc");
        ASSERT_NE(file, nullptr);
    }
    std::shared_ptr<ClipFile> file;
};

TEST_F(HeldClipSelectorTest, SelectShowsTheEntryOnTheHeldClipAndRefusesOutsideTheEntries) {
    HeldClipSelector holder(file->instantiateExport("frame"));
    ASSERT_NE(holder.heldClip(), nullptr);
    EXPECT_EQ(holder.frame()->getParent(), &holder);
    // Four entries on a three-frame clip: the number of entries, not of frames, decides which
    // indexes select accepts.
    for (const char* entry : {"red", "green", "blue", "gold"}) {
        holder.addEntry(String(entry));
    }
    struct Case {
        int index;
        bool selected;
        int current;
        int frame;
    };
    // Frames count from 0. Index 3 is a valid entry, so it becomes current, but the clip stops at
    // its last frame, 2. The rows share one holder and their order matters: -1 and 4 are refused
    // and must leave the 3 and 2 of the row before them.
    const Case cases[] = {{2, true, 2, 2}, {3, true, 3, 2} /* past the clip's frames: its last */, {-1, false, 3, 2},
                          {4, false, 3, 2}, {0, true, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(holder.select(c.index), c.selected);
        EXPECT_EQ(holder.current(), c.current);
        EXPECT_EQ(holder.heldClip()->getCurrentFrame(), c.frame);
    }
}

TEST_F(HeldClipSelectorTest, ReplacingTheHeldClipKeepsItsPlaceAndShowsTheCurrentEntryAgain) {
    HeldClipSelector holder(file->instantiateExport("frame"));
    holder.addEntry(String("a"));
    holder.addEntry(String("b"));
    holder.addEntry(String("c"));
    ASSERT_TRUE(holder.select(2));
    // A place away from the origin, so that the replacement can be seen to take it over and not
    // start at 0, 0.
    holder.held()->setPosition(7.0f, 9.0f);

    auto dial = file->instantiateExport("dial2");
    // The raw pointer is taken before the move, which leaves dial empty; the object lives on under
    // its new owner and can still be compared.
    MovieClip* placed = dial.get();
    ASSERT_TRUE(replaceHeldClip(holder, std::move(dial)));
    EXPECT_EQ(holder.held(), placed);
    EXPECT_EQ(holder.heldClip(), placed);
    // The new clip sits in the very slot the old one had, so it is a replacement and not an extra
    // child.
    EXPECT_EQ(holder.frame()->getInstance(0), placed);
    EXPECT_EQ(placed->getParent(), holder.frame());
    EXPECT_FLOAT_EQ(placed->getX(), 7.0f);
    EXPECT_FLOAT_EQ(placed->getY(), 9.0f);
    EXPECT_TRUE(placed->isInteractive());
    EXPECT_EQ(placed->getCurrentFrame(), 1); // entry 2 on a two-frame clip: its last frame
    EXPECT_EQ(holder.current(), 2);

    // An object that is not a clip is held too; there is then no held clip.
    auto swatch = std::make_unique<Shape>();
    Shape* shown = swatch.get();
    ASSERT_TRUE(replaceHeldClip(holder, std::move(swatch)));
    EXPECT_EQ(holder.held(), shown);
    EXPECT_EQ(holder.heldClip(), nullptr);
    // Without a clip there is no frame to show, but selecting a valid entry still succeeds.
    EXPECT_TRUE(holder.select(1));
}

TEST_F(HeldClipSelectorTest, NothingToHoldOrNoPlaceLeavesTheHolderAsItWas) {
    HeldClipSelector holder(file->instantiateExport("frame"));
    DisplayObject* before = holder.held();
    // Each refusal has to return false and log exactly one error. Here the holder has a place but
    // is given nothing, so the old clip must stay both held and in its slot.
    EXPECT_EQ(errorsDuring([&] { EXPECT_FALSE(replaceHeldClip(holder, nullptr)); }), 1);
    EXPECT_EQ(holder.held(), before);
    EXPECT_EQ(holder.frame()->getInstance(0), before);

    HeldClipSelector empty(file->instantiateExport("empty"));
    EXPECT_EQ(empty.held(), nullptr);
    // The opposite case: there is a clip to place, but the frame has no child whose slot it could
    // take. It is not appended either, as the instance count of 0 shows.
    EXPECT_EQ(errorsDuring([&] { EXPECT_FALSE(replaceHeldClip(empty, file->instantiateExport("dial2"))); }), 1);
    EXPECT_EQ(empty.held(), nullptr);
    EXPECT_EQ(empty.frame()->getInstanceCount(), 0);

    // Without even a frame the call must still return false with one error.
    HeldClipSelector none(nullptr);
    EXPECT_EQ(errorsDuring([&] { EXPECT_FALSE(replaceHeldClip(none, std::make_unique<Shape>())); }), 1);
}

// A one-language text table in memory.
class Texts : public ITextTable {
public:
    // find hands out the address of a String in this map as an opaque row, and getUnescapedString
    // casts it back, so it may only be given rows that came from find. A std::map keeps its
    // elements in place when others are added, so those addresses stay good. An unknown key gives
    // an empty Lookup, and the language index is ignored.
    std::map<std::string, String> texts;
    int getLoadedCount() const override { return 1; }
    int findLanguageIndex(const String&) const override { return 0; }
    Lookup find(std::string_view key, int) override {
        auto it = texts.find(std::string(key));
        return it == texts.end() ? Lookup{} : Lookup{&it->second, 1};
    }
    const String& getUnescapedString(void* row, int) override { return *static_cast<String*>(row); }
};

class SetupTextAndWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        texts.texts["TID_CAPTION"] = String("Daily chest");
        texts.texts["TID_BADGE_TITLE"] = String("Ready");
        texts.texts["TID_BADGE_TEXT"] = String("Open it now");
        // The text table is a process-wide pointer, so the old one must be read before this one is
        // set.
        saved = getTextTable();
        setTextTable(&texts);
        setCurrentLanguageIndex(0);
        makePart();
    }
    // Puts the old table back before the fixture, and texts with it, is destroyed; otherwise the
    // global pointer would be left dangling.
    void TearDown() override { setTextTable(saved); }

    // A part: a caption and a group holding a badge clip (a title, a text and a face).
    void makePart() {
        // Field 2 is placed three times, as title, text and caption, each starting as "?", so a
        // field that was never set can be told from one that was. The badge lies one level down,
        // inside "group". Calling this again replaces both the file and the part.
        ClipFileWriter w;
        w.addShape(1, {{0, 0, 40, 20, 90, 90, 200, 255}});
        w.addTextField(2, String("?"));
        w.addTimeline(3, {{1, "face"}, {2, "title"}, {2, "text"}});
        w.addTimeline(4, {{3, "badge"}});
        w.addTimeline(5, {{2, "caption"}, {4, "group"}});
        w.addExport("part", 5);
        file = writeFile(w, "part.qc");
        ASSERT_NE(file, nullptr);
        part = file->instantiateExport("part");
        ASSERT_NE(part, nullptr);
    }

    Texts texts;
    ITextTable* saved = nullptr;
    std::shared_ptr<ClipFile> file;
    std::unique_ptr<MovieClip> part;
};

TEST_F(SetupTextAndWidgetTest, TheBadgeBecomesAWidgetInItsPlaceShowingTwoLocalizedTexts) {
    MovieClip* group = part->findMovieClip("group");
    // The badge is a grandchild of the part, so it is searched for among all descendants. The cast
    // holds because "badge" is a timeline in makePart.
    auto* badge = static_cast<MovieClip*>(part->findDescendantByName(String("badge")));
    ASSERT_NE(badge, nullptr);
    // Hidden and moved first, so the checks below can tell that the call shows the badge again and
    // carries its place over: 12, 4 goes to the widget and the badge inside goes back to 0, so the
    // offset is not applied twice.
    badge->setVisible(false);
    badge->setPosition(12.0f, 4.0f);
    TextField* caption = part->findTextField("caption");
    caption->setVisible(false);

    ClipWidget* widget = setupTextAndWidget(*part, "badge", "caption", String("TID_CAPTION"),
                                            String("TID_BADGE_TITLE"), String("TID_BADGE_TEXT"));
    ASSERT_NE(widget, nullptr);
    EXPECT_STREQ(caption->getText().c_str(), "Daily chest");
    EXPECT_TRUE(caption->isVisible());
    // The widget took the badge's place in its group; the badge is the widget's clip, at identity.
    EXPECT_EQ(widget->getParent(), group);
    // The widget answers to the badge's old name in the group, so a lookup by name now finds the
    // widget in place of the clip.
    EXPECT_EQ(group->getChildByName("badge"), widget);
    EXPECT_FLOAT_EQ(widget->getX(), 12.0f);
    EXPECT_FLOAT_EQ(widget->getY(), 4.0f);
    EXPECT_EQ(widget->getClip(), badge);
    EXPECT_EQ(badge->getParent(), widget);
    EXPECT_FLOAT_EQ(badge->getX(), 0.0f);
    EXPECT_TRUE(badge->isVisible());
    EXPECT_TRUE(badge->isInteractive());
    EXPECT_TRUE(widget->isInteractive());
    EXPECT_STREQ(badge->findTextField("title")->getText().c_str(), "Ready");
    EXPECT_STREQ(badge->findTextField("text")->getText().c_str(), "Open it now");
    EXPECT_STREQ(widget->getExportName().c_str(), "badge");
}

TEST_F(SetupTextAndWidgetTest, MissingNamesAreLoggedAndAMissingClipGivesNull) {
    struct Case {
        const char* clip;
        const char* text;
        bool widget;
        const char* caption;
        int logged;
    };
    // The text and the clip are handled independently: a missing one costs one log line and does
    // not stop the other. With both names null there are two lines, no widget, and the caption
    // keeps its "?".
    const Case cases[] = {
        {"badge", "nothing", true, "?", 1},              // no such text field: the widget is still made
        {"nothing", "caption", false, "Daily chest", 1}, // no such clip: the text is still set
        {"caption", "caption", false, "Daily chest", 1}, // a text field is not a clip
        {nullptr, nullptr, false, "?", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip != nullptr ? c.clip : "(null)");
        // A fresh part for each case, since the call changes it. Otherwise "Daily chest" from an
        // earlier row would still be there when the last row expects "?".
        makePart();
        ClipWidget* widget = nullptr;
        const int logsBefore = getDebugLogCount();
        // Missing names go to the debug log and not to the error log, so the errors must stay at 0
        // while the debug count rises by the expected number.
        EXPECT_EQ(errorsDuring([&] {
                      widget = setupTextAndWidget(*part, c.clip, c.text, String("TID_CAPTION"), String("TID_BADGE_TITLE"),
                                                  String("TID_BADGE_TEXT"));
                  }),
                  0);
        EXPECT_EQ(getDebugLogCount() - logsBefore, c.logged);
        EXPECT_EQ(widget != nullptr, c.widget);
        EXPECT_STREQ(part->findTextField("caption")->getText().c_str(), c.caption);
    }
}

TEST(TextModelMetrics, WidthAndLinesOfTheFieldsText) {
    FixtureFontFile fixture;
    ASSERT_NE(fixture.font(), nullptr);
    struct Case {
        const char* text;
        bool font;
        bool multiline;
        float boxWidth;
        float width; // < 0: at most the box
        int lines;
    };
    // An "A" of the fixture font is 12 wide, so "AA" is 24. With two lines the wider one counts:
    // "AAA" gives 36. In a box of 40, two words need at least 48, so each word gets its own line,
    // three in all.
    const Case cases[] = {
        {"AA", true, false, 200, 24, 1},
        {"AA\nAAA", true, true, 200, 36, 2},
        {"AA AA AA", true, true, 40, -1, 3}, // wrapped at the box
        {"", true, true, 200, 0, 1},         // no text: nothing to measure
        {"AA", false, false, 200, 0, 1},     // no font
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextField field;
        field.setFont(c.font ? fixture.font() : nullptr);
        field.setAutoFit(false);
        field.setBox({0, 0, c.boxWidth, 200});
        field.setMultiline(c.multiline);
        field.setText(String(c.text));
        TextModelMetrics metrics;
        // Values no case expects, so a result left unwritten shows up, above all for the empty
        // text and the missing font, which must give width 0 and one line.
        metrics.width = 99.0f;
        metrics.lines = 9;
        refreshModelMetrics(field, metrics);
        if (c.width >= 0) {
            EXPECT_NEAR(metrics.width, c.width, 0.5f);
        } else {
            EXPECT_GT(metrics.width, 0.0f);
            EXPECT_LE(metrics.width, c.boxWidth);
        }
        EXPECT_EQ(metrics.lines, c.lines);
    }
}

TEST(TextModelMetrics, FollowingAFieldMeasuresOnlyWhenItsTextChanged) {
    FixtureFontFile fixture;
    ASSERT_NE(fixture.font(), nullptr);
    TextField field;
    field.setFont(fixture.font());
    field.setAutoFit(false);
    field.setBox({0, 0, 200, 40});
    field.setText(String("A"));
    TextModelMetrics metrics;
    // The first call has nothing measured yet, so it measures and returns true. The second finds
    // the same text and returns false. "AAA" then gives 3 x 12 = 36, and measuredText holds what
    // the next call will compare with.
    EXPECT_TRUE(metrics.follow(field));
    EXPECT_NEAR(metrics.width, 12.0f, 0.5f);
    EXPECT_FALSE(metrics.follow(field));
    field.setText(String("AAA"));
    EXPECT_TRUE(metrics.follow(field));
    EXPECT_NEAR(metrics.width, 36.0f, 0.5f);
    EXPECT_STREQ(metrics.measuredText.c_str(), "AAA");
}

} // namespace
} // namespace ql::test
