/*
 * Checks how a popup drives the content it is given, from construction to confirmation. The first
 * two tests hand the popup a scripted content that appends a word to a shared list at each hook,
 * so the order of calls can be compared as one string. The last test uses a real reward content
 * instead. The popup takes ownership of its content, so a test that still needs the content or its
 * view keeps a raw pointer taken before the move.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ContentPopup.h"
#include "app/PopupContents.h"
#include "core/LocalizedText.h"
#include "data/RewardEntry.h"
#include "ui/DisplayObject.h"
#include "ui/TextField.h"

namespace ql {
namespace {

// A content that writes down what the popup asks of it, in order.
class RecordingContent final : public PopupContent {
public:
    RecordingContent(std::vector<std::string>& calls, bool hasTitle, int selector, bool takesConfirm)
        : calls_(calls), hasTitle_(hasTitle), selector_(selector), takesConfirm_(takesConfirm) {}
    DisplayObject* getView() override { return &view_; }
    int defaultTitleSelector() const override { return selector_; }
    // The return value tells the popup whether a title was supplied; false makes it fall back to
    // the default chosen by defaultTitleSelector().
    bool setTitle(TextField* field) override {
        calls_.push_back("title");
        if (hasTitle_ && field != nullptr) {
            field->setText(String("own title"));
        }
        return hasTitle_;
    }
    void setDetailText(TextField& field) override {
        calls_.push_back("detail");
        field.setText(String("detail"));
    }
    void fillBody(Sprite&) override { calls_.push_back("body"); }
    int styleValue() const override {
        // Recording works in this const method because calls_ is a reference: const protects the
        // binding, not the vector behind it.
        calls_.push_back("style");
        return 4;
    }
    void onAttached(Popup&) override { calls_.push_back("attach"); }
    void prepareClip(Sprite&) override { calls_.push_back("prepare"); }
    void fillItem(int index, Sprite&) override { calls_.push_back("item" + std::to_string(index)); }
    bool confirm() override {
        calls_.push_back("confirm");
        return takesConfirm_;
    }

    Sprite view_;

private:
    // Owned by the test and must outlive this content, so each test declares the list before the
    // popup.
    std::vector<std::string>& calls_;
    bool hasTitle_;
    int selector_;
    bool takesConfirm_;
};

std::string joined(const std::vector<std::string>& calls) {
    std::string out;
    for (const std::string& call : calls) {
        out += (out.empty() ? "" : " ") + call;
    }
    return out;
}

// Each popup type fills what it shows from the content, after the style, the attach hook, the title and the
// clip preparation.
TEST(ContentPopup, EachTypeAsksItsContentForItsFillInOrder) {
    // The count matters just for the item types: 2 gives item0 item1 and 0 gives no fill, while
    // the body type with 3 still fills once. Type 1 matches no fill, so its count of 2 is ignored.
    const struct {
        int type;
        int count;
        const char* calls;
    } cases[] = {
        {ContentPopup::kDetailType, 0, "style attach title prepare detail"},
        {ContentPopup::kBodyType, 3, "style attach title prepare body"},
        {ContentPopup::kItemsType, 2, "style attach title prepare item0 item1"},
        {ContentPopup::kItemsTypeB, 1, "style attach title prepare item0"},
        {ContentPopup::kItemsType, 0, "style attach title prepare"},
        {1, 2, "style attach title prepare"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> calls;
        auto content = std::make_unique<RecordingContent>(calls, true, 0, true);
        Sprite* view = &content->view_;
        {
            ContentPopup popup(c.type, c.count, std::move(content));
            // Compared straight after construction, so the list holds what the constructor alone
            // asked for.
            EXPECT_EQ(joined(calls), c.calls) << c.type << " " << c.count;
            EXPECT_EQ(popup.styleValue(), 4);
            EXPECT_EQ(popup.title().getText(), String("own title"));
            EXPECT_EQ(view->getParent(), &popup.body()) << "the content's view is shown";
            EXPECT_EQ(popup.detail().getText().isEmpty(), c.type != ContentPopup::kDetailType);
        }
    }
}

// Without a title of its own the popup shows the default title the content's selector chooses; the confirm
// button closes the popup only when the content takes the confirmation.
TEST(ContentPopup, DefaultTitlesAndTheConfirmButton) {
    for (int selector : {0, 1, 7}) {
        std::vector<std::string> calls;
        ContentPopup popup(ContentPopup::kDetailType, 0,
                           std::make_unique<RecordingContent>(calls, false, selector, selector != 1));
        // Selector 1 picks the second default key; 7 lies outside the pair and falls back to the
        // first, as 0 does.
        const int shown = selector == 1 ? 1 : 0;
        EXPECT_EQ(popup.title().getText(), *getLocalizedText(popup_content::kDefaultTitleKeys[shown])) << selector;
        const bool taken = selector != 1;
        EXPECT_EQ(popup.confirm(), taken) << selector;
        EXPECT_EQ(popup.isClosing() || popup.isClosed(), taken) << selector;
        if (taken) {
            EXPECT_FALSE(popup.confirm()) << "a closing popup confirms nothing more";
        }
        // Holds for a refused confirmation too: selector 1 still reaches the content, which
        // answers false and leaves the popup open.
        EXPECT_EQ(calls.back(), "confirm");
    }
}

// A reward entry's content titles the popup itself (never a default title), and its confirmation is taken
// even when no home takes the claim.
TEST(ContentPopup, ARewardEntryTitlesItselfAndTakesTheConfirmation) {
    const RewardEntry entry(4, 30, nullptr, 0);
    auto content = std::make_unique<RewardEntryContent>(entry, 9, 1, 2);
    RewardEntryContent* reward = content.get();
    ContentPopup popup(ContentPopup::kDetailType, 0, std::move(content));
    EXPECT_EQ(popup.title().getText(), *getLocalizedText(popup_content::kEntryTitleKey));
    TextField detail;
    // Filling a separate field from the same content gives the expected text without spelling it
    // out here.
    reward->setDetailText(detail);
    EXPECT_EQ(popup.detail().getText(), detail.getText()) << "type 3 shows the entry's detail text";
    EXPECT_TRUE(popup.confirm());
    // The content is read after the confirmation, so it has to survive the popup starting to
    // close.
    EXPECT_FALSE(reward->claimQueued());
    EXPECT_EQ(entry.value, 30) << "the entry the content was built for is left alone";
}

} // namespace
} // namespace ql
