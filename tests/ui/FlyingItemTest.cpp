/*
 * Flies reward items from a chest to a counter in a small display tree, stepping time by hand and
 * checking states, pieces, amounts and sounds on the way. An item moves from waiting through shown
 * and spawning to finished as update is called, and its pieces carry the amount over bit by bit.
 * Items find their counter and play their sounds through static hooks, which Scene installs and
 * clears again, so a test needs a live Scene while its items run. Later tests let a popup manager,
 * an action and counter bars drive or watch the same items.
 */
#include <gtest/gtest.h>

#include "ui/CounterBar.h"
#include "ui/TextField.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "LogCapture.h"
#include "ui/FlyingItem.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/ResourceFactory.h"
#include "data/RowFactory.h"
#include "data/rows/Table04Data.h"
#include "TestSupport.h"
#include "data/ResourceRegistry.h"
#include "files/VirtualFileSystem.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/UiActions.h"

namespace ql::test {
namespace {

// Makes a shape with a single rectangle, enough to give the item real bounds to fly between. The
// caller owns it.
std::unique_ptr<Shape> box(float l, float t, float r, float b) {
    auto s = std::make_unique<Shape>();
    ShapeItem item;
    item.rect = {l, t, r, b};
    s->setItems({item});
    return s;
}

// A screen with a counter (at 200..240, 10..30) under a holder, and a chest to fly from (20..60, 300..340).
struct Scene {
    Sprite root;
    Sprite holder;
    // Fills index 0 of the holder, so the counter starts at index 1 and an item inserted just
    // below the counter can be told from one put at the front.
    Sprite before;
    std::unique_ptr<Shape> counter = box(200, 10, 240, 30);
    std::unique_ptr<Shape> chest = box(20, 300, 60, 340);
    std::vector<std::string> sounds;
    Scene() {
        root.addChild(&holder);
        holder.addChild(&before);
        holder.addChild(counter.get());
        root.addChild(chest.get());
        // Only kind 1 has a counter to be found. Tests of other kinds that need one pass it to the
        // constructor. Both hooks capture this and are static, so the destructor has to reset
        // them.
        FlyingItem::setCounterFinder([this](int kind) -> DisplayObject* { return kind == 1 ? counter.get() : nullptr; });
        FlyingItem::setSoundPlayer([this](const GameData* row) { sounds.emplace_back(row->getName().c_str()); });
    }
    // The sound table holds the sounds of the gain group.
    void loadSounds() {
        // Tables and registrations are global, so whatever is there goes first. The row class must
        // then be registered for table 4 before the table is created from the CSV, whose first
        // line names the columns and second gives their types.
        DataTables::unloadAll();
        RowFactory::clearRegistrations();
        RowFactory::registerRowClass<Table04Data>(4, "Table04Data");
        static constexpr std::string_view kSounds = "Name,Files\nString,String\n"
                                                    "sfx_fly_gain,gain.ogg\nsfx_fly_gain_piece,piece.ogg\n";
        auto payload = std::make_shared<CsvPayload>(
            std::make_unique<CsvSection>(kSounds.data(), static_cast<int>(kSounds.size()), String("sounds.csv")));
        DataTables::createTable(payload->section(), 4, payload);
        soundsLoaded = true;
    }
    // Tells the destructor whether the global tables are this scene's to unload.
    bool soundsLoaded = false;
    ~Scene() {
        if (soundsLoaded) {
            DataTables::unloadAll();
            RowFactory::clearRegistrations();
        }
        FlyingItem::setCounterFinder(nullptr);
        FlyingItem::setSoundPlayer(nullptr);
        // The sprites do not own these children: they are members here. Detaching them first keeps
        // the tree from pointing at members that are already destroyed.
        root.removeAllChildren();
        holder.removeAllChildren();
    }
};

TEST(FlyingItem, KindsTakeTheirRowOfTheTable) {
    Scene scene;
    struct Case {
        int kind;
        int amount;
        const char* exportName;
        int pieces;
        int mode;
        bool counter;
        const char* launch;
    } cases[] = {
        {1, 12, "flying_1", 5, 0, true, "sfx_fly_gain"},       // S2(5): 12 / 5 = 2, at least 5
        {2, 400, "flying_2", 10, 0, true, "sfx_fly_coin"},     // 40 a piece
        {7, 3, "flying_4", 3, 3, true, "sfx_fly_token"},       // shared export; never more pieces than the amount
        {8, 200, "flying_5", 40, 4, true, "sfx_fly_gem"},      // capped at 40
        {18, 100, "flying_3", 20, 6, true, "sfx_fly_shard"},   // capped at 20
        {24, 4, "flying_20", 4, 0, false, ""},                 // no counter, no sound
        {9, 6, "flying_0", 6, 0, false, "sfx_fly_reward"},
        {45, 6, "", 1, 0, true, ""},                           // unconfigured: defaults (100 a piece)
    };
    for (const Case& c : cases) {
        // The counter is passed in, because the scene's finder would answer null for the kinds
        // other than 1.
        FlyingItem item(scene.chest.get(), c.kind, c.amount, &scene.root, scene.counter.get());
        EXPECT_STREQ(item.getExport().c_str(), c.exportName) << c.kind;
        EXPECT_EQ(item.getPieceCount(), c.pieces) << c.kind;
        EXPECT_EQ(item.getMode(), c.mode) << c.kind;
        EXPECT_EQ(item.showsCounter(), c.counter) << c.kind;
        EXPECT_STREQ(item.getLaunchSound().c_str(), c.launch) << c.kind;
        EXPECT_TRUE(item.isPlaced()) << c.kind;
    }
    // An amount of 0 gives no pieces at all, and the arguments 1, 5, 0 put no cap on 1000.
    EXPECT_EQ(FlyingItem::piecesFor(0, 1, 5, 0), 0);
    EXPECT_EQ(FlyingItem::piecesFor(1000, 1, 5, 0), 1000);
}

TEST(FlyingItem, PlacementUnderTheCounterAndMissingTargets) {
    Scene scene;
    // No parent: inserted into the counter's parent at the counter's index, so it draws below it.
    FlyingItem found(scene.chest.get(), 1, 5, nullptr, nullptr);
    EXPECT_TRUE(found.isPlaced());
    EXPECT_EQ(found.getParent(), &scene.holder);
    // The holder had before at 0 and the counter at 1. The item takes index 1 and pushes the
    // counter to 2.
    EXPECT_EQ(found.getIndexInParent(), 1);
    EXPECT_EQ(scene.counter->getIndexInParent(), 2);
    EXPECT_FLOAT_EQ(found.getTargetRect().left, 200.0f);
    // The chest is 40 by 40, so half its diagonal is sqrt(20 * 20 + 20 * 20) = sqrt(800), about
    // 28.3.
    EXPECT_NEAR(found.getStartRadius(), std::sqrt(800.0f), 1e-4f);
    // The item is a local and leaves the holder here, which puts the counter back at index 1.
    found.removeFromParent();

    int errors = errorsDuring([&] {
        FlyingItem lost(scene.chest.get(), 28, 5, &scene.root, nullptr); // kind 28 never looks its counter up
        EXPECT_FALSE(lost.isPlaced());
    });
    EXPECT_EQ(errors, 1);
    // The same kind 28 is placed without an error once it is handed a counter. Kind 45 stays
    // unplaced too, but reports nothing.
    errors = errorsDuring([&] {
        FlyingItem given(scene.chest.get(), 28, 5, &scene.root, scene.counter.get());
        EXPECT_TRUE(given.isPlaced());
        FlyingItem plain(scene.chest.get(), 45, 5, &scene.root, nullptr); // no export: quiet
        EXPECT_FALSE(plain.isPlaced());
    });
    EXPECT_EQ(errors, 0);
}

TEST(FlyingItem, PiecesFlyToTheCounterAndCountWhatArrived) {
    Scene scene;
    scene.loadSounds();
    FlyingItem item(scene.chest.get(), 1, 12, &scene.root, nullptr);
    ASSERT_EQ(item.getPieceCount(), 5);
    // 12 / 5 is 2, and five pieces of 2 make only 10. The remaining 2 must not get lost, which is
    // why the loop below checks that pending and arrived add up to 12 after each frame.
    EXPECT_EQ(item.getAmountPerPiece(), 2);
    // Both rows of the sound table begin with the launch name, yet only one of them counts as a
    // launch sound; the other is heard on arrival.
    ASSERT_EQ(item.getLaunchSounds().size(), 1u);
    item.setDelay(0.5f);
    EXPECT_FALSE(item.getCounterClip()->isVisible());
    // 0.4 is still short of the 0.5 delay, so the item is alive but has not begun.
    EXPECT_TRUE(item.update(0.4f));
    EXPECT_EQ(item.getState(), FlyingItem::kWaiting);
    EXPECT_FALSE(item.getCounterClip()->isVisible());
    EXPECT_EQ(item.getNumChildren(), 1); // the counter alone: nothing spawned during the delay
    int lastArrived = 0;
    bool alive = true;
    std::vector<int> states;
    // The limit of 600 frames, ten seconds at this step, ends the loop even if the item never
    // finishes.
    for (int frame = 0; frame < 600 && alive; ++frame) {
        alive = item.update(1.0f / 60.0f);
        // Notes a state only when it differs from the last one noted, which leaves the sequence of
        // states seen after the updates.
        if (states.empty() || states.back() != item.getState()) {
            states.push_back(item.getState());
        }
        EXPECT_GE(item.arrivedCount(), lastArrived);
        EXPECT_EQ(item.pendingCount() + item.arrivedCount(), 12);
        lastArrived = item.arrivedCount();
    }
    EXPECT_FALSE(alive);
    // 0 comes first because 0.1 s of the delay is left when the loop starts. 4 is absent because
    // no update ended in it.
    EXPECT_EQ(states, (std::vector<int>{0, 1, 2, 3, 5}));
    EXPECT_TRUE(item.getCounterClip()->isVisible());
    EXPECT_EQ(item.getAmount(), 0);
    EXPECT_EQ(item.arrivedCount(), 12);
    EXPECT_EQ(item.getNumChildren(), 1); // every piece has gone; the counter stays with the item
    // A spawn sound as each piece leaves, an arrival sound as each lands.
    ASSERT_EQ(scene.sounds.size(), 10u);
    // The comparison takes whole names, so the five piece sounds, which share this prefix, are not
    // counted here.
    EXPECT_EQ(std::count(scene.sounds.begin(), scene.sounds.end(), "sfx_fly_gain"), 5);
    EXPECT_EQ(scene.sounds.front(), "sfx_fly_gain");
    EXPECT_EQ(scene.sounds.back(), "sfx_fly_gain_piece");
    EXPECT_FALSE(item.update(1.0f / 60.0f)) << "a finished item stays finished";
}

// An item of `pieces` pieces whose burst is set by the case (1 unit a piece).
struct BurstCase {
    const char* what;
    float spawnDuration;
    // True in the three cases below; the test after this one covers an item that does not spawn.
    bool spawning;
    // Picks the cubic curve over the straight one: the share spawned is then the cube of the share
    // of time gone.
    bool accelerate;
};

TEST(FlyingItem, PiecesSpawnOverTheSpawnTimeOnTheirCurve) {
    Scene scene;
    for (const BurstCase& c : {BurstCase{"no spawn time: all in the first spawning frame", 0.0f, true, false},
                               BurstCase{"even", 1.0f, true, false},
                               BurstCase{"accelerated: an eighth by half the time", 1.0f, true, true}}) {
        FlyingItem item(scene.chest.get(), 1, 80, &scene.root, scene.counter.get());
        // Kind 1 takes 80 / 5 = 16 pieces, above its minimum of 5. 16 divides evenly at the
        // half-time checks below.
        ASSERT_EQ(item.getPieceCount(), 16) << c.what;
        // The burst is read, changed and written back whole, so the fields the case does not name
        // keep the values of the kind.
        FlyingItem::Burst burst = item.getBurst();
        burst.spawnDuration = c.spawnDuration;
        burst.spawning = c.spawning;
        burst.accelerate = c.accelerate;
        item.setBurst(burst);
        // An update moves on by at most one of these states here, so it takes two calls of zero
        // length to reach spawning without using up any spawn time.
        item.update(0.0f); // 0 -> 1
        item.update(0.0f); // 1 -> 2
        ASSERT_EQ(item.getState(), FlyingItem::kSpawning) << c.what;
        if (c.spawnDuration == 0.0f) {
            // With a spawn time of 0 even a frame of zero length releases all 16 pieces.
            item.update(0.0f);
            EXPECT_EQ(item.getSpawnedCount(), 16) << c.what;
            EXPECT_EQ(item.piecesAlive(), 16) << c.what;
            continue;
        }
        item.update(0.5f);
        // At half the time the even curve has spawned 16 * 0.5 = 8 pieces and the accelerated one
        // 16 * 0.5 * 0.5 * 0.5 = 2.
        EXPECT_EQ(item.getSpawnedCount(), c.accelerate ? 2 : 8) << c.what;
        item.update(0.5f);
        EXPECT_EQ(item.getSpawnedCount(), 16) << c.what;
        EXPECT_EQ(item.getNumChildren(), 17) << c.what; // the pieces and the counter
        // Children are drawn in index order, so the counter at the last index, 16, stays on top of
        // the pieces.
        EXPECT_EQ(item.getChildAt(16), item.getCounterClip()) << c.what << ": newer pieces lie below";
    }
}

TEST(FlyingItem, WithoutSpawningTheItemWaitsThreeSecondsAndCarriesNothingOver) {
    Scene scene;
    FlyingItem item(scene.chest.get(), 1, 12, &scene.root, scene.counter.get());
    FlyingItem::Burst burst = item.getBurst();
    burst.spawning = false;
    item.setBurst(burst);
    item.setDelay(0.25f);
    float time = 0.0f;
    // The check on time stops the loop if the item never finishes. Time grows only after an update
    // that returned true, so the last step is not counted.
    while (item.update(0.05f) && time < 10.0f) {
        time += 0.05f;
        EXPECT_EQ(item.piecesAlive(), 0);
    }
    // The delay and the three seconds add up to 3.25. The tolerance of 0.2 covers the 0.05 steps
    // and the frames spent changing state.
    EXPECT_NEAR(time, 0.25f + 3.0f, 0.2f);
    // No piece ever flew, yet at the end the whole amount counts as arrived.
    EXPECT_EQ(item.getAmount(), 0);
    EXPECT_EQ(item.arrivedCount(), 12);
}

TEST(FlyingItem, AStopStateFreezesTheItemAndTheDelayHidesTheSource) {
    Scene scene;
    struct Case {
        float delay;
        bool shownAtOnce;
    };
    // The counter clip is hidden from a delay of 0.001 upwards; 0.0005 is treated as no delay.
    for (const Case& c : {Case{0.0005f, true}, Case{0.001f, false}, Case{0.5f, false}}) {
        FlyingItem item(scene.chest.get(), 1, 12, &scene.root, scene.counter.get());
        item.setDelay(c.delay);
        EXPECT_EQ(item.getCounterClip()->isVisible(), c.shownAtOnce) << c.delay;
    }
    FlyingItem item(scene.chest.get(), 1, 12, &scene.root, scene.counter.get());
    item.setStopState(FlyingItem::kShown);
    item.setDelay(0.1f);
    // One step longer than the delay takes the item out of waiting, and the stop state then holds
    // it at shown.
    item.update(0.2f);
    EXPECT_EQ(item.getState(), FlyingItem::kShown);
    EXPECT_TRUE(item.getCounterClip()->isVisible());
    for (int frame = 0; frame < 120; ++frame) {
        // A frozen item still returns true: it is not finished, so its owner must keep it. These
        // 120 frames are two seconds in which nothing may spawn.
        EXPECT_TRUE(item.update(1.0f / 60.0f));
    }
    EXPECT_EQ(item.getState(), FlyingItem::kShown);
    EXPECT_EQ(item.getSpawnedCount(), 0);
    // Lifting the stop lets the same item go on from where it stood, with its five pieces still to
    // spawn.
    item.setStopState(FlyingItem::kNoStop);
    for (int frame = 0; frame < 600 && item.update(1.0f / 60.0f); ++frame) {
    }
    EXPECT_TRUE(item.isFinished());
    EXPECT_EQ(item.getSpawnedCount(), 5);
}

TEST(FlyingItem, APieceFadesInSpringsOutAndShrinksAwayAtTheEnd) {
    // The lifetime is the flight plus the linger, 1.0 + 0.5 = 1.5. The burst of 0.3 lies inside
    // the flight and adds nothing.
    FlyingPiece::Motion m;
    m.startX = 10;
    m.startY = 20;
    m.burstX = 50;
    m.burstY = 20;
    m.targetX = 210;
    m.targetY = 220;
    m.burstDuration = 0.3f;
    m.flightDuration = 1.0f;
    m.linger = 0.5f;
    m.baseScale = 2.0f;
    m.endScale = 0.5f;
    FlyingPiece piece(std::make_unique<Shape>(), m, nullptr);
    EXPECT_FLOAT_EQ(piece.getAlpha(), 0.0f);
    EXPECT_FLOAT_EQ(piece.lifetime(), 1.5f);
    struct Step {
        float to; // elapsed time after the step
        float alpha;
        float scale;
        // A negative x means the position is not checked at this step.
        float x, y;
        bool alive;
    };
    // v = (t - (1.5 - 0.185)) / 0.185; alpha 1 - v^3, scale 2 (1 - v^2 / 2).
    const float vHalf = 0.5f;
    // Alpha rises over the first 0.185 s, so it is 0.5 at 0.0925. In the closing phase v = 0.5
    // gives alpha 1 - 0.125 = 0.875 and scale 2 * (1 - 0.125) = 1.75. Past the end v stops at 1,
    // which leaves scale 1.0, the base scale 2 times the end scale 0.5.
    const Step steps[] = {
        {0.0f, 0.0f, 2.0f, 10.0f, 20.0f, true},
        {0.0925f, 0.5f, 2.0f, -1, -1, true},
        {0.185f, 1.0f, 2.0f, -1, -1, true},
        {0.3f, 1.0f, 2.0f, -1, -1, true},
        {1.0f, 1.0f, 2.0f, 210.0f, 220.0f, true},
        {1.5f - 0.185f * vHalf, 1.0f - vHalf * vHalf * vHalf, 2.0f * (1.0f - vHalf * vHalf * 0.5f), 210.0f, 220.0f,
         true},
        {1.6f, 0.0f, 1.0f, 210.0f, 220.0f, false}, // past its lifetime: gone
    };
    float at = 0.0f;
    for (const Step& s : steps) {
        // The table holds times since the start, while update takes the time since the last call,
        // hence the difference.
        const bool alive = piece.update(s.to - at);
        at = s.to;
        EXPECT_EQ(alive, s.alive) << s.to;
        EXPECT_NEAR(piece.getAlpha(), s.alpha, 0.01f) << s.to;
        EXPECT_NEAR(piece.getScaleX(), s.scale, 1e-4f) << s.to;
        if (s.x >= 0.0f) {
            EXPECT_NEAR(piece.getX(), s.x, 1e-3f) << s.to;
            EXPECT_NEAR(piece.getY(), s.y, 1e-3f) << s.to;
        }
        // The frame runs at 80 a second and is cut to a whole number: 0.0925 s gives 7.4, so frame
        // 7.
        EXPECT_EQ(piece.shownFrame(), static_cast<int>(piece.elapsed() * 80.0f)) << "a clip without frames gets the number";
    }
    // By the end of the burst the piece has left the start towards the burst point.
    FlyingPiece burst(std::make_unique<Shape>(), m, nullptr);
    burst.update(0.3f);
    // The burst point is at x = 50; the piece, which started at 10, may be at most one unit short
    // of it.
    EXPECT_GT(burst.getX(), 50.0f - 1.0f);
}

TEST(FlyingItem, NoMoreThanTwoHundredPiecesLiveAndTheRestAreCountedAsRefused) {
    Scene scene;
    FlyingItem item(scene.chest.get(), 1, 5000, &scene.root, scene.counter.get());
    // 5000 / 5 = 1000 pieces, five times as many as may live at once.
    ASSERT_EQ(item.getPieceCount(), 1000);
    FlyingItem::Burst burst = item.getBurst();
    burst.spawnDuration = 0.0f;
    item.setBurst(burst);
    // Has to exist before the updates, since it gathers the lines logged while it lives.
    LoggedLines log;
    item.update(0.0f);
    item.update(0.0f);
    item.update(0.0f);
    EXPECT_EQ(item.piecesAlive(), FlyingItem::kMaxPieces);
    // Refused pieces count as spawned, so the item does not wait for them. Of the 1000, 200 live
    // and 800 were refused, with a single log line for them all.
    EXPECT_EQ(item.getSpawnedCount(), 1000);
    EXPECT_EQ(log.holding("no more spawn"), 1u);
    for (int frame = 0; frame < 600 && item.update(1.0f / 30.0f); ++frame) {
    }
    EXPECT_TRUE(item.isFinished());
    EXPECT_EQ(item.getAmount(), 0) << "never below 0, and 0 at the end";
}

TEST(FlyingItem, KindTwentyNinesPiecesShowTheClipOfTheRowTheyCarry) {
    ClipFileWriter w;
    w.addShape(1, {{-8, -8, 8, 8, 255, 200, 0, 255}});
    w.addTimeline(2, {{1, "cup"}});
    w.addExport("trophy", 2);
    TempDir dir;
    // The clip is written to the scratch directory and loaded by its bare name, so that directory
    // must be the primary one, and the clip file kind must be registered, before the load starts.
    VirtualFileSystem::instance()->setPrimary(dir.path());
    registerClipFileKind();
    ASSERT_TRUE(w.writeToFile(String(dir.file("trophies.qc").c_str())));
    ASSERT_TRUE(loadNowAndWait("trophies.qc"));
    static constexpr std::string_view kRows = "Name,ClipFile,ExportName\n"
                                              "String,String,String\n"
                                              "cup,trophies.qc,trophy\n"
                                              "plain,,\n";
    CsvSection section(kRows.data(), static_cast<int>(kRows.size()), String("rows.csv"));
    ASSERT_NE(section.getTable(), nullptr);
    // The rows belong to the section's table. The section is declared first and so outlives both
    // of these.
    GameData cup(nullptr), plain(nullptr);
    cup.attachRow(section.getTable()->getRow(0), 1);
    plain.attachRow(section.getTable()->getRow(1), 1);

    Scene scene;
    // Only kind 29 looks at the row, and only a row that names a clip replaces the kind's own file
    // and export.
    struct Case {
        const char* what;
        int kind;
        const GameData* row;
        const char* file;
        const char* exportName;
    } cases[] = {
        {"a row with a clip", 29, &cup, "trophies.qc", "trophy"},
        {"a row without one", 29, &plain, flying_item::kClipFile, "flying_29"},
        {"no row", 29, nullptr, flying_item::kClipFile, "flying_29"},
        {"another kind keeps its own clip", 27, &cup, flying_item::kClipFile, "flying_27"},
    };
    for (const Case& c : cases) {
        FlyingItem item(scene.chest.get(), c.kind, 5, &scene.root, scene.counter.get(), c.row);
        EXPECT_STREQ(item.getClipFileName().c_str(), c.file) << c.what;
        EXPECT_STREQ(item.getExport().c_str(), c.exportName) << c.what;
    }
    FlyingItem item(scene.chest.get(), 29, 5, &scene.root, scene.counter.get(), &cup);
    // Runs just until the first piece is out, for at most 60 steps of 0.05 s.
    for (int frame = 0; frame < 60 && item.piecesAlive() == 0; ++frame) {
        item.update(0.05f);
    }
    ASSERT_GT(item.piecesAlive(), 0);
    DisplayObject* piece = item.pieceAt(0)->clip();
    // Must hold before the cast below, which is unchecked; a plain shape there would make the cast
    // invalid.
    ASSERT_TRUE(piece->isMovieClip()) << "the piece is the row's clip, not a square";
    EXPECT_NE(static_cast<MovieClip*>(piece)->getChildByName("cup"), nullptr);
}

TEST(FlyingItem, ASoundMissingFromTheSoundTablePlaysNothing) {
    Scene scene; // no sound table
    FlyingItem item(scene.chest.get(), 1, 12, &scene.root, nullptr);
    // The name comes from the kind and is set even without a table. The list of sounds to play is
    // what stays empty, and the flight runs to its end in silence.
    EXPECT_STREQ(item.getLaunchSound().c_str(), "sfx_fly_gain");
    EXPECT_TRUE(item.getLaunchSounds().empty());
    for (int frame = 0; frame < 600 && item.update(1.0f / 60.0f); ++frame) {
    }
    EXPECT_TRUE(item.isFinished());
    EXPECT_TRUE(scene.sounds.empty());
}

TEST(FlyingItem, TheCounterShowsTheAmountForTheKindsThatShowIt) {
    Scene scene;
    struct Case {
        int kind;
        bool shown;
    };
    for (const Case& c : {Case{1, true}, Case{24, false}, Case{9, false}}) {
        FlyingItem item(scene.chest.get(), c.kind, 12, &scene.root, scene.counter.get());
        // Replaces the 12 given to the constructor; the text checked below must show the new
        // amount.
        item.setAmount(30);
        EXPECT_EQ(item.getAmount(), 30);
        if (!c.shown) {
            EXPECT_EQ(item.getCounterClip(), nullptr) << c.kind;
            // Kinds 24 and 9 have no counter clip, so there is no text to look at.
            continue;
        }
        ASSERT_NE(item.getCounterClip(), nullptr) << c.kind;
        EXPECT_TRUE(item.getCounterClip()->isVisible()) << c.kind;
        EXPECT_STREQ(item.getCounterClip()->getText().c_str(), "+30") << c.kind;
    }
}

TEST(FlyingItem, ThePopupManagerOwnsItsFlyingItemsUntilTheyArrive) {
    Scene scene;
    PopupManager::createInstance();
    PopupManager* popups = PopupManager::findInstance();
    ASSERT_NE(popups, nullptr);
    popups->removeAllFlyingItems(); // none yet: nothing happens
    EXPECT_EQ(popups->flyingItemCount(), 0);
    // The fourth argument makes the item start hidden, and the last is its delay of 0.2 s. No
    // counter is given, so kind 1 gets it from the scene's finder.
    FlyingItem* item = popups->addFlyingItem(scene.chest.get(), 1, 3, true, nullptr, 0, 0, 0.2f);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isVisible());
    EXPECT_EQ(item->getParent(), &popups->layer(PopupManager::kLayerCount - 1));
    EXPECT_EQ(popups->flyingItemCount(), 1);
    // The count is the amount still under way for a kind, here 3, not the number of items.
    EXPECT_EQ(popups->getFlyingCount(1), 3);
    EXPECT_EQ(popups->getFlyingCount(2), 0);
    // A hidden item is not updated.
    for (int frame = 0; frame < 60; ++frame) {
        // 60 frames are a full second, five times the delay, yet the item is still waiting because
        // its clock stands still while it is hidden.
        popups->update(1.0f / 60.0f);
    }
    EXPECT_EQ(item->getState(), FlyingItem::kWaiting);
    item->setVisible(true);
    // When the count reaches 0 the manager has let go of the item, so the item pointer is not used
    // after this loop.
    for (int frame = 0; frame < 300 && popups->flyingItemCount() > 0; ++frame) {
        popups->update(1.0f / 60.0f);
    }
    EXPECT_EQ(popups->flyingItemCount(), 0);
    // Kind 28 without a counter cannot be placed, so the caller gets null and one error is logged.
    EXPECT_EQ(errorsDuring([&] { EXPECT_EQ(popups->addFlyingItem(scene.chest.get(), 28, 3), nullptr); }), 1);
    EXPECT_EQ(errorsDuring([&] { EXPECT_NE(popups->addFlyingItem(nullptr, 1, 3), nullptr); }), 1)
        << "no source: reported, and the item starts from an empty box";
    popups->removeAllFlyingItems();
    EXPECT_EQ(popups->flyingItemCount(), 0);
    PopupManager::destroyInstance();
}

TEST(FlyingItem, FlyingAmountsCountUnfinishedItemsByCategoryAndKind) {
    Scene scene;
    PopupManager::createInstance();
    PopupManager* popups = PopupManager::findInstance();
    struct Item {
        int kind;
        int category;
        int amount;
        bool finished;
    } const items[] = {{2, 0, 40, false}, {2, 3, 80, false}, {1, 3, 5, false}, {2, 4, 120, true}, {1, 0, 7, false}};
    EXPECT_EQ(popups->getFlyingAmountOfKind(2, 7), 0) << "an empty list";
    // Keeps the actions alive to the end of the test. An item that arrived stays in the manager's
    // list while its action holds it, which is how a finished item can be asked about below.
    std::vector<std::unique_ptr<FlyItemAction>> landings;
    for (const Item& i : items) {
        FlyingItem* item = popups->addFlyingItem(scene.chest.get(), i.kind, i.amount, false, scene.counter.get());
        ASSERT_NE(item, nullptr);
        item->setCategory(i.category);
        if (i.finished) {
            landings.push_back(std::make_unique<FlyItemAction>(item));
            // Steps the action until it reports that the item has finished, within 600 steps.
            for (int frame = 0; frame < 600 && !landings.back()->step(1.0f / 30.0f); ++frame) {
            }
            ASSERT_EQ(item->getState(), FlyingItem::kFinished);
        }
    }
    popups->update(0.0f); // the item held in state 5 by its action stays listed
    // All five are still listed, so the amounts below must leave out the finished 120 by its
    // state, not by its absence.
    EXPECT_EQ(popups->flyingItemCount(), 5);
    struct Ask {
        int kind; // -1: every kind
        int category;
        // Category 7 takes in the items of all categories here. Category 0 gives 40 + 7 = 47,
        // category 3 gives 80 + 5 = 85, and category 4 gives 0 because its only item has finished.
        int amount;
    } const asks[] = {{-1, 7, 40 + 80 + 5 + 7}, {-1, 0, 47}, {-1, 3, 85}, {-1, 4, 0},
                      {2, 7, 120},         {2, 3, 80}, {1, 0, 7},  {2, 4, 0}, {5, 7, 0}};
    for (const Ask& a : asks) {
        const int amount = a.kind < 0 ? popups->getFlyingAmount(a.category)
                                      : popups->getFlyingAmountOfKind(a.kind, a.category);
        EXPECT_EQ(amount, a.amount) << a.kind << " " << a.category;
    }
    popups->removeAllFlyingItems();
    PopupManager::destroyInstance();
}

TEST(FlyingItem, AFlyActionRunsItsItemToTheStateItWaitsFor) {
    Scene scene;
    struct Case {
        const char* what;
        int target;
        bool wait;
        bool finishFirst;
        int stepsAtMost;
        int stateAfter;
    } const cases[] = {
        {"to the end", FlyingItem::kFinished, true, false, 600, FlyingItem::kFinished},
        {"to the landing", FlyingItem::kLanding, true, false, 600, FlyingItem::kLanding},
        {"without waiting: one step", FlyingItem::kFinished, false, false, 1, FlyingItem::kShown},
        {"finished before it ran", FlyingItem::kFinished, true, true, 1, FlyingItem::kWaiting},
    };
    for (const Case& c : cases) {
        FlyingItem item(scene.chest.get(), 1, 12, &scene.root, scene.counter.get());
        // The action takes a target state and whether to wait for it. It stops the item at that
        // state, so the item cannot run past the target while others update it.
        FlyItemAction action(&item, c.target, c.wait);
        if (c.finishFirst) {
            action.finish();
        }
        int steps = 0;
        bool done = false;
        // The limit turns an action that never completes into a failed check instead of an endless
        // loop.
        while (!done && steps < c.stepsAtMost) {
            done = action.step(1.0f / 30.0f);
            ++steps;
        }
        EXPECT_TRUE(done) << c.what;
        EXPECT_EQ(item.getState(), c.stateAfter) << c.what;
        if (!c.finishFirst) {
            // The stop state is set even when the action does not wait: after its one step the
            // item is only at shown, but it will halt at the target.
            EXPECT_EQ(item.getStopState(), c.target) << c.what;
            // Frozen there: more frames change nothing.
            const int spawned = item.getSpawnedCount();
            // Only a waited-for item has reached its stop; the other one is still on its way and
            // would move on.
            if (c.wait) {
                item.update(1.0f);
                EXPECT_EQ(item.getState(), c.stateAfter) << c.what;
                EXPECT_EQ(item.getSpawnedCount(), spawned) << c.what;
            }
        } else {
            // An action finished before its first step leaves the item untouched, without a stop
            // state and still waiting.
            EXPECT_EQ(item.getStopState(), FlyingItem::kNoStop) << c.what;
        }
    }
    // With no item there is nothing to wait for, so the first step already reports done.
    FlyItemAction none(nullptr);
    EXPECT_TRUE(none.step(0.1f));
}

TEST(FlyingItem, ACounterBarOfAnItemKindCountsThePopupManagersItemsOfThatKind) {
    Scene scene;
    PopupManager::createInstance();
    PopupManager* popups = PopupManager::findInstance();
    ASSERT_NE(popups, nullptr);
    // Kind 1 carries 12 in five pieces; an item of kind 2 flies beside it and is not counted.
    ASSERT_NE(popups->addFlyingItem(scene.chest.get(), 1, 12, false, nullptr), nullptr);
    // Kind 2 is unknown to the scene's finder and needs its counter passed in.
    ASSERT_NE(popups->addFlyingItem(scene.chest.get(), 2, 40, false, scene.counter.get()), nullptr);
    TextField upText;
    TextField downText;
    CounterBar::Parts upParts;
    upParts.countText = &upText;
    CounterBar::Parts downParts;
    downParts.countText = &downText;
    // Both bars follow the same 12 of kind 1: one climbs from 0 to 12 out of 20, the other falls
    // from 30 to 18 out of 30.
    CounterBar up(popups, 1, true, upParts, 0, 12, 20);
    CounterBar down(popups, 1, false, downParts, 30, 18, 30);
    EXPECT_EQ(up.itemKind(), 1);
    up.update(0.0f);
    down.update(0.0f);
    EXPECT_EQ(up.shownValue(), 0);   // 12 - 12 still flying
    EXPECT_EQ(down.shownValue(), 30); // nothing arrived yet
    bool sawBetween = false;
    for (int frame = 0; frame < 600 && popups->getFlyingCount(1) > 0; ++frame) {
        // The manager goes first, so the bars read the count of this frame. The other way round
        // they would lag one frame behind arrived.
        popups->update(1.0f / 60.0f);
        up.update(1.0f / 60.0f);
        down.update(1.0f / 60.0f);
        const int arrived = 12 - popups->getFlyingCount(1);
        EXPECT_EQ(up.shownValue(), arrived);
        EXPECT_EQ(down.shownValue(), 30 - arrived);
        // Shows that the bars moved in steps and did not jump at the end. With 4 arrived, for
        // example, they show 4 and 26.
        sawBetween = sawBetween || (arrived > 0 && arrived < 12);
    }
    EXPECT_TRUE(sawBetween);
    // Once the popup manager has dropped the arrived item, both bars keep what arrived.
    for (int frame = 0; frame < 10; ++frame) {
        popups->update(1.0f / 60.0f);
    }
    EXPECT_EQ(popups->getFlyingCount(1), 0);
    up.update(0.0f);
    down.update(0.0f);
    EXPECT_EQ(up.shownValue(), 12);
    // This text is read before the next bar is built, because that bar is given the same text
    // field.
    EXPECT_STREQ(upText.getText().c_str(), "12 / 20");
    EXPECT_EQ(down.shownValue(), 18);
    // Kind 30 counts through a source of the caller's: without one the start stays.
    CounterBar none(popups, CounterBar::kSourceKind, true, upParts, 3, 9, 20);
    none.update(0.0f);
    EXPECT_EQ(none.shownValue(), 3);
    popups->removeFlyingItems(-1);
    PopupManager::destroyInstance();
}

} // namespace
} // namespace ql::test
