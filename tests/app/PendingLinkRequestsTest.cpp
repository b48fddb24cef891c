// Game links: what a link parks, and what the home does with it.
#include "app/PendingLinkRequests.h"
#include "app/PlayerTagEntryPopup.h"
#include "ui/InputField.h"
#include "app/QLIDManager.h"

#include <gtest/gtest.h>

#include "app/HomeUiContext.h"

#include <string>
#include <vector>

#include "app/GameInstance.h"
#include "app/ListUpdateState.h"
#include "app/WebContentPopup.h"
#include "ui/Button.h"
#include "ui/ConnectionPopup.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"
#include "ui/PopupManager.h"
#include "TestPopupManager.h"
#include "AppFixtures.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "net/CatalogueMessage.h"

namespace ql {
namespace {

struct Links {
    Links() { requests().clearAll(); requests().handled.clear(); }
    ~Links() { requests().clearAll(); requests().handled.clear(); ListUpdateState::instance().reset(); }
    static PendingLinkRequests& requests() { return PendingLinkRequests::instance(); }
};

TEST(PendingLinkRequestsTest, OnlyTheGamesLinksWithAKnownActionAndItsParametersAreParked) {
    struct Case {
        const char* link;
        bool parked;
    };
    const std::string tooLong = "qlgame://banner?text=" + std::string(3000, 'x');
    const Case cases[] = {
        {"qlgame://redeem?code=SPRING%2024", true},
        {"qlgame://redeem", false},                // no code
        {"qlgame://tag?id=%23PY28", true},
        {"qlgame://watch?key=8778&text=12&value=2", true},
        {"qlgame://watch?key=8778", false},        // no text
        {"qlgame://help", true},
        {"qlgame://account", true},
        {"qlgame://account?view=link%20devices", true},
        {"qlgame://fly?to=moon", false},           // unknown action
        {"https://example.com/redeem?code=X", false}, // another scheme
        {"qlgame://page?text=%00hidden", false},   // an escaped zero ends the value: an empty text
        {"qlgame://redeem?code=", false},          // an empty code
        {tooLong.c_str(), false},
    };
    for (const Case& c : cases) {
        Links links;
        EXPECT_EQ(PendingLinkRequests::instance().parkLink(String(c.link), false), c.parked) << c.link;
    }
    Links links;
    ASSERT_TRUE(links.requests().parkLink(String("qlgame://redeem?code=SPRING%2024&row=Gems&value=5"), true));
    EXPECT_STREQ(links.requests().redeemCode.c_str(), "SPRING 24");
    EXPECT_TRUE(links.requests().redeemFlag);
    EXPECT_STREQ(links.requests().redeemRowName.c_str(), "Gems");
    EXPECT_EQ(links.requests().redeemValue, 5);
    EXPECT_TRUE(links.requests().linkFromNotification);
}


// Screens other than 8, 9 and 12 are the home's own: its opener gets the number, the link's text and the
// entering flag once the player can reach them; without an opener (or before stage 2) the target is
// dropped. Either way the target is cleared.
TEST(PendingLinkRequestsTest, OtherScreenNumbersGoToTheHomesScreenOpener) {
    test::testPopupManager();
    struct Case {
        const char* link;
        bool opener;
        int32_t stage;
        const char* heard; // what the opener heard, or "" for nothing
    };
    const Case cases[] = {
        {"qlgame://screen?id=3&text=shop%20front", true, 2, "3 shop front entering=0"},
        {"qlgame://screen?id=14", true, 5, "14  entering=0"},
        {"qlgame://screen?id=3&text=x", false, 2, ""},
        {"qlgame://screen?id=3&text=x", true, 1, ""},   // not reachable yet
        {"qlgame://screen?id=9&name=nothing", true, 2, ""}, // an item screen, not the opener's
    };
    for (const Case& c : cases) {
        Links links;
        PendingLinkRequests& r = links.requests();
        std::string heard;
        if (c.opener) {
            r.homeScreenOpener = [&heard](int32_t screen, const String& text, bool entering) {
                heard = std::to_string(screen) + " " + text.c_str() + " entering=" + (entering ? "1" : "0");
            };
        }
        ASSERT_TRUE(r.parkLink(String(c.link), false)) << c.link;
        r.processPendingRequests(true, c.stage); // entering: screen targets wait
        EXPECT_TRUE(heard.empty()) << c.link;
        r.processPendingRequests(false, c.stage);
        EXPECT_EQ(heard, c.heard) << c.link;
        EXPECT_EQ(r.targetScreen, -1) << c.link;
        EXPECT_TRUE(r.targetText.isEmpty()) << c.link;
        r.homeScreenOpener = nullptr;
    }
}
TEST(PendingLinkRequestsTest, TheHomeCarriesOutWhatIsParkedAndClearsIt) {
    GameInstance game;
    std::vector<std::string> opened;
    game.setLinkHandler([&](const String& url, const String&) { opened.push_back(url.c_str()); });
    game.start(nullptr);
    test::testPopupManager(); // the popups of the home that carries the requests out
    Links links;
    PendingLinkRequests& r = links.requests();
    ASSERT_TRUE(r.parkLink(String("qlgame://watch?key=8778&text=12&value=2"), false));
    r.processPendingRequests(true, 2);
    EXPECT_TRUE(ListUpdateState::instance().active);
    EXPECT_EQ(ListUpdateState::instance().currentEntryId, 12);
    // A screen target waits for the first frame after entering, and is dropped while unreachable.
    ASSERT_TRUE(r.parkLink(String("qlgame://screen?id=8&name=Hero"), false));
    r.processPendingRequests(true, 1);
    EXPECT_EQ(r.targetScreen, 8);
    r.processPendingRequests(false, 1);
    EXPECT_EQ(r.targetScreen, -1);
    EXPECT_EQ(r.handled.back(), String("screen dropped"));
    // A page of mode 1 goes through the link handler, which opens only https.
    ASSERT_TRUE(r.parkLink(String("qlgame://page?text=https%3A%2F%2Fexample.com%2Fnews&mode=1"), false));
    r.processPendingRequests(false, 2);
    ASSERT_TRUE(r.parkLink(String("qlgame://page?text=file%3A%2F%2F%2Fetc%2Fpasswd&mode=1"), false));
    r.processPendingRequests(false, 2);
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/news"});
    // A banner waits while one is up.
    ASSERT_TRUE(r.parkLink(String("qlgame://banner?text=Sale"), false));
    r.processPendingRequests(false, 2);
    ASSERT_TRUE(r.parkLink(String("qlgame://banner?text=Second"), false));
    r.processPendingRequests(false, 2);
    EXPECT_STREQ(r.bannerText.c_str(), "Second");
    EXPECT_NE(PopupManager::findInstance()->findPopupByType(PendingLinkRequests::kBannerPopupKind), nullptr);
    // An invalid tag is answered with a text, not a message.
    ASSERT_TRUE(r.parkLink(String("qlgame://tag?id=%23ABCDEFGHIJKLMN"), false));
    r.processPendingRequests(false, 2);
    EXPECT_TRUE(r.playerTag.isEmpty());
    EXPECT_EQ(HomeUiContext::getInstance().homeRequestCounter, 0);
}

// Offer, event, feature and invitation requests go to their handlers once, after which nothing of them is
// parked; without a handler (or with a refusing one) they are dropped rather than kept forever.
TEST(PendingLinkRequestsTest, HandlerRequestsAreHandedOnceOrDropped) {
    struct Case {
        const char* link;
        bool withHandlers;
        bool featureOpens;
        const char* expected; // what the handlers saw; "" nothing
    };
    const Case cases[] = {
        {"qlgame://offer?data=AB%01C&text=Spring", true, true, "offer 4 Spring"},
        {"qlgame://event?data=xyz", true, true, "event 3 "},
        {"qlgame://invite?text=Clan%20A", true, true, "invite Clan A"},
        {"qlgame://feature", true, true, "feature"},
        {"qlgame://feature", true, false, ""},
        {"qlgame://offer?data=AB", false, true, ""},
        {"qlgame://invite?text=X", false, true, ""},
    };
    for (const Case& c : cases) {
        Links links;
        PendingLinkRequests& r = links.requests();
        std::string seen;
        if (c.withHandlers) {
            r.offerHandler = [&](const std::vector<uint8_t>& bytes, const String& text) {
                seen += "offer " + std::to_string(bytes.size()) + " " + text.c_str();
            };
            r.eventHandler = [&](const std::vector<uint8_t>& bytes, const String& text) {
                seen += "event " + std::to_string(bytes.size()) + " " + text.c_str();
            };
            r.featureHandler = [&] {
                if (c.featureOpens) {
                    seen += "feature";
                }
                return c.featureOpens;
            };
            r.groupInviteHandler = [&](const String& text) { seen += std::string("invite ") + text.c_str(); };
        }
        ASSERT_TRUE(r.parkLink(String(c.link), false)) << c.link;
        r.processPendingRequests(false, 2);
        r.processPendingRequests(false, 2);
        EXPECT_EQ(seen, c.expected) << c.link;
        EXPECT_FALSE(r.hasParked()) << c.link;
        r.offerHandler = r.eventHandler = nullptr;
        r.featureHandler = nullptr;
        r.groupInviteHandler = nullptr;
    }
    // An offer waits for the first frame after entering, like a screen target.
    Links links;
    PendingLinkRequests& r = links.requests();
    int offers = 0;
    r.offerHandler = [&](const std::vector<uint8_t>&, const String&) { ++offers; };
    ASSERT_TRUE(r.parkLink(String("qlgame://offer?data=Q"), false));
    r.processPendingRequests(true, 2);
    EXPECT_EQ(offers, 0);
    r.processPendingRequests(false, 2);
    EXPECT_EQ(offers, 1);
    r.offerHandler = nullptr;
}

TEST(PendingLinkRequestsTest, AnAccountLinkOpensTheAccountWindowOnItsView) {
    Links links;
    PendingLinkRequests& r = links.requests();
    LocalQLIDManager account;
    std::vector<std::string> views;
    account.setWindowListener([&](const String& view) { views.emplace_back(view.c_str()); });
    setQLIDManager(&account);
    ASSERT_TRUE(r.parkLink(String("qlgame://account?view=link%20devices"), false));
    r.processPendingRequests(true, 2); // no service in use: nothing opens, the request goes
    EXPECT_TRUE(views.empty());
    EXPECT_FALSE(r.accountLink);
    account.enabled = true;
    ASSERT_TRUE(r.parkLink(String("qlgame://account?view=link%20devices"), false));
    r.processPendingRequests(true, 2);
    ASSERT_TRUE(r.parkLink(String("qlgame://account"), false));
    r.processPendingRequests(false, 2);
    EXPECT_EQ(views, (std::vector<std::string>{"link devices", ""}));
    EXPECT_EQ(r.handled.back(), String("account window"));
    EXPECT_FALSE(r.hasParked());
    setQLIDManager(nullptr);
}

TEST(PendingLinkRequestsTest, APageOfModeZeroTurnsTheOpenWebContentPopupToItAndOtherwiseShowsANotice) {
    GameInstance game;
    game.start(nullptr);
    Links links;
    PendingLinkRequests& r = links.requests();
    PopupManager* popups = ql::test::testPopupManager();
    ASSERT_NE(popups, nullptr);
    // Without a web-content popup the page is the connection / info popup made for the text and kind.
    ASSERT_TRUE(r.parkLink(String("qlgame://page?text=news&mode=0&kind=2"), false));
    r.processPendingRequests(false, 2);
    EXPECT_EQ(r.handled.back(), String("page"));
    EXPECT_EQ(popups->findOpenPopup<WebContentPopup>(web_content::kPopupKind), nullptr);
    const auto* info = dynamic_cast<const ConnectionPopup*>(popups->getTopPopup());
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->isSystemMessage());
    EXPECT_EQ(info->popupMode(), 2);
    popups->closeAll();
    // Mode 2 is the notice popup with the text, its button labelled by the link.
    ASSERT_TRUE(r.parkLink(String("qlgame://page?text=maintenance%20soon&mode=2&label=Got%20it"), false));
    r.processPendingRequests(false, 2);
    EXPECT_EQ(r.handled.back(), String("page notice"));
    const auto* notice = dynamic_cast<const ConnectionPopup*>(popups->getTopPopup());
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isSystemMessage());
    EXPECT_EQ(notice->popupMode(), ConnectionPopup::kNoticeMode);
    EXPECT_NE(std::string(notice->shownMessage().c_str()).find("maintenance soon"), std::string::npos);
    // The label is drawn on the closing button's label field; the first button keeps its own.
    const TextField* closeLabel = findButtonField(notice->secondButton(), "cancel_label");
    ASSERT_NE(closeLabel, nullptr);
    EXPECT_EQ(closeLabel->getText(), String("Got it"));
    const TextField* firstLabel = findButtonField(notice->firstButton(), "ok_label");
    ASSERT_NE(firstLabel, nullptr);
    EXPECT_NE(firstLabel->getText(), String("Got it"));
    popups->closeAll();
    // Without a label the closing button keeps its default text.
    ASSERT_TRUE(r.parkLink(String("qlgame://page?text=maintenance%20soon&mode=2"), false));
    r.processPendingRequests(false, 2);
    const auto* plain = dynamic_cast<const ConnectionPopup*>(popups->getTopPopup());
    ASSERT_NE(plain, nullptr);
    const TextField* plainLabel = findButtonField(plain->secondButton(), "cancel_label");
    ASSERT_NE(plainLabel, nullptr);
    EXPECT_FALSE(plainLabel->getText().isEmpty());
    EXPECT_NE(plainLabel->getText(), String("Got it"));
    popups->closeAll();
    // With one open, it turns to the page on the tab of the page's kind, and no notice opens.
    auto owned = std::make_unique<WebContentPopup>(web_content::kPopupKind, std::vector<int32_t>{0, 2});
    WebContentPopup* web = owned.get();
    ASSERT_TRUE(popups->showPopup(std::move(owned), true, true));
    ASSERT_TRUE(r.parkLink(String("qlgame://page?text=events&mode=0&kind=2"), false));
    r.processPendingRequests(false, 2);
    EXPECT_EQ(r.handled.back(), String("web content page"));
    EXPECT_EQ(web->tabSelection(), 1); // the tab of page kind 2
    EXPECT_EQ(web->pendingKind, 2);
    EXPECT_TRUE(r.pageText.isEmpty());
    EXPECT_EQ(r.pageKind, 0);
    popups->closeAll();
}

// Links sent to the test peer: a code or tag request stays in flight (the home UI context's request counter)
// until the server answers with the room (24124) or a notice about the request (24129).
class LinkRequestAnswersTest : public test::AppSampleDataTest, protected test::PeerSession {
protected:
    void SetUp() override {
        openPeerSession();
        HomeUiContext::getInstance().homeRequestCounter = 0;
    }
    void TearDown() override {
        HomeUiContext::getInstance().homeRequestCounter = 0;
        closePeerSession();
    }
    void park(const char* link) {
        ASSERT_TRUE(links.requests().parkLink(String(link), false)) << link;
        links.requests().processPendingRequests(false, 2);
    }
    void answer(int32_t type) {
        auto message = makeCatalogueMessage(type);
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(HomeUiContext::getInstance().handleMessage(*message));
    }
    std::vector<std::string> requests(size_t count) {
        peer.waitFor([count](const PeerStats& s) { return s.accountRequests.size() >= count; }, 3000);
        return peer.stats().accountRequests;
    }
    Links links;
};

TEST_F(LinkRequestAnswersTest, ACodeOrTagWaitsForTheAnswerToTheRequestInFlightAndIsDroppedMeanwhile) {
    const GameData* row = DataTables::findInTable(String("meadow_map"), 15, nullptr);
    ASSERT_NE(row, nullptr);
    int32_t& inFlight = HomeUiContext::getInstance().homeRequestCounter;
    park("qlgame://redeem?code=AB1&row=meadow_map&value=5");
    EXPECT_EQ(inFlight, 1);
    // While it is in flight a second code and a tag are neither sent nor kept.
    park("qlgame://redeem?code=LOST");
    park("qlgame://tag?id=%23PY28");
    EXPECT_TRUE(links.requests().redeemCode.isEmpty());
    EXPECT_TRUE(links.requests().playerTag.isEmpty());
    EXPECT_EQ(inFlight, 1);
    answer(24129);
    EXPECT_EQ(inFlight, 0);
    park("qlgame://redeem?code=NEXT&row=no_such_row&value=2");
    EXPECT_EQ(inFlight, 1);
    answer(24124);
    EXPECT_EQ(inFlight, 0);
    park("qlgame://tag?id=%23PY28");
    EXPECT_EQ(inFlight, 1);
    const std::vector<std::string> sent = requests(3);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], "14371 \"AB1\" extra 1 value 5 row " + std::to_string(row->getGlobalId()));
    EXPECT_EQ(sent[1], "14371 \"NEXT\" extra 1 value 2 row 0"); // a name no row of table 15 carries
    EXPECT_EQ(sent[2].rfind("14358 ", 0), 0u) << sent[2];
    EXPECT_NE(sent[2].find(" source 1"), std::string::npos) << sent[2];
}

// The tag entry over a connection: a valid tag sends 14358 and closes the input, the popup stays open; a
// second valid tag while that request is in flight sends nothing.
TEST_F(LinkRequestAnswersTest, TheTagEntrySendsAValidTagClosesItsInputAndStaysOpen) {
    PopupManager* popups = test::testPopupManager();
    registerPopupParts();
    auto made = std::make_unique<PlayerTagEntryPopup>();
    PlayerTagEntryPopup* entry = made.get();
    ASSERT_TRUE(popups->showPopup(std::move(made)));
    ASSERT_NE(entry->input(), nullptr);
    for (int attempt = 0; attempt < 2; ++attempt) {
        entry->onInputEvent(PlayerTagEntryPopup::kEditingStartsEvent);
        ASSERT_TRUE(entry->input()->isShown());
        entry->typeText(String("#PY28"));
        entry->onInputEvent(PlayerTagEntryPopup::kSubmitEvent);
        EXPECT_EQ(entry->lastSubmit(), attempt == 0 ? PlayerTagSubmit::kSent : PlayerTagSubmit::kNotSent);
        EXPECT_FALSE(entry->input()->isShown());
        EXPECT_FALSE(entry->isClosed());
        EXPECT_EQ(HomeUiContext::getInstance().homeRequestCounter, 1);
    }
    const std::vector<std::string> sent = requests(1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].rfind("14358 ", 0), 0u) << sent[0];
    popups->closeAll();
    popups->update(0.1f);
}

} // namespace
} // namespace ql
