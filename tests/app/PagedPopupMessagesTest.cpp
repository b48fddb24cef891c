/*
 * Checks how a popup with stacked pages hands a message down from the top page, and what its
 * answer tells the caller. The test pages log their ids in a vector that the test owns and they
 * share by reference, so the log shows both which pages were asked and in what order. While a test
 * sets up its stack, it finishes the pending transition after each push. The second test changes
 * the stack from inside a page's own handler, while the message is still on its way down.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "net/Message.h"
#include "ui/PagedPopup.h"

namespace ql {
namespace {

class TypedMessage final : public Message {
public:
    explicit TypedMessage(int32_t type) : type_(type) {}
    int32_t serviceId() const override { return 11; }
    int32_t messageType() const override { return type_; }

private:
    int32_t type_;
};

// Takes the messages of one type; notes every message it was offered.
class TakingPage final : public TabPage {
public:
    // The page keeps a reference to the vector. The tests declare it before the popup, so it is
    // destroyed after the pages that write to it.
    TakingPage(int id, int32_t takes, std::vector<int>& offers) : TabPage(id), takes_(takes), offers_(offers) {}
    int handleMessage(const Message& message) override {
        offers_.push_back(getPageId());
        return message.messageType() == takes_ ? 1 : 0;
    }

private:
    int32_t takes_;
    std::vector<int>& offers_;
};

TEST(PagedPopupMessages, AMessageGoesToThePagesFromTheTopDownUntilOneTakesIt) {
    std::vector<int> offers;
    PagedPopup popup;
    EXPECT_EQ(popup.handleMessage(TypedMessage(24403)), 1); // no page
    popup.push(std::make_unique<TakingPage>(1, 24403, offers));
    popup.finishPendingTransition();
    popup.push(std::make_unique<TakingPage>(2, 24302, offers));
    popup.finishPendingTransition();
    struct Case {
        int32_t type;
        int answer;
        // Answer 2 means that a page took the message, 1 that none did. Type 24302 stops at page
        // 2, 24403 passes it and is taken by page 1, and 20000 is refused by both.
        std::vector<int> offered;
    } cases[] = {{24302, 2, {2}}, {24403, 2, {2, 1}}, {20000, 1, {2, 1}}};
    for (const Case& c : cases) {
        offers.clear();
        EXPECT_EQ(popup.handleMessage(TypedMessage(c.type)), c.answer) << c.type;
        EXPECT_EQ(offers, c.offered) << c.type;
    }
}

// Answers a message by opening further pages on its popup (as a page opens a profile from a reply).
class OpeningPage final : public TabPage {
public:
    OpeningPage(int id, PagedPopup& popup, int opens, std::vector<int>& offers)
        : TabPage(id), popup_(popup), opens_(opens), offers_(offers) {}
    int handleMessage(const Message&) override {
        offers_.push_back(getPageId());
        for (int i = 0; i < opens_; ++i) {
            popup_.finishPendingTransition();
            popup_.push(std::make_unique<OpeningPage>(100 + i, popup_, 0, offers_));
        }
        // Leaves the message untaken, so the walk must go on to the page below although the stack
        // has grown meanwhile.
        return 0;
    }

private:
    PagedPopup& popup_;
    int opens_;
    std::vector<int>& offers_;
};

TEST(PagedPopupMessages, PagesOpenedWhileAMessageIsOfferedLeaveTheOthersOfferedOnce) {
    std::vector<int> offers;
    PagedPopup popup;
    popup.push(std::make_unique<OpeningPage>(1, popup, 0, offers));
    popup.finishPendingTransition();
    popup.push(std::make_unique<OpeningPage>(2, popup, 40, offers)); // the stack grows well past its room
    popup.finishPendingTransition();
    EXPECT_EQ(popup.handleMessage(TypedMessage(24403)), 1);
    // The new pages, with ids from 100, are not offered the message that opened them, and page 1
    // gets it just once.
    EXPECT_EQ(offers, (std::vector<int>{2, 1}));
    EXPECT_EQ(popup.pageCount(), 42);
}

} // namespace
} // namespace ql
