// The back key: an open popup takes it before the modes do (kinds 0 and 92 wherever they sit in the
// stack, else the top popup when it has a way back), and the key is always taken.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/GameInstance.h"
#include "ui/Button.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"

namespace ql {
namespace {

struct BackKeyPopupCase {
    int kind;
    bool closeButton;
};

TEST(BackKeyTest, TheKeyClosesThePopupThatTakesIt) {
    struct Case {
        std::vector<BackKeyPopupCase> stack; // bottom first
        int closed;                          // index of the popup the key closes, -1 for none
    };
    const Case cases[] = {
        {{{18, true}}, 0},                       // the top popup's close button
        {{{18, false}}, -1},                     // no way back: the popup stays
        {{{18, true}, {40, true}}, 1},           // only the top one
        {{{0, true}, {40, true}}, 0},            // kind 0 first, though it is below
        {{{92, true}, {40, true}}, 0},           // kind 92 next
        {{{92, true}, {0, true}, {40, true}}, 1}, // kind 0 before kind 92
        {{{40, true}, {18, false}}, -1},         // the top one takes no key: nothing below is pressed
        {{}, -1},
    };
    for (size_t c = 0; c < std::size(cases); ++c) {
        GameInstance game;
        game.start(nullptr);
        int quitQuestions = 0;
        game.setPopupRequest([&](int) { ++quitQuestions; });
        PopupManager* popups = PopupManager::findInstance();
        if (popups == nullptr) {
            PopupManager::createInstance();
            popups = PopupManager::findInstance();
        }
        ASSERT_NE(popups, nullptr);
        popups->closeAll();
        popups->update(1.0f);
        std::vector<Popup*> shown;
        for (const BackKeyPopupCase& open : cases[c].stack) {
            auto popup = std::make_unique<Popup>(open.kind);
            if (open.closeButton) {
                popup->addCloseButton(std::make_unique<Button>());
            }
            shown.push_back(popup.get());
            ASSERT_TRUE(popups->showPopup(std::move(popup))) << c;
        }
        EXPECT_TRUE(game.onBackKey()) << c;
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i]->isClosed() || shown[i]->isClosing(), static_cast<int>(i) == cases[c].closed)
                << "case " << c << " popup " << i;
        }
        EXPECT_EQ(quitQuestions, 0) << c; // not in a ready home: no quit question
        popups->closeAll();
        popups->update(1.0f);
    }
}

} // namespace
} // namespace ql
