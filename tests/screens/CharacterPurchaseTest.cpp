// Buying a character: the purchase check's messages, the confirmation and top-up bubbles at the buy
// button, the purchase command, and the small lookups of the purchase screens (currency rows, rarity,
// skins, obtained slot items, the starter grant).
#include "screens/rewards/CharacterPurchase.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KeyTexts.h"
#include "LogCapture.h"
#include "ModelPopupsFixture.h"
#include "PopupTestSupport.h"
#include "ReadyHome.h"
#include "IntCellOverride.h"
#include "StageTaps.h"
#include "app/ModeManager.h"
#include "core/LocalizedText.h"
#include "data/DataTables.h"
#include "data/rows/Table23Data.h"
#include "home/DeliveryCommand.h"
#include "home/GearLists.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "home/ProgressRecord.h"
#include "home/WellKnownRows.h"
#include "data/rows/Table02Data.h"
#include "screens/RowRewardPopup.h"
#include "screens/rewards/PurchaseTips.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/PriceText.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

namespace ql {
namespace {

namespace cpx = character_purchase;
namespace pt = purchase_tips;
using test::named;
using test::ReadyHome;
using test::text;

// A character screen's listener: a bubble's own button first, else the screen's buy button.
struct BuyScreen final : IButtonListener {
    // Rows are borrowed from the data tables and never released here. The character must be set
    // before a press, because both purchase calls receive it.
    const GameData* character = nullptr;
    // Stays null in tests that press only a bubble's own button: that path takes the currency from
    // the bubble's kind, not from the screen.
    const GameData* currency = nullptr;
    // One entry per press, in order, so an empty list means the press never arrived, which differs
    // from an entry of kNothing.
    std::vector<PurchaseOutcome> outcomes;
    void onButtonPressed(Button& button) override {
        // The bubble handler must go first: it answers kNothing for a button that is not a
        // bubble's own, and the press then falls through to the buy-button path. Any other outcome
        // is final.
        PurchaseOutcome outcome = onPurchaseBubbleButton(button, this, character);
        if (outcome == PurchaseOutcome::kNothing) {
            outcome = runCharacterPurchase(button, this, character, currency, false);
        }
        outcomes.push_back(outcome);
    }
};

class CharacterPurchaseTest : public test::PopupStage<test::ModelPopupsFixture>, protected test::OwnHomeModes {
protected:
    // Both ladders in runHome hold this value in all eight entries, so the price is 100 whichever
    // entry the lookup reads, and 99 is the largest balance that falls short.
    static constexpr int32_t kPrice = 100; // the premium price and the track price of the knight
    static void SetUpTestSuite() {
        ModelPopupsFixture::SetUpTestSuite();
        registerClipFileKind();
    }
    void SetUp() override {
        PopupStage::SetUp();
        // A fatal assertion in the base SetUp returns from that function only, so without this
        // test the code below would go on with a half-built fixture.
        if (HasFatalFailure()) {
            return;
        }
        knight = named(16, "knight");
        ASSERT_NE(knight, nullptr);
        // The knight unlocks with track 1: a character of rarity 6 that the premium and the track
        // currencies buy once track 1 is reached.
        unlock.emplace(*findBaseTable23Row(knight), "Int3", 1);
        // Off the origin, so a bubble placed at the button can be told from one left at 0, 0.
        button.setPosition(400.0f, 300.0f);
    }
    void TearDown() override {
        // Undone in reverse: the home that reads the tables ends first, then the overridden cell
        // gets its value back, and the base fixture goes last.
        leaveOwnHome();
        unlock.reset();
        PopupStage::TearDown();
    }
    // A home on track 1 whose player holds `balance` premium currency and `tokens` of the track currency.
    HomeMode* runHome(int32_t balance, int32_t tokens, bool ownsKnight = false) {
        // Ownership is recorded under the character's base row in table 23, so that row, not the
        // knight's own, goes into the player's list.
        const GameData* knightBase = findBaseTable23Row(knight);
        // The returned home is not the caller's to delete: TearDown ends it through leaveOwnHome.
        // Tests assert that it is not null before using it.
        return runOwnHome(
            [](HomeSettings& settings, HomeModel& model) {
                auto track = std::make_unique<ProgressItem>();
                // Matches the Int3 value of 1 that SetUp writes for the knight; the two numbers
                // must agree for the track purchase to be allowed.
                track->number = 1;
                settings.entries.push_back(std::move(track));
                model.levelLadder = std::vector<int32_t>(8, kPrice);
                model.priceLadder = std::vector<int32_t>(8, kPrice);
            },
            [](HomeContext& context) { context.selections = std::make_unique<HomeSelections>(); }, 2,
            [=](PlayerState& player) {
                player.setPremiumBalance(balance);
                // With 0 tokens the player gets no entry for the track currency at all, rather
                // than an entry that counts zero.
                if (tokens > 0) {
                    player.addToList(0, getTrackCurrencyRow(), tokens, 3);
                }
                if (ownsKnight) {
                    player.addToList(0, knightBase, 1, 3);
                }
            });
    }
    // Returns the character and currency rows of the queued purchases in queue order. Commands of
    // other types are skipped, so an empty result means that no purchase is waiting, not that the
    // queue is empty.
    static std::vector<std::pair<const GameData*, const GameData*>> pendingPurchases(const HomeMode& home) {
        std::vector<std::pair<const GameData*, const GameData*>> rows;
        for (const auto& command : home.logic().getCommandManager().getPending()) {
            if (command->getType() == BuyRowCommand::kType) {
                // The type comparison above is what permits this cast. Row field 0 is the
                // character bought and row field 1 the currency that pays.
                const auto& fields = static_cast<const FieldCommand&>(*command);
                rows.emplace_back(fields.getRow(0), fields.getRow(1));
            }
        }
        return rows;
    }
    // Gives "-" for a missing price clip, a missing amount clip and a hidden one alike, so tests
    // compare what a player would see, not how the clip is built.
    static std::string shownAmount(const PurchaseBubble& bubble) {
        MovieClip* price = bubble.priceClip();
        MovieClip* main = price != nullptr ? price->findMovieClip(price_tag::kMainAmount) : nullptr;
        if (main == nullptr || !main->isVisible()) {
            return "-";
        }
        return text(main->findTextField(price_tag::kText)->getText());
    }
    // Reads the same price clip as shownAmount. Checking both results catches a price tag that
    // shows the amount and the badge together.
    static std::string shownBadge(const PurchaseBubble& bubble) {
        MovieClip* price = bubble.priceClip();
        MovieClip* badge = price != nullptr ? price->findMovieClip(cpx::kBadge) : nullptr;
        if (badge == nullptr || !badge->isVisible()) {
            return "-";
        }
        return text(badge->findTextField(cpx::kBadgeCount)->getText());
    }

    const GameData* knight = nullptr;
    // Optional because the override needs the knight's row, which is known only once SetUp has
    // looked it up. Resetting it restores the cell.
    std::optional<test::IntCellOverride> unlock;
    // Bubbles keep this button's address as their anchor, so it is a member and outlives the
    // popups that a test opens.
    GameButton button;
};

TEST_F(CharacterPurchaseTest, EachResourceKindNamesItsRow) {
    const struct {
        int kind;
        const GameData* row;
    } cases[] = {{0, wellKnownRow(WellKnownRow::kE)}, {1, wellKnownRow(WellKnownRow::kD)},
                 {2, wellKnownRow(WellKnownRow::kC)}, {3, nullptr},
                 {4, wellKnownRow(WellKnownRow::kH)}, {5, wellKnownRow(WellKnownRow::kB)},
                 {6, wellKnownRow(WellKnownRow::kG)}};
    for (const auto& c : cases) {
        EXPECT_EQ(resourceRowForKind(c.kind), c.row) << c.kind;
        // Without this check a row missing from the data would be null on both sides and compare
        // as equal. Kind 3 is the one in the range that has no row.
        if (c.kind != 3) {
            EXPECT_NE(c.row, nullptr) << "the sample data has the row of kind " << c.kind;
        }
    }
    // One step below and one above the known kinds 0 to 6.
    for (int kind : {-1, 7}) {
        // Starts as a non-null marker that is never dereferenced, so the null check below proves
        // that the call itself returned null.
        const GameData* row = reinterpret_cast<const GameData*>(1);
        EXPECT_EQ(test::errorsDuring([&] { row = resourceRowForKind(kind); }), 1) << kind;
        EXPECT_EQ(row, nullptr);
    }
}

// The message of each check code; 10 counts the rarity-6 characters still to own (one: the singular).
TEST_F(CharacterPurchaseTest, EachCheckCodeHasItsMessage) {
    // Code 7 has a text under its own numbered key. Code 5 has none installed here, so it falls
    // back to the general text with <CODE> replaced, giving "refused 5".
    const test::InstalledTexts texts({{cpx::kNotEnoughPremiumKey, String("no gems")},
                                      {cpx::kNotEnoughTrackKey, String("no tokens")},
                                      {cpx::kOwnedKey, String("owned")},
                                      {cpx::kTrackPremiumKey, String("premium track")},
                                      {cpx::kNeedsRareOneKey, String("one more: <COUNT>")},
                                      {cpx::kNeedsRareManyKey, String("more: <COUNT>")},
                                      {"TID_PURCHASE_REFUSED_7", String("too early")},
                                      {cpx::kRefusedKey, String("refused <CODE>")}});
    // The codes are passed in directly, so the balances don't matter, but code 10 counts the
    // characters the player owns and needs a running home for that.
    HomeMode* home = runHome(0, 0);
    ASSERT_NE(home, nullptr);
    const GameData* premium = getPremiumCurrencyRow();
    const GameData* track = getTrackCurrencyRow();
    const GameData* other = getUpgradeCurrencyRow();
    // Code 3 depends on the currency: premium and track each have their own text, while the
    // upgrade currency has none and gets the general "refused 3".
    const struct {
        int code;
        const GameData* currency;
        const char* expected;
    } cases[] = {{0, premium, ""},          {3, premium, "no gems"},     {3, track, "no tokens"},
                 {3, other, "refused 3"},   {4, premium, "owned"},       {9, track, "premium track"},
                 {7, track, "too early"},   {5, premium, "refused 5"}};
    for (const auto& c : cases) {
        EXPECT_EQ(text(purchaseCheckMessage(c.code, c.currency, knight)), c.expected) << c.code;
    }
    // Code 10: the mage asks for two rarity-6 characters (the archer for none); the knight is one.
    const GameData* mage = named(16, "mage");
    const GameData* archer = named(16, "archer");
    // Nothing is left to own, and a count of 0 takes the plural text, as 2 does below.
    EXPECT_EQ(text(purchaseCheckMessage(10, track, archer)), "more: 0");
    EXPECT_EQ(text(purchaseCheckMessage(10, track, mage)), "more: 2");
    // The player is handed out as const, so the test casts to change it while the home runs.
    // Owning the knight leaves 2 - 1 = 1 for the mage, which switches to the singular text.
    const_cast<PlayerState*>(home->player())->addToList(0, findBaseTable23Row(knight), 1, 3);
    EXPECT_EQ(text(purchaseCheckMessage(10, track, mage)), "one more: 1");
}

// The first tap of the buy button: the check decides between the bubbles and the floating text.
struct FirstTap {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* what;
    int32_t balance, tokens;
    // owned puts the knight in the player's list beforehand; premium picks the currency offered,
    // true for premium and false for track.
    bool owned, premium;
    PurchaseOutcome outcome;
    int bubbleId;     // -1: none
    int currencyKind; // of a confirmation bubble
};

class CharacterPurchaseFirstTapTest : public CharacterPurchaseTest, public ::testing::WithParamInterface<FirstTap> {};

TEST_P(CharacterPurchaseFirstTapTest, OpensTheBubbleTheCheckAllows) {
    const FirstTap& c = GetParam();
    HomeMode* home = runHome(c.balance, c.tokens, c.owned);
    ASSERT_NE(home, nullptr);
    const GameData* currency = c.premium ? getPremiumCurrencyRow() : getTrackCurrencyRow();
    EXPECT_EQ(runCharacterPurchase(button, nullptr, knight, currency, false), c.outcome);
    // The cast gives null both when no transient popup is up and when it is of another type, so
    // the refusal cases accept either.
    auto* bubble = dynamic_cast<PurchaseBubble*>(popups->transientPopup());
    if (c.bubbleId < 0) {
        EXPECT_EQ(bubble, nullptr);
        // The check is run again to get the expected text, which keeps the test independent of the
        // wording. The text must not be empty, or the slot lookup would prove nothing.
        const String message =
            purchaseCheckMessage(checkCharacterPurchase(&home->logic(), knight, currency), currency, knight);
        EXPECT_FALSE(message.isEmpty());
        EXPECT_NE(popups->findFloatingTextSlot(message), nullptr) << "the refusal is shown";
    } else {
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->getId(), c.bubbleId);
        EXPECT_EQ(bubble->anchor(), &button);
        // Only the confirmation bubble's kind is compared; the kind given in the other cases is a
        // filler.
        if (c.bubbleId == pt::kPurchaseBubbleId) {
            EXPECT_EQ(bubble->currencyKind(), c.currencyKind);
        }
        // The top-up bubble also carries the full price: with a balance of 99 its amount is 100,
        // not the 1 that is missing.
        EXPECT_EQ(bubble->amount(), kPrice);
    }
    EXPECT_TRUE(pendingPurchases(*home).empty()) << "a first tap buys nothing";
}

// The fixture's kPrice is protected and cannot be named at namespace scope, so the value is
// repeated here. The two must stay equal.
constexpr int32_t kKnightPrice = 100;
// The amounts sit on the boundary: 100 is just enough and 99 just too little. A shortage of
// premium currency leads to the top-up bubble, one of track currency to a refusal. The owned case
// can pay in either currency, so ownership alone decides it.
INSTANTIATE_TEST_SUITE_P(
    Cases, CharacterPurchaseFirstTapTest,
    ::testing::Values(
        FirstTap{"PremiumEnough", kKnightPrice, 0, false, true, PurchaseOutcome::kConfirmShown, pt::kPurchaseBubbleId, 0},
        FirstTap{"TrackEnough", 0, kKnightPrice, false, false, PurchaseOutcome::kConfirmShown, pt::kPurchaseBubbleId, 1},
        FirstTap{"PremiumShort", kKnightPrice - 1, 0, false, true, PurchaseOutcome::kTopUpShown, pt::kTopUpBubbleId, 0},
        FirstTap{"TrackShort", 0, kKnightPrice - 1, false, false, PurchaseOutcome::kRefused, -1, 0},
        FirstTap{"Owned", kKnightPrice, kKnightPrice, true, true, PurchaseOutcome::kRefused, -1, 0}),
    [](const ::testing::TestParamInfo<FirstTap>& info) { return std::string(info.param.what); });

// The confirmation bubble goes when its button is tapped again; its own button buys with its currency.
TEST_F(CharacterPurchaseTest, TheSecondTapClosesTheBubbleAndItsButtonBuys) {
    // Both currencies can pay, so the currency in the queued command shows which one was chosen
    // rather than which one was affordable.
    HomeMode* home = runHome(kPrice, kPrice);
    ASSERT_NE(home, nullptr);
    BuyScreen screen;
    screen.character = knight;
    screen.currency = getTrackCurrencyRow();
    EXPECT_EQ(runCharacterPurchase(button, &screen, knight, screen.currency, false), PurchaseOutcome::kConfirmShown);
    PurchaseBubble* bubble = currentPurchaseBubble(pt::kPurchaseBubbleId);
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(runCharacterPurchase(button, &screen, knight, screen.currency, false), PurchaseOutcome::kConfirmClosed);
    EXPECT_TRUE(bubble->isClosing());
    EXPECT_EQ(runCharacterPurchase(button, &screen, knight, screen.currency, false), PurchaseOutcome::kConfirmClosed)
        << "while it fades out it is still the bubble of this button";
    // The frame limit turns a fade that never ends into a failure of the assertion below instead
    // of an endless loop.
    for (int i = 0; i < 10 && popups->transientPopup() != nullptr; ++i) {
        frame();
    }
    ASSERT_EQ(popups->transientPopup(), nullptr) << "faded out";
    EXPECT_EQ(runCharacterPurchase(button, &screen, knight, screen.currency, false), PurchaseOutcome::kConfirmShown);
    // The first bubble is gone after its fade, so the old pointer must not be used and the new
    // bubble is fetched.
    bubble = currentPurchaseBubble(pt::kPurchaseBubbleId);
    ASSERT_NE(bubble, nullptr);
    ASSERT_NE(bubble->ownButton(), nullptr);
    for (int i = 0; i < 10; ++i) {
        frame(); // faded in: taps reach it
    }
    // The tap goes through the stage's touch handling instead of a direct call, so it also proves
    // that the bubble passes presses on to the listener it was opened with.
    test::tapStageCentre(touches, *bubble->ownButton());
    ASSERT_EQ(screen.outcomes.size(), 1u) << "the bubble's own button reports to the screen";
    EXPECT_EQ(screen.outcomes[0], PurchaseOutcome::kQueued);
    const auto queued = pendingPurchases(*home);
    // Exactly one purchase also shows that the four earlier taps on the buy button queued nothing.
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].first, knight);
    EXPECT_EQ(queued[0].second, getTrackCurrencyRow()) << "the bubble's currency kind 1 pays with the track currency";
}

// A confirmation whose check fails by then shows the refusal and queues nothing.
TEST_F(CharacterPurchaseTest, AConfirmationTheCheckRefusesIsShownNotQueued) {
    HomeMode* home = runHome(kPrice, 0);
    ASSERT_NE(home, nullptr);
    // Opened directly, without the purchase check, while the balance of 100 still covers the
    // price.
    PurchaseBubble* bubble = showPurchaseConfirmBubble(&button, nullptr, cpx::kPremiumKind, kPrice);
    ASSERT_NE(bubble, nullptr);
    // Now one short of the price, so the check made at confirmation fails although the bubble was
    // opened with enough.
    const_cast<PlayerState*>(home->player())->setPremiumBalance(kPrice - 1);
    BuyScreen screen;
    screen.character = knight;
    EXPECT_EQ(onPurchaseBubbleButton(*bubble->ownButton(), &screen, knight), PurchaseOutcome::kTopUpShown)
        << "premium currency short: the top-up bubble instead";
    EXPECT_TRUE(pendingPurchases(*home).empty());
    // This button is the bubble's anchor. The handler answers only for the button inside a bubble
    // and leaves the anchor to the buy-button path.
    EXPECT_EQ(onPurchaseBubbleButton(button, &screen, knight), PurchaseOutcome::kNothing) << "not a bubble's button";
}

// The top-up bubble's own button opens the premium shop (the rewarded-rows popup, kind 141) for the
// missing premium amount; nothing opens once the balance covers the price, nor for an amount of 0 or less.
TEST_F(CharacterPurchaseTest, TheTopUpButtonOpensThePremiumShopForTheMissingAmount) {
    HomeMode* home = runHome(0, 0);
    ASSERT_NE(home, nullptr);
    const struct {
        const char* name;
        int32_t balance;
        PurchaseOutcome outcome;
    } cases[] = {{"Short", kPrice - 40, PurchaseOutcome::kShopShown}, {"Covered", kPrice, PurchaseOutcome::kNothing}};
    for (const auto& c : cases) {
        const_cast<PlayerState*>(home->player())->setPremiumBalance(c.balance);
        // Both cases pass the same 40, so the balance decides the outcome: 60 is 40 short of the
        // price of 100, while 100 covers it.
        PurchaseBubble* topUp = showTopUpBubble(&button, nullptr, cpx::kTopUpPremium, 40, 0);
        ASSERT_NE(topUp, nullptr) << c.name;
        BuyScreen screen;
        screen.character = knight;
        EXPECT_EQ(onPurchaseBubbleButton(*topUp->ownButton(), &screen, knight), c.outcome) << c.name;
        auto* shop = dynamic_cast<RowRewardPopup*>(popups->findPopupByType(RowRewardPopup::kKind));
        if (c.outcome == PurchaseOutcome::kShopShown) {
            ASSERT_NE(shop, nullptr) << c.name;
            EXPECT_EQ(shop->offerRow(), findTable02RowCoveringAmount(40)) << "the pack covering the 40 missing";
        } else {
            EXPECT_EQ(shop, nullptr) << c.name;
        }
        popups->closeAll();
        // One update after closing lets the popups be removed, so the shop of the first case is
        // not found in the second.
        popups->update(0.016f);
    }
    for (int32_t amount : {0, -5}) {
        EXPECT_EQ(showPremiumShopPopup(amount), nullptr) << amount;
        EXPECT_EQ(popups->findPopupByType(RowRewardPopup::kKind), nullptr) << amount;
    }
    Popup* shown = showPremiumShopPopup(1);
    ASSERT_NE(shown, nullptr);
    // The literal pins the number itself; a comparison with kKind would pass whatever value the
    // constant had.
    EXPECT_EQ(shown->getKind(), 141);
}

// The price of each currency kind: a badge for the track currency, the amount for the premium currency,
// nothing (reported) for another kind.
TEST_F(CharacterPurchaseTest, TheConfirmationBubbleShowsThePriceOfItsCurrencyKind) {
    // An unknown kind still opens a bubble: kind 5 reports one error and shows neither amount nor
    // badge, so callers get a bubble to work with in each of these cases.
    const struct {
        int kind;
        int errors;
        const char* amount;
        const char* badge;
    } cases[] = {{cpx::kPremiumKind, 0, "40", "-"}, {cpx::kTrackKind, 0, "-", "40"}, {5, 1, "-", "-"}};
    for (const auto& c : cases) {
        PurchaseBubble* bubble = nullptr;
        EXPECT_EQ(test::errorsDuring([&] { bubble = showPurchaseConfirmBubble(&button, nullptr, c.kind, 40); }), c.errors);
        ASSERT_NE(bubble, nullptr) << c.kind;
        EXPECT_EQ(shownAmount(*bubble), c.amount) << c.kind;
        EXPECT_EQ(shownBadge(*bubble), c.badge) << c.kind;
        // At the top centre of the button it was opened for.
        const QuadRect bounds = button.getStageBounds();
        // A confirmation bubble stands at the middle of the button's left and right edges, in
        // stage coordinates, and at its top edge.
        EXPECT_FLOAT_EQ(bubble->getX(), (bounds.left + bounds.right) * 0.5f);
        EXPECT_FLOAT_EQ(bubble->getY(), bounds.top);
        popups->refreshTopPopup();
    }
    // The top-up bubble of the character screens shows the premium amount; an unknown kind none.
    PurchaseBubble* topUp = showTopUpBubble(&button, nullptr, cpx::kTopUpPremium, 1250, 0);
    ASSERT_NE(topUp, nullptr);
    EXPECT_EQ(topUp->getId(), pt::kTopUpBubbleId);
    // The expected text goes through the tag's own number formatting, so the test holds however a
    // four-digit amount is written.
    EXPECT_EQ(shownAmount(*topUp), text(formatTagNumber(1250)));
    popups->refreshTopPopup();
    EXPECT_EQ(test::errorsDuring([&] { topUp = showTopUpBubble(&button, nullptr, 9, 1250, 0); }), 1);
    ASSERT_NE(topUp, nullptr);
    EXPECT_EQ(shownAmount(*topUp), "-");
}

TEST_F(CharacterPurchaseTest, TheBubblesAnchorIsDimmed) {
    GameButton other;
    PurchaseBubble* bubble = showPurchaseConfirmBubble(&button, nullptr, cpx::kPremiumKind, 1);
    ASSERT_NE(bubble, nullptr);
    // Passed together with a null bubble, to check that a hidden button is left at full colour
    // when there is no anchor to match.
    GameButton hidden;
    hidden.setVisible(false);
    for (int i = 0; i < 2; ++i) { // the same value again, not compounded
        dimIfBubbleAnchor(&button, bubble);
        dimIfBubbleAnchor(&other, bubble);
        dimIfBubbleAnchor(&hidden, nullptr);
    }
    // Colour and alpha are set to 165 of 255. Had the second round multiplied again, the result
    // would be about 165 * 165 / 255 = 107.
    EXPECT_EQ(button.getColorTransform().multiplyRed, 165);
    EXPECT_EQ(button.getColorTransform().multiplyAlpha, 165);
    EXPECT_EQ(other.getColorTransform().multiplyRed, 255);
    // Dimming is undone by calling again without a bubble, so a screen has to repeat the call
    // after its bubble has gone.
    dimIfBubbleAnchor(&button, nullptr);
    EXPECT_EQ(button.getColorTransform().multiplyAlpha, 255) << "no bubble: full colour again";
    EXPECT_EQ(hidden.getColorTransform().multiplyAlpha, 255);
}

TEST_F(CharacterPurchaseTest, RarityAndSkinQuestions) {
    const GameData* archer = named(16, "archer");
    ASSERT_NE(archer, nullptr);
    // Holds because SetUp gives the knight's base row an unlock value of 1; the archer's row is
    // left as loaded.
    EXPECT_TRUE(isRarity6Character(knight)) << "an unlock level makes rarity 6";
    EXPECT_FALSE(isRarity6Character(archer));
    EXPECT_FALSE(isRarity6Character(nullptr));
    EXPECT_FALSE(isEventCharacter(knight));
    EXPECT_FALSE(isEventCharacter(archer));
    // An item of another kind: available once it is of the kind every player may wear, or owned in the
    // linked context.
    const GameData* skin = named(29, "archer_ranger");
    ASSERT_NE(skin, nullptr);
    // Asked before any home runs, so nothing can count as owned yet.
    EXPECT_FALSE(isSkinAvailable(skin));
    {
        // The override ends with this block, so the ownership checks below see the skin's own kind
        // again.
        const test::IntCellOverride kind(*skin, "Int7", pt::kFreeSkinKind);
        EXPECT_TRUE(isSkinAvailable(skin));
    }
    HomeMode* home = runHome(0, 0);
    ASSERT_NE(home, nullptr);
    // A running home alone does not make the skin available; it has to be in the owned list.
    EXPECT_FALSE(isSkinAvailable(skin));
    // Appended straight to the linked context's list, so the next check depends on that list alone
    // and not on a purchase or grant.
    const_cast<HomeContext*>(home->context())->getLinkedContext()->rowLists[HomeSettings::kOwnedItems].push_back(skin);
    EXPECT_TRUE(isSkinAvailable(skin));
    EXPECT_FALSE(isSkinAvailable(nullptr));
    EXPECT_EQ(countAvailableSkins(nullptr), 0);
}

TEST_F(CharacterPurchaseTest, ObtainedSlotItemsCountPerCharacter) {
    const GameData* archer = named(16, "archer");
    RowEntryList records;
    EXPECT_FALSE(hasAnyObtainedSlotItems(records));
    // findOrAdd creates the record if the character has none, and first holds its count. The zero
    // is set explicitly, to show that a record's presence is not enough.
    records.findOrAdd(archer).first = 0;
    EXPECT_FALSE(hasAnyObtainedSlotItems(records)) << "a record of 0";
    records.findOrAdd(knight).first = 3;
    EXPECT_TRUE(hasAnyObtainedSlotItems(records));
    EXPECT_EQ(countObtainedSlotItems(records, knight), 3);
    // The knight's 3 must not leak into another character's count, although both records are in
    // the same list.
    EXPECT_EQ(countObtainedSlotItems(records, archer), 0);
    EXPECT_EQ(countObtainedSlotItems(records, named(16, "mage")), 0) << "no record";
    // A null character counts as 0, the same answer as for a character without a record.
    EXPECT_EQ(countObtainedSlotItems(records, nullptr), 0);
}

// Delivery kind 1: the starter grant's five rows and amounts, the second counter, the reward refresh.
TEST_F(CharacterPurchaseTest, TheStarterDeliveryGrantsTheStarterResources) {
    struct Heard final : HomeContextListener {
        int refreshes = 0;
        void onRewardsRefresh() override { ++refreshes; }
    };
    // Passed by address to the logic, so it is declared before the logic and outlives it.
    PlayerState state;
    auto context = std::make_unique<HomeContext>();
    context->setSettings(std::make_unique<HomeSettings>());
    auto heard = std::make_unique<Heard>();
    // Taken before the move below hands the listener to the context. It is only borrowed, so it
    // must be read before logic.destroy().
    Heard* listener = heard.get();
    context->setListener(std::move(heard));
    HomeLogic logic;
    // The logic takes over the context here and the local pointer is empty afterwards, so later
    // reads go through getHomeContext().
    logic.init(std::move(context), &state, 0);
    // Read before the delivery, so the later check measures the increase of 3 rather than relying
    // on a starting value.
    const int32_t counter = logic.getHomeContext()->getLinkedContext()->secondCounter;
    // The logic built here is not a running home, so the lookup finds no player and answers 0.
    EXPECT_EQ(resourceECount(), 0) << "no running home";
    DeliveryCommand delivery(1);
    // A result of 0 means the command was carried out; the grants below are read from the player
    // state it changed.
    EXPECT_EQ(delivery.execute(logic, 3, 0), 0);
    const struct {
        const GameData* row;
        int32_t amount;
    } granted[] = {{getUpgradePointsRow(), 100},    {getUpgradeCurrencyRow(), 1000}, {getStarterResourceRowF(), 15},
                   {getStarterResourceRowD(), 77}, {getStarterResourceRowE(), 500}};
    for (const auto& g : granted) {
        // Stops at a missing row before its count and name are read.
        ASSERT_NE(g.row, nullptr);
        EXPECT_EQ(state.getCount(g.row), g.amount) << text(g.row->getName());
    }
    EXPECT_EQ(logic.getHomeContext()->getLinkedContext()->secondCounter, counter + 3);
    EXPECT_EQ(listener->refreshes, 1);
    logic.destroy();
}

} // namespace
} // namespace ql
