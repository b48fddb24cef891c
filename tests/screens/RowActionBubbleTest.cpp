// The row action bubble on the sample bubble clip: its parts, its open and close animations, the routing
// of a card popup's presses and touch releases, and what its deletion takes away.
#include "screens/rewards/RowActionBubble.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "../home/HomeDataFixture.h"
#include "KeyTexts.h"
#include "TestPopupManager.h"
#include "TestSupport.h"
#include "files/VirtualFileSystem.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table29Data.h"
#include "render/BatchRenderer.h"
#include "screens/rewards/PurchaseTips.h"
#include "render/device/null/NullContext.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipInit.h"
#include "ui/ClipWidget.h"
#include "ui/MovieClip.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/TextField.h"
#include "ui/TouchDispatcher.h"

namespace ql {
namespace {

namespace rab = row_action_bubble;

// A card popup as the card popups of the home route to their bubbles: presses first to the bubbles, then
// to the popup; touch releases to every bubble, then to the panel.
class CardsPopup : public Popup {
public:
    CardsPopup() : Popup(7) {}
    void onButtonPressed(Button& button) override {
        if (!routeBubbleButton(bubbles, button, rab::kRewardPairSource)) {
            ++othersPressed;
            Popup::onButtonPressed(button);
        }
    }
    bool onTouchEnd(const TouchEvent& event) override {
        routeBubbleTouchEnd(bubbles, event);
        return Popup::onTouchEnd(event);
    }
    std::vector<std::unique_ptr<RowActionBubble>> bubbles;
    int othersPressed = 0;
};

std::unique_ptr<GameButton> makeCard(float x) {
    auto face = std::make_unique<Shape>();
    ShapeItem item;
    item.rect = {-40, -20, 40, 20};
    face->setItems({item});
    auto card = std::make_unique<GameButton>();
    card->setup(std::move(face));
    card->setPosition(x, 200);
    return card;
}

class RowActionBubbleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home_fixture::ensureSampleData(test::sourceDir()));
        VirtualFileSystem::instance()->setPrimary(test::sourceDir() + "/content");
        registerClipFileKind();
        texts = std::make_unique<test::InstalledTexts>(std::map<std::string, String>{
            {rab::kTitleKey, String("Take a look")},
            {rab::kFirstOptionKey, String("Details")},
            {rab::kSecondOptionKey, String("Try it")}});
        setMainStage(&stage);
        stage.setViewport(800, 400);
        touches.addReceiver(&stage);
        test::testPopupManager();
        popup = new CardsPopup();
        popup->setHitRect({0, 0, 800, 400}); // the popup's face: a tap anywhere on it ends on the popup
        popup->setInteractive(true);
        stage.root().addChild(popup);
        for (float x : {150.0f, 450.0f}) {
            cards.push_back(makeCard(x));
            popup->addChild(cards.back().get());
            popup->bubbles.push_back(std::make_unique<RowActionBubble>(*popup, *cards.back()));
        }
        frame(0.0f);
    }
    void TearDown() override {
        setRowViewOpener(nullptr);
        if (popup != nullptr) {
            popup->bubbles.clear();
            popup->removeAllChildren();
        }
        stage.root().removeAllChildren();
        delete popup;
        cards.clear();
        touches.removeReceiver(&stage);
        PopupManager::destroyInstance();
        setMainStage(nullptr);
        texts.reset();
    }
    void frame(float dt) {
        renderer.beginFrame(800, 400);
        stage.drawFrame(renderer, 800, 400, dt);
        renderer.endFrame();
    }
    // Enough frames for any of the bubble's animations to end.
    void settle() {
        for (int i = 0; i < 10; ++i) {
            frame(1.0f / 24.0f);
        }
    }
    void tap(float x, float y) {
        touches.touchBegan(1, x, y);
        touches.touchEnded(1, x, y);
    }
    RowActionBubble& bubble(int i) { return *popup->bubbles[static_cast<size_t>(i)]; }

    std::shared_ptr<ql3dContext> device = createNullContext();
    BatchRenderer renderer{device};
    Stage stage;
    TouchDispatcher touches;
    std::unique_ptr<test::InstalledTexts> texts;
    CardsPopup* popup = nullptr;
    std::vector<std::unique_ptr<GameButton>> cards;
};

// A new bubble stands closed on its card: behind the card's face, 30 above its origin; its options are
// the owner's buttons with their ids and texts, and take no touches until it opens.
TEST_F(RowActionBubbleTest, ANewBubbleStandsClosedBehindItsCard) {
    RowActionBubble& b = bubble(0);
    ASSERT_NE(b.clip(), nullptr);
    EXPECT_TRUE(b.ownsClip());
    ASSERT_NE(b.clip()->getParent(), nullptr);
    EXPECT_EQ(cards[0]->getChildAt(0), b.clip()->getParent()) << "behind the card's face";
    EXPECT_FLOAT_EQ(b.clip()->getX(), 0.0f);
    EXPECT_FLOAT_EQ(b.clip()->getY(), -30.0f);
    EXPECT_EQ(b.clip()->getCurrentFrame(), b.clip()->getFrameCount() - 1);
    EXPECT_FALSE(b.isOpen());
    EXPECT_TRUE(b.clip()->isInteractive());
    ASSERT_NE(b.content(), nullptr);
    EXPECT_FALSE(b.content()->isInteractive());
    EXPECT_EQ(b.content()->getParent(), b.clip());
    EXPECT_EQ(b.tag, 0);
    EXPECT_EQ(b.row, nullptr);
    TextField* title = b.content()->getClip()->findTextField(rab::kTitleField);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title->getText().c_str(), "Take a look");
    const std::vector<std::tuple<GameButton*, int, const char*>> options = {
        {b.firstOption(), rab::kFirstOptionId, "Details"}, {b.secondOption(), rab::kSecondOptionId, "Try it"}};
    for (const auto& [option, id, label] : options) {
        ASSERT_NE(option, nullptr) << id;
        EXPECT_EQ(option->getListener(), popup) << id;
        EXPECT_STREQ(option->caption().c_str(), label) << id;
        int registered = 0;
        for (const auto& action : popup->buttonActions()) {
            registered += action->button == option && action->id == id ? 1 : 0;
        }
        EXPECT_EQ(registered, 1) << id;
    }
}

// Opening plays from the open-start label and stops on the open-end label, the options taking touches
// from the start.
TEST_F(RowActionBubbleTest, OpeningPlaysTheRangeBetweenItsLabels) {
    RowActionBubble& b = bubble(0);
    const int openStart = b.clip()->getFrameIndexByLabel(rab::kOpenStartLabel);
    const int openEnd = b.clip()->getFrameIndexByLabel(rab::kOpenEndLabel);
    ASSERT_LT(openStart, openEnd);
    b.open();
    EXPECT_EQ(b.clip()->getCurrentFrame(), openStart);
    EXPECT_TRUE(b.content()->isInteractive());
    settle();
    EXPECT_TRUE(b.isOpen());
    EXPECT_EQ(b.clip()->getCurrentFrame(), openEnd);
}

// Closed -> opening -> open -> closing -> closed; a press on the card while an animation runs does
// nothing, and opening one bubble closes the open one.
TEST_F(RowActionBubbleTest, TheCardOpensAndClosesItsBubbleAndOnlyOneStaysOpen) {
    RowActionBubble& first = bubble(0);
    RowActionBubble& second = bubble(1);
    const int openEnd = first.clip()->getFrameIndexByLabel(rab::kOpenEndLabel);
    const int last = first.clip()->getFrameCount() - 1;
    popup->onButtonPressed(*cards[0]);
    frame(1.0f / 24.0f);
    ASSERT_FALSE(first.isOpen());
    const int opening = first.clip()->getCurrentFrame();
    EXPECT_NE(opening, last);
    popup->onButtonPressed(*cards[0]); // still opening: ignored
    frame(1.0f / 24.0f);
    EXPECT_GT(first.clip()->getCurrentFrame(), opening);
    settle();
    EXPECT_TRUE(first.isOpen());
    EXPECT_EQ(first.clip()->getCurrentFrame(), openEnd);
    EXPECT_TRUE(first.content()->isInteractive());

    popup->onButtonPressed(*cards[1]);
    settle();
    EXPECT_TRUE(second.isOpen());
    EXPECT_FALSE(first.isOpen());
    EXPECT_EQ(first.clip()->getCurrentFrame(), last) << "closed by the other's opening";
    EXPECT_FALSE(first.content()->isInteractive());

    popup->onButtonPressed(*cards[1]);
    settle();
    EXPECT_EQ(second.clip()->getCurrentFrame(), last);
    EXPECT_EQ(popup->othersPressed, 0);
}

// The options open the home's detail view (kind 6) and preview (kind 7) of the row with its linked row;
// without a row, or for a button of no bubble, nothing of the bubbles runs.
TEST_F(RowActionBubbleTest, TheOptionsOpenTheRowsTwoViews) {
    const auto* knight = DataTables::findInTableAs<CharacterData>(String("knight"), 16, nullptr);
    ASSERT_NE(knight, nullptr);
    ASSERT_NE(knight->getDefaultAppearance(), nullptr);
    using Opened = std::tuple<int, const GameData*, const GameData*>;
    std::vector<Opened> opened;
    setRowViewOpener([&](int kind, const GameData* row, const GameData*, const GameData* linked, int) {
        opened.emplace_back(kind, row, linked);
        return true;
    });
    popup->onButtonPressed(*bubble(1).firstOption());
    EXPECT_TRUE(opened.empty()) << "no row yet";
    bubble(1).row = knight;
    popup->onButtonPressed(*bubble(1).firstOption());
    popup->onButtonPressed(*bubble(1).secondOption());
    const std::vector<Opened> expected = {Opened{purchase_tips::kDetailView, knight, knight->getDefaultAppearance()},
                                          Opened{purchase_tips::kPreviewView, knight, knight->getDefaultAppearance()}};
    EXPECT_EQ(opened, expected);
    EXPECT_EQ(popup->othersPressed, 0);
    GameButton stranger;
    popup->onButtonPressed(stranger);
    EXPECT_EQ(popup->othersPressed, 1);
}

// A touch released inside the open bubble leaves it open, one released elsewhere closes it.
TEST_F(RowActionBubbleTest, ATapBesideTheOpenBubbleClosesIt) {
    RowActionBubble& b = bubble(0);
    popup->onButtonPressed(*cards[0]);
    settle();
    ASSERT_TRUE(b.isOpen());
    const QuadRect box = b.clip()->getStageBounds();
    tap((box.left + box.right) / 2, box.top + 2);
    settle();
    EXPECT_TRUE(b.isOpen()) << "released inside its clip";
    tap(700, 20);
    settle();
    EXPECT_FALSE(b.isOpen());
    EXPECT_EQ(b.clip()->getCurrentFrame(), b.clip()->getFrameCount() - 1);
}

// Deleting a bubble takes its clip off the card and its options from the owner; a clip the creator placed
// stays the creator's, without the bubble's parts.
TEST_F(RowActionBubbleTest, DeletionTakesTheBubblesPartsAway) {
    const int before = static_cast<int>(popup->buttonActions().size());
    const DisplayObject* holder = bubble(0).clip()->getParent();
    EXPECT_EQ(cards[0]->getNumChildren(), 2);
    popup->bubbles[0].reset();
    EXPECT_EQ(cards[0]->getNumChildren(), 1);
    EXPECT_NE(cards[0]->getChildAt(0), holder) << "the bubble's holder went with its clip";
    EXPECT_EQ(static_cast<int>(popup->buttonActions().size()), before - 2);

    std::unique_ptr<MovieClip> own = loadClipInitNamed(String(rab::kClipFile), String(rab::kExport));
    ASSERT_NE(own, nullptr);
    auto placed = std::make_unique<RowActionBubble>(*popup, *cards[0], own.get());
    EXPECT_FALSE(placed->ownsClip());
    EXPECT_EQ(own->getParent(), nullptr) << "the creator places it";
    EXPECT_EQ(static_cast<int>(popup->buttonActions().size()), before);
    placed.reset();
    EXPECT_EQ(own->getChildByName(rab::kContentChild), nullptr);
    EXPECT_EQ(static_cast<int>(popup->buttonActions().size()), before - 2);
}


// A bubble may outlive what it stands on: its owner popup, its card, or the clip its creator placed. Each
// order leaves the bubble's deletion safe and the survivors without its parts.
TEST_F(RowActionBubbleTest, ABubbleOutlivingItsOwnerItsCardOrItsClipIsDeletedSafely) {
    enum class First { Owner, Card, CreatorsClip };
    for (const First first : {First::Owner, First::Card, First::CreatorsClip}) {
        SCOPED_TRACE(static_cast<int>(first));
        std::unique_ptr<MovieClip> own;
        std::unique_ptr<RowActionBubble> b;
        if (first == First::CreatorsClip) {
            own = loadClipInitNamed(String(rab::kClipFile), String(rab::kExport));
            ASSERT_NE(own, nullptr);
            b = std::make_unique<RowActionBubble>(*popup, *cards[0], own.get());
        } else {
            b = std::move(popup->bubbles[0]);
        }
        const int actions = static_cast<int>(popup->buttonActions().size());
        switch (first) {
        case First::Owner:
            popup->bubbles.clear();
            delete popup;
            popup = nullptr;
            EXPECT_EQ(b->owner(), nullptr);
            EXPECT_NE(b->firstOption(), nullptr) << "the options live in the bubble's own clip";
            break;
        case First::Card:
            cards[0].reset();
            EXPECT_EQ(b->anchor(), nullptr);
            ASSERT_NE(b->clip(), nullptr);
            ASSERT_NE(b->clip()->getParent(), nullptr);
            EXPECT_EQ(b->clip()->getParent()->getParent(), nullptr) << "the card let go of the bubble";
            break;
        case First::CreatorsClip:
            own.reset();
            EXPECT_EQ(b->clip(), nullptr);
            EXPECT_EQ(b->firstOption(), nullptr);
            EXPECT_FALSE(b->isOpen());
            b->toggle();
            break;
        }
        b.reset();
        if (popup != nullptr) {
            EXPECT_EQ(static_cast<int>(popup->buttonActions().size()), actions - 2) << "the owner forgot the options";
        }
        // A fresh fixture for the next order.
        TearDown();
        SetUp();
    }
}

} // namespace
} // namespace ql
