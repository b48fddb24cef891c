#include <gtest/gtest.h>

#include <memory>

#include <vector>

#include <map>
#include <string>
#include <string_view>

#include "app/ServerFloatingTexts.h"
#include "app/HomeScreenHolder.h"
#include "app/ClientSession.h"
#include "app/LoadingState.h"
#include "app/LazyPanel.h"
#include "app/AccountRequests.h"
#include "app/ModelEntryPopups.h"
#include "app/ProfileListState.h"
#include "app/SystemAlerts.h"
#include "ui/Popup.h"
#include "ui/ConfirmPopup.h"
#include "core/LocalizedText.h"
#include "net/CatalogueMessage.h"
#include "ui/ConnectionPopup.h"
#include "ui/PopupManager.h"
#include "ui/TextEntryPages.h"
#include "ui/TextField.h"
#include "LogCapture.h"
#include "MemoryTexts.h"
#include "TestPopupManager.h"

namespace ql {
namespace {

class ServerFloatingTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        texts_ = std::make_unique<test::MemoryTexts>();
        texts_->texts["TID_SERVER_ERROR_A"] = String("Try again later");
        texts_->texts["TID_SERVER_ERROR_B"] = String("Not now");
        texts_->texts["TID_SERVER_ERROR_5"] = String("Out of stock");
        texts_->texts["TID_SERVER_RESULT_2"] = String("You won <AMOUNT>!");
        texts_->texts["TID_SERVER_RESULT_3"] = String("Done");
        texts_->texts["TID_SERVER_AMOUNT_40"] = String("forty coins");
        texts_->texts["TID_SERVER_ANSWER_20112_4"] = String("Refused: reason four");
        texts_->texts["TID_SERVER_ANSWER_20112_DEFAULT"] = String("Refused");
        texts_->texts["TID_SERVER_ANSWER_24116_1"] = String("Not now");
        texts_->texts["TID_SERVER_ANSWER_24116_DEFAULT"] = String("Something went wrong");
        texts_->texts["TID_SERVER_ANSWER_24117_0"] = String("Failed");
        texts_->texts["TID_SERVER_ANSWER_24117_1"] = String("Done");
        texts_->texts["TID_SERVER_ANSWER_20501_2"] = String("Friend answer two");
        texts_->texts["TID_SERVER_ANSWER_20117_3"] = String("Notice three");
        texts_->texts["TID_SERVER_MESSAGE_TITLE"] = String("From the team");
        texts_->texts["TID_SERVER_MESSAGE_2"] = String("Upkeep");
        texts_->texts["TID_SERVER_VALUE"] = String("Got <VALUE> back");
        texts_->texts["TID_SERVER_ROW_RESULT_0"] = String("<NAME> is yours");
        texts_->texts["TID_SERVER_ROW_RESULT_1"] = String("Not now");
        texts_->texts["TID_SERVER_ENTRY_TEXT_1"] = String("Cannot be used");
        texts_->texts["TID_SERVER_ENTRY_TEXT_2"] = String("Too short");
        texts_->texts["TID_SERVER_ENTRY_TEXT_4"] = String("Too long");
        texts_->texts["TID_SERVER_ENTRY_TEXT_6"] = String("Taken");
        setCurrentLanguageIndex(0);
    }
    void TearDown() override { texts_.reset(); }

    std::unique_ptr<test::MemoryTexts> texts_;
};

TEST_F(ServerFloatingTextsTest, ErrorCodesPickTheirKeys) {
    const struct {
        int32_t code;
        const char* want;
    } cases[] = {
        {13, "Try again later"}, // a fixed key of its own
        {17, "Not now"},         // the other fixed key
        {5, "Out of stock"},     // the pattern
        {99, "Server error 99"}, // a key the texts lack: a plain line, not the key
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(serverErrorFloatingText(c.code).c_str(), c.want) << c.code;
    }
}

TEST_F(ServerFloatingTextsTest, ResultsPutTheAmountTextInThePlaceholder) {
    const struct {
        int32_t result;
        int32_t amount;
        const char* want;
    } cases[] = {
        {2, 40, "You won forty coins!"}, // both keys held
        {2, 7, "You won 7!"},            // no amount text: the number
        {3, 40, "Done"},                 // no placeholder: the result text alone
        {8, 1, "Result 8: 1"},           // no result text
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(serverResultFloatingText(c.result, c.amount).c_str(), c.want) << c.result << "/" << c.amount;
    }
}

TEST_F(ServerFloatingTextsTest, CodedAnswersPickTheKeyOfTheirCodeOrTheDefault) {
    const struct {
        int32_t type;
        int32_t code;
        const char* want;
    } cases[] = {
        {20112, 4, "Refused: reason four"},
        {20112, 3, "Refused"}, // 3 and 6 have no key of their own
        {20112, 6, "Refused"},
        {20112, 0, "Refused"},
        {24116, 1, "Not now"},
        {24116, 7, "Something went wrong"},
        {24116, 0, "Server answer 24116: 0"}, // a key the texts lack: a plain line
        {24117, 0, "Failed"},
        {24117, 1, "Done"},
        {20501, 2, "Friend answer two"},
        {22109, 1, "Server answer 22109: 1"},
        {24999, 1, "Server answer 24999: 1"}, // not a coded answer
        {20117, 3, "Notice three"},
        {20117, 7, "Notice three"}, // 7 shows 3's text
        {20117, 6, "Server answer 20117: 6"},
        {20117, 4, ""}, // codes without a text of their own show nothing
        {20117, 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(codedAnswerFloatingText(c.type, c.code).c_str(), c.want) << c.type << "/" << c.code;
    }
    EXPECT_TRUE(isCodedAnswerType(24117));
    EXPECT_FALSE(isCodedAnswerType(24108)); // the error code answer has its own text
}

// Whether a floating text of the popup manager shows the text.
bool floatingTextShown(const PopupManager& popups, const char* text) {
    for (int i = 0; i < PopupManager::kFloatingSlots; ++i) {
        const FloatingTextSlot& slot = popups.floatingSlot(i);
        if (slot.clip != nullptr && slot.clip->getText().view() == std::string_view(text)) {
            return true;
        }
    }
    return false;
}

// The session shows a coded answer once logged in; before that the loading gate drops it.
TEST_F(ServerFloatingTextsTest, TheSessionShowsACodedAnswerAsAFloatingText) {
    PopupManager* popups = ql::test::testPopupManager();
    ASSERT_NE(popups, nullptr);
    ClientSession session(ConnectionSettings{}, ClientVersion{});
    auto answer = [](int32_t type, const char* field, int32_t code) {
        auto message = makeCatalogueMessage(type);
        message->fields().setNumber(field, code);
        return MessagePtr(message.release());
    };
    session.onMessage(answer(24116, "result", 1));
    EXPECT_FALSE(floatingTextShown(*popups, "Not now"));
    session.loading().state = LoadingState::kLoggedIn;
    session.onMessage(answer(24116, "result", 1));
    EXPECT_TRUE(floatingTextShown(*popups, "Not now"));
    session.onMessage(answer(24117, "success", 1));
    EXPECT_TRUE(floatingTextShown(*popups, "Done"));
    session.onMessage(answer(20501, "code", 2));
    EXPECT_TRUE(floatingTextShown(*popups, "Friend answer two"));
    PopupManager::destroyInstance();
}

// 28275: the title, then the kind's text (kinds 1 to 3, else the default; a missing key falls back to English), the
// separator and the server's text; the session opens it as a popup.
// 28275: a titled popup, the fixed title over a body of the kind's text, ": " and the server's text.
TEST_F(ServerFloatingTextsTest, TheServerMessagePopupIsTitledAndJoinsKindAndText) {
    const struct {
        int32_t kind;
        const char* text;
        const char* want;
    } cases[] = {
        {2, "back at noon", "Upkeep: back at noon"},
        {1, "", "Notice: "},
        {3, "x", "Warning: x"},
        {0, "plain", "Information: plain"}, // every other kind: the default key
        {4, "plain", "Information: plain"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(serverMessagePopupText(c.kind, String(c.text)).c_str(), c.want) << c.kind;
    }
    PopupManager* popups = ql::test::testPopupManager();
    ASSERT_NE(popups, nullptr);
    ClientSession session(ConnectionSettings{}, ClientVersion{});
    session.loading().state = LoadingState::kLoggedIn;
    auto message = makeCatalogueMessage(kServerMessagePopupType);
    ASSERT_NE(message, nullptr);
    message->fields().setNumber("kind", 2);
    message->fields().at("text").text = String("back at noon");
    EXPECT_EQ(popups->findPopupByType(titled_popup::kKind), nullptr);
    session.onMessage(MessagePtr(message.release()));
    auto* shown = dynamic_cast<TitledPopup*>(popups->findPopupByType(titled_popup::kKind));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(popups->findPopupByType(TextPopup::kNoticeKind), nullptr);
    if (TextField* body = shown->bodyField()) { // the shared parts' clip may lack the fields
        EXPECT_STREQ(body->getText().c_str(), "Upkeep: back at noon");
    }
    PopupManager::destroyInstance();
}

// 28686: a non-zero value goes to the open popup of kind 54, else it shows as a floating text; 0 does
// nothing either way.
TEST_F(ServerFloatingTextsTest, TheServerValueGoesToItsPopupOrShowsAsAFloatingText) {
    struct ValuePopup final : Popup {
        ValuePopup() : Popup(kServerValuePopupKind) {}
        void onServerValue(int64_t value, const String& text) override {
            values.push_back(value);
            lastText = text.c_str();
        }
        std::vector<int64_t> values;
        std::string lastText;
    };
    PopupManager* popups = ql::test::testPopupManager();
    ASSERT_NE(popups, nullptr);
    ClientSession session(ConnectionSettings{}, ClientVersion{});
    session.loading().state = LoadingState::kLoggedIn;
    auto send = [&](int64_t value, const char* text) {
        auto message = makeCatalogueMessage(kServerPopupValueType);
        ASSERT_NE(message, nullptr);
        message->fields().setNumber("value", value);
        message->fields().at("text").text = String(text);
        session.onMessage(MessagePtr(message.release()));
    };
    send(0, "");
    EXPECT_FALSE(floatingTextShown(*popups, "Got 0 back"));
    send(-3, "");
    EXPECT_TRUE(floatingTextShown(*popups, "Got -3 back"));

    auto owned = std::make_unique<ValuePopup>();
    ValuePopup* popup = owned.get();
    ASSERT_TRUE(popups->showPopup(std::move(owned), true));
    send(12, "twelve");
    send(0, "zero");
    EXPECT_EQ(popup->values, (std::vector<int64_t>{12}));
    EXPECT_EQ(popup->lastText, "twelve");
    EXPECT_FALSE(floatingTextShown(*popups, "Got 12 back"));
    PopupManager::destroyInstance();
}

// 20300: the server's word reaches the top page of the open page-stack popup only when that page takes a
// new text; a code picks its text (1 and 3 alike, 5 shows nothing), without the code flag the message's
// own text is shown.
TEST_F(ServerFloatingTextsTest, TheServersWordOnATypedTextGoesToTheNewTextPage) {
    PopupManager* popups = ql::test::testPopupManager();
    ASSERT_NE(popups, nullptr);
    ClientSession session(ConnectionSettings{}, ClientVersion{});
    session.loading().state = LoadingState::kLoggedIn;
    auto send = [&](bool useCode, int32_t code, const char* text) {
        auto message = makeCatalogueMessage(kServerEntryTextType);
        ASSERT_NE(message, nullptr);
        message->fields().setNumber("useCode", useCode ? 1 : 0);
        message->fields().setNumber("code", code);
        message->fields().setText("text", String(text));
        session.onMessage(MessagePtr(message.release()));
    };
    send(false, 0, "no popup yet"); // nothing open: dropped

    PageStackPopup* popup = openPageStackPopup(
        popups, std::make_unique<TextEntryPage>(TextEntryPage::kNewTextMode, String()));
    ASSERT_NE(popup, nullptr);
    auto* page = dynamic_cast<TextEntryPage*>(popup->topPage());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->hintField(), nullptr);
    const struct {
        bool useCode;
        int32_t code;
        const char* text;
        const char* shown;
    } cases[] = {
        {true, 1, "ignored", "Cannot be used"},
        {true, 3, "", "Cannot be used"},
        {true, 2, "", "Too short"},
        {true, 4, "", "Too long"},
        {true, 6, "", "Taken"},
        {true, 5, "kept", "Taken"}, // code 5 shows nothing: the last text stays
        {false, 5, "Blue Fox is taken", "Blue Fox is taken"},
    };
    for (const auto& c : cases) {
        send(c.useCode, c.code, c.text);
        EXPECT_STREQ(page->hintField()->getText().c_str(), c.shown) << c.useCode << " " << c.code;
    }
    PopupManager::destroyInstance();

    // A page that takes only an expected text (mode 1) does not hear it.
    popups = ql::test::testPopupManager();
    popup = openPageStackPopup(popups, std::make_unique<TextEntryPage>(1, String("delete")));
    ASSERT_NE(popup, nullptr);
    page = dynamic_cast<TextEntryPage*>(popup->topPage());
    ASSERT_NE(page, nullptr);
    send(false, 0, "not for this page");
    EXPECT_STREQ(page->hintField()->getText().c_str(), "");
    PopupManager::destroyInstance();
}

TEST_F(ServerFloatingTextsTest, RowResultsPutTheRowsNameInThePlaceholder) {
    const struct {
        int32_t result;
        const char* name;
        const char* want;
    } cases[] = {
        {0, "Bolt", "Bolt is yours"}, // the key's text with the name
        {0, "", " is yours"},         // no row: an empty name
        {1, "Bolt", "Not now"},       // no placeholder: the text alone
        {9, "Bolt", "Result 9: Bolt"}, // no key: a plain line
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(serverRowResultFloatingText(c.result, String(c.name)).c_str(), c.want) << c.result;
    }
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// A popup of any kind that writes down what the server's rows ask of it.
struct RecordingPopup final : Popup {
    explicit RecordingPopup(int kind) : Popup(kind) {}
    void refresh() override { ++refreshes; }
    bool takeServerMessage(const Message& message) override {
        taken.push_back(message.messageType());
        return true;
    }
    int refreshes = 0;
    std::vector<int32_t> taken;
};

RecordingPopup* openRecording(PopupManager& popups, int kind) {
    auto owned = std::make_unique<RecordingPopup>(kind);
    RecordingPopup* popup = owned.get();
    EXPECT_TRUE(popups.showPopup(std::move(owned), false, true)) << kind;
    return popup;
}

MessagePtr coded(int32_t type, const char* field, int64_t code) {
    auto message = makeCatalogueMessage(type);
    EXPECT_NE(message, nullptr) << type;
    message->fields().setNumber(field, code);
    return MessagePtr(message.release());
}

// The short answers float their text in the middle of the screen; the friend answers (20501, 22089) and
// the error code (24108) at the anchor point above it.
TEST_F(ServerFloatingTextsTest, EachAnswerFloatsItsTextWhereItsRowPutsIt) {
    PopupManager* popups = ql::test::testPopupManager();
    ASSERT_NE(popups, nullptr);
    ClientSession session(ConnectionSettings{}, ClientVersion{});
    session.loading().state = LoadingState::kLoggedIn;
    const struct {
        int32_t type;
        const char* field;
        int32_t code;
        bool centred;
    } cases[] = {
        {20112, "reason", 4, true},  {20117, "kind", 3, true},    {20117, "kind", 1, true},
        {22109, "result", 0, true},  {22109, "result", 9, true},  {24116, "result", 1, true},
        {24117, "success", 0, true}, {20501, "code", 2, false},   {22089, "code", 3, false},
        {22089, "code", 8, false},
    };
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    for (const auto& c : cases) {
        PopupManager::destroyInstance(); // a fresh manager: its floating-text slots are few
        popups = ql::test::testPopupManager();
        const String text = codedAnswerFloatingText(c.type, c.code);
        session.onMessage(coded(c.type, c.field, c.code));
        const FloatingTextSlot* slot = popups->findFloatingTextSlot(text);
        ASSERT_TRUE(slot != nullptr && slot->clip != nullptr) << c.type << " " << c.code;
        EXPECT_EQ(slot->clip->getY() == height * 0.5f, c.centred) << c.type << " " << c.code;
    }
    session.onMessage(coded(24108, "code", 42));
    const FloatingTextSlot* error = popups->findFloatingTextSlot(serverErrorFloatingText(42));
    ASSERT_TRUE(error != nullptr && error->clip != nullptr);
    EXPECT_NE(error->clip->getY(), height * 0.5f);

    // The plain notices float in the middle too: a row result (24178), the value's own text when its popup
    // is not open (28686) and the entry list's (22105).
    createProfileListState();
    const struct {
        int32_t type;
        const char* field;
        int32_t code;
        String text;
    } plain[] = {
        {24178, "result", 1, serverRowResultFloatingText(1, String())},
        {28686, "value", 5, serverValueFloatingText(5)},
        {22105, "status", 3, localizedOrEnglish("TID_PROFILE_CHECK_3", "The player cannot be reached")},
    };
    for (const auto& c : plain) {
        PopupManager::destroyInstance();
        popups = ql::test::testPopupManager();
        session.onMessage(coded(c.type, c.field, c.code));
        const FloatingTextSlot* slot = popups->findFloatingTextSlot(c.text);
        ASSERT_TRUE(slot != nullptr && slot->clip != nullptr) << c.type;
        EXPECT_EQ(slot->clip->getY(), height * 0.5f) << c.type;
    }
    destroyProfileListState();
    PopupManager::destroyInstance();
}

// 20117 code 1 writes its debug line only where its text can be shown: with no popup manager the whole row
// does nothing.
TEST_F(ServerFloatingTextsTest, TheAccountNoticesDebugLineNeedsThePopupManager) {
    ClientSession session(ConnectionSettings{}, ClientVersion{});
    session.loading().state = LoadingState::kLoggedIn;
    for (const bool withPopups : {false, true}) {
        PopupManager::destroyInstance();
        if (withPopups) {
            ASSERT_NE(ql::test::testPopupManager(), nullptr);
        }
        test::LoggedLines logged;
        session.onMessage(coded(20117, "kind", 1));
        session.onMessage(coded(20117, "kind", 2)); // no line for the other codes
        EXPECT_EQ(logged.holding("account notice"), withPopups ? 1u : 0u) << withPopups;
    }
    PopupManager::destroyInstance();
}

// Rows that reach open popups by kind: each refreshes or is given the message, and no popup closes.
TEST_F(ServerFloatingTextsTest, RowsReachTheOpenPopupsOfTheirKinds) {
    PopupManager* popups = ql::test::testPopupManager();
    ASSERT_NE(popups, nullptr);
    ClientSession session(ConnectionSettings{}, ClientVersion{});
    session.loading().state = LoadingState::kLoggedIn;
    createProfileListState();
    std::map<int, RecordingPopup*> open;
    for (int kind : {0, 42, 67, 80, 81, 82, 92, 143}) {
        open[kind] = openRecording(*popups, kind);
    }
    auto refreshes = [&] {
        std::map<int, int> out;
        for (const auto& [kind, popup] : open) {
            if (popup->refreshes > 0) {
                out[kind] = popup->refreshes;
            }
        }
        return out;
    };
    session.onMessage(coded(24108, "code", 13));
    EXPECT_EQ(refreshes(), (std::map<int, int>{{0, 1}, {67, 1}, {92, 1}, {143, 1}}));
    session.onMessage(MessagePtr(makeCatalogueMessage(20406).release()));
    EXPECT_EQ(refreshes(), (std::map<int, int>{{0, 2}, {67, 2}, {92, 2}, {143, 1}}));

    session.onMessage(coded(20405, "value1", 3));
    session.onMessage(coded(22100, "status", 1));
    session.onMessage(coded(22101, "status", 0));
    session.onMessage(coded(22106, "status", 0));
    session.onMessage(coded(24178, "result", 0));
    session.onMessage(coded(24178, "result", 1)); // only a granted row tells popup 42
    const std::map<int, std::vector<int32_t>> want = {{67, {20405}}, {82, {22100}}, {81, {22101}},
                                                       {80, {22106}}, {42, {24178}}};
    for (const auto& [kind, popup] : open) {
        const auto it = want.find(kind);
        EXPECT_EQ(popup->taken, it != want.end() ? it->second : std::vector<int32_t>{}) << kind;
        EXPECT_FALSE(popup->isClosed() || popup->isClosing()) << kind;
    }
    // With the tab popup (kind 8) open, a granted row closes every popup for it to be made again; while no
    // class of kind 8 can be made, every popup stays as it is.
    RecordingPopup* tabs = openRecording(*popups, server_popups::kAccountCode);
    auto gone = [](const Popup* p) { return p->isClosed() || p->isClosing(); };
    session.onMessage(coded(24178, "result", 1));
    EXPECT_FALSE(gone(tabs));
    ASSERT_FALSE(PopupKindRegistry::instance().isRegistered(server_popups::kAccountCode));
    session.onMessage(coded(24178, "result", 0));
    EXPECT_FALSE(gone(tabs)) << "no tab popup to open again";
    EXPECT_FALSE(gone(open[0]));
    ASSERT_TRUE(PopupKindRegistry::instance().registerKind<RecordingPopup>(
        server_popups::kAccountCode, String("RecordingTabs"),
        [](int kind) -> std::unique_ptr<Popup> { return std::make_unique<RecordingPopup>(kind); }));
    session.onMessage(coded(24178, "result", 0));
    PopupKindRegistry::instance().unregisterKind(server_popups::kAccountCode);
    EXPECT_TRUE(gone(tabs));
    EXPECT_TRUE(gone(open[0]));
    const Popup* again = popups->findPopupByType(server_popups::kAccountCode);
    ASSERT_NE(again, nullptr) << "a new tab popup";
    EXPECT_NE(again, tabs);
    EXPECT_FALSE(gone(again));
    destroyProfileListState();
    PopupManager::destroyInstance();
}

// 20118: a maintenance ahead floats its time left (with five seconds' margin) in the middle of the
// screen; kind 4 also has the first lazy panel refresh its content. Seconds below 1 show nothing.
TEST_F(ServerFloatingTextsTest, AMaintenanceAheadFloatsItsTimeAndKindFourRefreshesTheLazyPanel) {
    PopupManager* popups = ql::test::testPopupManager();
    ASSERT_NE(popups, nullptr);
    ClientSession session(ConnectionSettings{}, ClientVersion{});
    session.loading().state = LoadingState::kLoggedIn;
    LazyPanel& panel = createLazyPanelA();
    const int32_t before = panel.teamRefreshes;
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    const struct {
        int64_t seconds;
        int32_t kind;
        int32_t refreshesAdded;
    } cases[] = {{55, 2, 0}, {115, 4, 1}, {0, 4, 0}};
    int32_t refreshes = before;
    for (const auto& c : cases) {
        auto message = makeCatalogueMessage(20118);
        ASSERT_NE(message, nullptr);
        message->fields().setNumber("seconds", c.seconds);
        message->fields().setNumber("kind", c.kind);
        const int live = popups->liveFloatingTexts();
        session.onMessage(MessagePtr(message.release()));
        refreshes += c.refreshesAdded;
        EXPECT_EQ(panel.teamRefreshes, refreshes) << c.seconds << " " << c.kind;
        if (c.seconds < 1) {
            EXPECT_EQ(popups->liveFloatingTexts(), live);
            continue;
        }
        const String text = maintenanceAheadText(c.kind, static_cast<int32_t>(c.seconds + 5));
        const FloatingTextSlot* slot = popups->findFloatingTextSlot(text);
        ASSERT_TRUE(slot != nullptr && slot->clip != nullptr) << c.kind;
        EXPECT_EQ(slot->clip->getY(), height * 0.5f);
        EXPECT_NE(std::string(text.c_str()).find(formatTimeSpan(static_cast<int>(c.seconds + 5)).c_str()),
                  std::string::npos);
    }
    EXPECT_STRNE(maintenanceAheadText(4, 60).c_str(), maintenanceAheadText(2, 60).c_str());
    destroyLazyPanelA();
    PopupManager::destroyInstance();
}

// 22159 outside a battle: only the home mode with its screen holder hears of it; elsewhere nothing shows.
TEST_F(ServerFloatingTextsTest, ARoomNoticeOutsideTheHomeShowsNothing) {
    PopupManager* popups = ql::test::testPopupManager();
    ASSERT_NE(popups, nullptr);
    ClientSession session(ConnectionSettings{}, ClientVersion{});
    session.loading().state = LoadingState::kLoggedIn;
    const int live = popups->liveFloatingTexts();
    session.onMessage(MessagePtr(makeCatalogueMessage(22159).release()));
    EXPECT_EQ(popups->liveFloatingTexts(), live);
    PopupManager::destroyInstance();
}

// 24220 code 4 opens the developer account dialog (generic dialog type 87); 24758 hands the share code to the open account
// page (kind 8), puts it on the pasteboard at once and says so in the middle of the screen; 22234 reaches
// every listener of the open entry collector (kind 103).
TEST_F(ServerFloatingTextsTest, RowsOpenOrFeedThePopupsTheyName) {
    PopupManager* popups = ql::test::testPopupManager();
    ASSERT_NE(popups, nullptr);
    ClientSession session(ConnectionSettings{}, ClientVersion{});
    session.loading().state = LoadingState::kLoggedIn;
    // The developer account answer is the generic dialog (kind 3) of dialog type 87; kind 87 is the reward
    // grid's.
    auto developerDialog = [&]() -> const ConnectionPopup* {
        const auto* open = popups->findOpenPopup<ConnectionPopup>(ConnectionPopup::kKind);
        return open != nullptr && open->popupMode() == server_popups::kDeveloperAccountDialogType ? open : nullptr;
    };
    session.onMessage(coded(24220, "code", 1));
    EXPECT_EQ(developerDialog(), nullptr);
    session.onMessage(coded(24220, "code", 4));
    ASSERT_NE(developerDialog(), nullptr);
    EXPECT_TRUE(developerDialog()->hasCloseAction()) << "the dialog of type 87 runs the game's close action";
    EXPECT_EQ(popups->findPopupByType(87), nullptr) << "no popup of kind 87";

    AccountRequests::instance().reset();
    RecordingPopup* page = openRecording(*popups, server_popups::kAccountCode);
    auto share = makeCatalogueMessage(24758);
    ASSERT_NE(share, nullptr);
    share->fields().at("text").text = String("ABC-123");
    share->fields().setNumber("second", 600);
    session.onMessage(MessagePtr(share.release()));
    EXPECT_EQ(page->taken, std::vector<int32_t>{24758});
    EXPECT_STREQ(AccountRequests::instance().pasteboard().c_str(), "ABC-123") << "copied without a button press";
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    const FloatingTextSlot* copied =
        popups->findFloatingTextSlot(localized(String(account_requests::kCodeCopiedKey)));
    ASSERT_TRUE(copied != nullptr && copied->clip != nullptr);
    EXPECT_EQ(copied->clip->getY(), height * 0.5f);

    auto owned = std::make_unique<EntryCollectingPopup>();
    EntryCollectingPopup* collector = owned.get();
    ASSERT_TRUE(popups->showPopup(std::move(owned), false, true));
    std::vector<std::string> heard;
    collector->addMessageListener([&](const Message& m) { heard.push_back("a" + std::to_string(m.messageType())); });
    collector->addMessageListener([&](const Message& m) { heard.push_back("b" + std::to_string(m.messageType())); });
    session.onMessage(MessagePtr(makeCatalogueMessage(22234).release()));
    EXPECT_EQ(heard, (std::vector<std::string>{"a22234", "b22234"}));
    AccountRequests::instance().reset();
    PopupManager::destroyInstance();
}

} // namespace
} // namespace ql
