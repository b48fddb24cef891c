#include <gtest/gtest.h>

#include <memory>
#include <vector>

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

// The account popup as the answers see it: its page kinds, the inner page's account and what it took.
class AccountPagesProbe : public Popup, public IPageEventPopup {
public:
    AccountPagesProbe(int32_t page, int32_t inner, LongId innerId, std::vector<PageEvent>* taken)
        : Popup(kAccountPagesPopupKind), page_(page), inner_(inner), innerId_(innerId), taken_(taken) {}
    int32_t currentPageKind() const override { return page_; }
    int32_t innerPageKind() const override { return inner_; }
    LongId innerPageId() const override { return innerId_; }
    void pushPageEvent(const PageEvent& event) override { taken_->push_back(event); }

private:
    int32_t page_;
    int32_t inner_;
    LongId innerId_;
    std::vector<PageEvent>* taken_;
};

PageEvent accountPlain(int32_t kind, int32_t argument) {
    PageEvent event;
    event.kind = kind;
    event.argument = argument;
    return event;
}

PageEvent accountDetail(const char* text, int32_t value) {
    PageEvent event;
    event.detail = true;
    event.text = String(text);
    event.value = value;
    return event;
}

class AccountPageEventsTest : public ::testing::Test {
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
    // Opens the account popup showing the page (and inner page) given.
    void openPages(int32_t page, int32_t inner = 0, LongId innerId = LongId()) {
        PopupManager::createInstance();
        PopupManager::findInstance()->showPopup(std::make_unique<AccountPagesProbe>(page, inner, innerId, &taken_));
    }
    auto answer(int32_t type) {
        auto message = makeCatalogueMessage(type);
        EXPECT_NE(message, nullptr) << type;
        return message;
    }
    template <typename Held>
    void send(Held message) { session_->onMessage(MessagePtr(message.release())); }

    MemoryKeychain keychain_;
    std::unique_ptr<ClientSession> session_;
    std::vector<PageEvent> taken_;
};

// The status of each page answer picks its event, only while the page it is about is shown.
TEST_F(AccountPageEventsTest, StatusAnswersGiveTheEventsOfTheShownPage) {
    const LongId account(3, 44);
    const struct {
        int32_t type;
        int32_t page;
        int32_t inner;
        LongId answerId;
        int32_t status;
        const char* name;
        bool gives;
        PageEvent want;
    } cases[] = {
        {26002, 5, 0, LongId(), 0, "", true, accountDetail("page text", 70)},
        {26002, 5, 0, LongId(), 1, "", true, accountPlain(2, 0)},
        {26002, 5, 0, LongId(), 2, "", true, accountPlain(1, 0)},
        {26002, 5, 0, LongId(), 11, "", true, accountPlain(10, 0)},
        {26002, 5, 0, LongId(), 3, "", false, {}},  // unknown status: logged only
        {26002, 9, 0, LongId(), 1, "", false, {}},  // another page is shown
        {27002, 9, 0, LongId(), 2, "", true, accountPlain(1, 0)},
        {27002, 9, 0, LongId(), 1, "", true, accountPlain(2, 0)},
        {27002, 9, 0, LongId(), 0, "", true, accountDetail("page text", 70)},
        {27002, 9, 0, LongId(), 11, "", false, {}}, // 11 is the kind-5 page's only
        {26005, 15, 1, LongId(9, 9), 1, "Ann", true, accountPlain(4, 1)}, // another account than the page's
        {26005, 15, 2, account, 0, "Ann", true, accountDetail("Ann", 12)},
        {26005, 15, 2, account, 0, "", false, {}},                        // a detail without details
        {26005, 15, 1, account, 4, "Ann", true, accountPlain(4, 1)},
        {26005, 15, 1, account, 5, "Ann", true, accountPlain(5, 1)},
        {26005, 15, 1, account, 6, "Ann", true, accountPlain(9, 0)},
        {26005, 15, 1, account, 7, "Ann", true, accountPlain(8, 0)},
        {26005, 15, 1, account, 11, "Ann", true, accountPlain(10, 0)},
        {26005, 15, 1, account, 3, "Ann", false, {}},
        {26005, 15, 3, account, 1, "Ann", false, {}}, // an inner page of another kind
        {26005, 5, 1, account, 1, "Ann", false, {}},  // no inner page shown
    };
    for (const auto& c : cases) {
        taken_.clear();
        openPages(c.page, c.inner, account);
        auto message = answer(c.type);
        message->fields().setNumber("result", c.status);
        if (c.type == 26005) {
            message->fields().setId("accountId", c.answerId);
            message->fields().setText("name", String(c.name));
            message->fields().setNumber("valueA", 12);
        } else {
            message->fields().setText("text", String("page text"));
            message->fields().setNumber("value", 70);
        }
        send(std::move(message));
        PopupManager::destroyInstance();
        ASSERT_EQ(taken_.size(), c.gives ? 1u : 0u) << c.type << "/" << c.status << " on page " << c.page;
        if (c.gives) {
            EXPECT_EQ(taken_[0], c.want) << c.type << "/" << c.status;
        }
    }
}

TEST_F(AccountPageEventsTest, CodesRecordsAndTheEndOfTheServiceReachTheOpenPopup) {
    openPages(5);
    for (int32_t code : {0, 3, 4, -1}) {
        auto message = answer(26008);
        message->fields().setNumber("kind", code);
        message->fields().setNumber("flag", 1);
        send(std::move(message));
    }
    auto record = answer(26003);
    record->fields().setText("text", String("record"));
    send(std::move(record));
    send(answer(26004));
    const std::vector<PageEvent> want = {accountPlain(100, 1), accountPlain(103, 1), accountDetail("record", 0),
                                         accountPlain(5, 0)};
    EXPECT_EQ(taken_, want); // codes 4 and -1 give nothing
}

// New credentials are kept in the current slot whether or not the popup is open; the open popup closes
// its pages. An answer without an id or a token keeps nothing.
TEST_F(AccountPageEventsTest, NewCredentialsAreKeptAndCloseThePages) {
    LoadingState& loading = session_->loading();
    const int slot = loading.slotIndex();
    auto credential = [&](LongId id, const char* token) {
        auto message = answer(26007);
        message->fields().setId("accountId", id);
        message->fields().setText("passToken", String(token));
        send(std::move(message));
    };
    credential(LongId(0, 0), "tok-none");
    credential(LongId(5, 6), "");
    EXPECT_FALSE(loading.getCredential(slot).valid);

    credential(LongId(5, 6), "tok-1"); // no popup open: an account-flow popup opens with its result page
    EXPECT_TRUE(loading.getCredential(slot).valid);
    EXPECT_STREQ(loading.getCredential(slot).token.c_str(), "tok-1");
    EXPECT_TRUE(taken_.empty());
    ASSERT_NE(PopupManager::findInstance(), nullptr);
    EXPECT_NE(dynamic_cast<AccountFlowPopup*>(PopupManager::findInstance()->getTopPopup()), nullptr);
    PopupManager::destroyInstance();

    openPages(5);
    credential(LongId(7, 8), "tok-2");
    EXPECT_STREQ(loading.getCredential(slot).token.c_str(), "tok-2");
    ASSERT_EQ(taken_.size(), 1u);
    EXPECT_EQ(taken_[0], accountPlain(0, 0));
}

// Before the log-in completes the loading gate drops the answers, credentials included.
TEST_F(AccountPageEventsTest, TheLoadingGateDropsPageAnswersBeforeTheLogIn) {
    session_->loading().state = LoadingState::kLoggedIn - 1;
    openPages(5);
    send(answer(26004));
    auto message = answer(26007);
    message->fields().setId("accountId", LongId(5, 6));
    message->fields().setText("passToken", String("tok"));
    send(std::move(message));
    EXPECT_TRUE(taken_.empty());
    EXPECT_FALSE(session_->loading().getCredential(session_->loading().slotIndex()).valid);
}

} // namespace
} // namespace ql
