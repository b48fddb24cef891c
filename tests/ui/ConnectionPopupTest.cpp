#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "files/DownloadManager.h"
#include "ui/Button.h"
#include "ui/CheckButton.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupParts.h"
#include "ui/ConnectionPopup.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"
#include "UiTestTexts.h"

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

// The rows a popup offers follow the page bases of the source the manager uses (the alternate bases with
// the alternate source on), trimmed, and agree with the global questions for the same manager.
TEST(ConnectionPopupTest, NoticeAvailabilityFollowsTheSourceInUseTrimmed) {
    struct Case {
        const char* name;
        bool alternate;
        const char* second; // the page base of kind 1 in the source in use
        const char* third;  // and of kind 2
        const char* otherSecond; // kind 1 in the source not in use
        NoticeAvailability expected;
    };
    const Case cases[] = {
        {"plain bases", false, "https://a/", "https://b/", "", {true, true, true, true}},
        {"blank bases", false, "  ", "\t\n", "https://x/", {false, false, false, false}},
        {"alternate bases", true, "https://a/{page}", " https://b/ ", "", {true, true, true, true}},
        {"alternate blank", true, " ", "", "https://x/", {false, false, false, false}},
        {"only the third", false, "", "https://b/", "", {false, false, true, true}},
    };
    // A current home model that allows both items (no value 16, value 10041 at its default 1).
    struct AllowingHome final : NoticeHome {
        bool hasHomeModel() const override { return true; }
        int32_t modelIntValue(int32_t, int32_t fallback) const override { return fallback; }
        int32_t modelValueOrDefault(int32_t id) const override { return id == kThirdNoticeValueId ? 1 : 0; }
        bool hasHomeMode() const override { return true; }
        int64_t timeValue() const override { return 0; }
        void resetScreenBadge() override {}
    } allowing;
    installNoticeHome(&allowing);
    for (const Case& c : cases) {
        NoticeSources sources;
        sources.alternateSource = c.alternate;
        std::array<String, 3>& inUse = c.alternate ? sources.alternateBaseUrls : sources.baseUrls;
        std::array<String, 3>& other = c.alternate ? sources.baseUrls : sources.alternateBaseUrls;
        inUse[1] = String(c.second);
        inUse[2] = String(c.third);
        other[1] = String(c.otherSecond);
        other[2] = String(c.otherSecond);
        DownloadManager* manager = DownloadManager::create(sources);
        const NoticeAvailability a = NoticeAvailability::fromDownloads(manager);
        EXPECT_EQ(a.secondUrl, c.expected.secondUrl) << c.name;
        EXPECT_EQ(a.secondEnabled, c.expected.secondEnabled) << c.name;
        EXPECT_EQ(a.thirdUrl, c.expected.thirdUrl) << c.name;
        EXPECT_EQ(a.thirdEnabled, c.expected.thirdEnabled) << c.name;
        EXPECT_EQ(a.secondUrl, hasSecondNoticeUrl()) << c.name;
        EXPECT_EQ(a.thirdUrl, hasThirdNoticeUrl()) << c.name;
        EXPECT_EQ(a.secondEnabled, isSecondNoticeEnabled()) << c.name;
        EXPECT_EQ(a.thirdEnabled, isThirdNoticeEnabled()) << c.name;
        DownloadManager::destroy();
    }
    installNoticeHome(nullptr);
    // Without a home model nothing is enabled; a missing manager offers nothing.
    NoticeSources off;
    off.baseUrls[1] = String("https://a/");
    DownloadManager manager(off);
    const NoticeAvailability a = NoticeAvailability::fromDownloads(&manager);
    EXPECT_TRUE(a.secondUrl);
    EXPECT_FALSE(a.secondEnabled);
    const NoticeAvailability none = NoticeAvailability::fromDownloads(nullptr);
    EXPECT_FALSE(none.secondUrl || none.thirdUrl || none.secondEnabled || none.thirdEnabled);
}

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
    registerConnectionPopupParts();
    std::unique_ptr<MovieClip> badge =
        instantiatePanelPart(String(connection_popup::kClipFile), String(connection_popup::kBadgeExport));
    ASSERT_NE(badge, nullptr);
    badge->setX(100);
    ConnectionPopupOption row(1);
    row.attach(badge.get(), nullptr);
    EXPECT_FALSE(badge->isVisible());
    const auto frame = [&] { return std::string(badge->getFrameLabel(badge->getCurrentFrame()).c_str()); };
    const auto field = [&](const char* name) { return std::string(badge->findTextField(name)->getText().c_str()); };
    EXPECT_EQ(frame(), "idle");
    struct Step {
        unsigned unseen;
        int level;
        bool active;
        bool changed;
        const char* frame;
        float x;
        bool visible;
    };
    const Step steps[] = {
        {4, 1, false, true, "level_1", 100.0f, true},
        {4, 1, false, false, "level_1", 100.0f, true}, // nothing changed: the view stays
        {4, 2, false, true, "level_2", 100.0f, true},
        {0, 0, false, true, "idle", 100.0f, false},
        {0, 0, true, true, "active", 85.0f, true},
        {2, 0, false, true, "idle", 100.0f, true},
    };
    for (const Step& s : steps) {
        badge->findTextField(connection_popup::kBadgeCountField)->setText("touched");
        EXPECT_EQ(row.apply(s.unseen, s.level, s.active, false), s.changed) << s.frame;
        EXPECT_EQ(frame(), s.frame);
        EXPECT_FLOAT_EQ(badge->getX(), s.x) << s.frame;
        EXPECT_EQ(badge->isVisible(), s.visible) << s.frame;
        if (!s.changed) {
            EXPECT_EQ(field(connection_popup::kBadgeCountField), "touched");
        } else if (s.active) {
            EXPECT_EQ(field(connection_popup::kBadgeTextField), "NOW");
        } else {
            EXPECT_EQ(field(connection_popup::kBadgeCountField), std::to_string(s.unseen));
        }
    }
}

// The popup's own title by error and plainness; the title line by the error's fourth value.
TEST(ConnectionPopupTest, BaseTitleAndTitleLine) {
    struct Case {
        bool hasError;
        int variant;
        const char* message;
        int kind;
        const char* baseTitle;
        const char* titleLine;
    };
    const Case cases[] = {
        {false, 0, "", 0, "Help", "Connection"},
        {false, 0, "note", 3, "Notice", "Connection"},
        {true, 0, "", 0, "Connection lost", "Connection"},
        {true, 1, "", 0, "Connection lost", "Connection error"},
    };
    for (const Case& c : cases) {
        ConnectionError error(3, 0, nullptr, c.variant, "lost");
        const NoticeAvailability notices = c.hasError ? NoticeAvailability{} : NoticeAvailability{true, true, true, true};
        auto popup = createConnectionPopup(c.hasError ? &error : nullptr, c.message, c.kind, notices, nullptr);
        EXPECT_STREQ(popup->baseTitle().c_str(), c.baseTitle) << c.baseTitle;
        EXPECT_STREQ(popup->title().c_str(), c.titleLine) << c.baseTitle;
        const TextField* shown = popup->getClip()->findTextField(Panel::kSecondTitleField);
        ASSERT_NE(shown, nullptr);
        EXPECT_STREQ(shown->getText().c_str(), c.baseTitle);
    }
    // With an error and rows: the fourth title.
    ConnectionError error(3, 0, nullptr, 0, "lost");
    auto rows = createConnectionPopup(&error, "", 0, kUrlsOnly, nullptr);
    ASSERT_FALSE(rows->isPlain());
    EXPECT_STREQ(rows->baseTitle().c_str(), "Could not connect");
}

// The first two rows on the two button clips: labels, visibility, badges, the reversed order of an error
// popup whose second row is the third notice (the clips' x positions swapped), and the rows' tab group.
TEST(ConnectionPopupTest, RowButtonsOnTheTwoButtonClips) {
    namespace cp = connection_popup;
    struct Case {
        const char* name;
        bool hasError;
        int errorKind;
        NoticeAvailability notices;
        int rows;
        bool swapped;
    };
    const Case cases[] = {
        {"three rows", false, 0, kAll, 3, false},
        {"help and status", false, 0, NoticeAvailability{false, false, true, true}, 2, false},
        {"error: help and status", true, 6, NoticeAvailability{false, false, true, false}, 2, true},
        {"error: three rows", true, 7, kUrlsOnly, 3, false},
        {"only help", false, 0, NoticeAvailability{true, true, false, false}, 2, false},
    };
    for (const Case& c : cases) {
        ConnectionError error(c.errorKind, 0, nullptr, 0, "lost");
        auto popup = createConnectionPopup(c.hasError ? &error : nullptr, "", 0, c.notices, nullptr);
        ASSERT_EQ(popup->optionCount(), c.rows) << c.name;
        EXPECT_EQ(popup->rowsSwapped(), c.swapped) << c.name;
        MovieClip* clip = popup->getClip();
        ASSERT_NE(clip, nullptr);
        for (int i = 0; i < 2; ++i) {
            Button* button = popup->optionButton(i);
            ASSERT_NE(button, nullptr) << c.name << " row " << i;
            // Row i sits on the clip of name i, or of the other name when reversed.
            EXPECT_EQ(button, clip->getChildByName(cp::kButtonNames[c.swapped ? 1 - i : i])) << c.name;
            EXPECT_STREQ(findButtonField(button, cp::kButtonLabelField)->getText().c_str(),
                         getNoticeOptionLabel(popup->option(i).kind()).c_str())
                << c.name;
            EXPECT_TRUE(button->isVisible());
        }
        // Row 0 stands on the left, also when reversed (its clip, the second, took the first's x).
        EXPECT_FLOAT_EQ(popup->optionButton(0)->getX(), -130.0f) << c.name;
        EXPECT_FLOAT_EQ(popup->optionButton(1)->getX(), 130.0f) << c.name;
        EXPECT_EQ(popup->optionButton(2), nullptr);
        ASSERT_NE(popup->optionSelector(), nullptr);
        EXPECT_EQ(popup->optionSelector()->size(), 2);
        EXPECT_EQ(popup->optionSelector()->getSelectedIndex(), popup->selectedOption()) << c.name;
    }
    // A plain popup: both button clips and both badges hidden, no tab group.
    auto plain = createConnectionPopup(nullptr, "", 0, kNone, nullptr);
    ASSERT_TRUE(plain->isPlain());
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(plain->getClip()->getChildByName(cp::kButtonNames[i])->isVisible());
        EXPECT_FALSE(plain->getClip()->getChildByName(String::format(cp::kBadgeFormat, i + 1).c_str())->isVisible());
        EXPECT_EQ(plain->optionButton(i), nullptr);
    }
    EXPECT_EQ(plain->optionSelector(), nullptr);
}

// A press on a row's button selects that row in the popup and in its tab group, also when the order is
// reversed (row 1 then stands on the first button clip).
TEST(ConnectionPopupTest, PressingARowButtonSelectsItsRow) {
    namespace cp = connection_popup;
    const struct {
        bool hasError;
        int errorKind;
        NoticeAvailability notices;
        bool swapped;
    } cases[] = {{false, 0, kAll, false}, {true, 6, NoticeAvailability{false, false, true, false}, true}};
    for (const auto& c : cases) {
        ConnectionError error(c.errorKind, 0, nullptr, 0, "lost");
        auto popup = createConnectionPopup(c.hasError ? &error : nullptr, "", 0, c.notices, nullptr);
        ASSERT_EQ(popup->rowsSwapped(), c.swapped);
        ASSERT_EQ(popup->selectedOption(), 0);
        auto* onFirstClip = dynamic_cast<Button*>(popup->getClip()->getChildByName(cp::kButtonNames[0]));
        ASSERT_NE(onFirstClip, nullptr);
        onFirstClip->press();
        const int row = c.swapped ? 1 : 0;
        EXPECT_EQ(popup->selectedOption(), row) << c.swapped;
        EXPECT_EQ(popup->optionSelector()->getSelectedIndex(), row) << c.swapped;
        popup->optionButton(1 - row)->press();
        EXPECT_EQ(popup->selectedOption(), 1 - row) << c.swapped;
        EXPECT_EQ(popup->optionSelector()->getSelectedIndex(), 1 - row) << c.swapped;
    }
}

// With an error the error clip shows the localized info text, its marker removed and the rest trimmed, and
// a button of the localized button text that closes the popup; the error's own message (the popup's
// message when it has none) is the popup's message. Without an error the error clip is hidden.
TEST(ConnectionPopupTest, ErrorClipShowsTheInfoTextWithoutItsMarkerAndAButton) {
    namespace cp = connection_popup;
    test::ScopedTestTexts texts;
    texts.set(cp::kErrorInfoKey, "  [retry]Check the network [retry] ");
    texts.set(cp::kErrorButtonKey, "Understood");
    struct Case {
        const char* errorMessage; // null: no error
        const char* message;
        const char* shown;        // the popup's message
        const char* info;         // the error clip's text; null: the clip hidden
    };
    const Case cases[] = {
        {"The server closed the connection", "", "The server closed the connection", "Check the network"},
        {"", "Try later", "Try later", "Check the network"},
        {nullptr, "Try later", "Try later", nullptr},
    };
    for (const Case& c : cases) {
        ConnectionError error(3, 0, nullptr, 0, c.errorMessage != nullptr ? c.errorMessage : "");
        auto popup = createConnectionPopup(c.errorMessage != nullptr ? &error : nullptr, c.message, 0, kNone, nullptr);
        EXPECT_EQ(popup->errorText().view(), c.shown) << c.shown;
        MovieClip* errorClip = popup->getClip()->findMovieClip(cp::kErrorClip);
        ASSERT_NE(errorClip, nullptr);
        EXPECT_EQ(errorClip->isVisible(), c.info != nullptr) << c.shown;
        if (c.info == nullptr) {
            EXPECT_EQ(popup->errorButton(), nullptr);
            continue;
        }
        EXPECT_EQ(popup->errorInfoText().view(), c.info);
        EXPECT_EQ(errorClip->findTextField(cp::kErrorTextField)->getText().view(), c.info);
        Button* button = popup->errorButton();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getParent(), errorClip);
        EXPECT_EQ(findButtonField(button, cp::kButtonLabelField)->getText().view(), "Understood");
        EXPECT_FALSE(popup->isClosing() || popup->isClosed());
        button->press();
        EXPECT_TRUE(popup->isClosing() || popup->isClosed());
        EXPECT_FALSE(popup->title().isEmpty());
    }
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

// The connection popup is the kind-29 popup; the system message panel keeps kind 3. Neither is found, or
// closed, as the other, even in the same mode.
TEST(ConnectionPopupTest, TheConnectionPopupIsKind29AndTheSystemMessagePanelKind3) {
    PopupManager::createInstance();
    PopupManager& manager = *PopupManager::findInstance();
    EXPECT_EQ(findConnectionPopup(&manager), nullptr);
    auto panel = createSystemMessagePanel(0);
    ConnectionPopup* system = panel.get();
    ASSERT_TRUE(manager.showPopup(std::move(panel)));
    EXPECT_EQ(system->getPopupKind(), ConnectionPopup::kKind);
    EXPECT_EQ(findConnectionPopup(&manager), nullptr);
    EXPECT_FALSE(closeOpenConnectionPopup(0));
    EXPECT_FALSE(system->isClosing() || system->isClosed());

    auto made = createConnectionPopup(nullptr, "lost", 0, kNone, nullptr);
    ConnectionPopup* connection = made.get();
    ASSERT_TRUE(manager.showPopup(std::move(made)));
    EXPECT_EQ(connection->getPopupKind(), ConnectionPopup::kConnectionKind);
    EXPECT_EQ(findConnectionPopup(&manager), connection);
    EXPECT_EQ(manager.findPopupByType(ConnectionPopup::kKind), system);
    EXPECT_TRUE(closeOpenConnectionPopup(0));
    EXPECT_TRUE(connection->isClosing() || connection->isClosed());
    EXPECT_FALSE(system->isClosing() || system->isClosed());
    EXPECT_EQ(findConnectionPopup(&manager), nullptr);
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
// The notices row's label follows the selected game row only while its build switch is on.
TEST(ConnectionPopupTest, NoticesLabelFollowsTheGameRowOnlyWithItsSwitch) {
    ASSERT_FALSE(isNoticeLabelByGame());
    EXPECT_EQ(getNoticeOptionLabel(1), String("Notices"));
    EXPECT_EQ(getNoticeOptionLabel(3), String());
    setNoticeLabelByGame(true);
    // No row selected: not the named game's row.
    EXPECT_EQ(getNoticeOptionLabel(1), String("Local news"));
    EXPECT_EQ(getNoticeOptionLabel(0), String("Help"));
    EXPECT_EQ(getNoticeOptionLabel(2), String("Server status"));
    setNoticeLabelByGame(false);
    EXPECT_EQ(getNoticeOptionLabel(1), String("Notices"));
}

} // namespace ql::test
