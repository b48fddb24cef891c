// The account service's page answers as the session receives them: each pushes its page onto the open
// account-flow popup, where the current page is of the kind the answer belongs to.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/AccountFlowPopup.h"
#include "app/AccountPageEvents.h"
#include "app/ClientSession.h"
#include "app/LoadingState.h"
#include "net/CatalogueMessage.h"
#include "port/keychain/Keychain.h"
#include "port/keychain/MemoryKeychain.h"
#include "ui/PopupManager.h"

namespace ql {
namespace {

using namespace account_flow;

class AccountPageEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setKeychain(&keychain_);
        PopupManager::createInstance();
        session_ = std::make_unique<ClientSession>(ConnectionSettings{}, ClientVersion{});
        session_->loading().state = LoadingState::kLoggedIn;
    }
    void TearDown() override {
        session_.reset();
        PopupManager::destroyInstance();
        setKeychain(nullptr);
    }
    static PopupManager& popups() { return *PopupManager::findInstance(); }
    // Opens a fresh account-flow popup whose one page has the kind and the text given.
    static AccountFlowPopup& openFlow(int kind, const char* text = "") {
        PopupManager::destroyInstance();
        PopupManager::createInstance();
        auto popup = std::make_unique<AccountFlowPopup>();
        AccountFlowPopup& held = *popup;
        AccountFlowPage page;
        page.kind = kind;
        page.text = String(text);
        held.pushPage(std::move(page));
        EXPECT_TRUE(popups().showPopup(std::move(popup)));
        return held;
    }
    static AccountFlowPopup* flow() {
        return dynamic_cast<AccountFlowPopup*>(popups().findPopupByType(kPopupKind));
    }
    void answer(int32_t type, const std::function<void(FieldRecord&)>& fill = {}) {
        auto message = makeCatalogueMessage(type);
        ASSERT_NE(message, nullptr) << type;
        if (fill) {
            fill(message->fields());
        }
        session_->onMessage(MessagePtr(message.release()));
    }
    // The pages of the account-flow popup as "kind:value", text pages as "'text':value".
    static std::string pages() {
        AccountFlowPopup* popup = flow();
        if (popup == nullptr) {
            return "no popup";
        }
        std::string out;
        for (const AccountFlowPage& page : popup->pages()) {
            out += out.empty() ? "" : " ";
            out += page.kind == kTextPage ? "'" + std::string(page.text.c_str()) + "'" : std::to_string(page.kind);
            out += ":" + std::to_string(page.value);
        }
        return out;
    }

    MemoryKeychain keychain_;
    std::unique_ptr<ClientSession> session_;
};

// The result of each page answer picks the page it pushes, only while the page it is about is shown.
TEST_F(AccountPageEventsTest, ResultsPushThePagesOfTheShownPage) {
    const struct {
        int32_t type;
        int shownKind;     // the account-flow popup's current page
        const char* code;  // 26005's code (the shown code page holds "C1")
        int32_t result;
        LongId id;
        const char* textC;
        const char* pushed; // the page pushed, "" for none
    } cases[] = {
        {26002, 5, "", 0, LongId(), "", "'page text':70"},
        {26002, 5, "", 1, LongId(), "", "2:0"},
        {26002, 5, "", 2, LongId(), "", "1:0"},
        {26002, 5, "", 11, LongId(), "", "10:0"},
        {26002, 5, "", 3, LongId(), "", ""}, // unknown result: logged only
        {26002, 9, "", 1, LongId(), "", ""}, // another page is shown
        {27002, 9, "", 2, LongId(), "", "1:0"},
        {27002, 9, "", 1, LongId(), "", "2:0"},
        {27002, 9, "", 0, LongId(), "", "'page text':70"},
        {27002, 9, "", 11, LongId(), "", ""}, // 11 is the kind-5 page's only
        {27002, 5, "", 1, LongId(), "", ""},
        {26005, 1, "wrong", 1, LongId(3, 4), "c", "4:1"}, // another code than the page's: the result is unread
        {26005, 2, "wrong", 0, LongId(3, 4), "c", "4:1"},
        {26005, 2, "C1", 0, LongId(3, 4), "c", "-2:12"}, // the account page
        {26005, 2, "C1", 0, LongId(), "c", ""},          // an account page needs the account id
        {26005, 2, "C1", 0, LongId(3, 4), "", ""},       // and its third text
        {26005, 1, "C1", 1, LongId(), "", "2:0"},
        {26005, 1, "C1", 2, LongId(), "", "1:0"},
        {26005, 1, "C1", 4, LongId(), "", "4:1"},
        {26005, 1, "C1", 5, LongId(), "", "5:1"},
        {26005, 1, "C1", 6, LongId(), "", "9:0"},
        {26005, 1, "C1", 7, LongId(), "", "8:0"},
        {26005, 1, "C1", 11, LongId(), "", "10:0"},
        {26005, 1, "C1", 3, LongId(), "", ""}, // logged
        {26005, 3, "C1", 1, LongId(), "", ""}, // not a code page
        {26005, 5, "C1", 1, LongId(), "", ""},
    };
    for (const auto& c : cases) {
        openFlow(c.shownKind, "C1");
        const std::string before = pages();
        answer(c.type, [&](FieldRecord& f) {
            f.setNumber("result", c.result);
            if (c.type == 26005) {
                f.setText("code", String(c.code));
                f.setText("name", String("Nia"));
                f.setNumber("valueA", 12);
                f.setNumber("valueB", 8);
                f.setText("textC", String(c.textC));
                f.setId("accountId", c.id);
            } else {
                f.setText("text", String("page text"));
                f.setNumber("value", 70);
            }
        });
        EXPECT_EQ(pages(), *c.pushed != '\0' ? before + " " + c.pushed : before)
            << c.type << "/" << c.result << " on page " << c.shownKind;
    }
    // The last account page holds the whole account the code names.
    openFlow(1, "C1");
    answer(26005, [](FieldRecord& f) {
        f.setText("code", String("C1"));
        f.setText("name", String("Nia"));
        f.setNumber("valueA", 7);
        f.setNumber("valueB", 8);
        f.setText("textC", String("third"));
        f.setId("accountId", LongId(5, 6));
    });
    ASSERT_NE(flow(), nullptr);
    const AccountFlowPage* page = flow()->currentPage();
    ASSERT_EQ(page->kind, kAccountPage);
    EXPECT_STREQ(page->text.c_str(), "C1");
    EXPECT_EQ(page->value, 7);
    EXPECT_EQ(page->valueB, 8);
    EXPECT_STREQ(page->name.c_str(), "Nia");
    EXPECT_STREQ(page->textC.c_str(), "third");
    EXPECT_EQ(page->accountId, LongId(5, 6));
}

// 26003 opens the account flow when no popup is open; the answers after it page on.
TEST_F(AccountPageEventsTest, TheRecordOpensTheFlowAndTheAnswersPageOn) {
    answer(26004); // no popup open: nothing to page
    EXPECT_EQ(pages(), "no popup");
    ASSERT_TRUE(popups().showPopup(std::make_unique<Popup>(108)));
    answer(26003, [](FieldRecord& f) { f.setText("text", String("under another")); });
    EXPECT_EQ(pages(), "no popup") << "another popup is open: no account flow opens";
    popups().closePopupOfKind(108);
    popups().update(1.0f);

    answer(26003, [](FieldRecord& f) { f.setText("text", String("Enter the code")); }); // opens one
    answer(26004);
    answer(26002, [](FieldRecord& f) { f.setNumber("result", 1); });
    answer(26002, [](FieldRecord& f) { f.setNumber("result", 1); }); // the current page is no longer of kind 5
    for (int32_t code : {2, 0, 3, 4, -1}) {
        answer(26008, [&](FieldRecord& f) {
            f.setNumber("kind", code);
            f.setNumber("flag", 1);
        });
    }
    EXPECT_EQ(pages(), "'Enter the code':0 5:0 2:0 102:1 100:1 103:1") << "codes 4 and -1 push nothing";
}

// New credentials are kept in the current slot only when both the id and the token are set; each answer
// pushes its result page, opening the account flow when no popup is open.
TEST_F(AccountPageEventsTest, NewCredentialsAreKeptAndTheResultPageFollows) {
    LoadingState& loading = session_->loading();
    const int slot = loading.slotIndex();
    auto credentials = [&](LongId id, const char* token) {
        answer(26007, [&](FieldRecord& f) {
            f.setId("accountId", id);
            f.setText("passToken", String(token));
        });
    };
    credentials(LongId(3, 4), "");
    credentials(LongId(), "token");
    EXPECT_FALSE(loading.getCredential(slot).valid) << "nothing kept";
    credentials(LongId(3, 4), "tok-1");
    const CredentialSlot& kept = loading.getCredential(slot);
    EXPECT_TRUE(kept.valid);
    EXPECT_EQ(kept.idHigh, 3);
    EXPECT_EQ(kept.idLow, 4);
    EXPECT_STREQ(kept.token.c_str(), "tok-1");
    EXPECT_EQ(pages(), "-3:0 -3:0 -3:0");
    ASSERT_NE(flow(), nullptr);
    EXPECT_EQ(flow()->currentPage()->accountId, LongId(3, 4));

    // Under another popup the credential is still kept; no account flow opens.
    PopupManager::destroyInstance();
    PopupManager::createInstance();
    ASSERT_TRUE(popups().showPopup(std::make_unique<Popup>(108)));
    credentials(LongId(7, 8), "tok-2");
    EXPECT_STREQ(loading.getCredential(slot).token.c_str(), "tok-2");
    EXPECT_EQ(pages(), "no popup");
}

// Before the log-in completes the loading gate drops the answers, credentials included.
TEST_F(AccountPageEventsTest, TheLoadingGateDropsPageAnswersBeforeTheLogIn) {
    session_->loading().state = LoadingState::kLoggedIn - 1;
    openFlow(9);
    answer(26004);
    answer(26007, [](FieldRecord& f) {
        f.setId("accountId", LongId(5, 6));
        f.setText("passToken", String("tok"));
    });
    EXPECT_EQ(pages(), "9:0");
    EXPECT_FALSE(session_->loading().getCredential(session_->loading().slotIndex()).valid);
}

} // namespace
} // namespace ql
