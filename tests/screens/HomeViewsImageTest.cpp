// The home's group banner, the collection's card grid and the track popup drawn on the OpenGL ES device
// (Mesa) and read back. Each is checked twice: pixels at the stage bounds of its parts (in the colours of the
// sample clips), and a tolerant comparison with a reviewed reference in tests/screens/images/ (made with
// the DejaVu test font; without it only the pixels are checked).
//
// The references change whenever these layouts do. To make them again, run
//   QL_UPDATE_IMAGES=1 build/release/tests/screens/screens_tests --gtest_filter='*ImageTest.*'
// and review tests/screens/images/home_*.png by eye before committing them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "CurrentHome.h"
#include "GroupBannerMessages.h"
#include "GroupMembership.h"
#include "ModelPopupsFixture.h"
#include "PopupTestSupport.h"
#include "ReadyHome.h"
#include "SampleGameTest.h"
#include "StageImageChecks.h"
#include "TestPopupManager.h"
#include "app/ClientSession.h"
#include "app/GroupState.h"
#include "app/HomeUiContext.h"
#include "app/ModeManager.h"
#include "data/DataClasses.h"
#include "data/DataTables.h"
#include "data/KeychainFlags.h"
#include "data/ResourceRegistry.h"
#include "data/rows/Table23Data.h"
#include "home/CharacterOrder.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "net/EmbeddedHomeRecord.h"
#include "render/BatchRenderer.h"
#include "render/device/null/NullContext.h"
#include "screens/SampleScreenClips.h"
#include "screens/cards/CardListPanel.h"
#include "screens/home/GroupBanner.h"
#include "screens/home/HomeHints.h"
#include "screens/home/HomeLayoutNames.h"
#include "screens/home/HomeLayoutScreen.h"
#include "screens/home/TrackPopup.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/PopupKinds.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

// The 1024 x 576 design screen at half its size.
constexpr uint32_t kWidth = 512;
constexpr uint32_t kHeight = 288;
constexpr float kScale = 0.5f;
// Up to 6 per mille of the 2,304 blocks may differ (13 blocks: a name laid out a pixel apart).
constexpr int kDifferingBlocks = 6;

constexpr std::array<int, 3> rgbOf(unsigned rgb) {
    return {static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF), static_cast<int>(rgb & 0xFF)};
}
int brightness(const uint8_t* p) { return p[0] + p[1] + p[2]; }

// The frames before the image, drawn on the null device: a clip moves on as the stage draws it.
struct NullFrames {
    void draw(Stage& stage, float dt) {
        renderer.beginFrame(1024, 576);
        stage.drawFrame(renderer, 1024, 576, dt);
        renderer.endFrame();
    }
    std::shared_ptr<ql3dContext> device = createNullContext();
    BatchRenderer renderer{device};
};

// A point just inside the left edge of an object's stage bounds, at its middle height (off a centred label),
// and that the object has a size.
std::pair<float, float> insideLeftOf(DisplayObject* object, const char* what) {
    const auto centre = centreOf(object, what);
    if (object == nullptr) {
        return centre;
    }
    return {object->getStageBounds().left + 4.0f, centre.second};
}

// ---- The group banner of the entered home

const LongId kBannerPlayer(1, 100000);

class GroupBannerImageTest : public EnteredHomeScreenTest {
protected:
    void SetUp() override {
        if (!images.start()) {
            GTEST_SKIP() << "no OpenGL ES driver (EGL) on this machine: GL tests skipped";
        }
        ASSERT_TRUE(useSampleContent());
        stage.setScale(kScale);
        stage.setViewport(kWidth, kHeight);
        startHomeScreens();
        clearBannerSubjects(GroupState::getInstance());
        enterHomeScreen(kBannerPlayer);
    }
    void TearDown() override {
        if (images.device() == nullptr) {
            return;
        }
        clearBannerSubjects(GroupState::getInstance());
        HomeUiContext::getInstance().teamRoom.reset();
        stopHomeScreens();
        images.stop();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            popups->update(0.05f);
            screen->update(0.05f);
            nullFrames.draw(stage, 0.05f);
        }
    }

    StageImageDevice images;
    NullFrames nullFrames;
};

// A member of the group advertised, the banner plays in and stands shown with the member's name: its card
// (the sample clip's face, #6c8cc8) is drawn where its bounds are, over the home's backing.
TEST_F(GroupBannerImageTest, TheBannerShowsTheAdvertisedMemberOnTheHome) {
    Button* button = screen->bannerButton();
    ASSERT_NE(button, nullptr);
    MovieClip* clip = button->getOwnerClip();
    ASSERT_NE(clip, nullptr);
    const LongId group(8, 1);
    enterGroup(GroupState::getInstance(), group);
    advertiseGroupMember(GroupState::getInstance(), group, LongId(7, 70), "Ada");
    frames(30);
    ASSERT_NE(screen->groupBanner()->shownMember(), nullptr);
    ASSERT_TRUE(clip->getCurrentFrame() == clip->getFrameIndexByLabel(kBannerShown) ||
                clip->getCurrentFrame() == clip->getFrameIndexByLabel(kBannerPulsed));
    ASSERT_TRUE(button->isVisible());
    MovieClip* content = clip->findMovieClip(homeName(kHomeBannerContent));
    ASSERT_NE(content, nullptr);
    const TextField* name = content->findTextField(homeName(kHomeBannerName));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getText(), String("Ada"));
    const RgbaImage image = images.draw(stage, kWidth, kHeight);

    for (DisplayObject* face : {clip->getChildByName("face"), content->getChildByName("face")}) {
        const auto [x, y] = centreOf(face, "the banner's card");
        expectRgb(pixelAt(image, kScale, x, y), {0x6c, 0x8c, 0xc8}, "the banner's card");
    }
    {
        // Just left of the card: the backing.
        const QuadRect box = clip->getChildByName("face")->getStageBounds();
        expectRgb(pixelAt(image, kScale, box.left - 4.0f, (box.top + box.bottom) * 0.5f),
                  rgbOf(sample_clips::kBackingRgb), "beside the banner");
    }
    images.compare("home_group_banner", image, kDifferingBlocks);
}

// ---- The card grid of the collection

class CollectionProvider final : public CardListProvider {
public:
    void onCardChosen(CollectionCard&) override {}
    float getTopOffset() const override { return 12.0f; }
    int32_t getCardKind(int32_t) const override { return 6; }
    bool hasOwnCards() const override { return false; }
    void fillCards(CollectionCards&) override {}
    const GameData* getSelectedEntry() const override { return nullptr; }
    int32_t getSortFlag() const override { return 0; }
};

class CardGridImageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerAllDataClasses(); }
    static void TearDownTestSuite() { DataTables::unloadAll(); }

    void SetUp() override {
        if (!images.start()) {
            GTEST_SKIP() << "no OpenGL ES driver (EGL) on this machine: GL tests skipped";
        }
        ASSERT_TRUE(useSampleContent(43));
        stage.setScale(kScale);
        stage.setViewport(kWidth, kHeight);
        setMainStage(&stage);
        testPopupManager();
        auto context = std::make_unique<HomeContext>();
        context->setSettings(std::make_unique<HomeSettings>());
        context->setModel(std::make_unique<HomeModel>());
        logic.init(std::move(context), &player, 0);
        deleteKeychainEntry(environmentSettingName(card_list::kSortModeEntry));
        deleteKeychainEntry(environmentSettingName(card_list::kSortDirectionEntry));
    }
    void TearDown() override {
        if (images.device() == nullptr) {
            return;
        }
        stage.root().removeAllChildren();
        logic.destroy();
        setHintStep(kNoHintStep);
        PopupManager::destroyInstance();
        setMainStage(nullptr);
        images.stop();
    }

    StageImageDevice images;
    Stage stage;
    PlayerState player;
    HomeLogic logic;
};

// The sample collection with its first two characters owned: they stand in the grid's first row, the
// others in the section of the cards still to come below; every card inside the list's view shows its
// face, and nothing is drawn beside the grid.
TEST_F(CardGridImageTest, TheGridShowsTheOwnedCardsAndTheSectionBelowThem) {
    std::vector<const Table23Data*> bases;
    for (int i = 0; i < DataTables::getTable(23)->rowCount(); ++i) {
        const auto* entry = static_cast<const Table23Data*>(DataTables::getRow(23, i));
        if (entry != nullptr && visibleBaseCharacter(*entry) != nullptr) {
            bases.push_back(entry);
        }
    }
    ASSERT_GE(bases.size(), 3u);
    for (size_t i = 0; i < 2; ++i) {
        player.setListValue(0, bases[i], 1, 0);
    }
    CollectionProvider provider;
    CardListPanel panel(provider, &logic);
    ASSERT_NE(panel.list(), nullptr);
    ASSERT_EQ(panel.list()->items().size(), 2u);
    ASSERT_EQ(panel.list()->firstSectionItems().size(), bases.size() - 2);
    panel.setPosition(512.0f, 288.0f);
    stage.root().addChild(&panel);
    panel.update(0.016f);
    const RgbaImage image = images.draw(stage, kWidth, kHeight);

    const QuadRect view = panel.list()->view().getStageBounds();
    ASSERT_GT(view.right - view.left, 100.0f);
    ASSERT_GT(view.bottom - view.top, 100.0f);
    int probed = 0;
    for (const auto& card : panel.cards()) {
        SCOPED_TRACE(card->getName().c_str());
        ASSERT_TRUE(card->isVisible());
        const auto [x, y] = centreOf(card.get(), "a card");
        if (x < view.left || x > view.right || y < view.top || y > view.bottom) {
            continue; // scrolled out of the view
        }
        expectRgb(pixelAt(image, kScale, x, y), {236, 226, 200}, "the card's face");
        ++probed;
    }
    EXPECT_GE(probed, 3) << "the owned row and the section's first cards";
    expectRgb(pixelAt(image, kScale, 10.0f, 10.0f), {0, 0, 0}, "beside the grid");
    images.compare("home_card_grid", image, kDifferingBlocks);
}

// ---- The track popup

namespace tp = track_popup;

class TrackPopupImageTest : public ModelPopupsFixture, protected OwnHomeModes {
protected:
    void SetUp() override {
        if (!images.start()) {
            GTEST_SKIP() << "no OpenGL ES driver (EGL) on this machine: GL tests skipped";
        }
        ModelPopupsFixture::SetUp();
        registerClipFileKind();
        if (!isClipFileRegistered(String(tp::kClipFile))) {
            ResourceRegistry::instance().remove(tp::kClipFile);
        }
        game.getStage()->setScale(kScale);
        game.getStage()->setViewport(kWidth, kHeight);
        registerTrackPopupKinds();
    }
    void TearDown() override {
        if (images.device() == nullptr) {
            return;
        }
        leaveOwnHome();
        setHintStep(kNoHintStep);
        ModelPopupsFixture::TearDown();
        images.stop();
    }
    HomeMode* runHome() {
        return runOwnHome();
    }

    StageImageDevice images;
};

// The popup opened on its track tab with the two sample characters still to unlock: its face, the two
// tabs, the list button and the strip's two items stand where their bounds say, in their clips' colours.
TEST_F(TrackPopupImageTest, ThePopupShowsItsTabsListButtonAndTheStripsItems) {
    HomeMode* home = runHome();
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(openTrackPopup(1));
    auto* popup = dynamic_cast<TrackPopup*>(popups->findPopupByType(tp::kKind));
    ASSERT_NE(popup, nullptr);
    NullFrames nullFrames;
    for (int i = 0; i < 30; ++i) {
        popups->update(0.05f);
        nullFrames.draw(*game.getStage(), 0.05f);
    }
    ASSERT_EQ(popup->tab(), 1);
    ASSERT_EQ(popup->trackPage()->items().size(), 2u);
    const RgbaImage image = images.draw(*game.getStage(), kWidth, kHeight);

    for (int tab : {0, 1}) {
        SCOPED_TRACE(tab);
        const auto [x, y] = insideLeftOf(popup->tabButton(tab), "a tab");
        expectRgb(pixelAt(image, kScale, x, y), {0x3c, 0x78, 0xc8}, "the tab's face");
    }
    {
        const auto [x, y] = insideLeftOf(popup->listButton(), "the list button");
        expectRgb(pixelAt(image, kScale, x, y), {0x30, 0xa0, 0x50}, "the list button's face");
    }
    for (const auto& item : popup->trackPage()->items()) {
        SCOPED_TRACE(item->getName().c_str());
        // The whole item within the strip: its face near its top and bottom edges as well as at its middle.
        const QuadRect box = item->getStageBounds();
        const auto [x, y] = insideLeftOf(item.get(), "an item");
        for (float at : {box.top + 4.0f, y, box.bottom - 4.0f}) {
            expectRgb(pixelAt(image, kScale, x, at), {0x2a, 0x34, 0x50}, "the item's face");
        }
    }
    {
        // The popup's face (#1c2438 at f0) between the tabs and the strip, brighter than the frame.
        const auto [x, y] = centreOf(popup->getClip(), "the popup");
        const QuadRect strip = popup->tabStrip()->getStageBounds();
        const uint8_t* p = pixelAt(image, kScale, x - 300.0f, strip.bottom + 20.0f);
        EXPECT_GT(brightness(p), 60) << "the popup's face";
        EXPECT_LT(brightness(p), 140) << "the popup's face";
    }
    images.compare("home_track_popup", image, kDifferingBlocks);
}

} // namespace
} // namespace ql::test
