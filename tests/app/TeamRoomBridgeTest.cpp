/*
 * Builds room notifications as catalogue messages, passes them through their encoded bytes and
 * hands them to handleTeamRoomMessage, then reads the resulting TeamRoomState. A shared fixture
 * holds that state with two character rows and a fixed clock, so the notifications in one test
 * build on each other and their order matters. Further tests deliver a room made on the device
 * through MessageManager, and check the sound, the log lines and the sender that hang on the room.
 */
#include "app/TeamRoomBridge.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "app/SoundManager.h"
#include "AppFixtures.h"
#include "TestSupport.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "home/PayloadRecords.h"
#include "net/CatalogueMessage.h"
#include "net/EmbeddedHomeRecord.h"
#include "net/MessageManager.h"
#include "ui/PopupManager.h"

namespace ql {
namespace {

// The room's notifications as the catalogue decodes them, applied to a room through the bridge.
class TeamRoomBridgeTest : public test::AppSampleDataTest {
protected:
    // The player is 7-1 in each test. The id is set before a room arrives because ownMember,
    // ownSide and isOwnTurn are judged against it. The rows are asserted here since the tests
    // dereference them without checking again.
    void SetUp() override {
        hero_ = DataTables::getRow(16, 0);
        other_ = DataTables::getRow(16, 1);
        ASSERT_NE(hero_, nullptr);
        ASSERT_NE(other_, nullptr);
        room_.setOwnId(LongId(7, 1));
    }
    // The notices' texts make the popup manager on first use: it goes with the test.
    void TearDown() override { PopupManager::destroyInstance(); }

    // Applies a message whose fields the callback fills after it went through its wire form.
    template <typename Fill>
    int apply(int32_t type, Fill fill) {
        // Two messages of the same type are used: one is filled and encoded, the other gets only
        // its bytes. A field that does not survive encoding and decoding therefore never reaches
        // the room, and the test's expectations fail.
        auto message = makeCatalogueMessage(type);
        EXPECT_NE(message, nullptr) << type;
        fill(message->fields());
        message->encode();
        auto received = makeCatalogueMessage(type);
        received->stream().writeBytesRaw(message->stream().getData(), message->stream().getLength());
        // Reading has to start at the first copied byte, so the stream is rewound between the raw
        // write and decode.
        received->stream().rewindForReading();
        EXPECT_TRUE(received->decode()) << type;
        int handled = 0;
        // Handling must also log no error, which covers the messages sent with empty fields. The
        // handler's result is passed out of the lambda through handled, and it is 1 for a room
        // message and 0 for others.
        EXPECT_EQ(test::errorsDuring([&] { handled = handleTeamRoomMessage(room_, *received, now_); }), 0) << type;
        return handled;
    }

    // Without a pick the character goes out as id 0, which the room reads back as no character.
    // The level is derived from the low id part, so members can be told apart: member 7-2 gets 10
    // + 2 = 12.
    static void fillMember(FieldRecord& m, int32_t low, int side, int seat, const GameData* pick, bool locked) {
        m.setId("id", LongId(7, low));
        m.setNumber("side", side);
        m.setNumber("seat", seat);
        m.setNumber("character", pick != nullptr ? pick->getGlobalId() : 0);
        m.setNumber("locked", locked ? 1 : 0);
        m.setNumber("level", 10 + low);
    }

    TeamRoomState room_;
    const GameData* hero_ = nullptr;
    const GameData* other_ = nullptr;
    // Arrival time of each applied message, in milliseconds. It does not advance by itself; a test
    // moves time by passing a later value to update.
    int64_t now_ = 5'000;
};

TEST_F(TeamRoomBridgeTest, TheRoomFollowsTheServersNotifications) {
    ASSERT_EQ(apply(22150, [&](FieldRecord& f) {
        FieldRecord& room = f.record("room");
        room.setNumber("kind", 16);
        room.record("key").setNumber("first", 99);
        FieldRecord& own = room.append("members");
        fillMember(own, 1, 0, 0, nullptr, false);
        // The info record has to be created first, because the next line takes the front element
        // of its records.
        own.record("info");
        namedRowRefs(own.at("info").records.front())->name = String("Mira");
        FieldRecord& mate = room.append("members");
        fillMember(mate, 2, 0, 1, hero_, false);
        // The characters the teammate owns, each with his own level, item totals and entry value.
        const int32_t owned[2][5] = {{hero_->getGlobalId(), 4, 1, 2, 30}, {other_->getGlobalId(), 9, 0, 3, 0}};
        for (const auto& c : owned) {
            FieldRecord& character = mate.append("characters");
            character.setNumber("characterId", c[0]);
            character.setNumber("level", c[1]);
            character.setNumber("kind4Total", c[2]);
            character.setNumber("kind5Total", c[3]);
            character.setNumber("entryValue", c[4]);
        }
        // Member 7-3 is the only one on side 1. The marked seat, the locked pick and the opponent
        // mark further down all refer to this member.
        fillMember(room.append("members"), 3, 1, 0, nullptr, false);
    }), 1);
    ASSERT_TRUE(room_.hasRoom());
    EXPECT_EQ(room_.getRoomInfo().kind, 16);
    EXPECT_EQ(room_.getRoomInfo().keyFirst, 99);
    ASSERT_NE(room_.ownMember(), nullptr);
    EXPECT_TRUE(room_.ownMember()->name == "Mira");
    EXPECT_EQ(room_.findMember(LongId(7, 2))->character, hero_);
    // This is the member's own level, 10 + 2, and is separate from the level 4 he has with the
    // same character in his owned list.
    EXPECT_EQ(room_.findMember(LongId(7, 2))->level, 12);
    {
        const TeamRoomMember* mate = room_.findMember(LongId(7, 2));
        ASSERT_EQ(mate->characters.size(), 2u);
        const TeamMemberCharacter* first = mate->findCharacter(hero_->getGlobalId());
        const TeamMemberCharacter* second = mate->findCharacter(other_->getGlobalId());
        ASSERT_TRUE(first != nullptr && second != nullptr);
        EXPECT_EQ((std::array<int32_t, 4>{first->level, first->kind4Total, first->kind5Total, first->entryValue}),
                  (std::array<int32_t, 4>{4, 1, 2, 30}));
        EXPECT_EQ((std::array<int32_t, 4>{second->level, second->kind4Total, second->kind5Total, second->entryValue}),
                  (std::array<int32_t, 4>{9, 0, 3, 0}));
        // Id 0 stands for no character, so looking it up finds nothing even though the list is
        // filled.
        EXPECT_EQ(mate->findCharacter(0), nullptr);
    }

    apply(22151, [](FieldRecord& f) {
        f.setNumber("duration", 30);
        // The mark names a seat, not a player: side 1 seat 0 resolves to member 7-3.
        f.setNumber("markedSide", 1);
        f.setNumber("markedSeat", 0);
    });
    EXPECT_EQ(room_.getPhase(), TeamRoomState::kFreePicking);
    ASSERT_NE(room_.markedMember(), nullptr);
    EXPECT_EQ(room_.markedMember()->playerId, LongId(7, 3));
    // 10.5 of the 30 seconds have passed, which leaves 19.5. The remaining time is rounded up, so
    // 20 is shown.
    room_.update(now_ + 10'500);
    EXPECT_EQ(room_.remainingSeconds(), 20);

    apply(22152, [&](FieldRecord& f) {
        f.setId("player", LongId(7, 1));
        f.setNumber("character", other_->getGlobalId());
        // With pickKind 1 the choice is only tentative: it shows up under the player's seat 0/0
        // and not as a locked pick.
        f.setNumber("pickKind", 1);
    });
    EXPECT_EQ(room_.getTentativePick(0, 0), other_);

    apply(22153, [&](FieldRecord& f) {
        FieldRecord& pick = f.append("picks");
        // Records inside lists carry the player as one packed number, while the single player
        // field above is a full id.
        pick.setNumber("player", TeamRoomState::packId(LongId(7, 3)));
        pick.setNumber("character", other_->getGlobalId());
    });
    EXPECT_EQ(room_.getLockedPick(1, 0), other_);
    // The player's tentative pick was the same character that 7-3 has now locked, and it is gone
    // once the locked picks arrive.
    EXPECT_EQ(room_.getTentativePick(0, 0), nullptr);

    apply(22154, [&](FieldRecord& f) {
        // The turn is given by a whole member record. Its side 0 seat 0 is the player's seat,
        // which makes it his own turn, and the first turn is counted as 0.
        fillMember(f.record("member"), 1, 0, 0, nullptr, false);
        f.setNumber("duration", 15);
    });
    EXPECT_TRUE(room_.isOwnTurn());
    EXPECT_EQ(room_.getTurnCounter(), 0);

    apply(22164, [&](FieldRecord& f) {
        FieldRecord& mark = f.append("marks");
        mark.setNumber("player", TeamRoomState::packId(LongId(7, 3)));
    });
    // Opponents are asked for by seat alone, so 0 means the seat of 7-3 on the other side.
    EXPECT_TRUE(room_.isOpponentMarked(0));

    apply(29381, [](FieldRecord& f) { f.setId("requester", LongId(7, 2)); });
    EXPECT_TRUE(room_.hasIncomingRequest(TeamRoomState::packId(LongId(7, 2))));
    // The same requester in this message takes back the request that 29381 added, leaving the list
    // empty.
    apply(24915, [](FieldRecord& f) { f.setId("requester", LongId(7, 2)); });
    EXPECT_TRUE(room_.getIncomingRequests().empty());

    apply(28164, [&](FieldRecord& f) {
        f.setId("from", LongId(7, 2));
        f.setId("to", LongId(7, 1));
        f.setNumber("characterId", hero_->getGlobalId());
    });
    // The lookup goes by addressee and character and returns who made the suggestion, here 7-2.
    EXPECT_EQ(room_.findSuggestion(TeamRoomState::packId(LongId(7, 1)), hero_->getGlobalId()),
              TeamRoomState::packId(LongId(7, 2)));

    apply(23157, [](FieldRecord& f) { f.setId("player", LongId(7, 2)); });
    // The teammate had hero_ since the room arrived; this notice clears his choice but keeps him
    // as a member.
    EXPECT_EQ(room_.findMember(LongId(7, 2))->character, nullptr);

    apply(22158, [](FieldRecord& f) { f.setNumber("duration", 5); });
    EXPECT_EQ(room_.getPhase(), TeamRoomState::kClosed);
    EXPECT_FALSE(room_.isOwnTurn());
    // One count for each message applied above, from 22150 to 22158; the direct calls to update do
    // not add to it.
    EXPECT_EQ(room_.getMessageCount(), 11);
}

TEST_F(TeamRoomBridgeTest, OtherMessagesAndRecordlessNoticesAreHandledSafely) {
    // Not a room message: left alone, nothing counted.
    auto other = makeCatalogueMessage(22159);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(handleTeamRoomMessage(room_, *other, now_), 0);
    EXPECT_EQ(room_.getMessageCount(), 0);
    // A turn or a swap without its member records: counted, nothing else changes.
    EXPECT_EQ(apply(22154, [](FieldRecord&) {}), 1);
    EXPECT_EQ(apply(21001, [](FieldRecord&) {}), 1);
    EXPECT_EQ(apply(22150, [](FieldRecord&) {}), 1);
    EXPECT_EQ(room_.getMessageCount(), 3);
    EXPECT_FALSE(room_.hasRoom());
    // -1 means that no side has the turn, which is still so because the turn message brought no
    // member.
    EXPECT_EQ(room_.getTurnSide(), -1);
}

TEST_F(TeamRoomBridgeTest, ARoomBuiltOnTheDeviceArrivesInTheNextUpdateLikeTheServers) {
    // The receiver plays the dispatcher: room messages go to the room, the rest is only counted.
    struct ToRoom final : IMessageReceiver {
        TeamRoomState* room = nullptr;
        int others = 0;
        void onMessage(MessagePtr message) override {
            if (handleTeamRoomMessage(*room, *message, 0) == 0) {
                ++others;
            }
        }
    } receiver;
    receiver.room = &room_;
    MessageManager manager;
    manager.setReceiver(&receiver);
    // deliverLocalTeamRoom is given no manager, so this one is made the global one before the
    // calls. It is a local object, hence the pointer is cleared again once the update is done.
    MessageManager::setGlobal(&manager);

    EXPECT_FALSE(isLocalTeamRoomMode(16));
    ASSERT_TRUE(deliverLocalTeamRoom(LongId(7, 1), 13, hero_));
    ASSERT_TRUE(deliverLocalTeamRoom(LongId(7, 1), 14, other_)) << "a later room replaces the waiting one";
    EXPECT_FALSE(room_.hasRoom()) << "nothing before the update";
    manager.update(0.0f, 0.0);
    MessageManager::setGlobal(nullptr);
    EXPECT_FALSE(manager.hasLocalRoom());

    ASSERT_TRUE(room_.hasRoom());
    EXPECT_EQ(room_.getMessageCount(), 1) << "one room arrived";
    EXPECT_EQ(room_.getRoomInfo().kind, 14);
    EXPECT_EQ(room_.getRoomInfo().mapRow, other_);
    ASSERT_EQ(room_.getMembers().size(), 6u);
    ASSERT_NE(room_.ownMember(), nullptr);
    EXPECT_EQ(room_.ownSide(), 0);
    EXPECT_EQ(room_.ownSeat(), 0);
    // The seats other than the player's are filled with placeholder members. The one with id
    // 1001-2 sits on side 1 seat 2.
    const TeamRoomMember* placeholder = room_.findMember(LongId(1001, 2));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->side, 1);
    EXPECT_EQ(placeholder->seat, 2);

    // The built room goes through the wire form unchanged.
    auto built = makeLocalTeamRoomMessage(LongId(7, 1), 15, nullptr);
    ASSERT_NE(built, nullptr);
    built->encode();
    auto received = makeCatalogueMessage(22150);
    received->stream().writeBytesRaw(built->stream().getData(), built->stream().getLength());
    received->stream().rewindForReading();
    ASSERT_TRUE(received->decode());
    EXPECT_EQ(received->fields().at("room").records.front().at("members").records.size(), 6u);
}

TEST_F(TeamRoomBridgeTest, ASuggestionToThePlayerFloatsUpWithItsSound) {
    TeamRoomTextListener listener(room_);
    room_.setListener(&listener);
    room_.setRoom({});
    SoundManager& sounds = SoundManager::instance();
    sounds.stopAll();
    // The sound manager is a shared instance whose count may already be above zero, so the checks
    // compare with this starting value.
    const int64_t before = sounds.playCount();
    // The arguments are sender, addressee and character. Only the addressee differs between the
    // two calls: 7-3 here, the player 7-1 in the next, and only the latter plays a sound.
    room_.onSuggestion(TeamRoomState::packId(LongId(7, 2)), TeamRoomState::packId(LongId(7, 3)), hero_->getGlobalId());
    EXPECT_EQ(sounds.playCount(), before) << "a suggestion between teammates is silent";
    room_.onSuggestion(TeamRoomState::packId(LongId(7, 2)), TeamRoomState::packId(LongId(7, 1)), hero_->getGlobalId());
    EXPECT_EQ(sounds.playCount(), before + 1);
    ASSERT_FALSE(sounds.playing().empty());
    // Checked first because the comparison below would also hold if both the playing row and the
    // looked-up row were null.
    EXPECT_NE(sounds.playing().back().row, nullptr);
    EXPECT_EQ(sounds.playing().back().row, DataTables::findInTable4(String("click")));
    // The listener is a local of this test while room_ belongs to the fixture and outlives it, so
    // the pointer is taken out before the listener is destroyed.
    room_.setListener(nullptr);
}

TEST_F(TeamRoomBridgeTest, RequestsWithoutAConnectionAreNotSent) {
    TeamRoomMessageSender sender;
    room_.setSender(&sender);
    room_.setRoom({});
    room_.requestSwap(3);
    room_.suggestCharacter(3, hero_);
    EXPECT_EQ(sender.sent(), 0);
}

TEST_F(TeamRoomBridgeTest, ThePlayersPickSkipsWhatATeammateHoldsOrAnyoneLockedAndEachNoticeIsTold) {
    std::vector<std::string> lines;
    // The callback writes into a local vector by reference and must be removed before this test
    // ends.
    setTeamRoomLog([&](const String& line) { lines.emplace_back(line.c_str()); });
    TeamRoomTextListener listener(room_);
    room_.setListener(&listener);
    const GameData* third = DataTables::getRow(16, 2);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(apply(22150, [&](FieldRecord& f) {
                  FieldRecord& room = f.record("room");
                  room.setNumber("kind", 4);
                  room.at("members").present = true;
                  fillMember(room.append("members"), 1, 0, 0, nullptr, false);
                  fillMember(room.append("members"), 2, 0, 1, nullptr, false);
                  fillMember(room.append("members"), 3, 1, 0, other_, true);
              }),
              1);
    EXPECT_EQ(apply(22151, [](FieldRecord& f) { f.setNumber("duration", 20); }), 1);
    // Rows are tried in table order. The opponent's lock on other_ does not matter yet, as hero_
    // comes first and is free.
    EXPECT_EQ(firstPickableCharacter(room_), hero_);
    EXPECT_EQ(apply(22157, [&](FieldRecord& f) { fillMember(f.record("member"), 2, 0, 1, hero_, false); }), 1);
    // The teammate looks at the first character, the opponent locked the second.
    EXPECT_EQ(firstPickableCharacter(room_), third);
    EXPECT_EQ(apply(22152, [&](FieldRecord& f) {
                  f.setId("player", LongId(7, 1));
                  // A result other than 0 turns the pick notice into a refusal and is logged as
                  // its code. The next message leaves result at 0 and sets closesRequest, and is
                  // logged as locked.
                  f.setNumber("result", 3);
              }),
              1);
    EXPECT_EQ(apply(22152, [&](FieldRecord& f) {
                  f.setId("player", LongId(7, 1));
                  f.setNumber("character", third->getGlobalId());
                  f.setNumber("closesRequest", 1);
              }),
              1);
    room_.onRoomClosed();
    setTeamRoomLog(nullptr);
    room_.setListener(nullptr);
    const std::string thirdName = third->getNameString().c_str();
    const std::vector<std::string> expected = {
        "room: 3 members, kind 4, own seat 0/0",
        "free picking for 20 s",
        std::string("member 7-2 (side 0 seat 1) chose ") + hero_->getNameString().c_str(),
        "pick of 7-1 refused (code 3)",
        "pick of 7-1: " + thirdName + " locked",
        "room closed",
    };
    // Comparing the whole list checks the order as well, and that each of the six notices gave
    // exactly one line.
    EXPECT_EQ(lines, expected);
}

} // namespace
} // namespace ql
