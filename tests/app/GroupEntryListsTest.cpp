// The player's stream entries, the panel entries, the row values and the group results as the session
// receives them (encoded and decoded on the wire first).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/ClientSession.h"
#include "app/GroupEntryLists.h"
#include "app/GroupViews.h"
#include "ui/PagedPopup.h"
#include "app/LoadingState.h"
#include "app/PlayerPopup.h"
#include "app/SystemAlerts.h"
#include "net/CatalogueMessage.h"
#include "net/CatalogueRecords.h"
#include "ui/PopupManager.h"
#include "TestPopupManager.h"
#include "../ui/UiTestTexts.h"
#include "CurrentHome.h"
#include "app/GameInstance.h"

namespace ql {
namespace {

// The entry lists are one shared instance, so the fixture empties them around each test. Most
// messages go through a real session, which hands them to the lists and to the open popups.
class GroupEntryListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Also done before the test, since a test outside this fixture may have left entries in
        // the shared instance.
        GroupEntryLists::instance().reset();
        // No login runs here, so the logged-in state is set by hand.
        session_.loading().state = LoadingState::kLoggedIn;
    }
    void TearDown() override {
        GroupEntryLists::instance().reset();
        // Open popups must not reach the next test: a popup of kind 108 left open, for example,
        // would keep that test's group results quiet.
        PopupManager::destroyInstance();
    }
    // Fills one message, encodes it and decodes the bytes into a second message of the same type.
    // The session gets the second one, so a test sees just what survives the wire format.
    void deliver(int32_t type, const std::function<void(FieldRecord&)>& fill) {
        auto built = makeCatalogueMessage(type);
        fill(built->fields());
        built->encode();
        auto received = makeCatalogueMessage(type);
        // The first message owns these bytes and lives until the end of the function, so they stay
        // valid while the second one is decoded.
        received->setBody(built->stream().getData(), built->stream().getLength());
        // A failed assertion here leaves this helper only; the calling test runs on without the
        // message having been delivered.
        ASSERT_TRUE(received->decode()) << type;
        // The session's message pointer takes over ownership from the unique pointer.
        session_.onMessage(MessagePtr(received.release()));
    }
    // Appends a stream entry of type 2. The high half of its first id is fixed at 1, so tests tell
    // entries apart by the low half and may repeat it on purpose.
    static void streamEntry(FieldRecord& holder, const char* list, int32_t firstLow, const char* text) {
        FieldRecord& entry = holder.append(list, 2);
        entry.record("base").setId("firstId", LongId(1, firstLow));
        entry.record("base").setText("text", String(text));
    }
    // Joins the entries' texts in list order with single spaces, so one comparison checks both
    // contents and order: entries a, b and c give "a b c", and an empty list gives an empty
    // string.
    static std::string texts(const std::vector<FieldRecord>& entries) {
        std::string out;
        for (const FieldRecord& entry : entries) {
            // The casts are needed because the field lookups are not const; the entries are only
            // read.
            out += (out.empty() ? "" : " ") +
                   std::string(const_cast<FieldRecord&>(entry).record("base").at("text").text.c_str());
        }
        return out;
    }

    ClientSession session_{ConnectionSettings{}, ClientVersion{}};
};

TEST_F(GroupEntryListsTest, ThePlayerOfTheOpenPopupGetsItsEntriesAndLosesTheRemovedOnes) {
    PlayerStreamEntries& list = GroupEntryLists::instance().playerEntries();
    // Constructing the popup is enough to make its player the shown one; it is never handed to a
    // popup manager.
    PlayerPopup popup(LongId(4, 7));
    EXPECT_EQ(list.shownPlayer(), LongId(4, 7));
    // The holder reads the messages given to it (the session gives them to the home UI context's room log).
    auto entries = [&](int32_t high, int32_t low, std::initializer_list<std::pair<int32_t, const char*>> added) {
        auto message = makeCatalogueMessage(group_entries::kPlayerEntriesType);
        FieldRecord& f = message->fields();
        f.setNumber("playerHigh", high);
        f.setNumber("playerLow", low);
        f.at("entries").present = true;
        for (const auto& [first, text] : added) {
            streamEntry(f, "entries", first, text);
        }
        list.onEntries(f);
    };
    entries(4, 7, {{1, "a"}, {2, "b"}});
    entries(4, 8, {{3, "other"}}); // another player's: nothing changes
    // This entry has the same first id as "a" but is added all the same: the list does not merge
    // equal ids. The removal below relies on that.
    entries(4, 7, {{1, "c"}});
    EXPECT_EQ(texts(list.entries()), "a b c");
    // Kept to show that a removal for another player leaves the revision alone, while one that
    // takes entries out raises it.
    const int32_t revision = list.revision();
    auto removed = [&](LongId player, int32_t firstLow) {
        auto message = makeCatalogueMessage(group_entries::kPlayerEntriesRemovedType);
        message->fields().setId("playerId", player);
        message->fields().setId("entryId", LongId(1, firstLow));
        list.onEntriesRemoved(message->fields());
    };
    removed(LongId(4, 8), 1); // not the shown player
    EXPECT_EQ(list.revision(), revision);
    removed(LongId(4, 7), 1); // both entries of that first id
    EXPECT_EQ(texts(list.entries()), "b");
    // Removed entries are not lost but move to a list of their own, in the order they had.
    EXPECT_EQ(texts(list.removedEntries()), "a c");
    EXPECT_GT(list.revision(), revision);
    // The first popup still exists at this point; the newer one takes over as the shown player.
    PlayerPopup next(LongId(4, 8)); // another player shown: the list starts over
    EXPECT_TRUE(list.entries().empty());
}

TEST_F(GroupEntryListsTest, ThePanelIsLoadedByItsListMarkedByAFlaggedSeventhEntryAndChangedById) {
    PanelEntryList& panel = GroupEntryLists::instance().panel();
    auto panelEntry = [](FieldRecord& entry, int32_t low, bool secondFlag) {
        entry.record("base").setId("firstId", LongId(2, low));
        entry.record("base").setNumber("flag2", secondFlag ? 1 : 0);
    };
    deliver(group_entries::kPanelListType, [&](FieldRecord& f) {
        f.at("entries").present = true;
        panelEntry(f.append("entries", 7), 1, false);
        panelEntry(f.append("entries", 1), 2, true); // the second flag of another type marks nothing
    });
    EXPECT_TRUE(panel.isLoaded());
    EXPECT_FALSE(panel.isMarked());
    // One more entry of the type given (the field always carries one).
    auto oneMore = [&](int32_t type, int32_t low) {
        deliver(group_entries::kPanelEntryType, [&](FieldRecord& f) {
            // The field already holds a record, so it is emptied first; otherwise the message
            // would carry two.
            f.at("entry").records.clear();
            // The record is built from the layout registered for its type. The lookup result is
            // dereferenced at once, so the type must be in the table, as 3 and 7 are.
            f.at("entry").records.emplace_back(*records::kPanelEntries.find(type), type);
            panelEntry(f.at("entry").records.back(), low, true);
        });
    };
    // The flag is set but the type is 3, so the panel stays unmarked. Type 7 without the flag did
    // not mark it either: both have to meet in one entry.
    oneMore(3, 3);
    EXPECT_FALSE(panel.isMarked());
    oneMore(7, 4);
    // Two entries came with the list and two one by one; single entries are added to the loaded
    // list, not put in its place.
    ASSERT_EQ(panel.entries().size(), 4u);
    EXPECT_TRUE(panel.isMarked());
    deliver(group_entries::kPanelEntryChangedType, [](FieldRecord& f) { f.setId("entryId", LongId(2, 2)); });
    // No entry has the id (2, 9), so this change must leave the panel as it is.
    deliver(group_entries::kPanelEntryChangedType, [](FieldRecord& f) { f.setId("entryId", LongId(2, 9)); });
    for (const FieldRecord& entry : panel.entries()) {
        // Of the ids (2, 1) to (2, 4), only (2, 2) was named by a change, so it alone is expected
        // to have flag1 set.
        const bool changed = const_cast<FieldRecord&>(entry).record("base").at("firstId").id == LongId(2, 2);
        EXPECT_EQ(const_cast<FieldRecord&>(entry).record("base").number("flag1"), changed ? 1 : 0);
    }
}

TEST_F(GroupEntryListsTest, RowValuesByKeyAndTheNoticesOfGroupResults) {
    GroupEntryLists& lists = GroupEntryLists::instance();
    deliver(group_entries::kRowValuesType, [](FieldRecord& f) {
        f.at("entries").present = true;
        FieldRecord& a = f.append("entries");
        a.setNumber("key", 11);
        a.setNumber("value", 5);
        FieldRecord& b = f.append("entries");
        b.setNumber("key", 12);
        b.setNumber("value", 0);
    });
    EXPECT_EQ(lists.rowValue(11), 5);
    // A stored 0 is a real value; -1 is the answer for a key that was not sent.
    EXPECT_EQ(lists.rowValue(12), 0);
    EXPECT_EQ(lists.rowValue(13), -1);

    PopupManager* popups = ql::test::testPopupManager();
    ASSERT_NE(popups, nullptr);
    const struct {
        int32_t code;
        int32_t value;
        bool quietPopupOpen;
        bool noticed;
    } cases[] = {
        {20, 3, false, true},
        {114, 1, false, false}, // opens the request popup instead
        {70, 2, true, false},   // the popup of kind 108 keeps results quiet
    };
    for (const auto& c : cases) {
        if (c.quietPopupOpen) {
            // Nothing closes this popup again before the test ends, so the quiet case has to be
            // the last one in the table.
            ASSERT_TRUE(popups->showPopup(std::make_unique<Popup>(108)));
        }
        deliver(group_entries::kGroupResultType, [&](FieldRecord& f) {
            f.setNumber("code", c.code);
            f.setNumber("value", c.value);
        });
        EXPECT_EQ(lists.lastResultCode(), c.code);
        // A result without a notice also clears the one before it: code 20 leaves a text, and code
        // 114 right after it must find the notice empty.
        EXPECT_EQ(lists.lastResultNotice().isEmpty(), !c.noticed) << c.code;
        if (c.noticed) {
            EXPECT_EQ(lists.lastResultNotice(), GroupEntryLists::resultNotice(c.code, c.value));
        }
    }
}

// The notice is the localized text of the code's key with its <TIME> replaced by the value as a time span
// (seconds, not compact, no clock); a code without a text keeps the placeholder in its fallback line.
TEST_F(GroupEntryListsTest, TheNoticeOfAGroupResultShowsItsValueAsATimeSpan) {
    // The texts are set for codes 70 and 81 only, which leaves 55 to the fallback line.
    test::ScopedTestTexts texts;
    texts.set("TID_GROUP_RESULT_70", "Closed, back in <TIME>.");
    texts.set("TID_GROUP_RESULT_81", "No time given.");
    const struct {
        int32_t code;
        int32_t value;
        std::string prefix;
        bool span; // whether the line has the placeholder
        std::string suffix;
    } cases[] = {
        {70, 3600, "Closed, back in ", true, "."},
        {70, 0, "Closed, back in ", true, "."},
        {81, 90, "No time given.", false, ""},      // a text without the placeholder stays as it is
        {55, 125, "Group request 55: ", true, ""}, // no text for the code
    };
    for (const auto& c : cases) {
        // The expected span comes from the formatter itself, so the test does not depend on how a
        // span is worded. For code 70 and 3600 the line is the prefix, the span of one hour and
        // the final full stop.
        const std::string span = c.span ? formatTimeSpan(c.value, 0, 0).c_str() : "";
        EXPECT_EQ(std::string(GroupEntryLists::resultNotice(c.code, c.value).c_str()), c.prefix + span + c.suffix)
            << c.code << " " << c.value;
    }
    // Both sides above use the same formatter, so this makes sure that it does more than print the
    // number.
    EXPECT_STRNE(formatTimeSpan(3600, 0, 0).c_str(), "3600") << "the span is not the bare number";

    // As the session hands a result over: the floating text shown is that notice.
    PopupManager* popups = ql::test::testPopupManager();
    ASSERT_NE(popups, nullptr);
    deliver(group_entries::kGroupResultType, [](FieldRecord& f) {
        f.setNumber("code", 70);
        f.setNumber("value", 3600);
    });
    EXPECT_EQ(std::string(GroupEntryLists::instance().lastResultNotice().c_str()),
              "Closed, back in " + std::string(formatTimeSpan(3600, 0, 0).c_str()) + ".");
    EXPECT_NE(popups->findFloatingTextSlot(GroupEntryLists::instance().lastResultNotice()), nullptr);
}

// Codes 70, 81 and 82 take the open paged popup back a page; code 20 gives the current home's linked
// context a pair (1, 1).
class PagedProbe final : public Popup, public IPagedPopup {
public:
    PagedProbe() : Popup(PopupManager::kPagedPopupKind) {}
    void* popupInterface(const PopupInterfaceTag& tag) override {
        // Interfaces are told apart by the address of their tag. The cast to the interface comes
        // first because the caller gets a bare void pointer, which must already point at that base
        // part of the object.
        return &tag == &IPagedPopup::kPopupInterface ? static_cast<IPagedPopup*>(this) : Popup::popupInterface(tag);
    }
    int pageCount() const override { return 2; }
    void refreshPage(int, int) override {}
    void goBack() override { ++backs; }
    int backs = 0;
};

TEST_F(GroupEntryListsTest, GroupResultsGoBackAPageAndAddTheHomesPair) {
    PopupManager* popups = ql::test::testPopupManager();
    ASSERT_NE(popups, nullptr);
    auto owned = std::make_unique<PagedProbe>();
    // Taken before the popup is moved into the manager, which owns it from then on; the pointer is
    // good only while the popup stays open.
    PagedProbe* paged = owned.get();
    ASSERT_TRUE(popups->showPopup(std::move(owned)));
    auto result = [this](int32_t code) {
        deliver(group_entries::kGroupResultType, [code](FieldRecord& f) { f.setNumber("code", code); });
    };
    // Code 71 is the counter-example: four results are sent, and three of them go back a page.
    for (int32_t code : {70, 81, 82, 71}) {
        result(code);
    }
    EXPECT_EQ(paged->backs, 3);

    result(group_entries::kAddsPairEntryCode); // no home: nothing to add to
    GameInstance game;
    // This session serves the home only. The results still arrive through the fixture's session,
    // so the pair reaches the home because it is the current one.
    ClientSession session{ConnectionSettings{}, ClientVersion{}};
    std::unique_ptr<ModeManager> modes;
    HomeMode& home = test::enterCurrentHome(session, modes, LongId(1, 100000));
    ASSERT_NE(home.context(), nullptr);
    result(group_entries::kAddsPairEntryCode);
    const HomeSettings* settings = home.context()->getLinkedContext();
    ASSERT_NE(settings, nullptr);
    // Code 20 was sent twice, but the first result found no home and was not kept for later, so
    // there is one pair.
    ASSERT_EQ(settings->pairs.size(), 1u);
    EXPECT_EQ(settings->pairs[0].first, 1);
    EXPECT_EQ(settings->pairs[0].second, 1);
    // The test's own manager ends here, and settings must not be used after it. The game's manager
    // is then made current again and the home factory removed, so that later tests do not meet
    // leftovers of this one.
    modes.reset();
    setModeManager(game.modeManager());
    ModeManager::setModeFactory(ModeKind::kHome, nullptr);
}

// The group popup's current page hears every group result first (also code 114, which then opens the
// event popup).
class ResultNotingGroupPopup final : public Popup, public IGroupPopup {
public:
    // Notes the code of each catalogue message it is given, in order of arrival. Other kinds of
    // message are ignored.
    class Page final : public TabPage {
    public:
        // Keeps a reference to the popup's list, so the page must not outlive the popup.
        explicit Page(std::vector<int64_t>& codes) : TabPage(1), codes_(codes) {}
        int handleMessage(const Message& message) override {
            if (const auto* catalogue = dynamic_cast<const CatalogueMessage*>(&message)) {
                codes_.push_back(const_cast<CatalogueMessage*>(catalogue)->fields().number("code"));
            }
            return 0;
        }

    private:
        std::vector<int64_t>& codes_;
    };
    ResultNotingGroupPopup() : Popup(group_views::kGroupPopupKind), page_(codes) {}
    void* popupInterface(const PopupInterfaceTag& tag) override {
        return &tag == &IGroupPopup::kPopupInterface ? static_cast<IGroupPopup*>(this) : Popup::popupInterface(tag);
    }
    TabPage* currentPage() override { return &page_; }
    void showGroupInfo(std::unique_ptr<GroupInfoRecord>) override {}
    void setContent(bool) override {}
    bool showsSearchPanel() const override { return false; }
    void forwardGroupListMessage(const Message&) override {}
    // Declared before the page that refers to it, so it is built first and destroyed last.
    std::vector<int64_t> codes;

private:
    Page page_;
};

TEST_F(GroupEntryListsTest, TheGroupPopupHearsEveryGroupResultFirst) {
    PopupManager* popups = ql::test::testPopupManager();
    ASSERT_NE(popups, nullptr);
    auto group = std::make_unique<ResultNotingGroupPopup>();
    ResultNotingGroupPopup* shown = group.get();
    ASSERT_TRUE(popups->showPopup(std::move(group)));
    // One plain code and two that act on other popups: the page must be told of those as well.
    for (const int32_t code : {5, group_entries::kOpensRequestPopupCode, group_entries::kClosesEventPopupCode}) {
        deliver(group_entries::kGroupResultType, [code](FieldRecord& f) { f.setNumber("code", code); });
    }
    // Compares the whole list, so a result that is missed, repeated or out of order fails the
    // test.
    EXPECT_EQ(shown->codes, (std::vector<int64_t>{5, group_entries::kOpensRequestPopupCode,
                                                  group_entries::kClosesEventPopupCode}));
}

} // namespace
} // namespace ql
