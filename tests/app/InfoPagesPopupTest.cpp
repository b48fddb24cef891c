// The home's info pages: stepping round the four pages, the help page for the popup's help text and the
// tip beside the tip button.
#include "app/InfoPagesPopup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AccountInfo.h"
#include "app/GameInstance.h"
#include "OpenedPages.h"
#include "data/SelectedGameData.h"
#include "ui/DisplayObject.h"
#include "ui/PopupManager.h"
#include "ui/TextBubble.h"
#include "ui/TextField.h"
#include "ui/TransientPopup.h"

namespace ql {
namespace {

// A started game whose opened links are recorded, with a popup manager for the tip.
struct InfoPagesGame {
    InfoPagesGame() : selectedBefore(getSelectedGameData()) {
        setSelectedGameData(nullptr); // the help link is the one a case sets, not a data row's
        game.setLinkHandler([this](const String& url, const String&) { links.push_back(url.c_str()); });
        game.start(nullptr);
        if (PopupManager::findInstance() == nullptr) {
            PopupManager::createInstance();
        }
        info = AccountInfo::get();
        pages = std::make_unique<test::OpenedPages>();
    }
    ~InfoPagesGame() { setSelectedGameData(selectedBefore); }
    const GameData* selectedBefore;
    GameInstance game;
    AccountInfo* info = nullptr;
    std::vector<std::string> links;          // opened outside the game
    std::unique_ptr<test::OpenedPages> pages; // opened in the game's web page
};

int visiblePage(const InfoPagesPopup& popup) {
    int shown = -1;
    for (int i = 0; i < InfoPagesPopup::kPageCount; ++i) {
        if (popup.pageView(i)->isVisible()) {
            if (shown != -1) {
                return -2; // two pages at once
            }
            shown = i;
        }
    }
    return shown;
}

TEST(InfoPagesPopupTest, ThePageButtonsStepRoundTheFourPagesShowingOnlyTheCurrentOne) {
    struct Case {
        std::vector<int> presses;
        int page;
    };
    using P = InfoPagesPopup;
    const Case cases[] = {
        {{}, 0},
        {{P::kPreviousButton}, 3}, // back from the first page: the last
        {{P::kNextButton, P::kNextButton, P::kNextButton}, 3},
        {{P::kNextButton, P::kNextButton, P::kNextButton, P::kNextButton}, 0}, // on from the last: the first
        {{P::kPreviousButton, P::kPreviousButton, P::kNextButton}, 3},
        {{P::kNextButton, P::kPreviousButton, P::kPreviousButton, P::kPreviousButton, P::kPreviousButton}, 1},
    };
    for (const Case& c : cases) {
        InfoPagesPopup popup{String("help")};
        for (int id : c.presses) {
            ASSERT_TRUE(popup.press(id));
        }
        EXPECT_EQ(popup.page(), c.page) << c.presses.size();
        EXPECT_EQ(visiblePage(popup), c.page) << c.presses.size();
    }
    // Steps of any size wrap the same way, never below 0.
    EXPECT_EQ(InfoPagesPopup::stepPage(0, -5), 3);
    EXPECT_EQ(InfoPagesPopup::stepPage(2, 7), 1);
}

TEST(InfoPagesPopupTest, TheHelpButtonOpensTheHelpPageForItsTextAndNothingWithoutOne) {
    struct Case {
        const char* helpText;
        const char* linkTemplate;
        std::vector<std::string> links;
        int asked;
        bool opened;
    };
    const Case cases[] = {
        {"rules", "https://help.example/{mode}?q={param}", {"https://help.example/{mode}?q=rules"}, 1, true},
        {"", "https://help.example/{mode}?q={param}", {}, 0, false}, // no help text: nothing asked
        {"rules", "", {}, 1, false},                                 // no help link: asked, nothing opens
    };
    for (const Case& c : cases) {
        InfoPagesGame g;
        ASSERT_NE(g.info, nullptr);
        g.info->settings.helpLinkTemplate = String(c.linkTemplate);
        InfoPagesPopup popup{String(c.helpText)};
        ASSERT_TRUE(popup.press(InfoPagesPopup::kHelpButton));
        EXPECT_EQ(g.pages->urls, c.links) << c.helpText << " " << c.linkTemplate;
        EXPECT_TRUE(g.links.empty());
        EXPECT_EQ(popup.helpRequests(), c.asked);
        EXPECT_EQ(popup.helpOpened(), c.opened);
        EXPECT_EQ(popup.page(), 0); // the page stays
    }
}

TEST(InfoPagesPopupTest, TheTipShowsBesideItsButtonOnceHoweverOftenItIsTapped) {
    InfoPagesGame g;
    InfoPagesPopup popup{String("help")};
    ASSERT_TRUE(popup.press(InfoPagesPopup::kTipButton));
    TransientPopup* tip = popup.lastTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(PopupManager::findInstance()->transientPopup(), tip);
    EXPECT_EQ(tip->getId(), InfoPagesPopup::kTipBubbleId);
    EXPECT_EQ(tip->getShowFlags(), InfoPagesPopup::kTipShowFlags);
    auto* bubble = dynamic_cast<TextBubble*>(tip);
    ASSERT_NE(bubble, nullptr);
    ASSERT_NE(bubble->textField(), nullptr);
    EXPECT_FALSE(bubble->textField()->getText().isEmpty());
    // The same button again keeps the tip shown as it is: no second one is made.
    ASSERT_TRUE(popup.press(InfoPagesPopup::kTipButton));
    EXPECT_EQ(popup.lastTip(), tip);
    EXPECT_EQ(PopupManager::findInstance()->transientPopup(), tip);
    EXPECT_FALSE(tip->isClosing());
}

} // namespace
} // namespace ql
