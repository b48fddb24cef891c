// The profile list: filled by the whole list and single profiles, states and values updated by player,
// and the texts the answers float (placeholders filled, never read as formats).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/ProfileListState.h"
#include "home/ProfileRecords.h"
#include "net/CatalogueMessage.h"
#include "net/EmbeddedHomeRecord.h"

namespace ql {
namespace {

void fillProfile(FieldRecord& holder, int32_t low, const char* name, int32_t state) {
    ProfileDetails* details = profileDetails(holder);
    ASSERT_NE(details, nullptr);
    details->head.id = LongId(5, low);
    details->head.name = std::make_unique<String>(name);
    details->values[0] = state;
}

// A message of type through the wire, as the client receives it; fill sets its fields.
template <typename Fill>
std::unique_ptr<CatalogueMessage, MessageDeleter> received(int32_t type, Fill fill) {
    auto message = makeCatalogueMessage(type);
    fill(message->fields());
    message->encode();
    auto copy = makeCatalogueMessage(type);
    copy->setBody(message->stream().getData(), message->stream().getLength());
    EXPECT_TRUE(copy->decode()) << type;
    return copy;
}

void deliver(ProfileListState& list, int32_t type, const std::function<void(FieldRecord&)>& fill) {
    ASSERT_TRUE(ProfileListState::handles(type));
    auto message = received(type, fill);
    list.handleMessage(type, message->fields());
}

void wholeList(ProfileListState& list) {
    deliver(list, 22102, [](FieldRecord& f) {
        f.at("profiles").present = true;
        fillProfile(f.append("profiles"), 1, "Ana", 1);
        fillProfile(f.append("profiles"), 2, "Bo", 2);
    });
}

TEST(ProfileListStateTest, ListSingleProfilesAndValuesByPlayer) {
    ProfileListState list;
    list.setPendingAction(1);
    wholeList(list);
    ASSERT_EQ(list.profiles().size(), 2u);
    EXPECT_EQ(list.listUpdates(), 1);
    EXPECT_EQ(list.listOpens(), 1);

    // 22100: stored only with status 0 and a profile; a known player's profile is replaced.
    deliver(list, 22100, [](FieldRecord& f) {
        f.setNumber("status", 1);
        fillProfile(f.record("profile"), 3, "Cy", 0);
    });
    deliver(list, 22100, [](FieldRecord& f) { f.setNumber("status", 0); });
    EXPECT_EQ(list.profiles().size(), 2u);
    deliver(list, 22100, [](FieldRecord& f) { fillProfile(f.record("profile"), 2, "Bo two", 4); });
    ASSERT_EQ(list.profiles().size(), 2u);
    EXPECT_EQ(std::string(list.find(LongId(5, 2))->head.name->c_str()), "Bo two");

    const int32_t before = list.revision();
    deliver(list, 22107, [](FieldRecord& f) {
        f.setId("player", LongId(5, 1));
        f.setNumber("state", 6);
        f.setNumber("value2", 20);
        f.setNumber("value5", 50);
    });
    EXPECT_GT(list.revision(), before);
    const ProfileDetails* ana = list.find(LongId(5, 1));
    EXPECT_EQ(ana->values, (std::array<int32_t, 5>{6, 20, 0, 0, 50}));

    deliver(list, 22104, [](FieldRecord& f) {
        f.setId("player", LongId(5, 1));
        f.setNumber("status", 3);
        f.setNumber("value", 9);
    });
    EXPECT_EQ(ana->values[0], 9);
    EXPECT_EQ(std::string(list.lastText().c_str()), "Something went wrong");
    EXPECT_EQ(list.lastTextColour(), ProfileListState::kRed);

    // 22111 puts the player in state 3 and names it when that changed something.
    deliver(list, 22111, [](FieldRecord& f) {
        f.setId("player", LongId(5, 2));
        f.setNumber("a", 7);
        f.setNumber("b", 8);
    });
    EXPECT_EQ(list.find(LongId(5, 2))->values, (std::array<int32_t, 5>{3, 7, 8, 0, 0}));
    EXPECT_EQ(std::string(list.lastText().c_str()), "Bo two is in a battle");
    EXPECT_EQ(list.statusRequestsSent(), 0); // no player selected, no message manager

    // A new whole list replaces everything.
    deliver(list, 22102, [](FieldRecord& f) { f.at("profiles").present = true; });
    EXPECT_TRUE(list.profiles().empty());
    EXPECT_EQ(list.listUpdates(), 2);
}

TEST(ProfileListStateTest, NoticeTextsByStatus) {
    struct Case {
        const char* what;
        int32_t status;
        int32_t playerLow;
        const char* text; // null: none
        std::string shown;
        uint32_t colour;
    };
    const Case cases[] = {
        {"the message's own text", 0, 1, "Dee", "Dee accepted", ProfileListState::kWhite},
        {"no text: the stored profile's name", 2, 1, nullptr, "Ana declined", ProfileListState::kOrange},
        {"an unknown player: the fallback", 0, 9, "", "A player accepted", ProfileListState::kWhite},
        {"a text holding format marks is shown as it is", 0, 1, "%s%n%d", "%s%n%d accepted", ProfileListState::kWhite},
    };
    for (const Case& c : cases) {
        ProfileListState list;
        wholeList(list);
        deliver(list, 22125, [&c](FieldRecord& f) {
            f.setNumber("status", c.status);
            f.setId("player", LongId(5, c.playerLow));
            if (c.text != nullptr) {
                f.setText("text", String(c.text));
            }
        });
        EXPECT_EQ(std::string(list.lastText().c_str()), c.shown) << c.what;
        EXPECT_EQ(list.lastTextColour(), c.colour) << c.what;
    }
    ProfileListState list;
    deliver(list, 22105, [](FieldRecord& f) { f.setNumber("status", 3); });
    EXPECT_EQ(std::string(list.lastText().c_str()), "The player cannot be reached");
    EXPECT_FALSE(ProfileListState::handles(22103)); // the map editor's
}

// A player the list does not know gets an empty placeholder at once, so asking again finds it (and sends
// nothing more); the profile that arrives later takes the placeholder's place.
TEST(ProfileListStateTest, AnUnknownPlayerIsHeldByAPlaceholderUntilItsProfileArrives) {
    ProfileListState list;
    wholeList(list);
    EXPECT_EQ(list.requestProfile(LongId(5, 1)).head.name->c_str(), std::string("Ana"));
    ProfileDetails& asked = list.requestProfile(LongId(5, 7));
    EXPECT_EQ(asked.head.id, LongId(5, 7));
    EXPECT_EQ(asked.head.name, nullptr);
    EXPECT_EQ(&list.requestProfile(LongId(5, 7)), &asked);
    ASSERT_EQ(list.profiles().size(), 3u);
    EXPECT_EQ(list.profileRequestsSent(), 0); // no message manager here: nothing went out

    deliver(list, 22100, [](FieldRecord& f) { fillProfile(f.record("profile"), 7, "Gus", 1); });
    ASSERT_EQ(list.profiles().size(), 3u);
    EXPECT_EQ(std::string(list.find(LongId(5, 7))->head.name->c_str()), "Gus");
}

} // namespace
} // namespace ql
