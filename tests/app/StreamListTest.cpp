#include "app/StreamList.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/ChatPanelSlot.h"
#include "app/ChatPanels.h"
#include "app/ElapsedSecondsCounter.h"
#include "data/KeychainFlags.h"
#include "AppFixtures.h"
#include "TestSupport.h"
#include "TestPopupManager.h"
#include "app/HomeUiContext.h"
#include "app/TeamRoom.h"
#include "net/CatalogueRecords.h"
#include "ui/PopupManager.h"
#include "port/keychain/MemoryKeychain.h"
#include "ui/DisplayObject.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/rows/DataTable09.h"
#include "files/VirtualFileSystem.h"
#include "data/DataTables.h"
#include "data/DataTable.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"
#include <algorithm>
#include "core/Log.h"

namespace ql {
namespace {

const LongId kAnna(7, 1);
const LongId kBo(7, 2);

FieldRecord entry(int32_t type, int32_t idLow, const LongId& sender, int64_t age, const char* text = "hi") {
    std::optional<FieldRecord> made = createStreamEntry(type);
    EXPECT_TRUE(made.has_value());
    FieldRecord& base = made->record("base");
    base.setId("firstId", LongId(1, idLow));
    base.setId("secondId", sender);
    base.setNumber("value2", age);
    base.setText("text", String("Bo"));
    if (type == 2) {
        made->setText("text2", String(text));
    }
    return std::move(*made);
}

// The entry with its sender's role (the base's value1).
FieldRecord withRole(FieldRecord made, int64_t role) {
    made.record("base").setNumber("value1", role);
    return made;
}

// Chat texts merge only once the special table (9) is loaded: the sample data set brings it, and goes
// again after the suite when the suite loaded it.
class StreamListTest : public test::AppSampleContentTest {
protected:
    void SetUp() override {
        ASSERT_NE(DataTables::getTable9(), nullptr);
        createElapsedSecondsCounter();
        setKeychain(&keychain);
        list.shownQuery = [this] { return shown; };
        list.ownId = kAnna;
    }
    void TearDown() override {
        setKeychain(nullptr);
        destroyElapsedSecondsCounter();
    }
    MemoryKeychain keychain;
    StreamList list{1, true, String("chat_seen_high"), String("chat_seen_low")};
    bool shown = false;
};

// Chat texts of one sender share a card while they are at most 119 s apart; another sender, another type,
// or a pictograph-only card starts a new one.
TEST_F(StreamListTest, ChatTextsOfOneSenderWithinTheWindowShareACard) {
    const struct {
        const char* what;
        FieldRecord first;
        FieldRecord second;
        size_t cards;
    } cases[] = {
        {"119 s apart", entry(2, 1, kBo, 200), entry(2, 2, kBo, 81), 1},
        {"120 s apart", entry(2, 1, kBo, 200), entry(2, 2, kBo, 80), 2},
        {"119 s apart, roles far apart", withRole(entry(2, 1, kBo, 200), 1), withRole(entry(2, 2, kBo, 81), 300), 1},
        {"120 s apart, the same role", withRole(entry(2, 1, kBo, 200), 1), withRole(entry(2, 2, kBo, 80), 1), 2},
        {"another sender", entry(2, 1, kBo, 10), entry(2, 2, kAnna, 10), 2},
        {"not a chat text", entry(6, 1, kBo, 10), entry(2, 2, kBo, 10), 2},
        {"pictographs only", entry(2, 1, kBo, 10, "\xF0\x9F\x98\x84"), entry(2, 2, kBo, 10), 2},
    };
    for (const auto& c : cases) {
        StreamList fresh(1, true, String("h"), String("l"));
        fresh.addEntry(c.first);
        fresh.addEntry(c.second);
        EXPECT_EQ(fresh.cards().size(), c.cards) << c.what;
    }
}

// The list's frame steps its cards: a new card fades in, a withdrawn one out.
TEST_F(StreamListTest, TheListsFrameStepsItsCards) {
    list.addEntry(entry(2, 1, kBo, 0));
    StreamCard& card = *list.cards().back();
    EXPECT_EQ(card.getAlpha(), 0.0f);
    list.update(0.5f);
    EXPECT_EQ(card.getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(card.getScaleX(), 1.0f);
    card.markRemoved();
    list.update(0.5f);
    EXPECT_EQ(card.getAlpha(), 0.0f);
    EXPECT_FLOAT_EQ(card.getScaleX(), 0.0f);
}

// The time since a card was set counts too: the elapsed-seconds counter hands it whole seconds.
TEST_F(StreamListTest, TheCardsAgeGrowsWithTheElapsedSeconds) {
    list.addEntry(entry(2, 1, kBo, 60));
    getElapsedSecondsCounter()->advance(60.5);
    EXPECT_EQ(list.cards().back()->getCurrentAge(), 120);
    list.addEntry(entry(2, 2, kBo, 0));
    EXPECT_EQ(list.cards().size(), 2u) << "120 s between them now";
}

TEST_F(StreamListTest, ACardTakesElevenTextsAtMost) {
    for (int i = 1; i <= 12; ++i) {
        list.addEntry(entry(2, i, kBo, 5));
    }
    ASSERT_EQ(list.cards().size(), 2u);
    EXPECT_EQ(list.cards()[0]->getEntryCount(), 11);
    EXPECT_EQ(list.cards()[1]->getEntryCount(), 1);
    EXPECT_EQ(list.unreadCount(), 12);
    EXPECT_EQ(list.recountUnread(), 12);
}

// While hidden a text joins an unread last card but not a read one; while shown it joins either way.
TEST_F(StreamListTest, MergingFollowsTheReadState) {
    list.addEntry(entry(2, 5, kBo, 5));
    list.setLastSeen(LongId(1, 5)); // the card is read
    list.addEntry(entry(2, 6, kBo, 5));
    EXPECT_EQ(list.cards().size(), 2u);
    list.addEntry(entry(2, 7, kBo, 5)); // the last card is unread, so is the new text
    EXPECT_EQ(list.cards().size(), 2u);
    shown = true;
    list.setLastSeen(LongId(1, 7));
    list.addEntry(entry(2, 8, kBo, 5));
    EXPECT_EQ(list.cards().size(), 2u) << "a shown list merges regardless";
    EXPECT_EQ(list.cards()[1]->getEntryCount(), 3);
}

// An entry shown already updates its card; only entries newer than the last seen count, as unread while
// hidden (from others unless the own player sent them) and as seen while shown.
TEST_F(StreamListTest, CountingAndTheLastSeenEntry) {
    list.addEntry(entry(6, 3, kBo, 0));
    list.addEntry(entry(6, 3, kBo, 42));
    ASSERT_EQ(list.cards().size(), 1u);
    EXPECT_EQ(stream_entry::age(list.cards()[0]->entry()), 42);
    EXPECT_EQ(list.entriesCounter(), 1);
    list.addEntry(entry(6, 4, kAnna, 0));
    EXPECT_EQ(list.unreadCount(), 2);
    EXPECT_EQ(list.unreadFromOthers(), 1);
    shown = true;
    list.addEntry(entry(6, 9, kBo, 0));
    EXPECT_EQ(list.unreadCount(), 2) << "seen as it came";
    EXPECT_EQ(list.lastSeen(), LongId(1, 9));
    EXPECT_EQ(readKeychainEntry(String("chat_seen_high")), String("1"));
    EXPECT_EQ(readKeychainEntry(String("chat_seen_low")), String("9"));
    list.addEntry(entry(6, 9 - 1, kBo, 0)); // older than the last seen: not counted
    EXPECT_EQ(list.entriesCounter(), 3);
}

TEST_F(StreamListTest, NewerIdsCompareBothHalvesSigned) {
    const struct {
        LongId id;
        LongId than;
        bool newer;
    } cases[] = {{{1, 5}, {1, 5}, false}, {{1, 6}, {1, 5}, true}, {{2, -9}, {1, 5}, true},
                 {{0, 9}, {1, 0}, false}, {{0, 0}, {-1, -1}, true}, {{-1, 0}, {-1, -1}, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(stream_entry::isNewer(c.id, c.than), c.newer) << c.id.high << "/" << c.id.low;
    }
}

// Removed entries stay as cards; the unread counts are taken anew from what is left.
TEST_F(StreamListTest, RemovingKeepsTheCardsAndRecounts) {
    list.addEntry(entry(2, 1, kBo, 0));
    list.addEntry(entry(6, 2, kBo, 0));
    FieldRecord quick = entry(8, 3, kAnna, 0);
    const GameData* row = DataTables::getTable(40)->findByNameSilent(String("quick_hello"));
    ASSERT_NE(row, nullptr);
    quick.setNumber("row", row->getGlobalId());
    list.addEntry(quick);
    EXPECT_EQ(list.unreadCount(), 3);
    list.removeEntry(LongId(1, 2));
    EXPECT_EQ(list.cards().size(), 3u);
    EXPECT_TRUE(list.cards()[1]->isRemoved());
    EXPECT_EQ(list.unreadCount(), 2);
    list.removeEntry(LongId(9, 9)); // no such card: nothing changes
    EXPECT_EQ(list.unreadCount(), 2);
    list.removeChatEntries();
    EXPECT_EQ(list.unreadCount(), 0);
    EXPECT_EQ(list.unreadFromOthers(), 0);
    EXPECT_EQ(list.findLastEntryOfSender(8, kAnna), &list.cards()[2]->entry());
    EXPECT_EQ(list.findLastEntryOfSender(8, kBo), nullptr);
}

// The list marks the card's entry withdrawn; the same entry sent again without the flag takes the card's
// place and the card fades back in, and counts again.
TEST_F(StreamListTest, AWithdrawnEntrySentAgainFadesBackIn) {
    list.addEntry(entry(2, 1, kBo, 0));
    list.addEntry(entry(6, 2, kBo, 0));
    list.update(0.5f);
    list.removeEntry(LongId(1, 2));
    list.update(0.5f);
    StreamCard& card = *list.cards()[1];
    EXPECT_TRUE(card.isRemoved());
    EXPECT_EQ(card.getAlpha(), 0.0f);
    EXPECT_EQ(list.recountUnread(), 1);
    list.addEntry(entry(6, 2, kBo, 0));
    ASSERT_EQ(list.cards().size(), 2u) << "the same card";
    EXPECT_FALSE(card.isRemoved());
    list.update(0.5f);
    EXPECT_EQ(card.getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(card.getScaleX(), 1.0f);
    EXPECT_EQ(list.recountUnread(), 2);
}

// The first card is never counted; a chat card counts all its texts; an entry equal to the last seen is
// read. A refresh makes the newest entry the last seen and keeps its halves in the keychain.
TEST_F(StreamListTest, TheBadgeCountsTheNewestEntriesAndARefreshSeesThem) {
    list.addEntry(entry(6, 1, kBo, 0));
    list.addEntry(entry(6, 2, kBo, 0));
    list.addEntry(entry(2, 3, kBo, 0));
    list.addEntry(entry(2, 4, kBo, 0)); // merges into the third card
    list.setLastSeen(LongId(1, 1));
    list.enableCounting();
    list.countUnread();
    EXPECT_EQ(list.badgeCount(), 3) << "one for the plain card, two for the chat card";
    EXPECT_EQ(list.oldestUnread(), LongId(1, 2));

    StreamList equal(1, true, String("h"), String("l"));
    equal.shownQuery = [] { return false; };
    equal.addEntry(entry(6, 1, kBo, 0));
    equal.addEntry(entry(6, 2, kBo, 0));
    equal.setLastSeen(LongId(1, 2));
    equal.enableCounting();
    equal.countUnread();
    EXPECT_EQ(equal.badgeCount(), 0) << "the same id is not newer";

    EXPECT_EQ(list.getLastEntry(), &list.cards()[2]->mergedEntries().back());
    EXPECT_TRUE(list.ownsCard(list.cards()[2].get()));
    list.refresh();
    EXPECT_EQ(list.lastSeen(), LongId(1, 4));
    EXPECT_EQ(list.unreadCount(), 0);
    EXPECT_EQ(readKeychainEntry(String("chat_seen_high")), String("1"));
    EXPECT_EQ(readKeychainEntry(String("chat_seen_low")), String("4"));
}

// A refresh of the group list turns counting on once something is unread.
TEST_F(StreamListTest, ARefreshStartsCountingWhenSomethingIsUnread) {
    list.refresh();
    EXPECT_FALSE(list.isCountingEnabled());
    list.addEntry(entry(6, 1, kBo, 0));
    list.refresh();
    EXPECT_TRUE(list.isCountingEnabled());
}

int playingFloatingTexts() {
    int count = 0;
    PopupManager* popups = PopupManager::findInstance();
    for (int i = 0; popups != nullptr && i < PopupManager::kFloatingSlots; ++i) {
        const FloatingTextSlot& slot = popups->floatingSlot(i);
        count += slot.clip != nullptr && slot.clip->isPlaying() ? 1 : 0;
    }
    return count;
}

// In a room the same room notice arriving twice shows its floating text once and never makes a card;
// without a current room it is an ordinary entry.
TEST_F(StreamListTest, ARoomNoticeShowsOnceAndMakesNoCard) {
    StreamList room(2, false, String("h"), String("l"));
    room.shownQuery = [] { return false; };
    FieldRecord notice = entry(4, 5, kBo, 0);
    notice.setNumber("value3", 114);
    ASSERT_NE(test::testPopupManager(), nullptr);
    HomeUiContext::getInstance().teamRoom = std::make_unique<TeamRoom>();
    const int texts = playingFloatingTexts();
    room.addEntry(notice);
    room.addEntry(notice);
    EXPECT_EQ(playingFloatingTexts() - texts, 1);
    EXPECT_TRUE(room.cards().empty());
    EXPECT_EQ(room.lastRoomNotice(), LongId(1, 5));
    HomeUiContext::deleteInstance();
    room.addEntry(notice);
    EXPECT_EQ(room.cards().size(), 1u);
    PopupManager::destroyInstance();
}

// An entry record without a base (a broken record) gives an empty id and sender: it never crashes.
TEST_F(StreamListTest, AnEntryWithoutItsBaseIsHarmless) {
    FieldRecord empty;
    EXPECT_EQ(stream_entry::id(empty), LongId());
    EXPECT_TRUE(stream_entry::text(empty).isEmpty());
}

// The room chat's filters while a room is current: chat texts only while the room's chat is on; a
// character event (table-40 kind 1) between two other players only when both are in the room and in the
// own player's team; entries the list cannot show make no card.
TEST_F(StreamListTest, TheRoomLeavesOutWhatItsFiltersDrop) {
    const LongId cy(7, 3), dee(7, 4), eve(7, 5);
    DataTable* table40 = DataTables::getTable(40);
    ASSERT_NE(table40, nullptr);
    const GameData* characterEvent = table40->findByNameSilent(String("notice_a"));
    ASSERT_NE(characterEvent, nullptr);
    auto event = [&](int32_t idLow, const LongId& from, const LongId& to) {
        FieldRecord made = entry(8, idLow, from, 0);
        made.setNumber("row", characterEvent->getGlobalId());
        made.setId("otherId", to);
        return made;
    };
    const struct {
        const char* what;
        FieldRecord entry;
        bool chatOn;
        bool shown;
    } cases[] = {
        {"a chat text, the room's chat on", entry(2, 1, kBo, 0), true, true},
        {"a chat text, the room's chat off", entry(2, 1, kBo, 0), false, false},
        {"an event between two of the own team", event(1, kBo, eve), true, true},
        {"an event with a player of another team", event(1, kBo, cy), true, false},
        {"an event with a player outside the room", event(1, kBo, dee), true, false},
        {"an event for the own player", event(1, cy, kAnna), true, true},
        {"an entry type no card shows", entry(5, 1, kBo, 0), true, false},
    };
    for (const auto& c : cases) {
        auto room = std::make_unique<TeamRoom>();
        room->chatOn = c.chatOn;
        for (const auto& [id, team] : {std::pair{kAnna, 1}, {kBo, 1}, {cy, 2}, {eve, 1}}) {
            TeamRoom::Member member;
            member.id = id;
            member.team = team;
            room->members.push_back(member);
        }
        HomeUiContext::getInstance().teamRoom = std::move(room);
        StreamList roomList(2, false, String("h"), String("l"));
        roomList.ownId = kAnna;
        roomList.shownQuery = [] { return false; };
        roomList.addEntry(c.entry);
        EXPECT_EQ(roomList.cards().size(), c.shown ? 1u : 0u) << c.what;
        EXPECT_EQ(roomList.unreadCount(), c.shown ? 1 : 0) << c.what << ": a dropped entry is not counted";
    }
    HomeUiContext::deleteInstance();
    StreamList group(1, true, String("h"), String("l"));
    group.addEntry(event(1, kBo, cy));
    EXPECT_EQ(group.cards().size(), 1u) << "the group chat has no room filters";
}

// New cards stack in the list's scroll view, centred across it; a clear empties the view and the list
// (an empty list too), and the list takes its view out of the panel's tree when it goes.
TEST_F(StreamListTest, CardsGoIntoTheScrollViewAndAClearTakesThemOut) {
    Sprite panelRoot;
    {
        StreamList shownList(1, true, String("h"), String("l"));
        auto view = std::make_unique<ScrollView>(300.0f, 200.0f);
        ScrollView* viewPtr = view.get();
        panelRoot.addChild(viewPtr);
        shownList.takeScrollView(std::move(view));
        shownList.clear();
        EXPECT_EQ(viewPtr->content().getNumChildren(), 0);
        shownList.addEntry(entry(6, 1, kBo, 0));
        shownList.addEntry(entry(6, 2, kBo, 0));
        ASSERT_EQ(viewPtr->content().getNumChildren(), 2);
        EXPECT_FLOAT_EQ(shownList.cards()[1]->getX(), 150.0f);
        shownList.clear();
        EXPECT_TRUE(shownList.cards().empty());
        EXPECT_EQ(viewPtr->content().getNumChildren(), 0);
        shownList.addEntry(entry(6, 3, kBo, 0));
        EXPECT_EQ(panelRoot.getNumChildren(), 1);
    }
    EXPECT_EQ(panelRoot.getNumChildren(), 0) << "the view went with the list";
    LazyPanel owner; // not a chat panel: nothing to clear
    clearOwnerStreamList(&owner);
    clearOwnerStreamList(nullptr);
    auto& group = static_cast<GroupChatPanel&>(createLazyPanelA());
    group.chatList().addEntry(entry(6, 1, kBo, 0));
    clearOwnerStreamList(&group);
    EXPECT_TRUE(group.chatList().cards().empty());
    destroyLazyPanelA();
}

// Any press on the list hides the pop-out over it; only the jump button's press asks for the jump.
TEST_F(StreamListTest, APressHidesThePopOutAndTheJumpButtonAsksToJump) {
    Button jump;
    Button other;
    list.jumpButton = &jump;
    int hides = 0;
    list.hidePopOut = [&hides] { ++hides; };
    list.onButtonPressed(other);
    EXPECT_EQ(hides, 1);
    EXPECT_FALSE(list.jumpRequested || list.jumpScrollRequested);
    list.onButtonPressed(jump);
    EXPECT_EQ(hides, 2);
    EXPECT_TRUE(list.jumpRequested && list.jumpScrollRequested);
    StreamList another(2, false, String("h"), String("l"));
    EXPECT_EQ(&list.listenerText(), &another.listenerText()) << "one listener text for every list";
}

// An entry arriving while the list is shown makes the fade part hop once (0.4 s, 15 units up); while
// hidden it makes none.
TEST_F(StreamListTest, TheFadePartHopsWhenAnEntryArrivesWhileShown) {
    Sprite fade;
    list.fadePart = &fade;
    list.addEntry(entry(6, 1, kBo, 0));
    EXPECT_FALSE(list.isHopRunning()) << "hidden";
    shown = true;
    list.addEntry(entry(6, 2, kBo, 0));
    ASSERT_TRUE(list.isHopRunning());
    float highest = 0.0f;
    for (int frame = 0; frame < 30; ++frame) {
        list.update(1.0f / 60.0f);
        highest = std::min(highest, fade.getY());
    }
    EXPECT_NEAR(highest, -15.0f, 1.5f);
    EXPECT_NEAR(fade.getY(), 0.0f, 1e-3f) << "back in place after 0.4 s";
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// A card is found in the chat panel whose list holds that very card; the group slot's badge is its list's
// unread count.
TEST(ChatPanelOfCardTest, TheCardsOwnPanel) {
    createElapsedSecondsCounter();
    auto& group = static_cast<GroupChatPanel&>(createLazyPanelA());
    auto& room = static_cast<RoomChatPanel&>(createLazyPanelB());
    group.chatList().addEntry(entry(6, 1, kBo, 0));
    room.chatList().addEntry(entry(6, 2, kBo, 0));
    StreamList other(1, true, String("h"), String("l"));
    other.addEntry(entry(6, 1, kBo, 0)); // the same id in a list of no panel
    EXPECT_EQ(findChatPanelOfCard(group.chatList().cards()[0].get()), &group);
    EXPECT_EQ(findChatPanelOfCard(room.chatList().cards()[0].get()), &room);
    EXPECT_EQ(findChatPanelOfCard(other.cards()[0].get()), nullptr);
    EXPECT_EQ(findChatPanelOfCard(nullptr), nullptr);
    Sprite host;
    GroupChatSlot slot(&host, 0, Rect{}, nullptr);
    EXPECT_EQ(slot.badgeCount(), 1);
    destroyLazyPanelA();
    destroyLazyPanelB();
    destroyElapsedSecondsCounter();
}

// A refresh shows every card's sender badge, scrolls the view to its end, then to a pending target card
// (which stops the view following the end, and is used once), and hides the fade over the list.
TEST_F(StreamListTest, ARefreshScrollsToTheEndOrToThePendingCard) {
    ScrollView view(100.0f, 200.0f);
    view.updateContentSize(100.0f, 1000.0f);
    Sprite fade;
    fade.setAlpha(0.5f);
    list.scrollView = &view;
    list.fadePart = &fade;
    // Each card's face is 40 high.
    Shape faces[3];
    for (Shape& face : faces) {
        ShapeItem item;
        item.rect = {0, 0, 10, 40};
        face.setItems({item});
    }
    for (int i = 1; i <= 3; ++i) {
        list.addEntry(entry(6, i, kBo, 0));
        list.cards().back()->setY(100.0f * static_cast<float>(i));
        list.cards().back()->addChild(&faces[i - 1]);
    }
    view.updateContentSize(100.0f, 1000.0f);
    list.refresh();
    EXPECT_FLOAT_EQ(view.getNegatedY(), 800.0f) << "content height less the view's";
    EXPECT_TRUE(list.followsEnd());
    for (const auto& card : list.cards()) {
        EXPECT_TRUE(card->isSenderBadgeShown());
    }
    EXPECT_FALSE(fade.isVisible());
    EXPECT_FLOAT_EQ(fade.getAlpha(), 0.0f);

    list.setPendingScrollTarget(LongId(1, 2));
    list.refresh();
    EXPECT_FLOAT_EQ(view.getNegatedY(), 240.0f) << "the card's y plus its height";
    EXPECT_FALSE(list.followsEnd());
    EXPECT_EQ(list.pendingScrollTarget(), LongId(-1, -1));
    list.refresh();
    EXPECT_FLOAT_EQ(view.getNegatedY(), 800.0f);

    list.setPendingScrollTarget(LongId(9, 9)); // no such card: only the end
    list.refresh();
    EXPECT_EQ(list.pendingScrollTarget(), LongId(-1, -1));
    EXPECT_FLOAT_EQ(view.getNegatedY(), 800.0f);
    list.scrollView = nullptr;
    list.fadePart = nullptr;
    const int lines = getDebugLogCount();
    list.setViewHeight(300.0f);
    EXPECT_EQ(getDebugLogCount() - lines, 1) << "no view to fit: a debug line";
}

} // namespace
} // namespace ql
