/*
 * Checks small widget classes against one clip file built in memory, with a null render device
 * where a stage is needed. The clip file's export names tie the tests together: widgets find their
 * clips, slots and check frames by those names, so renaming one breaks the tests that look it up.
 * The clip pool and the built-in file registry are reached without an instance, so what a test
 * puts there can outlast it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "LogCapture.h"
#include "data/GameData.h"
#include "render/device/null/NullContext.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MessageDrivenWidget.h"
#include "ui/ModePopup.h"
#include "ui/PartsAnimator.h"
#include "ui/RowCheckButton.h"
#include "ui/Stage.h"
#include "ui/TouchDispatcher.h"
#include "ui/WidgetSprites.h"

namespace ql::test {
namespace {

// host: slots part_back and part_main and a face (0..40); gem / gem_back: four frames, "show" at 1;
// row_: a two-frame check clip (unchecked, checked); screen: a host under the name "card" and a face.
std::shared_ptr<ClipFile> familiesFile() {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 40, 40, 255, 0, 0, 255}});
    w.addTimeline(10, {});
    w.addTimeline(20, {{10, "part_back"}, {10, "part_main"}, {1, "face"}});
    // Four frames place the same single child, so only the frame index and the label tell them
    // apart.
    std::vector<ClipFileFrame> frames(4);
    for (auto& f : frames) f.placements = {{0}};
    frames[1].label = String("show");
    w.addTimelineFrames(30, {{1, "face"}}, frames);
    std::vector<ClipFileFrame> checks(2);
    checks[0] = {{{0, 0xFFFF, 0xFFFF}}, "unchecked"};
    checks[1] = {{{0, 0xFFFF, 0xFFFF}}, "checked"};
    w.addTimelineFrames(31, {{1, "face"}}, checks);
    // The host sits inside this timeline as "card", so a button made from that child also has the
    // part slots below it.
    w.addTimeline(40, {{20, "card"}, {1, "bg"}});
    w.addExport("host", 20);
    w.addExport("gem", 30);
    // Both names lead to the same timeline. There is no front export, so a parts animator for
    // "gem" finds art for the back and main slots only.
    w.addExport("gem_back", 30);
    w.addExport("row_", 31);
    w.addExport("screen", 40);
    const auto bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("families.qc"));
}

// The renderer is built from the device, so the device must stay declared before it. The
// destructor first stops touches from reaching the stage and then detaches the children, which
// belong to the tests and not to the stage.
struct FamiliesScreen {
    std::shared_ptr<ql3dContext> device = createNullContext();
    BatchRenderer renderer{device};
    Stage stage;
    TouchDispatcher touches;
    FamiliesScreen() { touches.addReceiver(&stage); }
    ~FamiliesScreen() {
        touches.removeReceiver(&stage);
        stage.root().removeAllChildren();
    }
    void frame() {
        renderer.beginFrame(256, 256);
        stage.drawFrame(renderer, 256, 256, 0.02f);
        renderer.endFrame();
    }
};

struct WidgetFamiliesRecorder : ITouchRelayTarget {
    std::vector<std::string> calls;
    // The comma operator records the step and then returns true, so the target reports each begin,
    // move and end as handled.
    bool relayTouchBegin(const TouchEvent& e) override { return record("begin", e.touchId), true; }
    bool relayTouchMove(const TouchEvent& e) override { return record("move", e.touchId), true; }
    bool relayTouchEnd(const TouchEvent& e) override { return record("end", e.touchId), true; }
    void relayTouchCancel(int id) override { record("cancel", id); }
    void record(const char* what, int id) { calls.push_back(std::string(what) + std::to_string(id)); }
};

TEST(TouchRelaySprite, PassesEveryTouchStepToItsTarget) {
    auto file = familiesFile();
    FamiliesScreen screen;
    WidgetFamiliesRecorder target;
    TouchRelaySprite relay(&target);
    EXPECT_EQ(relay.walkMark, TouchRelaySprite::kScalePassMark);
    ClipHolderSprite face(file, String("host"));
    face.setInteractive(true);
    // The relay has no picture of its own; the 40 x 40 face below it gives the touches at (10, 10)
    // and (12, 10) something to hit.
    relay.addChild(&face);
    screen.stage.root().addChild(&relay);
    screen.frame();
    screen.touches.touchBegan(3, 10, 10);
    screen.touches.touchMoved(3, 12, 10);
    screen.touches.touchEnded(3, 12, 10);
    // Called directly with an id that never began: the relay passes it on without checking it
    // against the running touch.
    relay.cancelTouch(4);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"begin3", "move3", "end3", "cancel4"}));
    // The face is declared after the relay and so is destroyed first; it is detached here while
    // both still exist.
    relay.removeAllChildren();
}

TEST(ClipHolderSprite, ShowsItsExportAndDeletesItsClip) {
    auto file = familiesFile();
    ClipHolderSprite holder(file, String("host"));
    ASSERT_NE(holder.getClip(), nullptr);
    EXPECT_EQ(holder.getClip()->getParent(), &holder);
    EXPECT_STREQ(holder.getText().c_str(), "host");
    // Setting a clip replaces the one before it, so the child count stays at 1 instead of growing
    // to 2.
    holder.setClip(file->instantiateExport("gem"));
    EXPECT_EQ(holder.getNumChildren(), 1);
    EXPECT_STREQ(holder.getClip()->getExportName().c_str(), "gem");
    holder.setClip(nullptr);
    EXPECT_EQ(holder.getNumChildren(), 0);
}

TEST(PooledClipSprite, GivesItsClipBackAndTheNextOneReusesIt) {
    // The pool is shared by the whole process, so clips left by an earlier test would upset the
    // counts below.
    ClipInstancePool::clear();
    auto file = familiesFile();
    const MovieClip* first = nullptr;
    {
        PooledClipSprite sprite(file, String("gem"));
        // Kept for its address only. The clip outlives the sprite because the pool holds it, which
        // is what makes the later comparison meaningful.
        first = sprite.getClip();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(ClipInstancePool::keptCount(), 0);
    }
    EXPECT_EQ(ClipInstancePool::keptCount(file.get(), String("gem")), 1);
    {
        PooledClipSprite again(file, String("gem"));
        EXPECT_EQ(again.getClip(), first);
        EXPECT_EQ(again.getClip()->getParent(), &again);
        // A reused clip must start at its first frame, as a new one would.
        EXPECT_EQ(again.getClip()->getCurrentFrame(), 0);
        EXPECT_EQ(ClipInstancePool::keptCount(), 0);
    }
    // The pool keeps at most kPerExport clips of one export.
    {
        std::vector<std::unique_ptr<PooledClipSprite>> many;
        // All these sprites are alive together, so no clip can be reused among them. When the
        // vector goes, kPerExport + 3 clips come back and three of them are not kept.
        for (int i = 0; i < ClipInstancePool::kPerExport + 3; ++i) {
            many.push_back(std::make_unique<PooledClipSprite>(file, String("gem")));
        }
    }
    EXPECT_EQ(ClipInstancePool::keptCount(file.get(), String("gem")), ClipInstancePool::kPerExport);
    ClipInstancePool::clear();
    EXPECT_EQ(ClipInstancePool::keptCount(), 0);
}

TEST(MessageDrivenWidget, SwallowsTouchesAndItsFlagResetsTheButtons) {
    auto file = familiesFile();
    MessageDrivenWidget widget;
    widget.setClip(file->instantiateExport("screen"));
    GameButton* card = widget.createGameButton("card");
    ASSERT_NE(card, nullptr);
    // The state is set by hand, without a touch, so that the reset to normal can only come from
    // setFlag.
    card->setState(Button::kPressed);
    widget.setFlag(true);
    EXPECT_TRUE(widget.getFlag());
    EXPECT_EQ(card->getState(), Button::kNormal);
    EXPECT_TRUE(widget.onTouchBegin(TouchEvent{}));
    // The touch is consumed although the mask stays 0, so the widget blocks what lies below it
    // without following the finger.
    EXPECT_EQ(widget.getTouchMask(), 0) << "consumed without tracking";
    EXPECT_FALSE(widget.isWaiting());
    EXPECT_FALSE(widget.acceptsMessage(1));
}

TEST(FixedKindPopups, AnswerThePopupManagersQuestions) {
    // One row holds a popup and the answers expected from it. The rows are filled by position, so
    // the order of these fields must match the lists below.
    struct Case {
        const char* what;
        std::unique_ptr<Popup> popup;
        int kind;
        bool dims;
        bool home0, home2, home7;
        bool keepsBar, keepsElements;
    };
    // Rows are pushed one at a time because a unique_ptr cannot be copied out of an initializer
    // list.
    std::vector<Case> cases;
    cases.push_back({"146 darkening", std::make_unique<Popup146>(true), 146, true, true, false, false, true, false});
    // The constructor argument changes only the answer about outside taps; the kind and the home
    // answers are the same for both.
    cases.push_back({"146 clear", std::make_unique<Popup146>(false), 146, false, true, false, false, true, false});
    cases.push_back({"148", std::make_unique<Popup148>(), 148, false, false, false, false, false, true});
    cases.push_back({"83", std::make_unique<MapEditPopup>(MapEditSubmission{}), 83, false, false, false, false, false,
                     false});
    for (const Case& c : cases) {
        EXPECT_EQ(c.popup->keepsHomeBarVisible(), c.keepsBar) << c.what;
        EXPECT_EQ(c.popup->keepsHomeElementsVisible(), c.keepsElements) << c.what;
        EXPECT_EQ(c.popup->getPopupKind(), c.kind) << c.what;
        EXPECT_EQ(c.popup->closesOnOutsideTap(), c.dims) << c.what;
        EXPECT_EQ(c.popup->allowsHomeElement(0), c.home0) << c.what;
        EXPECT_EQ(c.popup->allowsHomeElement(2), c.home2) << c.what;
        EXPECT_EQ(c.popup->allowsHomeElement(7), c.home7) << c.what;
    }
    ListPopupContent list;
    EXPECT_TRUE(list.getText().isEmpty());
    NamedWidget named;
    NamedWidget::setName(named, String("page"));
    EXPECT_STREQ(named.getName().c_str(), "page");
}

TEST(RowCheckButton, ShowsTheRowsExportAndFlipsWhenClicked) {
    auto file = familiesFile();
    // The button is given a row and no file, so the file must be registered under kClipFile before
    // the first button is made.
    registerBuiltInClipFile(String(RowCheckButton::kClipFile), file);
    GameData row(nullptr); // a detached row: no name, no export of its own
    // With no export of its own the row yields the bare prefix "row_", which is why the test file
    // has an export of exactly that name.
    EXPECT_STREQ(rowExportName(&row).c_str(), "row_");
    EXPECT_TRUE(rowExportName(nullptr).isEmpty());
    RowCheckButton button(&row);
    EXPECT_EQ(button.getRow(), &row);
    ASSERT_NE(button.getOwnerClip(), nullptr);
    EXPECT_EQ(button.getOwnerClip()->getCurrentFrame(), 0); // unchecked
    button.setChecked(true);
    // The check state picks the frame: 0 is labelled "unchecked" and 1 "checked".
    EXPECT_EQ(button.getOwnerClip()->getCurrentFrame(), 1);
    // A null row gives an empty export name, and the button is then built without a clip.
    RowCheckButton none(nullptr);
    EXPECT_EQ(none.getOwnerClip(), nullptr);
}

TEST(GameButtonParts, ReplacingThePartsAnimatorTakesTheOldPartsOut) {
    auto file = familiesFile();
    ScalableWidget widget;
    widget.setClip(file->instantiateExport("screen"));
    GameButton* card = widget.createGameButton("card");
    ASSERT_NE(card, nullptr);
    // The slot is an empty clip, so its child count is exactly the number of parts put into it.
    MovieClip* back = card->clip()->findMovieClip("part_back");
    ASSERT_NE(back, nullptr);
    PartsAnimator* first = GameButton::replacePartsAnimator(*card, file.get(), String("gem"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(back->getNumChildren(), 1);
    // The same export is used again on purpose: if the old part stayed, the slot would hold 2
    // children.
    PartsAnimator* second = GameButton::replacePartsAnimator(*card, file.get(), String("gem"));
    EXPECT_EQ(card->getPartsAnimator(), second);
    EXPECT_EQ(back->getNumChildren(), 1) << "the first animator's part left its slot";
    // A button without a clip has no slots to fill, so no animator is made and null comes back.
    GameButton bare;
    EXPECT_EQ(GameButton::replacePartsAnimator(bare, file.get(), String("gem")), nullptr);
}

} // namespace
} // namespace ql::test
