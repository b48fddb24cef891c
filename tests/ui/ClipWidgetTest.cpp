/*
 * Exercises clip widgets, panels, scroll views and 3D scene views against small clip files that
 * are written in memory, with a null render context in place of real drawing. A typical case
 * instantiates an export into a widget, swaps named children for buttons or views, and checks the
 * display tree, the logged errors or what a recording subclass heard. Touch cases put the widget
 * on a stage, draw a frame, and then send touches at coordinates that match the shapes. Clip files
 * that a panel finds by name go through a global registry, so those cases register them first and
 * clear the entry at the end.
 */
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "render/device/null/NullContext.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ClipWidget.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/Stage.h"
#include "ui/TextField.h"
#include "ui/TouchDispatcher.h"
#include "text/Font.h"
#include "text/FontManager.h"
#include "text/GlyphCache.h"

#include <cstdio>

namespace ql::test {
namespace {

// panel: bg (0..100), ok_btn (a clip with a face at 0..40), Cancel (a clip with a face at 50..90, 50..90),
// list (a clip with a face at 0..40, 60..100).
std::shared_ptr<ClipFile> panelFile() {
    // Shapes give left, top, right, bottom and then a colour. Timelines 10 to 12 wrap one shape
    // each under the same slot name "face", and timeline 20 places them with the bare shape 3. The
    // slot order of timeline 20 matters: the search and index checks in the tests rely on bg,
    // ok_btn, Cancel, list.
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 40, 40, 255, 255, 255, 255}});
    w.addShape(2, {{50, 50, 90, 90, 255, 0, 0, 255}});
    w.addShape(3, {{0, 0, 100, 100, 0, 0, 255, 255}});
    w.addShape(4, {{0, 60, 40, 100, 0, 255, 0, 255}});
    w.addTimeline(10, {{1, "face"}});
    w.addTimeline(11, {{2, "face"}});
    w.addTimeline(12, {{4, "face"}});
    w.addTimeline(20, {{3, "bg"}, {10, "ok_btn"}, {11, "Cancel"}, {12, "list"}});
    w.addExport("panel", 20);
    const auto bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("panel.qc"));
}

// The device has to stay declared ahead of the renderer, because members are initialised in
// declaration order and the renderer is built from it. The stage likewise precedes the dispatcher,
// so it outlives the dispatcher that is given its address.
struct ClipScreen {
    std::shared_ptr<ql3dContext> device = createNullContext();
    BatchRenderer renderer{device};
    Stage stage;
    TouchDispatcher touches;
    ClipScreen() { touches.addReceiver(&stage); }
    // The stage is unhooked from the dispatcher while both still exist, and its root is emptied
    // before the members are destroyed.
    ~ClipScreen() {
        touches.removeReceiver(&stage);
        stage.root().removeAllChildren();
    }
    // Draws one whole frame on a 256 by 256 target. The stage receives dt along with the draw, so
    // time-driven objects advance as part of it; the default of 0 draws without moving time on.
    void frame(float dt = 0.0f) {
        renderer.beginFrame(256, 256);
        stage.drawFrame(renderer, 256, 256, dt);
        renderer.endFrame();
    }
    // Press and release use the same pointer id and the same point, so they form one touch. The
    // short frame that follows means that checks after a tap see the state one 0.02 step later.
    void tap(float x, float y) {
        touches.touchBegan(1, x, y);
        touches.touchEnded(1, x, y);
        frame(0.02f);
    }
};

// Stores names in the order of the presses, so a test can check both who reported and how often.
// Names rather than pointers also stay readable once a button is gone.
struct RecordingWidget : ScalableWidget {
    std::vector<String> pressed;
    void onButtonPressed(Button& button) override { pressed.push_back(button.getName()); }
};

// The test framework builds a new fixture for each test, so no test sees a clip file that another
// one used. Within a test the file can be instantiated repeatedly, and each widget gets a clip of
// its own.
class ClipWidgetTest : public ::testing::Test {
protected:
    std::shared_ptr<ClipFile> file = panelFile();
};

TEST_F(ClipWidgetTest, FindClipChildrenMatchesSlotNamesAndKeepsThoseThePredicateAccepts) {
    RecordingWidget widget;
    // No clip yet: nothing to find.
    EXPECT_TRUE(findClipChildren(widget, String("*"), &DisplayObject::isMovieClip).empty());
    widget.setClip(file->instantiateExport("panel"));
    MovieClip* clip = widget.getClip();
    DisplayObject* ok = clip->getChildByName("ok_btn");
    DisplayObject* cancel = clip->getChildByName("Cancel");
    DisplayObject* list = clip->getChildByName("list");
    DisplayObject* bg = clip->getChildByName("bg");
    // The cast is valid only because these three slots hold timelines, which become movie clips.
    // The same cast on bg, a shape, would be undefined behaviour.
    DisplayObject* okFace = static_cast<MovieClip*>(ok)->getChildByName("face");
    DisplayObject* cancelFace = static_cast<MovieClip*>(cancel)->getChildByName("face");
    DisplayObject* listFace = static_cast<MovieClip*>(list)->getChildByName("face");
    // A row pairs a name pattern with a member function used as a filter, where null lets
    // everything through. The expected objects are compared as a vector, so their order is checked
    // along with their identity.
    struct Case {
        const char* pattern;
        bool (DisplayObject::*predicate)() const;
        std::vector<DisplayObject*> expected;
    };
    const std::vector<Case> cases = {
        {"*", &DisplayObject::isMovieClip, {ok, cancel, list}},  // the shape bg is no clip
        {"*", nullptr, {bg, ok, okFace, cancel, cancelFace, list, listFace}}, // each clip before what it holds
        {"face", &DisplayObject::isShape, {okFace, cancelFace, listFace}},  // found inside the nested clips
        {"*_btn", &DisplayObject::isMovieClip, {ok}},
        {"l*", &DisplayObject::isMovieClip, {list}},
        {"*anc*", &DisplayObject::isMovieClip, {cancel}},
        {"cancel", &DisplayObject::isMovieClip, {}}, // without a marker names match byte for byte
        {"bg", &DisplayObject::isMovieClip, {}},
        {"bg", &DisplayObject::isShape, {bg}},
    };
    // The rows cover a marker at the end, at the start and on both sides: "l*" takes list, "*_btn"
    // takes ok_btn, and "*anc*" takes Cancel because the letters sit inside it. The plain "face"
    // returns three objects, so the search carries on after its first match.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(findClipChildren(widget, String(c.pattern), c.predicate), c.expected);
    }
}

TEST_F(ClipWidgetTest, ButtonsTakeTheirChildsPlaceAndReportPressesToTheWidget) {
    ClipScreen screen;
    RecordingWidget widget;
    widget.setExportName(String("panel"));
    widget.setClip(file->instantiateExport("panel"));
    MovieClip* clip = widget.getClip();
    DisplayObject* child = clip->getChildByName("ok_btn");
    // The index is read before the swap, because afterwards the button occupies this place and the
    // child's own index no longer describes it.
    const int index = child->getIndexInParent();
    GameButton* ok = widget.createGameButton("OK_BTN"); // names ignore case
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(clip->getChildByName("ok_btn"), ok);
    EXPECT_EQ(ok->getIndexInParent(), index);
    EXPECT_EQ(ok->target(), child); // the former child is what the button shows
    // The button carries the name the caller asked for, not the spelling of the slot. Code that
    // compares names in onButtonPressed must therefore expect OK_BTN here.
    EXPECT_STREQ(ok->getName().c_str(), "OK_BTN");
    GameButton* cancel = widget.createGameButton(String("Cancel"));
    ASSERT_NE(cancel, nullptr);
    ASSERT_EQ(widget.buttons().size(), 2u);
    EXPECT_EQ(widget.buttons()[0], ok);
    // The listener text is the export name that was set by hand above, since the clip was passed
    // in ready-made.
    EXPECT_STREQ(widget.listenerText().c_str(), "panel");

    screen.stage.root().addChild(&widget);
    screen.frame();
    // The widget sits unscaled at the origin, so taps use the panel's own coordinates: 20,20 falls
    // in the 0..40 face of ok_btn, 70,70 in the 50..90 face of Cancel, and 20,80 in the list.
    // Exactly two recorded presses show that the third tap reached no button.
    screen.tap(20, 20);
    screen.tap(70, 70);
    screen.tap(20, 80); // the list is no button
    ASSERT_EQ(widget.pressed.size(), 2u);
    EXPECT_STREQ(widget.pressed[1].c_str(), "Cancel");
}

TEST_F(ClipWidgetTest, AChildTheCurrentFrameDoesNotShowStillGetsItsButton) {
    // "later" is placed on frame 1 only; the widget builds its buttons while frame 0 shows.
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 40, 40, 255, 255, 255, 255}});
    w.addTimeline(10, {{1, "face"}});
    // Each frame names the children it places by their index in the child list: frame 0 places
    // index 0 only, frame 1 places indexes 0 and 1. That leaves "later" with a slot but no place
    // on screen at first.
    w.addTimelineFrames(20, {{1, "bg"}, {10, "later"}},
                        {{{{0, 0xFFFF, 0xFFFF}}, ""}, {{{0, 0xFFFF, 0xFFFF}, {1, 0xFFFF, 0xFFFF}}, ""}}, 30);
    w.addExport("steps", 20);
    const auto bytes = w.write();
    auto steps = ClipFile::fromBytes(bytes.data(), bytes.size(), String("steps.qc"));
    RecordingWidget widget;
    widget.setClip(steps->instantiateExport("steps"));
    MovieClip* clip = widget.getClip();
    // A lookup by name goes through the slots and so finds the hidden child, while its null parent
    // shows that it is not in the display list.
    ASSERT_EQ(clip->getChildByName("later")->getParent(), nullptr);
    GameButton* later = widget.createGameButton("later");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(clip->getChildByName("later"), later);
    // The swap fills the slot and does not force the button onto the screen. It stays without a
    // parent until a frame places it.
    EXPECT_EQ(later->getParent(), nullptr);
    // Going to frame 1 now attaches the button instead of the former child, at index 1 above bg.
    clip->gotoFrame(1);
    EXPECT_EQ(later->getParent(), clip);
    EXPECT_EQ(later->getIndexInParent(), 1);
    clip->gotoFrame(0); // hidden again when the widget goes: deleted out of its slot all the same
    // The return value is the number of buttons deleted. The slot must be emptied as well, or a
    // later move to frame 1 would place a deleted object.
    EXPECT_EQ(widget.deleteButtons(), 1);
    EXPECT_EQ(clip->getChildByName("later"), nullptr);
}

TEST_F(ClipWidgetTest, ContentScaleRendersTextsOfInstancesTheFrameDoesNotShowToo) {
    const char* sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // Opening the file only tests that it is there. The test needs a real font to measure, so it
    // is skipped on a machine without one.
    if (FILE* f = std::fopen(sans, "rb")) {
        std::fclose(f);
    } else {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    // The glyph cache and the font manager are global services, created here in this order and
    // destroyed in reverse order at the end.
    ASSERT_NE(GlyphCache::create(256, 256), nullptr);
    FontManager* fonts = FontManager::create();
    // Registered under the name a font asks for when a larger size of it is looked up.
    Font* small = Font::createFromFile(String(sans), 14);
    ASSERT_NE(small, nullptr);
    const String name = small->getRequestedName();
    fonts->registerFont(small, name);
    // Both sizes share one name so that scaling can move from one to the other: a 14 font at
    // content scale 2 needs 14 * 2 = 28.
    fonts->registerFont(Font::createFromFile(String(sans), 28), name);
    {
        // "shown" is on both frames, "later" on frame 1 only.
        ClipFileWriter w;
        w.addTextField(1, "Shown", {0, 0, 100, 20});
        w.addTextField(2, "Later", {0, 0, 100, 20});
        w.addTimelineFrames(20, {{1, "shown"}, {2, "later"}},
                            {{{{0, 0xFFFF, 0xFFFF}}, ""}, {{{0, 0xFFFF, 0xFFFF}, {1, 0xFFFF, 0xFFFF}}, ""}}, 30);
        w.addExport("texts", 20);
        const auto bytes = w.write();
        auto texts = ClipFile::fromBytes(bytes.data(), bytes.size(), String("texts.qc"));
        ScalableWidget widget;
        widget.setClip(texts->instantiateExport("texts"));
        TextField* fields[] = {widget.getClip()->findTextField("shown"), widget.getClip()->findTextField("later")};
        for (TextField* field : fields) {
            ASSERT_NE(field, nullptr);
            field->setFont(small);
            ASSERT_NE(field->getFont(), nullptr);
        }
        // Confirms that the second field really is off the current frame; otherwise the loop below
        // would prove nothing about hidden instances.
        ASSERT_EQ(fields[1]->getParent(), nullptr);
        // The larger font must not change the size on screen. The box grows from 100 to 200 while
        // the field's own scale drops to 0.5, so 200 * 0.5 is still 100 in the widget's units, and
        // the widget's scale of 2 then applies to sharper glyphs.
        widget.setContentScale(2.0f);
        for (TextField* field : fields) {
            SCOPED_TRACE(field->getText().c_str());
            EXPECT_EQ(field->getFont()->getSizeInt(), 28);
            EXPECT_FLOAT_EQ(field->getScaleX(), 0.5f);
            EXPECT_FLOAT_EQ(field->getBox().right, 200.0f);
        }
    }
    // The inner block has ended by now, so the widget and the fields that use these fonts are
    // destroyed before the services go.
    FontManager::destroy();
    GlyphCache::destroy();
}

TEST_F(ClipWidgetTest, MissingChildrenAreQuietUnlessRequired) {
    // Flag 0 makes a missing child a silent null, and flag 1 adds one logged error. The result is
    // null either way, so callers have to check it even for a required child.
    struct Case {
        const char* what;
        int flags;
        int errors;
    } cases[] = {{"optional", 0, 0}, {"required", 1, 1}};
    for (const Case& c : cases) {
        ScalableWidget widget;
        widget.setClip(file->instantiateExport("panel"));
        // Starts as a non-null marker that is never dereferenced, so a null afterwards proves that
        // the call really returned null.
        GameButton* made = reinterpret_cast<GameButton*>(1);
        EXPECT_EQ(errorsDuring([&] { made = widget.createGameButton("nothing", c.flags); }), c.errors) << c.what;
        EXPECT_EQ(made, nullptr) << c.what;
        EXPECT_TRUE(widget.buttons().empty()) << c.what;
    }
    // A plain ClipWidget makes plain buttons; a scalable one game buttons inside createButton, and no
    // button object at all when the core step runs outside it.
    ClipWidget plain;
    plain.setClip(file->instantiateExport("panel"));
    EXPECT_EQ(plain.createButton("nothing", false), nullptr);
    Button* button = plain.createButton("list", true);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isButton());
    ScalableWidget scalable;
    scalable.setClip(file->instantiateExport("panel"));
    Button* game = nullptr;
    EXPECT_EQ(errorsDuring([&] { game = scalable.createButton("list", true); }), 0);
    ASSERT_NE(game, nullptr);
    // createButton returns the base type, so only the dynamic cast reveals which kind of button
    // the scalable widget made.
    EXPECT_NE(dynamic_cast<GameButton*>(game), nullptr);
    Button* refused = reinterpret_cast<Button*>(1);
    // Calling the inner step directly skips what createButton sets up around it. It is refused
    // with one error, and the child must survive the refusal.
    EXPECT_EQ(errorsDuring([&] { refused = scalable.createButtonForChild("Cancel"); }), 1);
    EXPECT_EQ(refused, nullptr);
    EXPECT_NE(scalable.getChildByName("Cancel"), nullptr); // the child stays where it was
}

TEST_F(ClipWidgetTest, SetClipReplacesKeepsOrClears) {
    ClipWidget widget;
    EXPECT_TRUE(widget.isInteractive());
    EXPECT_EQ(widget.getClip(), nullptr);
    widget.setClip(file->instantiateExport("panel"));
    MovieClip* first = widget.getClip();
    EXPECT_EQ(widget.getChildAt(0), first);
    EXPECT_TRUE(first->isInteractive());
    Sprite extra;
    widget.addChild(&extra);
    // The widget already owns this pointer, so wrapping it a second time works only because
    // setClip compares it with the current clip and does not delete it when they are the same. The
    // clip ends up behind the extra sprite, at index 1.
    widget.setClip(std::unique_ptr<MovieClip>(first)); // the same clip: kept, moved last
    EXPECT_EQ(widget.getClip(), first);
    EXPECT_EQ(widget.getChildAt(1), first);
    widget.setClip(nullptr); // deleted
    EXPECT_EQ(widget.getClip(), nullptr);
    EXPECT_EQ(widget.getNumChildren(), 1);
    // The sprite is a local declared after the widget and is destroyed first, so it is taken out
    // while both are still alive.
    widget.removeAllChildren();

    std::unique_ptr<ClipWidget> unloaded;
    // A file that is not loaded costs one logged error but still yields a widget. It has no clip
    // and keeps its export name, so callers must test getClip rather than the returned pointer.
    EXPECT_EQ(errorsDuring([&] { unloaded = ClipWidget::create(String("not/loaded.qc"), String("panel")); }), 1);
    EXPECT_EQ(unloaded->getClip(), nullptr);
    EXPECT_STREQ(unloaded->getExportName().c_str(), "panel");
}

TEST_F(ClipWidgetTest, ResetPutsButtonsBackButKeepsDisabledOnes) {
    ScalableWidget widget;
    widget.setClip(file->instantiateExport("panel"));
    GameButton* ok = widget.createGameButton("ok_btn");
    GameButton* cancel = widget.createGameButton("Cancel");
    // One button is left pressed and the other disabled, to separate the two outcomes: a reset
    // clears a passing state such as kPressed, but does not enable what was switched off on
    // purpose.
    ok->setState(Button::kPressed);
    cancel->setEnabled(false);
    widget.resetButtons();
    EXPECT_EQ(ok->getState(), Button::kNormal);
    EXPECT_EQ(cancel->getState(), Button::kDisabled);
    ScalableWidget empty;
    empty.resetButtons(); // nothing to do
}

TEST_F(ClipWidgetTest, CallbackButtonsCallTheirHandler) {
    ClipScreen screen;
    RecordingWidget widget;
    widget.setClip(file->instantiateExport("panel"));
    int calls = 0;
    GameButton* made = widget.createCallbackButton("ok_btn", [&] { ++calls; });
    ASSERT_NE(made, nullptr);
    // A callback button made for the widget, marked -3; a plain game button keeps -2.
    auto* callback = dynamic_cast<CallbackButton*>(made);
    ASSERT_NE(callback, nullptr);
    EXPECT_EQ(callback->walkMark, CallbackButton::kWalkMark);
    EXPECT_EQ(callback->data(), &widget);
    EXPECT_EQ(callback->valueA, CallbackButton::kUnsetValue);
    // A second button on the same widget, made the ordinary way, shows that the handler type
    // belongs to the one button and not to the widget.
    GameButton* plain = widget.createGameButton("Cancel");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(dynamic_cast<CallbackButton*>(plain), nullptr);
    EXPECT_EQ(plain->walkMark, -2);
    screen.stage.root().addChild(&widget);
    screen.frame();
    screen.tap(20, 20);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(widget.pressed.empty()); // the handler instead of the widget
}

TEST_F(ClipWidgetTest, ContentScaleChangesOnlyOnADifferentValue) {
    ScalableWidget widget;
    widget.setClip(file->instantiateExport("panel"));
    widget.setContentScale(1.0f);
    EXPECT_EQ(widget.getScaleX(), 1.0f);
    widget.setScale(3.0f); // set from outside: the same content scale changes nothing
    widget.setContentScale(1.0f);
    EXPECT_EQ(widget.getScaleX(), 3.0f);
    // The value is compared with the stored content scale, not with the actual scale. Stored 1
    // against a new 2 is a change, and the result is 2 rather than 3 * 2 = 6, because the content
    // scale replaces an outside scale instead of multiplying it.
    widget.setContentScale(2.0f);
    EXPECT_EQ(widget.getScaleX(), 2.0f);
    EXPECT_EQ(widget.getScaleY(), 2.0f);
    EXPECT_EQ(widget.getContentScale(), 2.0f);
    widget.setContentScale(1.0f);
    EXPECT_EQ(widget.getScaleX(), 1.0f);
}

TEST_F(ClipWidgetTest, AWidgetMadeFromAChildTakesItsPlace) {
    auto clip = file->instantiateExport("panel");
    MovieClip* list = clip->findMovieClip("list");
    // Read before the swap, as the list moves into the new widget and loses this index.
    const int index = list->getIndexInParent();
    ScalableWidget* widget = ScalableWidget::createFromChild(*clip, String("list"));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->getParent(), clip.get());
    EXPECT_EQ(widget->getIndexInParent(), index);
    EXPECT_EQ(widget->getClip(), list);
    EXPECT_EQ(widget->getNumChildren(), 1);
    EXPECT_EQ(clip->getChildByName("list"), widget);
    // The child bg exists but is a shape, and a widget needs a movie clip to show, so the call
    // logs one error and returns null.
    EXPECT_EQ(errorsDuring([&] { EXPECT_EQ(ScalableWidget::createFromChild(*clip, String("bg")), nullptr); }), 1);
}

TEST_F(ClipWidgetTest, AScrollViewTakesAChildsPlaceAndShowsItInItsContent) {
    ClipWidget widget;
    widget.setClip(file->instantiateExport("panel"));
    DisplayObject* list = widget.getChildByName("list");
    ScrollView* view = widget.replaceChildWithScrollView("list");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(widget.getChildByName("list"), view);
    EXPECT_EQ(list->getParent(), &view->content());
    // The clip rectangle is in the view's own coordinates. The list drew at 0..40 by 60..100, so
    // the view moves to y 60 and clips 40 by 40 from its origin. The child's bounds on the stage
    // still start at 60, so the swap does not shift the picture.
    const QuadRect clipRect = view->getClipRect();
    EXPECT_FLOAT_EQ(clipRect.right, 40.0f);
    EXPECT_FLOAT_EQ(clipRect.bottom, 40.0f);
    EXPECT_FLOAT_EQ(view->getY(), 60.0f); // where the child drew
    const QuadRect box = list->getStageBounds();
    EXPECT_FLOAT_EQ(box.top, 60.0f);
    EXPECT_EQ(errorsDuring([&] { EXPECT_EQ(widget.replaceChildWithScrollView("none"), nullptr); }), 1);
}

TEST(PanelTitle, TheFirstTitleFieldTakesTheText) {
    ClipFileWriter w;
    w.addTextField(1, "old");
    w.addTimeline(2, {{1, "title_text"}});
    // One text field definition is placed twice under different names. The checks below find the
    // new text in one and "old" in the other, so the instances do not share their text. The lookup
    // of "title" also finds "TITLE", as names ignore case.
    w.addTimeline(3, {{1, "TITLE"}, {1, "title_text"}});
    w.addExport("second", 2);
    w.addExport("both", 3);
    const auto bytes = w.write();
    auto file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("titles.qc"));
    Panel both;
    both.setClip(file->instantiateExport("both"));
    EXPECT_TRUE(both.setTitleText(String("Shop")));
    EXPECT_STREQ(both.getClip()->findTextField("title")->getText().c_str(), "Shop");
    EXPECT_STREQ(both.getClip()->findTextField("title_text")->getText().c_str(), "old");
    Panel second;
    second.setClip(file->instantiateExport("second"));
    // setTitle takes a text key and setTitleText a finished text. With no table loaded the key
    // itself is shown, which makes the difference visible.
    EXPECT_TRUE(second.setTitle(String("TID_SHOP"))); // no text table: the key itself
    EXPECT_STREQ(second.getClip()->findTextField("title_text")->getText().c_str(), "TID_SHOP");
    Panel none;
    // Without a clip there is no field to fill, and the false result is the only sign of it.
    EXPECT_FALSE(none.setTitleText(String("x")));
}

// A full-screen panel looks for its title in its header before its own clip; the first title name
// wins over the second wherever that one is.
TEST(PanelTitle, AFullScreenPanelsHeaderTitleComesFirst) {
    ClipFileWriter w;
    w.addTextField(1, "old");
    w.addTimeline(2, {{1, "title"}});      // header with the first name
    w.addTimeline(3, {{1, "title_text"}}); // header with the second name only
    w.addTimeline(4, {{1, "title"}});      // the panel's own clip
    w.addTimeline(5, {});                  // backdrop
    w.addExport("head_first", 2);
    w.addExport("head_second", 3);
    w.addExport("body", 4);
    w.addExport("backdrop", 5);
    const auto bytes = w.write();
    const String name("builtin/title_parts.qc");
    // The panel and its look refer to clip files by name, so the file made here has to be
    // registered before a panel is built. The registry is global, and the null registration at the
    // end removes the entry for later tests.
    registerBuiltInClipFile(name, std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), name)));
    struct Case {
        const char* header;
        bool headerGetsIt;
    };
    // The body always has "title". With head_first the header has it too and wins by place; with
    // head_second the header offers only "title_text", so the body's "title" wins by name.
    for (const Case c : {Case{"head_first", true}, Case{"head_second", false}}) {
        PanelLook look;
        look.fullScreen = true;
        look.backdropFile = name;
        look.backdropExport = String("backdrop");
        look.headerExport = String(c.header);
        look.frameOverlayFile = name;
        Panel panel(name, String("body"), look);
        ASSERT_NE(panel.header(), nullptr) << c.header;
        EXPECT_TRUE(panel.setTitleText(String("Shop")));
        const char* inHeader = c.headerGetsIt ? "title" : "title_text";
        // Comparing the match with a flag checks both directions: the chosen field has the text,
        // and the field that lost does not.
        EXPECT_EQ(panel.header()->findTextField(inHeader)->getText() == String("Shop"), c.headerGetsIt) << c.header;
        EXPECT_EQ(panel.getClip()->findTextField("title")->getText() == String("Shop"), !c.headerGetsIt) << c.header;
    }
    registerBuiltInClipFile(name, nullptr);
}

// A panel whose own clip carries the header's home instance makes its home button of it once; the
// header bar and the backdrop follow setContentY (the backdrop half the usable height further down).
TEST(PanelFrame, TheClipsHomeInstanceBecomesTheHomeButtonAndTheContentMovesWithItsBackdrop) {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 40, 40, 255, 255, 255, 255}});
    w.addTimeline(2, {{1, "face"}});
    w.addTimeline(3, {{2, "home_btn"}}); // the panel's own clip
    w.addTimeline(4, {{1, "bar"}});      // header
    w.addTimeline(5, {});                // backdrop
    w.addExport("body", 3);
    w.addExport("head", 4);
    w.addExport("backdrop", 5);
    const auto bytes = w.write();
    const String name("builtin/frame_parts.qc");
    registerBuiltInClipFile(name, std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), name)));
    PanelLook look;
    look.fullScreen = true;
    look.backdropFile = name;
    look.backdropExport = String("backdrop");
    look.headerExport = String("head");
    look.frameOverlayFile = name;
    {
        Panel panel(name, String("body"), look);
        ASSERT_NE(panel.header(), nullptr);
        ASSERT_NE(panel.backdrop(), nullptr);
        // Building the panel does not create the home button; it appears only once
        // setupCloseButtonFromClip is called.
        EXPECT_EQ(panel.homeButton(), nullptr);
        EXPECT_TRUE(panel.setupCloseButtonFromClip());
        ASSERT_NE(panel.homeButton(), nullptr);
        EXPECT_EQ(panel.getClip()->getChildByName("home_btn"), panel.homeButton());
        EXPECT_FALSE(panel.setupCloseButtonFromClip()) << "made once";
        float width = 0, height = 0;
        // The screen size is filled in through the two references, and the expected backdrop
        // position is derived from it. With a usable height of 640, for instance, it would be 640
        // * 0.5 - 120 = 200.
        PopupManager::usableScreen(width, height);
        panel.setContentY(-120.0f);
        EXPECT_FLOAT_EQ(panel.header()->getY(), -120.0f);
        EXPECT_FLOAT_EQ(panel.backdrop()->getY(), height * 0.5f - 120.0f);
    }
    {
        // The look is reused without full screen and with an empty header name, which gives a
        // panel without a header. Its setContentY has to cope with the absent part.
        look.fullScreen = false;
        look.headerExport = String();
        Panel plain(name, String("head"), look); // no home instance, no header
        EXPECT_FALSE(plain.setupCloseButtonFromClip());
        plain.setContentY(10.0f); // nothing to move
    }
    // Both panels have left their blocks, so the entry is cleared only after the objects that used
    // it are gone.
    registerBuiltInClipFile(name, nullptr);
}

// A text set by a widget's instance name: a text field shows it; a child of another kind is left alone
// and a missing one is named in a debug line only when asked.
TEST(DescendantText, TheWidgetsNamedTextFieldShowsTheText) {
    ClipFileWriter w;
    w.addTextField(1, "old");
    w.addShape(2, {{0, 0, 10, 10, 255, 255, 255, 255}});
    w.addTimeline(3, {{1, "Caption"}, {2, "face"}});
    w.addExport("box", 3);
    const auto bytes = w.write();
    auto file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("texts.qc"));
    ClipWidget widget;
    widget.setClip(file->instantiateExport("box"));
    widget.setExportName(String("box"));
    // Lines are collected from here on, so the clip setup above cannot add to the count.
    const LoggedLines log;
    TextField* shown = MovieClip::setDescendantText(widget, "caption", String("Hello"), true);
    const DisplayObject* face = widget.getChildByName("face");
    EXPECT_EQ(MovieClip::setDescendantText(widget, "face", String("x"), true), nullptr);
    EXPECT_EQ(MovieClip::setDescendantText(widget, "nothing", String("x"), false), nullptr);
    // The count is taken before the one call that should log, which separates the silent cases
    // from it. The face call asked for logging and still adds nothing, because its child exists
    // and is merely of another kind.
    const size_t quiet = log.lines.size();
    EXPECT_EQ(MovieClip::setDescendantText(widget, "nothing", String("x"), true), nullptr);
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(shown->getText().c_str(), "Hello");
    EXPECT_NE(face, nullptr);
    EXPECT_EQ(quiet, 0u) << "neither a shape nor an unasked miss is logged";
    ASSERT_EQ(log.lines.size(), 1u);
    // The line has to name both the missing child and the widget's "box", so that a reader of the
    // log can tell where the text was meant to go.
    EXPECT_NE(log.lines[0].find("\"nothing\""), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("box"), std::string::npos) << log.lines[0];
}

TEST_F(ClipWidgetTest, PanelsArePopupBasesWithTheirClips) {
    Panel panel;
    EXPECT_TRUE(panel.isClipWidget());
    panel.setClip(file->instantiateExport("panel"));
    GameButton* ok = panel.createGameButton("ok_btn");
    ASSERT_NE(ok, nullptr);
    panel.update(0.0f); // the pop starts
    // The first update only starts the opening animation, so this second step is needed to reach
    // the open state; 0.5 is enough to finish it in one go.
    panel.update(0.5f);
    EXPECT_EQ(panel.getAnimationState(), Panel::kOpen);
}

} // namespace
} // namespace ql::test

#include "ui/Scene3DView.h"

namespace ql::test {
namespace {

// Content that records its frames, draws one quad over its viewport and is hit in its viewport's left half.
struct RecordingContent : IScene3DContent {
    std::vector<Scene3DFrame> frames;
    // The range starts at 1 and not at 0, so an offset from the start and an absolute time give
    // different numbers in the tests below.
    float start = 1.0f, end = 5.0f;
    float rate = 1.0f;
    float playRate() const override { return rate; }
    bool drawScene(DrawContext& context, const Scene3DFrame& frame) override {
        // The frame is copied, so its viewport, matrices and time can be checked after the draw
        // has ended.
        frames.push_back(frame);
        return context.addQuad(Matrix2x3(), frame.viewport, nullptr, 0, {1, 1, 1, 1}, frame.colour);
    }
    void timeRange(float& s, float& e) const override {
        s = start;
        e = end;
    }
    bool hitTest(const Scene3DFrame& frame, float x, float) const override {
        // Only x counts. For a viewport from 20 to 120 the middle is 70, so a touch at 30 hits and
        // one at 110 does not.
        return x < (frame.viewport.left + frame.viewport.right) / 2.0f;
    }
};

TEST(Scene3DView, TimePlaysInsideItsRange) {
    auto content = std::make_shared<RecordingContent>();
    Scene3DView view(content);
    EXPECT_TRUE(view.isScene3DView());
    EXPECT_FALSE(Sprite().isScene3DView());
    EXPECT_EQ(view.getTime(), 1.0f);
    EXPECT_EQ(view.getDuration(), 4);
    // The steps build on each other's time. It wraps only when it passes end + 1 = 6, and then
    // goes back by 5 as often as needed: 5.5 + 1 = 6.5 becomes 1.5, and 1.5 + 14 = 15.5 becomes
    // 10.5 and then 5.5. A sum of exactly 6 is kept.
    struct Step {
        float dt;
        float want;
    } steps[] = {{1.5f, 2.5f},  {2.0f, 4.5f},  {1.0f, 5.5f} /* inside the last frame */,
                 {1.0f, 1.5f} /* past end + 1: back by 5 */, {-1.0f, 1.5f} /* ignored */,
                 {14.0f, 5.5f} /* several lengths at once */, {0.5f, 6.0f} /* end + 1 itself stays */};
    for (const Step& s : steps) {
        view.advanceAnimation(s.dt);
        EXPECT_FLOAT_EQ(view.getTime(), s.want) << s.dt;
    }
    view.setTime(10.0f); // min(start + offset, end)
    EXPECT_EQ(view.getTime(), 5.0f);
    // setTime takes an offset, so this is 1 + 0.5 = 1.5. With looping off, a step of 3 would give
    // 4.5 and is held at the range end of 2, without the extra unit that looping allows.
    view.setTime(0.5f);
    view.setPlayRange(1.0f, 2.0f);
    view.setLooping(false);
    view.advanceAnimation(3.0f);
    EXPECT_EQ(view.getTime(), 2.0f); // held at the end
    view.advanceAnimation(1.0f);
    EXPECT_EQ(view.getTime(), 2.0f);
}

// The content's play rate scales the time; a bad rate is taken as 1.
TEST(Scene3DView, ThePlayRateComesFromTheContent) {
    const std::pair<float, float> cases[] = {{1.0f, 1.5f}, {4.0f, 3.0f}, {0.0f, 1.5f}, {-2.0f, 1.5f}, {NAN, 1.5f}};
    for (const auto& [rate, want] : cases) {
        auto content = std::make_shared<RecordingContent>();
        content->rate = rate;
        Scene3DView view(content);
        // Time starts at 1, so a step of 0.5 at rate 4 gives 1 + 2 = 3. The zero, negative and NaN
        // rates all give 1 + 0.5 = 1.5, so a bad rate neither stops the time nor runs it
        // backwards.
        view.advanceAnimation(0.5f);
        EXPECT_FLOAT_EQ(view.getTime(), want) << rate;
    }
}

// An inverted clip rectangle counts as none (the content draws over the whole target); one of no width
// stays and gives the content a viewport of no width.
TEST(Scene3DView, InvertedClipRectanglesAreNone) {
    struct Case {
        QuadRect rect;
        bool kept;
        // Used only for rectangles that are kept; the dropped ones are compared with the whole
        // target instead.
        float viewportWidth;
    } cases[] = {{{0, 0, 100, 50}, true, 100.0f}, {{50, 0, 10, 50}, false, 0.0f}, {{0, 50, 100, 10}, false, 0.0f},
                 {{40, 0, 40, 50}, true, 0.0f}};
    for (const Case& c : cases) {
        ClipScreen screen;
        auto content = std::make_shared<RecordingContent>();
        Scene3DView view(content);
        view.setClipRect(c.rect);
        EXPECT_EQ(view.hasClipRect(), c.kept);
        screen.stage.root().addChild(&view);
        screen.frame(0.0f);
        // One recorded frame is expected in every case, including the rectangle of no width, so
        // the content has to accept an empty viewport.
        ASSERT_EQ(content->frames.size(), 1u);
        const QuadRect& v = content->frames[0].viewport;
        if (c.kept) {
            EXPECT_FLOAT_EQ(v.right - v.left, c.viewportWidth);
        } else {
            EXPECT_GT(v.right - v.left, 100.0f); // the whole target
        }
        // The view is a local of this pass and is destroyed before the screen, so it leaves the
        // stage first.
        screen.stage.root().removeAllChildren();
    }
}

TEST(Scene3DView, ContentDrawsInTheClipRectsViewportBelowTheChildrenAndTakesTouches) {
    ClipScreen screen;
    auto content = std::make_shared<RecordingContent>();
    Scene3DView view(content);
    view.setInteractive(true);
    view.setPosition(20, 10);
    // The rectangle is relative to the view, so at position 20,10 the viewport covers 20..120 by
    // 10..60 on the target.
    view.setClipRect({0, 0, 100, 50});
    Matrix4 camera;
    // One entry is changed from the default so that the check on the recorded frame can tell that
    // this matrix arrived as the view matrix.
    camera.m[12] = 3.0f;
    view.setCameraMatrices(camera, Matrix4{});
    screen.stage.root().addChild(&view);
    screen.frame(0.5f);
    ASSERT_EQ(content->frames.size(), 1u);
    const Scene3DFrame& frame = content->frames[0];
    EXPECT_FLOAT_EQ(frame.viewport.left, 20.0f);
    EXPECT_FLOAT_EQ(frame.viewport.bottom, 60.0f);
    EXPECT_FLOAT_EQ(frame.view.m[12], 3.0f);
    EXPECT_FLOAT_EQ(frame.time, 1.5f); // advanced by the frame's time
    EXPECT_NE(view.getPassStamp(), 0u);

    screen.stage.touchBegan(TouchEvent{1, 30, 30, 30, 30, 30, 30}); // the left half of the viewport
    EXPECT_NE(view.getTouchMask(), 0);
    screen.stage.touchEnded(TouchEvent{1, 30, 30, 30, 30, 30, 30});
    screen.stage.touchBegan(TouchEvent{2, 110, 30, 110, 30, 110, 30}); // the right half: no hit
    // Only the bit of pointer 2 is tested, so the result does not depend on other pointers.
    EXPECT_EQ(view.getTouchMask() & DisplayObject::touchBit(2), 0);
    screen.stage.touchEnded(TouchEvent{2, 110, 30, 110, 30, 110, 30});

    // The target is 256 wide and high, so the view lies wholly outside it, and the frame count
    // must stay at 1.
    view.setPosition(500, 500); // off screen: the content is not asked to draw
    screen.frame(0.0f);
    EXPECT_EQ(content->frames.size(), 1u);

    Sprite box;
    auto shape = std::make_unique<Shape>();
    ShapeItem item;
    item.rect = {10, 10, 30, 40};
    shape->setItems({item});
    box.addChild(shape.get());
    screen.stage.root().addChild(&box);
    // Back at the origin, the view's coordinates equal those of the stage, so the clip rectangle
    // should come out as the shape's own 10..30 by 10..40.
    view.setPosition(0, 0);
    ASSERT_TRUE(view.clipToObject(box));
    EXPECT_FLOAT_EQ(view.getClipRect().left, 10.0f);
    EXPECT_FLOAT_EQ(view.getClipRect().bottom, 40.0f);
    screen.stage.root().removeAllChildren();
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// Counts through a pointer to the widget's counter, so the test can read the total without knowing
// the button's concrete type.
struct ReleaseCountingButton : Button {
    int* released;
    explicit ReleaseCountingButton(int* counter) : released(counter) {}
    void onReleased() override { ++*released; }
};

struct ReleaseCountingWidget : ClipWidget {
    int released = 0;
    int heard = 0;
    void onButtonPressed(Button&) override { ++heard; }
    // createButton obtains its button object from this hook, which is how the counting type gets
    // in without changing the creation code.
    std::unique_ptr<Button> createButtonObject() override {
        return std::make_unique<ReleaseCountingButton>(&released);
    }
};

} // namespace

TEST_F(ClipWidgetTest, TheButtonNameFlagAlsoChoosesTheReleaseStep) {
    struct Case {
        bool keepNames;
        const char* name;
        int released;
    };
    // With names kept, the button is called ok_btn and its onReleased runs once. Without them the
    // name is empty and onReleased is not called. The widget hears the press in both cases, so
    // code placed in onReleased depends on the flag.
    for (const Case& c : {Case{true, "ok_btn", 1}, Case{false, "", 0}}) {
        SCOPED_TRACE(c.keepNames);
        ClipScreen screen;
        ReleaseCountingWidget widget;
        widget.setClip(file->instantiateExport("panel"));
        // Set before the button is created, as the flag decides what name the new button gets.
        widget.setKeepButtonNames(c.keepNames);
        Button* ok = widget.createButton("ok_btn", true);
        ASSERT_NE(ok, nullptr);
        EXPECT_STREQ(ok->getName().c_str(), c.name);
        screen.stage.root().addChild(&widget);
        screen.frame();
        screen.tap(20, 20);
        EXPECT_EQ(widget.heard, 1);
        EXPECT_EQ(widget.released, c.released);
    }
}

} // namespace ql::test

namespace ql::test {

TEST_F(ClipWidgetTest, AdoptedButtonsOfSubClipsReportPressesToThePanel) {
    // Keeps addresses rather than names, so the check proves that this very button reported and
    // not another one of the same name.
    struct RecordingPanel : Panel {
        std::vector<Button*> pressed;
        void onButtonPressed(Button& button) override { pressed.push_back(&button); }
    } panel;
    panel.setClip(file->instantiateExport("panel"));
    MovieClip* list = panel.findMovieClip("list");
    ASSERT_NE(list, nullptr);
    // The button replaces the face inside the list, one level below the panel's clip, yet its
    // presses go to the panel that adopted it.
    GameButton* face = panel.adoptGameButton(*list, "FACE");
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(list->getChildByName("face"), face);
    // Pressing the button directly needs no stage, frame or touch, so only the reporting path is
    // tested.
    face->press();
    ASSERT_EQ(panel.pressed.size(), 1u);
    EXPECT_EQ(panel.pressed[0], face);
    // There is no flag for an optional child here: a missing name logs an error and gives null.
    EXPECT_EQ(errorsDuring([&] { EXPECT_EQ(panel.adoptGameButton(*list, "missing"), nullptr); }), 1);
}

} // namespace ql::test
