// The home screens' small callables: the shell's events and a resume as refresh notices to the home's
// screens, the choice and link analytics events, closing with the connection alert, the home's
// forwarders, the list popup's entry callables, the platform's text answers and a row's check view.
#include "CurrentPopups.h"
#include "app/ScreenHooks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CurrentHome.h"
#include "LogCapture.h"
#include "MemoryTexts.h"
#include "ReadyHome.h"
#include "TestSupport.h"
#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/ListPopup.h"
#include "app/PlatformTexts.h"
#include "app/SystemAlerts.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "files/VirtualFileSystem.h"
#include "home/HomeLogic.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "home/ProgressRecord.h"
#include "net/ClientEvent.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/DisplayObject.h"
#include "ui/TextField.h"

namespace ql {
namespace {

using test::ReadyHome;

const GameData* hooksRow(int table, const char* name) { return DataTables::findInTable(String(name), table, nullptr); }

// Gives each test loaded sample content, a started game and a popup manager, created in that
// order. The data classes are registered once for the suite, and the tables are unloaded after its
// last test.
class ScreenHooksTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerAllDataClasses(); }
    static void TearDownTestSuite() { DataTables::unloadAll(); }
    void SetUp() override {
        ASSERT_TRUE(test::useSampleContent(28));
        game.start(nullptr);
        PopupManager::createInstance();
        texts = std::make_unique<test::MemoryTexts>();
        texts->texts = {{kChoiceTextFirst, String("Your own name")},
                        {kChoiceTextSecond, String("A suggested name")},
                        {kChoiceTextOther, String("Another name")}};
    }
    void TearDown() override {
        texts.reset();
        PopupManager::destroyInstance();
    }
    // What the home's screens hear from its progress record.
    struct Heard {
        // Notices are kept in order and with repeats, so a comparison also catches one sent twice.
        std::vector<ProgressChange> changes;
    };
    // The address of heard is the owner key and the callback writes through it, so a caller has to
    // call removeOwner(&heard) before heard goes out of scope.
    static void listen(ReadyHome& home, Heard& heard) {
        home.mode->progressRecord().add(&heard, [&heard](ProgressChange change, int32_t, int32_t) {
            heard.changes.push_back(change);
        });
    }
    // The type of the open list popup, -1 when none is open.
    int openListType() const {
        // A dynamic_cast of null gives null, so a missing popup and one of another class both end
        // as -1.
        const auto* list = dynamic_cast<const ListPopup*>(popups->findPopupByType(ListPopup::kKind));
        return list != nullptr ? list->listType() : -1;
    }

    GameInstance game;
    // Found anew at each use: a home that ends deletes the manager.
    test::CurrentPopups popups;
    std::unique_ptr<test::MemoryTexts> texts;
};

using PC = ProgressChange;

TEST_F(ScreenHooksTest, TheShellsEventsRefreshTheHomesScreensAndEvent87OpensTheTypeFiveList) {
    const std::vector<PC> three = {PC::kChanged, PC::kCachedRowCount, PC::kOffersReplaced};
    // Builds the full expected sequence, with the extra notices after the three that each event
    // starts with.
    auto with = [&three](std::vector<PC> more) {
        std::vector<PC> all = three;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    // listOpened is read and written. If set, it adds one kOfferState notice and is cleared; event
    // 87 sets it only when the list really opens. So event 12 with the flag set gives five
    // notices: the three, one for the opened list and one for the offers.
    const struct {
        int32_t config28; // 0: absent
        bool listOpenedBefore;
        int event;
        std::vector<PC> heard;
        int listType; // -1: none open
        bool listOpenedAfter;
    } cases[] = {
        {0, false, 3, three, -1, false},
        {0, true, 3, with({PC::kOfferState}), -1, false},           // the opened list's notice, once
        {0, false, 12, with({PC::kOfferState}), -1, false},         // the offers' notice, and stop
        {0, true, 12, with({PC::kOfferState, PC::kOfferState}), -1, false},
        {0, false, 87, three, kShellListType, true},
        {1 << 5, false, 87, three, -1, false},                      // bit 5 blocks the list
        {1 << 4, false, 87, three, -1, false},                      // and so does bit 4
        {1 << 9, false, 87, three, kShellListType, true},           // another bit does not
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "event " << c.event << ", config " << c.config28);
        // An absent value is left out of the settings altogether, not stored as 0.
        ReadyHome home([&c](HomeSettings& settings, HomeModel&) {
            if (c.config28 != 0) {
                settings.addConfigValue(28, c.config28);
            }
        });
        Heard heard;
        listen(home, heard);
        HomeShellEventState owner{c.listOpenedBefore};
        // True is answered only when the event opened the list, not whenever it was handled.
        EXPECT_EQ(onHomeShellEvent(*home.mode, owner, c.event), c.listType >= 0);
        EXPECT_EQ(heard.changes, c.heard);
        EXPECT_EQ(openListType(), c.listType);
        EXPECT_EQ(owner.listOpened, c.listOpenedAfter);
        // heard is destroyed before home at the end of the round, so the callback has to be gone
        // by then.
        home.mode->progressRecord().removeOwner(&heard);
        popups->closeAll();
        // The large step gives closing popups time to finish, so the next case does not find this
        // one's list still open.
        popups->update(10.0f);
    }

    ReadyHome home(nullptr);
    Heard heard;
    listen(home, heard);
    // Unlike a shell event, a resume does not send kOffersReplaced.
    resumeAndRefresh(*home.mode);
    EXPECT_EQ(heard.changes, (std::vector<PC>{PC::kChanged, PC::kCachedRowCount})) << "a resume's two notices";
    home.mode->progressRecord().removeOwner(&heard);
}

TEST_F(ScreenHooksTest, TheChoiceEventShowsTheChoicesTextAndSendsItsType) {
    const struct {
        int32_t type;
        const char* shown;
    } cases[] = {{1, "Your own name"}, {2, "A suggested name"}, {0, "Another name"}, {7, "Another name"}};
    // Types 1 and 2 have texts of their own and any other type tried shows the third, but the
    // event carries the type unchanged: 7 shows "Another name" and still sends "type":7.
    for (const auto& c : cases) {
        TextField hint;
        // Starts as true so that the clearing by the call can be seen.
        bool pending = true;
        int refreshes = 0;
        std::string name;
        std::string params;
        const bool sent = reportChoiceEvent(c.type, &hint, pending, [&refreshes] { ++refreshes; },
                                            [&](std::unique_ptr<ClientEvent>& event) {
                                                // The strings are copied out while the event exists;
                                                // the sender leaves the pointer with its caller, and
                                                // its true becomes the result of
                                                // reportChoiceEvent().
                                                name = event->name.c_str();
                                                params = event->paramsText().c_str();
                                                return true;
                                            });
        EXPECT_TRUE(sent);
        EXPECT_STREQ(hint.getText().c_str(), c.shown);
        EXPECT_EQ(name, kChoiceEventName);
        EXPECT_EQ(params, "{\"screen\":\"name_entry\",\"source\":\"choice\",\"type\":" + std::to_string(c.type) + "}");
        EXPECT_FALSE(pending);
        EXPECT_EQ(refreshes, 1);
    }
    bool pending = true;
    // The hint, the refresh and the sender may all be null.
    EXPECT_FALSE(reportChoiceEvent(1, nullptr, pending, nullptr)) << "no server: dropped";
    EXPECT_FALSE(pending) << "the choice is taken even when the event could not go out";
}

TEST_F(ScreenHooksTest, TheLinkEventReportsTheRowsOrderAndTheDetail) {
    const struct {
        const GameData* row;
        int32_t value;
    } cases[] = {
        {hooksRow(28, "order_archer"), 1},
        {hooksRow(28, "order_knight"), 2},
        {hooksRow(76, "badge_red"), 0}, // a table without the column: 0, nothing reported
        {nullptr, 0},
    };
    // The value comes from the row's order: order_knight gives "value":2. A null row and a row
    // whose table lacks the column both give 0, and the event is still sent.
    for (const auto& c : cases) {
        std::string params;
        std::string name;
        // Errors are counted around the whole call because reading the absent column of the table
        // 76 row must stay silent.
        const int errors = test::errorsDuring([&] {
            EXPECT_TRUE(sendLinkEvent(c.row, String("shop"), [&](std::unique_ptr<ClientEvent>& event) {
                name = event->name.c_str();
                params = event->paramsText().c_str();
                return true;
            }));
        });
        EXPECT_EQ(errors, 0);
        EXPECT_EQ(name, kLinkEventName);
        EXPECT_EQ(params, "{\"screen\":\"row_link\",\"source\":\"button\",\"value\":" + std::to_string(c.value) +
                              ",\"detail\":\"shop\"}");
    }
}

TEST_F(ScreenHooksTest, ClosingAndReportingAsksForTheNoConnectionAlert) {
    auto made = std::make_unique<ListPopup>(3, String());
    // showPopup() takes over ownership, so a plain pointer is kept for the calls that follow.
    ListPopup* popup = made.get();
    ASSERT_TRUE(popups->showPopup(std::move(made)));
    closeAndReport(*popup);
    EXPECT_TRUE(popup->isClosing() || popup->isClosed());
    const int shown = game.systemAlert().kind;
    // The alert may be on show already or still waiting its turn, and either will do.
    EXPECT_TRUE(shown == kClosedReportAlertKind || pendingSystemAlertKind() == kClosedReportAlertKind);
    // The index can be compared only for an alert on show, since the pending query answers just
    // the kind.
    if (shown == kClosedReportAlertKind) {
        EXPECT_EQ(game.systemAlert().index, kClosedReportAlertIndex);
    }
}

TEST_F(ScreenHooksTest, TheTopRefreshRefreshesThePopupWithOrWithoutAHome) {
    ReadyHome home(nullptr);
    // The cast gives both items of the braced list the same type, which the loop needs to deduce
    // one.
    for (HomeMode* mode : {home.mode.get(), static_cast<HomeMode*>(nullptr)}) {
        ListPopup popup(3, String());
        refreshTopAndHome(popup, mode);
        // Exactly one refresh: having a home must not cause a second one.
        EXPECT_EQ(popup.refreshes(), 1);
    }
}

TEST_F(ScreenHooksTest, TheHomesForwardersStopOnceTheHomeIsGone) {
    // Held by pointer so that the home can end in mid-test while the callables made from it live
    // on.
    auto home = std::make_unique<ReadyHome>(nullptr);
    const HomeServiceCallables callables = makeHomeServiceCallables(*home->mode);
    Sprite source;
    EXPECT_NE(callables.flyingItem(4, &source), nullptr);
    EXPECT_EQ(callables.flyingItem(4, nullptr), nullptr) << "nothing to fly from";
    home.reset();
    // The source is the same one that worked above, so only the missing home explains the null.
    EXPECT_EQ(callables.flyingItem(4, &source), nullptr);
    EXPECT_FALSE(callables.alert(2, 1));
    EXPECT_EQ(game.systemAlert().kind, 0) << "no alert asked for a home that went";
    EXPECT_EQ(getModelAccessor(), nullptr) << "no home mode runs: no model to read";
}

TEST(ListPopupEntriesTest, AResetClearsTheMarksAndCarriesOutOnlyARequestedRemoval) {
    const struct {
        bool requested;
        int32_t target;
        std::vector<int32_t> left;
    } cases[] = {
        {true, 2, {1, 3}},
        {false, 2, {1, 2, 3}}, // no request: nothing removed
        {true, 9, {1, 2, 3}},  // no entry of the id
    };
    // With target 2 requested, entries 1 and 3 remain. The same target without a request, or
    // target 9, which no entry has, leaves all three.
    for (const auto& c : cases) {
        ListPopup popup(3, String());
        popup.addEntry(1, String("a"), true);
        popup.addEntry(2, String("b"), true);
        popup.addEntry(3, String("c"));
        popup.setRemovalTarget(c.target);
        if (c.requested) {
            // removalRequest() hands out a callable; it is calling that callable which asks for
            // the removal.
            EXPECT_TRUE(popup.removalRequest()());
        }
        // The 5 passed in is no entry's id: the entry to remove is chosen by the removal target.
        EXPECT_TRUE(popup.entryReset()(5));
        std::vector<int32_t> left;
        for (const ListPopupEntry& entry : popup.entries()) {
            left.push_back(entry.id);
            // Marks are cleared in all three cases, whether or not an entry was removed.
            EXPECT_FALSE(entry.marked);
        }
        EXPECT_EQ(left, c.left);
        EXPECT_FALSE(popup.isRemovalPending());
        popup.entryReset()(5);
        EXPECT_EQ(popup.entries().size(), c.left.size()) << "a removal happens once";
    }
}

TEST(ListPopupEntriesTest, ThePendingFlagIsAnsweredOncePerRaiseAndTheTypeIsTheLists) {
    ListPopup popup(8, String());
    // Made before the flag is first raised, so it has to read the popup's current state. A true
    // answer also lowers the flag, which is why the second call in a row answers false.
    const auto test = popup.pendingFlagTest();
    EXPECT_FALSE(test());
    popup.raisePendingFlag();
    EXPECT_TRUE(test());
    EXPECT_FALSE(test());
    popup.raisePendingFlag();
    EXPECT_TRUE(test());
    EXPECT_EQ(popup.listTypeQuery()(), 8);
}

TEST(PlatformTextsTest, AnAnswerWithANameDeliversTheTextAndOneWithoutOnlySetsTheState) {
    PlatformTextTable table;
    table.set("greeting", "Welcome", "Hi");
    table.set("greeting", "Welcome back", "Hey"); // replaces the first
    // An unknown name and an empty one end alike: state kEmpty, no text and no delivery. The short
    // form picks the last text given to set().
    const struct {
        const char* name;
        bool shortForm;
        int state;
        const char* text;
        int deliveries;
    } cases[] = {
        {"greeting", false, PlatformTextRequest::kAnswered, "Welcome back", 1},
        {"greeting", true, PlatformTextRequest::kAnswered, "Hey", 1},
        {"farewell", false, PlatformTextRequest::kEmpty, "", 0},
        {"", false, PlatformTextRequest::kEmpty, "", 0},
    };
    EXPECT_EQ(table.count(), 1);
    for (const auto& c : cases) {
        PlatformTextRequest request;
        requestPlatformText(table, String(c.name), request, c.shortForm);
        EXPECT_EQ(request.state, c.state) << c.name;
        EXPECT_STREQ(request.text.c_str(), c.text);
        EXPECT_EQ(request.deliveries, c.deliveries);
    }
    PlatformTextRequest request;
    // The reply does carry a text, but without a name it must not be delivered.
    onPlatformTextAnswer(request, nullptr, PlatformTextReply{String("ignored")});
    EXPECT_EQ(request.state, PlatformTextRequest::kEmpty) << "no name at all";
    EXPECT_EQ(request.deliveries, 0);

    PlatformTextRequest second;
    // An empty return means success; the text itself arrives in the request.
    EXPECT_STREQ(requestPlatformTextOrError(table, String("greeting"), second).c_str(), "");
    EXPECT_STREQ(second.text.c_str(), "Welcome back");
    EXPECT_EQ(second.state, PlatformTextRequest::kAnswered);
    PlatformTextRequest failed;
    // On failure the returned message names the text that was asked for.
    EXPECT_STREQ(requestPlatformTextOrError(table, String("farewell"), failed).c_str(),
                 "platform text failed: no text named \"farewell\"");
    EXPECT_EQ(failed.state, PlatformTextRequest::kEmpty) << "answered, not left waiting";
    EXPECT_EQ(failed.deliveries, 0);
    EXPECT_STREQ(onPlatformTextResult(second, "", PlatformTextReply{String("x")},
                                      PlatformTextError{String("offline")})
                     .c_str(),
                 "platform text failed: offline");
    // The one delivery is from the earlier greeting.
    EXPECT_EQ(second.deliveries, 1) << "the failed answer delivers nothing";
}

} // namespace
} // namespace ql
