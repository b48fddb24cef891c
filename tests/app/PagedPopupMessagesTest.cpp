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
        std::vector<int> offered;
    } cases[] = {{24302, 2, {2}}, {24403, 2, {2, 1}}, {20000, 1, {2, 1}}};
    for (const Case& c : cases) {
        offers.clear();
        EXPECT_EQ(popup.handleMessage(TypedMessage(c.type)), c.answer) << c.type;
        EXPECT_EQ(offers, c.offered) << c.type;
    }
}

// A page that opens a further page on its popup while it handles a message.
class PushingPage final : public TabPage {
public:
    PushingPage(int id, PagedPopup& popup, std::vector<int>& offers) : TabPage(id), popup_(popup), offers_(offers) {}
    int handleMessage(const Message&) override {
        offers_.push_back(getPageId());
        popup_.finishPendingTransition();
        for (int i = 0; i < 8; ++i) { // enough to make the stack grow
            popup_.finishPendingTransition();
            popup_.push(std::make_unique<TakingPage>(100 + i, 0, offers_));
        }
        return 0;
    }

private:
    PagedPopup& popup_;
    std::vector<int>& offers_;
};

TEST(PagedPopupMessages, APagePushedWhileAMessageIsHandledDoesNotDisturbTheWalk) {
    std::vector<int> offers;
    PagedPopup popup;
    popup.push(std::make_unique<TakingPage>(1, 0, offers));
    popup.finishPendingTransition();
    popup.push(std::make_unique<PushingPage>(2, popup, offers));
    popup.finishPendingTransition();
    EXPECT_EQ(popup.handleMessage(TypedMessage(24403)), 1);
    EXPECT_EQ(offers, (std::vector<int>{2, 1})) << "each page below is offered it once";
    EXPECT_EQ(popup.pageCount(), 10);
}

} // namespace
} // namespace ql
