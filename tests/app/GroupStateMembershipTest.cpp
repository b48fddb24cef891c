// The player's membership as the group data (24399) changes it, the member list with its updates, the
// group mates' teams, the contacts' presence records, and the pages of the open paged popup that take
// group messages first.
#include "app/ChatPanels.h"
#include "app/ChatPanelSlot.h"
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ClientSession.h"
#include "GroupMembership.h"
#include "app/GroupState.h"
#include "app/GroupRecords.h"
#include "app/GroupViews.h"
#include "app/LazyPanel.h"
#include "app/LoadingState.h"
#include "app/ScreenPopupMaker.h"
#include "home/HomeModel.h"
#include "home/ProfileRecords.h"
#include "net/CatalogueMessage.h"
#include "net/CatalogueRecords.h"
#include "net/EmbeddedHomeRecord.h"
#include "ui/PagedPopup.h"
#include "ui/PopupManager.h"
#include "TestPopupManager.h"

namespace ql {
namespace group_membership_test {

std::unique_ptr<CatalogueMessage, MessageDeleter> received(int32_t type, const std::function<void(FieldRecord&)>& fill) {
    auto built = makeCatalogueMessage(type);
    fill(built->fields());
    built->encode();
    auto message = makeCatalogueMessage(type);
    message->setBody(built->stream().getData(), built->stream().getLength());
    EXPECT_TRUE(message->decode()) << type;
    return message;
}

using test::deliver;

void groupData(FieldRecord& f, int32_t groupLow) {
    if (groupLow != 0) {
        f.record("ownGroup").record("entry").setId("id", LongId(8, groupLow));
    }
}

void ownDetails(FieldRecord& f, std::vector<int32_t> lows) {
    f.setNumber("ownGroup", 1);
    FieldRecord& profile = f.record("profile");
    profile.at("members").present = true;
    for (int32_t low : lows) {
        profile.append("members").setId("memberId", LongId(3, low));
    }
}

std::string members(const GroupState& state) {
    if (state.members() == nullptr) {
        return "none";
    }
    std::string text;
    for (const GroupMember& member : *state.members()) {
        text += (text.empty() ? "" : " ") + std::to_string(member.id().low);
    }
    return text;
}

// Notes the messages it is offered; takes those of one type.
class NotingPage final : public TabPage {
public:
    NotingPage(int32_t takes, std::vector<int32_t>& offered) : TabPage(1), takes_(takes), offered_(offered) {}
    int handleMessage(const Message& message) override {
        offered_.push_back(message.messageType());
        return message.messageType() == takes_ ? 1 : 0;
    }

private:
    int32_t takes_;
    std::vector<int32_t>& offered_;
};

class GroupStateMembershipTest : public ::testing::Test {
protected:
    void TearDown() override {
        PopupManager::destroyInstance();
        destroyLazyPanelA();
    }
    // A shown paged popup with one page that takes messages of the type.
    PagedPopup* openPages(int32_t takes) {
        PopupManager* popups = test::testPopupManager();
        EXPECT_NE(popups, nullptr);
        auto popup = std::make_unique<PagedPopup>();
        popup->push(std::make_unique<NotingPage>(takes, offered_));
        popup->finishPendingTransition();
        PagedPopup* shown = popup.get();
        EXPECT_TRUE(popups->showPopup(std::move(popup)));
        return shown;
    }
    std::vector<int32_t> offered_;
};

// The first group data only says where the player stands; a later one without a group is leaving it (the
// member list goes, the group's stream empties, the first lazy panel's list starts again); one with a
// group after none is joining (the open paged popup closes); the same group twice is neither.
TEST_F(GroupStateMembershipTest, GroupDataDecidesJoiningAndLeaving) {
    GroupState state;
    LazyStreamList* list = createLazyPanelA().getTeamPart();
    ASSERT_NE(list, nullptr);
    PagedPopup* pages = openPages(0);
    const auto streamEntry = [&state] {
        deliver(state, 24312, [](FieldRecord& f) {
            f.at("entry").records = {FieldRecord(records::kStreamEntry6, 6)};
        });
    };

    EXPECT_EQ(deliver(state, 24399, [](FieldRecord& f) { groupData(f, 1); }), 1);
    EXPECT_TRUE(state.isOwnGroup(LongId(8, 1)));
    EXPECT_FALSE(pages->isClosing() || pages->isClosed()) << "the first group data is no join";
    deliver(state, 24301, [](FieldRecord& f) { ownDetails(f, {1, 2}); });
    streamEntry();
    list->readCount = 4;

    struct Step {
        const char* what;
        int32_t groupLow;
        std::string members;
        size_t stream;
        int32_t readCount;
    } const steps[] = {
        {"the same group again", 1, "1 2", 1, 4},
        {"no group: left", 0, "none", 0, 0},
        {"no group again", 0, "none", 0, 0},
    };
    for (const Step& step : steps) {
        deliver(state, 24399, [&step](FieldRecord& f) { groupData(f, step.groupLow); });
        EXPECT_EQ(members(state), step.members) << step.what;
        EXPECT_EQ(list->items.size(), step.stream) << step.what;
        EXPECT_EQ(list->readCount, step.readCount) << step.what;
        EXPECT_FALSE(pages->isClosing() || pages->isClosed()) << step.what;
    }
    EXPECT_FALSE(state.isInGroup());
    auto& chat = static_cast<GroupChatPanel&>(*getLazyPanelA());
    chat.chatList().addEntry(FieldRecord(records::kStreamEntry6, 6));
    deliver(state, 24399, [](FieldRecord& f) { groupData(f, 3); });
    deliver(state, 24399, [](FieldRecord& f) { groupData(f, 0); });
    EXPECT_TRUE(chat.chatList().cards().empty()) << "leaving clears the group chat's list";

    streamEntry();
    list->readCount = 3;
    deliver(state, 24399, [](FieldRecord& f) { groupData(f, 2); });
    EXPECT_TRUE(state.isOwnGroup(LongId(8, 2)));
    EXPECT_TRUE(pages->isClosing() || pages->isClosed()) << "joining closes the paged popup";
    EXPECT_EQ(list->readCount, 0) << "joining starts the list again";
    EXPECT_EQ(list->items.size(), 1u) << "joining keeps the stream";
    EXPECT_EQ(members(state), "none") << "the members come with the own group's details";
}

// The member list: the own group's details give it, 24308 of the own group replaces a member at the end,
// 24309 removes one, 20207 sets the six fields of the members it names; each of these moves the member
// version, another group's messages move nothing.
TEST_F(GroupStateMembershipTest, TheMemberListAndItsVersion) {
    GroupState state;
    deliver(state, 24399, [](FieldRecord& f) { groupData(f, 1); });
    deliver(state, 24308, [](FieldRecord& f) {
        f.setId("groupId", LongId(8, 1));
        f.record("member").setId("memberId", LongId(3, 9));
    });
    EXPECT_EQ(members(state), "none") << "no list to add to yet";
    int32_t version = state.memberVersion();
    deliver(state, 24301, [](FieldRecord& f) { ownDetails(f, {1, 2, 3}); });
    EXPECT_EQ(members(state), "1 2 3");
    EXPECT_EQ(state.memberVersion(), ++version);

    struct Step {
        const char* what;
        int32_t type, groupLow, memberLow;
        std::string members;
        int32_t versionStep;
    } const steps[] = {
        {"a member already listed goes to the end", 24308, 1, 1, "2 3 1", 1},
        {"another group's join", 24308, 2, 4, "2 3 1", 0},
        {"a member leaves", 24309, 1, 3, "2 1", 1},
        {"an unknown member leaves", 24309, 1, 7, "2 1", 1},
        {"another group's leave", 24309, 2, 2, "2 1", 0},
    };
    for (const Step& step : steps) {
        deliver(state, step.type, [&step](FieldRecord& f) {
            f.setId("groupId", LongId(8, step.groupLow));
            if (step.type == 24308) {
                f.record("member").setId("memberId", LongId(3, step.memberLow));
            } else {
                f.setId("memberId", LongId(3, step.memberLow));
            }
        });
        EXPECT_EQ(members(state), step.members) << step.what;
        version += step.versionStep;
        EXPECT_EQ(state.memberVersion(), version) << step.what;
    }

    deliver(state, 20207, [](FieldRecord& f) {
        f.setNumber("ownValue", 28);
        f.setNumber("stateValue", 3);
        FieldRecord& update = f.append("updates");
        update.setId("id", LongId(3, 2));
        update.setNumber("valueA", 5);
        update.setNumber("valueB", 6);
        update.at("details").present = true;
        update.record("details").setNumber("detailC", 9); // F: the count
        update.record("details").setNumber("detailB", 4); // E: the limit
        update.record("details").setNumber("detailA", 1); // D: the used events
    });
    EXPECT_EQ(state.memberVersion(), version + 1);
    EXPECT_EQ(state.statusValue(), 3);
    const GroupMember& updated = state.members()->front();
    EXPECT_EQ(updated.presenceState(), 5);
    EXPECT_EQ(updated.slotId(), 6);
    EXPECT_TRUE(updated.groupEventEligible());
    EXPECT_EQ(updated.groupEventUsed(), 1);
    EXPECT_EQ(updated.groupEventLimit(), 4);
    EXPECT_EQ(updated.groupEventCount(), 9);
    EXPECT_EQ(GroupEntryView(*state.getGroupRecord()).memberCount(), 28);
    EXPECT_EQ(state.members()->back().presenceState(), 0) << "a member the update does not name";
    deliver(state, 24399, [](FieldRecord& f) {
        groupData(f, 1);
        f.setNumber("value", 4);
    });
    EXPECT_EQ(state.statusValue(), 4);
}

void team(FieldRecord& holder, int32_t low, int32_t state) {
    GroupMemberStatus* made = groupMemberStatus(holder);
    made->id = LongId(4, low);
    made->c = state;
}

// Teams: one of a held id takes its place, every change moves the team version (even one that finds
// nothing); presence records: one per id, each removal remembered, the presence version moving only when
// a record came or actually went.
TEST_F(GroupStateMembershipTest, TeamsAndPresenceRecordsWithTheirVersions) {
    GroupState state;
    const auto teams = [&state] {
        std::string text;
        for (const FieldRecord& held : state.streamEntries()) {
            const GroupMemberStatus* s = groupMemberStatus(const_cast<FieldRecord&>(held));
            text += (text.empty() ? "" : " ") + std::to_string(s->id.low) + ":" + std::to_string(s->c);
        }
        return text;
    };
    deliver(state, 24364, [](FieldRecord& f) {
        team(f.append("statuses"), 1, 0);
        team(f.append("statuses"), 2, 0);
    });
    int32_t version = state.teamVersion();
    deliver(state, 24364, [](FieldRecord& f) { team(f.append("statuses"), 1, 1); });
    EXPECT_EQ(teams(), "1:1 2:0");
    EXPECT_EQ(state.teamVersion(), ++version);
    deliver(state, 24365, [](FieldRecord& f) { f.setId("playerId", LongId(4, 9)); });
    EXPECT_EQ(state.teamVersion(), ++version) << "a removal that finds nothing";
    EXPECT_EQ(teams(), "1:1 2:0");

    const auto presence = [&state](int32_t low) {
        deliver(state, 24555, [low](FieldRecord& f) {
            f.setId("playerId", LongId(3, low));
            f.at("event").present = true;
            f.record("event").setId("playerId", LongId(3, low));
            f.record("event").at("status").present = true;
            team(f.record("event").record("status"), 50 + low, 1);
        });
    };
    const int32_t presenceBefore = state.presenceVersion();
    presence(1);
    presence(1);
    presence(2);
    EXPECT_EQ(state.pendingCount(), 2);
    EXPECT_EQ(state.pendingEntries().size(), 2u);
    EXPECT_TRUE(state.isTeamFromContact(0));
    EXPECT_EQ(state.presenceVersion(), presenceBefore + 3);
    const auto gone = [&state](int32_t low) {
        deliver(state, 24555, [low](FieldRecord& f) { f.setId("playerId", LongId(3, low)); });
    };
    gone(1);
    gone(7);
    EXPECT_EQ(state.pendingCount(), 1);
    EXPECT_EQ(state.presenceVersion(), presenceBefore + 4) << "only the removal that found a record";
    EXPECT_EQ(state.removedPendingIds(), (std::vector<LongId>{LongId(3, 1)}));
    EXPECT_EQ(state.findPresence(LongId(3, 1)), nullptr);
    EXPECT_NE(state.findPresence(LongId(3, 2)), nullptr);

    const LongId group(8, 1);
    EXPECT_FALSE(state.hasNewStreamEntries(&group)) << "not the own group";
    deliver(state, 24399, [](FieldRecord& f) { groupData(f, 1); });
    EXPECT_FALSE(state.hasNewStreamEntries(nullptr));
    EXPECT_FALSE(state.hasNewStreamEntries(&group)) << "no running home";
    HomeModel model;
    setCurrentHomeModel(&model);
    EXPECT_TRUE(state.hasNewStreamEntries(&group)) << "team 1 is open";
    deliver(state, 24365, [](FieldRecord& f) { f.setId("playerId", LongId(4, 1)); });
    EXPECT_FALSE(state.hasNewStreamEntries(&group)) << "no open team left";
    deliver(state, 24364, [](FieldRecord& f) { team(f.append("statuses"), 3, 1); });
    model.addConfigValue(group_requests::kStreamSeenKey, 1);
    EXPECT_FALSE(state.hasNewStreamEntries(&group)) << "the player has seen them";
    setCurrentHomeModel(nullptr);
}

// Another group's details go to the open paged popup's pages as a details message of their own; the own
// group's stay with the group state.
TEST_F(GroupStateMembershipTest, AnotherGroupsDetailsGoToThePages) {
    GroupState state;
    openPages(0);
    deliver(state, 24301, [](FieldRecord& f) {
        f.record("profile").at("members").present = true;
        f.record("profile").append("members");
    });
    EXPECT_EQ(offered_, (std::vector<int32_t>{24301}));
    EXPECT_EQ(state.members(), nullptr);
    deliver(state, 24301, [](FieldRecord& f) { ownDetails(f, {1}); });
    EXPECT_EQ(offered_.size(), 1u);
    EXPECT_EQ(members(state), "1");
}

// The group lists (24304 recommended, 24310 searched) are offered to the open paged popup's pages first;
// the group state keeps them all the same.
TEST_F(GroupStateMembershipTest, GroupListsGoToThePagesFirst) {
    GroupState state;
    for (const int32_t takes : {0, 24304}) {
        offered_.clear();
        openPages(takes);
        EXPECT_EQ(deliver(state, 24304, [](FieldRecord&) {}), 1) << takes;
        EXPECT_EQ(deliver(state, 24310, [](FieldRecord& f) { f.at("entries").present = true; }), 1) << takes;
        EXPECT_EQ(offered_, (std::vector<int32_t>{24304, 24310})) << takes;
        EXPECT_NE(state.shownRecommended(), nullptr) << takes;
        EXPECT_NE(state.searchedGroups(), nullptr) << takes;
        PopupManager::destroyInstance();
    }
}

// The ranking list (24403): with a paged popup open its pages hear codes 1 and 2 first, and one that takes
// the list ends it there; any other code, or a list no page takes, builds the ranking panel as before.
TEST_F(GroupStateMembershipTest, RankingListsOfCodesOneAndTwoGoToThePagesFirst) {
    ClientSession session{ConnectionSettings{}, ClientVersion{}};
    session.loading().state = LoadingState::kLoggedIn;
    // The ranking panel is the screens' popup: the hook records the kind of the last list it was handed.
    int32_t panelKind = -1;
    ScreenPopupMaker maker;
    maker.rankingList = [&panelKind](FieldRecord& fields) { panelKind = static_cast<int32_t>(fields.number("listKind")); };
    const ScreenPopupMaker previous = installScreenPopupMaker(std::move(maker));
    const auto list = [&session](int32_t code) {
        session.onMessage(MessagePtr(received(24403, [code](FieldRecord& f) { f.setNumber("listKind", code); }).release()));
    };
    list(5);
    ASSERT_EQ(panelKind, 5) << "no paged popup";
    openPages(24403);
    struct Case {
        int32_t code;
        int32_t panelKind;
        size_t offers;
    } const cases[] = {{1, 5, 1}, {3, 3, 2}, {2, 3, 3}};
    for (const Case& c : cases) {
        list(c.code);
        EXPECT_EQ(panelKind, c.panelKind) << c.code;
        EXPECT_EQ(offered_.size(), c.offers) << c.code;
    }
    PopupManager::destroyInstance();
    openPages(0);
    list(1);
    EXPECT_EQ(panelKind, 1) << "no page takes it";
    installScreenPopupMaker(previous);
}

// Stands for the group views the group state finds by kind: the group popup (65, with a current page that
// notes what it is offered), the popup shown before joining a group (33), the profile popup (63) and the
// record popup (103). Each notes what it hears as "<kind>:<what>".
class GroupViewProbe final : public Popup,
                             public IGroupPopup,
                             public IGroupJoinPopup,
                             public IProfileMessageTaker,
                             public IGroupRecordViews {
public:
    GroupViewProbe(int kind, std::vector<std::string>& heard) : Popup(kind), heard_(heard), page_(0, offered_) {}
    void* popupInterface(const PopupInterfaceTag& tag) override {
        const int kind = getKind();
        if (&tag == &IGroupPopup::kPopupInterface && kind == group_views::kGroupPopupKind) {
            return static_cast<IGroupPopup*>(this);
        }
        if (&tag == &IGroupJoinPopup::kPopupInterface && kind == group_views::kGroupJoinPopupKind) {
            return static_cast<IGroupJoinPopup*>(this);
        }
        if (&tag == &IProfileMessageTaker::kPopupInterface && kind == group_views::kProfilePopupKind) {
            return static_cast<IProfileMessageTaker*>(this);
        }
        if (&tag == &IGroupRecordViews::kPopupInterface && kind == group_views::kRecordPopupKind) {
            return static_cast<IGroupRecordViews*>(this);
        }
        return Popup::popupInterface(tag);
    }
    TabPage* currentPage() override { return withPage ? &page_ : nullptr; }
    void showGroupInfo(std::unique_ptr<GroupInfoRecord> info) override {
        const LongId* id = info != nullptr ? info->getGroupId() : nullptr;
        note("info " + std::to_string(id != nullptr ? id->low : 0));
    }
    void setContent(bool forceSearch) override { note(forceSearch ? "search content" : "content"); }
    bool showsSearchPanel() const override { return search; }
    void forwardGroupListMessage(const Message& message) override { note("search " + std::to_string(message.messageType())); }
    bool takeProfileMessage(MessagePtr& message) override {
        if (kept_ != nullptr) {
            note("declined");
            return false;
        }
        kept_ = std::move(message);
        note("kept");
        return true;
    }
    void onMemberRecordChanged() override { note("member record"); }
    void onSecondRecordChanged() override { note("second record"); }
    void refreshPopup103() override { note("refresh"); }
    // What the current page was offered.
    const std::vector<int32_t>& offered() const { return offered_; }

    bool withPage = true;
    bool search = false;

private:
    void note(const std::string& what) { heard_.push_back(std::to_string(getKind()) + ":" + what); }
    std::vector<std::string>& heard_;
    std::vector<int32_t> offered_;
    NotingPage page_;
    MessagePtr kept_;
};

// Every group message reaches the group views that are open, in the order the group state hands it on; the
// group popup's current page hears those it is offered. A popup of a group view's kind that is another
// class hears nothing (the plain popup of kind 65 below).
TEST_F(GroupStateMembershipTest, TheOpenGroupViewsHearTheirMessages) {
    const auto otherDetails = [](FieldRecord& f) {
        f.record("profile").record("entry").setId("id", LongId(8, 9));
        f.record("profile").at("members").present = true;
    };
    const auto ownMember = [](FieldRecord& f) {
        f.setId("groupId", LongId(8, 1));
        f.record("member").setId("memberId", LongId(3, 7));
    };
    const auto profile = [](FieldRecord& f) { f.record("details").setId("id", LongId(3, 7)); };
    struct Case {
        const char* what;
        int32_t type;
        std::function<void(FieldRecord&)> fill;
        std::vector<int> open;
        bool search;
        int result;
        std::vector<std::string> heard;
        std::vector<int32_t> pageOffered;
    } const cases[] = {
        {"group data", 24399, [](FieldRecord& f) { groupData(f, 1); }, {65, 103}, false, 1,
         {"65:content", "103:refresh"}, {24399}},
        {"group data, no view open", 24399, [](FieldRecord& f) { groupData(f, 1); }, {}, false, 1, {}, {}},
        {"status update", 20207, [](FieldRecord&) {}, {65}, false, 1, {}, {20207}},
        {"group info", 24313, [](FieldRecord&) {}, {65}, false, 1, {}, {24313}},
        {"member joined", 24308, ownMember, {65}, false, 1, {}, {24308}},
        {"member left", 24309, [](FieldRecord& f) { f.setId("groupId", LongId(8, 1)); }, {65}, false, 1, {}, {24309}},
        {"another group's details", 24301, otherDetails, {65, 33}, false, 1, {"65:info 9", "33:info 9"}, {}},
        {"the own group's details", 24301, [](FieldRecord& f) { ownDetails(f, {1}); f.record("profile").record("entry").setId("id", LongId(8, 1)); },
         {65, 33}, false, 1, {"65:info 1"}, {}},
        {"recommended groups, search shown", 24304, [](FieldRecord&) {}, {65}, true, 1, {"65:search 24304"}, {}},
        {"searched groups, search shown", 24310, [](FieldRecord& f) { f.at("entries").present = true; }, {65}, true, 1,
         {"65:search 24310"}, {}},
        {"searched groups, own page shown", 24310, [](FieldRecord& f) { f.at("entries").present = true; }, {65}, false, 1,
         {}, {}},
        {"tally status", 22161, [](FieldRecord&) {}, {103}, false, 1, {"103:member record"}, {}},
        {"group status", 22165, [](FieldRecord&) {}, {103}, false, 1, {"103:second record"}, {}},
        {"profile, the profile popup waits", 24113, profile, {63}, false, 2, {"63:kept"}, {}},
        {"profile, no profile popup", 24113, profile, {65, 33, 103}, false, 1, {}, {}},
    };
    for (const Case& c : cases) {
        GroupState state;
        deliver(state, 24399, [](FieldRecord& f) { groupData(f, 1); });
        std::vector<std::string> heard;
        PopupManager* popups = test::testPopupManager();
        ASSERT_NE(popups, nullptr);
        GroupViewProbe* groupPopup = nullptr;
        for (const int kind : c.open) {
            auto probe = std::make_unique<GroupViewProbe>(kind, heard);
            probe->search = c.search;
            if (kind == group_views::kGroupPopupKind) {
                groupPopup = probe.get();
            }
            ASSERT_TRUE(popups->showPopup(std::move(probe))) << c.what;
        }
        EXPECT_EQ(deliver(state, c.type, c.fill), c.result) << c.what;
        EXPECT_EQ(heard, c.heard) << c.what;
        if (groupPopup != nullptr) {
            EXPECT_EQ(groupPopup->offered(), c.pageOffered) << c.what;
        }
        PopupManager::destroyInstance();
    }

    // A second profile while the profile popup holds one: it declines, the open pages hear the message.
    GroupState state;
    std::vector<std::string> heard;
    PopupManager* popups = test::testPopupManager();
    ASSERT_TRUE(popups->showPopup(std::make_unique<GroupViewProbe>(group_views::kProfilePopupKind, heard)));
    EXPECT_EQ(deliver(state, 24113, profile), 2);
    EXPECT_EQ(deliver(state, 24113, profile), 1) << "declined, no pages: the caller deletes it";
    openPages(24113);
    EXPECT_EQ(deliver(state, 24113, profile), 2) << "a page took it";
    EXPECT_EQ(heard, (std::vector<std::string>{"63:kept", "63:declined", "63:declined"}));
    EXPECT_EQ(offered_, (std::vector<int32_t>{24113}));
    PopupManager::destroyInstance();

    // The chat popup's tab panel is refreshed by every group data (which tab and parts show depend on the
    // membership).
    class ChatTabsProbe final : public Popup, public IChatTabPanelHolder {
    public:
        ChatTabsProbe() : Popup(kChatPopupKind) {}
        void* popupInterface(const PopupInterfaceTag& tag) override {
            return &tag == &IChatTabPanelHolder::kPopupInterface ? static_cast<IChatTabPanelHolder*>(this)
                                                                 : Popup::popupInterface(tag);
        }
        ChatTabPanel* chatTabPanel() override { return &tabs; }
        ChatTabPanel tabs;
    };
    popups = test::testPopupManager();
    auto chat = std::make_unique<ChatTabsProbe>();
    int tabRefreshes = 0;
    chat->tabs.onRefresh = [&tabRefreshes] { ++tabRefreshes; };
    ASSERT_TRUE(popups->showPopup(std::move(chat)));
    deliver(state, 24399, [](FieldRecord& f) { groupData(f, 1); });
    deliver(state, 24399, [](FieldRecord& f) { groupData(f, 0); });
    deliver(state, 24313, [](FieldRecord&) {});
    EXPECT_EQ(tabRefreshes, 2);
    PopupManager::destroyInstance();

    // A plain popup of the group popup's kind, and a group popup without a page: nothing to hand over to.
    popups = test::testPopupManager();
    ASSERT_TRUE(popups->showPopup(std::make_unique<Popup>(group_views::kGroupPopupKind)));
    EXPECT_EQ(findGroupPopup(), nullptr);
    EXPECT_EQ(deliver(state, 24313, [](FieldRecord&) {}), 1);
    PopupManager::destroyInstance();
    popups = test::testPopupManager();
    auto pageless = std::make_unique<GroupViewProbe>(group_views::kGroupPopupKind, heard);
    pageless->withPage = false;
    GroupViewProbe* shown = pageless.get();
    ASSERT_TRUE(popups->showPopup(std::move(pageless)));
    EXPECT_EQ(deliver(state, 24313, [](FieldRecord&) {}), 1);
    EXPECT_TRUE(shown->offered().empty());
}

} // namespace group_membership_test
} // namespace ql
