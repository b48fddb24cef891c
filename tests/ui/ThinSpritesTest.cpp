// The small sprite classes: fade-in, spawner, pulse, link and owned buttons, value comparisons, the clip
// measured once for a render source and the holders.
#include "ui/ThinSprites.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/device/null/NullContext.h"
#include "core/Log.h"
#include "ui/ClipFile.h"
#include "ui/ConnectionPopup.h"
#include "ui/ClipFileWriter.h"
#include "ui/Stage.h"
#include "ui/TouchDispatcher.h"
#include "ui/WidgetSprites.h"

namespace ql::test {
namespace {

// "box" (a 40-wide shape from x 10), "flake_1" and "flake_2" (one shape each), "pulser": a clip with a
// "pulse" child.
std::shared_ptr<ClipFile> spritesFile() {
    // Shapes and timelines share one run of ids, and placements name those ids: timeline 3 places
    // shape 1, while timeline 5 places shape 1 as "face" and timeline 4 as "pulse".
    ClipFileWriter w;
    w.addShape(1, {{10, 0, 50, 20, 255, 255, 255, 255}});
    w.addShape(2, {{0, 0, 4, 4, 255, 255, 255, 255}});
    // "box" needs a second frame: later tests expect frame 1 after a draw and frame 0 after a
    // reset, which a single frame could not tell apart.
    w.addTimeline(3, {{1, ""}}, 2, 30);
    w.addTimeline(4, {{2, ""}}, 1, 30);
    w.addTimeline(5, {{1, "face"}, {4, "pulse"}}, 1, 30);
    w.addExport("box", 3);
    // Both names lead to timeline 4. No plain "flake" is exported, and the spawner case without
    // variants relies on that.
    w.addExport("flake_1", 4);
    w.addExport("flake_2", 4);
    w.addExport("pulser", 5);
    const std::vector<uint8_t> bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("sprites.qc"));
}

// Time passes for a sprite through its draw call, so this draws once with dt as the step. The
// identity matrix and default colour add nothing to the sprite's own state.
void drawFor(DisplayObject& object, float dt) {
    DrawContext context;
    object.draw(context, Matrix2x3{}, ColorTransform{}, 0, dt);
}

TEST(FadeInClipSprite, StartsTransparentAndReachesFullAlphaOverItsFadeTime) {
    auto file = spritesFile();
    ASSERT_NE(file, nullptr);
    FadeInClipSprite sprite(file, String("box"), 0.3f);
    ASSERT_NE(sprite.getClip(), nullptr);
    EXPECT_EQ(sprite.getClip()->getParent(), &sprite);
    EXPECT_EQ(sprite.getAlpha(), 0.0f);
    // 0.15 of the 0.3 fade time is half way, so alpha is about 0.5; the tolerance leaves room for
    // rounding. The next step brings the total to 0.65, well past the end, where alpha must equal
    // 1 exactly.
    drawFor(sprite, 0.15f);
    EXPECT_NEAR(sprite.getAlpha(), 0.5f, 0.01f);
    EXPECT_FALSE(sprite.isFadedIn());
    drawFor(sprite, 0.5f); // past the end: full, not beyond
    EXPECT_EQ(sprite.getAlpha(), 1.0f);
    EXPECT_TRUE(sprite.isFadedIn());
    // A missing export: an empty sprite that still fades.
    FadeInClipSprite empty(file, String("nothing"));
    EXPECT_EQ(empty.getClip(), nullptr);
    EXPECT_EQ(empty.getNumChildren(), 0);
}

TEST(SpawnerSprite, TheKindFollowsTheNameAndTheCountTheSettings) {
    auto file = spritesFile();
    // The settings are one global object shared by the whole process, so a copy is taken by value
    // here and written back after the loop.
    SpawnerSettings saved = SpawnerSettings::global();
    // The first index is the kind and the second the "more" flag: "snow" with more reads
    // counts[1][1] and expects 5, and "leaves" without it reads counts[0][0] and expects 3.
    SpawnerSettings::global().counts[0][0] = 3;
    SpawnerSettings::global().counts[0][1] = 0;
    SpawnerSettings::global().counts[1][0] = 2;
    SpawnerSettings::global().counts[1][1] = 5;
    // The count is what the settings ask for and made is what really appears. They part in the
    // last case, where 2 are asked for but the export is missing, so the spawner is started with
    // nothing in it.
    struct Case {
        const char* name;
        int variants;
        bool more;
        int kind, count;
        bool started;
        int made;
    };
    const Case cases[] = {
        {"leaves", 2, false, 0, 3, true, 3},
        {"leaves", 2, true, 0, 0, false, 0}, // count 0: nothing spawned, not started
        {"snow", 2, true, 1, 5, true, 5},
        {"rain", 2, false, 0, 3, true, 3},   // another name keeps kind 0
        {"snow", 0, false, 1, 2, true, 0},   // no variants: "flake" itself, which is missing
    };
    for (const Case& c : cases) {
        SpawnerSprite spawner(SpawnSource{String(c.name), String("flake"), c.variants, file}, c.more);
        const std::string what = std::string(c.name) + (c.more ? " more" : "");
        EXPECT_EQ(spawner.getKind(), c.kind) << what;
        EXPECT_EQ(spawner.getCount(), c.count) << what;
        EXPECT_EQ(spawner.isStarted(), c.started) << what;
        EXPECT_FALSE(spawner.isInteractive()) << what;
        const int made = c.made;
        // This has to be an ASSERT: the loop below indexes spawned() up to made, and a shorter
        // list would be read past its end.
        ASSERT_EQ(static_cast<int>(spawner.spawned().size()), made) << what;
        EXPECT_EQ(spawner.getNumChildren(), made) << what;
        for (int i = 0; i < made; ++i) {
            const SpawnerSprite::Spawned& s = spawner.spawned()[static_cast<size_t>(i)];
            // Depth runs from 0 up to, but not including, 1. With a count of 3 the second sprite
            // has depth 1/3, so y is about 166.7 and the weight 4/9. A count of 0 never divides
            // here, because made is then 0 too.
            const float depth = static_cast<float>(i) / static_cast<float>(c.count);
            // x, delay and speed are held only to ranges, while y and weight must match a formula
            // of the index. The upper bounds are exclusive: an x of 1600 fails.
            EXPECT_GE(s.x, -1600.0f) << what;
            EXPECT_LT(s.x, 1600.0f) << what;
            EXPECT_FLOAT_EQ(s.y, depth * 500.0f) << what;
            EXPECT_FLOAT_EQ(s.weight, (1 - depth) * (1 - depth)) << what;
            EXPECT_LT(s.delay, 2700.0f) << what;
            EXPECT_LT(s.speed, c.kind == 1 ? 20.0f : 2.0f) << what;
        }
    }
    SpawnerSettings::global() = saved;
}

TEST(PulsingButton, ThePulseGrowsThenSettlesAndHidesTheChild) {
    auto file = spritesFile();
    struct Case {
        float timer; // left after the step
        float scale;
        bool visible;
    };
    // Base 2: r = 1 - timer, c = (r - 0.5) * 2, scale = base * (1 - c + c * (1 - c) * 1.6) past half.
    const Case cases[] = {
        {0.75f, 2.0f, true},  // r 0.25: the base scale
        {0.5f, 2.0f, true},   // r 0.5: still the base scale
        {0.25f, 1.8f, true},  // r 0.75, c 0.5: base x 0.9
        {0.1f, 0.912f, true}, // r 0.9, c 0.8: base x 0.456
        {-0.1f, 2.0f, false}, // run out: hidden at the base scale
    };
    for (const Case& c : cases) {
        // Each case gets a new button, so its pulse starts with a full timer and a single update
        // brings it to the moment under test.
        PulsingButton button;
        button.setup(file->instantiateExport("pulser"));
        DisplayObject* pulse = button.getOwnerClip()->findDescendantByName(String("pulse"));
        ASSERT_NE(pulse, nullptr);
        // A base of 2 shows that the pulse multiplies the base scale; with 1, a pulse that ignored
        // the base would pass as well.
        button.setBaseScale(2.0f);
        button.startPulse();
        // The timer starts at 1 and counts down, so a step of 1 - timer leaves the wanted rest:
        // 0.75 for 0.25, and 1.1 to overrun to -0.1.
        button.update(1.0f - c.timer);
        // For a timer of 0.1 the factor is 1 - 0.8 + 0.8 * 0.2 * 1.6 = 0.456, which the base of 2
        // turns into 0.912.
        EXPECT_NEAR(pulse->getScaleX(), c.scale, 1e-4f) << c.timer;
        EXPECT_EQ(pulse->isVisible(), c.visible) << c.timer;
        EXPECT_EQ(button.getPulseTimer() > 0.0f, c.visible) << c.timer;
    }
}

// takePending reads the mark and clears it in the same call, so one press is answered once however
// often the button is polled.
TEST(PulsingButton, TakePendingAnswersOnceAfterAPress) {
    PulsingButton button;
    EXPECT_FALSE(button.takePending());
    button.setPending();
    EXPECT_TRUE(button.takePending());
    EXPECT_FALSE(button.takePending());
}

// A stage with touches, for buttons pressed as a player presses them.
struct Screen {
    // The device must stay above the renderer: members are initialised in the order they are
    // declared, and the renderer is built from the device.
    std::shared_ptr<ql3dContext> device = createNullContext();
    BatchRenderer renderer{device};
    Stage stage;
    TouchDispatcher touches;
    Screen() { touches.addReceiver(&stage); }
    // The dispatcher was given the plain address of the stage, so the stage is taken off it before
    // either member is destroyed.
    ~Screen() {
        touches.removeReceiver(&stage);
        stage.root().removeAllChildren();
    }
    // Draws one frame with a time step of 0, so the stage has been through a draw with the button
    // on it before the touch arrives, and no animation time passes.
    void tap(float x, float y) {
        renderer.beginFrame(256, 256);
        stage.drawFrame(renderer, 256, 256, 0.0f);
        renderer.endFrame();
        // Both calls carry the same touch id and the same point, which makes them one press
        // without any movement.
        touches.touchBegan(1, x, y);
        touches.touchEnded(1, x, y);
    }
};

struct Owner : IButtonListener {
    int presses = 0;
    void onButtonPressed(Button&) override { ++presses; }
};

TEST(LinkButton, APressOpensTheTargetOrItsFallbackAndTellsTheOwner) {
    auto file = spritesFile();
    struct Case {
        const char* target;
        const char* fallback;
        const char* opened; // null: nothing opened
    };
    const Case cases[] = {
        {"https://example.org/news", "https://example.org", "https://example.org/news"},
        {"", "https://example.org", "https://example.org"},
        {"", "", nullptr},
    };
    for (const Case& c : cases) {
        Screen screen;
        Owner owner;
        LinkButton button(&owner);
        button.setup(file->instantiateExport("box"));
        // The fallback counts only when the target is empty. With both empty nothing is opened,
        // yet the owner is still told of the press, as the check on presses shows for every case.
        button.setLink(String("News"), String(c.target), String(c.fallback));
        button.setEvent(String("link"), String("news"));
        std::vector<std::string> opened;
        // The opener receives the chosen target together with the event's name and value. Joining
        // the three with bars lets one comparison check them all, and comparing whole lists shows
        // that it ran exactly once.
        button.setOpener([&](const String& target, const String& name, const String& value) {
            opened.push_back(std::string(target.c_str()) + "|" + name.c_str() + "|" + value.c_str());
        });
        screen.stage.root().addChild(&button);
        // The point (20, 10) lies inside the "box" shape, which spans 10 to 50 across and 0 to 20
        // down.
        screen.tap(20, 10);
        EXPECT_EQ(owner.presses, 1) << c.target;
        if (c.opened != nullptr) {
            EXPECT_EQ(opened, std::vector<std::string>{std::string(c.opened) + "|link|news"});
        } else {
            EXPECT_TRUE(opened.empty());
        }
        EXPECT_EQ(button.getOwner(), &owner);
    }
    // Without an opener of its own the link leaves through the game's link opener, https only.
    std::vector<std::string> left;
    // This opener is set for the whole program and holds a reference to the local list, so it must
    // be reset before the test ends and the list goes away.
    setLinkOpener([&left](const String& url) { left.emplace_back(url.c_str()); });
    // Only the first target may pass. The second has another scheme; the third begins with https
    // but has a space in its host. Each refusal leaves the open count at 0 and logs one error.
    const char* targets[] = {"https://example.org/help", "javascript:alert(1)", "https://exa mple.org"};
    for (const char* target : targets) {
        Screen screen;
        LinkButton button;
        button.setup(file->instantiateExport("box"));
        button.setLink(String("Help"), String(target));
        screen.stage.root().addChild(&button);
        // The error count is a running total, so only the difference across the tap says anything
        // about this link.
        const int errors = getErrorCount();
        screen.tap(20, 10);
        // This compares pointers, not text, which is enough because target is copied from the same
        // array.
        const bool https = target == targets[0];
        EXPECT_EQ(button.getOpenCount(), https ? 1 : 0) << target;
        EXPECT_EQ(getErrorCount() - errors, https ? 0 : 1) << target;
    }
    EXPECT_EQ(left, std::vector<std::string>{"https://example.org/help"});
    setLinkOpener(nullptr);
}

// A real tap raises the same mark that setPending raises. The point lies on "face", outside the
// 4-wide shape of the "pulse" child.
TEST(PulsingButton, ATapLeavesAPressPending) {
    auto file = spritesFile();
    Screen screen;
    PulsingButton button;
    button.setup(file->instantiateExport("pulser"));
    screen.stage.root().addChild(&button);
    screen.tap(20, 10);
    EXPECT_TRUE(button.takePending());
    EXPECT_FALSE(button.takePending());
}

TEST(GameButton, SetStyleAndResetKeepsTheStyleAndReturnsToNormal) {
    auto file = spritesFile();
    OwnedButton plain; // no owner: no listener
    EXPECT_EQ(plain.getOwner(), nullptr);
    TypedButton button(nullptr, 0);
    button.setup(file->instantiateExport("box"));
    // Leaving the normal state first gives the reset something to undo; otherwise the later check
    // for kNormal would prove nothing.
    button.setState(Button::kPressed);
    button.setStyleAndReset(3);
    EXPECT_EQ(button.getStyle(), 3);
    EXPECT_EQ(button.getState(), Button::kNormal);
    EXPECT_EQ(button.getKind(), 0);
}

TEST(StateLabelButton, TheClipStopsAtTheLabelOfItsStateWhileTheFlagIsSet) {
    // Frames: 0 "off", 1 and 2 unlabelled, 3 "on".
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 40, 20, 200, 200, 200, 255}});
    std::vector<ClipFileFrame> frames(4);
    // All four frames hold the same placement, so only their labels tell them apart.
    for (ClipFileFrame& f : frames) f.placements = {{0, 0xFFFF, 0xFFFF}};
    frames[0].label = "off";
    frames[3].label = "on";
    w.addTimelineFrames(2, {{1, "face"}}, frames);
    w.addExport("lamp", 2);
    const std::vector<uint8_t> bytes = w.write();
    std::shared_ptr<ClipFile> file(ClipFile::fromBytes(bytes.data(), bytes.size(), String("lamp.qc")));
    struct Case {
        bool flag;
        const char* otherLabel;
        int32_t state;
        int frame; // -1: wherever the state animation left it
    };
    const Case cases[] = {
        {true, "on", Button::kPressed, 3},
        {true, "on", Button::kNormal, 0},
        {true, "missing", Button::kPressed, -1},
        {false, "on", Button::kPressed, -1},
    };
    for (const Case& c : cases) {
        StateLabelButton button(String("off"), String(c.otherLabel), c.flag);
        button.setup(file->instantiateExport("lamp"));
        ASSERT_NE(button.clip(), nullptr);
        if (c.state == Button::kNormal) {
            // Going through kPressed makes the later setState(kNormal) a real change of state.
            button.setState(Button::kPressed); // from another state back to normal
        }
        // Frame 1 has no label, so a clip found at 0 or 3 afterwards was moved there by the state
        // change and was not simply left there.
        button.clip()->gotoAndStop(1);
        button.setState(c.state);
        if (c.frame >= 0) {
            EXPECT_EQ(button.clip()->getCurrentFrame(), c.frame) << c.otherLabel << " " << c.state;
        } else {
            // Where the state animation stops is left open here; the check only rules out frame 3,
            // the one labelled "on".
            EXPECT_NE(button.clip()->getCurrentFrame(), 3) << c.otherLabel << " " << c.state << " " << c.flag;
        }
    }
}

TEST(ValueClipSprite, ComparisonsPerKind) {
    const float one = 1.0f, two = 2.0f;
    const String abc("abc"), abd("abd"), ab("ab");
    // sameId differs from a only in its last text and otherId only in its number. kFirstField must
    // therefore call the first pair equal and the second different, and kRecordTexts the reverse.
    const ValueClipSprite::Record a{1, String("x"), String("y")}, sameId{1, String("x"), String("z")},
        otherId{2, String("x"), String("y")};
    using C = ValueClipSprite::Compare;
    // The values are untyped pointers so that one table can hold floats, strings and records; the
    // kind decides how they are read. A null differs from any value, but two nulls are equal.
    struct Case {
        C kind;
        const void* a;
        const void* b;
        bool differ;
    };
    const Case cases[] = {
        {C::kNever, &one, &two, false},     {C::kFloat, &one, &one, false},   {C::kFloat, &one, &two, true},
        {C::kString, &abc, &abc, false},    {C::kString, &abc, &abd, true},   {C::kString, &abc, &ab, true},
        {C::kFirstField, &a, &sameId, false}, {C::kFirstField, &a, &otherId, true},
        {C::kRecordTexts, &a, &otherId, false}, {C::kRecordTexts, &a, &sameId, true},
        {C::kFloat, nullptr, &one, true},   {C::kFloat, nullptr, nullptr, false},
    };
    int i = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(ValueClipSprite::differ(c.kind, c.a, c.b), c.differ) << "case " << i;
        ++i;
    }
    auto file = spritesFile();
    ValueClipSprite sprite(file, String("box"), C::kString);
    EXPECT_FALSE(sprite.isVisible());
    EXPECT_FALSE(sprite.isInteractive());
    ASSERT_NE(sprite.getClip(), nullptr);
    EXPECT_TRUE(sprite.getClip()->isInteractive());
    // The first value counts as a change because nothing was set before. Repeating it does not,
    // and "abd" does, which makes the 2 changes expected below.
    EXPECT_TRUE(sprite.setValue(&abc));
    EXPECT_FALSE(sprite.setValue(&abc));
    EXPECT_TRUE(sprite.setValue(&abd));
    EXPECT_EQ(sprite.getChangeCount(), 2);
}

TEST(ClipRenderSource, MeasuresOnceAndGivesTheClipBackToItsPool) {
    std::shared_ptr<ClipFile> file = spritesFile();
    // The pool is shared by all tests in the process, so it is emptied first; otherwise clips kept
    // earlier would upset the counts.
    ClipInstancePool::clear();
    {
        ClipRenderSource source(file, file->instantiateExport("box"));
        EXPECT_FLOAT_EQ(source.getWidth(), 40.0f);
        // The second call must answer from the stored width, as the measure count of 1 confirms.
        // The width is 50 - 10 = 40, the extent of the shape and not its right edge.
        EXPECT_FLOAT_EQ(source.getWidth(), 40.0f);
        EXPECT_EQ(source.measureCount(), 1);
        DrawContext context;
        source.draw(context, Matrix2x3{}, 0.0f, 1.0f);
        EXPECT_EQ(source.getClip()->getCurrentFrame(), 1);
    }
    // The source gave its clip back when its scope ended, although that clip came straight from
    // the file and was never borrowed from the pool.
    EXPECT_EQ(ClipInstancePool::keptCount(file.get(), String("box")), 1);
    ClipRenderSource none(file, nullptr);
    EXPECT_EQ(none.getWidth(), 0.0f);
    {
        LinkedClipSprite linked(file, String("box")); // takes the kept clip
        EXPECT_NE(linked.getClip(), nullptr);
        EXPECT_EQ(ClipInstancePool::keptCount(file.get(), String("box")), 0);
    }
    EXPECT_EQ(ClipInstancePool::keptCount(file.get(), String("box")), 1);
    ClipInstancePool::clear();
}

TEST(ClipInstancePool, AKeptClipComesBackResetAndInReverseOrder) {
    std::shared_ptr<ClipFile> file = spritesFile();
    ClipInstancePool::clear();
    bool created = false;
    std::unique_ptr<MovieClip> first = ClipInstancePool::borrow(file, String("box"), &created);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(created);
    std::unique_ptr<MovieClip> second = ClipInstancePool::borrow(file, String("box"));
    // The plain pointers are kept because the owning ones are empty once moved into the pool, and
    // identity is what the later checks compare.
    MovieClip* firstClip = first.get();
    MovieClip* secondClip = second.get();
    Sprite parent;
    // Position, alpha, visibility, frame and parent are all changed before the clip goes back, so
    // that every check at the end has something that the reset must have undone.
    first->setPosition(30.0f, 40.0f);
    first->colorTransform().setAlpha(0.5f);
    first->setVisible(false);
    drawFor(*first, 0.1f);
    parent.addChild(first.get());
    ClipInstancePool::releaseToClipFile(file, std::move(first));
    ClipInstancePool::releaseToClipFile(file, std::move(second));
    EXPECT_EQ(ClipInstancePool::keptCount(file.get(), String("box")), 2);
    EXPECT_EQ(ClipInstancePool::keptCount(file.get(), String("Box")), 0); // names are compared exactly

    std::unique_ptr<MovieClip> again = ClipInstancePool::borrow(file, String("box"), &created);
    EXPECT_FALSE(created);
    EXPECT_EQ(again.get(), secondClip); // the last one given back comes first
    // The borrow runs before the assignment, so the first clip comes out of the pool and only then
    // is the second, still held by this pointer, deleted. It does not return to the pool.
    again = ClipInstancePool::borrow(file, String("box"), &created);
    ASSERT_EQ(again.get(), firstClip);
    EXPECT_EQ(again->getParent(), nullptr);
    EXPECT_TRUE(again->isVisible());
    EXPECT_FLOAT_EQ(again->getMatrix().tx, 0.0f);
    EXPECT_FLOAT_EQ(again->getMatrix().ty, 0.0f);
    EXPECT_EQ(again->getColorTransform().multiplyAlpha, 255);
    EXPECT_EQ(again->getCurrentFrame(), 0);
    // For an unknown export the result is null and the flag still turns true: it says that no kept
    // clip was used, not that a clip exists.
    EXPECT_EQ(ClipInstancePool::borrow(file, String("missing"), &created), nullptr);
    EXPECT_TRUE(created);
    ClipInstancePool::clear();
}

TEST(Holders, KindDataAndTextsAreKeptAndReleased) {
    int deleted = 0;
    // The destructor counts through a pointer to the local above, so the test can see that the
    // holder, which owns the data, deletes it exactly once.
    struct Data : HeldData {
        int* deleted;
        explicit Data(int* d) : deleted(d) {}
        ~Data() override { ++*deleted; }
    };
    {
        KindThreeHolder holder(std::make_unique<Data>(&deleted));
        EXPECT_EQ(holder.kind(), 3);
        EXPECT_NE(holder.getData(), nullptr);
    }
    EXPECT_EQ(deleted, 1);

    struct Source : IDataSource {
        int model = 7;
        const void* modelObject() const override { return &model; }
    } source;
    DataSprite sprite;
    // The sprite keeps the address that modelObject() returns, not the source itself; attaching
    // null clears it.
    sprite.attachData(&source);
    EXPECT_EQ(sprite.getData(), &source.model);
    sprite.attachData(nullptr);
    EXPECT_EQ(sprite.getData(), nullptr);

    TwoTextSprite texts;
    EXPECT_STREQ(texts.getFirst().c_str(), TwoTextSprite::kDefaultFirst);
    texts.setTexts(String("Trophies"), String("1200"), 10.0f);
    EXPECT_EQ(texts.getNumChildren(), 3);
    texts.setTexts(String("Gold"), String("300"), 10.0f); // replaces, never piles up
    EXPECT_EQ(texts.getNumChildren(), 3);
    const QuadRect box = texts.getBounds(); // the backdrop's, with or without a font
    EXPECT_FLOAT_EQ(box.right - box.left, 120.0f);
    EXPECT_FLOAT_EQ(box.bottom - box.top, 20.0f);
    EXPECT_STREQ(texts.getSecond().c_str(), "300");
    texts.clear();
    EXPECT_EQ(texts.getNumChildren(), 0);

    TaggedSprite tagged(42, 3);
    EXPECT_TRUE(tagged.isInteractive());
    EXPECT_EQ(tagged.getValue(), 42);
    FlatSprite flat;
    EXPECT_FALSE(flat.isInteractive());
    MarkedSprite marked;
    EXPECT_EQ(marked.mark, -1);
    PlainHolderSprite plain(&deleted);
    EXPECT_EQ(plain.getData(), &deleted);
    EXPECT_EQ(plain.enabled, 1);
}

TEST(AnimatedClipHolder, WaitsHiddenAtItsFirstFrameShowsPlayingAndGivesItsClipBack) {
    std::shared_ptr<ClipFile> file = spritesFile();
    ClipInstancePool::clear();
    int calls = 0;
    {
        // The callback runs only through runCallback, which works even while the clip is hidden,
        // as it is again by then. Showing or hiding the clip does not call it.
        AnimatedClipHolder holder(file, String("box"), [&calls] { ++calls; });
        MovieClip* clip = holder.getClip();
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->getParent(), &holder);
        // The clip is already a child of the holder while it waits, so being hidden is all that
        // keeps it off the screen; showClip(true) both reveals it and starts it playing.
        EXPECT_FALSE(clip->isVisible());
        EXPECT_FALSE(holder.isClipShown());
        EXPECT_EQ(clip->getCurrentFrame(), 0);
        EXPECT_EQ(clip->getPlayState(), MovieClip::kStopped);
        holder.showClip(true);
        EXPECT_TRUE(holder.isClipShown());
        EXPECT_EQ(clip->getPlayState(), MovieClip::kPlaying);
        holder.showClip(false);
        EXPECT_FALSE(holder.isClipShown());
        holder.runCallback();
        EXPECT_EQ(calls, 1);
    }
    EXPECT_EQ(calls, 1); // going away does not call it
    EXPECT_EQ(ClipInstancePool::keptCount(file.get(), String("box")), 1);
    ClipInstancePool::clear();
}

} // namespace
} // namespace ql::test
