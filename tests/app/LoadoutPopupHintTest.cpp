// The loadout popup's own hint over a running home of the sample data: which part it points at for the
// knight's level and items and the popup's hint mode, and what its per-frame update runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AppFixtures.h"
#include "CurrentHome.h"
#include "app/ClientSession.h"
#include "app/GameInstance.h"
#include "app/GroupState.h"
#include "app/HomeUiContext.h"
#include "app/HomeMode.h"
#include "app/ModeManager.h"
#include "app/TeamDraftPopup.h"
#include "data/DataLoader.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "home/HomeLogic.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"
#include "ui/MovieClip.h"
#include "ui/PanelOperations.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"

namespace ql::loadout_hint_test {
namespace {

const LongId kPlayer(1, 100000);

struct CountingView final : LoadoutView {
    explicit CountingView(std::vector<float>& seen) : seen_(seen) {}
    void update(float dt) override { seen_.push_back(dt); }
    std::vector<float>& seen_;
};

class LoadoutPopupHintTest : public test::SampleHomeTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SampleHomeTest::SetUp());
        knight = DataTables::getTable(16)->findByNameSilent(String("knight"));
        charge = DataTables::getTable(23)->findByNameSilent(String("knight_charge"));
        ASSERT_TRUE(knight != nullptr && charge != nullptr);
        // Items of param 4 unlock after the tier of level 2, those of param 5 after the tier of level 5.
        std::vector<TierRow> tiers;
        for (int32_t level = 0; level < 7; ++level) {
            TierRow tier;
            tier.kind = 7;
            tier.threshold = 10 * level;
            tier.level = level;
            tier.unlockKey = level == 2 ? 2 : (level == 5 ? 1 : 0);
            tiers.push_back(tier);
        }
        logic().setTierTable(std::make_unique<IndexedValueTable>(std::move(tiers)));
        unlock4 = logic().getTierTable().itemUnlockLevel(4);
        unlock5 = logic().getTierTable().itemUnlockLevel(5);
        ASSERT_GT(unlock4, 0);
        ASSERT_GT(unlock5, unlock4);
    }
    void TearDown() override {
        setLoadoutViewMaker(LoadoutViewMaker());
        logic().setTierTable(nullptr);
        SampleHomeTest::TearDown();
    }
    HomeLogic& logic() { return const_cast<HomeLogic&>(home->logic()); }
    PlayerState& player() { return const_cast<PlayerState&>(*home->player()); }

    const GameData* knight = nullptr;
    const GameData* charge = nullptr;
    int32_t unlock4 = 0;
    int32_t unlock5 = 0;
};

// a (no param-5 item, level past its unlock) points at the item button when hintMode is set, else at the
// hint place with the name; b alone at the hint place for mode 1, else at the first gear button; neither
// hides it. The knight has no item of param 5, and its param-4 item is the charge.
TEST_F(LoadoutPopupHintTest, TheHintPointsByWhatTheCharacterLacksAndTheHintMode) {
    enum Target { kNone, kPlace, kItemButton, kGearButton };
    const struct {
        const char* what;
        int levelStep; // 0: below unlock4, 1: from unlock4, below unlock5, 2: from unlock5
        bool ownsCharge;
        uint8_t mode;
        Target target;
    } cases[] = {
        {"nothing unlocked", 0, false, 0, kNone},
        {"param 4 unlocked and held", 1, true, 0, kNone},
        {"b, mode 0", 1, false, 0, kGearButton},
        {"b, mode 1", 1, false, 1, kPlace},
        {"b, mode 2", 1, false, 2, kGearButton},
        {"a, mode 0", 2, true, 0, kPlace},
        {"a, mode 1", 2, false, 1, kItemButton},
        {"a and b, mode 2", 2, false, 2, kItemButton},
    };
    for (const auto& c : cases) {
        const int32_t levels[] = {unlock4 - 1, unlock4, unlock5};
        player().setLevel(knight, levels[c.levelStep]);
        if (c.ownsCharge) {
            player().markItemOwned(charge);
        } else {
            player().setListValue(6, charge, 0, 0);
        }
        ASSERT_EQ(player().sumTable23Values(4, knight) > 0, c.ownsCharge) << c.what;
        LoadoutPopup popup(20, knight, nullptr, nullptr, nullptr, nullptr);
        popup.setHintMode(c.mode);
        popup.setHintsEnabled(true);
        ASSERT_TRUE(popup.hintPending()) << c.what;
        popup.update(0.016f);
        EXPECT_FALSE(popup.hintPending()) << c.what;
        const PopupHint& hint = popup.hint();
        DisplayObject* place = popup.getClip()->findDescendantByName(String(LoadoutPopup::kHintPlace));
        ASSERT_NE(place, nullptr);
        DisplayObject* expected[] = {nullptr, place, popup.hintTarget(0), popup.hintTarget(1)};
        EXPECT_EQ(hint.shown, c.target != kNone) << c.what;
        EXPECT_EQ(hint.target, expected[c.target]) << c.what;
        if (c.target == kNone) {
            continue;
        }
        EXPECT_EQ(hint.anchored, c.target != kPlace) << c.what;
        const std::string text = hint.text.c_str();
        if (c.target == kPlace) {
            const std::string name = rowDisplayName(knight).c_str();
            ASSERT_FALSE(name.empty());
            EXPECT_NE(text.find(name), std::string::npos) << c.what << ": " << text;
        } else {
            EXPECT_EQ(text, c.target == kItemButton ? "loadout.hint_a" : "loadout.hint_b") << c.what;
        }
    }
}

// With the hints off the update points nothing and keeps no hint; the views run with every update.
TEST_F(LoadoutPopupHintTest, TheUpdateRunsTheViewsAndAPendingHintOnce) {
    std::vector<float> icon;
    std::vector<float> cards;
    LoadoutViewMaker maker;
    maker.icon = [&icon](MovieClip&, const GameData*) { return std::make_unique<CountingView>(icon); };
    maker.card = [&cards](MovieClip&, int, const GameData*) { return std::make_unique<CountingView>(cards); };
    setLoadoutViewMaker(std::move(maker));
    player().setLevel(knight, unlock5);

    LoadoutPopup off(20, knight, nullptr, nullptr, nullptr, nullptr);
    off.requestHintRefresh();
    off.update(0.5f);
    EXPECT_FALSE(off.hint().shown) << "hints off";
    EXPECT_FALSE(off.hintPending());
    EXPECT_EQ(icon, (std::vector<float>{0.5f}));
    EXPECT_EQ(cards, (std::vector<float>{0.5f, 0.5f}));

    LoadoutPopup on(20, knight, nullptr, nullptr, nullptr, nullptr);
    on.setHintsEnabled(true);
    on.update(0.25f);
    ASSERT_TRUE(on.hint().shown);
    // The hint is not asked again until something asks for it: a level below every unlock keeps it.
    player().setLevel(knight, 0);
    on.update(0.25f);
    EXPECT_TRUE(on.hint().shown);
    on.requestHintRefresh();
    on.update(0.25f);
    EXPECT_FALSE(on.hint().shown);
    EXPECT_EQ(icon.size(), 4u);
}

} // namespace
} // namespace ql::loadout_hint_test
