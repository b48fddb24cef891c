#include "battle_view/state/BattleControls.h"

#include <gtest/gtest.h>

#include "battle/ObjectRow.h"
#include "battle/TileMap.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"

#include <string>
#include <vector>

namespace ql::test {
namespace {

// One step of a scripted finger sequence.
struct Step {
    char op; // 'b' began, 'm' moved, 'e' ended, 'c' cancelled, 'f' a frame of t seconds
    int32_t id;
    float x, y;
    float t = 0.016f;
};

struct Sent {
    int32_t kind, x, y;
    bool autoAimed;
    bool operator==(const Sent&) const = default;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<Sent> expected;
    int32_t ownX = 3000;
    bool mirrored = false;
    bool superFull = false;
    bool steering = false;
    bool outcomeKnown = false;
    bool continuous = false;
    bool noTarget = false; // no enemy in reach: no auto-aim target
    bool mustAim = false;  // the main attack takes no auto-aim
    bool projectile = false;   // what is steered is a projectile of the own character
    bool viewMirrored = false; // the battle is seen from the far end
};

// Screen 1024 x 576 at density 160: the movement half is x < 512; the own character at (ownX, 3000) of a
// 6000 x 6000 arena walks 100 units on after a let-go; the nearest enemy stands at (3500, 3200).
std::vector<Sent> play(const Case& c) {
    ControlsLayout layout;
    layout.layoutMirrored = c.mirrored;
    layout.superMeterFull = c.superFull;
    BattleControls controls(0, layout);
    std::vector<Sent> sent;
    controls.send = [&sent](const BattleInputCommand& input) {
        sent.push_back({input.kind, input.x, input.y, input.flagA});
        return true;
    };
    ControlsFrame frame;
    frame.hasOwnObject = true;
    frame.followedX = c.ownX;
    frame.followedY = 3000;
    frame.mapWidth = frame.mapHeight = 6000;
    frame.runOut = 100;
    frame.hasAutoTarget = true;
    frame.autoTargetX = 3500;
    frame.autoTargetY = 3200;
    frame.steering = c.steering;
    frame.steeringProjectile = c.projectile;
    frame.mirroredView = c.viewMirrored;
    frame.attackContinuous = c.continuous;
    if (c.noTarget) {
        frame.hasAutoTarget = false;
        frame.autoTargetX = frame.autoTargetY = 0;
    }
    frame.attackRules.autoAim = !c.mustAim;
    frame.steeredX = frame.steeredY = 1000;
    for (const Step& s : c.steps) {
        switch (s.op) {
        case 'b': controls.touchBegan(s.id, s.x, s.y, frame, c.outcomeKnown); break;
        case 'm': controls.touchMoved(s.id, s.x, s.y); break;
        case 'e': controls.touchEnded(s.id, s.x, s.y, frame); break;
        case 'c': controls.touchCancelled(s.id, frame); break;
        default: controls.update(s.t, frame); break;
        }
    }
    return sent;
}

TEST(BattleControlsTest, TouchSequencesBecomeBattleInputs) {
    const Case cases[] = {
        {"a drag moves 600 units its way, the let-go walks on 100",
         {{'b', 1, 200, 400}, {'m', 1, 300, 400}, {'f', 0, 0, 0}, {'e', 1, 300, 400}},
         {{2, 3600, 3000, false}, {2, 3100, 3000, false}, {10, -1, -1, false}}},
        {"a drag inside the dead zone sends nothing, nor does its end",
         {{'b', 1, 200, 400}, {'m', 1, 203, 400}, {'f', 0, 0, 0}, {'e', 1, 203, 400}},
         {}},
        {"a new target waits for the resend delay; a turn by less than 225 units is not sent",
         {{'b', 1, 200, 400}, {'m', 1, 300, 400}, {'f', 0, 0, 0, 0.01f},
          {'m', 1, 200, 500}, {'f', 0, 0, 0, 0.02f}, // 0.03 s of the delay left: waits
          {'f', 0, 0, 0, 0.04f},                     // the delay is over
          {'m', 1, 210, 500}, {'f', 0, 0, 0, 0.1f}}, // 60 units off the last target: kept
         {{2, 3600, 3000, false}, {2, 3000, 3600, false}}},
        {"a second finger nearer the bottom-left corner does not take the stick; a farther one does",
         {{'b', 1, 300, 300}, {'b', 2, 100, 500}, {'m', 2, 400, 500}, {'f', 0, 0, 0},
          {'b', 3, 400, 100}, {'m', 3, 400, 200}, {'f', 0, 0, 0}},
         {{2, 3000, 3600, false}}},
        {"a tap on the attack side fires at the auto-aim target",
         {{'b', 5, 900, 400}, {'e', 5, 900, 400}},
         {{0, 3500, 3200, true}}},
        {"a dragged attack fires where it aims",
         {{'b', 5, 900, 400}, {'m', 5, 900, 300}, {'f', 0, 0, 0}, {'e', 5, 900, 300}},
         {{0, 3000, 1000, false}}},
        {"the super stick with a full meter fires the super",
         {{'b', 5, 760, 470}, {'m', 5, 860, 470}, {'f', 0, 0, 0}, {'e', 5, 860, 470}},
         {{1, 5000, 3000, false}},
         3000, false, true},
        {"the super stick without a full meter is the attack",
         {{'b', 5, 760, 470}, {'e', 5, 760, 470}},
         {{0, 3500, 3200, true}}},
        {"a cancelled attack fires nothing; a cancelled move still walks on",
         {{'b', 5, 900, 400}, {'m', 5, 900, 300}, {'b', 1, 200, 400}, {'m', 1, 200, 300}, {'f', 0, 0, 0},
          {'c', 5, 0, 0}, {'c', 1, 0, 0}},
         {{2, 3000, 2400, false}, {2, 3000, 2900, false}, {10, -1, -1, false}}},
        {"the mirrored layout puts the stick on the right; it still moves the drag's way",
         {{'b', 1, 800, 400}, {'m', 1, 900, 400}, {'f', 0, 0, 0}, {'e', 1, 900, 400},
          {'b', 2, 200, 400}, {'e', 2, 200, 400}},
         {{2, 3600, 3000, false}, {2, 3100, 3000, false}, {10, -1, -1, false}, {0, 3500, 3200, true}},
         3000, true},
        {"seen from the far end, a drag moves against its way and a dragged attack aims against it",
         {{'b', 1, 200, 400}, {'m', 1, 300, 400}, {'f', 0, 0, 0}, {'e', 1, 300, 400},
          {'b', 5, 900, 400}, {'m', 5, 900, 300}, {'f', 0, 0, 0}, {'e', 5, 900, 300}},
         {{2, 2400, 3000, false}, {2, 2900, 3000, false}, {10, -1, -1, false}, {0, 3000, 5000, false}},
         3000, false, false, false, false, false, false, false, false, true},
        {"a steered projectile: the stick moves it, the attack side is closed, a let-go only ends its steering",
         {{'b', 1, 200, 400}, {'m', 1, 300, 400}, {'f', 0, 0, 0}, {'e', 1, 300, 400},
          {'b', 5, 900, 400}, {'e', 5, 900, 400}},
         {{10, 1600, 1000, false}, {10, -1, -1, false}},
         3000, false, false, true, false, false, false, false, true},
        {"a steered character takes a touch begun on the attack side: a drag aims from it, a tap fires it",
         {{'b', 5, 900, 400}, {'m', 5, 1000, 400}, {'f', 0, 0, 0}, {'e', 5, 1000, 400},
          {'b', 6, 900, 400}, {'e', 6, 900, 400}},
         {{0, 3000, 1000, false}, {0, 3500, 3200, true}},
         3000, false, false, true},
        {"targets stay inside the arena",
         {{'b', 1, 200, 400}, {'m', 1, 300, 400}, {'f', 0, 0, 0}, {'e', 1, 300, 400}},
         {{2, 5998, 3000, false}, {2, 5998, 3000, false}, {10, -1, -1, false}},
         5950},
        {"once the outcome is known touches do nothing",
         {{'b', 1, 200, 400}, {'m', 1, 300, 400}, {'f', 0, 0, 0}, {'b', 5, 900, 400}, {'e', 5, 900, 400}},
         {},
         3000, false, false, false, true},
        {"a continuous attack fires every 0.05 s while it aims and stops when let go",
         {{'b', 5, 900, 400}, {'m', 5, 900, 300}, {'f', 0, 0, 0}, {'f', 0, 0, 0, 0.05f}, {'f', 0, 0, 0, 0.03f},
          {'f', 0, 0, 0, 0.03f}, {'e', 5, 900, 300}},
         {{0, 3000, 1000, false}, {0, 3000, 1000, false}, {0, 3000, 1000, false}},
         3000, false, false, false, false, true},
        {"held in the dead zone, a continuous attack fires at the auto-aim target after 0.3 s",
         {{'b', 5, 900, 400}, {'f', 0, 0, 0, 0.2f}, {'f', 0, 0, 0, 0.15f}, {'f', 0, 0, 0, 0.05f}, {'e', 5, 900, 400}},
         {{0, 3500, 3200, true}, {0, 3500, 3200, true}},
         3000, false, false, false, false, true},
        {"a continuous attack tapped fires once, at the release",
         {{'b', 5, 900, 400}, {'f', 0, 0, 0}, {'e', 5, 900, 400}},
         {{0, 3500, 3200, true}},
         3000, false, false, false, false, true},
        {"a tap with no enemy in reach sends nothing",
         {{'b', 5, 900, 400}, {'e', 5, 900, 400}},
         {},
         3000, false, false, false, false, false, true},
        {"a tap on an attack that must be aimed goes on as an auto-aimed tap, for the battle to refuse and tell",
         {{'b', 5, 900, 400}, {'e', 5, 900, 400}},
         {{0, 0, 0, true}},
         3000, false, false, false, false, false, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(play(c), c.expected) << c.name;
    }
}

TEST(BattleControlsTest, ADashLongerThanHalfASecondIsSteeredAndTheCompanionStopsWithTheCharacter) {
    // A drag to the right and its let-go, with the own character at (3000, 3000).
    const struct {
        const char* name;
        bool dashing;
        int32_t dashMs;
        bool companion; // at (2000, 2000)
        std::vector<Sent> expected;
    } cases[] = {
        {"a walk: the companion walks along from where it stands; the let-go stops both the same 100 units on",
         false, 0, true,
         {{2, 3600, 3000, false}, {10, 2600, 2000, false}, {2, 3100, 3000, false}, {10, 2100, 2000, false}}},
        {"without a companion the stop tells the battle there is none", false, 0, false,
         {{2, 3600, 3000, false}, {2, 3100, 3000, false}, {10, -1, -1, false}}},
        {"a dash with 600 ms to run is steered from the character; the let-go sends no stop", true, 600, true,
         {{10, 3600, 3000, false}, {10, -1, -1, false}}},
        {"a dash with 300 ms to run is walked (the companion along), but the let-go sends no stop", true, 300, true,
         {{2, 3600, 3000, false}, {10, 2600, 2000, false}, {10, -1, -1, false}}},
        {"a dash about to end is stopped as a walk", true, 100, false,
         {{2, 3600, 3000, false}, {2, 3100, 3000, false}, {10, -1, -1, false}}},
    };
    for (const auto& c : cases) {
        BattleControls controls;
        std::vector<Sent> sent;
        controls.send = [&sent](const BattleInputCommand& input) {
            sent.push_back({input.kind, input.x, input.y, input.flagA});
            return true;
        };
        ControlsFrame frame;
        frame.hasOwnObject = true;
        frame.followedX = frame.followedY = 3000;
        frame.mapWidth = frame.mapHeight = 6000;
        frame.runOut = 100;
        frame.ownDashing = c.dashing;
        frame.dashActiveMs = c.dashMs;
        frame.hasCompanion = c.companion;
        frame.companionX = frame.companionY = 2000;
        controls.touchBegan(1, 200.0f, 400.0f, frame);
        controls.touchMoved(1, 300.0f, 400.0f);
        controls.update(0.016f, frame);
        controls.touchEnded(1, 300.0f, 400.0f, frame);
        EXPECT_EQ(sent, c.expected) << c.name;
    }
}

TEST(BattleControlsTest, WhileTheLayoutIsEditedOnlyTheEditingPanelsButtonsTakeATap) {
    // A tap that begins and ends on a screen button presses it; in layout editing only the panel's
    // mirror, done and reset buttons do (any other tap is the editing's own drag).
    struct Case {
        int32_t tag;
        bool editing, pressed;
    } cases[] = {{1001, false, true}, {1001, true, false}, {5000, true, false}, {4000, true, true},
                 {4001, true, true},  {4002, true, true},  {4000, false, true}};
    for (const Case& c : cases) {
        ControlsLayout layout;
        layout.layoutEditing = c.editing;
        BattleControls controls(0, layout);
        controls.send = [](const BattleInputCommand&) { return true; };
        controls.buttonAt = [&c](float x, float y) { return x > 600.0f && y > 500.0f ? c.tag : 0; };
        std::vector<int32_t> pressed;
        controls.buttonPressed = [&pressed](int32_t tag) { pressed.push_back(tag); };
        ControlsFrame frame;
        frame.hasOwnObject = true;
        controls.touchBegan(3, 700.0f, 550.0f, frame, false);
        controls.touchEnded(3, 700.0f, 550.0f, frame);
        EXPECT_EQ(pressed.size(), c.pressed ? 1u : 0u) << c.tag << " editing " << c.editing;
        if (c.pressed && !pressed.empty()) {
            EXPECT_EQ(pressed[0], c.tag);
        }
    }
}

TEST(BattleControlsTest, MovementCentreTrailsTheFingerUnlessTheOptionKeepsIt) {
    struct Row {
        uint8_t option;
        bool follows; // a battle entered from the home (not one simulated on the device)
        float centreX;
    };
    // The stick's radius is 135.8: a finger 300 px right of where it landed pulls the centre to 135.8 behind.
    for (const Row& row : {Row{0, true, 364.2f}, Row{1, true, 200.0f}, Row{0, false, 200.0f}}) {
        BattleControls controls(row.option);
        controls.centreFollowsFinger = row.follows;
        controls.touchBegan(1, 200, 400, ControlsFrame());
        controls.touchMoved(1, 500, 400);
        EXPECT_NEAR(controls.stickAnchor[0], row.centreX, 1e-3) << int(row.option) << row.follows;
        EXPECT_FLOAT_EQ(controls.stickAnchor[1], 400.0f);
    }
}

// The stick steers the followed object only when the player's main character names one that is shown.
TEST(BattleControlsTest, TheFollowedObjectOfAMainCharacter) {
    ObjectRow mainRow, otherRow;
    mainRow.kind = 0;
    otherRow.kind = 5;
    ClientBattleState state;
    auto add = [&state](int32_t id, const ObjectRow* row) {
        auto object = std::make_unique<ClientCharacterObject>();
        object->id = id;
        object->objectRow = row;
        state.currentSet->objects.push_back(std::move(object));
        return state.currentSet->objects.back().get();
    };
    ClientBattleObject* own = add(1, &mainRow);
    ClientBattleObject* other = add(2, &otherRow);
    ClientBattleObject* shot = add(7, &otherRow);
    struct Row {
        ClientBattleObject* asking;
        int32_t followed;
        ClientBattleObject* expected;
    };
    const Row rows[] = {
        {own, 7, shot},      // a main character: the named object
        {own, 0, nullptr},   // none named
        {own, 99, nullptr},  // named but not shown
        {own, 1, own},       // the character itself
        {other, 7, nullptr}, // not a main character
    };
    for (const Row& row : rows) {
        state.followedObjectId = row.followed;
        EXPECT_EQ(row.asking->findFollowedIfMainCharacter(state), row.expected) << row.asking->id << " " << row.followed;
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// A 10 x 10 tile arena: a wall along row 5 over columns 0 to 2 and one block at column 4, row 4. A wall
// cell stops movement within 95 units around its tile (the wall row from y 1405, the block from x 1105).
TEST(MoveTargetWallsTest, AMoveIntoANearWallSlidesAlongItAndAFarWallStopsIt) {
    TileKindSet kinds;
    kinds.add(TileKind{});
    TileKind wall;
    wall.symbol = '#';
    wall.blocksMovement = wall.blocksLines = true;
    kinds.add(wall);
    TileMap map;
    ASSERT_TRUE(map.load(kinds,
                         "..........\n..........\n..........\n..........\n....#.....\n"
                         "###.......\n..........\n..........\n..........\n..........\n",
                         {}, 0));
    struct Case {
        const char* name;
        int32_t fromX, fromY;
        float dx, dy;
        bool dashing;
        int32_t x, y;
        bool slid;
    };
    const Case cases[] = {
        {"open ground", 2250, 450, 1.0f, 0.0f, false, 2850, 450, false},
        {"a far wall stops the move at it", 600, 1000, 0.0f, 1.0f, false, 600, 1405, false},
        {"a near wall: along x in the drag's sense", 600, 1300, 1.0f, 1.0f, false, 1100, 1300, true},
        {"a near wall: against x", 600, 1300, -1.0f, 1.0f, false, 100, 1300, true},
        {"a steep drag takes the free side; the block stops the slide", 950, 1300, -0.1f, 1.0f, false, 1105, 1300, true},
        {"a wall across y: along y", 1000, 1200, 1.0f, 0.5f, false, 1000, 1700, true},
        {"a dash goes straight through", 600, 1300, 1.0f, 1.0f, true, 1024, 1724, false},
        {"the arena's edge", 2900, 2900, 1.0f, 1.0f, false, 2998, 2998, false},
    };
    BattleControls controls(0, ControlsLayout{});
    for (const Case& c : cases) {
        ControlsFrame frame;
        frame.mapWidth = frame.mapHeight = 3000;
        frame.tileMap = &map;
        frame.ownDashing = c.dashing;
        int32_t x = 0, y = 0;
        EXPECT_EQ(controls.moveTargetFromDrag(c.fromX, c.fromY, c.dx, c.dy, frame, x, y, true), c.slid) << c.name;
        EXPECT_EQ(x, c.x) << c.name;
        EXPECT_EQ(y, c.y) << c.name;
    }
    // Without the wall test (steering) the target is 600 units along the drag whatever stands there.
    ControlsFrame frame;
    frame.mapWidth = frame.mapHeight = 3000;
    frame.tileMap = &map;
    int32_t x = 0, y = 0;
    EXPECT_FALSE(controls.moveTargetFromDrag(600, 1000, 0.0f, 1.0f, frame, x, y));
    EXPECT_EQ(x, 600);
    EXPECT_EQ(y, 1600);
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(BattleControlsTest, AShotTakenIntoSteeringEndsThePendingWalkWhereTheCharacterStands) {
    BattleControls controls;
    std::vector<Sent> sent;
    controls.send = [&sent](const BattleInputCommand& input) {
        sent.push_back({input.kind, input.x, input.y, input.flagA});
        return true;
    };
    ControlsFrame frame;
    frame.hasOwnObject = true;
    frame.followedX = frame.followedY = 3000;
    frame.mapWidth = frame.mapHeight = 6000;
    frame.runOut = 100;
    // A walk to the right is under way.
    controls.touchBegan(1, 200.0f, 400.0f, frame);
    controls.touchMoved(1, 300.0f, 400.0f);
    controls.update(0.016f, frame);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Sent{BattleControls::kMoveInput, 3600, 3000, false}));
    ASSERT_TRUE(controls.movePending);
    // The shot appears: the frame already steers, yet the walk ends with its short run-out.
    frame.steering = true;
    frame.steeredX = frame.steeredY = 1000;
    controls.steeringChanged(true, frame);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1], (Sent{BattleControls::kMoveInput, 3100, 3000, false}));
    EXPECT_EQ(sent[2], (Sent{BattleControls::kSteerInput, -1, -1, false})) << "no companion to stop";
    EXPECT_FALSE(controls.movePending);
    EXPECT_FLOAT_EQ(controls.stickAnchor[0], controls.stickPosition[0]);
    // Steering starts from rest: the finger where it is sends nothing until it moves on.
    controls.update(0.016f, frame);
    EXPECT_EQ(sent.size(), 3u);
    controls.touchMoved(1, 300.0f, 250.0f);
    controls.update(0.016f, frame);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[3].kind, BattleControls::kSteerInput);
    EXPECT_EQ(sent[3].x, 1000);
    EXPECT_EQ(sent[3].y, 400);
    // The shot gone: nothing is finished, the centre again comes under the finger.
    frame.steering = false;
    controls.steeringChanged(false, frame);
    EXPECT_EQ(sent.size(), 4u);
    EXPECT_FALSE(controls.movePending);
    EXPECT_FLOAT_EQ(controls.stickAnchor[1], controls.stickPosition[1]);
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(BattleControlsTest, TheSticksShowTheirPressedFramesAndALetGoSuperIsDisarmed) {
    // What the screen is told, as letters: m1/m0 the movement stick's frame, a1/a0 the attack stick's, h the
    // super hint mark refreshed, S armed, s disarmed.
    const struct {
        const char* name;
        std::vector<Step> steps;
        bool superFull;
        bool hasAutoTarget;
        const char* shown;
    } cases[] = {
        {"a walk", {{'b', 1, 200, 400}, {'m', 1, 260, 400}, {'e', 1, 260, 400}}, false, true, "m1 m0"},
        {"a cancelled walk", {{'b', 1, 200, 400}, {'c', 1, 0, 0}}, false, true, "m1 m0"},
        {"an attack tap", {{'b', 2, 880, 420}, {'e', 2, 880, 420}}, false, true, "a1 a0"},
        {"a dropped attack", {{'b', 2, 880, 420}, {'c', 2, 0, 0}}, false, true, "a1 a0"},
        {"a super shot", {{'b', 2, 760, 470}, {'e', 2, 760, 470}}, true, true, "S h h"},
        {"a super let go with nothing to shoot at", {{'b', 2, 760, 470}, {'e', 2, 760, 470}}, true, false, "S h h s"},
        {"the super stick while the meter is empty", {{'b', 2, 760, 470}, {'e', 2, 760, 470}}, false, true, "a1 a0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ControlsLayout layout;
        layout.superMeterFull = c.superFull;
        BattleControls controls(0, layout);
        controls.send = [](const BattleInputCommand&) { return true; };
        std::string shown;
        const auto note = [&shown](const std::string& what) { shown += (shown.empty() ? "" : " ") + what; };
        controls.moveStickFrame = [&](int32_t f) { note("m" + std::to_string(f)); };
        controls.attackStickFrame = [&](int32_t f) { note("a" + std::to_string(f)); };
        controls.superHintRefresh = [&] { note("h"); };
        controls.superArmed = [&] { note("S"); };
        controls.superDisarmed = [&] { note("s"); };
        ControlsFrame frame;
        frame.hasOwnObject = true;
        frame.followedX = frame.followedY = 3000;
        frame.mapWidth = frame.mapHeight = 6000;
        frame.hasAutoTarget = c.hasAutoTarget;
        frame.autoTargetX = 3500;
        frame.autoTargetY = 3200;
        for (const Step& s : c.steps) {
            switch (s.op) {
            case 'b': controls.touchBegan(s.id, s.x, s.y, frame); break;
            case 'm': controls.touchMoved(s.id, s.x, s.y); break;
            case 'e': controls.touchEnded(s.id, s.x, s.y, frame); break;
            case 'c': controls.touchCancelled(s.id, frame); break;
            default: break;
            }
        }
        EXPECT_EQ(shown, c.shown);
    }
}

// The sides split at half the safe width (the screen less its insets over the content scale, 0 counting as
// 0.1), and the movement centre stays clear of the bottom inset.
TEST(BattleControlsTest, TheSafeAreaSplitsTheSidesAndBoundsTheMovementCentre) {
    struct Case {
        float width, left, right, scale;
        bool mirrored;
        float x;
        bool moveSide;
    } const cases[] = {
        {1024, 0, 0, 1, false, 500, true},
        {1024, 0, 0, 1, false, 540, false},
        {1160, 60, 60, 0.8828125f, false, 540, false}, // half of the whole width would be 580
        {1160, 60, 60, 0.8828125f, false, 500, true},
        {1160, 60, 60, 0.8828125f, true, 540, true},
        {1024, 10, 10, 0.0f, false, 450, false}, // a scale of 0: the safe width is 1024 - 200
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " insets " << c.left << "," << c.right << " x " << c.x);
        ControlsLayout layout;
        layout.screenWidth = c.width;
        layout.insets[0] = c.left;
        layout.insets[1] = c.right;
        layout.contentScale = c.scale;
        layout.layoutMirrored = c.mirrored;
        BattleControls controls(0, layout);
        ControlsFrame frame;
        frame.hasOwnObject = true;
        controls.touchBegan(1, c.x, 300.0f, frame);
        EXPECT_EQ(controls.stickTouchId == 1, c.moveSide);
        EXPECT_EQ(controls.secondTouchId == 1, !c.moveSide);
    }
    // The centre is lowered to at most the safe height less the stick's radius (135.8) plus 30.
    for (const float bottom : {0.0f, 40.0f}) {
        ControlsLayout layout;
        layout.insets[3] = bottom;
        BattleControls controls(0, layout);
        controls.touchBegan(1, 200.0f, 570.0f, ControlsFrame());
        EXPECT_NEAR(controls.stickAnchor[1], 576.0f - bottom - 105.8f, 1e-3f) << bottom;
    }
}

// A touch of layout editing that picks no control makes the screen forget the control it was moving; the
// attack side of a guided battle takes no touch while its guide keeps the attack closed.
TEST(BattleControlsTest, AMissedEditingTouchClearsTheDraggedControlAndAClosedAttackTakesNoTouch) {
    struct Case {
        float x, y;
        bool cleared;
    } const cases[] = {
        {170.0f, 420.0f, false}, // on the movement stick
        {400.0f, 150.0f, true},  // the movement side, off the stick
        {880.0f, 420.0f, false}, // on the attack stick
        {620.0f, 100.0f, true},  // the attack side, on no control
    };
    for (const Case& c : cases) {
        ControlsLayout layout;
        layout.layoutEditing = true;
        BattleControls controls(0, layout);
        int cleared = 0;
        controls.draggedControlCleared = [&cleared] { ++cleared; };
        controls.touchBegan(1, c.x, c.y, ControlsFrame());
        EXPECT_EQ(cleared, c.cleared ? 1 : 0) << c.x << "," << c.y;
    }
    for (const bool open : {true, false}) {
        BattleControls controls;
        controls.attackSideOpen = [open] { return open; };
        ControlsFrame frame;
        frame.hasOwnObject = true;
        controls.touchBegan(1, 880.0f, 420.0f, frame);
        controls.touchBegan(2, 170.0f, 420.0f, frame);
        EXPECT_EQ(controls.secondTouchId, open ? 1 : -1);
        EXPECT_EQ(controls.aimingActive, open);
        EXPECT_EQ(controls.stickTouchId, 2) << "the movement side is not the guide's to close";
    }
}

// Letting go of the attack side asks whether the shot is refused (a guided battle's guide): a refused tap
// sends nothing, a refused super is disarmed; a shot that is not refused goes out.
TEST(BattleControlsTest, ARefusedReleaseSendsNothingAndDisarmsTheSuper) {
    struct Case {
        const char* name;
        float x, y;
        bool superFull, refuse;
        int32_t sent;
        const char* asked;
        const char* shown;
    } const cases[] = {
        {"a refused tap", 880, 420, false, true, 0, "tap main", "a1 a0"},
        {"a tap let through", 880, 420, false, false, 1, "tap main", "a1 a0"},
        {"a refused super", 760, 470, true, true, 0, "tap super", "S h h s"},
        {"a super let through", 760, 470, true, false, 1, "tap super", "S h h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlsLayout layout;
        layout.superMeterFull = c.superFull;
        BattleControls controls(0, layout);
        int32_t sent = 0;
        controls.send = [&sent](const BattleInputCommand& input) {
            sent += input.kind == BattleControls::kAttackInput || input.kind == BattleControls::kSuperInput ? 1 : 0;
            return true;
        };
        std::string asked, shown;
        const auto note = [&shown](const std::string& what) { shown += (shown.empty() ? "" : " ") + what; };
        controls.releaseRefused = [&](bool aimed, bool super) {
            asked = std::string(aimed ? "aimed" : "tap") + (super ? " super" : " main");
            return c.refuse;
        };
        controls.attackStickFrame = [&](int32_t f) { note("a" + std::to_string(f)); };
        controls.superHintRefresh = [&] { note("h"); };
        controls.superArmed = [&] { note("S"); };
        controls.superDisarmed = [&] { note("s"); };
        ControlsFrame frame;
        frame.hasOwnObject = true;
        frame.followedX = frame.followedY = 3000;
        frame.mapWidth = frame.mapHeight = 6000;
        frame.hasAutoTarget = true;
        frame.autoTargetX = 3500;
        frame.autoTargetY = 3200;
        controls.touchBegan(2, c.x, c.y, frame);
        controls.touchEnded(2, c.x, c.y, frame);
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(controls.releasesRefused, c.refuse ? 1 : 0);
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// In layout editing a finger drags the control it landed on from where it took it: the graphic is drawn at
// the finger plus the offset it took from the control, not under the finger itself.
TEST(BattleControlsTest, ADraggedControlKeepsWhereTheFingerTookIt) {
    struct Case {
        const char* what;
        float x, y;         // where the finger lands
        float cx, cy;       // the control it takes
        bool move;          // the movement side
    } const cases[] = {
        {"movement stick", 180.0f, 430.0f, 170.0f, 420.0f, true},
        {"attack stick", 900.0f, 410.0f, 880.0f, 420.0f, false},
        {"super stick", 770.0f, 480.0f, 760.0f, 470.0f, false},
        {"gadget button", 770.0f, 340.0f, 760.0f, 330.0f, false},
        {"emote toggle", 980.0f, 50.0f, 990.0f, 40.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlsLayout layout;
        layout.layoutEditing = true;
        layout.superMeterFull = true;
        BattleControls controls(0, layout);
        controls.touchBegan(1, c.x, c.y, ControlsFrame());
        ASSERT_EQ(c.move ? controls.stickTouchId : controls.secondTouchId, 1);
        const auto point = [&] { return c.move ? controls.moveGraphicPoint() : controls.attackGraphicPoint(); };
        EXPECT_FLOAT_EQ(point()[0], c.cx);
        EXPECT_FLOAT_EQ(point()[1], c.cy);
        controls.touchMoved(1, c.x + 25.0f, c.y - 15.0f);
        EXPECT_FLOAT_EQ(point()[0], c.cx + 25.0f);
        EXPECT_FLOAT_EQ(point()[1], c.cy - 15.0f);
        if (!c.move) {
            // The drag control's point: the attack-side touch plus its grab offset.
            EXPECT_FLOAT_EQ(dragPointX(controls), c.cx + 25.0f);
            EXPECT_FLOAT_EQ(dragPointY(controls), c.cy - 15.0f);
        }
    }
}

} // namespace
} // namespace ql::test
