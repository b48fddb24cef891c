// The level road over a track of tier rows: the cards along the road, the separators by group and
// sub-group, the start and end caps, the bars and the empty road's notice.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "OwnStageTest.h"
#include "TablesTestSupport.h"
#include "TestPopupManager.h"
#include "data/DataClasses.h"
#include "data/DataTables.h"
#include "data/rows/Table39Data.h"
#include "home/IndexedValueTable.h"
#include "screens/cards/LevelRoad.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/DisplayObject.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

namespace lr = level_road;

// Track (9, 1): four tiers in groups (Int8) and sub-groups (Int9) 1/1, 1/1, 1/2, 2/2; track (6, 0)
// reaches level 3 from 0 points and 4 from 50. A one-tier track (9, 2) and nothing on (9, 3).
constexpr const char kTiers[] =
    "Name,Int1,Int2,Int3,Int4,Int5,Int6,Int7,Int8,Reward1Type,Reward1Value,Reward1Extra,Reward1Name,Reward2Type,"
    "Reward2Value,Reward2Extra,Reward2Name,Int9\n"
    "String,Int,Int,Int,Int,Int,Int,Int,Int,Int,Int,Int,String,Int,Int,Int,String,Int\n"
    "road_1,9,1,100,20,,,1,1,-1,,,,-1,,,,1\n"
    "road_2,9,1,200,,,,2,1,-1,,,,-1,,,,1\n"
    "road_3,9,1,300,5,,,3,1,-1,,,,-1,,,,2\n"
    "road_4,9,1,400,,,,4,2,-1,,,,-1,,,,2\n"
    "level_a,6,0,0,,,,3,,-1,,,,-1,,,,\n"
    "level_b,6,0,50,,,,4,,-1,,,,-1,,,,\n"
    "single,9,2,70,,,,1,5,-1,,,,-1,,,,5\n";

// The road screen: five markers at y 100, 200, ..., 500, the track (hidden), and the two bars 100 wide.
std::unique_ptr<MovieClip> roadScreen() {
    ClipFileWriter w;
    w.addShape(1, {{-5, -5, 5, 5, 200, 200, 200, 255}});
    w.addShape(2, {{0, 0, 100, 10, 90, 90, 160, 255}});
    w.addTimeline(3, {{1, "dot"}});
    w.addTimeline(4, {{2, "bar"}});
    std::vector<ClipFileChild> children;
    for (const char* marker : lr::kMarkers) {
        children.push_back({3, String(marker)});
    }
    children.push_back({4, String(lr::kTrack)});
    children.push_back({4, String(lr::kBar)});
    children.push_back({4, String(lr::kBarBack)});
    w.addTimeline(5, children);
    w.addExport("road", 5);
    const std::vector<uint8_t> bytes = w.write();
    static std::vector<std::unique_ptr<ClipFile>> files;
    files.push_back(ClipFile::fromBytes(bytes.data(), bytes.size(), String("test/road.qc")));
    auto clip = files.back()->instantiateExport("road");
    for (int i = 0; i < 5; ++i) {
        clip->getChildByName(lr::kMarkers[i])->setPosition(0.0f, 100.0f * static_cast<float>(i + 1));
    }
    clip->getChildByName(lr::kTrack)->setVisible(false);
    return clip;
}

class LevelRoadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerAllDataClasses(); }
    static void TearDownTestSuite() { DataTables::unloadAll(); }

    void SetUp() override {
        stage.setViewport(1024, 576);
        setMainStage(&stage);
        testPopupManager();
        payload = parsePayload(kTiers, "table39.csv");
        DataTables::createTable(payload->section(), 39, payload);
        DataTables::resolveReferences();
        values = IndexedValueTable::fromDataTables();
        ASSERT_NE(values->findTrack(9, 1), nullptr);
        clip = roadScreen();
        view = std::make_unique<ScrollView>(1000, 400);
        view->setY(50.0f);
        clip->addChild(view.get());
        owner.view = view.get();
        owner.clip = clip.get();
        owner.kind = 9;
        owner.id = 1;
        owner.values = values.get();
        owner.prepareKeys = [this] { ++prepared; };
        owner.createCard = [this](const TierRow& tier) {
            made.push_back(&tier);
            return std::unique_ptr<DisplayObject>(centredBox(80, 60));
        };
        owner.isCurrent = [this](const TierRow& tier) { return tier.level >= currentFrom; };
    }
    void TearDown() override {
        clearLevelRoad(owner);
        view->removeFromParent();
        setMainStage(nullptr);
    }
    const TierRow& tier(int32_t id, int index) const { return *values->findTrack(9, id)->tiers[static_cast<size_t>(index)]; }
    static String text(MovieClip& clip, const char* name) {
        TextField* field = clip.findTextField(name);
        return field != nullptr ? field->getText() : String("<none>");
    }

    Stage stage;
    std::shared_ptr<CsvPayload> payload;
    std::unique_ptr<IndexedValueTable> values;
    std::unique_ptr<MovieClip> clip;
    std::unique_ptr<ScrollView> view;
    LevelRoadOwner owner;
    std::vector<const TierRow*> made;
    int prepared = 0;
    int currentFrom = 3;
};

TEST_F(LevelRoadTest, TheSeparatorFollowsTheGroupAndSubGroupOfThePreviousTier) {
    const struct {
        int previous; // -1: none
        int index;
        int mode;
        const char* expected;
    } cases[] = {
        {-1, 0, 0, lr::kSeparator},
        {-1, 0, 10, lr::kSeparatorWide},
        {0, 1, 0, lr::kSeparator},       // same group, same sub-group
        {0, 1, 10, lr::kSeparatorWide},
        {1, 2, 0, lr::kSeparatorSubGroup}, // same group, other sub-group
        {2, 3, 10, lr::kSeparatorGroup},   // other group (the sub-group matches)
        {0, 3, 0, lr::kSeparatorGroup},    // other group and sub-group
    };
    for (const auto& c : cases) {
        const TierRow* previous = c.previous < 0 ? nullptr : &tier(1, c.previous);
        EXPECT_STREQ(levelRoadSeparatorExport(previous, tier(1, c.index), c.mode), c.expected)
            << c.previous << " -> " << c.index << " mode " << c.mode;
    }
}

TEST_F(LevelRoadTest, TheRoadPlacesCardsSeparatorsCapsAndBars) {
    const struct {
        int mode;
        float start;
    } cases[] = {{0, 0.0f}, {10, 250.0f}};
    for (const auto& c : cases) {
        owner.mode = c.mode;
        made.clear();
        buildLevelRoad(owner);
        EXPECT_GE(prepared, 1);
        for (const char* marker : lr::kMarkers) {
            EXPECT_FALSE(clip->getChildByName(marker)->isVisible()) << marker;
        }
        EXPECT_TRUE(clip->getChildByName(lr::kTrack)->isVisible());
        ASSERT_EQ(made.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(made[static_cast<size_t>(i)], &tier(1, i)) << i;
        }
        ASSERT_EQ(owner.cards.size(), 4u);
        ASSERT_EQ(owner.separators.size(), 4u);
        // Cards 80 wide from x = start + 60, at marker 1 (100) less the view's y (50).
        const float first = c.start + 100.0f;
        EXPECT_FLOAT_EQ(owner.startX, first);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(owner.cards[i]->getX(), first + 80.0f * static_cast<float>(i)) << c.mode << " " << i;
            EXPECT_FLOAT_EQ(owner.cards[i]->getY(), 50.0f);
            EXPECT_FLOAT_EQ(owner.separators[i]->getX(), owner.cards[i]->getX());
            EXPECT_FLOAT_EQ(owner.separators[i]->getY(), 150.0f);
            EXPECT_EQ(owner.cards[i]->getParent(), &view->content());
            EXPECT_EQ(owner.separators[i]->getParent(), &view->content());
        }
        EXPECT_EQ(owner.currentCard, owner.cards[2].get()); // the first at level 3 or more
        // The amounts and, where the group or sub-group changes, the level the (6, 0) track gives + 2.
        const char* amounts[] = {"120", "200", "305", "400"};
        const bool levelShown[] = {false, false, true, true};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(text(*owner.separators[i], lr::kSeparatorText), amounts[i]) << i;
            DisplayObject* level = owner.separators[i]->getChildByName(lr::kSeparatorLevel);
            ASSERT_NE(level, nullptr);
            EXPECT_EQ(level->isVisible(), levelShown[i]) << i;
            if (levelShown[i]) {
                EXPECT_EQ(text(*owner.separators[i], lr::kSeparatorLevel), "5") << i; // level 3 (9 points) + 2
            }
        }
        // The caps and bars: the road ends at x = start + 60 + 4 x 80.
        const float end = c.start + 60.0f + 320.0f;
        EXPECT_FLOAT_EQ(owner.endX, end);
        ASSERT_NE(owner.startClip, nullptr);
        EXPECT_NEAR(owner.startClip->getX(), first - 80.0f * 0.33f - c.start, 0.001f);
        EXPECT_FLOAT_EQ(owner.startClip->getY(), 250.0f);
        ASSERT_NE(owner.endClip, nullptr);
        EXPECT_FLOAT_EQ(owner.endClip->getX(), 0.0f);
        EXPECT_FLOAT_EQ(owner.endClip->getY(), 350.0f);
        const float bar = end - first + 80.0f * 0.33f + c.start;
        EXPECT_NEAR(clip->getChildByName(lr::kBar)->getWidth(), bar, 0.01f) << c.mode;
        EXPECT_NEAR(clip->getChildByName(lr::kBarBack)->getWidth(), bar + 10.0f, 0.01f) << c.mode;
        // The content rectangle: 500 more on the right, 100 more at the bottom of what it measures.
        const QuadRect fixed = view->getContentRect();
        view->setContentRect(nullptr);
        const QuadRect measured = view->getContentRect();
        EXPECT_FLOAT_EQ(fixed.right, measured.right + 500.0f);
        EXPECT_FLOAT_EQ(fixed.bottom, measured.bottom + 100.0f);
        // The bars stretch from their own width on the next build.
        clip->getChildByName(lr::kBar)->setWidth(100.0f);
        clip->getChildByName(lr::kBarBack)->setWidth(100.0f);
    }
}

TEST_F(LevelRoadTest, ARebuildReplacesTheRoadAndAOneTierRoadShowsNoLevel) {
    buildLevelRoad(owner);
    ASSERT_EQ(owner.cards.size(), 4u);
    owner.id = 2;
    currentFrom = 99;
    buildLevelRoad(owner);
    ASSERT_EQ(owner.cards.size(), 1u);
    ASSERT_EQ(owner.separators.size(), 1u);
    EXPECT_EQ(owner.currentCard, nullptr);
    // Only this road's parts remain in the view: start cap, separator, card, end cap.
    EXPECT_EQ(view->content().getNumChildren(), 4);
    EXPECT_NE(owner.startClip, nullptr);
    EXPECT_NE(owner.endClip, nullptr);
    EXPECT_FALSE(owner.separators[0]->getChildByName(lr::kSeparatorLevel)->isVisible());
    EXPECT_EQ(text(*owner.separators[0], lr::kSeparatorText), "70");
    EXPECT_NEAR(clip->getChildByName(lr::kBar)->getWidth(), 40.0f + 80.0f * 0.33f, 0.01f); // from the first card's centre to the road's end
}

// The screen's own content in the road's view (here a banner added before the road) outlives a rebuild
// and a clear: only the road's cards, separators and caps leave.
TEST_F(LevelRoadTest, ARebuildLeavesTheScreensOwnContentInTheView) {
    std::unique_ptr<Shape> banner = centredBox(30, 30);
    view->addContent(banner.get());
    buildLevelRoad(owner);
    ASSERT_EQ(owner.cards.size(), 4u);
    EXPECT_EQ(view->content().getNumChildren(), 1 + 4 + 4 + 2);
    owner.id = 2;
    buildLevelRoad(owner);
    EXPECT_EQ(banner->getParent(), &view->content());
    EXPECT_EQ(view->content().getNumChildren(), 1 + 1 + 1 + 2);
    clearLevelRoad(owner);
    EXPECT_EQ(banner->getParent(), &view->content());
    EXPECT_EQ(view->content().getNumChildren(), 1);
    view->removeContent(banner.get());
}

TEST_F(LevelRoadTest, AnEmptyRoadSaysSoInTheMiddleOfTheScreen) {
    owner.id = 3;
    PopupManager* popups = PopupManager::findInstance();
    ASSERT_NE(popups, nullptr);
    const int before = popups->liveFloatingTexts();
    buildLevelRoad(owner);
    EXPECT_TRUE(owner.cards.empty());
    EXPECT_TRUE(owner.separators.empty());
    EXPECT_EQ(owner.endClip, nullptr);
    EXPECT_EQ(popups->liveFloatingTexts(), before + 1);
    FloatingTextSlot* slot = popups->findFloatingTextSlot(String(lr::kEmptyText));
    ASSERT_NE(slot, nullptr);
    EXPECT_NE(slot->clip, nullptr);
    // The bars keep their width.
    EXPECT_NEAR(clip->getChildByName(lr::kBar)->getWidth(), 100.0f, 0.01f);
}

} // namespace
} // namespace ql::test
