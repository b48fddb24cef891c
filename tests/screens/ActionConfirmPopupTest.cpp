// The confirm popup and its actions: the export and the parts of each layout, the option slots, the
// timer and the price refresh, and the confirm flows of the capacity step driven by taps on the stage of a
// running home (confirm queues its command, cancel queues nothing, a refusal shows its floating text).
#include "screens/rewards/ActionConfirmPopup.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "FixtureFontFile.h"
#include "KeyTexts.h"
#include "ModelPopupsFixture.h"
#include "PopupTestSupport.h"
#include "ReadyHome.h"
#include "app/ModeManager.h"
#include "app/SystemAlerts.h"
#include "core/LocalizedText.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table29Data.h"
#include "home/PopupReturnPoint.h"
#include "screens/rewards/PurchaseTips.h"
#include "data/RewardEntry.h"
#include "home/HomeCommands.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "screens/rewards/ConfirmAction.h"
#include "screens/rewards/RewardBundlePopup.h"
#include "screens/rewards/RewardScreens.h"
#include "screens/rewards/RowActionBubble.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/PriceText.h"
#include "ui/Stage.h"
#include "ui/TextBubble.h"
#include "ui/TextField.h"

namespace ql {
namespace {

namespace cp = confirm_popup;
using test::ReadyHome;
using test::text;

// The amount a confirm button (a price tag) shows, in its main amount child.
TextField* amountField(Button* button) {
    MovieClip* clip = button != nullptr ? static_cast<GameButton*>(button)->clip() : nullptr;
    MovieClip* amount = clip != nullptr ? clip->findMovieClip(price_tag::kMainAmount) : nullptr;
    return amount != nullptr ? amount->findTextField(price_tag::kText) : nullptr;
}

// An action that answers what a test sets and counts what the popup asks of it.
struct ProbeAction final : ConfirmAction {
    DisplayObject* createOptionView(int option, int slot, int) override {
        auto view = std::make_unique<Sprite>(0);
        views.push_back({option, slot, view.get()});
        owned.push_back(std::move(view));
        return owned.back().get();
    }
    void decorateConfirmButton(MovieClip* clip) override {
        ++decorations;
        setAmountText(clip, decorations, String());
    }
    bool execute() override {
        ++executed;
        return executeResult;
    }
    void fillOption(int option, MovieClip&) override { filled.push_back(option); }
    void onButton(int id) override { buttons.push_back(id); }
    // selected: -1 answers the fallback; kNoneSelected answers -1 (none).
    static constexpr int kNoneSelected = -2;
    int getSelectedIndex(int fallback) const override {
        return selected == kNoneSelected ? -1 : selected >= 0 ? selected : fallback;
    }
    int getRemainingSeconds() const override { return remaining; }
    bool showsTimer() const override { return timerShown; }
    bool refreshesEverySecond() const override { return refreshes; }
    bool isSlotToggle(const Button&) const override { return slotToggle; }
    bool confirmsWithBubble(const Button&) const override { return withBubble; }
    bool getOptionData(int, ConfirmExportRow& out) const override {
        out = row;
        return hasRow;
    }
    bool usesAlternateExport(int32_t value) const override { return value == 1; }
    String getInfoText(int index) const override { return String::format("info %d", index); }
    const RewardEntryList* getOptionData(const Button&) const override { return entries; }
    int getDetailValue() const override { return detailValue; }
    void onOptionDetail(const String& text) override { details.emplace_back(text.c_str()); }
    ~ProbeAction() override {
        for (const auto& view : owned) {
            view->removeFromParent();
        }
    }

    struct View {
        int option, slot;
        DisplayObject* object;
    };
    std::vector<View> views;
    std::vector<std::unique_ptr<Sprite>> owned;
    std::vector<int> filled, buttons;
    int decorations = 0, executed = 0, selected = -1, remaining = 0;
    bool executeResult = true, timerShown = true, refreshes = false, slotToggle = false, withBubble = false;
    bool hasRow = false;
    ConfirmExportRow row;
    const RewardEntryList* entries = nullptr;
    int detailValue = 1;
    std::vector<std::string> details;
};

class ActionConfirmPopupTest : public test::PopupStage<test::ModelPopupsFixture> {
protected:
    static void SetUpTestSuite() {
        ModelPopupsFixture::SetUpTestSuite();
        installRewardViews();
        registerClipFileKind(); // as the home mode does as it enters
    }
    // Shows the popup and lets it finish opening; taps then reach what the last frame drew.
    ActionConfirmPopup& show(std::unique_ptr<ActionConfirmPopup> popup) {
        ActionConfirmPopup* shown = popup.get();
        EXPECT_TRUE(popups->showPopup(std::move(popup), true, false, true));
        settle();
        return *shown;
    }
    static ProbeAction& probeOf(ActionConfirmPopup& popup) { return static_cast<ProbeAction&>(popup.action()); }
};


// The texts of the capacity step's refusals, each its own.
std::map<std::string, String> refusalTexts() {
    return {{ConfirmAction::kNotEnoughKey, String("not enough")},
            {ConfirmAction::kShopClosedKey, String("shop closed")},
            {ConfirmAction::kConfigNoticeKey, String("notice")}};
}

// Whether a floating text shows the key's text.
bool floats(const char* key) {
    const PopupManager& popups = *PopupManager::findInstance();
    const String text = localizedTextOr(key, "");
    for (int i = 0; i < PopupManager::kFloatingSlots; ++i) {
        const FloatingTextSlot& slot = popups.floatingSlot(i);
        if (slot.clip != nullptr && slot.clip->getText().view() == text.view()) {
            return true;
        }
    }
    return false;
}

// Whether a confirm popup is still up: a closed one may be gone already, so it is looked up, never kept.
bool confirmPopupOpen() {
    PopupManager* manager = PopupManager::findInstance();
    Popup* popup = manager != nullptr ? manager->findPopupByType(ActionConfirmPopup::kKind) : nullptr;
    return popup != nullptr && popup->isOpenOrIdle();
}

TEST_F(ActionConfirmPopupTest, EachLayoutShowsItsOwnExport) {
    const ConfirmAction base;
    const struct {
        int layout, count;
        const char* expected;
    } cases[] = {
        {1, 1, cp::kCapacityExport}, {2, 1, cp::kOfferCardExport}, {5, 3, cp::kPlainExport},
        {7, 3, cp::kChoiceExport},   {8, 1, cp::kExtraExport},     {6, 2, cp::kPairExport},
        {6, 1, cp::kSingleExport},   {6, 3, cp::kDefaultExport},   {3, 1, cp::kDefaultExport},
        {4, 1, cp::kDefaultExport},  {9, 1, cp::kDefaultExport}, // the base action gives no row: the default
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(ActionConfirmPopup::getClipExport(c.layout, c.count, base)), c.expected) << c.layout << "/" << c.count;
    }
    // Layout 9 by the action's row: the export of the id the row yields, else its suffix in one of two forms.
    ProbeAction action;
    action.hasRow = true;
    action.row.exportIds = {{4, String("confirm_four")}, {7, String("confirm_seven")}};
    action.row.id = 7;
    EXPECT_EQ(text(ActionConfirmPopup::getClipExport(9, 1, action)), "confirm_seven");
    action.row.id = 5;
    action.row.exportSuffix = String("offer");
    action.row.value = 1;
    EXPECT_EQ(text(ActionConfirmPopup::getClipExport(9, 1, action)), "confirm_bundle_alt_offer");
    action.row.value = 0;
    EXPECT_EQ(text(ActionConfirmPopup::getClipExport(9, 1, action)), "confirm_bundle_offer");
    action.row.exportSuffix = String();
    EXPECT_EQ(text(ActionConfirmPopup::getClipExport(9, 1, action)), cp::kDefaultExport) << "no usable row";
}

// Each option button (ids -3 and -4) carries its bubble, whose two options the popup hears (ids 100001 and
// 100002, right after the button).
TEST_F(ActionConfirmPopupTest, TheLayoutsMakeTheirButtonsAndFillTheirOptions) {
    constexpr int a = row_action_bubble::kFirstOptionId;
    constexpr int b = row_action_bubble::kSecondOptionId;
    const struct {
        int layout, count;
        std::vector<int> ids; // the buttons made with ids, in order
        std::vector<int> filled;
        std::vector<int> bubbles; // the bubbles' tags, in order
        bool row = false;         // the action names the layout-9 export
    } cases[] = {
        {6, 2, {cp::kConfirmId, cp::kFirstOptionId, a, b, cp::kSecondOptionId, a, b, cp::kFirstInfoId, cp::kSecondInfoId},
         {0, 1}, {cp::kFirstOptionId, cp::kSecondOptionId}},
        {6, 1, {cp::kConfirmId, cp::kFirstOptionId, a, b}, {0}, {cp::kFirstOptionId}},
        {7, 3, {cp::kConfirmId, cp::kFirstOptionId, a, b, cp::kFirstInfoId, 0, 1}, {0}, {cp::kFirstOptionId}},
        // The labelled content button (id 0) closes.
        {9, 2, {cp::kConfirmId, 0, cp::kFirstOptionId, a, b}, {}, {cp::kFirstOptionId}, true},
        {2, 2, {cp::kConfirmId, 0, 1}, {}, {}}, // the option slots
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        auto action = std::make_unique<ProbeAction>();
        ProbeAction& probe = *action;
        probe.hasRow = c.row;
        probe.row.exportSuffix = String("offer");
        ActionConfirmPopup popup(c.layout, c.count, std::move(action));
        ASSERT_NE(popup.getClip(), nullptr);
        std::vector<int> ids;
        for (const auto& entry : popup.buttonActions()) {
            ids.push_back(entry->id);
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(probe.filled, c.filled);
        std::vector<int> tags;
        for (const auto& bubble : popup.optionBubbles()) {
            tags.push_back(bubble->tag);
            ASSERT_NE(bubble->anchor(), nullptr);
            EXPECT_EQ(bubble->anchor()->getChildAt(0), bubble->clip()->getParent()) << "on its option button";
            int anchorId = 0;
            for (const auto& entry : popup.buttonActions()) {
                anchorId = entry->button == bubble->anchor() ? entry->id : anchorId;
            }
            EXPECT_EQ(anchorId, bubble->tag) << "the bubble keeps its button's id";
        }
        EXPECT_EQ(tags, c.bubbles);
        const DisplayObject* area = popup.getClip()->getChildByName(cp::kOptionArea);
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->isVisible(), c.layout == 6 || c.layout == 7) << "the other layouts hide the option area";
        EXPECT_EQ(probe.decorations, 1) << "the confirm button is decorated once as the popup is made";
    }
}

TEST_F(ActionConfirmPopupTest, LayoutOneWithOneOptionFillsSlotOne) {
    auto action = std::make_unique<ProbeAction>();
    ProbeAction& probe = *action;
    ActionConfirmPopup popup(1, 1, std::move(action));
    ASSERT_EQ(probe.views.size(), 1u);
    EXPECT_EQ(probe.views[0].slot, 1);
    EXPECT_FALSE(popup.getClip()->getChildByName("slot_0")->isVisible());
    ASSERT_EQ(popup.optionSlots().size(), 1u);
    auto* slot = static_cast<GameButton*>(popup.optionSlots()[0]);
    EXPECT_TRUE(slot->isVisible());
    // The view stands in the slot's frame where its placeholder was, the placeholder hidden.
    MovieClip* frame = slot->clip()->findMovieClip(cp::kSlotFrame);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(probe.views[0].object->getParent(), frame);
    EXPECT_FALSE(frame->getChildByName(cp::kSlotPlaceholder)->isVisible());
}

// The base action makes a card per slot: with two slots each frame holds its own card.
TEST_F(ActionConfirmPopupTest, TheBaseActionGivesEachSlotItsOwnCard) {
    ActionConfirmPopup popup(2, 2, nullptr);
    const ConfirmAction& action = popup.action();
    ASSERT_EQ(popup.optionSlots().size(), 2u);
    ASSERT_EQ(action.optionViews().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        MovieClip* frame = static_cast<GameButton*>(popup.optionSlots()[i])->clip()->findMovieClip(cp::kSlotFrame);
        ASSERT_NE(frame, nullptr) << i;
        EXPECT_EQ(action.optionViews()[i]->getParent(), frame) << "slot " << i << " keeps its card";
    }
    EXPECT_NE(action.optionViews()[0].get(), action.optionViews()[1].get());
}

// Three options with option 1 selected: option 1 fills the main area, options 0 and 2 the slots 0 and 1,
// which move by half the distance from slot 1 to the last slot; the slots from 2 on are removed.
TEST_F(ActionConfirmPopupTest, TheChoiceLayoutShowsTheOtherOptionsInCentredSlots) {
    auto action = std::make_unique<ProbeAction>();
    ProbeAction& probe = *action;
    probe.selected = 1;
    ActionConfirmPopup popup(7, 3, std::move(action));
    EXPECT_EQ(probe.filled, std::vector<int>{1});
    ASSERT_EQ(probe.views.size(), 2u);
    EXPECT_EQ(probe.views[0].option, 0);
    EXPECT_EQ(probe.views[0].slot, 0);
    EXPECT_EQ(probe.views[1].option, 2);
    EXPECT_EQ(probe.views[1].slot, 1);
    MovieClip* clip = popup.getClip();
    for (int slot = 2; slot < 5; ++slot) {
        EXPECT_EQ(clip->getChildByName(String::format("slot_%d", slot).c_str()), nullptr) << slot;
    }
    // The sample slots stand 120 apart from -240: the last (240) and slot 1 (-120) are 360 apart.
    ASSERT_EQ(popup.optionSlots().size(), 2u);
    EXPECT_FLOAT_EQ(popup.optionSlots()[0]->getX(), -240.0f + 180.0f);
    EXPECT_FLOAT_EQ(popup.optionSlots()[1]->getX(), -120.0f + 180.0f);
}

TEST_F(ActionConfirmPopupTest, TheConfirmButtonIsRefreshedAtMostOnceASecondFromTheFirstFrame) {
    auto action = std::make_unique<ProbeAction>();
    ProbeAction& probe = *action;
    probe.refreshes = true;
    ActionConfirmPopup popup(1, 1, std::move(action));
    const struct {
        float dt;
        int decorations;
    } frames[] = {{0.016f, 2}, {0.5f, 2}, {0.48f, 2}, {0.03f, 3}, {0.9f, 3}, {0.2f, 4}};
    for (const auto& f : frames) {
        popup.update(f.dt);
        EXPECT_EQ(probe.decorations, f.decorations) << f.dt;
    }
    // The decoration reaches the button's amount.
    TextField* amount = amountField(popup.confirmButton());
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(text(amount->getText()), "4");
}

TEST_F(ActionConfirmPopupTest, TheTimerShowsTheActionsRemainingTime) {
    auto action = std::make_unique<ProbeAction>();
    ProbeAction& probe = *action;
    ActionConfirmPopup popup(2, 1, std::move(action));
    ASSERT_NE(popup.timerField(), nullptr);
    probe.remaining = 75;
    popup.update(0.016f);
    EXPECT_EQ(text(popup.timerField()->getText()), text(formatTimeSpan(75)));
    EXPECT_TRUE(popup.timerField()->isVisible());
    probe.remaining = -20;
    probe.timerShown = false;
    popup.update(0.016f);
    EXPECT_EQ(text(popup.timerField()->getText()), text(formatTimeSpan(0))) << "a negative time shows as 0";
    EXPECT_FALSE(popup.timerField()->isVisible());
}

// A countdown too long for the timer's box shrinks the font; a short one fits again at the designed size.
TEST_F(ActionConfirmPopupTest, TheTimerTextShrinksToFitItsBox) {
    auto action = std::make_unique<ProbeAction>();
    ProbeAction& probe = *action;
    ActionConfirmPopup popup(2, 1, std::move(action));
    TextField* timer = popup.timerField();
    ASSERT_NE(timer, nullptr);
    test::FixtureFontFile font;
    ASSERT_NE(font.font(), nullptr);
    timer->setFont(font.font());
    timer->setAutoFit(false); // as a field of fixed size in its clip file
    timer->setMultiline(false);
    timer->setBox({0, 0, 40, 20});
    const int designed = timer->getOriginalFontSize();
    ASSERT_GT(designed, 1);
    probe.remaining = 3600 * 24 * 300;
    popup.update(0.016f);
    EXPECT_LT(timer->getFontSize(), designed);
    timer->setBox({0, 0, 4000, 20});
    probe.remaining = 5;
    popup.update(0.016f);
    EXPECT_EQ(timer->getFontSize(), designed);
    timer->setFont(nullptr);
}

TEST_F(ActionConfirmPopupTest, PressesReachTheActionAfterTheirOwnStep) {
    auto action = std::make_unique<ProbeAction>();
    ProbeAction& probe = *action;
    probe.slotToggle = true;
    ActionConfirmPopup& popup = show(std::make_unique<ActionConfirmPopup>(6, 2, std::move(action)));
    // An info button shows the action's info text for its index below the button.
    Button* info = nullptr;
    Button* secondInfo = nullptr;
    for (const auto& entry : popup.buttonActions()) {
        if (entry->id == cp::kFirstInfoId) info = entry->button;
        if (entry->id == cp::kSecondInfoId) secondInfo = entry->button;
    }
    ASSERT_NE(info, nullptr);
    ASSERT_NE(secondInfo, nullptr);
    tap(*secondInfo);
    ASSERT_NE(popups->transientPopup(), nullptr);
    EXPECT_EQ(popups->transientPopup()->getId(), cp::kSecondInfoStyle);
    EXPECT_EQ(probe.buttons, std::vector<int>{cp::kSecondInfoId});
    // Without a confirmation bubble the confirm runs at once; a confirm that is not done leaves it open.
    probe.executeResult = false;
    tap(*popup.confirmButton());
    EXPECT_EQ(probe.executed, 1);
    EXPECT_TRUE(popup.isOpenOrIdle());
    EXPECT_EQ(probe.buttons, (std::vector<int>{cp::kSecondInfoId, cp::kConfirmId}));
    popups->closeAll();
    frame();
}

// The first info button shows the info of index 0; in the choice layout that of the selected option,
// -1 (none) passed on as it is.
TEST_F(ActionConfirmPopupTest, TheFirstInfoShowsTheSelectedOptionsInfoInTheChoiceLayout) {
    const struct {
        int layout, count, selected;
        const char* shown;
    } cases[] = {{7, 3, 2, "info 2"}, {7, 3, -1, "info 0"}, {7, 3, ProbeAction::kNoneSelected, "info -1"}, {6, 2, 1, "info 0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layout << " selected " << c.selected);
        auto action = std::make_unique<ProbeAction>();
        action->selected = c.selected;
        ActionConfirmPopup& popup = show(std::make_unique<ActionConfirmPopup>(c.layout, c.count, std::move(action)));
        Button* info = nullptr;
        for (const auto& entry : popup.buttonActions()) {
            info = entry->id == cp::kFirstInfoId ? entry->button : info;
        }
        ASSERT_NE(info, nullptr);
        popups->refreshTopPopup(); // no bubble of an earlier case stays
        popup.onActionButton(info, cp::kFirstInfoId);
        auto* bubble = dynamic_cast<TextBubble*>(popups->transientPopup());
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->getId(), cp::kFirstInfoStyle);
        ASSERT_NE(bubble->textField(), nullptr);
        EXPECT_EQ(text(bubble->textField()->getText()), c.shown);
        popups->closeAll();
        settle();
    }
}

TEST_F(ActionConfirmPopupTest, ASlotThatTogglesFlipsBetweenItsFirstAndLastFrame) {
    auto action = std::make_unique<ProbeAction>();
    ProbeAction& probe = *action;
    probe.slotToggle = true;
    ActionConfirmPopup popup(2, 2, std::move(action));
    ASSERT_EQ(popup.optionSlots().size(), 2u);
    Button* second = popup.optionSlots()[1];
    MovieClip* clip = static_cast<GameButton*>(second)->clip();
    ASSERT_EQ(clip->getFrameCount(), 2);
    popup.onActionButton(second, 1);
    EXPECT_EQ(clip->getCurrentFrame(), 0);
    EXPECT_EQ(clip->getRangeEnd(), 1) << "playing towards its last frame";
    EXPECT_EQ(probe.buttons, std::vector<int>{1});
    probe.slotToggle = false;
    popup.onActionButton(second, 1);
    EXPECT_EQ(probe.buttons, (std::vector<int>{1})) << "a slot that does not toggle is not handled";
}

// An option button opens and closes its bubble; opening one closes the other, and a tap elsewhere on the
// popup closes the open one. All by taps on the stage.
TEST_F(ActionConfirmPopupTest, AnOptionButtonTogglesItsBubbleAndATapElsewhereClosesIt) {
    ActionConfirmPopup& popup = show(std::make_unique<ActionConfirmPopup>(6, 2, std::make_unique<ProbeAction>()));
    ASSERT_EQ(popup.optionBubbles().size(), 2u);
    RowActionBubble& first = *popup.optionBubbles()[0];
    RowActionBubble& second = *popup.optionBubbles()[1];
    auto settle = [&] {
        for (int i = 0; i < 20; ++i) {
            frame();
        }
    };
    tap(*first.anchor()->clip());
    settle();
    EXPECT_TRUE(first.isOpen());
    EXPECT_FALSE(second.isOpen());
    EXPECT_TRUE(probeOf(popup).buttons.empty()) << "a press that toggles a bubble is the bubble's alone";
    tap(*second.anchor()->clip());
    settle();
    EXPECT_TRUE(second.isOpen());
    EXPECT_FALSE(first.isOpen()) << "closed by the other's opening";
    tap(*second.firstOption()->clip()); // an option of the open bubble (the action gives no entries)
    settle();
    EXPECT_TRUE(second.isOpen()) << "a tap on the bubble's option keeps it open";
    const QuadRect body = second.clip()->getStageBounds();
    test::tapStage(touches, (body.left + body.right) * 0.5f, body.top + 3.0f); // its panel, above the options
    settle();
    EXPECT_TRUE(second.isOpen()) << "a tap on the bubble's panel reaches neither its button nor the popup";
    const QuadRect face = popup.confirmButton()->getStageBounds();
    test::tapStage(touches, face.left - 100.0f, (face.top + face.bottom) * 0.5f); // on the popup, beside every button
    settle();
    EXPECT_FALSE(second.isOpen());
    EXPECT_TRUE(popup.isOpenOrIdle());
    popups->closeAll();
    frame();
}

// A bubble's options open the home's two row views of the option's entry: entry 0 for the first option
// button, 1 for the second, taken through the action's selected index unless every entry is a character
// or an item; the row and its item complete each other. The return point and the action hear of it.
TEST_F(ActionConfirmPopupTest, ABubblesOptionsOpenTheRowViewsOfTheOptionsEntry) {
    const auto* knight = DataTables::findInTableAs<CharacterData>(String("knight"), 16, nullptr);
    ASSERT_NE(knight, nullptr);
    const GameData* skin = knight->getDefaultAppearance();
    ASSERT_NE(skin, nullptr);
    using Opened = std::tuple<int, const GameData*, const GameData*>;
    std::vector<Opened> opened;
    setRowViewOpener([&](int kind, const GameData* row, const GameData*, const GameData* linked, int) {
        opened.emplace_back(kind, row, linked);
        return true;
    });
    enum Entries { kCharacterAndItem, kWithCurrency };
    const struct {
        const char* what;
        Entries entries;
        int bubble; // 0: on button -3, 1: on button -4
        bool secondOption;
        int selected; // what the action's selected index answers (-1: the index asked)
        Opened expected;
    } cases[] = {
        {"first bubble, detail of entry 0", kCharacterAndItem, 0, false, 5, {purchase_tips::kDetailView, knight, skin}},
        {"second bubble, preview of entry 1 (an item stands for its row)", kCharacterAndItem, 1, true, 5,
         {purchase_tips::kPreviewView, skin, skin}},
        {"another type maps the index", kWithCurrency, 0, false, 2, {purchase_tips::kDetailView, skin, skin}},
        {"a mapped index without an entry opens nothing", kWithCurrency, 1, false, 7, {-1, nullptr, nullptr}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RewardEntryList list;
        if (c.entries == kWithCurrency) {
            list.add(new RewardEntry(1, 50, nullptr, 0));
        }
        list.add(new RewardEntry(3, 1, const_cast<CharacterData*>(knight), 0));
        list.add(new RewardEntry(4, 1, nullptr, skin->getRowIndex()));
        auto action = std::make_unique<ProbeAction>();
        ProbeAction& probe = *action;
        probe.entries = &list;
        probe.selected = c.selected;
        probe.detailValue = 0;
        ActionConfirmPopup popup(6, 2, std::move(action));
        ASSERT_EQ(popup.optionBubbles().size(), 2u);
        const RowActionBubble& bubble = *popup.optionBubbles()[static_cast<size_t>(c.bubble)];
        GameButton* option = c.secondOption ? bubble.secondOption() : bubble.firstOption();
        ASSERT_NE(option, nullptr);
        opened.clear();
        PopupReturnPoint::clear();
        popup.onActionButton(option, c.secondOption ? row_action_bubble::kSecondOptionId : row_action_bubble::kFirstOptionId);
        if (std::get<0>(c.expected) < 0) {
            EXPECT_TRUE(opened.empty());
            EXPECT_TRUE(probe.details.empty());
        } else {
            EXPECT_EQ(opened, std::vector<Opened>{c.expected});
            EXPECT_EQ(probe.details, std::vector<std::string>{cp::kOptionDetailText});
            EXPECT_EQ(PopupReturnPoint::current().type, 0) << "the action's detail value";
            EXPECT_EQ(PopupReturnPoint::current().row, std::get<1>(c.expected));
        }
        EXPECT_TRUE(probe.buttons.empty()) << "a bubble's press ends there";
    }
    setRowViewOpener(nullptr);
    PopupReturnPoint::clear();
}

// ---- the capacity step's confirm in a running home, by taps ----

class CapacityConfirmTest : public ActionConfirmPopupTest, protected test::OwnHomeModes {
protected:
    static constexpr int32_t kPrice = 30;
    // Runs a home whose player holds `balance` premium currency, the step priced kPrice.
    // Configuration value 6 at 1 (`notice`): the home shows its notice in place of the shop; home model
    // value 5 at 1 (`shopClosed`): the shop is closed.
    HomeMode* runHome(int32_t balance, bool notice = false, bool shopClosed = false) {
        return runOwnHome(
            [notice, shopClosed](HomeSettings& settings, HomeModel& model) {
                // The logic checks the settings' price, the popup shows the model's.
                settings.addConfigValue(ConfirmAction::kCapacityPriceValue, kPrice);
                model.configValues.push_back({ConfirmAction::kCapacityPriceValue, kPrice});
                if (notice) {
                    settings.addConfigValue(6, 1);
                }
                if (shopClosed) {
                    model.configValues.push_back({ConfirmAction::kShopClosedValue, 1});
                }
            },
            nullptr, 2, [balance](PlayerState& player) { player.setPremiumBalance(balance); });
    }
    void TearDown() override {
        leaveOwnHome();
        ActionConfirmPopupTest::TearDown();
    }
    ActionConfirmPopup& showCapacityConfirm() {
        return show(std::make_unique<ActionConfirmPopup>(1, 1, nullptr));
    }
    static size_t pending(const HomeMode& home, int32_t type) {
        size_t n = 0;
        for (const auto& command : home.logic().getCommandManager().getPending()) {
            n += command->getType() == type;
        }
        return n;
    }
};

TEST_F(CapacityConfirmTest, ConfirmingInTheBubbleQueuesTheStepsCommand) {
    HomeMode* home = runHome(100);
    ASSERT_NE(home, nullptr);
    ActionConfirmPopup& popup = showCapacityConfirm();
    // The confirm button is a price tag: its highlights are hidden, its main amount shows the price.
    MovieClip* button = static_cast<GameButton*>(popup.confirmButton())->clip();
    ASSERT_NE(button->getChildByName(price_tag::kSaleLabel), nullptr);
    EXPECT_FALSE(button->getChildByName(price_tag::kSaleLabel)->isVisible()) << "highlights reset";
    MovieClip* price = button->findMovieClip(price_tag::kMainAmount);
    ASSERT_NE(price, nullptr);
    EXPECT_TRUE(price->isVisible());
    TextField* amount = amountField(popup.confirmButton());
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(text(amount->getText()), "30") << "the price on the confirm button";
    tap(*popup.confirmButton());
    auto* bubble = dynamic_cast<ConfirmStepBubble*>(popups->transientPopup());
    ASSERT_NE(bubble, nullptr) << "the confirm asks again";
    EXPECT_EQ(pending(*home, BuyCapacityCommand::kType), 0u);
    ASSERT_NE(bubble->button(), nullptr);
    ASSERT_NE(amountField(bubble->button()), nullptr);
    EXPECT_EQ(text(amountField(bubble->button())->getText()), "30");
    tap(*bubble->button());
    EXPECT_EQ(pending(*home, BuyCapacityCommand::kType), 1u);
    EXPECT_FALSE(confirmPopupOpen()) << "a done confirm closes the popup";
}

TEST_F(CapacityConfirmTest, ClosingThePopupQueuesNothing) {
    HomeMode* home = runHome(100);
    ASSERT_NE(home, nullptr);
    const size_t before = home->pendingCount();
    ActionConfirmPopup& popup = showCapacityConfirm();
    ASSERT_NE(popup.closeButton(), nullptr);
    tap(*popup.confirmButton()); // the bubble opens, and is left
    tap(*popup.closeButton());
    for (int i = 0; i < 10; ++i) {
        frame();
    }
    EXPECT_EQ(popups->findPopupByType(ActionConfirmPopup::kKind), nullptr);
    EXPECT_EQ(home->pendingCount(), before);
}

TEST_F(CapacityConfirmTest, RefusalsShowTheirFloatingTexts) {
    // Not enough currency: the text, the shop's turn, and the popup closes; nothing is queued.
    const test::InstalledTexts texts(refusalTexts());
    HomeMode* home = runHome(10);
    ASSERT_NE(home, nullptr);
    const size_t before = home->pendingCount();
    ActionConfirmPopup& popup = showCapacityConfirm();
    tap(*popup.confirmButton());
    auto* bubble = dynamic_cast<ConfirmStepBubble*>(popups->transientPopup());
    ASSERT_NE(bubble, nullptr);
    tap(*bubble->button());
    EXPECT_TRUE(floats(ConfirmAction::kNotEnoughKey));
    EXPECT_FALSE(confirmPopupOpen());
    EXPECT_EQ(home->pendingCount(), before);
}

// Not enough currency: in place of the shop, the shop-closed text (home model value 5) or the home's
// notice (configuration value 6) floats beside the lacking-currency text; the popup closes either way.
TEST_F(CapacityConfirmTest, ShortOfCurrencyTheShopsTurnCanBeItsClosedTextOrTheHomesNotice) {
    const struct {
        bool notice, shopClosed;
        bool closedText, noticeText;
    } cases[] = {{false, false, false, false}, {true, false, false, true}, {false, true, true, false}, {true, true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "notice " << c.notice << ", shop closed " << c.shopClosed);
        const test::InstalledTexts texts(refusalTexts());
        HomeMode* home = runHome(10, c.notice, c.shopClosed);
        ASSERT_NE(home, nullptr);
        ActionConfirmPopup& popup = show(std::make_unique<ActionConfirmPopup>(1, 1, nullptr));
        popup.runConfirmStep();
        EXPECT_TRUE(floats(ConfirmAction::kNotEnoughKey));
        EXPECT_EQ(floats(ConfirmAction::kShopClosedKey), c.closedText);
        EXPECT_EQ(floats(ConfirmAction::kConfigNoticeKey), c.noticeText);
        EXPECT_FALSE(confirmPopupOpen());
        TearDown();
        SetUp();
    }
}

// The check passes but the home, loading again, refuses the command: the refusal floats and the popup
// stays, with nothing queued.
TEST_F(CapacityConfirmTest, ACommandTheHomeRefusesLeavesThePopupOpenWithItsText) {
    HomeMode* home = runHome(100);
    ASSERT_NE(home, nullptr);
    const String key = String::format(ConfirmAction::kRefusalKeyFormat, ConfirmAction::kNoModel);
    const test::InstalledTexts texts({{key.c_str(), String("refused")}});
    ActionConfirmPopup& popup = showCapacityConfirm();
    home->enter();
    ASSERT_FALSE(home->isReady());
    ASSERT_EQ(ConfirmAction::checkCapacityPurchase(), ConfirmAction::kBuyable);
    popup.runConfirmStep();
    EXPECT_TRUE(floats(key.c_str()));
    EXPECT_TRUE(confirmPopupOpen());
    EXPECT_EQ(pending(*home, BuyCapacityCommand::kType), 0u);
}

TEST_F(ActionConfirmPopupTest, WithoutAHomeTheConfirmIsRefusedAndThePopupStays) {
    const String key = String::format(ConfirmAction::kRefusalKeyFormat, ConfirmAction::kNoModel);
    const test::InstalledTexts texts({{key.c_str(), String("refused")}});
    ActionConfirmPopup& popup = show(std::make_unique<ActionConfirmPopup>(1, 1, nullptr));
    popup.runConfirmStep();
    EXPECT_TRUE(floats(key.c_str()));
    EXPECT_TRUE(popup.isOpenOrIdle());
    popups->closeAll();
    frame();
}

// A bundle's confirm opens the offer by its index in the home's offer list; a refused one shows the
// refusal's text and leaves the popup open, queueing nothing.
TEST_F(CapacityConfirmTest, ABundlesConfirmOpensTheOfferByItsIndexOrShowsItsRefusal) {
    HomeMode* home = runOwnHome([](HomeSettings& settings, HomeModel&) {
        for (int32_t id : {5, 6}) {
            auto offer = std::make_unique<RewardBundle>();
            offer->id = id;
            offer->flag = id == 6; // the second is claimed already
            offer->rewards.add(new RewardEntry(6, 20, nullptr, 0));
            settings.bundles.push_back(std::move(offer));
        }
    });
    ASSERT_NE(home, nullptr);
    const std::vector<std::unique_ptr<RewardBundle>>& offers = home->context()->getLinkedContext()->bundles;
    ASSERT_EQ(offers.size(), 2u);
    const struct {
        size_t offer;
        bool done;
    } cases[] = {{1, false}, {0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offer);
        popups->closeAll();
        frame();
        const size_t before = pending(*home, OpenOfferCommand::kType);
        ActionConfirmPopup& popup = show(std::make_unique<ActionConfirmPopup>(
            BundleAction::kLayout, 1, std::make_unique<BundleAction>(*offers[c.offer], 1)));
        EXPECT_EQ(text(popup.getExportName()), "confirm_bundle_offer");
        popup.runConfirmStep();
        EXPECT_EQ(confirmPopupOpen(), !c.done);
        EXPECT_EQ(pending(*home, OpenOfferCommand::kType), before + (c.done ? 1 : 0));
        if (!c.done) {
            const String key = String::format(BundleAction::kRefusalKeyFormat, 3);
            EXPECT_NE(popups->findFloatingTextSlot(localizedTextOr(key.c_str(), key.c_str())), nullptr) << "claimed";
        }
    }
    std::vector<int32_t> indices;
    for (const auto& command : home->logic().getCommandManager().getPending()) {
        if (command->getType() == OpenOfferCommand::kType) {
            indices.push_back(static_cast<const FieldCommand&>(*command).getInt(0));
        }
    }
    EXPECT_EQ(indices, std::vector<int32_t>{0});
}


// Through the stage of a running home: a bundle holding a character and its item shows its option button;
// a tap opens the button's bubble, a tap on the bubble's first option opens the home's detail view of the
// character, and the confirm, asked again, queues the bundle's command.
TEST_F(CapacityConfirmTest, ABundlesOptionBubbleOpensTheCharactersViewAndTheConfirmStillQueuesTheOffer) {
    const auto* knight = DataTables::findInTableAs<CharacterData>(String("knight"), 16, nullptr);
    ASSERT_NE(knight, nullptr);
    const GameData* skin = knight->getDefaultAppearance();
    ASSERT_NE(skin, nullptr);
    HomeMode* home = runOwnHome([&](HomeSettings& settings, HomeModel&) {
        auto offer = std::make_unique<RewardBundle>();
        offer->id = 5;
        offer->rewards.add(new RewardEntry(3, 1, const_cast<CharacterData*>(knight), 0));
        offer->rewards.add(new RewardEntry(4, 1, nullptr, skin->getRowIndex()));
        settings.bundles.push_back(std::move(offer));
    });
    ASSERT_NE(home, nullptr);
    using Opened = std::tuple<int, const GameData*, const GameData*>;
    std::vector<Opened> opened;
    setRowViewOpener([&](int kind, const GameData* row, const GameData*, const GameData* linked, int) {
        opened.emplace_back(kind, row, linked);
        return true;
    });
    const RewardBundle& offer = *home->context()->getLinkedContext()->bundles[0];
    ActionConfirmPopup& popup = show(std::make_unique<ActionConfirmPopup>(
        BundleAction::kLayout, 2, std::make_unique<BundleAction>(offer, 1)));
    ASSERT_EQ(popup.optionBubbles().size(), 1u);
    RowActionBubble& bubble = *popup.optionBubbles()[0];
    ASSERT_TRUE(bubble.anchor()->isVisible()) << "the bundle holds a character: its option shows";
    tap(*bubble.anchor()->clip());
    for (int i = 0; i < 20; ++i) {
        frame();
    }
    ASSERT_TRUE(bubble.isOpen());
    tap(*bubble.firstOption()->clip());
    EXPECT_EQ(opened, (std::vector<Opened>{{purchase_tips::kDetailView, knight, skin}}));
    EXPECT_TRUE(confirmPopupOpen()) << "a look at the character leaves the confirm open";
    EXPECT_EQ(pending(*home, OpenOfferCommand::kType), 0u);

    tap(*popup.confirmButton());
    auto* ask = dynamic_cast<ConfirmStepBubble*>(popups->transientPopup());
    ASSERT_NE(ask, nullptr);
    tap(*ask->button());
    EXPECT_EQ(pending(*home, OpenOfferCommand::kType), 1u);
    EXPECT_FALSE(confirmPopupOpen());
    setRowViewOpener(nullptr);
}

} // namespace
} // namespace ql
