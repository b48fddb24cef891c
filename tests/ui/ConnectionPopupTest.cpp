#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/Button.h"
#include "ui/ConnectionPopup.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

struct PlainCase {
    const char* name;
    bool hasError;
    int errorKind;
    const char* message;
    int kind;
    NoticeAvailability notices;
    bool plain;
    int rows;
};

class ConnectionPlainTest : public ::testing::TestWithParam<PlainCase> {};

TEST_P(ConnectionPlainTest, DecidesPlainAndRows) {
    const PlainCase& c = GetParam();
    ConnectionError error(c.errorKind, 0, nullptr, 0, "lost");
    auto popup = createConnectionPopup(c.hasError ? &error : nullptr, c.message, c.kind, c.notices, nullptr);
    EXPECT_EQ(popup->isPlain(), c.plain);
    EXPECT_EQ(popup->optionCount(), c.rows);
}

constexpr NoticeAvailability kNone{};
constexpr NoticeAvailability kAll{true, true, true, true};
constexpr NoticeAvailability kUrlsOnly{true, false, true, false};

INSTANTIATE_TEST_SUITE_P(
    Table, ConnectionPlainTest,
    ::testing::Values(PlainCase{"no_error_nothing_enabled", false, 0, "", 0, kNone, true, 0},
                      PlainCase{"no_error_all_enabled", false, 0, "", 0, kAll, false, 3},
                      PlainCase{"message_popup", false, 0, "text", 3, kAll, true, 0},
                      PlainCase{"error_without_second_url", true, 3, "", 0, kNone, true, 0},
                      // Kind 3 errors keep the rows when the second page has an address, enabled or not.
                      PlainCase{"error_second_url", true, 3, "", 0, kUrlsOnly, false, 2},
                      PlainCase{"error_kind7_third_url", true, 7, "", 0, kUrlsOnly, false, 3},
                      PlainCase{"error_kind6_no_third_url", true, 6, "", 0, kNone, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConnectionPopupTest, ActiveRowWinsAndEqualLevelsKeepTheFirst) {
    std::vector<std::unique_ptr<ConnectionPopupOption>> rows;
    for (int kind = 0; kind < 3; ++kind) {
        rows.push_back(std::make_unique<ConnectionPopupOption>(kind));
    }
    EXPECT_EQ(pickInitialOption(rows), 0); // nothing qualifies
    rows[1]->apply(3, 1, false, true);
    rows[2]->apply(1, 1, false, true);
    EXPECT_EQ(pickInitialOption(rows), 1);
    rows[2]->apply(0, 0, true, true);
    EXPECT_EQ(pickInitialOption(rows), 2);
}

TEST(ConnectionPopupTest, BadgeOnlyChangesWhenItsValuesDo) {
    TextField badge;
    badge.setX(100);
    ConnectionPopupOption row(1);
    row.attach(&badge, nullptr);
    EXPECT_FALSE(badge.isVisible());
    EXPECT_TRUE(row.apply(4, 1, false, false));
    EXPECT_EQ(badge.getText().view(), "4");
    EXPECT_TRUE(badge.isVisible());
    badge.setText("touched");
    EXPECT_FALSE(row.apply(4, 1, false, false)); // nothing changed: the view stays
    EXPECT_EQ(badge.getText().view(), "touched");
    EXPECT_TRUE(row.apply(4, 1, true, false));
    EXPECT_FLOAT_EQ(badge.getX(), 85.0f);
}

TEST(ConnectionPopupTest, ErrorTextIsShownWithoutTheRetryMarker) {
    ConnectionError error(3, 0, nullptr, 0, "  The server closed the connection [retry] ");
    auto popup = createConnectionPopup(&error, "", 0, kNone, nullptr);
    EXPECT_EQ(popup->errorText().view(), "The server closed the connection");
    EXPECT_FALSE(popup->title().isEmpty());
}

TEST(ConnectionPopupTest, CloseActionRunsOnceUnlessANewPopupOfTheSameModeTakesOver) {
    PopupManager::createInstance();
    PopupManager& manager = *PopupManager::findInstance();
    struct Case {
        int openMode;
        int newMode;
        bool replacedQuietly; // the open one closed by the new one, its action not run
    };
    const Case cases[] = {{0, 0, true}, {0, 5, false}};
    for (const Case& c : cases) {
        int runs = 0;
        auto first = createConnectionPopup(nullptr, "lost", c.openMode, kNone, nullptr);
        first->setCloseAction(true, [&runs] { ++runs; });
        ConnectionPopup* shown = first.get();
        ASSERT_TRUE(manager.showPopup(std::move(first)));
        EXPECT_EQ(closeOpenConnectionPopup(c.newMode), c.replacedQuietly);
        if (c.replacedQuietly) {
            EXPECT_FALSE(shown->hasCloseAction());
            EXPECT_TRUE(shown->isClosing() || shown->isClosed());
            EXPECT_EQ(runs, 0);
        } else {
            shown->close();
            shown->close();
            EXPECT_EQ(runs, 1);
        }
        for (int i = 0; i < 60 && manager.getPopupCount() > 0; ++i) {
            manager.update(0.05f);
        }
        EXPECT_EQ(manager.getPopupCount(), 0);
        EXPECT_EQ(runs, c.replacedQuietly ? 0 : 1);
    }
    PopupManager::destroyInstance();
}

TEST(LinkTest, OnlyPlainHttpsAddressesAreOpened) {
    std::vector<std::string> opened;
    setLinkOpener([&](const String& url) { opened.emplace_back(url.view()); });
    EXPECT_TRUE(openLink("https://example.invalid/help"));
    EXPECT_FALSE(openLink("http://example.invalid/help"));
    EXPECT_FALSE(openLink("javascript:alert(1)"));
    EXPECT_FALSE(openLink("https://"));
    EXPECT_FALSE(openLink("https://example.invalid/a b"));
    EXPECT_FALSE(openLink("https://example.invalid/\n"));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.invalid/help"}));
    setLinkOpener(nullptr);
}

TEST(ButtonListenerTest, ListeningGameButtonNamesItselfAndIgnoresPresses) {
    ListeningGameButton button;
    const IButtonListener& listener = button;
    EXPECT_EQ(&listener.listenerText(), &button.getName()); // the same String, also while empty
    button.setName("card");
    EXPECT_EQ(listener.listenerText().view(), "card");
    button.onButtonPressed(button);
    EXPECT_EQ(button.getName().view(), "card");
    int forwarded = 0;
    button.setForward([&](Button&) { ++forwarded; });
    button.onButtonPressed(button);
    EXPECT_EQ(forwarded, 1);
}

} // namespace
} // namespace ql::test
