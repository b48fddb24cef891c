// The account flow's answers as the session receives them: each pushes its page onto the account-flow popup
// on top, where the current page is of the kind the answer belongs to.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/AccountFlowPopup.h"
#include "app/ClientSession.h"
#include "app/LoadingState.h"
#include "net/CatalogueMessage.h"
#include "port/keychain/Keychain.h"
#include "port/keychain/MemoryKeychain.h"
#include "ui/PopupManager.h"

namespace ql {
namespace {

using namespace account_flow;

class AccountFlowPopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        setKeychain(&keychain_);
        session_ = std::make_unique<ClientSession>(ConnectionSettings{}, ClientVersion{});
        session_->loading().state = LoadingState::kLoggedIn;
    }
    void TearDown() override {
        session_.reset();
        PopupManager::destroyInstance();
        setKeychain(nullptr);
    }
    void answer(int32_t type, const std::function<void(FieldRecord&)>& fill = {}) {
        auto message = makeCatalogueMessage(type);
        if (fill) {
            fill(message->fields());
        }
        session_->onMessage(MessagePtr(message.release()));
    }
    void result(int32_t type, int32_t code, const char* text = "", int32_t value = 0) {
        answer(type, [&](FieldRecord& f) {
            f.setNumber("result", code);
            f.setText("text", String(text));
            f.setNumber("value", value);
        });
    }
    void account(const char* code, int32_t resultCode, LongId id, const char* textC) {
        answer(kAccountAnswerType, [&](FieldRecord& f) {
            f.setText("code", String(code));
            f.setText("name", String("Nia"));
            f.setNumber("valueA", 7);
            f.setNumber("valueB", 8);
            f.setNumber("result", resultCode);
            f.setText("textC", String(textC));
            f.setId("accountId", id);
        });
    }
    // The pages of the popup on top as "kind:value", text pages as "'text':value".
    static std::string pages() {
        auto* popup = dynamic_cast<AccountFlowPopup*>(getPopupManager()->getTopPopup());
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

TEST_F(AccountFlowPopupTest, AnswersPushThePagesOfTheirResultsOntoThePageTheyAnswer) {
    answer(kCodeEntryType); // no popup open: nothing to page
    EXPECT_EQ(pages(), "no popup");
    answer(kTextType, [](FieldRecord& f) { f.setText("text", String("Enter the code")); }); // opens one
    answer(kCodeEntryType);
    result(kCodeAnswerType, 1);
    result(kCodeAnswerType, 1); // the current page is no longer of kind 5
    account("", 6, LongId(), "");
    result(kRecoveryAnswerType, 0, "Sent", 3);
    answer(kChoiceType, [](FieldRecord& f) {
        f.setNumber("kind", 2);
        f.setNumber("flag", 1);
    });
    answer(kChoiceType, [](FieldRecord& f) { f.setNumber("kind", 4); }); // no page of its own
    EXPECT_EQ(pages(), "'Enter the code':0 5:0 2:0 9:0 'Sent':3 102:1");

    PopupManager::destroyInstance();
    answer(kTextType, [](FieldRecord& f) { f.setText("text", String("again")); });
    const struct {
        std::function<void()> send;
        const char* pagesAfter;
    } steps[] = {
        {[&] { answer(kCodeEntryType); }, "'again':0 5:0"},
        {[&] { result(kCodeAnswerType, 2); }, "'again':0 5:0 1:0"},
        {[&] { account("wrong", 0, LongId(5, 6), "c"); }, "'again':0 5:0 1:0 4:1"}, // not the page's text
        {[&] { answer(kCodeEntryType); }, "'again':0 5:0 1:0 4:1 5:0"},
        {[&] { result(kCodeAnswerType, 99); }, "'again':0 5:0 1:0 4:1 5:0"}, // logged
        {[&] { result(kCodeAnswerType, 1); }, "'again':0 5:0 1:0 4:1 5:0 2:0"},
        {[&] { account("", 0, LongId(), "c"); }, "'again':0 5:0 1:0 4:1 5:0 2:0"}, // no account id
        {[&] { account("", 0, LongId(5, 6), "c"); }, "'again':0 5:0 1:0 4:1 5:0 2:0 -2:7"},
    };
    for (const auto& step : steps) {
        step.send();
        EXPECT_EQ(pages(), step.pagesAfter);
    }
    auto* popup = dynamic_cast<AccountFlowPopup*>(getPopupManager()->getTopPopup());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->currentPage()->accountId, LongId(5, 6));
    EXPECT_EQ(popup->currentPage()->valueB, 8);
    EXPECT_STREQ(popup->currentPage()->name.c_str(), "Nia");
}

TEST_F(AccountFlowPopupTest, NewCredentialsAreKeptOnlyWhenBothPartsAreSetAndTheResultPageFollows) {
    const int slot = session_->loading().slotIndex();
    auto credentials = [&](LongId id, const char* token) {
        answer(kCredentialsType, [&](FieldRecord& f) {
            f.setId("accountId", id);
            f.setText("passToken", String(token));
        });
    };
    credentials(LongId(5, 6), "kept-without-a-flow");
    EXPECT_EQ(pages(), "no popup") << "credentials with no flow open open nothing";
    EXPECT_EQ(session_->loading().getCredential(slot).idLow, 6);
    answer(kTextType, [](FieldRecord& f) { f.setText("text", String("flow")); }); // opens the flow
    const CredentialSlot before = session_->loading().getCredential(slot);
    credentials(LongId(3, 4), "");
    credentials(LongId(), "token");
    EXPECT_EQ(session_->loading().getCredential(slot).idLow, before.idLow) << "nothing kept";
    credentials(LongId(3, 4), "token");
    const CredentialSlot& kept = session_->loading().getCredential(slot);
    EXPECT_TRUE(kept.valid);
    EXPECT_EQ(kept.idHigh, 3);
    EXPECT_EQ(kept.idLow, 4);
    EXPECT_EQ(pages(), "'flow':0 -3:0 -3:0 -3:0") << "each answer pushes its result page";
}

} // namespace
} // namespace ql
