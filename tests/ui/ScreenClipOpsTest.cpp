/*
 * Runs the clip helpers on small exports loaded by name and checks the display tree they leave
 * behind: parents, child indices, matrices, frames and visibility. Clips are owned by the
 * unique_ptr a test holds, or moved into the object under test, while display parents are given
 * raw pointers. The overlay and tooltip tests also need a PopupManager and put a ManagerScope
 * first, because the manager and the overlay hooks outlast a single call. Failure paths count
 * logged errors as well as checking the null or false result.
 */
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "render/device/null/NullContext.h"
#include "ui/Button.h"
#include "ui/Stage.h"
#include "ui/StageRenderer.h"
#include "ui/TouchDispatcher.h"
#include "ui/BattleModePanel.h"
#include "ui/OffscreenImage.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/ScreenClipOps.h"
#include "ui/TooltipBubble.h"

namespace ql::test {
namespace {

// Registration runs on each call, so a test can ask for an export without a fixture. Several tests
// load two parts, which means registerScreenClipParts has to tolerate being repeated.
std::unique_ptr<MovieClip> part(const char* exportName) {
    registerScreenClipParts();
    return instantiatePanelPart(String(screen_parts::kClipFile), String(exportName));
}

// Gives a test its own manager. The destructor also empties the overlay hooks, because they are
// installed outside the manager and hold lambdas that refer to the test's local variables; left in
// place, they would reach into the next test.
struct ManagerScope {
    ManagerScope() { PopupManager::createInstance(); }
    ~ManagerScope() {
        setOverlayHooks({});
        PopupManager::destroyInstance();
    }
    // Dereferences without a check, which holds only while the scope is alive.
    PopupManager& manager() { return *PopupManager::findInstance(); }
};

// Both modes have to leave the picture unchanged and differ in who carries the offset. With
// replace the widget gets tx 30 and the slot is left at 0; without it the widget stays at 0 and
// the slot keeps 30. The sum is 30 in both.
TEST(ScreenClipOps, WrapNamedInstanceTakesThePlaceOrKeepsTheInstanceTransform) {
    for (bool replace : {true, false}) {
        std::unique_ptr<MovieClip> holder = part(screen_parts::kTripleExport);
        ASSERT_NE(holder, nullptr);
        MovieClip* slot = holder->findMovieClip(screen_parts::kTripleSlots[1]);
        ASSERT_NE(slot, nullptr);
        Matrix2x3 at;
        at.tx = 30;
        at.ty = -12;
        slot->setMatrix(at);
        // Read before wrapping, because afterwards the slot sits inside the widget and its index
        // no longer refers to the holder.
        const int index = slot->getIndexInParent();
        ScalableWidget* widget = wrapNamedInstance(*holder, String(screen_parts::kTripleSlots[1]), replace);
        ASSERT_NE(widget, nullptr) << replace;
        EXPECT_EQ(widget->getClip(), slot);
        EXPECT_EQ(widget->getParent(), holder.get());
        EXPECT_EQ(widget->getIndexInParent(), index);
        // Being a child is not enough: the holder must also count the widget as one of its
        // instances.
        EXPECT_TRUE(holder->isInstance(widget));
        // Either way the instance is drawn where it stood.
        EXPECT_EQ(widget->getMatrix().tx + slot->getMatrix().tx, 30.0f) << replace;
        EXPECT_EQ(replace ? widget->getMatrix().tx : slot->getMatrix().tx, 30.0f) << replace;
    }
    std::unique_ptr<MovieClip> holder = part(screen_parts::kTripleExport);
    // An unknown name gives null and exactly one logged error, so a wrong instance name leaves a
    // trace.
    EXPECT_EQ(errorsDuring([&] { EXPECT_EQ(wrapNamedInstance(*holder, String("missing"), false), nullptr); }), 1);
}

// Sends a touch the whole way, from the dispatcher through the stage to the button and on to the
// listener, instead of calling the handler directly.
TEST(ScreenClipOps, GameButtonOnAnObjectReportsToItsListener) {
    struct Listener : IButtonListener {
        int presses = 0;
        void onButtonPressed(Button&) override { ++presses; }
    } listener;
    // The button takes over the clip but gets the listener as a plain pointer. The listener is
    // declared first and so outlives the button.
    std::unique_ptr<GameButton> button = createGameButtonOn(part(screen_parts::kMarkExport), &listener);
    ASSERT_NE(button, nullptr);
    std::shared_ptr<ql3dContext> device = createNullContext();
    BatchRenderer renderer{device};
    Stage stage;
    TouchDispatcher touches;
    touches.addReceiver(&stage);
    button->setPosition(100, 100);
    stage.root().addChild(button.get());
    renderer.beginFrame(256, 256);
    stage.drawFrame(renderer, 256, 256, 0.0f);
    renderer.endFrame();
    // The button stands at 100, 100, so its 20 x 20 mark covers 90 to 110 on both axes. The touch
    // lands 4 right of and 2 below the origin, inside the mark, and ends on the same point.
    touches.touchBegan(1, 104, 102); // the mark's first frame: 20 x 20 round its origin
    touches.touchEnded(1, 104, 102);
    EXPECT_EQ(listener.presses, 1);
    // Locals are destroyed in reverse order, so the stage goes before the button. Unlinking them
    // first means neither is destroyed while still tied to the other.
    stage.root().removeChild(button.get());
    // Without an object there is nothing to press, so the result is null and not an empty button.
    EXPECT_EQ(createGameButtonOn(nullptr, &listener), nullptr);
}

// Goes on, off and on again with one clip, so the last step proves that the first state can be
// restored. Frame 0 is on and frame 1 is off, and each state has a text field of its own to look
// up.
TEST(ScreenClipOps, ToggleClipFrameAndLabelFollowTheState) {
    std::unique_ptr<MovieClip> toggle = part(screen_parts::kToggleExport);
    ASSERT_NE(toggle, nullptr);
    struct Case {
        bool on;
        int frame;
        const char* field;
        const char* key;
    };
    const Case cases[] = {{true, 0, screen_parts::kToggleOnField, screen_parts::kToggleOnKey},
                          {false, 1, screen_parts::kToggleOffField, screen_parts::kToggleOffKey},
                          {true, 0, screen_parts::kToggleOnField, screen_parts::kToggleOnKey}};
    for (const Case& c : cases) {
        EXPECT_TRUE(setToggleClip(*toggle, c.on));
        EXPECT_EQ(toggle->getCurrentFrame(), c.frame);
        EXPECT_EQ(toggle->findTextField(c.field)->getText(), String(c.key)) << c.on; // no table: the key
    }
    std::unique_ptr<MovieClip> mark = part(screen_parts::kMarkExport);
    // The result tells the caller whether the clip could be switched at all; the mark export
    // cannot serve as a toggle.
    EXPECT_FALSE(setToggleClip(*mark, false));
}

TEST(ScreenClipOps, BadgeGoesIntoItsSlotAndPartFollowsTheRecord) {
    std::unique_ptr<MovieClip> holder = part(screen_parts::kHolderExport);
    ASSERT_NE(holder, nullptr);
    // The flag picks the export: true takes entry 1 of kBadgeExports. The badge is scaled to 0.75
    // as it goes in.
    MovieClip* badge = attachBadgeClip(*holder, true);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->getExportName(), String(screen_parts::kBadgeExports[1]));
    EXPECT_FLOAT_EQ(badge->getMatrix().a, 0.75f);
    // The badge answers to the slot's name, which is how a later call can find the badge it has to
    // replace.
    EXPECT_EQ(holder->getChildByName(screen_parts::kBadgeSlot), badge);
    // A second badge replaces the first.
    MovieClip* plain = attachBadgeClip(*holder, false);
    EXPECT_EQ(holder->getChildByName(screen_parts::kBadgeSlot), plain);

    Sprite own;
    // The record pairs an object with the clip that holds its marker, and both must change
    // together. Hiding comes first because a later show then has something to undo.
    ClipPartRecord record{&own, holder.get()};
    for (bool visible : {false, true}) {
        setPartVisible(record, visible);
        EXPECT_EQ(own.isVisible(), visible);
        EXPECT_EQ(holder->getChildByName(screen_parts::kPartMarker)->isVisible(), visible);
    }
    // Row ids below 1 only hide the placeholder.
    EXPECT_EQ(placeDataClip(0, *holder), nullptr);
    EXPECT_FALSE(holder->getChildByName(screen_parts::kDataPlaceholder)->isVisible());
}

// Covers three ways to build a controller on one clip. With a source, the source wins over the
// start frame: value 1 gives frame 1, not 7. Without a source the clip is hidden, and a controller
// is made only if emptyAllowed is set. The frame of -1 in the middle row is never compared, since
// no controller exists there.
TEST(ScreenClipOps, ClipControllerFollowsItsSourceOrHidesTheClip) {
    std::unique_ptr<MovieClip> mark = part(screen_parts::kMarkExport);
    ASSERT_NE(mark, nullptr);
    int value = 1;
    struct Case {
        bool withSource;
        bool emptyAllowed;
        bool made;
        bool visible;
        int frame;
    };
    const Case cases[] = {{true, false, true, true, 1}, {false, false, false, false, -1}, {false, true, true, false, 2}};
    for (const Case& c : cases) {
        ClipController::Source source;
        if (c.withSource) {
            source = [&value] { return value; };
        }
        std::unique_ptr<ClipController> controller = createClipController(source, mark.get(), c.emptyAllowed, 7);
        EXPECT_EQ(controller != nullptr, c.made);
        EXPECT_EQ(mark->isVisible(), c.visible);
        if (controller != nullptr) {
            // The mark has three frames, so 7 becomes 2, the highest index.
            EXPECT_EQ(mark->getCurrentFrame(), c.frame); // 7 is clamped to the last frame
        }
    }
    // The source is asked again at each update, so changing the captured variable is enough to
    // move the clip. Update returns the frame it settled on.
    std::unique_ptr<ClipController> live = createClipController([&value] { return value; }, mark.get(), false, 0);
    value = 0;
    EXPECT_EQ(live->update(), 0);
    EXPECT_EQ(mark->getCurrentFrame(), 0);
    // The lower end is clamped too: -5 gives frame 0 and not an invalid index.
    value = -5;
    EXPECT_EQ(live->update(), 0);
}

TEST(ScreenClipOps, TextBindingWritesTheValueByKindOnlyWhenItChanges) {
    std::unique_ptr<MovieClip> toggle = part(screen_parts::kToggleExport);
    long long value = 12345;
    struct Case {
        int kind;
        long long a, b;
        const char* shown;
    };
    // Kind 0 writes the number alone and kind 2 writes it with b behind a slash. In the last row b
    // is 100, which brings 12345 down to 100; in the first row, with a 1 and b 0, the number is
    // written as it is.
    const Case cases[] = {{0, 1, 0, "12345"}, {2, 0, 20000, "12345 / 20000"}, {0, 0, 100, "100"}};
    for (const Case& c : cases) {
        auto binding = createTextBinding(toggle.get(), String(screen_parts::kToggleOnField), c.kind,
                                         [&value] { return value; }, c.a, c.b, true);
        ASSERT_NE(binding, nullptr);
        EXPECT_EQ(binding->field()->getText(), String(c.shown)) << c.kind;
        // Creating the binding already wrote the text, so an update with the same value has
        // nothing to do and says so.
        EXPECT_FALSE(binding->update());
    }
    auto binding = createTextBinding(toggle.get(), String(screen_parts::kToggleOnField), 0, [&value] { return value; }, 1, 0, true);
    value = 7;
    EXPECT_TRUE(binding->update());
    EXPECT_EQ(binding->field()->getText(), String("7"));
    // A field that does not exist gives no binding and one error, so callers have to check for
    // null.
    EXPECT_EQ(errorsDuring([&] {
                  EXPECT_EQ(createTextBinding(toggle.get(), String("absent"), 0, [] { return 1LL; }, 0, 0, true), nullptr);
              }),
              1);
}

// The registry builds new clips by export name, and the clip used for registering stays with its
// owner. Registering a name twice is refused without disturbing the first entry.
TEST(ScreenClipOps, ClipsRegisteredByNameAreMadeAgain) {
    ClipRegistry registry;
    std::unique_ptr<MovieClip> mark = part(screen_parts::kMarkExport);
    EXPECT_TRUE(registerClipByName(registry, *mark));
    EXPECT_FALSE(registerClipByName(registry, *mark)); // the first definition stays
    std::unique_ptr<MovieClip> copy = registry.create(String(screen_parts::kMarkExport));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getFrameCount(), 3);
    EXPECT_EQ(registry.create(String("unknown")), nullptr);
    // An empty clip cannot be registered: the call returns false and logs one error.
    std::unique_ptr<MovieClip> empty = MovieClip::createEmpty();
    EXPECT_EQ(errorsDuring([&] { EXPECT_FALSE(registerClipByName(registry, *empty)); }), 1);
}

TEST(ScreenClipOps, OffscreenImageTakesTheClipSize) {
    std::unique_ptr<MovieClip> holder = part(screen_parts::kHolderExport);
    // The image takes ownership of the clip, so holder is null from here on.
    std::unique_ptr<OffscreenImage> image = createOffscreenImage(std::move(holder));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->isVisible());
    // Before anything is rendered no frame counts as shown, which -1 expresses because 0 is a real
    // frame.
    EXPECT_EQ(image->shownFrame(), -1);
    EXPECT_FALSE(image->isPreRendered());
    const QuadRect box = image->getBounds();
    EXPECT_EQ(box.right - box.left, 60.0f);
    EXPECT_EQ(box.bottom - box.top, 40.0f);
    // A missing clip still yields an image, so callers get an object whose calls do nothing
    // instead of null.
    EXPECT_NE(createOffscreenImage(nullptr), nullptr);
}

// A selected frame is clamped to the clip's frames; the image's time becomes that frame's start.
TEST(ScreenClipOps, OffscreenImageSelectsAFrameOfItsClip) {
    registerBattleModePanelParts();
    std::unique_ptr<MovieClip> row =
        instantiatePanelPart(String(BattleModePanel::kClipFile), String(BattleModePanel::kRowExport));
    ASSERT_NE(row, nullptr);
    // Frame count and frame time are read now because row is moved into the image below.
    const int frames = row->getFrameCount();
    // Three frames keep the request for frame 1 apart from both ends, so the clamped cases cannot
    // pass by coincidence.
    ASSERT_GE(frames, 3);
    const float frameTime = row->getFrameTime();
    std::unique_ptr<OffscreenImage> image = createOffscreenImage(std::move(row));
    struct Case {
        int asked;
        int shown;
    } cases[] = {{1, 1}, {frames + 5, frames - 1}, {-3, 0}, {frames - 1, frames - 1}};
    // With three frames, asking for 8 shows frame 2 and sets the time to two frame times; asking
    // for -3 shows frame 0 at time 0.
    for (const Case& c : cases) {
        image->selectFrame(c.asked);
        EXPECT_EQ(image->content()->getCurrentFrame(), c.shown) << c.asked;
        EXPECT_FLOAT_EQ(image->time(), static_cast<float>(c.shown) * frameTime) << c.asked;
    }
    std::unique_ptr<OffscreenImage> empty = createOffscreenImage(nullptr);
    empty->selectFrame(2); // no clip: nothing moves
    EXPECT_EQ(empty->time(), 0.0f);
}

// A 3-D material's clip image follows its model's time: the whole seconds pick the frame, never past the
// clip's last frame but one, and the clip's frame timer holds at least one frame time.
TEST(ScreenClipOps, AClipTextureImageFollowsTheModelTime) {
    registerBattleModePanelParts();
    std::unique_ptr<MovieClip> row =
        instantiatePanelPart(String(BattleModePanel::kClipFile), String(BattleModePanel::kRowExport));
    ASSERT_NE(row, nullptr);
    const int frames = row->getFrameCount();
    // The highest frame reached here is frames - 2, so with three frames it is 1. Fewer would turn
    // the 1.7 second case into frame 0.
    ASSERT_GE(frames, 3);
    std::unique_ptr<OffscreenImage> image = createOffscreenImage(std::move(row));
    // The calls go through the base type, and the results are read from the image itself.
    ClipTextureImage& followed = *image;
    struct Case {
        float seconds;
        int frame;
    } cases[] = {{0.0f, 0}, {1.7f, 1}, {1000.0f, frames - 2}, {-4.0f, 0}};
    // The fraction is dropped, so 1.7 seconds gives frame 1. 1000 seconds stops at the last frame
    // but one, and negative time stays at frame 0.
    for (const Case& c : cases) {
        followed.followTime(c.seconds);
        EXPECT_EQ(image->content()->getCurrentFrame(), c.frame) << c.seconds;
        EXPECT_GE(image->content()->getFrameTimer(), image->content()->getFrameTime()) << c.seconds;
    }
    createOffscreenImage(nullptr)->followTime(3.0f); // no clip: nothing happens
}

TEST(ScreenClipOps, OverlayNeedsATargetAndAWillingHomeContext) {
    ManagerScope scope;
    Sprite target;
    int listOpened = 0;
    uint32_t configuration = 0;
    bool accepts = true;
    bool withHome = true;
    // Installed again for each row because a missing homeAccepts differs from one that refuses.
    // The other hooks read the local variables by reference.
    auto install = [&] {
        OverlayHooks hooks;
        hooks.configuration = [&] { return configuration; };
        if (withHome) {
            hooks.homeAccepts = [&](DisplayObject*) { return accepts; };
        }
        hooks.openListPopup = [&] { ++listOpened; };
        setOverlayHooks(std::move(hooks));
    };
    struct Case {
        DisplayObject* target;
        bool withHome, accepts, force;
        uint32_t configuration;
        bool shown;
        int listOpened;
    };
    // An overlay needs a target, a homeAccepts hook and its consent. The list popup is separate:
    // in row three it opens although home refuses the overlay, since force is set. Row four has
    // force as well, but configuration 0x10 keeps the list closed while the overlay still appears.
    const Case cases[] = {
        {nullptr, true, true, false, 0u, false, 0}, {&target, false, true, false, 0u, false, 0},
        {&target, true, false, true, 0u, false, 1}, {&target, true, true, true, 0x10u, true, 0},
        {&target, true, true, true, 0u, true, 1},
    };
    for (const Case& c : cases) {
        withHome = c.withHome;
        accepts = c.accepts;
        configuration = c.configuration;
        listOpened = 0;
        install();
        // Overlays from earlier rows stay up, so the count is compared with the one just before
        // the call.
        const int before = scope.manager().overlayCount();
        OverlayWidget* overlay = showOverlay(5, c.force, c.target);
        EXPECT_EQ(overlay != nullptr, c.shown);
        EXPECT_EQ(scope.manager().overlayCount(), before + (c.shown ? 1 : 0));
        EXPECT_EQ(listOpened, c.listOpened);
        if (overlay != nullptr) {
            EXPECT_EQ(overlay->target(), &target);
            EXPECT_EQ(overlay->getParent(), &scope.manager().layer(PopupManager::kLayerCount - 1));
            EXPECT_EQ(overlay->getMatrix().ty, 0.0f);
        }
    }
    // The hooks of the last row are still installed, so this call is accepted.
    OverlayWidget* last = showOverlay(6, false, &target);
    ASSERT_NE(last, nullptr);
    const int count = scope.manager().overlayCount();
    EXPECT_TRUE(removeFromRendererOverlay(scope.manager(), last));
    EXPECT_EQ(scope.manager().overlayCount(), count - 1);
    // The target is a plain object, not an overlay, so there is nothing to remove.
    EXPECT_FALSE(removeFromRendererOverlay(scope.manager(), &target));
}

TEST(ScreenClipOps, AnOverlayGoesWhenTheObjectItFollowsGoesAway) {
    ManagerScope scope;
    Sprite first, second;
    // The third hook, for the list popup, stays empty; none of the calls here sets force.
    setOverlayHooks({[] { return 0u; }, [](DisplayObject*) { return true; }, nullptr});
    OverlayWidget* a = showOverlay(1, false, &first);
    OverlayWidget* b = showOverlay(2, false, &second);
    OverlayWidget* again = showOverlay(3, false, &first); // a second follower of the first object
    ASSERT_TRUE(a != nullptr && b != nullptr && again != nullptr);
    PopupManager& manager = scope.manager();
    EXPECT_EQ(manager.watchedCount(), 3);
    // From here on a and again must not be used, which is why the later checks touch only b.
    EXPECT_TRUE(manager.objectGone(&first)); // both its overlays go; the other object's stays
    EXPECT_EQ(manager.watchedCount(), 1);
    EXPECT_EQ(manager.overlayCount(), 1);
    EXPECT_EQ(b->getParent(), &manager.layer(PopupManager::kLayerCount - 1));
    // Reporting the same object again, or null, finds no follower and returns false.
    EXPECT_FALSE(manager.objectGone(&first));
    EXPECT_FALSE(manager.objectGone(nullptr));
    // An overlay removed on its own is no longer watched: its object going away later deletes nothing.
    EXPECT_TRUE(removeFromRendererOverlay(manager, b));
    EXPECT_EQ(manager.watchedCount(), 0);
    EXPECT_FALSE(manager.objectGone(&second));
}

TEST(ScreenClipOps, ATooltipReplacesTheOneShownAndGoesWithTheRefresh) {
    ManagerScope scope;
    auto first = std::make_unique<TooltipBubble>(0, false, 1, 0.0f, 0.0f);
    // The manager takes the bubble, and the raw pointer is good only until the next tooltip or
    // refresh. The side passed here, 2, replaces the 1 given to the constructor.
    TooltipBubble* shown = scope.manager().showTooltip(std::move(first), 2, 40.0f, 50.0f);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getSide(), 2);
    EXPECT_EQ(scope.manager().tooltip(), shown);
    EXPECT_NE(shown->getParent(), nullptr);
    TooltipBubble* second = scope.manager().showTooltip(std::make_unique<TooltipBubble>(1, false, 2, 0.0f, 0.0f), 10, 10);
    EXPECT_EQ(scope.manager().tooltip(), second);
    // Built with side 2 but reading 0 once shown, so the constructor's side does not survive this
    // call either.
    EXPECT_EQ(second->getSide(), 0);
    scope.manager().refreshTopPopup();
    EXPECT_EQ(scope.manager().tooltip(), nullptr);
}

TEST(ScreenClipOps, RemoveOwnedChildLeavesTheParentAndClears) {
    Sprite parent;
    std::unique_ptr<DisplayObject> child = part(screen_parts::kMarkExport);
    parent.addChild(child.get());
    ASSERT_EQ(parent.getNumChildren(), 1);
    // The parent holds only a raw pointer, so the child has to leave it before being deleted;
    // otherwise the parent would keep a dangling entry. The owner's pointer is cleared as well,
    // which makes a second call harmless.
    removeOwnedChild(child);
    EXPECT_EQ(child, nullptr);
    EXPECT_EQ(parent.getNumChildren(), 0);
    removeOwnedChild(child); // nothing
}

} // namespace
} // namespace ql::test
