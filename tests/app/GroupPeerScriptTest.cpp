// The test peer's group script, message by message through the wire form, handled as the client's
// dispatcher hands it on (the group state first, then the group's entry lists): what the player's group,
// its member list, the mates' teams, the group's stream, the group event popup and the player statuses
// are after each message. The end-to-end run against ql-peer checks the same in a running client.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PeerServer.h"
#include "TestPopupManager.h"
#include "app/GroupEntryLists.h"
#include "app/GroupRecords.h"
#include "app/GroupState.h"
#include "app/LazyPanel.h"
#include "app/PlayerStatusCache.h"
#include "net/CatalogueMessage.h"
#include "ui/PagedPopup.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"

namespace ql {
namespace {

// The message as the client receives it: encoded by the peer, decoded from its bytes.
MessagePtr overTheWire(const Message& sent) {
    auto copy = makeCatalogueMessage(sent.messageType());
    if (copy == nullptr) {
        return nullptr;
    }
    const ByteStream& body = sent.stream();
    copy->setBody(reinterpret_cast<const char*>(body.getData()), body.getLength());
    if (!copy->decode()) {
        return nullptr;
    }
    return MessagePtr(copy.release());
}

int eventPopups(const PopupManager& popups) {
    int count = 0;
    for (int i = 0; i < popups.getPopupCount(); ++i) {
        const Popup* popup = popups.getPopupAt(i);
        count += popup != nullptr && popup->getKind() == group_entries::kGroupEventPopupKind ? 1 : 0;
    }
    return count;
}

struct Expected {
    int32_t type;
    int handled;       // the group state's answer (0: the dispatcher goes on)
    const char* group; // "8-31" or "none"
    int members;       // -1: no member list
    int teams;
    int stream;
    int eventPopups;
    bool pagedOpenBefore; // a paged popup is open when the message comes
};

// One row per message of the script, in order.
constexpr Expected kSteps[] = {
    {24399, 1, "8-31", -1, 0, 0, 0, false}, // the first group data: in the group, no members yet
    {24301, 1, "8-31", 3, 0, 0, 0, false},  // the own group's details bring the members
    {24364, 1, "8-31", 3, 1, 0, 0, false},  // a mate's team
    {24311, 1, "8-31", 3, 1, 2, 0, false},  // two entries of the group's stream
    {24399, 1, "8-31", 3, 1, 2, 0, false},  // the same group again: neither joining nor leaving
    {24333, 0, "8-31", 3, 1, 2, 0, false},  // 113 with no event popup open
    {24333, 0, "8-31", 3, 1, 2, 1, false},  // 114 opens it
    {24333, 0, "8-31", 3, 1, 2, 1, false},  // 114 again: no second one
    {24333, 0, "8-31", 3, 1, 2, 0, false},  // 113 closes it
    {24403, 0, "8-31", 3, 1, 2, 0, true},   // code 3 under a paged popup: left to the dispatcher
    {24113, 1, "8-31", 3, 1, 2, 0, true},   // the player profile: the status cache, then the pages
    {24333, 0, "8-31", 3, 1, 2, 1, false},  // 114 opens it once more
    {24399, 1, "none", -1, 1, 0, 1, false}, // leaving: the members go, the stream empties, the team stays
};

// The event popup's own class lives in the screens library: a plain popup of its kind stands in.
class EventPopupStandIn final : public Popup {
public:
    EventPopupStandIn() : Popup(group_entries::kGroupEventPopupKind) {}
};

class GroupPeerScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PopupKindRegistry::instance().registerKind<EventPopupStandIn>(
            group_entries::kGroupEventPopupKind, String("test_group_event"),
            [](int) { return std::make_unique<EventPopupStandIn>(); }));
    }
    void TearDown() override {
        PopupKindRegistry::instance().unregisterName(String("test_group_event"));
        PopupManager::destroyInstance();
        destroyLazyPanelA();
        destroyPlayerStatusCache();
        GroupEntryLists::instance().reset();
    }
};

TEST_F(GroupPeerScriptTest, EachMessageLeavesTheGroupAsExpected) {
    std::vector<PeerTimedMessage> script = makePeerGroupScript();
    ASSERT_EQ(script.size(), std::size(kSteps));
    PopupManager* popups = test::testPopupManager();
    ASSERT_NE(popups, nullptr);
    createLazyPanelA();
    playerStatusCache();
    GroupState group;
    for (size_t i = 0; i < script.size(); ++i) {
        const Expected& step = kSteps[i];
        SCOPED_TRACE("step " + std::to_string(i) + ", message " + std::to_string(step.type));
        ASSERT_NE(script[i].message, nullptr);
        ASSERT_EQ(script[i].message->messageType(), step.type);
        script[i].message->encode();
        MessagePtr message = overTheWire(*script[i].message);
        ASSERT_NE(message, nullptr) << "the catalogue decodes what it encoded";

        PagedPopup* pages = nullptr;
        if (step.pagedOpenBefore) {
            pages = popups->findOpenPopupType4() != nullptr ? static_cast<PagedPopup*>(popups->findOpenPopupType4())
                                                             : nullptr;
            if (pages == nullptr) {
                auto made = std::make_unique<PagedPopup>();
                made->finishPendingTransition();
                pages = made.get();
                ASSERT_TRUE(popups->showPopup(std::move(made)));
            }
        } else if (PagedPopup* open = static_cast<PagedPopup*>(popups->findOpenPopupType4())) {
            open->close();
            popups->update(1.0f);
        }
        const int handled = group.handleMessage(message);
        EXPECT_EQ(handled, step.handled);
        if (handled == 0 && message != nullptr) {
            GroupEntryLists::instance().handleMessage(message);
        }
        popups->update(1.0f); // closings run their course

        const LongId id = group.getGroupId();
        EXPECT_EQ(group.isInGroup() ? std::to_string(id.high) + "-" + std::to_string(id.low) : std::string("none"),
                  step.group);
        EXPECT_EQ(group.members() != nullptr ? static_cast<int>(group.members()->size()) : -1, step.members);
        EXPECT_EQ(static_cast<int>(group.streamEntries().size()), step.teams);
        EXPECT_EQ(static_cast<int>(getLazyPanelA()->getTeamPart()->items.size()), step.stream);
        EXPECT_EQ(eventPopups(*popups), step.eventPopups);
    }
    const PlayerStatus* mate = playerStatusCache().find(kPeerTeammateId);
    ASSERT_NE(mate, nullptr) << "the player profile reached the status cache";
    EXPECT_EQ(std::string(mate->name.c_str()), "Mate");
    EXPECT_EQ(GroupEntryLists::instance().resultsReceived(), 5);
}

} // namespace
} // namespace ql
