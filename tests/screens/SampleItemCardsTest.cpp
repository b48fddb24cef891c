// The item cards and the portrait button built from the shipped sample's clip files: every card style with
// an export gets its card clip with the children the card reads, and its icon.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SampleDataTest.h"
#include "data/DataTables.h"
#include "data/ResourceRegistry.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table23Data.h"
#include "home/HomeClock.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "screens/rewards/GearSlotCard.h"
#include "screens/rewards/ModelTurntableButton.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipSlot.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

namespace isc = gear_slot_card;

class SampleItemCardsTest : public SampleDataTest {
protected:
    void SetUp() override {
        registerClipFileKind();
        // The shipped files, not the ones other tests build in under the same names.
        registerBuiltInClipFile(String(isc::kClipFile), nullptr);
        registerBuiltInClipFile(String(isc::kIconFile), nullptr);
        // The cards hold their own files; the rest come with the screens that show them.
        for (const char* file : {"ui/main.qc", "ui/battle.qc"}) {
            ASSERT_TRUE(ResourceRegistry::instance().hasFile(file) || loadResourceFileNow(file)) << file;
        }
        auto context = std::make_unique<HomeContext>();
        context->setSettings(std::make_unique<HomeSettings>());
        context->setModel(std::make_unique<HomeModel>());
        logic.init(std::move(context), &player, 0);
        setCurrentHomeLogic(&logic);
    }
    void TearDown() override { setCurrentHomeLogic(nullptr); }

    PlayerState player;
    HomeLogic logic;
};

TEST_F(SampleItemCardsTest, EveryStyleWithAnExportGetsItsCardAndIcon) {
    struct Case {
        int32_t style;
        const char* item; // a table-23 row; null: an empty slot of the archer
        const char* icon; // the icon's export
    };
    const Case cases[] = {
        {1, "archer_gadget", "battle_gadget_icon_spark"}, // an icon of its own
        {2, "knight_charge", "knight_gear_1"},             // the home's icon of the character's first gear
        {4, "duelist_skin", "duelist_gear_1"},
        {7, "archer_volley", "archer_star_1"},
        {13, "knight_base", "knight_star_1"},
        {20, "duelist_skin", "duelist_gear_1"},
        {21, "archer_volley", "archer_star_1"},
        {3, nullptr, nullptr},
    };
    const GameData* archer = DataTables::findInTable(String("archer"), 16, nullptr);
    ASSERT_NE(archer, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " " << (c.item != nullptr ? c.item : "slot"));
        std::unique_ptr<GearSlotCard> card;
        if (c.item != nullptr) {
            const auto* item = DataTables::findInTableAs<Table23Data>(String(c.item), 23, nullptr);
            ASSERT_NE(item, nullptr);
            card = GearSlotCard::create(c.style, item, nullptr);
        } else {
            card = GearSlotCard::createForSlot(c.style, archer, 1, nullptr, 0, nullptr);
        }
        MovieClip* clip = card->cardClip();
        ASSERT_NE(clip, nullptr);
        ASSERT_NE(card->stateClip(), clip) << "the state child";
        const DisplayObject* marker = card->stateClip()->getChildByName(isc::kSelectionChild);
        ASSERT_NE(marker, nullptr);
        EXPECT_FALSE(marker->isVisible());
        card->select(true);
        EXPECT_TRUE(card->stateClip()->getChildByName(isc::kSelectionChild)->isVisible());
        for (const char* child : {isc::kFlashChild, isc::kBadgeChild, isc::kStatusChild, isc::kFrameChild,
                                  isc::kAvailableMarker}) {
            EXPECT_NE(clip->getChildByName(child), nullptr) << child;
        }
        EXPECT_FALSE(clip->getChildByName(isc::kFlashChild)->isVisible());
        ASSERT_NE(clip->findMovieClip(isc::kBadgeChild), nullptr);
        EXPECT_NE(clip->findMovieClip(isc::kBadgeChild)->findTextField(isc::kBadgeText), nullptr);
        EXPECT_NE(clip->findTextField(isc::kStatusText), nullptr);
        EXPECT_NE(clip->findTextField(isc::kSecondText), nullptr);
        if (c.icon == nullptr) {
            EXPECT_EQ(card->iconSlot(), nullptr);
            EXPECT_EQ(card->stateClip()->getCurrentFrame(), card->stateClip()->getFrameIndexByLabel(isc::kLockedLabel));
            continue;
        }
        ASSERT_NE(card->iconSlot(), nullptr);
        ASSERT_NE(card->iconSlot()->getClip(), nullptr) << "the icon's clip is in the sample";
        EXPECT_EQ(std::string(card->iconSlot()->getClip()->getExportName().c_str()), c.icon);
        EXPECT_EQ(card->iconSlot()->getParent(), clip) << "the icon stands in the placeholder's place";
    }
}

// A portrait button built from the sample has its clip: the placeholder hidden, the state clip at frame 0,
// the clip touchable.
TEST_F(SampleItemCardsTest, APortraitButtonHasItsClip) {
    const auto* archer = DataTables::findInTableAs<CharacterData>(String("archer"), 16, nullptr);
    ASSERT_NE(archer, nullptr);
    CharacterPortraitButton button(archer);
    MovieClip* clip = button.getOwnerClip();
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->isInteractive());
    ASSERT_NE(clip->getChildByName(character_portrait::kPlaceholder), nullptr);
    EXPECT_FALSE(clip->getChildByName(character_portrait::kPlaceholder)->isVisible());
    ASSERT_NE(clip->findMovieClip(character_portrait::kStateChild), nullptr);
    EXPECT_EQ(clip->findMovieClip(character_portrait::kStateChild)->getCurrentFrame(), 0);
    EXPECT_EQ(button.row(), archer);
}

} // namespace
} // namespace ql::test
