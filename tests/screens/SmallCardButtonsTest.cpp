// The small card buttons: the shop's end card (its texts, and its press that opens the account service's
// window only over an uncovered screen), the same action from a reward card, the button of a quick message
// (its clip from its row or from the table-52 row it was made from) and the group button's join-request
// badge.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ModelPopupsFixture.h"
#include "ReadyHome.h"
#include "MemoryTexts.h"
#include "GroupMembership.h"
#include "app/GroupState.h"
#include "app/ClientSession.h"
#include "app/HomeScreenHolder.h"
#include "app/ModeManager.h"
#include "app/QLIDManager.h"
#include "data/DataTables.h"
#include "data/rows/CellRowsGroup1.h"
#include "data/rows/Table52Data.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "net/CatalogueMessage.h"
#include "net/CatalogueRecords.h"
#include "net/FieldTable.h"
#include "screens/cards/SmallCardButtons.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {
namespace {

namespace ec = end_card;

std::string textOf(MovieClip* clip, const char* name) {
    TextField* field = clip != nullptr ? clip->findTextField(name) : nullptr;
    return field != nullptr ? std::string(field->getText().c_str()) : std::string("<none>");
}

// A popup of a kind, standing on the manager.
class KindPopup : public Popup {
public:
    explicit KindPopup(int kind) : Popup(kind) {}
};

class SmallCardButtonsTest : public test::ModelPopupsFixture {
protected:
    void SetUp() override {
        ModelPopupsFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        installed = getQLIDManager();
        account.enabled = true;
        account.setWindowListener([this](const String& view) { views.emplace_back(view.c_str()); });
        setQLIDManager(&account);
        GameButton::setSoundHook([this](const String&) { ++sounds; });
        texts = std::make_unique<test::MemoryTexts>(); // after the game's start, which installs its own
        const GameData* item = DataTables::findInTable(String(ec::kRewardItemRow), ec::kRewardItemTable, nullptr);
        ASSERT_NE(item, nullptr);
        for (const auto& [key, text] : {std::pair{std::string("TID_END_CARD_HEADER"), "Connect"},
                                        std::pair{std::string("TID_END_CARD_TEXT"), "Get <ITEM> with <SERVICE>"},
                                        std::pair{std::string(item->getTextKey().c_str()), "Bow"}}) {
            texts->texts.emplace(key, String(text));
        }
    }
    void TearDown() override {
        if (saved_ != nullptr || getModeManager() == &modes_) {
            popups->closeAll();
            popups->update(0.016f);
            setModeManager(saved_);
        }
        texts.reset();
        GameButton::setSoundHook(nullptr);
        setQLIDManager(installed);
        GroupState::deleteInstance();
        ModelPopupsFixture::TearDown();
    }
    std::unique_ptr<EndCard> makeCard() {
        std::unique_ptr<EndCard> card = EndCard::create(String(ec::kClipFile), String(ec::kTextKey));
        EXPECT_NE(card, nullptr);
        return card;
    }
    // A running home (the mode manager's), with configuration value 6 at 1 when `notice`.
    HomeMode* runHome(bool notice) {
        if (getModeManager() != &modes_) {
            saved_ = getModeManager();
            setModeManager(&modes_);
        }
        test::ReadyHome::deliverHomeData(session_, [notice](HomeSettings& settings, HomeModel&) {
            if (notice) {
                settings.addConfigValue(6, 1);
            }
        });
        return test::ReadyHome::runHome(session_, modes_);
    }
    Popup* show(int kind) {
        auto popup = std::make_unique<KindPopup>(kind);
        Popup* raw = popup.get();
        EXPECT_TRUE(popups->showPopup(std::move(popup), false, true, false));
        return raw;
    }

    QLIDManager* installed = nullptr;
    LocalQLIDManager account;
    std::vector<std::string> views;
    int sounds = 0;
    std::unique_ptr<test::MemoryTexts> texts;
    ClientSession session_{ConnectionSettings{}, ClientVersion{}};
    ModeManager modes_;
    ModeManager* saved_ = nullptr;
};

// Made from the sample clip: the header's text and the description with the item's name and the service's
// name in its placeholders, wrapped; its two values cleared.
TEST_F(SmallCardButtonsTest, TheEndCardNamesTheItemAnAccountLinkGrants) {
    ASSERT_NE(runHome(false), nullptr); // the home loads the clip files
    std::unique_ptr<EndCard> card = makeCard();
    ASSERT_NE(card, nullptr);
    MovieClip* clip = card->getDisplayClip();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(textOf(clip->findMovieClip(ec::kHeader), ec::kHeaderText), "Connect");
    EXPECT_EQ(textOf(clip, ec::kDescription), "Get Bow with QLID");
    EXPECT_TRUE(clip->findTextField(ec::kDescription)->isMultiline());
    EXPECT_EQ(card->firstValue(), 0);
    EXPECT_EQ(card->secondValue(), 0);
}

// A press plays the button's sound and opens the account window (empty view, the home waiting for it) over
// no popup, the shop (6) or the shop's shelf (113); another popup on top, or the configuration notice,
// leaves it at the sound.
TEST_F(SmallCardButtonsTest, ThePressOpensTheAccountWindowOnlyOverAnUncoveredScreen) {
    const struct {
        int topKind; // 0: no popup
        bool notice;
        bool opens;
    } cases[] = {{0, false, true}, {6, false, true}, {113, false, true}, {18, false, false}, {0, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "top " << c.topKind << " notice " << c.notice);
        HomeMode* running = runHome(c.notice);
        ASSERT_NE(running, nullptr);
        ASSERT_NE(running->controller(), nullptr);
        if (c.topKind != 0) {
            show(c.topKind);
        }
        std::unique_ptr<EndCard> card = makeCard();
        ASSERT_NE(card, nullptr);
        views.clear();
        sounds = 0;
        const int opensBefore = account.windowOpens();
        card->press();
        EXPECT_EQ(sounds, 1);
        EXPECT_EQ(card->lastPressOpened(), c.opens);
        EXPECT_EQ(account.windowOpens() - opensBefore, c.opens ? 1 : 0);
        EXPECT_EQ(views, c.opens ? std::vector<std::string>{""} : std::vector<std::string>{});
        EXPECT_EQ(running->controller()->accountViewState, c.opens ? 1 : 0);
        popups->closeAll();
        popups->update(1.0f);
    }
}

// The holder's account-window state is set only when it is not set yet.
TEST_F(SmallCardButtonsTest, MarkingTheAccountWindowKeepsAStateAlreadySet) {
    HomeMode* running = runHome(false);
    ASSERT_NE(running, nullptr);
    HomeScreenHolder& holder = *running->controller();
    const struct {
        int before;
        int after;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}};
    for (const auto& c : cases) {
        holder.accountViewState = c.before;
        markAccountWindowOpened(holder);
        EXPECT_EQ(holder.accountViewState, c.after) << c.before;
    }
}

// From a reward card the reward list popup (104) closes first and the window opens over the shop below it
// (the closing popup, still on the manager's stack while it goes, covers nothing); over another popup
// below the reward list nothing opens.
TEST_F(SmallCardButtonsTest, FromARewardCardTheRewardListClosesFirst) {
    ASSERT_NE(runHome(false), nullptr);
    for (const int below : {ec::kShopPopupKind, 18}) {
        SCOPED_TRACE(below);
        show(below);
        Popup* rewards = show(ec::kRewardPopupKind);
        views.clear();
        const int opensBefore = account.windowOpens();
        const bool opens = below == ec::kShopPopupKind;
        EXPECT_EQ(openAccountWindowFromReward(), opens);
        EXPECT_TRUE(rewards->isClosing() || rewards->isClosed());
        EXPECT_EQ(account.windowOpens() - opensBefore, opens ? 1 : 0);
        EXPECT_EQ(views, opens ? std::vector<std::string>{""} : std::vector<std::string>{});
        popups->closeAll();
        popups->update(1.0f);
    }
}

// Only the reward list a reward card has just closed is passed over: any other popup on top covers the
// screen while it closes (a closing shop or shelf still counts as the shop), for the end card and for a
// reward card alike.
TEST_F(SmallCardButtonsTest, AClosingPopupOfAnotherKindStillCoversTheScreen) {
    ASSERT_NE(runHome(false), nullptr);
    const struct {
        const char* what;
        std::vector<int> stack; // bottom to top
        int closing;            // the index in the stack closed before the press
        bool fromReward;
        bool opens;
    } cases[] = {
        {"card, closing 18 alone", {18}, 0, false, false},
        {"card, closing 18 over the shop", {ec::kShopPopupKind, 18}, 1, false, false},
        {"card, closing shop", {ec::kShopPopupKind}, 0, false, true},
        {"card, closing reward list over the shop", {ec::kShopPopupKind, ec::kRewardPopupKind}, 1, false, false},
        {"reward, closing 18 over the reward list", {ec::kShopPopupKind, ec::kRewardPopupKind, 18}, 2, true, false},
        {"reward, closing 18 below the reward list", {18, ec::kRewardPopupKind}, 0, true, false},
        {"reward, closing shelf below the reward list", {ec::kShelfPopupKind, ec::kRewardPopupKind}, 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Popup*> shown;
        for (const int kind : c.stack) {
            shown.push_back(show(kind));
            shown.back()->setAnimatesClose(true); // it stays closing on the stack until it has gone
        }
        shown[static_cast<size_t>(c.closing)]->close();
        ASSERT_TRUE(shown[static_cast<size_t>(c.closing)]->isClosing());
        std::unique_ptr<EndCard> card = makeCard();
        ASSERT_NE(card, nullptr);
        views.clear();
        const int opensBefore = account.windowOpens();
        if (c.fromReward) {
            EXPECT_EQ(openAccountWindowFromReward(), c.opens);
        } else {
            card->press();
            EXPECT_EQ(card->lastPressOpened(), c.opens);
        }
        EXPECT_EQ(account.windowOpens() - opensBefore, c.opens ? 1 : 0);
        EXPECT_EQ(views, c.opens ? std::vector<std::string>{""} : std::vector<std::string>{});
        popups->closeAll();
        popups->update(1.0f);
    }
}

// A quick message's button shows the clip its row names, at its last frame when the clip has no such
// label; made from a table-52 row it keeps that row's id and shows the row's clip instead.
TEST_F(SmallCardButtonsTest, AQuickMessageShowsTheClipOfItsRowOrOfItsTable52Row) {
    ASSERT_NE(runHome(false), nullptr); // the home loads the clip files
    const auto* quick = DataTables::findInTableAs<Table40Data>(String("quick_hello"), 40, nullptr);
    const auto* variant = DataTables::findInTableAs<Table52Data>(String("category_archer"), 52, nullptr);
    ASSERT_NE(quick, nullptr);
    ASSERT_NE(variant, nullptr);
    EXPECT_EQ(quickMessageClipFile(*quick), String("ui/main.qc"));
    EXPECT_EQ(quickMessageClipExport(*quick), String("stream_animation"));

    QuickMessageItem plain(*quick, nullptr, nullptr);
    ASSERT_NE(plain.getDisplayClip(), nullptr);
    EXPECT_EQ(plain.getDisplayClip()->getFrameCount(), 4);
    EXPECT_EQ(plain.getDisplayClip()->getCurrentFrame(), 3);
    EXPECT_EQ(plain.variantId(), 0);
    EXPECT_EQ(&plain.row(), quick);
    EXPECT_TRUE(plain.isInteractive());

    std::unique_ptr<QuickMessageItem> made = QuickMessageItem::create(*quick, variant, nullptr);
    EXPECT_EQ(made->variantId(), variant->getGlobalId());
    ASSERT_NE(made->getDisplayClip(), nullptr);
    std::unique_ptr<MovieClip> expected = createExportedClip(variant->getClipFile(), variant->getClipExport());
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(made->getDisplayClip()->getFrameCount(), expected->getFrameCount());
    EXPECT_EQ(made->getDisplayClip()->getCurrentFrame(), std::max(expected->getFrameCount() - 1, 0));
}

using test::deliver;

// Made over its stored clip with every clip stopped, interactive, keeping the record and its badge child;
// the group id stays empty (the record's id is not taken) and the badge cleared until asked.
TEST_F(SmallCardButtonsTest, TheGroupButtonStandsOnItsClipWithAnEmptyGroupId) {
    ASSERT_NE(runHome(false), nullptr); // the home loads the clip files
    GroupRecord record;
    record.id = LongId(8, 1);
    record.entryValue = 3;
    std::unique_ptr<GroupEntryButton> button = GroupEntryButton::create(record);
    MovieClip* clip = button->getDisplayClip();
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(button->isInteractive());
    ASSERT_NE(button->badgeChild(), nullptr);
    EXPECT_EQ(button->badgeChild(), clip->getChildByName(group_entry_button::kBadge));
    auto* badge = dynamic_cast<MovieClip*>(button->badgeChild());
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->getFrameCount(), 2);
    EXPECT_EQ(badge->getPlayState(), MovieClip::kStopped);
    EXPECT_EQ(clip->getPlayState(), MovieClip::kStopped);
    EXPECT_EQ(button->record().id, LongId(8, 1));
    EXPECT_EQ(button->record().entryValue, 3);
    EXPECT_TRUE(button->groupId().isZero());
    EXPECT_FALSE(button->hasBadge());
    EXPECT_EQ(button->listenerText(), String("group_entry_button"));
}

// The badge follows the button's group id: only the own group's id with an open team and the requests not
// yet seen (home value 84 not 1) shows it. The seen case runs last: the first value of the key stays, so
// the foreign-group and null-id cases run on a model that would show the badge for the own group.
TEST_F(SmallCardButtonsTest, TheGroupButtonsBadgeShowsTheOwnGroupsJoinRequests) {
    ASSERT_NE(runHome(false), nullptr);
    GroupState& state = GroupState::getInstance();
    deliver(state, 24399, [](FieldRecord& f) { f.record("ownGroup").record("entry").setId("id", LongId(8, 1)); });
    ASSERT_TRUE(state.isOwnGroup(LongId(8, 1)));
    const auto teams = [&state](int32_t teamState) {
        deliver(state, 24364, [teamState](FieldRecord& f) {
            GroupMemberStatus* made = groupMemberStatus(f.append("statuses"));
            made->id = LongId(4, 1);
            made->c = teamState;
        });
    };
    HomeModel* model = currentHomeModel();
    ASSERT_NE(model, nullptr);
    const struct {
        const char* what;
        LongId group;
        int32_t teamState;
        int32_t seen; // home value 84
        bool badge;
    } cases[] = {
        {"own group, an open team", LongId(8, 1), 1, 0, true},
        {"own group, no open team", LongId(8, 1), 2, 0, false},
        {"foreign group", LongId(8, 2), 1, 0, false},
        {"null id", LongId(), 1, 0, false},
        {"own group, an open team again", LongId(8, 1), 1, 0, true},
        {"own group, seen", LongId(8, 1), 1, 1, false}, // last: the key's first value stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        teams(c.teamState);
        if (c.seen != 0) {
            model->addConfigValue(group_requests::kStreamSeenKey, c.seen);
        }
        GroupRecord record;
        record.id = LongId(8, 1); // the record's own id is not the one asked about
        std::unique_ptr<GroupEntryButton> button = GroupEntryButton::create(record);
        button->refreshBadge();
        EXPECT_FALSE(button->hasBadge()); // no group id yet
        button->setGroupId(c.group);
        EXPECT_EQ(button->groupId(), c.group);
        button->refreshBadge();
        EXPECT_EQ(button->hasBadge(), c.badge);
        EXPECT_EQ(GroupEntryButton::hasPendingJoinRequests(c.group), c.badge);
    }
}

} // namespace
} // namespace ql
