// The entry list popup (kind 89): opened by kind from its clip, the list text it rebuilds every frame from
// the message manager's entry list, the pick and its mode, and its buttons tapped on the stage, whose
// messages (39003, 39004) the peer reads off the wire.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppFixtures.h"
#include "HomePressFixture.h"
#include "PopupTestSupport.h"
#include "net/MessageManager.h"
#include "screens/messages/EntryListPopup.h"
#include "screens/messages/MessagePopupParts.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {
namespace {

namespace elp = entry_list_popup;

constexpr int64_t kNow = 1'700'000'001; // whole seconds since 1970: odd

struct Entry {
    int32_t id;
    int32_t value;
    int32_t load;
    int32_t kind;
    int64_t ageSeconds;
    const char* name = "";
    bool flag = false;
};

std::unique_ptr<SortableRecord> record(const Entry& e) {
    auto r = std::make_unique<SortableRecord>();
    r->primary = e.id;
    r->secondary = e.value;
    r->c = e.load;
    r->d = e.kind;
    r->flag = e.flag;
    r->stamp = (kNow - e.ageSeconds) * 1000 + 250; // part of a second: the age counts whole seconds
    r->textA = std::make_unique<String>("first");
    r->textB = std::make_unique<String>(e.name);
    return r;
}

void fill(MessageManager& manager, const std::vector<Entry>& entries) {
    manager.clearRecords();
    std::vector<std::unique_ptr<SortableRecord>> records;
    for (const Entry& e : entries) {
        records.push_back(record(e));
    }
    manager.appendRecords(std::move(records));
}

std::string line(int32_t id, const char* name, int amount, const char* unit, int32_t load, int shown,
                 const char* mark = "", const std::string& extra = "") {
    return std::string(String::format(elp::kLineFormat, id, name, amount, unit, load, shown, mark, extra.c_str()).c_str());
}

std::string header(int count) { return std::string(String::format(elp::kHeaderFormat, count).c_str()); }

// The list text: the header and one line per entry in list order; an entry's age in seconds up to a
// minute, in whole minutes up to an hour, in seconds to the minute beyond; a noted entry shows its note's
// average (the negated total for a count of -1, its own value for a count of 0 or 1) and its note's mark.
TEST(EntryListTextTest, TheListTextShowsEachEntrysAgeOrItsNote) {
    MessageManager manager;
    EXPECT_EQ(std::string(EntryListPopup::buildListText(manager, kNow).c_str()), elp::kEmptyText);

    fill(manager, {{1, 40, 3, 0, 60, "sixty"},
                   {2, 41, 4, 1, 61, "minute", true},
                   {3, 42, 5, 2, 3600, "hour"},
                   {4, 43, 6, 0, 3 * 3600, "three"},
                   {5, 44, 7, 0, 3661, "odd"},
                   {6, 50, 8, 0, 5, "noted"},
                   {7, 51, 9, 0, 5, "negated", true},
                   {8, 52, 10, 0, 5, "single"}});
    ASSERT_TRUE(manager.setEntryNote(6, {3, 10, 11, 12, true}));
    ASSERT_TRUE(manager.setEntryNote(7, {-1, 9, 1, 2, false}));
    ASSERT_TRUE(manager.setEntryNote(8, {1, 99, 0, 0, false}));
    const std::string expected = header(8) + line(1, "sixty", 60, elp::kSecondsUnit, 3, 40) +
                                 line(2, "minute", 1, elp::kMinutesUnit, 4, 41, elp::kMark) +
                                 line(3, "hour", 60, elp::kMinutesUnit, 5, 42) +
                                 line(4, "three", 10800, elp::kLongUnit, 6, 43) +
                                 line(5, "odd", 3660, elp::kLongUnit, 7, 44) +
                                 line(6, "noted", 0, elp::kNotedUnit, 8, 3, elp::kMark, " (11/12 x3 *)") +
                                 line(7, "negated", 0, elp::kNotedUnit, 9, -9, "", " (1/2 x-1)") +
                                 line(8, "single", 0, elp::kNotedUnit, 10, 52, "", " (0/0 x1)");
    EXPECT_EQ(std::string(EntryListPopup::buildListText(manager, kNow).c_str()), expected);
}

// The pick: the smallest value among the entries loaded below 11 (of equal ones, the last in the list:
// the scan runs from the last and only a strictly smaller one replaces it), else the oldest among those
// below 15, else none.
TEST(EntryListTextTest, ThePickTakesTheSmallestValueBelowTheFirstLoadLimitElseTheOldest) {
    const struct {
        const char* name;
        std::vector<Entry> entries;
        int32_t chosen; // -1: none
    } cases[] = {
        {"empty", {}, -1},
        {"smallest value", {{1, 30, 0, 0, 10}, {2, 20, 10, 0, 10}, {3, 25, 3, 0, 10}}, 2},
        {"equal values: the last", {{1, 20, 0, 0, 10}, {2, 20, 0, 0, 10}}, 2},
        {"a loaded one is passed over", {{1, 5, 11, 0, 10}, {2, 9, 2, 0, 10}}, 2},
        {"by age only without a light one", {{1, 1, 11, 0, 100}, {2, 2, 14, 0, 500}, {3, 0, 12, 0, 300}}, 2},
        {"equal ages: the last", {{1, 1, 12, 0, 100}, {2, 2, 13, 0, 100}}, 2},
        {"all too loaded", {{1, 1, 15, 0, 100}, {2, 2, 40, 0, 500}}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MessageManager manager;
        fill(manager, c.entries);
        const SortableRecord* chosen = EntryListPopup::pickEntry(manager);
        EXPECT_EQ(chosen != nullptr ? chosen->primary : -1, c.chosen);
    }
}

TEST(EntryListTextTest, ThePickModeFollowsTheEntrysKind) {
    const struct {
        int32_t kind;
        int64_t now;
        int32_t mode;
    } cases[] = {{2, kNow, 1}, {1, kNow, 2}, {0, kNow, 2}, {0, kNow + 1, 1}, {3, kNow, 0}, {-1, kNow, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(EntryListPopup::pickMode(c.kind, c.now), c.mode) << c.kind << " at " << c.now;
    }
}

class EntryListPopupTest : public test::PopupStage<test::WithScreensKinds<HomePressFixture>>, protected test::PeerSession {
protected:
    void SetUp() override {
        PopupStage::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        openPeerSession();
    }
    void TearDown() override {
        closePeerSession();
        PopupStage::TearDown();
    }
    // The popup as the registry makes it, on the test's clock, shown and settled.
    EntryListPopup* open() {
        std::unique_ptr<Popup> made = PopupKindRegistry::instance().create(elp::kKind);
        auto* popup = queryPopupInterface<EntryListPopup>(made.get());
        EXPECT_NE(popup, nullptr);
        if (popup == nullptr) {
            return nullptr;
        }
        EXPECT_TRUE(popups->showPopup(std::move(made), false, true, false));
        settle();
        return popup;
    }
    std::string listText(EntryListPopup& popup) {
        TextField* field = messagePopupText(popup, elp::kListText);
        return field != nullptr ? std::string(field->getText().c_str()) : std::string("<none>");
    }
    std::vector<std::string> choices(size_t count) {
        peer.waitFor([count](const PeerStats& s) { return s.eventChoices.size() >= count; }, 3000);
        return peer.stats().eventChoices;
    }
    std::vector<int32_t> statusReports(size_t count) {
        peer.waitFor([count](const PeerStats& s) { return s.eventStatusReports.size() >= count; }, 3000);
        return peer.stats().eventStatusReports;
    }
};

// Made by kind: centred across the usable width, its three buttons labelled, its hint shown; the list
// text follows the manager's list at every frame, with no copy of its own.
TEST_F(EntryListPopupTest, OpenedByKindItShowsTheManagersListEveryFrame) {
    EntryListPopup* popup = open();
    ASSERT_NE(popup, nullptr);
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    ASSERT_NE(popup->getClip(), nullptr);
    EXPECT_FLOAT_EQ(popup->getClip()->getX(), width * 0.5f);
    const std::pair<GameButton*, const char*> buttons[] = {
        {popup->plainButton(), elp::kPlainLabel}, {popup->sortButton(), elp::kSortLabel}, {popup->pickButton(), elp::kPickLabel}};
    for (const auto& [button, label] : buttons) {
        ASSERT_NE(button, nullptr) << label;
        EXPECT_EQ(std::string(button->getLastLabelText().c_str()), label);
    }
    TextField* hint = messagePopupText(*popup, elp::kHint);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(std::string(hint->getText().c_str()), elp::kHintText);
    EXPECT_FALSE(popup->sortByValue());
    EXPECT_EQ(listText(*popup), elp::kEmptyText);

    fill(manager, {{4, 10, 0, 0, 5, "four"}});
    frame();
    EXPECT_NE(listText(*popup).find("4 four"), std::string::npos) << listText(*popup);
    manager.clearRecords();
    frame();
    EXPECT_EQ(listText(*popup), elp::kEmptyText);
}

// Taps on the stage: plain sends 39003 (0, 0, -1); pick sends 39003 (1, the mode, the entry's id), or the
// plain values when no entry qualifies; sort switches the manager's order and sends 39004 (-1) each time.
TEST_F(EntryListPopupTest, ItsButtonsSendTheListsRequests) {
    fill(manager, {{9, 30, 2, 2, 5, "nine"}, {3, 50, 20, 1, 5, "three"}, {5, 10, 4, 1, 5, "five"}});
    EntryListPopup* popup = open();
    ASSERT_NE(popup, nullptr);
    tap(*popup->plainButton());
    tap(*popup->pickButton());
    EXPECT_EQ(choices(2), (std::vector<std::string>{"0/0/-1", "1/2/5"}));

    EXPECT_FALSE(manager.sortBySecondary());
    tap(*popup->sortButton());
    EXPECT_TRUE(popup->sortByValue());
    EXPECT_TRUE(manager.sortBySecondary());
    EXPECT_EQ(manager.records().front()->primary, 5) << "the smallest value first";
    tap(*popup->sortButton());
    EXPECT_FALSE(manager.sortBySecondary());
    EXPECT_EQ(manager.records().front()->primary, 3) << "the smallest id first";
    EXPECT_EQ(statusReports(2), (std::vector<int32_t>{-1, -1}));

    manager.clearRecords();
    tap(*popup->pickButton());
    EXPECT_EQ(choices(3).back(), "0/0/-1");
    EXPECT_FALSE(test::closingOrGone(*popups, popup));
}

// A new popup starts sorting by id whatever order the manager keeps; its close button closes it.
TEST_F(EntryListPopupTest, ANewPopupStartsFromTheIdOrderAndItsCloseButtonClosesIt) {
    manager.setSortMode(true);
    EntryListPopup* popup = open();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->sortByValue());
    tap(*popup->sortButton());
    EXPECT_TRUE(popup->sortByValue());
    EXPECT_TRUE(manager.sortBySecondary());
    ASSERT_NE(popup->closeButton(), nullptr);
    tap(*popup->closeButton());
    frames(2);
    EXPECT_TRUE(test::closingOrGone(*popups, popup));
}

} // namespace
} // namespace ql
