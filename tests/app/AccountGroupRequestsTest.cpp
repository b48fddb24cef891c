#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AppFixtures.h"
#include "LogCapture.h"
#include "PeerServer.h"
#include "app/AccountFlowPopup.h"
#include "app/AccountOffers.h"
#include "app/CardRequests.h"
#include "app/DebugOptions.h"
#include "app/GameCenterFriends.h"
#include "net/EmbeddedPlayerState.h"
#include "port/social/GameCenter.h"
#include "ui/PopupKinds.h"
#include "app/PendingChangeRequest.h"
#include "app/AccountRequests.h"
#include "app/FriendList.h"
#include "app/GroupState.h"
#include "GroupMembership.h"
#include "KeyListsTakerPopup.h"
#include "app/KakaoBridge.h"
#include "app/LineBridge.h"
#include "app/LoadingState.h"
#include "app/ClientSession.h"
#include "app/ProfileListState.h"
#include "home/ProfileRecords.h"
#include "net/EmbeddedHomeRecord.h"
#include "app/PlayerPopup.h"
#include "app/PlayerRequests.h"
#include "app/PurchaseManager.h"
#include "app/ServerFloatingTexts.h"
#include "app/QLIDManager.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "net/ServerConnection.h"
#include "net/SessionMessages.h"
#include "ui/PopupManager.h"
#include "port/keychain/Keychain.h"
#include "port/keychain/MemoryKeychain.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "TestPopupManager.h"

namespace ql {
namespace {


struct PageLog final : ITallyPageReceiver {
    bool onTallyPage(const FieldRecord& page) override {
        pages.push_back({page.number("kind"), page.number("requestId"),
                         static_cast<int64_t>(page.at("entries").records.size())});
        return static_cast<int>(pages.size()) < pagesWanted;
    }
    struct Page {
        int64_t kind, requestId, entries;
    };
    std::vector<Page> pages;
    int pagesWanted = 1; // the receiver stays registered until it has read this many pages
};

// A client connected to the test peer on 127.0.0.1, with the message manager the senders use.
class AccountGroupRequestsTest : public ::testing::Test, protected test::PeerSession {
protected:
    void SetUp() override {
        openPeerSession();
        group.setClock([this] { return seconds; });
    }
    void TearDown() override { closePeerSession(); }
    // The received messages go where the client's dispatcher sends them first.
    void deliver() {
        MessagePtr message;
        while (connection.popIncoming(message)) {
            if (group.handleMessage(message) == 0) {
                account.handleMessage(message);
            }
        }
    }
    // The peer's record of the requests, once `count` of them arrived.
    std::vector<std::string> requests(size_t count) {
        peer.waitFor([count](const PeerStats& s) { return s.accountRequests.size() >= count; }, 3000);
        return peer.stats().accountRequests;
    }
    void receive(std::unique_ptr<CatalogueMessage, MessageDeleter> message) {
        MessagePtr held(message.release());
        EXPECT_EQ(group.handleMessage(held), 1);
    }

    GroupState group;
    AccountRequests account;
    int64_t seconds = 1000;
};

TEST_F(AccountGroupRequestsTest, TallyPagesComeBackToTheirReceiversByRequestNumber) {
    PageLog first;
    PageLog second;
    const int32_t a = group.tallyList().requestPage(1, 0, 0, nullptr, &first);
    const LongId source(3, 4);
    const int32_t b = group.tallyList().requestPage(2, 5, 6, &source, &second);
    EXPECT_EQ(b, a + 1) << "one process-wide counter";
    EXPECT_EQ(group.tallyList().waiting(), 2u);
    ASSERT_TRUE(test::appWaitUntil([&] {
        deliver();
        return !first.pages.empty() && !second.pages.empty();
    }));
    ASSERT_EQ(first.pages.size(), 1u);
    EXPECT_EQ(first.pages[0].requestId, a);
    EXPECT_EQ(first.pages[0].kind, 1);
    EXPECT_EQ(first.pages[0].entries, kPeerTallyPageEntries);
    EXPECT_EQ(second.pages[0].requestId, b);
    EXPECT_EQ(second.pages[0].kind, 2);
    EXPECT_EQ(group.tallyList().waiting(), 0u);

    // Without a receiver the request is reported and sent all the same; its page finds nobody.
    int32_t c = 0;
    EXPECT_EQ(test::errorsDuring([&] { c = group.tallyList().requestPage(1, 0, 0, nullptr, nullptr); }), 1);
    // A receiver that went away is not called.
    group.tallyList().requestPage(1, 0, 0, nullptr, &first);
    group.tallyList().forget(&first);
    const std::vector<std::string> sent = requests(4);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0], "12160 kind 1 request " + std::to_string(a) + " values 0/0");
    EXPECT_EQ(sent[1], "12160 kind 2 request " + std::to_string(b) + " values 5/6");
    EXPECT_EQ(sent[2], "12160 kind 1 request " + std::to_string(c) + " values 0/0");
    test::appWaitUntil([&] {
        deliver();
        return false;
    }, 300);
    EXPECT_EQ(first.pages.size(), 1u);
}

// A receiver reading a list of several pages stays registered under its request number until it answers
// false; then a further page of that number finds nobody.
TEST_F(AccountGroupRequestsTest, AReceiverKeepsItsRequestNumberUntilItHasReadEnoughPages) {
    PageLog reader;
    reader.pagesWanted = 2;
    const int32_t number = group.tallyList().requestPage(1, 0, 0, nullptr, &reader);
    auto page = makeCatalogueMessage(group_requests::kTallyPageAnswerType);
    page->fields().setNumber("kind", 1);
    page->fields().setNumber("requestId", number);
    EXPECT_TRUE(group.tallyList().deliver(page->fields()));
    EXPECT_NE(group.tallyList().findPending(number), nullptr) << "the first of two pages";
    EXPECT_TRUE(group.tallyList().deliver(page->fields()));
    EXPECT_EQ(group.tallyList().findPending(number), nullptr);
    EXPECT_FALSE(group.tallyList().deliver(page->fields()));
    EXPECT_EQ(reader.pages.size(), 2u);
}

// Keyed number lists (22173) go to the lowest open popup of kind 114 that takes them, which keeps the last
// message; without one (none open, only the player confirmations of dialog types 113 and 114, a popup of
// kind 114 that takes no lists, or a taker that is closing) the message is handled and stays with the caller.
TEST_F(AccountGroupRequestsTest, KeyedListsGoToTheOpenPopupOfKind114ThatTakesThem) {
    PopupManager::createInstance();
    PopupManager& popups = *PopupManager::findInstance();
    auto keyLists = [](int32_t key, std::vector<int32_t> first) {
        auto message = makeCatalogueMessage(group_requests::kTallyKeyListsType);
        message->fields().at("entries").present = true;
        FieldRecord& entry = message->fields().append("entries");
        entry.setNumber("key", key);
        entry.at("list1").present = true;
        entry.at("list1").ints = std::move(first);
        return MessagePtr(message.release());
    };
    auto confirm = [](int kind) {
        auto held = makeCatalogueMessage(kind == player_requests::kSecondConfirmDialogType ? 12104 : 12105);
        return std::make_unique<PlayerConfirmPopup>(kind, std::move(held), String("Ann"));
    };
    auto untaken = [&](const char* what) {
        MessagePtr lists = keyLists(1, {1});
        EXPECT_EQ(group.handleMessage(lists), 1) << what;
        EXPECT_NE(lists, nullptr) << what;
    };
    untaken("no popup open");
    // Both confirmations are dialogs of kind 3, shown over each other as their openers show them (forced).
    ASSERT_TRUE(popups.showPopup(confirm(player_requests::kFirstConfirmDialogType), true, true));
    auto owned = confirm(player_requests::kSecondConfirmDialogType);
    PlayerConfirmPopup* second = owned.get();
    ASSERT_TRUE(popups.showPopup(std::move(owned), true, true));
    untaken("only the two player confirmations");
    Popup* plain = nullptr;
    {
        auto made = std::make_unique<Popup>(group_requests::kKeyListsPopupKind);
        plain = made.get();
        ASSERT_TRUE(popups.showPopup(std::move(made), false, true));
    }
    untaken("a popup of kind 114 that takes no lists");
    plain->close();
    popups.update(10.0f);

    auto madeTaker = std::make_unique<test::KeyListsTakerPopup>();
    test::KeyListsTakerPopup* taker = madeTaker.get();
    ASSERT_TRUE(popups.showPopup(std::move(madeTaker), false, true));
    for (int32_t key : {4, 6}) {
        MessagePtr lists = keyLists(key, {key, key + 1});
        EXPECT_EQ(group.handleMessage(lists), 1);
        EXPECT_EQ(lists, nullptr) << key;
    }
    EXPECT_EQ(taker->taken, 2);
    auto* last = dynamic_cast<const CatalogueMessage*>(taker->last.get());
    ASSERT_NE(last, nullptr);
    const FieldRecord& entry = last->fields().at("entries").records.at(0);
    EXPECT_EQ(entry.number("key"), 6);
    EXPECT_EQ(entry.at("list1").ints, (std::vector<int32_t>{6, 7}));
    EXPECT_TRUE(second->holdsMessage()) << "the confirmation's own request still waits for the player";
    taker->close();
    untaken("the taker closing");
    EXPECT_EQ(taker->taken, 2);
    PopupManager::destroyInstance();
}

// The account flow's popup: only its account page confirms (the code, the account's third text, a host name
// and the account id go out) or declines (a notice page of kind 2, no code); each code page that goes away,
// by the back button or with the popup, tells the server once.
TEST_F(AccountGroupRequestsTest, TheAccountFlowConfirmsOnItsAccountPageAndReportsEachCodePageThatGoesAway) {
    {
        AccountFlowPopup popup;
        EXPECT_FALSE(popup.confirmAccount()) << "no page yet";
        AccountFlowPage first;
        first.kind = 2;
        first.text = String("OLD-CODE");
        popup.pushPage(first);
        AccountFlowPage second;
        second.kind = 1;
        second.text = String("CODE-2");
        popup.pushPage(second);
        EXPECT_FALSE(popup.confirmAccount()) << "a code page does not confirm";
        EXPECT_FALSE(popup.declineAccount());
        EXPECT_TRUE(popup.goBack()); // the second code page goes away
        EXPECT_EQ(popup.codePagesClosed(), 1);

        PageEvent account;
        account.detail = true;
        account.text = String("CODE-2");
        account.textC = String("third text");
        account.accountId = LongId(7, 77);
        popup.pushPageEvent(account);
        EXPECT_TRUE(popup.confirmAccount());
        EXPECT_TRUE(popup.declineAccount());
        ASSERT_EQ(popup.currentPageKind(), 2);
        EXPECT_TRUE(popup.currentPage()->text.isEmpty());
    } // the popup goes with its first code page, its account page and the notice page
    const std::vector<std::string> sent = requests(3);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], "16001");
    EXPECT_EQ(sent[1], "16003 \"CODE-2\" \"third text\" host given 7-77");
    EXPECT_EQ(sent[2], "16001");
}

// A typed code goes out once its length is the one the code page needs, once per page, with the account
// stored for the current environment; pages that take no code send nothing.
TEST_F(AccountGroupRequestsTest, ATypedAccountCodeGoesOutOnceWhenItHasTheNeededLength) {
    LoadingState loading(settings, ClientVersion{});
    MessageManager::setGlobal(&manager); // the peer session's, in place of the state's idle one
    loading.storeCredential(loading.slotIndex(), String("stored-pass"), 3, 33);
    AccountFlowPopup popup;
    EXPECT_FALSE(popup.enterCode(String("ABCD"), 4, loading)) << "no page yet";
    popup.pushGenericPage(5, 0);
    EXPECT_FALSE(popup.enterCode(String("ABCD"), 4, loading)) << "a page of kind 5 takes no code";
    popup.pushGenericPage(2, 0);
    struct Typed {
        const char* text;
        bool sent;
    } const cases[] = {{"", false}, {"ABC", false}, {"ABCDE", false}, {"\xc3\xa9" "BCD", true}, {"WXYZ", false}};
    for (const Typed& typed : cases) {
        EXPECT_EQ(popup.enterCode(String(typed.text), 4, loading), typed.sent) << typed.text;
    }
    EXPECT_EQ(popup.currentPage()->text, String("\xc3\xa9" "BCD")) << "the page keeps the code it sent";
    const std::vector<std::string> sent = requests(1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "10121 3-33 code \"\xc3\xa9" "BCD\" token given service none");
    EXPECT_EQ(std::string(sent[0]).find("stored-pass"), std::string::npos);
}

TEST_F(AccountGroupRequestsTest, TheRequestTableStartsAndResetsEmptyAndOwnsItsWaitingRequests) {
    // A fresh group state: no group, no own member entry, an empty text and a table at its rest state.
    GroupState fresh;
    EXPECT_TRUE(fresh.getGroupId().isZero());
    EXPECT_EQ(fresh.getOwnPresence(), nullptr);
    EXPECT_TRUE(fresh.textHolder().text().isEmpty());
    EXPECT_FALSE(fresh.isRequestPending());
    const TallyListController::Status rest{0, -1, -1, false};
    EXPECT_EQ(fresh.tallyList().status(), rest);
    EXPECT_FALSE(fresh.tallyList().flag());
    EXPECT_TRUE(fresh.tallyList().text().isEmpty());
    EXPECT_EQ(fresh.tallyList().waiting(), 0u);
    test::enterGroup(fresh, LongId(8, 9));
    EXPECT_EQ(fresh.getGroupId(), LongId(8, 9));

    PageLog log;
    std::vector<int32_t> numbers;
    {
        // Three waiting requests, found in ascending number; the table deletes them when it goes.
        auto table = std::make_unique<TallyListController>();
        for (int kind = 1; kind <= 3; ++kind) {
            numbers.push_back(table->requestPage(kind, 0, 0, nullptr, &log));
        }
        EXPECT_EQ(table->waiting(), 3u);
        for (int32_t number : numbers) {
            const PendingRequest* pending = table->findPending(number);
            ASSERT_NE(pending, nullptr);
            EXPECT_EQ(pending->requestId, number);
            EXPECT_EQ(pending->listener, &log);
        }
        table->setFlag(true);
        table->setStatus({2, 5, 6, true});
        table->setText(String("left over"));
        table->reset();
        EXPECT_EQ(table->waiting(), 0u);
        EXPECT_EQ(table->findPending(numbers[0]), nullptr);
        EXPECT_EQ(table->status(), rest);
        EXPECT_FALSE(table->flag());
        EXPECT_TRUE(table->text().isEmpty());
        table->requestPage(4, 0, 0, nullptr, &log);
        table->requestPage(5, 0, 0, nullptr, &log);
    } // two still waiting: deleted with the table
    // A page for a request that was reset away finds nobody.
    FieldRecord page;
    page.setNumber("requestId", numbers[1]);
    EXPECT_FALSE(group.tallyList().deliver(page));
    EXPECT_TRUE(log.pages.empty());
    requests(5);
}

TEST_F(AccountGroupRequestsTest, RecommendedGroupsAreAskedAgainOnlyWhenForcedOrOlderThanAMinute) {
    EXPECT_FALSE(group.isRequestPending());
    ASSERT_TRUE(group.requestRecommendedGroups(false));
    EXPECT_TRUE(group.isRequestPending()) << "the request waits for its answer";
    ASSERT_TRUE(test::appWaitUntil([&] {
        deliver();
        return group.shownRecommended() != nullptr;
    }));
    EXPECT_FALSE(group.isRequestPending()) << "the answer came";
    EXPECT_EQ(group.shownRecommended()->at("entries").records.size(), static_cast<size_t>(kPeerRecommendedGroups));
    EXPECT_EQ(group.shownRecommended()->at("entries").records[1].at("name").text, String("Peer Group 2"));

    const struct {
        int64_t secondsLater;
        bool force;
        int sentAfter;
    } cases[] = {
        {59, false, 1}, // the kept list is shown again: its time stays that of the answer
        {0, false, 1},
        {1, false, 2},  // 60 seconds after the answer
        {0, true, 3},   // forced (the list just asked for has not come back: nothing is kept)
    };
    for (const auto& c : cases) {
        seconds += c.secondsLater;
        EXPECT_TRUE(group.requestRecommendedGroups(c.force));
        EXPECT_EQ(group.recommendedRequestsSent(), c.sentAfter) << seconds;
        if (c.sentAfter == 1) {
            ASSERT_NE(group.shownRecommended(), nullptr);
        }
    }
    EXPECT_EQ(requests(3), (std::vector<std::string>{"14303", "14303", "14303"}));
}

TEST_F(AccountGroupRequestsTest, GroupRequestsTakeTheirValuesFromTheKeptRecordsAndTheTypedText) {
    // Nothing kept yet: record 0.
    EXPECT_TRUE(group.sendTallyStageRequest());
    EXPECT_TRUE(group.sendGroupStatusRequest(false));
    auto tally = makeCatalogueMessage(group_requests::kTallyStatusType);
    tally->fields().record("status").record("stage").setNumber("stageId", 42);
    group.setTickSource([this] { return seconds * 10; });
    EXPECT_EQ(group.memberRecordTime(), 0);
    seconds = 1234;
    receive(std::move(tally));
    EXPECT_EQ(group.memberRecordTime(), 12340) << "the arrival is noted in ticks";
    auto status = makeCatalogueMessage(group_requests::kGroupStatusType);
    status->fields().record("status").record("first").setNumber("a", 17);
    EXPECT_EQ(group.secondRecordTime(), 0);
    const int32_t revision = group.viewRevision();
    seconds = 1240;
    receive(std::move(status));
    EXPECT_EQ(group.secondRecordTime(), 12400) << "the group status's arrival is noted too";
    EXPECT_EQ(group.viewRevision(), revision + 1);
    EXPECT_TRUE(group.sendTallyStageRequest());
    EXPECT_TRUE(group.sendGroupStatusRequest(false));
    EXPECT_TRUE(group.sendGroupStatusRequest(true));
    // A tally status without a stage drops the kept stage.
    auto empty = makeCatalogueMessage(group_requests::kTallyStatusType);
    empty->fields().record("status");
    receive(std::move(empty));
    EXPECT_TRUE(group.sendTallyStageRequest());

    const struct {
        const char* typed;
        bool sent;
    } lines[] = {{"hello group", true}, {"\n", false}, {"", false}, {"a\nb\n\n", true}, {"\n\n", false}};
    for (const auto& line : lines) {
        EXPECT_EQ(group.sendTypedText(String(line.typed)), line.sent) << line.typed;
    }
    // The text holder keeps the last line sent, without its separators.
    EXPECT_EQ(group.textHolder().text(), String("ab"));
    const struct {
        int32_t rank;
        int32_t next;
    } ranks[] = {{0, 0}, {1, 3}, {2, 0}, {3, 4}, {4, 2}, {5, 0}};
    for (const auto& r : ranks) {
        EXPECT_EQ(nextMemberRank(r.rank), r.next) << r.rank;
    }
    EXPECT_TRUE(group.sendMemberRankChange(LongId(5, 21), 3));

    const std::vector<std::string> expected = {
        "12173 record 0",  "12196 record 0",       "12173 record 42", "12196 record 17", "12234 record 17",
        "12173 record 0",  "14315 \"hello group\"", "14315 \"ab\"",    "14306 5-21 rank 4"};
    EXPECT_EQ(requests(expected.size()), expected);
}

TEST_F(AccountGroupRequestsTest, AccountRequestsKeepTheirOnceRulesAndTheShareCodeComesBack) {
    EXPECT_TRUE(account.requestPlayerList());
    EXPECT_FALSE(account.requestPlayerList()) << "once per run";

    EXPECT_FALSE(account.pressPageRequest([] { return false; })) << "the check refuses: nothing sent";
    EXPECT_TRUE(account.pageButtonsEnabled());
    EXPECT_TRUE(account.pressPageRequest([] { return true; }));
    EXPECT_FALSE(account.pageButtonsEnabled());
    EXPECT_FALSE(account.pressPageRequest([] { return true; })) << "both buttons are disabled";

    EXPECT_TRUE(account.pressShareButton());
    ASSERT_TRUE(test::appWaitUntil([&] {
        deliver();
        return !account.shareCode().isEmpty();
    }));
    EXPECT_EQ(account.shareCode(), String(kPeerShareCode));
    EXPECT_TRUE(account.pressShareButton()); // now the code is copied, nothing is sent
    EXPECT_EQ(account.pasteboard(), String(kPeerShareCode));
    EXPECT_EQ(account.shareRequestsSent(), 1);
    EXPECT_EQ(requests(3), (std::vector<std::string>{"14114", "16000", "16939"}));
}

TEST_F(AccountGroupRequestsTest, StoreOutcomesAreReportedOnceLoggedInAndTheStoreStatusWhenTheShopOpens) {
    LocalStore::clearOffers();
    LocalStore::offer({"gems_small", "0.99 USD", "US", "", ""});
    LocalStore::setPaymentsEnabled(true);
    test::loadStoreProductRows({{"gems_small", 99}});
    PurchaseManager purchases;
    purchases.onLoginAccepted(String("store"), String("7-1"));
    LocalStore::cancelNextPurchase();
    ASSERT_TRUE(purchases.buy(String("gems_small")));
    std::string kept;
    ASSERT_TRUE(keychain.read(PurchaseManager::kOutcomesKey, kept));
    EXPECT_EQ(kept, "gems_small");
    keychain.write(PurchaseManager::kOutcomesKey, "gems_small;a;b");

    EXPECT_FALSE(purchases.flushSavedOutcomes(LoadingState::kLoggedIn - 1)) << "not logged in yet";
    EXPECT_TRUE(keychain.read(PurchaseManager::kOutcomesKey, kept));
    EXPECT_TRUE(purchases.flushSavedOutcomes(LoadingState::kLoggedIn));
    EXPECT_FALSE(keychain.read(PurchaseManager::kOutcomesKey, kept)) << "deleted once reported";
    // An empty list is deleted without a report; it is looked at again only after a new outcome.
    keychain.write(PurchaseManager::kOutcomesKey, "");
    EXPECT_FALSE(purchases.flushSavedOutcomes(LoadingState::kLoggedIn));
    EXPECT_TRUE(keychain.read(PurchaseManager::kOutcomesKey, kept)) << "not armed: left alone";
    purchases.outcomesReported = false;
    EXPECT_FALSE(purchases.flushSavedOutcomes(LoadingState::kLoggedIn));
    EXPECT_FALSE(keychain.read(PurchaseManager::kOutcomesKey, kept));
    // Ids the plain list cannot tell apart reach the server as they were.
    purchases.addOutcome("gems_small");
    purchases.addOutcome("a;b");
    purchases.addOutcome("");
    EXPECT_TRUE(purchases.flushSavedOutcomes(LoadingState::kLoggedIn));

    purchases.noteShopOpen(true);
    purchases.noteShopOpen(true); // still open: one report
    purchases.noteShopOpen(false);
    purchases.noteShopOpen(true);
    EXPECT_EQ(purchases.storeStatusReports, 2);
    EXPECT_EQ(requests(4), (std::vector<std::string>{"10160 [gems_small|a|b]", "10160 [|a;b|gems_small]", "14166 value 1",
                                                     "14166 value 1"}));
    LocalStore::clearOffers();
    LocalStore::setPaymentsEnabled(false);
    DataTables::unloadAll();
}

TEST(OutcomeListTest, SplitsAtTheFirstTenSeparators) {
    const struct {
        const char* list;
        std::vector<std::string> texts;
    } cases[] = {
        {"gems", {"gems"}},
        {"a;b;c", {"a", "b", "c"}},
        {";a;b", {";a;b"}}, // a list that starts with its separator is one text
        {"a;;b", {"a", ";b"}},
        {"1;2;3;4;5;6;7;8;9;10;11;12", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11;12"}},
        {"1;2;3;4;5;6;7;8;9;10;11", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        for (const String& text : splitOutcomeList(c.list)) {
            got.emplace_back(text.c_str());
        }
        EXPECT_EQ(got, c.texts) << c.list;
    }
}

TEST_F(AccountGroupRequestsTest, TheSdkFriendsIdsGoOutOnceWhenTheBridgeIsActiveAndHasIds) {
    test::ScopedKakaoSetting kakaoSetting; // the settings allow the bridge
    KakaoBridge inactive; // never started
    inactive.onFriends({{"x-1", "Choi", ""}});
    EXPECT_FALSE(inactive.friendIdsSent);

    KakaoBridge kakao;
    kakao.start(String("ko-KR"), String());
    ASSERT_TRUE(kakao.isActive());
    kakao.onFriends({{"", "no id", ""}}); // no id: nothing goes out, the bridge may send later
    EXPECT_FALSE(kakao.friendIdsSent);
    kakao.onFriends({{"k-7", "Lee", ""}, {"", "no id", ""}, {"k-9", "Kim", ""}});
    EXPECT_TRUE(kakao.friendIdsSent);
    kakao.onFriend({"k-10", "Han", ""}); // sent once only
    EXPECT_FALSE(kakao.sendFriendIds());

    LineBridge line(String("config-a"), String("config-b"));
    line.start(String("ja_JP"), String());
    ASSERT_TRUE(line.isActive());
    line.onFriend({"l-3", "Ito", ""});
    EXPECT_TRUE(line.friendIdsSent);

    const std::vector<std::string> sent = requests(2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], "10514 ids k-7 k-9");
    EXPECT_EQ(sent[1], "10516 ids l-3");
}

// The group action: without a group of its own the player joins at once; in the same group only a floating
// text answers; in another group a question asks first and its ok sends the join.
TEST_F(AccountGroupRequestsTest, JoiningAGroupAsksFirstFromAnotherGroupAndNeverTheSameOne) {
    PopupManager::createInstance();
    PopupManager& popups = *PopupManager::findInstance();
    EXPECT_EQ(group.joinGroup(LongId(), String("none")), GroupState::JoinOutcome::NotSent);
    EXPECT_EQ(group.joinGroup(LongId(9, 100), String("Peer Group 1")), GroupState::JoinOutcome::Sent);
    test::enterGroup(group, LongId(9, 100));
    EXPECT_EQ(group.joinGroup(LongId(9, 100), String("Peer Group 1")), GroupState::JoinOutcome::SameGroup);
    EXPECT_EQ(popups.getTopPopup(), nullptr);
    EXPECT_EQ(group.joinGroup(LongId(9, 101), String("Peer Group 2")), GroupState::JoinOutcome::Asked);
    auto* question = dynamic_cast<QuestionPopup*>(popups.getTopPopup());
    ASSERT_NE(question, nullptr);
    ASSERT_NE(question->okButton(), nullptr);
    question->onButtonPressed(*question->okButton());
    const std::vector<std::string> expected = {"17190 9-100 \"Peer Group 1\"", "17190 9-101 \"Peer Group 2\""};
    EXPECT_EQ(requests(expected.size()), expected);
    PopupManager::destroyInstance();
}

TEST(AccountBridgeIdsTest, WithoutAMessageManagerTheIdsWaitForTheNextList) {
    test::ScopedKakaoSetting kakaoSetting; // the settings allow the bridge
    KakaoBridge kakao;
    kakao.start(String("ko-KR"), String());
    ASSERT_TRUE(kakao.isActive());
    kakao.onFriends({{"k-1", "Lee", ""}});
    EXPECT_FALSE(kakao.friendIdsSent);
}

TEST_F(AccountGroupRequestsTest, ThePlayerPopupsButtonsAndThePopupActionKindsSendThePlayerActions) {
    const LongId player(5, 6);
    PlayerPopup first(player);
    EXPECT_FALSE(first.onDialogButton(3)) << "no fourth button";
    EXPECT_FALSE(first.onDialogButton(-1));
    EXPECT_TRUE(first.onDialogButton(0));
    PlayerPopup second(player);
    EXPECT_TRUE(second.onDialogButton(1));
    PlayerPopup third(LongId(5, 7));
    EXPECT_TRUE(third.onDialogButton(2));
    EXPECT_EQ(first.actionsSent() + second.actionsSent() + third.actionsSent(), 3);
    const struct {
        int kind;
        bool sends;
    } kinds[] = {{74, false}, {75, true}, {76, true}, {77, true}, {78, true}, {79, true}, {80, false}};
    for (const auto& c : kinds) {
        EXPECT_EQ(runPlayerPopupAction(c.kind, LongId(7, c.kind)), c.sends) << c.kind;
    }
    EXPECT_TRUE(sendPlayerAction(10502, LongId(8, 1), 4, 3));
    EXPECT_FALSE(sendPlayerAction(10504, LongId(8, 1))) << "not a player action";
    PlayerPopup actions(LongId(9, 2));
    EXPECT_FALSE(actions.runAction(80)) << "not a popup action kind on a player";
    EXPECT_TRUE(actions.runAction(79));
    EXPECT_EQ(actions.actionsSent(), 1);

    const std::vector<std::string> sent = requests(10);
    const std::vector<std::string> expected = {"10501 5-6",  "10506 5-6", "14352 5-7", "10506 7-75",
                                               "10506 7-76", "10506 7-77",          "10502 7-78 source 0 value 0",
                                               "10501 7-79", "10502 8-1 source 4 value 3", "10501 9-2"};
    EXPECT_EQ(sent, expected);
}

TEST_F(AccountGroupRequestsTest, ATextToAPlayerWatchesThatPlayerAndTheSettingFlipsWithEachSend) {
    FriendList list;
    MessageManager::setGlobal(nullptr);
    EXPECT_FALSE(list.sendTextTo(LongId(3, 1), String("hi")));
    EXPECT_EQ(list.watchedId, nullptr) << "nothing went out: nothing watched";
    EXPECT_FALSE(list.toggleServerFlag());
    EXPECT_FALSE(list.serverFlag);
    MessageManager::setGlobal(&manager);

    ASSERT_TRUE(list.sendTextTo(LongId(3, 1), String("hi")));
    ASSERT_TRUE(list.sendTextTo(LongId(3, 2), String("again")));
    ASSERT_NE(list.watchedId, nullptr);
    EXPECT_EQ(*list.watchedId, LongId(3, 2)) << "the later player replaces the earlier";
    ASSERT_TRUE(list.toggleServerFlag());
    EXPECT_TRUE(list.serverFlag);
    ASSERT_TRUE(list.toggleServerFlag());
    EXPECT_FALSE(list.serverFlag);
    const std::vector<std::string> expected = {"13922 3-1 \"hi\"", "13922 3-2 \"again\"", "10576 enabled 1",
                                               "10576 enabled 0"};
    EXPECT_EQ(requests(4), expected);
}

// The developer account request goes out on the frame after its flag is set, with the stored and the
// platform account texts and the value 0, and then waits fifteen seconds; nothing sent keeps the flag.
TEST_F(AccountGroupRequestsTest, TheDeveloperAccountRequestGoesOnceItsFlagIsSet) {
    DebugOptions options;
    options.storedAccountText = String("dev");
    options.platformAccountText = String("plat");
    options.update(1.0f);
    EXPECT_EQ(options.accountRequestWait, 0.0f) << "no flag: nothing sent";
    MessageManager::setGlobal(nullptr);
    options.sendAccountRequestFlag = true;
    options.update(1.0f);
    EXPECT_TRUE(options.sendAccountRequestFlag) << "no message manager: the flag stays";
    MessageManager::setGlobal(&manager);
    options.update(0.5f);
    EXPECT_FALSE(options.sendAccountRequestFlag);
    EXPECT_EQ(options.accountRequestWait, DebugOptions::kAccountRequestWaitSeconds);
    options.update(4.0f);
    EXPECT_EQ(options.accountRequestWait, 11.0f);
    options.update(20.0f);
    EXPECT_EQ(options.accountRequestWait, 0.0f);
    EXPECT_EQ(requests(1), std::vector<std::string>{"14266 \"dev\" \"plat\" value 0"});
}

// The account offers: the service may take one, an offer whose flag is set opens the service's popup while
// the service is active, the others open the account-switch popup when no popup is up (or show a notice when
// they name no account); the platform offer without a second text is remembered with a count. Confirming the
// account-switch popup asks the server for the offered account.
TEST_F(AccountGroupRequestsTest, AccountOffersOpenTheirPopupsAndTheSwitchPopupAsksForTheOfferedAccount) {
    using namespace account_offers;
    test::OfferTakingService service;
    setQLIDManager(&service);
    AccountOffers& offers = AccountOffers::instance();
    offers.reset();
    createPendingChangeRequest();
    PopupManager* popups = ql::test::testPopupManager();
    ASSERT_NE(popups, nullptr);
    auto offer = [&](int32_t type, bool withId, bool flag, const char* text1, const char* text2,
                     bool withRecord = true) {
        auto message = makeCatalogueMessage(type);
        FieldRecord& f = message->fields();
        if (!withRecord) {
            f.values()[static_cast<size_t>(f.indexOf("player"))].embedded.reset();
        }
        if (withId) {
            f.setId("accountId", LongId(6, type % 100));
        }
        if (f.indexOf("flag") >= 0) {
            f.setNumber("flag", flag ? 1 : 0);
        }
        if (text1 != nullptr) {
            f.setText("text1", String(text1));
        }
        if (text2 != nullptr) {
            f.setText("text2", String(text2));
        }
        MessagePtr held(message.release());
        EXPECT_EQ(offers.handleMessage(held), 1) << type;
    };
    const struct {
        int32_t type;
        bool withId, withRecord, flag, serviceActive, serviceTakes;
        const char* text2;
        int dialogType; // 0: none opens
        int notices;
    } cases[] = {
        {kSwitchOfferType, true, true, false, false, false, nullptr, kSwitchDialogType, 0},
        // The switch shows the offered player record: without one a notice, without an id the popup still opens.
        {kSwitchOfferType, true, false, false, false, false, nullptr, 0, 1},
        {kSwitchOfferType, false, true, false, false, false, nullptr, kSwitchDialogType, 0},
        {kSwitchOfferType, true, true, true, true, false, nullptr, kBridgeDialogType, 0},
        {kSwitchOfferType, true, true, true, true, true, nullptr, 0, 0},       // the service takes it
        {kSwitchOfferType, true, true, true, false, true, nullptr, kSwitchDialogType, 0}, // an inactive service is not asked
        {kRecoveredOfferType, true, true, false, false, false, "b", kSwitchDialogType, 0},
        {kRecoveredOfferType, true, true, false, false, false, nullptr, 0, 0}, // no second text: logged
        {kFirstListedOfferType, true, true, false, false, false, nullptr, kFirstListedDialogType, 0},
        {kSecondListedOfferType, true, true, false, false, false, nullptr, kSecondListedDialogType, 0},
    };
    for (const auto& c : cases) {
        service.enabled = c.serviceActive;
        service.takes = c.serviceTakes;
        const int notices = offers.noticesShown();
        offer(c.type, c.withId, c.flag, "a", c.text2, c.withRecord);
        EXPECT_EQ(offers.noticesShown() - notices, c.notices) << c.type;
        EXPECT_EQ(popups->getPopupCount(), c.dialogType != 0 ? 1 : 0) << c.type;
        if (c.dialogType != 0) {
            // A dialog type of the generic dialog: the popup answers kind 3, never the type's number.
            AccountOfferPopup* open = findAccountOfferPopup(c.dialogType);
            ASSERT_NE(open, nullptr) << c.type;
            EXPECT_EQ(open->getPopupKind(), ConnectionPopup::kKind);
            EXPECT_EQ(popups->findPopupByType(c.dialogType), nullptr);
            EXPECT_EQ(open->offer().at("accountId").id, c.withId ? LongId(6, c.type % 100) : LongId()) << c.type;
            popups->closePopupOfKind(ConnectionPopup::kKind);
            popups->update(1.0f);
        }
    }
    // Enabled developer options keep a flagged offer's service dialog closed, and the offer opens nothing else.
    DebugOptions::setDeveloperBuild(true);
    DebugOptions& options = createDebugOptions();
    DebugOptions::setDeveloperBuild(DebugOptions::kDeveloperSwitch);
    ASSERT_TRUE(options.enabled());
    service.enabled = true;
    service.takes = false;
    offer(kSwitchOfferType, true, true, "a", nullptr);
    EXPECT_EQ(popups->getPopupCount(), 0);
    destroyDebugOptions();
    // Without the platform-account bridge that sends the account change, the switch offer opens nothing.
    destroyPendingChangeRequest();
    offer(kSwitchOfferType, true, false, "a", nullptr);
    EXPECT_EQ(popups->getPopupCount(), 0);
    createPendingChangeRequest();
    // While the connection popup is up, the switch offer waits for nothing: no popup over it. Another
    // popup does not hold it back.
    service.enabled = false;
    for (const int open : {kConnectionPopupKind, 108}) {
        ASSERT_TRUE(popups->showPopup(std::make_unique<Popup>(open)));
        offer(kSwitchOfferType, true, false, "a", nullptr);
        EXPECT_EQ(findAccountOfferPopup(kSwitchDialogType) != nullptr, open != kConnectionPopupKind) << open;
        popups->closePopupOfKind(ConnectionPopup::kKind);
        popups->closePopupOfKind(open);
        popups->update(1.0f);
    }

    // The platform offer needs the Game Center manager; the bridge's own offer goes to the service.
    offer(kPlatformOfferType, true, false, "x", nullptr);
    EXPECT_EQ(offers.rememberedCount(), 0) << "no Game Center manager";
    offer(kBridgeOfferType, true, false, "x", nullptr);
    EXPECT_EQ(service.accountOffers, 1);

    // The asked account: the offer's id, else its player record's; with neither, nothing is asked.
    const struct {
        bool withId;
        LongId recordAccount;
        bool sent;
    } confirms[] = {
        {true, LongId(1, 1), true},
        {false, LongId(3, 2), true},
        {false, LongId(), false},
    };
    for (const auto& c : confirms) {
        AccountOfferPopup confirm(kSwitchDialogType, [&] {
            auto message = makeCatalogueMessage(kSwitchOfferType);
            if (c.withId) {
                message->fields().setId("accountId", LongId(9, 4));
            }
            embeddedPlayerState(message->fields(), "player")->setAccountId(c.recordAccount);
            return message->fields();
        }());
        EXPECT_EQ(confirm.onDialogButton(0), c.sent) << c.recordAccount.low;
    }
    AccountOfferPopup other(kFirstListedDialogType, [] {
        auto message = makeCatalogueMessage(kSwitchOfferType);
        message->fields().setId("accountId", LongId(9, 4));
        return message->fields();
    }());
    EXPECT_FALSE(other.onDialogButton(0)) << "only the account-switch popup asks";
    EXPECT_EQ(requests(2), (std::vector<std::string>{"10118 9-4 flags 0/0", "10118 3-2 flags 0/0"}));
    destroyPendingChangeRequest();
    setQLIDManager(nullptr);
    PopupManager::destroyInstance();
}

// The platform offer (22687) without its offer text counts how often in a row it came with the same key,
// in two keychain entries that outlive the offers' object; with its text it opens the account-switch
// popup (unless the connection popup is up) and empties the key. The account service's current account
// or open window, and enabled developer options, leave everything as it was.
TEST_F(AccountGroupRequestsTest, ThePlatformOffersRepeatCountIsKeptInTheKeychain) {
    using namespace account_offers;
    LocalGameCenter gameCenter;
    createGameCenterFriends(&gameCenter);
    test::OfferTakingService service;
    setQLIDManager(&service);
    AccountOffers& offers = AccountOffers::instance();
    PopupManager* popups = ql::test::testPopupManager();
    ASSERT_NE(popups, nullptr);
    auto offer = [&](const char* key, const char* text) {
        auto message = makeCatalogueMessage(kPlatformOfferType);
        message->fields().setText("text1", String(key));
        if (text != nullptr) {
            message->fields().setText("text2", String(text));
        }
        MessagePtr held(message.release());
        EXPECT_EQ(offers.handleMessage(held), 1);
    };
    auto stored = [&](const char* name) {
        std::string value;
        return keychain.read(name, value) ? value : std::string("(none)");
    };
    EXPECT_EQ(offers.rememberedCount(), 0);
    for (int i = 0; i < 3; ++i) {
        offer("key-a", nullptr);
        offers.reset(); // a new run: only the keychain remembers
    }
    EXPECT_EQ(stored(AccountOffers::kRepeatCountEntry), "3");
    EXPECT_EQ(stored(AccountOffers::kRepeatKeyEntry), "key-a");
    EXPECT_EQ(offers.rememberedCount(), 3);
    offer("key-b", nullptr);
    EXPECT_EQ(stored(AccountOffers::kRepeatCountEntry), "1");
    EXPECT_STREQ(offers.rememberedText().c_str(), "key-b");

    // Nothing moves while the service has a current account or its window is open, or the developer
    // options are enabled.
    service.enabled = true;
    service.accounts.push_back(QLIDAccountEntry{String("QL-9"), String("a@example.invalid"), String(), String("t"),
                                                String(), true});
    service.setCurrentAccount(&service.accounts[0]);
    ASSERT_TRUE(service.hasCurrentAccount());
    offer("key-b", nullptr);
    offer("key-b", "offer");
    service.setCurrentAccount(nullptr);
    service.enabled = false;
    DebugOptions::setDeveloperBuild(true);
    ASSERT_TRUE(createDebugOptions().enabled());
    DebugOptions::setDeveloperBuild(DebugOptions::kDeveloperSwitch);
    offer("key-b", nullptr);
    destroyDebugOptions();
    EXPECT_EQ(stored(AccountOffers::kRepeatCountEntry), "1");
    EXPECT_EQ(popups->getPopupCount(), 0);

    // With its text: held back by the connection popup, else the popup opens and the key goes.
    ASSERT_TRUE(popups->showPopup(std::make_unique<Popup>(kConnectionPopupKind)));
    offer("key-b", "offer");
    EXPECT_EQ(findAccountOfferPopup(kSwitchDialogType), nullptr);
    EXPECT_EQ(stored(AccountOffers::kRepeatKeyEntry), "key-b");
    popups->closePopupOfKind(kConnectionPopupKind);
    popups->update(1.0f);
    offer("key-b", "offer");
    EXPECT_NE(findAccountOfferPopup(kSwitchDialogType), nullptr);
    EXPECT_EQ(stored(AccountOffers::kRepeatKeyEntry), "");
    offer("key-b", nullptr);
    EXPECT_EQ(stored(AccountOffers::kRepeatCountEntry), "1") << "a new key after the popup emptied it";
    popups->closePopupOfKind(ConnectionPopup::kKind);
    popups->update(1.0f);
    setQLIDManager(nullptr);
    destroyGameCenterFriends();
}

// The entry list's answers that ask again: 22100 with its status clear (about the profile's player, or
// without one when it brings none), 22101 and 22106 (without a player); one ask at a time until its answer
// comes, and a 22100 with its status set asks nothing.
TEST_F(AccountGroupRequestsTest, TheEntryListsAnswersAskThePlayerRequestStateAgain) {
    PlayerRequestState& state = PlayerRequestState::instance();
    createProfileListState();
    ClientSession session(ConnectionSettings{}, ClientVersion{});
    session.loading().state = LoadingState::kLoggedIn;
    MessageManager::setGlobal(&manager); // the session's dispatcher, the test peer's connection
    auto dispatch = [&](int32_t type, int32_t status, int32_t profileLow) {
        auto message = makeCatalogueMessage(type);
        message->fields().setNumber("status", status);
        if (profileLow > 0) {
            ProfileDetails* details = profileDetails(message->fields().record("profile"));
            ASSERT_NE(details, nullptr);
            details->head.id = LongId(6, profileLow);
        }
        message->encode(); // as it comes off the wire
        auto received = makeCatalogueMessage(type);
        received->setBody(message->stream().getData(), message->stream().getLength());
        ASSERT_TRUE(received->decode()) << type;
        session.onMessage(MessagePtr(received.release()));
    };
    const struct {
        int32_t type;
        int32_t status;
        int32_t profileLow; // 0: no profile
        bool asks;
        int reason;
        int32_t playerLow; // of the kept player, 0: none
    } cases[] = {
        {22100, 0, 4, true, PlayerRequestState::kReasonWithPlayer, 4},
        {22100, 0, 0, true, PlayerRequestState::kReasonWithoutPlayer, 0},
        {22100, 2, 4, false, 0, 0},
        {22101, 0, 0, true, PlayerRequestState::kReasonWithoutPlayer, 0},
        {22106, 1, 0, true, PlayerRequestState::kReasonWithoutPlayer, 0},
    };
    size_t sent = 0;
    for (const auto& c : cases) {
        state.reset();
        dispatch(c.type, c.status, c.profileLow);
        EXPECT_EQ(state.pendingMarker(), c.asks ? 1 : 0) << c.type << "/" << c.status;
        if (!c.asks) {
            continue;
        }
        ++sent;
        EXPECT_EQ(state.reason(), c.reason) << c.type;
        if (c.playerLow == 0) {
            EXPECT_EQ(state.requestedPlayer(), nullptr) << c.type;
        } else {
            ASSERT_NE(state.requestedPlayer(), nullptr) << c.type;
            EXPECT_EQ(*state.requestedPlayer(), LongId(6, c.playerLow));
        }
        dispatch(22101, 0, 0); // while the ask waits for its answer: nothing more goes out
    }
    EXPECT_EQ(requests(sent), std::vector<std::string>(sent, "12102"));
    state.reset();
    destroyProfileListState();
}

// An ask of the request state holds the next one only until its answer (the whole list, 22102) comes or
// its one-second cool-down runs out in the session's frames; then a refresh goes out again.
TEST_F(AccountGroupRequestsTest, TheRefreshAskGoesOutAgainAfterItsAnswerOrItsCoolDown) {
    PlayerRequestState& state = PlayerRequestState::instance();
    state.reset();
    createProfileListState();
    ClientSession session(ConnectionSettings{}, ClientVersion{});
    session.loading().state = LoadingState::kLoggedIn;
    MessageManager::setGlobal(&manager);
    auto dispatch = [&](int32_t type) {
        auto message = makeCatalogueMessage(type);
        if (type != 22102) {
            message->fields().setNumber("status", 0);
        }
        session.onMessage(MessagePtr(message.release()));
    };
    const struct {
        const char* between;
        bool answer;          // a 22102 comes between the two asks
        std::vector<float> frames; // then the session's frames of these times
        bool secondGoesOut;
    } cases[] = {
        {"nothing", false, {}, false},
        {"the answer", true, {}, true},
        {"half the cool-down", false, {0.5f}, false},
        {"the cool-down in two frames", false, {0.6f, 0.6f}, true},
        {"one long frame", false, {1.0f}, true},
    };
    size_t sent = 0;
    for (const auto& c : cases) {
        state.reset();
        dispatch(22101);
        ASSERT_EQ(state.pendingMarker(), 1) << c.between;
        ++sent;
        if (c.answer) {
            dispatch(22102);
        }
        for (float dt : c.frames) {
            session.update(0.0f, dt);
        }
        // (the session's own connection never came up, so its frame stopped it: it is logged in again)
        session.loading().state = LoadingState::kLoggedIn;
        dispatch(22101);
        EXPECT_EQ(state.pendingMarker(), 1) << c.between;
        if (c.secondGoesOut) {
            ++sent;
        }
        EXPECT_EQ(requests(sent).size(), sent) << c.between;
    }
    EXPECT_EQ(requests(sent), std::vector<std::string>(sent, "12102"));
    state.reset();
    destroyProfileListState();
}

// The player menu sends only what the player confirmed: a confirmation popup that goes unconfirmed drops
// its message, a confirmed one sends it once; the request state asks once until its answer comes and sends
// its pending player once, from popup 111 or 112 only while it holds one.
TEST_F(AccountGroupRequestsTest, ThePlayerMenuSendsOnlyWhatThePlayerConfirmed) {
    auto withPlayer = [](int32_t type, const LongId& id) {
        auto message = makeCatalogueMessage(type);
        message->fields().setId("playerId", id);
        return message;
    };
    PlayerRequestState& state = PlayerRequestState::instance();
    state.reset();
    {
        PlayerConfirmPopup dropped(player_requests::kSecondConfirmDialogType, withPlayer(12104, LongId(5, 1)), String("Ann"));
        EXPECT_TRUE(dropped.holdsMessage());
        dropped.close();
    }
    PlayerConfirmPopup confirmed(player_requests::kFirstConfirmDialogType, withPlayer(12105, LongId(5, 2)), String("Bo"));
    EXPECT_TRUE(confirmed.confirm());
    EXPECT_FALSE(confirmed.holdsMessage());
    EXPECT_FALSE(confirmed.confirm()) << "sent once";

    const LongId asked(5, 3);
    EXPECT_TRUE(state.request(&asked));
    EXPECT_EQ(state.reason(), PlayerRequestState::kReasonWithPlayer);
    ASSERT_NE(state.requestedPlayer(), nullptr);
    EXPECT_EQ(*state.requestedPlayer(), asked);
    EXPECT_FALSE(state.request(nullptr)) << "the first ask is pending";
    state.onAnswered();
    EXPECT_TRUE(state.request(nullptr));
    EXPECT_EQ(state.reason(), PlayerRequestState::kReasonWithoutPlayer);
    EXPECT_EQ(state.requestedPlayer(), nullptr);

    PlayerConfirmPopup nothingPending(player_requests::kFirstPendingDialogType, nullptr, String("Cy"));
    EXPECT_FALSE(nothingPending.confirm());
    state.setPendingPlayer(LongId(5, 4), 7, -8);
    PlayerConfirmPopup pending(player_requests::kSecondPendingDialogType, nullptr, String("Cy"));
    EXPECT_TRUE(pending.confirm());
    EXPECT_FALSE(state.hasPendingPlayer());
    PlayerConfirmPopup again(player_requests::kFirstPendingDialogType, nullptr, String("Cy"));
    EXPECT_FALSE(again.confirm()) << "the pending player went out once";

    PlayerPopup popup(LongId(5, 5));
    EXPECT_TRUE(popup.confirmPlayer());

    const std::vector<std::string> expected = {"12105 5-2", "12102", "12102", "12125 5-4 values 7/-8", "12101 5-5"};
    EXPECT_EQ(requests(expected.size()), expected);
    state.reset();
}

// A card popup's button bound to the card's row message: pressing it closes the popup and sends the row
// once (no row: the row encoding's none); a popup that goes unpressed drops its message; a missing
// button binds nothing.
TEST_F(AccountGroupRequestsTest, ACardPopupsBoundButtonSendsTheCardsRowOnce) {
    registerPopupParts();
    const GameData* row = nullptr; // the walk's script test sends a table row
    {
        Popup unpressed(popup_parts::kQuestionKind, String(popup_parts::kQuestionExport));
        ASSERT_NE(bindCardRowButton(unpressed, "ok_btn", row), nullptr);
    }
    Popup popup(popup_parts::kQuestionKind, String(popup_parts::kQuestionExport));
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_EQ(bindCardRowButton(popup, "no_such_btn", row), nullptr); }), 1);
    int sends = 0;
    Button* button = bindCardRowButton(popup, "ok_btn", row, [&sends](bool sent) { sends += sent ? 1 : 100; });
    ASSERT_NE(button, nullptr);
    PopupButtonAction* action = nullptr;
    for (const auto& candidate : popup.buttonActions()) {
        if (candidate->button == button) {
            action = candidate.get();
        }
    }
    ASSERT_NE(action, nullptr);
    action->invoke();
    EXPECT_TRUE(popup.isClosing() || popup.isClosed());
    EXPECT_EQ(action->message, nullptr) << "the action gave its message up";
    action->invoke();
    EXPECT_EQ(sends, 1) << "told once that the message went out";
    const std::vector<std::string> expected = {"12998 row 0"};
    EXPECT_EQ(requests(1), expected);
}

} // namespace
} // namespace ql
