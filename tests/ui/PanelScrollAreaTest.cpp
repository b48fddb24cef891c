#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/InputField.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/ScrollView.h"
#include "ui/Stage.h"
#include "ui/TextField.h"
#include "ui/UiEvents.h"

namespace ql::test {
namespace {

constexpr char kFile[] = "test/scroll_area.qc";

// flat: a shape and the placeholder (box 200 x 100 at (30, 40)); nested: the same inside the holder clip;
// unsized: a placeholder with an empty box; bare: no placeholder.
// narrow_tall: content 100 x 300 from (-50, 10); wide_short: 500 x 20 from (0, -10).
void registerScrollFile() {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 40, 40, 90, 90, 90, 255}});
    w.addShape(2, {{-50, 10, 50, 310, 200, 40, 40, 255}});
    w.addShape(3, {{0, -10, 500, 10, 40, 200, 40, 255}});
    w.addTextField(10, String(), {30, 40, 230, 140});
    w.addTextField(11, String(), {0, 0, 0, 0});
    w.addTimeline(20, {{1, "frame"}, {10, Panel::kScrollPlaceholder}, {1, "after"}});
    w.addTimeline(21, {{10, Panel::kScrollPlaceholder}});
    w.addTimeline(26, {{11, Panel::kScrollPlaceholder}});
    w.addTimeline(22, {{1, "frame"}, {21, Panel::kScrollHolder}});
    w.addTimeline(23, {{1, "frame"}});
    w.addTimeline(24, {{2, "body"}});
    w.addTimeline(25, {{3, "body"}});
    w.addExport("flat", 20);
    w.addExport("nested", 22);
    w.addExport("bare", 23);
    w.addExport("narrow_tall", 24);
    w.addExport("wide_short", 25);
    w.addExport("unsized", 26);
    // A header whose bar is 100 wide.
    w.addShape(4, {{-50, 0, 50, 20, 30, 30, 30, 255}});
    w.addTimeline(27, {{4, Panel::kHeaderBar}});
    w.addExport("header", 27);
    // A placeholder of the clip's own and one in the holder; a backdrop larger than the screen both ways.
    w.addTimeline(28, {{10, Panel::kScrollPlaceholder}, {21, Panel::kScrollHolder}});
    w.addExport("both", 28);
    w.addShape(5, {{0, 0, 2000, 1000, 10, 10, 10, 255}});
    w.addTimeline(29, {{5, "body"}});
    w.addExport("huge", 29);
    // Headers with home and back buttons and a left part (placed by the tests); one without a back button.
    w.addShape(6, {{-5, -5, 5, 5, 200, 200, 200, 255}});
    w.addTimeline(30, {{6, "body"}});
    w.addTimeline(31, {{4, Panel::kHeaderBar}, {30, Panel::kHeaderHomeName}, {30, Panel::kHeaderBackName}, {30, Panel::kHeaderLeftPart}});
    w.addExport("header_buttons", 31);
    w.addTimeline(32, {{4, Panel::kHeaderBar}, {30, Panel::kHeaderHomeName}, {30, Panel::kHeaderLeftPart}});
    w.addExport("header_no_back", 32);
    const auto bytes = w.write();
    registerBuiltInClipFile(String(kFile), ClipFile::fromBytes(bytes.data(), bytes.size(), String(kFile)));
}

class PanelScrollAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        setMainStage(&stage);
        stage.setViewport(1024, 576);
        registerScrollFile();
    }
    void TearDown() override {
        PopupManager::destroyInstance();
        registerBuiltInClipFile(String(kFile), nullptr);
        setMainStage(nullptr);
    }
    static std::unique_ptr<Panel> make(const char* exportName, const char* content, bool fullScreen = false) {
        return std::make_unique<Panel>(String(kFile), String(exportName),
                                       PanelLook{fullScreen, false, String(kFile), String(content), {}});
    }
    Stage stage;
};

TextField* placeholderOf(Panel& panel) {
    MovieClip* clip = panel.getClip();
    TextField* field = clip->findTextField(Panel::kScrollPlaceholder);
    if (field == nullptr) {
        if (MovieClip* holder = clip->findMovieClip(Panel::kScrollHolder)) {
            field = holder->findTextField(Panel::kScrollPlaceholder);
        }
    }
    return field;
}

// The area is a fixed window: it takes the placeholder's place, does not scroll, shows its content with the
// content's origin at the view's centre, and clips to the content's measured rectangle. The content child's
// placeholder is taken before the clip's own.
TEST_F(PanelScrollAreaTest, TheAreaIsAFixedWindowOnItsContentAtTheViewsCentre) {
    for (const char* exportName : {"flat", "nested", "both"}) {
        SCOPED_TRACE(exportName);
        std::unique_ptr<Panel> panel = make(exportName, "narrow_tall");
        ScrollView* view = panel->scrollArea();
        ASSERT_NE(view, nullptr);
        EXPECT_FALSE(view->getScrollX());
        EXPECT_FALSE(view->getScrollY());
        const bool inHolder = std::string(exportName) != "flat";
        EXPECT_EQ(view->getParent() == panel->getClip(), !inHolder);
        if (std::string(exportName) == "both") {
            EXPECT_NE(panel->getClip()->findTextField(Panel::kScrollPlaceholder), nullptr) << "the clip's own stays";
        }
        MovieClip* content = panel->scrollContent();
        ASSERT_NE(content, nullptr);
        EXPECT_FLOAT_EQ(content->getX(), 100.0f); // the 200 x 100 view's centre
        EXPECT_FLOAT_EQ(content->getY(), 50.0f);
        // The content's shape (-50, 10)..(50, 310) from there.
        const QuadRect clipRect = view->getClipRect();
        EXPECT_FLOAT_EQ(clipRect.left, 50.0f);
        EXPECT_FLOAT_EQ(clipRect.top, 60.0f);
        EXPECT_FLOAT_EQ(clipRect.right, 150.0f);
        EXPECT_FLOAT_EQ(clipRect.bottom, 360.0f);
    }
}

// A panel whose page is longer than its area lets the area scroll: the content is centred along an axis
// where it fits and starts at the view's edge where it is larger.
TEST_F(PanelScrollAreaTest, AnAreaLetScrollCentresWhatFits) {
    struct Case {
        const char* exportName;
        const char* content;
        float x, y;          // where the content's top-left corner lands in the view
        float width, height; // the scrolled area
    };
    // View 200 x 100 at (30, 40). Narrow and tall: centred across, from the top down; wide and short: from
    // the left edge, centred down.
    const Case cases[] = {
        {"flat", "narrow_tall", 50.0f, 0.0f, 200.0f, 300.0f},
        {"nested", "narrow_tall", 50.0f, 0.0f, 200.0f, 300.0f},
        {"flat", "wide_short", 0.0f, 40.0f, 500.0f, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.exportName) + " / " + c.content);
        std::unique_ptr<Panel> panel = make(c.exportName, c.content);
        ASSERT_NE(panel->getClip(), nullptr);
        panel->letScrollAreaScroll();
        ScrollView* view = panel->scrollArea(); // built with the panel
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(panel->buildScrollArea(), view); // once
        EXPECT_EQ(placeholderOf(*panel), nullptr);
        auto* owner = static_cast<MovieClip*>(view->getParent());
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(owner->getChildIndex(view), std::string(c.exportName) == "flat" ? 1 : 0);
        EXPECT_FLOAT_EQ(view->getX(), 30.0f);
        EXPECT_FLOAT_EQ(view->getY(), 40.0f);
        EXPECT_FLOAT_EQ(view->getClipRect().right, 200.0f);
        EXPECT_FLOAT_EQ(view->getClipRect().bottom, 100.0f);

        MovieClip* content = panel->scrollContent();
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->getParent(), &view->content());
        const QuadRect shown = content->getBounds();
        EXPECT_FLOAT_EQ(shown.left, c.x);
        EXPECT_FLOAT_EQ(shown.top, c.y);
        // The scroller can reach the far edge of the larger content and no further.
        view->scrollTo(1000.0f, 1000.0f);
        view->update(0.0f);
        EXPECT_FLOAT_EQ(view->getNegatedX(), c.width - 200.0f);
        EXPECT_FLOAT_EQ(view->getNegatedY(), c.height - 100.0f);
    }
}

TEST_F(PanelScrollAreaTest, ASecondHeaderBarIsRefusedWithADebugLine) {
    Panel panel(String(kFile), String("bare"), PanelLook{true, false, String(kFile), String("bare"), String("header"), false, String(kFile)});
    MovieClip* first = panel.header();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->isVisible()); // until showHeader
    EXPECT_FALSE(first->isInteractive());
    EXPECT_NE(first->getFlags() & RenderFlag::kFlag16, 0u) << "marked for the layout";
    EXPECT_FLOAT_EQ(panel.headerBottom(), 20.0f);
    LoggedLines lines;
    EXPECT_EQ(panel.createFrameOverlay(), first);
    EXPECT_EQ(lines.holding("header bar exists already"), 1u);
    int bars = 0;
    for (int i = 0; i < panel.getNumChildren(); ++i) {
        bars += panel.getChildAt(i) == first ? 1 : 0;
    }
    EXPECT_EQ(bars, 1);
}

TEST_F(PanelScrollAreaTest, TheHeaderBarReachesBothScreenEdgesWhateverTheSideInsets) {
    struct Case {
        float insetLeft, insetRight, scale;
        float barWidth; // stage units: the usable width plus twice the larger side inset
    };
    // 1024 pixels wide; the bar is centred on the usable area, so an uneven inset needs the wider bar.
    const Case cases[] = {
        {0.0f, 0.0f, 1.0f, 1024.0f},
        {40.0f, 40.0f, 1.0f, 1024.0f},
        {60.0f, 0.0f, 1.0f, 1084.0f},
        {0.0f, 60.0f, 1.0f, 1084.0f},
        {60.0f, 20.0f, 2.0f, 532.0f}, // (1024 - 80) / 2 + 2 * 60 / 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.insetLeft);
        stage.setScale(c.scale);
        stage.setInsets(c.insetLeft, 0.0f, c.insetRight, 0.0f);
        Panel panel(String(kFile), String("bare"), PanelLook{true, false, String(kFile), String("bare"), String("header"), false, String(kFile)});
        panel.showHeader();
        MovieClip* header = nullptr;
        for (int i = 0; i < panel.getNumChildren() && header == nullptr; ++i) {
            auto* child = dynamic_cast<MovieClip*>(panel.getChildAt(i));
            if (child != nullptr && child->getChildByName(Panel::kHeaderBar) != nullptr) {
                header = child;
            }
        }
        ASSERT_NE(header, nullptr);
        EXPECT_TRUE(header->isVisible());
        const QuadRect box = header->getChildByName(Panel::kHeaderBar)->getBounds();
        EXPECT_NEAR(box.right - box.left, c.barWidth, 0.01f);
        EXPECT_NEAR(box.left + box.right, 0.0f, 0.01f); // centred on the header
    }
}

// On a screen wider than 1024 units the back button and the header's left part move left and the home
// button right, each by half the extra width; on a narrower one nothing moves. The left part moves
// whether or not the header has a back button.
TEST_F(PanelScrollAreaTest, TheHeaderButtonsSpreadOnlyOnWideScreens) {
    struct Case {
        const char* header;
        float width;
        float shift;
    };
    const Case cases[] = {
        {"header_buttons", 800.0f, 0.0f},
        {"header_buttons", 1024.0f, 0.0f},
        {"header_buttons", 1224.0f, 100.0f},
        {"header_no_back", 800.0f, 0.0f},
        {"header_no_back", 1224.0f, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.header) + " " + std::to_string(c.width));
        stage.setViewport(c.width, 576);
        Panel panel(String(kFile), String("bare"), PanelLook{true, false, String(kFile), String("bare"), String(c.header), false, String(kFile)});
        MovieClip* header = panel.header();
        ASSERT_NE(header, nullptr);
        const bool hasBack = header->getChildByName(Panel::kHeaderBackName) != nullptr;
        header->getChildByName(Panel::kHeaderHomeName)->setPosition(400.0f, 10.0f);
        header->getChildByName(Panel::kHeaderLeftPart)->setPosition(-300.0f, 10.0f);
        if (hasBack) {
            header->getChildByName(Panel::kHeaderBackName)->setPosition(-400.0f, 10.0f);
        }
        panel.showHeader();
        ASSERT_NE(panel.homeButton(), nullptr);
        EXPECT_FLOAT_EQ(panel.homeButton()->getX(), 400.0f + c.shift);
        EXPECT_FLOAT_EQ(panel.homeButton()->getY(), 10.0f);
        const DisplayObject* left = header->getChildByName(Panel::kHeaderLeftPart);
        EXPECT_FLOAT_EQ(left->getX(), -300.0f - c.shift);
        EXPECT_FLOAT_EQ(left->getY(), 10.0f);
        EXPECT_EQ(panel.backButton() != nullptr, hasBack);
        if (hasBack) {
            EXPECT_FLOAT_EQ(panel.backButton()->getX(), -400.0f - c.shift);
        }
    }
}

TEST_F(PanelScrollAreaTest, APanelMadeWithoutAClipGetsItsLookWhenTheClipIsLoaded) {
    Panel later;
    EXPECT_EQ(later.getClip(), nullptr);
    ASSERT_TRUE(later.loadClip(String(kFile), String("flat"), PanelLook{false, false, String(kFile), String("narrow_tall"), {}}));
    EXPECT_EQ(later.getExportName(), String("flat"));
    ASSERT_NE(later.scrollArea(), nullptr); // as the constructor with that clip would have made it
    EXPECT_FALSE(later.loadClip(String(kFile), String("bare"))); // a second clip is refused
    EXPECT_EQ(later.getExportName(), String("flat"));

    Panel full;
    ASSERT_TRUE(full.loadClip(String(kFile), String("bare"), PanelLook{true, false, String(kFile), String("bare"), String("header"), false, String(kFile)}));
    full.showHeader();
    bool headerShown = false;
    for (int i = 0; i < full.getNumChildren(); ++i) {
        auto* child = dynamic_cast<MovieClip*>(full.getChildAt(i));
        headerShown = headerShown || (child != nullptr && child->getChildByName(Panel::kHeaderBar) != nullptr && child->isVisible());
    }
    EXPECT_TRUE(headerShown);

    Panel none;
    EXPECT_FALSE(none.loadClip(String(kFile), String("no_such_export")));
}

TEST_F(PanelScrollAreaTest, FullScreenPanelsAndClipsWithoutAPlaceholderGetNone) {
    std::unique_ptr<Panel> full = make("flat", "narrow_tall", true);
    ASSERT_NE(placeholderOf(*full), nullptr);
    EXPECT_EQ(full->scrollArea(), nullptr);
    EXPECT_EQ(full->buildScrollArea(), nullptr);
    EXPECT_NE(placeholderOf(*full), nullptr); // left as it was

    std::unique_ptr<Panel> bare = make("bare", "narrow_tall");
    EXPECT_EQ(bare->buildScrollArea(), nullptr);

    // A content export that does not exist leaves an empty area of the placeholder's size.
    std::unique_ptr<Panel> missing = make("flat", "no_such_export");
    ScrollView* view = missing->scrollArea();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(missing->scrollContent(), nullptr);
    EXPECT_EQ(view->content().getNumChildren(), 0);

    // A placeholder without a size waits until its owner gives it one.
    std::unique_ptr<Panel> unsized = make("unsized", "narrow_tall");
    EXPECT_EQ(unsized->scrollArea(), nullptr);
    TextField* placeholder = placeholderOf(*unsized);
    ASSERT_NE(placeholder, nullptr);
    placeholder->setBox({0, 0, 80, 60});
    ASSERT_NE(unsized->buildScrollArea(), nullptr);
    EXPECT_FLOAT_EQ(unsized->scrollContent()->getX(), 40.0f) << "the 80 x 60 view's centre";
    EXPECT_FLOAT_EQ(unsized->scrollArea()->getClipRect().right, 90.0f) << "the content's right edge";
    EXPECT_EQ(placeholderOf(*unsized), nullptr);
}

TEST_F(PanelScrollAreaTest, RegisteredWidgetsAreFoundReplacedAndRemovedByName) {
    Panel panel;
    ClipWidget first;
    ClipWidget second;
    panel.registerWidget(String("info"), &first);
    panel.registerWidget(String("other"), &second);
    EXPECT_EQ(panel.findRegisteredWidget(String("info")), &first);
    panel.registerWidget(String("info"), &second);
    EXPECT_EQ(panel.findRegisteredWidget(String("info")), &second);
    panel.registerWidget(String("info"), nullptr);
    EXPECT_EQ(panel.findRegisteredWidget(String("info")), nullptr);
    EXPECT_EQ(panel.findRegisteredWidget(String("other")), &second);
    EXPECT_EQ(setupInfoPanel(panel, String("info"), String("caption.key")), nullptr);
}

TEST_F(PanelScrollAreaTest, NotesPopupScrollsItsPageAndItsInfoPanelSwitchesLooks) {
    EXPECT_FALSE(sendUiEvent(String("nobody listens")));
    std::vector<std::string> events;
    setUiEventSender([&events](const String& value) {
        events.emplace_back(value.view());
        return true;
    });
    NotesPopup popup(String("Notes"), String("notes.caption.key"));
    setUiEventSender(nullptr);
    EXPECT_EQ(events, std::vector<std::string>{popup_parts::kNotesExport}); // opening tells the server
    ScrollView* view = popup.scrollArea();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(popup.getClip()->findTextField(Panel::kScrollPlaceholder), nullptr);
    ASSERT_NE(popup.scrollContent(), nullptr);
    EXPECT_GT(popup.scrollContent()->getBounds().bottom, view->getClipRect().bottom); // more than one screenful

    ClipWidget* info = popup.findRegisteredWidget(String(popup_parts::kInfoWidgetName));
    ASSERT_EQ(info, popup.infoPanel());
    MovieClip* clip = info->getClip();
    ASSERT_NE(clip, nullptr);
    for (const char* part : info_panel::kHiddenParts) {
        ASSERT_NE(clip->getChildByName(part), nullptr);
        EXPECT_FALSE(clip->getChildByName(part)->isVisible()) << part;
    }
    TextField* caption = clip->findMovieClip(info_panel::kInfoCaption)->findTextField(info_panel::kInfoCaptionText);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getText(), String("notes.caption.key")); // no table: the key itself
    MovieClip* box = clip->findMovieClip(info_panel::kInfoBox);
    TextField* text = box->findTextField(info_panel::kInfoText);
    ASSERT_NE(text, nullptr);
    struct Step {
        const char* text;
        const char* label;
    };
    const Step steps[] = {{"", info_panel::kInfoEmptyLabel}, {"Three new notes", info_panel::kInfoFilledLabel},
                          {"", info_panel::kInfoEmptyLabel}};
    for (const Step& step : steps) {
        if (*step.text != '\0') {
            popup.setInfo(String(step.text));
        } else if (&step != &steps[0]) {
            popup.setInfo(String());
        }
        EXPECT_EQ(box->getCurrentFrame(), box->getFrameIndexByLabel(step.label)) << step.label;
        EXPECT_EQ(text->getText(), String(step.text));
    }
}

TEST_F(PanelScrollAreaTest, AnEntryThatFitsPutsItsFieldBackWhereItWasMade) {
    TextField field;
    field.setBox({0, 0, 200, 30});
    field.setPosition(10.0f, 50.0f);
    PanelInputField entry(&field);
    // Something (a raised keyboard) moved and stretched the field.
    field.setY(120.0f);
    field.setBoxHeight(90.0f);
    entry.setText(String("typed"));
    EXPECT_FLOAT_EQ(field.getY(), 120.0f); // without fitting nothing is put back
    entry.setAutoFit(true);
    EXPECT_FLOAT_EQ(field.getY(), 50.0f);
    EXPECT_FLOAT_EQ(field.getBoxHeight(), 30.0f);
    EXPECT_EQ(field.getAlignFlags() >> 4, 1); // a single line is centred vertically
    field.setY(200.0f);
    entry.setText(String("again"));
    EXPECT_FLOAT_EQ(field.getY(), 50.0f); // every shown text
    EXPECT_EQ(field.getText(), String("again"));
}

// A full-screen backdrop goes first in the panel's clip and is scaled up uniformly by the larger cover
// factor when either is above 1: (usable size + 2 x the larger inset + 4) / its size; else it keeps its scale.
TEST_F(PanelScrollAreaTest, ABackdropCoversTheScreenByTheLargerFactor) {
    const struct {
        const char* backdrop;
        float scale;
    } cases[] = {{"narrow_tall", 1028.0f / 100.0f}, {"wide_short", 580.0f / 20.0f}, {"huge", 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.backdrop);
        Panel panel(String(kFile), String("bare"),
                    PanelLook{true, false, String(kFile), String(c.backdrop), String("header"), false, String(kFile)});
        MovieClip* backdrop = panel.backdrop();
        ASSERT_NE(backdrop, nullptr);
        EXPECT_EQ(panel.getClip()->getChildAt(0), backdrop);
        EXPECT_NEAR(backdrop->getScaleX(), c.scale, 1e-4f);
        EXPECT_NEAR(backdrop->getScaleY(), c.scale, 1e-4f);
        EXPECT_FALSE(panel.backdropFileLoaded()) << "a built-in file needs no load";
    }
}

// The stored overlay is made hidden and without touches; shown, it takes them (its back and home buttons).
TEST_F(PanelScrollAreaTest, TheOverlayTakesTouchesOnlyOnceShown) {
    registerPopupParts();
    Panel panel(String(kFile), String("bare"), PanelLook{true, false, String(), String(), String(), false, String()});
    MovieClip* overlay = panel.header();
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_FALSE(overlay->isInteractive());
    panel.showHeader();
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(overlay->isInteractive());
}

} // namespace
} // namespace ql::test
