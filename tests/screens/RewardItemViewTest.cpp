#include "screens/rewards/RewardItemView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../home/HomeDataFixture.h"
#include "LogCapture.h"
#include "MemoryTexts.h"
#include "TestSupport.h"
#include "core/LocalizedText.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/rows/Table45Data.h"
#include "app/ModelViewportDisplay.h"
#include "data/RewardEntry.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table29Data.h"
#include "home/PlayerState.h"
#include "home/IndexedValueTable.h"
#include "home/HomeSettings.h"
#include "home/HomeModel.h"
#include "home/HomeLogic.h"
#include "home/HomeContext.h"
#include "home/HomeClock.h"
#include "screens/rewards/GearSlotCard.h"
#include "screens/rewards/IndexedValuePanel.h"
#include "scene3d/ModelHolder.h"
#include "screens/rewards/ItemBadge.h"
#include "screens/rewards/ItemIconView.h"
#include "screens/rewards/RewardEntryTexts.h"
#include "screens/rewards/RowHint.h"
#include "screens/rewards/ViewportScene.h"
#include "models/ModelResource.h"
#include "scene3d/SceneDrawLists.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ClipInit.h"
#include "ui/ClipSlot.h"
#include "ui/DisplayObjectWatch.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"
#include "text/Font.h"
#include "app/ResourceFileSet.h"
#include "files/VirtualFileSystem.h"

namespace ql {
namespace {

namespace riv = reward_item_view;

constexpr char kTestFile[] = "builtin/reward_item_view_test.qc";

// A clip of `count` frames, each placing one child shape; frame i labelled labels[i] when given.
void addFramedClip(ClipFileWriter& w, uint16_t id, uint16_t shape, const std::vector<const char*>& labels) {
    std::vector<ClipFileFrame> frames(labels.size());
    for (size_t i = 0; i < labels.size(); ++i) {
        frames[i].label = String(labels[i]);
        frames[i].placements = {{0}};
    }
    w.addTimelineFrames(id, {{shape, String("face")}}, frames);
}

// The sample reward card: the count children, a background of three bands, the marker, three type
// markers and the amount box; the icon card for the live icon (a turntable area of 60 x 80 and an info
// button); the gear card of style 7.
std::shared_ptr<ClipFile> makeTestFile() {
    ClipFileWriter w;
    w.addShape(10, {{0, 0, 60, 80, 200, 60, 60, 255}});
    for (uint16_t id = 11; id <= 16; ++id) {
        w.addTextField(id, String());
    }
    addFramedClip(w, 20, 10, {"a", "b", "c"}); // background bands
    w.addTimeline(21, {{15, String("count")}});  // the count box holding the count text
    w.addTimeline(22, {{16, String("amount")}, {14, String("amount_caption")}});
    w.addTimeline(23, {{10, String("slot_card_place")}});
    w.addTextField(17, String());
    w.addTextField(18, String());
    addFramedClip(w, 24, 10, {"f0", "f1", "f2", "f3", "f4"}); // a bar of five frames
    w.addTimeline(25, {{17, String("stats_value")}, {18, String("stats_level")}, {24, String("stats_bar")},
                       {24, String("stats_best")}});
    std::vector<ClipFileChild> card = {{11, String("title")}, {12, String("subtitle")}, {20, String("bg")},
                                       {21, String("count_box")},  {10, String("marker")},
                                       {10, String("type_3")},     {10, String("type_4")},
                                       {10, String("type_99")},    {22, String("amount_box")},
                                       {13, String("sum_a")},      {23, String("slot_card_area")},
                                       {10, String("model_place")}, {16, String("title_alt")},
                                       {25, String("stats")}};
    w.addTimeline(30, card);
    w.addExport("card", 30);

    w.addTimeline(40, {{10, String("turntable")}});
    w.addTimeline(41, {{40, String("single_model")}, {10, String("info_button")}});
    w.addExport("icon_card", 41);
    w.addTimeline(42, {{41, String("featured_item")}});
    w.addExport("featured_screen", 42);

    std::vector<ClipFileFrame> stateFrames(5); // a frame per state label, each with the selection marker
    const char* stateLabels[] = {"owned", "not_current", "unowned", "available", "locked"};
    for (size_t i = 0; i < stateFrames.size(); ++i) {
        stateFrames[i].label = String(stateLabels[i]);
        stateFrames[i].placements = {{0}, {1}};
    }
    w.addTimelineFrames(50, {{10, String("face")}, {10, String("selection")}}, stateFrames);
    w.addTimeline(51, {{50, String("state")}, {10, String("icon")}});
    w.addExport("star_card_d", 51);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(kTestFile)));
}

std::unique_ptr<MovieClip> testClip(const char* exportName) {
    static const std::shared_ptr<ClipFile> file = makeTestFile();
    registerBuiltInClipFile(String(kTestFile), file);
    return loadClipInitNamed(String(kTestFile), String(exportName));
}

TEST(RewardItemViewTest, TheAmountShowsByTypeAndLayout) {
    struct Case {
        int32_t type, amount, layout;
        const char* count; // the count text
        bool boxShown;     // the count box
    };
    const Case cases[] = {
        {1, 5, 3, "x5", true},    // a counted type shows its number format
        {1, 1, 3, "x1", false},   // amount 1 hides the count box
        {0, 1, 3, "", false},     // a plain type of amount 1 hides the box, no text
        {0, 1, 16, nullptr, true}, // layout 16 writes the plain template even for amount 1
        {0, 4, 3, nullptr, true},
        {9, 7, 27, "x7", true},   // the stage: the amount format, the box always shown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " amount " << c.amount << " layout " << c.layout);
        std::unique_ptr<MovieClip> clip = testClip("card");
        ASSERT_NE(clip, nullptr);
        const RewardEntry entry(c.type, c.amount, nullptr, 0);
        std::unique_ptr<RewardItemView> view = RewardItemView::create(&entry, c.layout, clip.get());
        MovieClip* box = clip->findMovieClip(riv::kCountBox);
        ASSERT_NE(box, nullptr);
        const String& shown = box->findTextField(riv::kCountText)->getText();
        if (c.count != nullptr) {
            EXPECT_EQ(std::string(shown.c_str()), c.count);
        } else {
            EXPECT_NE(shown.indexOf(String::valueOf(c.amount)), -1) << shown.c_str();
        }
        EXPECT_EQ(box->isVisible(), c.boxShown);
        EXPECT_FALSE(clip->getChildByName(riv::kMarker)->isVisible());
    }
}

// The background shows the amount band of the entry's own display row (type 4 of the sample data: bounds
// 10 and 100, frames 0 and 1); type 24 shares type 4's clip but has no display row: the band stays.
TEST(RewardItemViewTest, TheBackgroundShowsTheAmountBandOfTheTypesOwnRow) {
    registerAllDataClasses();
    if (findTable45RowById(4) == nullptr) {
        ASSERT_TRUE(loadDataSet(String((test::sourceDir() + "/content").c_str()), 0).ok());
    }
    ASSERT_NE(findTable45RowById(4), nullptr);
    ASSERT_EQ(findTable45RowById(24), nullptr);
    struct Case {
        int32_t type, amount, frame;
    };
    const Case cases[] = {{4, 10, 0}, {4, 11, 1}, {4, 100, 1}, {4, 500, 0}, {4, -1, 0}, {24, 11, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " amount " << c.amount);
        std::unique_ptr<MovieClip> clip = testClip("card");
        MovieClip* background = clip->findMovieClip(riv::kBackground);
        background->gotoAndStop(2);
        const RewardEntry entry(c.type, c.amount, nullptr, 0);
        std::unique_ptr<RewardItemView> view = RewardItemView::create(&entry, 3, clip.get());
        EXPECT_EQ(background->getCurrentFrame(), c.frame);
    }
}

// A stage layout lays the model over the clip's placeholder (just above it, the placeholder hidden) with
// the placeholder's size; a layout that is no stage looks for a model area, here absent: no model.
TEST(RewardItemViewTest, AStageLayoutPutsTheModelInThePlaceholdersPlace) {
    std::unique_ptr<MovieClip> clip = testClip("card");
    const RewardEntry entry(26, 1, nullptr, -1);
    std::unique_ptr<RewardItemView> view = RewardItemView::create(&entry, 24, clip.get());
    ASSERT_NE(view->modelViewport(), nullptr);
    DisplayObject* place = clip->getChildByName(riv::kModelPlaceholder);
    EXPECT_FALSE(place->isVisible());
    EXPECT_EQ(view->modelViewport()->getParent(), clip.get());
    EXPECT_EQ(clip->getChildIndex(view->modelViewport()), clip->getChildIndex(place) + 1);
    const QuadRect box = view->modelViewport()->localBounds();
    EXPECT_FLOAT_EQ(box.right - box.left, 60.0f);
    EXPECT_FLOAT_EQ(box.bottom - box.top, 80.0f);
    EXPECT_EQ(std::string(clip->findTextField(riv::kTitleAlt)->getText().c_str()), "New look");
    DisplayObjectWatch model(view->modelViewport());
    view.reset();
    EXPECT_EQ(model.get(), nullptr);

    std::unique_ptr<MovieClip> plain = testClip("card");
    std::unique_ptr<RewardItemView> still = RewardItemView::create(&entry, 9, plain.get());
    EXPECT_EQ(still->modelViewport(), nullptr);
    EXPECT_TRUE(plain->getChildByName(riv::kModelPlaceholder)->isVisible());
}

// A scene shows only its item of the selector: the parts of that node and below it. A selector no node
// has leaves the scene as it is.
TEST(ViewportSceneTest, ASceneShowsOnlyTheSelectedItem) {
    ModelPart root, first, second, inner;
    root.name = String("scene");
    first.name = String(viewport_scene::kFirstSelector);
    second.name = String(viewport_scene::kSecondSelector);
    inner.name = String("rock");
    first.parent = second.parent = &root;
    inner.parent = &first;
    ModelView scene;
    for (const ModelPart* node : {&first, &inner, &second, &root}) {
        DrawListPart part;
        part.node = node;
        scene.drawList.parts.push_back(part);
    }
    const auto shown = [&scene] {
        std::vector<bool> out;
        for (const DrawListPart& part : scene.drawList.parts) {
            out.push_back(part.visible);
        }
        return out;
    };
    EXPECT_TRUE(selectSceneItem(scene, viewport_scene::kSecondSelector));
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true, false}));
    EXPECT_TRUE(selectSceneItem(scene, viewport_scene::kFirstSelector));
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, false, false}));
    EXPECT_FALSE(selectSceneItem(scene, "none"));
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, false, false}));
    // A file whose parts name each other as parents ends the search all the same.
    ModelPart a, b;
    a.parent = &b;
    b.parent = &a;
    ModelView looped;
    DrawListPart part;
    part.node = &a;
    looped.drawList.parts.push_back(part);
    EXPECT_FALSE(selectSceneItem(looped, viewport_scene::kFirstSelector));
}

// The viewport's scene comes from the scenes folder and stands behind the models: it is no model of the
// viewport (its first model and its animations leave it alone) and a new scene replaces it; an empty name
// or a file the service cannot give leaves none.
TEST(ViewportSceneTest, TheViewportsSceneIsReplacedAndTakesNoAnimation) {
    const ModelViewportServices saved = modelViewportServices();
    ModelViewportServices services = saved;
    std::vector<std::string> asked;
    services.loadModelFile = [&asked](ModelView&, const String& file) {
        asked.emplace_back(file.c_str());
        return asked.back() != "scenes/missing.ql3d";
    };
    setModelViewportServices(services);
    ModelViewport viewport;
    EXPECT_TRUE(setViewportScene(viewport, String("arena.ql3d"), viewport_scene::kFirstSelector, 2));
    ASSERT_NE(viewport.sceneView(), nullptr);
    EXPECT_EQ(viewport.firstModel(), nullptr);
    EXPECT_EQ(viewport.setAnimation(14, -1, -1.0f), 0);
    EXPECT_EQ(viewport.sceneView()->animation, -1);
    EXPECT_TRUE(setViewportScene(viewport, String("hall.ql3d"), viewport_scene::kSecondSelector, 2));
    EXPECT_EQ(viewport.views.size(), 1u);
    EXPECT_FALSE(setViewportScene(viewport, String("missing.ql3d"), viewport_scene::kSecondSelector, 2));
    EXPECT_EQ(viewport.sceneView(), nullptr);
    EXPECT_TRUE(viewport.views.empty());
    EXPECT_FALSE(setViewportScene(viewport, String(), viewport_scene::kSecondSelector, 2));
    EXPECT_EQ(asked, (std::vector<std::string>{"scenes/arena.ql3d", "scenes/hall.ql3d", "scenes/missing.ql3d"}));
    setModelViewportServices(saved);
}

TEST(RewardItemViewTest, LayoutThreeShowsOnlyTheMarkerOfTheEntrysType) {
    for (int32_t type : {3, 4, 99, 120}) {
        SCOPED_TRACE(type);
        std::unique_ptr<MovieClip> clip = testClip("card");
        const RewardEntry entry(type, 1, nullptr, 0);
        std::unique_ptr<RewardItemView> view = RewardItemView::create(&entry, 3, clip.get());
        for (int marker : {3, 4, 99}) {
            const std::string name = "type_" + std::to_string(marker);
            EXPECT_EQ(clip->getChildByName(name.c_str())->isVisible(), marker == type) << name;
        }
    }
    // Outside layout 3 the markers stay as the clip has them.
    std::unique_ptr<MovieClip> clip = testClip("card");
    const RewardEntry entry(3, 1, nullptr, 0);
    std::unique_ptr<RewardItemView> view = RewardItemView::create(&entry, 9, clip.get());
    EXPECT_TRUE(clip->getChildByName("type_4")->isVisible());
}

TEST(RewardItemViewTest, FixedTitlesAndTheMissingSumRecord) {
    struct Case {
        int32_t type, amount, index;
        const char* title;
    };
    // Without a localized text the fallback shows.
    const Case cases[] = {{37, 2, 0, "Full pass"}, {37, 1, 0, "Pass"}, {18, 1, 0, "Bonus"},
                          {13, 1, 4, "Profile icon"}, {13, 1, 14, "Event icon"}};
    for (const Case& c : cases) {
        std::unique_ptr<MovieClip> clip = testClip("card");
        const RewardEntry entry(c.type, c.amount, nullptr, c.index);
        std::unique_ptr<RewardItemView> view = RewardItemView::create(&entry, 3, clip.get());
        EXPECT_EQ(std::string(clip->findTextField(riv::kTitle)->getText().c_str()), c.title) << c.type;
    }
    // Type 42 without its record: every sum is 0.
    std::unique_ptr<MovieClip> clip = testClip("card");
    const RewardEntry entry(42, 1, nullptr, 77);
    std::unique_ptr<RewardItemView> view = RewardItemView::create(&entry, 3, clip.get());
    EXPECT_EQ(std::string(clip->findTextField("sum_a")->getText().c_str()), "0");
}

TEST(RewardItemViewTest, ACallersClipOutlivesTheViewAndAnEntryWithoutClipLeavesItEmpty) {
    std::unique_ptr<MovieClip> clip = testClip("card");
    const RewardEntry entry(1, 3, nullptr, 0);
    {
        std::unique_ptr<RewardItemView> view = RewardItemView::create(&entry, 3, clip.get());
        EXPECT_EQ(view->clip(), clip.get());
        EXPECT_FALSE(view->ownsClip());
    }
    DisplayObjectWatch watch(clip.get());
    EXPECT_EQ(watch.get(), clip.get());
    // No display row for type 98: the view is made, reported, and stays empty.
    const RewardEntry unknown(98, 1, nullptr, 0);
    std::unique_ptr<RewardItemView> empty;
    EXPECT_GE(test::errorsDuring([&] { empty = RewardItemView::create(&unknown, 3, nullptr); }), 1);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->clip(), nullptr);
    empty->update(0.016f);
    EXPECT_TRUE(empty->firstUpdateDone());
}

// A home for the card tests: a player and the home's tables over the sample data.
struct TestHome {
    PlayerState player;
    HomeLogic logic;
    TestHome() {
        auto context = std::make_unique<HomeContext>();
        context->setSettings(std::make_unique<HomeSettings>());
        context->setModel(std::make_unique<HomeModel>());
        logic.init(std::move(context), &player, 0);
        setCurrentHomeLogic(&logic);
    }
    ~TestHome() { setCurrentHomeLogic(nullptr); }
};

// A stats panel shows the value over the next tier's threshold of its track, the level, and the bars'
// share of the way between the tiers; a type-8 reward fills its stats panel from the player's points and
// level of the row, at the home only.
TEST(RewardItemViewTest, AType8RewardFillsItsStatsPanelAtTheHome) {
    ASSERT_TRUE(home_fixture::ensureSampleData(test::sourceDir()));
    std::vector<TierRow> tiers(3);
    for (size_t i = 0; i < tiers.size(); ++i) {
        tiers[i].kind = riv::kStatsKind;
        tiers[i].threshold = 10 + 20 * static_cast<int32_t>(i);
        tiers[i].level = static_cast<int32_t>(i) + 1;
    }
    const IndexedValueTable table(tiers);
    const int32_t t0 = 10, t1 = 30, last = 50, lastStep = 2;
    struct Case {
        int32_t value, best, step;
        std::string text;
        int barFrame, bestFrame;
    };
    const Case cases[] = {
        {t0, t0, 0, std::to_string(t0) + "/" + std::to_string(t1), 0, 0},
        {t0, t1, 0, std::to_string(t0) + "/" + std::to_string(t1), 0, 4},
        {last + 5, last + 5, lastStep, std::to_string(last + 5) + "/" + std::to_string(last), 4, 4},
        {20, 25, 0, "20/30", 2, 3}, {5, 5, -1, "5/10", 2, 2},
    };
    for (const Case& c : cases) {
        std::unique_ptr<MovieClip> panel = testClip("card");
        MovieClip* stats = panel->findMovieClip("stats");
        EXPECT_EQ(showIndexedValuesInPanel(table, stats, riv::kStatsKind, c.value, c.best, true, 3), c.step);
        EXPECT_EQ(std::string(stats->findTextField("stats_value")->getText().c_str()), c.text);
        EXPECT_EQ(std::string(stats->findTextField("stats_level")->getText().c_str()), "3");
        EXPECT_EQ(stats->findMovieClip("stats_bar")->getCurrentFrame(), c.barFrame) << c.value;
        EXPECT_EQ(stats->findMovieClip("stats_best")->getCurrentFrame(), c.bestFrame) << c.best;
    }
    EXPECT_EQ(showIndexedValuesInPanel(table, nullptr, riv::kStatsKind, t1, t1, true, 1), 1);

    // The sample home has no tiers of that track: the panel shows the points alone.
    TestHome home;
    ASSERT_EQ(home.logic.getTierTable().findTrack(riv::kStatsKind, 0), nullptr);
    GameData* hero = DataTables::findInTable(String("knight"), 16, nullptr);
    ASSERT_NE(hero, nullptr);
    home.player.setListValue(4, hero, 37, 0);
    home.player.setLevel(hero, 4);
    const RewardEntry entry(8, 25, hero, -1);
    std::unique_ptr<MovieClip> clip = testClip("card");
    std::unique_ptr<RewardItemView> view = RewardItemView::create(&entry, 3, clip.get());
    MovieClip* stats = clip->findMovieClip("stats");
    EXPECT_EQ(std::string(stats->findTextField("stats_value")->getText().c_str()), "37");
    EXPECT_EQ(std::string(stats->findTextField("stats_level")->getText().c_str()),
              std::to_string(home.player.getLevel(hero)));
}

TEST(RewardItemViewTest, AType8RewardAwayFromTheHomeLeavesItsStatsPanel) {
    GameData* hero = nullptr;
    ASSERT_TRUE(home_fixture::ensureSampleData(test::sourceDir()));
    hero = DataTables::findInTable(String("knight"), 16, nullptr);
    const RewardEntry entry(8, 25, hero, -1);
    std::unique_ptr<MovieClip> clip = testClip("card");
    std::unique_ptr<RewardItemView> view = RewardItemView::create(&entry, 3, clip.get());
    EXPECT_EQ(std::string(clip->findMovieClip("stats")->findTextField("stats_value")->getText().c_str()), "");
}

TEST(RewardItemViewTest, LabelsByRarityAndKind) {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 4, 4, 9, 9, 9, 255}});
    addFramedClip(w, 2, 1, {"rarity_default", "rarity_2", "rarity_5", "kind_1", "kind_3"});
    w.addExport("labels", 2);
    const std::vector<uint8_t> bytes = w.write();
    auto file = std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String("builtin/labels.qc")));
    registerBuiltInClipFile(String("builtin/labels.qc"), file);
    std::unique_ptr<MovieClip> clip = loadClipInitNamed(String("builtin/labels.qc"), String("labels"));
    ASSERT_NE(clip, nullptr);
    const std::pair<int, int> rarities[] = {{2, 1}, {5, 2}, {3, 0}, {1, 0}, {9, 0}}; // 3 has no label: the default
    for (auto [rarity, frame] : rarities) {
        clip->gotoAndStop(4);
        showRarityLabel(clip.get(), rarity);
        EXPECT_EQ(clip->getCurrentFrame(), frame) << rarity;
    }
    clip->gotoAndStop(0);
    EXPECT_TRUE(showKindLabel(clip.get(), 3));
    EXPECT_EQ(clip->getCurrentFrame(), 4);
    EXPECT_FALSE(showKindLabel(clip.get(), 2)); // no such label: the clip stays
    EXPECT_FALSE(showKindLabel(clip.get(), 6));
    EXPECT_EQ(clip->getCurrentFrame(), 4);
}

TEST(ItemIconViewTest, TheTurntableShowsASquareViewportMadeAnewForEachRow) {
    std::unique_ptr<MovieClip> clip = testClip("icon_card");
    ASSERT_NE(clip, nullptr);
    std::unique_ptr<ItemIconView> view = ItemIconView::create(nullptr, clip.get(), 1.0f);
    ASSERT_NE(view->turntableA(), nullptr);
    EXPECT_EQ(view->turntableB(), nullptr);
    ASSERT_NE(view->mainViewport(), nullptr);
    const QuadRect box = view->mainViewport()->localBounds();
    EXPECT_FLOAT_EQ(box.right - box.left, 80.0f); // as wide as the turntable area is tall
    EXPECT_FLOAT_EQ(box.bottom - box.top, 80.0f);
    EXPECT_EQ(view->mainViewport()->getParent(), view->turntableA());
    EXPECT_EQ(view->mainViewport()->getIndexInParent(), 0);
    DisplayObjectWatch first(view->mainViewport());
    view->setItem(nullptr, 1.0f);
    EXPECT_EQ(first.get(), nullptr); // the same row again: a new viewport
    ASSERT_NE(view->infoButton(), nullptr);
    EXPECT_FALSE(view->infoButton()->isVisible()); // no badge for the row: hidden
    view->turntableA()->press();
    view->infoButton()->press();
    EXPECT_EQ(view->voiceRequests(), 1);
    EXPECT_EQ(view->hintRequests(), 1);
}

// An item row's voice is that of the character it dresses (its partner's character), with the item's own
// sounds where it names them; a row without a character has none and plays nothing.
TEST(ItemIconViewTest, AnItemRowSpeaksWithItsCharactersVoice) {
    ASSERT_TRUE(home_fixture::ensureSampleData(test::sourceDir()));
    const Table29Data* skin = nullptr;
    const CharacterData* character = nullptr;
    for (int i = 0; character == nullptr && i < 10'000; ++i) {
        const Table29Data* row = DataTables::getRowAs<Table29Data>(29, i);
        if (row == nullptr) {
            break;
        }
        const CharacterData* owner = skinCharacterOf(row);
        if (owner != nullptr && owner->getSound(item_icon_view::kVoiceSound, row) != nullptr) {
            skin = row;
            character = owner;
        }
    }
    ASSERT_NE(character, nullptr);
    const std::vector<const Table04Data*> rows = characterVoiceRows(skin);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], character->getSound(item_icon_view::kVoiceSound, skin));
    for (const Table04Data* row : rows) {
        EXPECT_NE(row, nullptr);
    }
    EXPECT_TRUE(playCharacterVoice(skin, 1.0f));
    EXPECT_TRUE(characterVoiceRows(nullptr).empty());
    EXPECT_FALSE(playCharacterVoice(nullptr, 1.0f));
}

// A card whose info button holds the badge's place (a text field of 100 x 50 at 10, 5).
std::unique_ptr<MovieClip> badgeCard() {
    static const std::shared_ptr<ClipFile> cards = [] {
        ClipFileWriter w;
        w.addShape(1, {{0, 0, 60, 80, 200, 60, 60, 255}});
        w.addTextField(3, String(), {10, 5, 110, 55});
        w.addTimeline(10, {{1, String("face")}});
        w.addTimeline(11, {{10, String("turntable")}});
        w.addTimeline(12, {{3, String("badge_text")}});
        w.addTimeline(13, {{11, String("single_model")}, {12, String("info_button")}});
        w.addExport("badge_card", 13);
        const std::vector<uint8_t> bytes = w.write();
        return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String("builtin/badge_card.qc")));
    }();
    registerBuiltInClipFile(String("builtin/badge_card.qc"), cards);
    return loadClipInitNamed(String("builtin/badge_card.qc"), String("badge_card"));
}

// The badge export a row asks for: the account-linked mark for a row of variant kind 2 whatever badge row
// is given, else the name of the badge row (the row's first listed row when none is given), else none.
TEST(ItemIconViewTest, TheBadgeExportFollowsTheRowsKindAndListedRow) {
    ASSERT_TRUE(home_fixture::ensureSampleData(test::sourceDir()));
    const GameData* bow = DataTables::findInTable(String("bow"), 29, nullptr);
    const GameData* sword = DataTables::findInTable(String("sword"), 29, nullptr);
    const GameData* plain = DataTables::findInTable(String("archer_signature"), 29, nullptr);
    const GameData* second = DataTables::findInTable(String("level_entry_b"), 57, nullptr);
    ASSERT_TRUE(bow != nullptr && sword != nullptr && plain != nullptr && second != nullptr);
    struct Case {
        const GameData* row;
        const GameData* badgeRow;
        std::string exportName;
    };
    const Case cases[] = {
        {bow, nullptr, "badge_level"}, {bow, second, "second entry"},
        {sword, second, item_badge::kLinkedExport}, {plain, nullptr, ""}, {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(ItemBadge::exportNameFor(c.row, c.badgeRow).c_str()), c.exportName);
    }
}

// The info button shows while the row's badge has a clip, loaded from the sample's badge file: the badge
// stands in the badge field's place (the field hidden), fitted into its box; the same row again keeps the
// clip; a row without a badge hides and disables the button. The file is held while a badge shows.
TEST(ItemIconViewTest, TheInfoButtonShowsWithTheRowsBadge) {
    ASSERT_TRUE(home_fixture::ensureSampleData(test::sourceDir()));
    VirtualFileSystem::instance()->setPrimary(test::sourceDir() + "/content");
    registerClipFileKind();
    const String file(item_badge::kClipFile);
    ASSERT_FALSE(hasBuiltInClipFile(file));
    struct Case {
        const char* row;
        const char* exportName; // null: no badge
    };
    const Case cases[] = {{"bow", "badge_level"}, {"sword", item_badge::kLinkedExport}, {"archer_signature", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const GameData* row = DataTables::findInTable(String(c.row), 29, nullptr);
        ASSERT_NE(row, nullptr);
        std::unique_ptr<MovieClip> clip = badgeCard();
        ASSERT_NE(clip, nullptr);
        std::unique_ptr<ItemIconView> view = ItemIconView::create(row, clip.get(), 1.0f);
        ASSERT_NE(view->infoButton(), nullptr);
        ASSERT_NE(view->badge(), nullptr);
        const bool shown = c.exportName != nullptr;
        EXPECT_EQ(view->infoButton()->isVisible(), shown);
        EXPECT_EQ(view->infoButton()->isInteractive(), shown);
        EXPECT_EQ(ResourceFileSet::instance().count(file), shown ? 1 : 0);
        auto* info = static_cast<MovieClip*>(view->infoButton()->target());
        EXPECT_FALSE(info->findTextField("badge_text")->isVisible());
        MovieClip* badgeClip = view->badge()->badgeClip();
        if (!shown) {
            EXPECT_EQ(badgeClip, nullptr);
            continue;
        }
        ASSERT_NE(badgeClip, nullptr);
        EXPECT_EQ(std::string(view->badge()->exportName().c_str()), c.exportName);
        EXPECT_EQ(view->badge()->getParent(), info);
        const QuadRect box = badgeClip->getBounds(); // the square mark fitted into the field's 100 x 50
        EXPECT_FLOAT_EQ(box.right - box.left, 50.0f);
        EXPECT_FLOAT_EQ(box.bottom - box.top, 50.0f);
        EXPECT_FLOAT_EQ(box.left, view->badge()->target().left);
        EXPECT_FLOAT_EQ(box.top, view->badge()->target().top);
        DisplayObjectWatch kept(badgeClip);
        view->setItem(row, 1.0f);
        EXPECT_EQ(kept.get(), badgeClip);
        view->setItem(DataTables::findInTable(String("archer_signature"), 29, nullptr), 1.0f);
        EXPECT_EQ(view->badge()->badgeClip(), nullptr);
        EXPECT_FALSE(view->infoButton()->isVisible());
        EXPECT_FALSE(view->infoButton()->isInteractive());
        EXPECT_EQ(ResourceFileSet::instance().count(file), 0); // let go with the last badge
        view->setItem(row, 1.0f);
        EXPECT_NE(view->badge()->badgeClip(), nullptr); // loaded again
        view.reset();
        EXPECT_EQ(ResourceFileSet::instance().count(file), 0);
    }
}

// A row's hint: the template of the given item, else of the row's first listed row, with the row's stock
// in it; a row without a listed row has the text of its variant kind; a key without a text is no hint.
TEST(ItemIconViewTest, ARowsHintComesFromItsListedRowOrItsKind) {
    ASSERT_TRUE(home_fixture::ensureSampleData(test::sourceDir()));
    test::MemoryTexts texts;
    texts.texts = {{"TID_HINT_LEVEL_ENTRY_A", String("Comes with <AMOUNT> more")},
                   {"TID_ITEM_HINT_KIND_0", String("A look of its own")}};
    const GameData* sword = DataTables::findInTable(String("sword"), 29, nullptr);
    const GameData* plain = DataTables::findInTable(String("archer_signature"), 29, nullptr);
    const GameData* second = DataTables::findInTable(String("level_entry_b"), 57, nullptr);
    const GameData* knight = DataTables::findInTable(String("knight"), 16, nullptr);
    ASSERT_TRUE(sword != nullptr && plain != nullptr && second != nullptr && knight != nullptr);
    struct Case {
        const GameData* row;
        const GameData* item;
        std::string text;
        bool shown;
    };
    const Case cases[] = {
        {sword, nullptr, "Comes with 2 more", true},
        {sword, second, "TID_HINT_LEVEL_ENTRY_B", false},
        {plain, nullptr, "A look of its own", true},
        {knight, nullptr, "TID_ITEM_HINT_KIND_-1", false},
    };
    for (const Case& c : cases) {
        const String text = rowHintText(c.row, c.item);
        EXPECT_EQ(std::string(text.c_str()), c.text);
        EXPECT_EQ(isShownRowHint(text), c.shown) << c.text;
    }
    EXPECT_FALSE(isShownRowHint(String()));
    EXPECT_EQ(showRowHint(nullptr, sword, nullptr), nullptr);
}

// The turntable and the info button go with the view: a clip that outlives the view loses them, and a view
// that outlives its clip lets go of the buttons the clip deleted.
TEST(ItemIconViewTest, TheButtonsAndTheViewMayGoInEitherOrder) {
    std::unique_ptr<MovieClip> clip = testClip("icon_card");
    ASSERT_NE(clip, nullptr);
    std::unique_ptr<ItemIconView> view = ItemIconView::create(nullptr, clip.get(), 1.0f);
    GameButton* turntable = view->turntableA();
    GameButton* info = view->infoButton();
    ASSERT_NE(turntable, nullptr);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(turntable->getListener(), view.get());
    DisplayObjectWatch turntableWatch(turntable);
    DisplayObjectWatch infoWatch(info);
    view.reset();
    EXPECT_EQ(turntableWatch.get(), nullptr);
    EXPECT_EQ(infoWatch.get(), nullptr);
    EXPECT_EQ(clip->getChildByName("info_button"), nullptr);

    std::unique_ptr<MovieClip> other = testClip("icon_card");
    std::unique_ptr<ItemIconView> second = ItemIconView::create(nullptr, other.get(), 1.0f);
    ASSERT_NE(second->turntableA(), nullptr);
    other.reset();
    EXPECT_EQ(second->turntableA(), nullptr);
    EXPECT_EQ(second->infoButton(), nullptr);
    second->setTurntablesTouchable(false); // no button left to touch
    second.reset();
}

// A colour given to the icon view reaches its models as an alpha and an additive colour; their own
// multiplied colour stays.
TEST(ItemIconViewTest, AColourGivesTheModelsItsAlphaAndAddedColour) {
    std::unique_ptr<MovieClip> clip = testClip("icon_card");
    std::unique_ptr<ItemIconView> view = ItemIconView::create(nullptr, clip.get(), 1.0f);
    ASSERT_NE(view->mainViewport(), nullptr);
    ASSERT_NE(view->mainViewport()->viewport(), nullptr);
    auto& models = view->mainViewport()->viewport()->views;
    models.push_back(std::make_unique<ModelView>());
    models.back()->colour.multiplyRed = 100;
    ColorTransform colour;
    colour.multiplyRed = 5;
    colour.multiplyAlpha = 128;
    colour.addRed = 10;
    colour.addGreen = 20;
    colour.addBlue = 30;
    view->applyColor(colour);
    const ColorTransform& shown = models.back()->colour;
    EXPECT_EQ(shown.multiplyAlpha, 128);
    EXPECT_EQ(shown.addRed, 10);
    EXPECT_EQ(shown.addGreen, 20);
    EXPECT_EQ(shown.addBlue, 30);
    EXPECT_EQ(shown.multiplyRed, 100);
}

// A screen's featured item shows a still icon: its turntable does not take touches.
TEST(ItemIconViewTest, TheFeaturedItemIsAStillIcon) {
    std::unique_ptr<MovieClip> screen = testClip("featured_screen");
    ASSERT_NE(screen, nullptr);
    std::unique_ptr<ItemIconView> view = showFeaturedItemIcon(*screen, nullptr);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->turntableA(), nullptr);
    EXPECT_FALSE(view->turntableA()->isInteractive());
    std::unique_ptr<MovieClip> other = testClip("card");
    EXPECT_EQ(showFeaturedItemIcon(*other, nullptr), nullptr);
}

TEST(GearSlotCardTest, EachStyleHasItsExport) {
    struct Case {
        int32_t style, param;
        const char* exportName;
    };
    const Case cases[] = {
        {1, 4, "gear_card_a"},      {2, 5, "star_card_b"},  {22, 4, "gear_card_b"}, {12, 5, "star_card_c"},
        {7, 5, "star_card_d"},      {13, 4, "gear_card_e"}, {14, 5, "wide_star_card_c"},
        {21, 4, "wide_gear_card_c"}, {5, 4, ""},            {8, 5, ""},             {10, 4, ""}, {23, 4, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(GearSlotCard::exportFor(c.style, c.param).c_str()), c.exportName) << c.style;
    }
}

// The gear cards' file: the slot card with its state clip.
void registerGearCards() {
    static const std::shared_ptr<ClipFile> file = [] {
        ClipFileWriter w;
        w.addShape(1, {{0, 0, 50, 50, 90, 120, 200, 255}});
        w.addTextField(2, String());
        // The state clip: a frame per label, each showing the face and the selection marker.
        std::vector<ClipFileFrame> stateFrames(5);
        const char* stateLabels[] = {"owned", "not_current", "unowned", "available", "locked"};
        for (size_t i = 0; i < stateFrames.size(); ++i) {
            stateFrames[i].label = String(stateLabels[i]);
            stateFrames[i].placements = {{0}, {1}};
        }
        w.addTimelineFrames(3, {{1, String("face")}, {1, String("selection")}}, stateFrames);
        addFramedClip(w, 4, 1, {"owned", "locked"});
        w.addTimeline(5, {{3, String("state")}, {1, String("available_marker")}, {2, String("status_text")}});
        std::vector<ClipFileFrame> frames(2);
        frames[0].label = String("owned");
        frames[1].label = String("locked");
        for (auto& frame : frames) {
            frame.placements = {{0}};
        }
        w.addTimelineFrames(6, {{5, String("card")}}, frames);
        w.addExport("slot_card", 5);
        // The item cards: the state clip and the badge with its labels and text.
        w.addTextField(7, String(), {-2, -10, 2, 10}); // far too narrow for a word at its own size
        std::vector<ClipFileFrame> badgeFrames(3);
        const char* badgeLabels[] = {"initial", "new", "count"};
        for (size_t i = 0; i < badgeFrames.size(); ++i) {
            badgeFrames[i].label = String(badgeLabels[i]);
            badgeFrames[i].placements = {{0}};
        }
        w.addTimelineFrames(8, {{7, String("badge_text")}}, badgeFrames);
        w.addTimeline(9, {{3, String("state")}, {8, String("badge")}, {1, String("available_marker")},
                          {1, String("flash")}});
        for (const char* name : {"gear_card_a", "gear_card_b", "gear_card_c", "wide_gear_card_c", "star_card_a",
                                 "star_card_b", "star_card_c", "wide_star_card_c"}) {
            w.addExport(name, 9);
        }
        const std::vector<uint8_t> bytes = w.write();
        return std::shared_ptr<ClipFile>(
            ClipFile::fromBytes(bytes.data(), bytes.size(), String(gear_slot_card::kClipFile)));
    }();
    registerBuiltInClipFile(String(gear_slot_card::kClipFile), file);
}

// Outside the home no character has reached a slot's unlock level: an empty slot shows the locked label.
TEST(GearSlotCardTest, AnEmptySlotIsLockedBelowTheUnlockLevel) {
    registerGearCards();
    std::unique_ptr<GearSlotCard> card = GearSlotCard::createForSlot(3, nullptr, 0, nullptr, 0, nullptr);
    ASSERT_NE(card->stateClip(), nullptr);
    EXPECT_NE(card->stateClip(), card->cardClip()); // the state child
    EXPECT_EQ(card->stateClip()->getCurrentFrame(), 4);
    EXPECT_EQ(card->iconSlot(), nullptr);
    // A placeholder gives the card its place and scale and is hidden.
    std::unique_ptr<MovieClip> clip = testClip("card");
    DisplayObject* place = clip->getChildByName("marker");
    place->setPosition(12.0f, 34.0f);
    place->setScale(0.5f);
    std::unique_ptr<GearSlotCard> placed = GearSlotCard::createForSlot(3, nullptr, 0, nullptr, 0, place);
    EXPECT_FALSE(place->isVisible());
    EXPECT_FLOAT_EQ(placed->button()->getX(), 12.0f);
    EXPECT_FLOAT_EQ(placed->button()->getY(), 34.0f);
    EXPECT_FLOAT_EQ(placed->button()->getScaleY(), 0.5f);
    placed->setDisplayOnly(true);
    EXPECT_TRUE(placed->isDisplayOnly());
}

// Locking a card disables its button and makes the card clip and its children untouchable; unlocking
// reverses both, whatever the card showed before.
TEST(GearSlotCardTest, ALockedCardsButtonIsDisabledAndItsClipTakesNoTouches) {
    registerGearCards();
    std::unique_ptr<GearSlotCard> card = GearSlotCard::createForSlot(3, nullptr, 0, nullptr, 0, nullptr);
    GameButton* button = card->button();
    MovieClip* clip = card->cardClip();
    ASSERT_NE(button, nullptr);
    ASSERT_NE(clip, nullptr);
    Sprite* child = nullptr;
    for (int i = 0; i < clip->getNumChildren() && child == nullptr; ++i) {
        child = dynamic_cast<Sprite*>(clip->getChildAt(i));
    }
    ASSERT_NE(child, nullptr) << "the card clip holds a clip child";
    EXPECT_FALSE(card->isLocked());
    const struct {
        bool locked;
    } steps[] = {{true}, {true}, {false}, {true}, {false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.locked ? "locked" : "unlocked");
        card->setLocked(step.locked);
        EXPECT_EQ(card->isLocked(), step.locked);
        EXPECT_EQ(button->isEnabled(), !step.locked);
        EXPECT_EQ(clip->isInteractive(), !step.locked);
        EXPECT_EQ(child->isInteractive(), !step.locked);
    }
}

// A type-5 entry gets a gear card of style 7 in the slot card area, in front of the placeholder's place and
// not touchable, and the view deletes it with itself.
TEST(RewardItemViewTest, AType5EntryShowsItsGearCardInTheSlotArea) {
    registerGearCards();
    std::unique_ptr<MovieClip> clip = testClip("card");
    const RewardEntry entry(5, 1, nullptr, -1);
    std::unique_ptr<RewardItemView> view = RewardItemView::create(&entry, 3, clip.get());
    ASSERT_NE(view->slotCard(), nullptr);
    EXPECT_EQ(view->slotCard()->style(), 7);
    MovieClip* area = clip->findMovieClip("slot_card_area");
    GameButton* button = view->slotCard()->button();
    EXPECT_EQ(button->getParent(), area);
    EXPECT_LT(area->getChildIndex(button), area->getChildIndex(area->getChildByName("slot_card_place")));
    EXPECT_FALSE(area->getChildByName("slot_card_place")->isVisible());
    view.reset();
    for (int i = 0; i < area->getNumChildren(); ++i) {
        EXPECT_NE(area->getChildAt(i), static_cast<DisplayObject*>(button));
    }
}

// A selected card is drawn full size with the state clip's selection marker; every other card of the strip
// at 0.85 without it. A new card shows no marker, and a refresh moving the state label keeps the marker as
// the selection left it.
TEST(GearSlotCardTest, ASelectedCardIsDrawnFullSizeWithItsMarker) {
    registerGearCards();
    std::unique_ptr<GearSlotCard> card = GearSlotCard::createForSlot(3, nullptr, 0, nullptr, 0, nullptr);
    MovieClip* state = card->stateClip();
    ASSERT_NE(state, card->cardClip());
    const auto marker = [&card]() { return card->stateClip()->getChildByName("selection"); };
    ASSERT_NE(marker(), nullptr);
    EXPECT_FALSE(marker()->isVisible());
    for (bool selected : {true, false, true}) {
        SCOPED_TRACE(selected);
        card->select(selected);
        EXPECT_EQ(card->isSelected(), selected);
        EXPECT_FLOAT_EQ(card->button()->getScaleX(), selected ? 1.0f : 0.85f);
        EXPECT_EQ(marker()->isVisible(), selected);
        state->gotoAndStop(0);
        card->refresh(); // back at the locked label
        EXPECT_EQ(state->getCurrentFrame(), 4);
        EXPECT_EQ(marker()->isVisible(), selected);
    }
}

// A slot card at a home: the state label by style, record, ownership and the character's level against the
// slot's unlock level. The wide strip cards (16, 17, 20, 21) show no available marker.
TEST(GearSlotCardTest, ASlotCardsLabelFollowsTheRecordAndTheUnlockLevel) {
    ASSERT_TRUE(home_fixture::ensureSampleData(test::sourceDir()));
    registerGearCards();
    const Table23Data* record = nullptr;
    for (int i = 0; record == nullptr && i < 10'000; ++i) {
        const Table23Data* entry = DataTables::getRowAs<Table23Data>(23, i);
        if (entry == nullptr) {
            break;
        }
        if (entry->getReferencedRow().get() != nullptr && !entry->isDisabled()) {
            record = entry;
        }
    }
    ASSERT_NE(record, nullptr);
    const GameData* hero = record->getReferencedRow().get();
    struct Home {
        PlayerState player;
        HomeLogic logic;
        Home() {
            auto context = std::make_unique<HomeContext>();
            context->setSettings(std::make_unique<HomeSettings>());
            context->setModel(std::make_unique<HomeModel>());
            logic.init(std::move(context), &player, 0);
            setCurrentHomeLogic(&logic);
        }
        ~Home() { setCurrentHomeLogic(nullptr); }
    };
    const int32_t unlock = Home().logic.getTierTable().gearUnlockLevel(0);
    ASSERT_GT(unlock, 1);
    enum Label { kOwned = 0, kAvailable = 3, kLocked = 4 };
    struct Case {
        int32_t style;
        bool withRecord, owned, reached;
        Label label;
        bool marker;
    };
    const Case cases[] = {
        {3, false, false, false, kLocked, false},   {3, false, false, true, kAvailable, true},
        {16, false, false, true, kAvailable, false}, {17, false, false, true, kAvailable, false},
        {20, false, false, true, kAvailable, false}, {21, false, false, true, kAvailable, false},
        {3, true, true, false, kLocked, false},     {16, true, true, false, kLocked, false},
        {3, true, true, true, kAvailable, true},    {3, true, false, true, kAvailable, true},
        {16, true, true, true, kOwned, false},      {15, true, false, true, kAvailable, true},
        {16, true, false, true, kAvailable, false}, {17, true, false, true, kAvailable, false},
        {22, true, false, false, kOwned, false},    {18, true, false, false, kOwned, false},
    };
    for (const Case& c : cases) {
        Home home;
        home.player.setLevel(hero, c.reached ? unlock : unlock - 1);
        if (c.owned) {
            home.player.setListValue(0, record, 1, 0);
        }
        std::unique_ptr<GearSlotCard> card =
            GearSlotCard::createForSlot(c.style, hero, 1, c.withRecord ? record : nullptr, 0, nullptr);
        ASSERT_NE(card->stateClip(), nullptr);
        EXPECT_EQ(card->stateClip()->getCurrentFrame(), c.label) << c.style << " " << c.withRecord << c.owned << c.reached;
        const DisplayObject* marker = card->cardClip()->getChildByName("available_marker");
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->isVisible(), c.marker) << c.style << " " << c.withRecord << c.owned << c.reached;
    }
}

// An item card's badge tells of the home's new items: the choice styles 18 and 20 when the item itself is
// new (the new-item label and text), styles 4, 14 and 16, 2 and 1 (at the count label) with the number of
// new items of the item's character and parameter; style 22 never shows it.
TEST(GearSlotCardTest, TheBadgeTellsOfNewItems) {
    ASSERT_TRUE(home_fixture::ensureSampleData(test::sourceDir()));
    registerGearCards();
    const Table23Data* item = nullptr;
    const Table23Data* sibling = nullptr;
    for (int i = 0; sibling == nullptr && i < 10'000; ++i) {
        const Table23Data* entry = DataTables::getRowAs<Table23Data>(23, i);
        if (entry == nullptr) {
            break;
        }
        if (entry->getReferencedRow().get() == nullptr) {
            continue;
        }
        if (item == nullptr) {
            item = entry;
        } else if (entry->getReferencedRow().get() == item->getReferencedRow().get() &&
                   entry->getParam() == item->getParam()) {
            sibling = entry;
        }
    }
    ASSERT_NE(sibling, nullptr);
    struct Case {
        int32_t style;
        bool itemNew, siblingNew;
        bool shown;
        const char* label; // the badge's label when shown
        std::string text;
    };
    const std::string newText(localizedTextOr(gear_slot_card::kNewKey, "New").c_str());
    const Case cases[] = {
        {18, true, false, true, "new", newText}, {20, false, true, false, "", ""},
        {4, false, true, true, "initial", "1"},  {14, true, true, true, "initial", "2"},
        {16, false, false, false, "", ""},       {2, true, false, true, "initial", "1"},
        {1, false, true, true, "count", "1"},    {1, false, false, false, "", ""},
        {22, true, true, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " new " << c.itemNew << c.siblingNew);
        TestHome home;
        HomeContext* context = home.logic.getHomeContext();
        ASSERT_NE(context, nullptr);
        context->addNewItem(item->getReferencedRow().get()); // a row of another table counts for nothing
        if (c.itemNew) {
            context->addNewItem(item);
        }
        if (c.siblingNew) {
            context->addNewItem(sibling);
        }
        std::unique_ptr<GearSlotCard> card = GearSlotCard::create(c.style, item, nullptr);
        ASSERT_NE(card->cardClip(), nullptr);
        MovieClip* badge = card->cardClip()->findMovieClip("badge");
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->isVisible(), c.shown);
        if (c.shown) {
            EXPECT_EQ(badge->getCurrentFrame(), badge->getFrameIndexByLabel(c.label));
            EXPECT_EQ(std::string(badge->findTextField("badge_text")->getText().c_str()), c.text);
        }
        // Once the player has seen them the badge goes at the next refresh (style 22 keeps it hidden).
        context->removeNewItem(item);
        context->removeNewItem(sibling);
        card->refresh();
        EXPECT_FALSE(card->cardClip()->findMovieClip("badge")->isVisible());
    }
}

// The choice styles 18 and 20 write the new item's fixed text into the badge and fit it to the badge's box.
TEST(GearSlotCardTest, TheNewItemTextIsFittedToTheBadge) {
    ASSERT_TRUE(home_fixture::ensureSampleData(test::sourceDir()));
    registerGearCards();
    const Table23Data* item = nullptr;
    for (int i = 0; item == nullptr && i < 10'000; ++i) {
        const Table23Data* entry = DataTables::getRowAs<Table23Data>(23, i);
        if (entry == nullptr) {
            break;
        }
        if (entry->getReferencedRow().get() != nullptr) {
            item = entry;
        }
    }
    ASSERT_NE(item, nullptr);
    const std::unique_ptr<Font> font(
        Font::createFromFile(String((test::sourceDir() + "/content/fonts/default_regular.ttf").c_str()), 20));
    ASSERT_NE(font, nullptr);
    for (int32_t style : {18, 20}) {
        SCOPED_TRACE(style);
        TestHome home;
        home.logic.getHomeContext()->addNewItem(item);
        std::unique_ptr<GearSlotCard> card = GearSlotCard::create(style, item, nullptr);
        ASSERT_NE(card->cardClip(), nullptr);
        TextField* text = card->cardClip()->findMovieClip("badge")->findTextField("badge_text");
        ASSERT_NE(text, nullptr);
        text->setFont(font.get());
        text->setAutoFit(false); // sized by the explicit fits
        const int own = text->getFontSize();
        card->refresh();
        EXPECT_EQ(text->getText(), localizedTextOr(gear_slot_card::kNewKey, "New"));
        EXPECT_LT(text->getFontSize(), own) << "the text was fitted to its box";
    }
}

// A home character card's item cards: an item gets a display-only card without listener at its parameter's
// place, of style 2 on the current player's card and 11 on another's, and it flashes; the same item again is
// only refreshed unless forced; no item takes the card away. Each new card closes the card's gear tip.
TEST(GearSlotCardTest, ACharacterCardsItemCardsFollowTheirItems) {
    ASSERT_TRUE(home_fixture::ensureSampleData(test::sourceDir()));
    registerGearCards();
    PopupManager::createInstance();
    const auto* gear = DataTables::findInTableAs<Table23Data>(String("knight_charge"), 23, nullptr);
    const auto* other = DataTables::findInTableAs<Table23Data>(String("duelist_skin"), 23, nullptr);
    const auto* star = DataTables::findInTableAs<Table23Data>(String("archer_volley"), 23, nullptr);
    ASSERT_NE(gear, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(star, nullptr);
    std::unique_ptr<MovieClip> clip = testClip("card");
    DisplayObject* places[2] = {clip->getChildByName("marker"), clip->getChildByName("type_3")};
    places[0]->setPosition(10.0f, 20.0f);
    places[1]->setPosition(70.0f, 20.0f);
    for (bool current : {true, false}) {
        SCOPED_TRACE(current);
        CharacterItemCards owner;
        owner.cardClip = clip.get();
        owner.places = {"marker", "type_3"};
        owner.index = 1;
        owner.currentPlayer = current;
        refreshCharacterItemCard(owner, gear, 4, false);
        refreshCharacterItemCard(owner, star, 5, false);
        for (int i = 0; i < 2; ++i) {
            const GearSlotCard* card = owner.cards[static_cast<size_t>(i)].get();
            ASSERT_NE(card, nullptr);
            EXPECT_EQ(card->style(), current ? 2 : 11);
            EXPECT_EQ(card->button()->getParent(), clip.get());
            EXPECT_FLOAT_EQ(card->button()->getX(), places[i]->getX());
            EXPECT_FALSE(places[i]->isVisible());
            EXPECT_TRUE(card->isDisplayOnly());
            EXPECT_EQ(card->button()->getListener(), nullptr);
            EXPECT_TRUE(card->cardClip()->getChildByName("flash")->isVisible()) << "a new card flashes";
        }
        // The same item: refreshed, not built anew (no flash); forced, or another item: a new card.
        struct Step {
            const Table23Data* item;
            bool force;
            bool flashes;
        };
        const Step steps[] = {{gear, false, false}, {gear, true, true}, {other, false, true}};
        for (const Step& step : steps) {
            owner.cards[0]->cardClip()->getChildByName("flash")->setVisible(false);
            getPopupManager()->showTransientPopup(
                std::make_unique<TransientPopup>(0, gear_slot_card::kGearTipBase + 1));
            refreshCharacterItemCard(owner, step.item, 4, step.force);
            ASSERT_NE(owner.cards[0], nullptr);
            EXPECT_EQ(owner.cards[0]->item()->item(), step.item);
            EXPECT_EQ(owner.cards[0]->cardClip()->getChildByName("flash")->isVisible(), step.flashes);
            EXPECT_EQ(getPopupManager()->getTransientPopup()->isClosing(), step.flashes)
                << "a new card closes the gear tip of its index";
        }
        // Another index's tip stays.
        getPopupManager()->showTransientPopup(std::make_unique<TransientPopup>(0, gear_slot_card::kGearTipBase + 2));
        refreshCharacterItemCard(owner, gear, 4, true);
        EXPECT_FALSE(getPopupManager()->getTransientPopup()->isClosing());
        GameButton* button = owner.cards[0]->button();
        refreshCharacterItemCard(owner, nullptr, 4, false);
        EXPECT_EQ(owner.cards[0], nullptr);
        for (int i = 0; i < clip->getNumChildren(); ++i) {
            EXPECT_NE(clip->getChildAt(i), static_cast<DisplayObject*>(button)) << "the old card left the clip";
        }
        const GearSlotCard* kept = owner.cards[1].get();
        refreshCharacterItemCard(owner, nullptr, 6, true); // no card of that parameter: nothing changes
        EXPECT_EQ(owner.cards[1].get(), kept);
        places[0]->setVisible(true);
        places[1]->setVisible(true);
    }
    PopupManager::destroyInstance();
}

} // namespace
} // namespace ql
