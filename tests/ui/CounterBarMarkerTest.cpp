#include <gtest/gtest.h>

#include <vector>

#include "FixtureFontFile.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/CounterBar.h"
#include "ui/MovieClip.h"
#include "ui/DisplayObject.h"
#include "ui/TextField.h"

// The end marker beside a counter's text, over the fixture font (digits may come from a fallback face,
// so places are checked against the text's own right edge).

namespace ql::test {
namespace {

struct MarkerTestSource : ICounterSource {
    int pendingCount() const override { return 0; }
    int arrivedCount() const override { return 0; }
};

// The bar clip's four marker parts and its marker sub-clip are hidden with the markers and shown again;
// other parts of the bar are left alone.
TEST(CounterBarEndMarker, TheBarsMarkerPartsFollowTheMarkers) {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 10, 10, 255, 255, 255, 255}});
    w.addTimeline(11, {{1, "dot"}});
    w.addTimeline(20, {{1, CounterBar::kMarkerPartNames[0]},
                       {1, CounterBar::kMarkerPartNames[1]},
                       {11, CounterBar::kMarkerPartNames[2]},
                       {1, CounterBar::kMarkerPartNames[3]},
                       {11, CounterBar::kMarkerClipName},
                       {1, "fill"}});
    w.addExport("bar", 20);
    const auto bytes = w.write();
    std::shared_ptr<ClipFile> file(ClipFile::fromBytes(bytes.data(), bytes.size(), String("bar.qc")));
    ASSERT_NE(file, nullptr);
    auto bar = file->instantiateExport("bar");
    ASSERT_NE(bar, nullptr);
    MarkerTestSource source;
    CounterBar::Parts parts;
    parts.barClip = bar.get();
    CounterBar counter(&source, true, parts, 0, 5, 10, String(), String(), 0, false, false);
    std::vector<const char*> names(std::begin(CounterBar::kMarkerPartNames), std::end(CounterBar::kMarkerPartNames));
    names.push_back(CounterBar::kMarkerClipName);
    for (const bool visible : {false, true, false}) {
        counter.setMarkersVisible(visible);
        for (const char* name : names) {
            ASSERT_NE(bar->getChildByName(name), nullptr) << name;
            EXPECT_EQ(bar->getChildByName(name)->isVisible(), visible) << name;
        }
        EXPECT_TRUE(bar->getChildByName("fill")->isVisible());
    }
}

TEST(CounterBarEndMarker, TheMarkerKeepsItsPlaceBesideTheCountText) {
    FixtureFontFile fixture;
    ASSERT_NE(fixture.font(), nullptr);
    const struct {
        const char* name;
        const char* designedText; // the count text as the clip has it
        int align;                // 0 left, 1 right
        bool showAtOnce;
        int start;
        std::vector<int> shown;
        const char* textAtStart; // what the count text holds once the counter is made
        int moved;               // the marker after the shown values: -1 left of, 0 at, 1 right of its place
    } cases[] = {
        {"an empty text is measured with a number in it", "", 0, false, 0, {12}, "0", 1},
        {"three digits", "", 0, false, 0, {7, 123}, "0", 1},
        {"back to one digit: back to the designed place", "", 0, false, 0, {123, 4}, "0", 0},
        {"a designed text is kept and measured", "AAAA", 0, false, 0, {7}, "AAAA", -1},
        {"right-aligned: the text's end stays, so does the marker", "", 1, false, 0, {123}, "0", 0},
        {"the start value shown at once", "", 0, true, 42, {}, "42", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextField text;
        text.setFont(fixture.font());
        text.setBox({0, 0, 200, 40});
        text.setX(20);
        text.setAlignFlags(static_cast<uint8_t>(c.align));
        text.setText(String(c.designedText));
        Sprite marker;
        marker.setX(150); // where the clip put it
        MarkerTestSource source;
        CounterBar::Parts parts;
        parts.countText = &text;
        parts.endMarker = &marker;
        CounterBar counter(&source, true, parts, c.start, 50, 999, String(), String(), 0, false, c.showAtOnce);
        EXPECT_STREQ(text.getText().c_str(), c.textAtStart);
        // The gap the clip left between the text's end and the marker, as the counter measured it.
        text.setText(String(c.designedText[0] != '\0' ? c.designedText : CounterBar::kMeasureText));
        const float gap = 150.0f - text.getBounds().right;
        for (const int value : c.shown) counter.showValue(value);
        if (c.shown.empty()) text.setText(String(c.textAtStart));
        EXPECT_NEAR(marker.getX() - text.getBounds().right, gap, 0.01f);
        const float moved = marker.getX() - 150.0f;
        EXPECT_EQ(moved > 0.5f ? 1 : moved < -0.5f ? -1 : 0, c.moved) << marker.getX();
    }
    // Without an end marker an empty count text stays empty until a value is shown.
    TextField text;
    text.setFont(fixture.font());
    MarkerTestSource source;
    CounterBar::Parts parts;
    parts.countText = &text;
    CounterBar counter(&source, true, parts, 0, 5, 10);
    EXPECT_TRUE(text.getText().isEmpty());
}

} // namespace
} // namespace ql::test
