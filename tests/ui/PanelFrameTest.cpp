#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "render/device/null/NullContext.h"
#include "TestPopupManager.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/TouchDispatcher.h"

// A panel's frame buttons tapped on the stage, the wide-screen shifts, and the popup stack kept frame by
// frame.

namespace ql::test::panel_frame {
namespace {

constexpr char kFile[] = "test/panel_frame.qc";

// framed: a body with the panel's own close and back instances; bare: a body alone; header: a bar with
// the home and back buttons and a left part.
void registerFrameFile() {
    ClipFileWriter w;
    w.addShape(1, {{-20, -20, 20, 20, 200, 200, 200, 255}});
    w.addShape(2, {{-150, -100, 150, 100, 60, 60, 60, 255}});
    w.addShape(3, {{-50, 0, 50, 20, 30, 30, 30, 255}});
    w.addTimeline(10, {{1, "body"}});
    w.addTimeline(20, {{2, "body"}, {10, Panel::kCloseNames[0]}, {10, Panel::kBackNames[1]}});
    w.addTimeline(21, {{2, "body"}});
    w.addTimeline(22, {{3, Panel::kHeaderBar}, {10, Panel::kHeaderHomeName}, {10, Panel::kHeaderBackName}, {10, Panel::kHeaderLeftPart}});
    w.addExport("framed", 20);
    w.addExport("bare", 21);
    w.addExport("header", 22);
    const auto bytes = w.write();
    registerBuiltInClipFile(String(kFile), ClipFile::fromBytes(bytes.data(), bytes.size(), String(kFile)));
}

// A popup on an export of the test file that counts its back presses and records its updates.
class FramePopup : public Popup {
public:
    FramePopup(int kind, const char* exportName, const PanelLook& look, std::vector<int>* updates = nullptr)
        : Popup(kind, String(kFile), String(exportName), look), updates_(updates) {}
    void onBackButton(Button&) override { ++backs; }
    bool animatesClose() const override { return animated; }
    void update(float dt) override {
        Popup::update(dt);
        if (updates_ != nullptr) {
            updates_->push_back(getKind());
        }
    }
    int backs = 0;
    bool animated = false;

private:
    std::vector<int>* updates_;
};

struct Heard : IPopupListener {
    std::vector<std::pair<int, int>> seen;
    void onPopupStackChanged(int closed, int top) override { seen.emplace_back(closed, top); }
};

class PanelFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        setMainStage(&stage);
        stage.setViewport(1024, 576);
        registerFrameFile();
        manager = testPopupManager();
        manager->addListener(&heard);
        touches.addReceiver(&stage);
    }
    void TearDown() override {
        touches.removeReceiver(&stage);
        PopupManager::destroyInstance();
        registerBuiltInClipFile(String(kFile), nullptr);
        setMainStage(nullptr);
    }
    void frame(float dt = 0.05f) {
        manager->update(dt);
        renderer.beginFrame(1024, 576);
        stage.drawFrame(renderer, 1024, 576, 0.0f);
        renderer.endFrame();
    }
    // A touch that goes down and up at the object's origin on the stage.
    void tap(const DisplayObject& object) {
        float x = 0, y = 0;
        object.localToGlobal(0.0f, 0.0f, x, y);
        touches.touchBegan(1, x, y);
        touches.touchEnded(1, x, y);
    }
    static PanelLook fullScreenLook() {
        return PanelLook{true, false, String(kFile), String("bare"), String("header"), false, String(kFile)};
    }

    std::shared_ptr<ql3dContext> device = createNullContext();
    BatchRenderer renderer{device};
    Stage stage;
    TouchDispatcher touches;
    PopupManager* manager = nullptr;
    Heard heard;
};

// The shifts move by half of what the usable width has beyond 1024 (back the other way on a narrower
// screen), never the y; null is passed over.
TEST_F(PanelFrameTest, TheWideScreenShiftsMoveByHalfTheWidthPastTheDesign) {
    struct Case {
        float width;
        float left, right; // x after each shift, from 10
    };
    const Case cases[] = {{1224.0f, -90.0f, 110.0f}, {1024.0f, 10.0f, 10.0f}, {824.0f, 110.0f, -90.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        stage.setViewport(c.width, 576);
        Sprite left, right;
        left.setPosition(10.0f, 7.0f);
        right.setPosition(10.0f, 7.0f);
        shiftLeftForWideScreen(&left);
        shiftRightForWideScreen(&right);
        EXPECT_FLOAT_EQ(left.getX(), c.left);
        EXPECT_FLOAT_EQ(right.getX(), c.right);
        EXPECT_FLOAT_EQ(left.getY(), 7.0f);
        EXPECT_FLOAT_EQ(right.getY(), 7.0f);
    }
    shiftLeftForWideScreen(nullptr);
    shiftRightForWideScreen(nullptr);
}

// The frame buttons, tapped where they show: a panel without a header takes its own close and back
// instances, a full-screen one the header's home and back buttons (its own instances hidden). Close
// closes the popup, back reaches onBackButton only, home closes every open popup; close and home play the
// popup button sound, back the ordinary one.
TEST_F(PanelFrameTest, TheFrameButtonsCloseGoBackAndSweepWhenTapped) {
    enum class Which { kClose, kBack, kHome };
    struct Case {
        const char* what;
        bool fullScreen;
        Which button;
        bool closed, belowClosed;
        int backs;
        const char* sound;
    };
    const Case cases[] = {
        {"own close", false, Which::kClose, true, false, 0, "popup_button"},
        {"own back", false, Which::kBack, false, false, 1, "click"},
        {"header back", true, Which::kBack, false, false, 1, "click"},
        {"header home", true, Which::kHome, true, true, 0, "popup_button"},
    };
    std::vector<std::string> sounds;
    GameButton::setSoundHook([&sounds](const String& sound) { sounds.emplace_back(sound.c_str()); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sounds.clear();
        ASSERT_TRUE(manager->showPopup(std::make_unique<FramePopup>(70, "bare", PanelLook()), true));
        Popup* below = manager->getTopPopup();
        auto made = std::make_unique<FramePopup>(71, "framed", c.fullScreen ? fullScreenLook() : PanelLook());
        FramePopup* popup = made.get();
        MovieClip* clip = popup->getClip();
        ASSERT_NE(clip, nullptr);
        clip->getChildByName(Panel::kCloseNames[0])->setPosition(100.0f, -60.0f);
        clip->getChildByName(Panel::kBackNames[1])->setPosition(-100.0f, -60.0f);
        if (c.fullScreen) {
            ASSERT_NE(popup->header(), nullptr);
            popup->header()->getChildByName(Panel::kHeaderHomeName)->setPosition(300.0f, 40.0f);
            popup->header()->getChildByName(Panel::kHeaderBackName)->setPosition(-300.0f, 40.0f);
        }
        popup->showHeader();
        ASSERT_TRUE(manager->showPopup(std::move(made), !c.fullScreen)); // a full-screen one covers the screen as it is
        if (c.fullScreen) {
            EXPECT_EQ(popup->closeButton(), nullptr);
            ASSERT_NE(popup->homeButton(), nullptr);
            EXPECT_TRUE(popup->header()->isVisible());
            EXPECT_FALSE(clip->getChildByName(Panel::kCloseNames[0])->isVisible());
            EXPECT_FALSE(clip->getChildByName(Panel::kBackNames[1])->isVisible());
        } else {
            ASSERT_NE(popup->closeButton(), nullptr);
            EXPECT_EQ(popup->homeButton(), nullptr);
        }
        ASSERT_NE(popup->backButton(), nullptr);
        for (int i = 0; i < 10; ++i) {
            frame(); // through the opening pop
        }
        const Button* button = c.button == Which::kClose  ? popup->closeButton()
                               : c.button == Which::kBack ? popup->backButton()
                                                          : popup->homeButton();
        tap(*button);
        EXPECT_EQ(popup->isClosed(), c.closed);
        EXPECT_EQ(below->isClosed(), c.belowClosed);
        EXPECT_EQ(popup->backs, c.backs);
        EXPECT_EQ(sounds, std::vector<std::string>{c.sound});
        frame();
        EXPECT_EQ(manager->getPopupCount(), 2 - int(c.closed) - int(c.belowClosed));
        manager->closeAll();
        frame();
        ASSERT_EQ(manager->getPopupCount(), 0);
    }
    GameButton::setSoundHook(nullptr);
}

// Frame by frame: the popups run from the top down; a closing one runs its 0.22 s and leaves the stack
// (deleted) in the frame its closing ends, the listeners hearing its kind and the new top's; the last one
// gone is heard with -1.
TEST_F(PanelFrameTest, TheStackRunsTopDownAndAClosedPopupGoesInTheFrameItsClosingEnds) {
    std::vector<int> updates;
    FramePopup* popups[3] = {};
    for (int i = 0; i < 3; ++i) {
        auto made = std::make_unique<FramePopup>(80 + i, "bare", PanelLook(), &updates);
        made->animated = i == 2;
        popups[i] = made.get();
        ASSERT_TRUE(manager->showPopup(std::move(made), true));
    }
    frame();
    EXPECT_EQ(updates, (std::vector<int>{82, 81, 80}));
    heard.seen.clear();
    popups[2]->close();
    const struct Step {
        float dt;
        int count;
    } steps[] = {{0.1f, 3}, {0.1f, 3}, {0.05f, 2}};
    for (const Step& s : steps) {
        updates.clear();
        frame(s.dt);
        EXPECT_EQ(manager->getPopupCount(), s.count);
        ASSERT_FALSE(updates.empty());
        EXPECT_EQ(updates.front(), 82) << "the closing popup runs first, its last update too";
    }
    EXPECT_EQ(heard.seen, (std::vector<std::pair<int, int>>{{82, 81}}));
    EXPECT_EQ(manager->getTopPopup(), popups[1]);
    popups[1]->close();
    popups[0]->close();
    EXPECT_TRUE(popups[0]->isClosed());
    heard.seen.clear();
    frame();
    EXPECT_EQ(manager->getPopupCount(), 0);
    EXPECT_EQ(heard.seen, (std::vector<std::pair<int, int>>{{81, 80}, {80, -1}}));
}

} // namespace
} // namespace ql::test::panel_frame
