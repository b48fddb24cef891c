/*
 * Exercises the code entry widget, a blend layer, path markers, a toggle row and the category grid
 * layout, mostly through tables that pair an input with the result expected of it. The code entry
 * tests drive one chain: the edit button brings up the entry, text goes into its view, and a press
 * of the submit button or a newline hands the code to a sender function. The sender's return value
 * decides whether the widget then waits for a reply or takes the code again. Presses are passed
 * straight to the widgets' handlers, so no stage or touch dispatcher takes part, and each table
 * case that needs an object builds a fresh one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"
#include "ui/Button.h"
#include "ui/DrawContext.h"
#include "ui/EntryPopups.h"
#include "ui/InputField.h"
#include "ui/MovieClip.h"
#include "ui/WidgetScreens.h"

namespace ql::test {
namespace {

TEST(WidgetScreensTest, CodeEntrySubmitsOnlyAWholeCodeAndOnce) {
    struct Case {
        const char* typed;
        bool ready;
    };
    const Case cases[] = {{"ABCD1234", true}, {"ABCD123", false}, {"ABCD12345", true} /* trimmed to 8 */, {"", false}};
    for (const Case& c : cases) {
        std::vector<std::string> sent;
        // The sender returns true, meaning the code is on its way, so the widget must stay busy
        // afterwards. The vector it captures by reference is declared first and therefore outlives
        // the widget.
        CodeEntryWidget widget(8, [&sent](const String& code) {
            sent.emplace_back(code.view());
            return true;
        });
        EXPECT_EQ(widget.codeKind(), 7);
        EXPECT_FALSE(widget.takesPastedCode());
        ASSERT_NE(widget.editButton(), nullptr);
        ASSERT_NE(widget.submitButton(), nullptr);
        EXPECT_FALSE(widget.submitButton()->isEnabled());
        widget.onButtonPressed(*widget.editButton()); // the keyboard comes up
        ASSERT_TRUE(widget.entry()->isShown());
        widget.entry()->view().insertText(c.typed);
        // The ready state and the submit button are read after an update, not straight after the
        // text goes in.
        widget.update(0.1f);
        EXPECT_EQ(widget.isReady(), c.ready);
        EXPECT_EQ(widget.submitButton()->isEnabled(), c.ready);
        EXPECT_EQ(widget.submitButton()->isInteractive(), c.ready);
        // The handler is called even when the button is disabled, so with "ABCD123" it is the
        // widget itself that must refuse to send, not the button's lack of touches.
        widget.onButtonPressed(*widget.submitButton());
        widget.onButtonPressed(*widget.submitButton()); // busy: a second press sends nothing
        if (c.ready) {
            EXPECT_EQ(sent, std::vector<std::string>{"ABCD1234"});
            EXPECT_TRUE(widget.isBusy());
            EXPECT_FALSE(widget.entry()->isShown());
            EXPECT_FALSE(widget.editButton()->isEnabled());
            EXPECT_EQ(widget.makeNotice().code.view(), "ABCD1234");
            widget.update(0.1f);
            EXPECT_FALSE(widget.submitButton()->isEnabled()); // busy is not ready
            widget.onButtonPressed(*widget.editButton());
            EXPECT_FALSE(widget.entry()->isShown()); // no editing while busy
        } else {
            EXPECT_TRUE(sent.empty());
            EXPECT_FALSE(widget.isBusy());
        }
        // A case that is not ready leaves the entry shown, so it is put away before the widget
        // goes out of scope.
        widget.entry()->setActive(false);
    }
}

TEST(WidgetScreensTest, CodeEntryWithoutASenderUsesTheInstalledRequestAndReportsAFailedOne) {
    std::vector<std::string> sent;
    // The installed services are shared by the whole process. The call hands back the previous
    // set, which the last line of the test puts in place again; without that, later tests would
    // call a lambda whose captured vector is gone.
    EntryPopupServices saved = setEntryPopupServices({nullptr, [&sent](const String& code) {
                                                          sent.emplace_back(code.view());
                                                          return false;
                                                      },
                                                      nullptr, nullptr, nullptr});
    CodeEntryWidget widget(4);
    widget.onButtonPressed(*widget.editButton());
    widget.entry()->view().insertText("Q7Z2");
    widget.update(0.0f);
    // A sender that returns false must produce exactly one logged error per attempt, and the
    // attempt must not be counted as sent.
    EXPECT_EQ(errorsDuring([&] { widget.onButtonPressed(*widget.submitButton()); }), 1);
    EXPECT_EQ(sent, std::vector<std::string>{"Q7Z2"});
    EXPECT_EQ(widget.sentCount(), 0);
    // Nothing is on its way, so the widget takes the code again: a second try goes out.
    EXPECT_FALSE(widget.isBusy());
    EXPECT_FALSE(widget.hasSent());
    EXPECT_TRUE(widget.submitButton()->isEnabled());
    EXPECT_TRUE(widget.editButton()->isEnabled());
    EXPECT_EQ(errorsDuring([&] { widget.onButtonPressed(*widget.submitButton()); }), 1);
    EXPECT_EQ(sent, (std::vector<std::string>{"Q7Z2", "Q7Z2"}));
    setEntryPopupServices(std::move(saved));
}

// The keyboard's return key submits like the submit button; a sent code waits for its reply, after which
// the widget takes a code again.
TEST(WidgetScreensTest, CodeEntryReturnKeySubmitsOnceUntilTheReply) {
    struct Case {
        const char* typed;
        bool sent;
    };
    const Case cases[] = {{"ZX81", true}, {"ZX8", false}, {"", false}};
    for (const Case& c : cases) {
        std::vector<std::string> sent;
        CodeEntryWidget widget(4, [&sent](const String& code) {
            sent.emplace_back(code.view());
            return true;
        });
        ASSERT_NE(widget.entry(), nullptr);
        widget.onButtonPressed(*widget.editButton());
        widget.entry()->view().insertText(c.typed);
        // The newline goes in by the same call as typed text, so the entry has to treat it as a
        // submit and keep it out of the code: "ZX81" is sent, not "ZX81" with a line end.
        widget.entry()->view().insertText("\n"); // the return key
        EXPECT_EQ(widget.hasSent(), c.sent) << c.typed;
        if (!c.sent) {
            EXPECT_TRUE(sent.empty()) << c.typed;
            widget.entry()->setActive(false);
            continue;
        }
        EXPECT_FALSE(widget.entry()->isShown());
        EXPECT_EQ(sent, std::vector<std::string>{"ZX81"});
        EXPECT_FALSE(widget.submitButton()->isEnabled());
        EXPECT_FALSE(widget.editButton()->isEnabled());
        widget.submit(); // already sent: nothing
        widget.onButtonPressed(*widget.submitButton());
        EXPECT_EQ(sent.size(), 1u);
        widget.setBusy(false); // the reply came
        EXPECT_FALSE(widget.hasSent());
        EXPECT_TRUE(widget.submitButton()->isEnabled());
        EXPECT_TRUE(widget.editButton()->isEnabled());
        // Nothing is typed this time, yet the newline sends "ZX81" again: the text survives both
        // the first submit and the reply.
        widget.onButtonPressed(*widget.editButton());
        widget.entry()->view().insertText("\n");
        EXPECT_EQ(sent, (std::vector<std::string>{"ZX81", "ZX81"}));
        EXPECT_EQ(widget.sentCount(), 2);
        widget.entry()->setActive(false);
    }
}

TEST(WidgetScreensTest, BlendLayerSetsItsModeAndPutsBackOnlyScreenAndStraightAlpha) {
    struct Case {
        uint32_t mode;
        uint32_t after;
    };
    // Modes 4, 2 and 1 are still set after the draw, while 3 and 5 leave 4 behind. The context
    // starts at 0, so a layer that merely restored the earlier mode would leave 0 and fail.
    const Case cases[] = {{4, 4}, {2, 2}, {1, 1}, {3, 4}, {5, 4}};
    for (const Case& c : cases) {
        BlendLayer layer(c.mode);
        DrawContext context;
        context.measuring = true;
        context.blendMode = 0;
        layer.draw(context, Matrix2x3{}, ColorTransform{}, 0, 0.0f);
        EXPECT_EQ(context.blendMode, c.after) << "mode " << c.mode;
    }
}

// The expected counts follow from b, the path length divided by 200 in whole numbers, with b - 1
// markers between the ends: 399 gives b = 1 and none, 400 gives b = 2 and one, 1000 gives b = 5
// and four. The step is the length divided by b, also in whole numbers, so 605 / 3 is 201 and the
// markers sit at x 603 - 201 = 402 and 402 - 201 = 201.
TEST(WidgetScreensTest, PathMarkersAreSpacedFromTheLastPointBackwards) {
    struct Case {
        std::vector<int32_t> xs, ys;
        int length;
        std::vector<float> markerXs; // in tiles, nearest the last point first
        bool endMarker;
    };
    const Case cases[] = {
        {{0, 150}, {0, 0}, 150, {}, false},
        {{0, 399}, {0, 0}, 399, {}, true},                // no intermediate marker
        {{0, 400}, {0, 0}, 400, {200.0f / 300}, true},     // b = 2: one at 200
        {{0, 600, 600}, {0, 0, 400}, 1000, {}, true},      // b = 5: four markers (checked below)
        {{0, 3, 603}, {0, 4, 4}, 605, {402.0f / 300, 201.0f / 300}, true}, // b = 3: two, 5 / 3 + 200 apart
        {{7}, {7}, 0, {}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathMarkers::pathLength(c.xs, c.ys), c.length);
        PathMarkers markers;
        // The mapping function returns its input unchanged, so expected positions are simply path
        // coordinates divided by 300, the size of a tile.
        markers.show(c.xs, c.ys, [](float x, float y) { return std::make_pair(x, y); });
        EXPECT_EQ(markers.endMarker() != nullptr, c.endMarker);
        if (c.length == 1000) {
            // From (600, 400) back: 200 and 400 on the vertical leg, 600 and 800 on the horizontal one.
            ASSERT_EQ(markers.markers().size(), 4u);
            // The second marker falls exactly on the corner at (600, 0), which checks that a
            // distance ending on a point is neither skipped nor placed twice.
            const float expected[4][2] = {{2.0f, 200.0f / 300}, {2.0f, 0.0f}, {400.0f / 300, 0.0f}, {200.0f / 300, 0.0f}};
            for (int i = 0; i < 4; ++i) {
                EXPECT_NEAR(markers.markers()[i]->getX(), expected[i][0], 1e-4f);
                EXPECT_NEAR(markers.markers()[i]->getY(), expected[i][1], 1e-4f);
            }
        } else {
            ASSERT_EQ(markers.markers().size(), c.markerXs.size());
            for (size_t i = 0; i < c.markerXs.size(); ++i) {
                EXPECT_NEAR(markers.markers()[i]->getX(), c.markerXs[i], 1e-4f);
            }
        }
        // No time has passed since show(), so the markers must still be at the start of their
        // appearance: no size, fully transparent, first frame.
        for (const auto& marker : markers.markers()) {
            EXPECT_EQ(marker->getScaleX(), 0.0f);
            EXPECT_EQ(marker->getAlpha(), 0.0f);
            EXPECT_EQ(marker->getCurrentFrame(), 0);
        }
        if (markers.endMarker() != nullptr) {
            // The end marker stands at the first point of the path, because the walk goes from the
            // last point backwards.
            EXPECT_NEAR(markers.endMarker()->getX(), c.xs[0] / 300.0f, 1e-4f);
            EXPECT_EQ(markers.endMarker()->getAlpha(), 0.0f);
        }
        EXPECT_EQ(markers.getNumChildren(), static_cast<int>(markers.markers().size()) + (c.endMarker ? 1 : 0));
        markers.show({}, {}, [](float x, float y) { return std::make_pair(x, y); });
        EXPECT_EQ(markers.getNumChildren(), 0); // the previous markers go
    }
}

// Frame 1 shows off and frame 0 shows on. The index picks who handles a press: -1 nobody, -2 the
// shared listener, and 3 either the row itself or, while editing, the editor, whose returned value
// becomes the row's state.
TEST(WidgetScreensTest, ToggleRowFlipsOrAsksTheEditorAndShowsItsFrame) {
    struct Case {
        int index;
        bool editing;
        bool on;     // after one press
        int frame;   // shown after the press
        int toggled; // editor toggles
        int told;    // shared listener calls
    };
    const Case cases[] = {
        {-1, false, false, 1, 0, 0}, // unbound: nothing
        {3, false, true, 0, 0, 0},   // flips
        {3, true, true, 0, 1, 0},    // the editor's answer
        {-2, false, true, 1, 0, 1},  // shared: the frame of the state it had
    };
    for (const Case& c : cases) {
        ToggleRow row;
        int toggled = 0, dirty = 0, refreshed = 0, told = 0;
        row.setIndex(c.index);
        const bool editing = c.editing;
        row.setEditor({[editing] { return editing; },
                       [&toggled](int index) {
                           ++toggled;
                           return index == 3;
                       },
                       [&dirty] { ++dirty; }, [&refreshed] { ++refreshed; }});
        // A call that passes false adds 100 instead of 1, so a listener told the wrong state
        // cannot pass for one that was told once.
        row.setSharedListener([&told](bool on) { told += on ? 1 : 100; });
        EXPECT_EQ(row.shownFrame(), 1); // off
        ASSERT_NE(row.toggleButton(), nullptr);
        row.onButtonPressed(*row.toggleButton());
        EXPECT_EQ(row.isOn(), c.on);
        EXPECT_EQ(row.shownFrame(), c.frame);
        EXPECT_EQ(toggled, c.toggled);
        // One editor toggle must bring exactly one dirty call and one refresh, and a press that
        // bypasses the editor must bring neither.
        EXPECT_EQ(dirty, c.toggled);
        EXPECT_EQ(refreshed, c.toggled);
        EXPECT_EQ(told, c.told);
    }
}

TEST(WidgetScreensTest, CategoryGridColumnsAndTheShiftedLastRow) {
    // The expected values equal half the item count, rounded up and held between 5 and 8: 11 gives
    // 6, 13 gives 7, and 40 would give 20 but stays at 8.
    const struct {
        int items;
        int columns;
    } columnCases[] = {{1, 5}, {10, 5}, {11, 6}, {13, 7}, {14, 7}, {15, 8}, {40, 8}};
    for (const auto& c : columnCases) {
        EXPECT_EQ(categoryGridColumns(c.items), c.columns) << c.items;
    }
    CategoryGridMetrics m;
    m.firstX = 10.0f;
    m.firstY = 20.0f;
    m.columnSpacing = 100.0f;
    m.rowSpacing = 50.0f;
    m.viewWidth = 200.0f;
    // 7 items in 5 columns: the first column at 10 + 1.5 x 100 + 100 = 260; the last row's two items
    // shifted right by 1.5 columns.
    const auto places = layoutCategoryGrid(7, m);
    ASSERT_EQ(places.size(), 7u);
    EXPECT_FLOAT_EQ(places[0].first, 260.0f);
    EXPECT_FLOAT_EQ(places[4].first, 660.0f);
    EXPECT_FLOAT_EQ(places[4].second, 20.0f);
    // Two items leave three of five columns empty, and half of that is 1.5 columns: 260 + 1.5 x
    // 100 = 410, one row spacing below the first row.
    EXPECT_FLOAT_EQ(places[5].first, 410.0f);
    EXPECT_FLOAT_EQ(places[5].second, 70.0f);
    EXPECT_FLOAT_EQ(places[6].first, 510.0f);
    // A complete last row is not shifted.
    const auto full = layoutCategoryGrid(16, m);
    // 16 items make 8 columns and two whole rows, so index 8 begins the second row directly under
    // index 0.
    EXPECT_FLOAT_EQ(full[8].first, full[0].first);
    EXPECT_TRUE(layoutCategoryGrid(0, m).empty());
}

} // namespace
} // namespace ql::test
