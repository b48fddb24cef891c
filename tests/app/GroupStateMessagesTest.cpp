// The group state's records from the server: the own group, the roster of the player's group, the
// members' statuses and the event records, each kept in the order the messages come.
#include "app/ChatPanels.h"
#include "app/ElapsedSecondsCounter.h"
#include "data/ResourceRegistry.h"
#include "files/VirtualFileSystem.h"
#include "ui/ClipFile.h"
#include "TestSupport.h"
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/GroupState.h"
#include "app/ServerFloatingTexts.h"
#include "TestPopupManager.h"
#include "ui/PopupManager.h"
#include "app/LazyPanel.h"
#include "app/ScaleToggle.h"
#include "data/GameData.h"
#include "home/ProfileRecords.h"
#include "net/CatalogueMessage.h"
#include "net/CatalogueRecords.h"
#include "net/EmbeddedHomeRecord.h"
#include "ui/MovieClip.h"
#include "GroupMembership.h"

namespace ql {
namespace {

using test::deliver;

// The member list as "low:roleIndex ...", or "none" without a list.
std::string roster(const GroupState& state) {
    if (state.members() == nullptr) {
        return "none";
    }
    std::string text;
    for (const GroupMember& member : *state.members()) {
        text += (text.empty() ? "" : " ") + std::to_string(member.id().low) + ":" + std::to_string(member.roleIndex());
    }
    return text;
}

void addMember(FieldRecord& member, int32_t low, int32_t roleIndex) {
    member.setId("memberId", LongId(3, low));
    member.setNumber("roleIndex", roleIndex);
}

// The player belongs to the group with the id.
void joinGroup(GroupState& state, const LongId& id) { test::enterGroup(state, id); }

// A new group state: no group record, no share asked for, no suggestion, no arrival stamped, and its two
// owned arrays made and empty.
TEST(GroupStateMessagesTest, ANewGroupStateStartsEmpty) {
    GroupState group;
    EXPECT_EQ(group.record(), nullptr);
    EXPECT_EQ(group.shareKind, 0);
    EXPECT_FALSE(group.sharePending);
    EXPECT_EQ(group.sharePayload(), nullptr);
    for (const auto* array : {group.auxListA.get(), group.auxListB.get()}) {
        ASSERT_NE(array, nullptr);
        EXPECT_TRUE(array->isEmpty());
    }
    EXPECT_NE(group.auxListA.get(), group.auxListB.get());
    EXPECT_EQ(group.suggestedEntry, nullptr);
    EXPECT_EQ(group.suggestedTeam, nullptr);
    EXPECT_FALSE(group.suggestedTeamChanged || group.suggestedEntryChanged);
    EXPECT_EQ(group.suggestionAge, 0.0f);
    EXPECT_EQ(group.groupEventCandidates, 0);
    EXPECT_EQ(group.groupMessageTime(), 0);
    EXPECT_EQ(group.memberRecordTime(), 0);
    EXPECT_EQ(group.secondRecordTime(), 0);
    EXPECT_FALSE(group.isRequestPending());
}

// The membership readers the group badges use: nothing without a group record; with one, the record, its
// role row and its badge row.
TEST(GroupStateMessagesTest, TheMembershipReadersFollowTheGroupRecord) {
    GroupState group;
    EXPECT_FALSE(group.hasLiveObject());
    EXPECT_EQ(group.getTableObject(), nullptr);
    EXPECT_EQ(group.getSecondaryRow(), nullptr);
    const GameData badge(nullptr);
    const GameData role(nullptr);
    auto record = std::make_unique<GroupRecord>();
    record->badgeRow = &badge;
    record->roleRow = &role;
    const GroupRecord* held = record.get();
    group.setRecord(std::move(record));
    EXPECT_TRUE(group.hasLiveObject());
    EXPECT_EQ(group.getTableObject(), held);
    EXPECT_EQ(group.getSecondaryRow(), &role);
    EXPECT_EQ(group.getTableObject()->getRow(), &badge);
    group.setRecord(nullptr);
    EXPECT_FALSE(group.hasLiveObject());
    EXPECT_EQ(group.getSecondaryRow(), nullptr);
}

TEST(GroupStateMessagesTest, RosterOfTheOwnGroupOnly) {
    GroupState state;
    joinGroup(state, LongId(8, 1));
    // Another group's details and any group's info leave the member list alone; the own group's details
    // set it.
    for (const int32_t type : {24301, 24313}) {
        deliver(state, type, [](FieldRecord& f) {
            f.record("profile").record("entry").setId("id", LongId(8, 1));
            f.record("profile").at("members").present = true;
            addMember(f.record("profile").append("members"), 9, 9);
        });
    }
    EXPECT_EQ(roster(state), "none");
    EXPECT_EQ(deliver(state, 24301,
                      [](FieldRecord& f) {
                          f.setNumber("ownGroup", 1);
                          FieldRecord& profile = f.record("profile");
                          profile.record("entry").setId("id", LongId(8, 1));
                          profile.at("members").present = true;
                          addMember(profile.append("members"), 1, 10);
                          addMember(profile.append("members"), 2, 20);
                      }),
              1);
    EXPECT_EQ(roster(state), "1:10 2:20");

    struct Step {
        const char* what;
        int32_t type;
        int32_t groupLow, memberLow, value1;
        std::string roster;
    };
    const Step steps[] = {
        {"a member joins", 24308, 1, 3, 30, "1:10 2:20 3:30"},
        {"a member already there is replaced at the end", 24308, 1, 1, 11, "2:20 3:30 1:11"},
        {"another group's join changes nothing", 24308, 2, 4, 40, "2:20 3:30 1:11"},
        {"a member leaves", 24309, 1, 2, 0, "3:30 1:11"},
        {"another group's leave changes nothing", 24309, 2, 3, 0, "3:30 1:11"},
    };
    for (const Step& step : steps) {
        deliver(state, step.type, [&step](FieldRecord& f) {
            f.setId("groupId", LongId(8, step.groupLow));
            if (step.type == 24308) {
                addMember(f.record("member"), step.memberLow, step.value1);
            } else {
                f.setId("memberId", LongId(3, step.memberLow));
            }
        });
        EXPECT_EQ(roster(state), step.roster) << step.what;
    }
}

TEST(GroupStateMessagesTest, OwnGroupStatusesAndEvents) {
    GroupState state;
    state.setClock([] { return int64_t{500}; });
    state.setWallClock([] { return int64_t{1'800'000'000}; });
    int64_t tick = 70;
    state.setTickSource([&tick] { return tick; });
    const int32_t before = state.viewRevision();
    deliver(state, 24399, [](FieldRecord& f) { f.setNumber("value", 42); });
    ASSERT_NE(state.ownGroup(), nullptr);
    EXPECT_EQ(state.ownGroupValue(), 42);
    EXPECT_EQ(state.groupMessageTime(), 70);
    EXPECT_GT(state.viewRevision(), before);
    ++tick; // the next one within the same second still gets a new stamp
    deliver(state, 24399, [](FieldRecord& f) { f.setNumber("value", 43); });
    EXPECT_EQ(state.groupMessageTime(), 71);

    const auto status = [](FieldRecord& list, int32_t low, int32_t a) {
        GroupMemberStatus* made = groupMemberStatus(list.append("statuses"));
        made->id = LongId(3, low);
        made->a = a;
    };
    const auto statuses = [&state] {
        std::string text;
        for (const FieldRecord& held : state.streamEntries()) {
            const GroupMemberStatus* s = groupMemberStatus(const_cast<FieldRecord&>(held));
            text += (text.empty() ? "" : " ") + std::to_string(s->id.low) + ":" + std::to_string(s->a);
        }
        return text;
    };
    deliver(state, 24364, [&](FieldRecord& f) {
        f.at("statuses").present = true;
        status(f, 1, 1);
        status(f, 2, 2);
    });
    deliver(state, 24364, [&](FieldRecord& f) {
        f.at("statuses").present = true;
        status(f, 2, 5);
        status(f, 3, 3);
    });
    EXPECT_EQ(statuses(), "1:1 2:5 3:3");
    deliver(state, 24365, [](FieldRecord& f) { f.setId("playerId", LongId(3, 1)); });
    EXPECT_EQ(statuses(), "2:5 3:3");
    deliver(state, 24364, [&](FieldRecord& f) {
        f.setNumber("reset", 1);
        f.at("statuses").present = true;
        status(f, 4, 4);
    });
    EXPECT_EQ(statuses(), "4:4");

    deliver(state, 24555, [](FieldRecord& f) {
        f.setId("playerId", LongId(3, 7));
        f.record("event").setId("playerId", LongId(3, 7));
    });
    ASSERT_EQ(state.eventsAddedAt(), (std::vector<int64_t>{1'800'000'000})) << "stamped by the wall clock";
    deliver(state, 24555, [](FieldRecord& f) { f.setId("playerId", LongId(3, 7)); });
    EXPECT_TRUE(state.eventsAddedAt().empty());
    EXPECT_TRUE(state.pendingEntries().empty());
    EXPECT_EQ(state.eventsAdded(), 1);
    EXPECT_EQ(state.eventsRemoved(), 1);

    deliver(state, 24310, [](FieldRecord& f) {
        f.setText("query", String("none such"));
        f.at("entries").present = true;
    });
    EXPECT_TRUE(state.searchFoundNone());
}

// A group update: its value becomes the own group's entry value2, its state value is kept, and each
// update that names a roster member is kept for that member (a stranger's update is not).
TEST(GroupStateMessagesTest, AGroupUpdateSetsTheOwnEntryValueAndTheRosterMembersUpdates) {
    GroupState state;
    joinGroup(state, LongId(8, 1));
    deliver(state, 24399, [](FieldRecord& f) {
        f.setNumber("value", 42);
        f.record("ownGroup").record("entry").setId("id", LongId(8, 1));
        f.record("ownGroup").record("entry").setNumber("value2", 5);
    });
    deliver(state, 24301, [](FieldRecord& f) {
        f.setNumber("ownGroup", 1);
        FieldRecord& profile = f.record("profile");
        profile.record("entry").setId("id", LongId(8, 1));
        profile.at("members").present = true;
        addMember(profile.append("members"), 1, 10);
    });
    const int32_t before = state.viewRevision();
    EXPECT_EQ(deliver(state, 20207,
                      [](FieldRecord& f) {
                          f.setNumber("ownValue", 17);
                          f.setNumber("stateValue", 3);
                          f.at("updates").present = true;
                          FieldRecord& member = f.append("updates");
                          member.setId("id", LongId(3, 1));
                          member.setNumber("valueA", 6);
                          member.record("details").setNumber("detailA", 9);
                          f.append("updates").setId("id", LongId(3, 2)); // not in the roster
                      }),
              1);
    const FieldRecord* ownGroup = state.ownGroup();
    ASSERT_NE(ownGroup, nullptr);
    EXPECT_EQ(const_cast<FieldRecord*>(ownGroup)->record("ownGroup").record("entry").number("value2"), 17);
    EXPECT_EQ(state.ownGroupValue(), 42); // the 24399 value is another one
    EXPECT_EQ(state.groupStateValue(), 3);
    EXPECT_EQ(state.groupUpdates(), 1);
    EXPECT_GT(state.viewRevision(), before);
    const FieldRecord* update = state.memberUpdate(LongId(3, 1));
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->number("valueA"), 6);
    EXPECT_EQ(const_cast<FieldRecord*>(update)->record("details").number("detailA"), 9);
    EXPECT_EQ(state.memberUpdate(LongId(3, 2)), nullptr);
}

// A contact presence (24555) is the member entry a toggle opened over the player shows (frame 0 online,
// frame 1 anything else); one without a presence takes the entry away. A group update (20207) rewrites the
// presence state a roster member's record holds.
TEST(GroupStateMessagesTest, PresenceMessagesDecideTheStateAMembersToggleShows) {
    GroupState state;
    int64_t clock = 1000;
    state.setClock([&clock] { return clock; });
    const auto presence = [&state](int32_t low, int32_t presenceState, bool unavailable) {
        deliver(state, 24555, [=](FieldRecord& f) {
            f.setId("playerId", LongId(3, low));
            FieldRecord& event = f.record("event");
            f.at("event").present = true;
            event.setId("playerId", LongId(3, low));
            event.setNumber(group_requests::kPresenceStateField, presenceState);
            event.setNumber(group_requests::kPresenceUnavailableField, unavailable ? 1 : 0);
        });
    };
    ScaleToggle toggle(&state);
    const auto shown = [&toggle](int32_t low) {
        toggle.open(LongId(3, low));
        toggle.showMemberState();
        return static_cast<int>(toggle.stateClipHolder()->getClip()->getCurrentFrame());
    };
    presence(1, 1, false);
    presence(2, 5, true);
    EXPECT_EQ(shown(1), 0);
    EXPECT_EQ(shown(2), 1);
    EXPECT_EQ(shown(9), 1) << "no entry: state -1";
    ASSERT_NE(state.findPresence(LongId(3, 2)), nullptr);
    EXPECT_EQ(state.findPresence(LongId(3, 2))->state, 5);
    EXPECT_TRUE(state.findPresence(LongId(3, 2))->flagged);
    EXPECT_EQ(state.findPresence(LongId(3, 2))->start, 1000);

    clock = 1300;
    presence(2, 1, false); // the same player again: one entry, the new state from now
    EXPECT_EQ(shown(2), 0);
    EXPECT_EQ(state.findPresence(LongId(3, 2))->start, 1300);
    deliver(state, 24555, [](FieldRecord& f) { f.setId("playerId", LongId(3, 1)); }); // gone
    EXPECT_EQ(state.findPresence(LongId(3, 1)), nullptr);
    EXPECT_EQ(shown(1), 1);

    joinGroup(state, LongId(8, 1));
    deliver(state, 24301, [](FieldRecord& f) {
        f.setNumber("ownGroup", 1);
        FieldRecord& profile = f.record("profile");
        profile.record("entry").setId("id", LongId(8, 1));
        profile.at("members").present = true;
        addMember(profile.append("members"), 4, 10);
    });
    deliver(state, 20207, [](FieldRecord& f) {
        f.at("updates").present = true;
        FieldRecord& member = f.append("updates");
        member.setId("id", LongId(3, 4));
        member.setNumber(group_requests::kMemberStateUpdateField, 7);
    });
    ASSERT_NE(state.members(), nullptr);
    ASSERT_EQ(state.members()->size(), 1u);
    EXPECT_EQ(state.members()->front().presenceState(), 7);
}

// The group stream's entries go to the first lazy panel's stream list, which drops types 2 and 8 in its
// mode 1 and marks an entry removed by its first id; without that panel they are not kept anywhere.
TEST(GroupStateMessagesTest, StreamEntriesGoToTheFirstLazyPanelsList) {
    GroupState state;
    const auto entry = [](FieldRecord& list, int32_t kind, int32_t low) {
        list.append("entries", kind).record("base").setId("firstId", LongId(2, low));
    };
    const auto twoEntries = [&](int32_t kindA, int32_t lowA, int32_t kindB, int32_t lowB) {
        return [=, &entry](FieldRecord& f) {
            f.at("entries").present = true;
            entry(f, kindA, lowA);
            entry(f, kindB, lowB);
        };
    };
    destroyLazyPanelA();
    EXPECT_EQ(deliver(state, 24311, twoEntries(2, 1, 3, 2)), 1) << "no panel: logged and dropped";
    EXPECT_EQ(deliver(state, 24318, [](FieldRecord& f) { f.setId("entryId", LongId(2, 1)); }), 1);

    LazyStreamList& list = *createLazyPanelA().getTeamPart();
    deliver(state, 24311, twoEntries(2, 1, 3, 2));
    list.mode = 1;
    deliver(state, 24311, twoEntries(8, 3, 4, 4)); // the 8 is dropped in mode 1
    deliver(state, 24312, [](FieldRecord& f) {
        f.at("entry").records = {FieldRecord(records::kStreamEntry6, 6)};
        f.at("entry").records.front().record("base").setId("firstId", LongId(2, 5));
    });
    ASSERT_EQ(list.items.size(), 4u);
    EXPECT_EQ(list.items[2].polyType(), 4);
    EXPECT_EQ(list.items[3].polyType(), 6);
    deliver(state, 24318, [](FieldRecord& f) { f.setId("entryId", LongId(2, 2)); });
    deliver(state, 24318, [](FieldRecord& f) { f.setId("entryId", LongId(2, 99)); }); // logged only
    EXPECT_EQ(list.removedIds, (std::vector<LongId>{LongId(2, 2)}));
    EXPECT_EQ(list.liveItemCount(), 3);
    destroyLazyPanelA();
}

// The group chat panel hears the same stream: entries wait in it until its build hands them to its list
// in arrival order; a withdrawn entry's card is then marked removed.
TEST(GroupStateMessagesTest, StreamEntriesReachTheGroupChatPanel) {
    GroupState state;
    createElapsedSecondsCounter();
    auto& chat = static_cast<GroupChatPanel&>(createLazyPanelA());
    deliver(state, 24311, [](FieldRecord& f) {
        f.at("entries").present = true;
        f.append("entries", 6).record("base").setId("firstId", LongId(2, 7));
        f.append("entries", 6).record("base").setId("firstId", LongId(2, 3));
    });
    EXPECT_EQ(chat.pendingEntryCount(), 2u);
    registerClipFileKind();
    VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
    ASSERT_TRUE(loadResourceFileNow("ui/main.qc"));
    chat.build();
    ASSERT_EQ(chat.chatList().cards().size(), 2u);
    EXPECT_EQ(stream_entry::id(chat.chatList().cards()[0]->entry()), LongId(2, 7));
    deliver(state, 24312, [](FieldRecord& f) {
        f.at("entry").records = {FieldRecord(records::kStreamEntry6, 6)};
        f.at("entry").records.front().record("base").setId("firstId", LongId(2, 9));
    });
    EXPECT_EQ(chat.chatList().cards().size(), 3u);
    deliver(state, 24318, [](FieldRecord& f) { f.setId("entryId", LongId(2, 3)); });
    EXPECT_TRUE(chat.chatList().cards()[1]->isRemoved());
    destroyLazyPanelA();
    destroyElapsedSecondsCounter();
    unloadResource("ui/main.qc");
}

// The share text of 23302 (code 1) may be used until the validity period (table 9's setting, 300 seconds
// without the table) past the home-logic time it came at; the other codes keep nothing.
TEST(GroupStateMessagesTest, TheShareTextExpiresOnTheHomeLogicClock) {
    GroupState state;
    int64_t home = 1000;
    state.setHomeClock([&home] { return home; });
    state.setClock([] { return int64_t{5}; }); // the steady clock plays no part
    EXPECT_EQ(deliver(state, 23302, [](FieldRecord& f) { f.setNumber("code", 2); }), 1);
    EXPECT_EQ(state.sharePayload(), nullptr);
    EXPECT_EQ(deliver(state, 23302, [](FieldRecord& f) {
                  f.setNumber("code", 1);
                  f.setText("text", String("qlgame://group/8-1"));
              }),
              1);
    EXPECT_EQ(state.sharePayloadExpiry(), 1300);
    const struct {
        int64_t home;
        bool usable;
    } cases[] = {{1000, true}, {1299, true}, {1300, false}, {5000, false}};
    for (const auto& c : cases) {
        home = c.home;
        const String* text = state.sharePayload();
        EXPECT_EQ(text != nullptr, c.usable) << c.home;
        if (text != nullptr) {
            EXPECT_EQ(*text, String("qlgame://group/8-1"));
        }
    }
}

// Three values for the request table: its flag always goes; only a non-zero first value sets the status
// (kind from the first, first value from the third; the second is not read).
TEST(GroupStateMessagesTest, TallyValuesClearTheFlagAndSetTheStatusOnlyForANonZeroKind) {
    GroupState state;
    TallyListController& table = state.tallyList();
    table.setFlag(true);
    EXPECT_EQ(deliver(state, group_requests::kTallyValuesType, [](FieldRecord& f) { f.setNumber("b", 5); }), 1);
    EXPECT_FALSE(table.flag());
    EXPECT_EQ(table.status(), TallyListController::Status{});

    table.setFlag(true);
    table.setStatus({0, -1, 44, false});
    deliver(state, group_requests::kTallyValuesType, [](FieldRecord& f) {
        f.setNumber("a", 3);
        f.setNumber("b", 9);
        f.setNumber("c", 70);
    });
    EXPECT_FALSE(table.flag());
    EXPECT_EQ(table.status(), (TallyListController::Status{3, 70, 44, true}));
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// The group's cached text: only code 1 fills it (a text, or none, which clears it), it is kept until its
// expiry, and another code leaves the kept text alone.
TEST(GroupStateMessagesTest, CachedTextFromItsAnswer) {
    int64_t clock = 1000;
    GroupState state;
    state.setHomeClock([&clock] { return clock; });
    EXPECT_TRUE(state.cachedText().isStale(clock));
    // Another code is a result the player is told about: its text is not kept.
    EXPECT_EQ(deliver(state, 23302, [](FieldRecord& f) { f.setNumber("code", 3); f.setText("text", String("no")); }), 1);
    EXPECT_EQ(state.cachedText().text(), nullptr);
    EXPECT_EQ(deliver(state, 23302, [](FieldRecord& f) { f.setNumber("code", 1); f.setText("text", String("motd")); }), 1);
    ASSERT_NE(state.cachedText().text(), nullptr);
    EXPECT_EQ(std::string(state.cachedText().text()->c_str()), "motd");
    EXPECT_EQ(state.cachedText().expiresAt(), 1000 + group_requests::kCachedTextSeconds);
    EXPECT_FALSE(state.cachedText().isStale(1000 + group_requests::kCachedTextSeconds - 1));
    EXPECT_TRUE(state.cachedText().isStale(1000 + group_requests::kCachedTextSeconds));
    EXPECT_FALSE(state.requestCachedText()); // fresh: nothing asked
    deliver(state, 23302, [](FieldRecord& f) { f.setNumber("code", 1); });
    EXPECT_EQ(state.cachedText().text(), nullptr);
    EXPECT_TRUE(state.cachedText().isStale(clock));
}

// The codes other than 1 are told in the middle of the screen: codes 3, 4 and 5 each by its own text,
// every other code by the text of code 2; none keeps a text.
TEST(GroupStateMessagesTest, TheShareTextsOtherCodesShowTheirCentredTexts) {
    PopupManager* popups = test::testPopupManager();
    ASSERT_NE(popups, nullptr);
    const auto shows = [&popups](const String& text) {
        for (int i = 0; i < PopupManager::kFloatingSlots; ++i) {
            const FloatingTextSlot& slot = popups->floatingSlot(i);
            if (slot.clip != nullptr && slot.clip->getText().view() == text.view()) {
                return true;
            }
        }
        return false;
    };
    const struct {
        int32_t code;
        int32_t textOf;
    } cases[] = {{0, 2}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 2}, {-7, 2}};
    for (const auto& c : cases) {
        GroupState state;
        EXPECT_EQ(deliver(state, 23302, [&c](FieldRecord& f) { f.setNumber("code", c.code); }), 1) << c.code;
        EXPECT_EQ(state.cachedText().text(), nullptr) << c.code;
        const String shown = codedAnswerFloatingText(23302, c.textOf);
        EXPECT_TRUE(shows(shown)) << c.code;
        if (c.textOf != 2) {
            EXPECT_FALSE(shows(codedAnswerFloatingText(23302, 2))) << c.code;
        }
        PopupManager::destroyInstance();
        popups = test::testPopupManager();
    }
    PopupManager::destroyInstance();
}

// A fresh text is not asked for; a stale one is let go when it is asked for again, sent or not.
TEST(GroupStateMessagesTest, StaleCachedTextLetGoOnRequest) {
    CachedText cached;
    const String text("old");
    cached.fill(&text, 0, 10);
    EXPECT_FALSE(cached.request(10309, 9));
    ASSERT_NE(cached.text(), nullptr);
    cached.request(10309, 10);
    EXPECT_EQ(cached.text(), nullptr);
}

} // namespace
} // namespace ql
