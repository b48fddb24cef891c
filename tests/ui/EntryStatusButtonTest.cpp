/*
 * Checks how an entry status button turns a list of entries into one label and look, and where its
 * presses go. A hand-written context supplies the look for an entry and answers the confirm
 * presses, while a counting condition records its runs. The first test builds a new card for each
 * case and reads back what refresh shows. The second keeps one card and presses its buttons in
 * turn, so its counts carry over from step to step and the order of the steps matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "ui/Button.h"
#include "ui/EntryStatusButton.h"

namespace ql::test {
namespace {

// States: 0 open (plain, enabled), 1 pending (dimmed a, disabled), 2 ready (highlighted), 3 done (dimmed b).
// The last entry with a state above 0 decides.
class EntryStatusTestContext : public EntryStatusContext {
public:
    // An open entry gives way to a look that already has a label. With states 3 then 0, a second
    // call that gets the done look as before returns it unchanged; with no label yet, state 0
    // builds the open look.
    EntryStatusLook lookAfter(const StatusEntry& entry, const EntryStatusLook& before) override {
        static const char* keys[4] = {"TID_STATUS_OPEN", "TID_STATUS_PENDING", "TID_STATUS_READY", "TID_STATUS_DONE"};
        if (entry.state == 0 && !before.labelKey.isEmpty()) {
            return before;
        }
        EntryStatusLook look;
        // The mask keeps the index inside the four keys, so a state of 5 would read keys[1]. The
        // fields below compare the unmasked state.
        look.labelKey = String(keys[entry.state & 3]);
        look.highlighted = entry.state == 2;
        look.dimmed = entry.state == 1 ? 1 : entry.state == 3 ? 2 : 0;
        look.enabled = entry.state != 1 && entry.state != 3;
        return look;
    }
    bool setsCardFlag() const override { return cardFlag; }
    bool confirms(int button) override {
        asked.push_back(button);
        return button == 0;
    }
    void onRequestSent() override { ++told; }
    bool cardFlag = false;
    std::vector<int> asked;
    int told = 0;
};

class EntryStatusTestCondition : public EntryStatusCondition {
public:
    explicit EntryStatusTestCondition(bool holds) : holds_(holds) {}
    bool holds() const override { return holds_; }
    void run() override { ++runs; }
    int runs = 0;

private:
    bool holds_;
};

TEST(EntryStatusButtonTest, TheEntriesChooseTheLabelAndLook) {
    struct Case {
        std::vector<StatusEntry> entries;
        bool flag;
        bool cardFlag;
        const char* look;
        bool enabled;
        bool badge;
        unsigned flags;
    };
    // The last column is 16 in the rows that set cardFlag and 0 in the others, whatever the entry
    // state.
    const Case cases[] = {
        {{{1, 0}}, true, false, "plain", true, true, 0},            // kind 1 first and the flag: the badge
        {{{1, 0}, {2, 1}}, false, true, "dim_a", false, false, 16},  // pending
        {{{2, 2}}, true, false, "highlight", true, false, 0},        // first entry of kind 2: no badge
        {{{1, 3}, {1, 0}}, true, true, "dim_b", false, true, 16},    // done, an open entry after it changes nothing
    };
    for (const Case& c : cases) {
        EntryStatusTestContext context;
        context.cardFlag = c.cardFlag;
        EntryStatusButton card(c.entries, &context, nullptr, {});
        card.setFlag(c.flag);
        card.refresh();
        EXPECT_EQ(card.shownLook().view(), c.look);
        ASSERT_NE(card.mainButton(), nullptr);
        EXPECT_EQ(card.mainButton()->isEnabled(), c.enabled);
        EXPECT_EQ(card.badgeShown(), c.badge);
        EXPECT_EQ(card.flags(), c.flags);
        EXPECT_FALSE(card.secondButton()->isVisible()); // no condition
        EXPECT_EQ(card.labelChanges(), 1);              // the same key twice is set once
    }
}

TEST(EntryStatusButtonTest, PressesReachTheListTheConditionAndTheRequest) {
    EntryStatusTestContext context;
    auto condition = std::make_shared<EntryStatusTestCondition>(true);
    std::vector<int> listed;
    int requests = 0;
    bool requestGoes = true;
    // A press on the main button adds two numbers to listed: the entry count, then 1 if a
    // condition came along. The lambdas refer to locals declared before the card, which therefore
    // outlive it.
    EntryStatusButton card({{1, 2}, {3, 0}}, &context, condition,
                           {[&listed](const std::vector<StatusEntry>& entries, EntryStatusCondition* held) {
                                listed.push_back(static_cast<int>(entries.size()));
                                listed.push_back(held != nullptr ? 1 : 0);
                            },
                            [&requests, &requestGoes] {
                                ++requests;
                                return requestGoes;
                            }});
    EXPECT_TRUE(card.secondButton()->isVisible()); // the condition holds
    card.onButtonPressed(*card.mainButton());
    EXPECT_EQ(listed, (std::vector<int>{2, 1}));
    card.onButtonPressed(*card.confirmButton(0)); // the context agrees: the condition runs
    card.onButtonPressed(*card.confirmButton(1)); // it does not
    EXPECT_EQ(context.asked, (std::vector<int>{0, 1}));
    EXPECT_EQ(condition->runs, 1);
    card.onButtonPressed(*card.requestButton());
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(context.told, 1);
    requestGoes = false;
    // The callback still runs but answers false, which costs one logged error.
    EXPECT_EQ(errorsDuring([&] { card.onButtonPressed(*card.requestButton()); }), 1);
    EXPECT_EQ(context.told, 1); // a request that did not go is not told
    std::vector<std::string> order;
    // The listener notes runs at the moment it is called. It sees the 1 left by the confirm press,
    // and runs is 2 once notice returns, so the listener came first.
    card.setNoticeListener([&order, &condition] { order.push_back("listener at " + std::to_string(condition->runs)); });
    card.notice();
    EXPECT_EQ(order, std::vector<std::string>{"listener at 1"});
    EXPECT_EQ(condition->runs, 2); // then the condition
}

} // namespace
} // namespace ql::test
