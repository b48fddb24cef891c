// The home's small screen actions: the settings word, the row queue's commands, the accessors over the
// running home and the settings form's hooks.
#include <gtest/gtest.h>

#include <cmath>

#include <memory>
#include <vector>

#include "LogCapture.h"
#include "ReadyHome.h"
#include "app/GameInstance.h"
#include "app/HomeScreenActions.h"
#include "app/HomeScreen.h"
#include "app/HomeScreenHolder.h"
#include "data/GameData.h"
#include "home/FieldCommand.h"
#include "home/HomeContext.h"
#include "home/HomeEntry.h"
#include "home/ProfileRecords.h"
#include "ui/Button.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"
#include "ui/TransientPopup.h"

namespace ql {
namespace {

using test::ReadyHome;

// Both setters start from the same word in each row, so the two result columns are independent:
// 0xFF switched off gives 0xF7 from one and 0xFB from the other. The other bits must survive,
// which the 0x80000000 row checks for the top one.
TEST(HomeSettingsWordTest, BitsAreSetClearedAndCopied) {
    const struct {
        uint32_t word;
        bool on;
        uint32_t bit8;
        uint32_t bit4;
    } cases[] = {
        {0u, true, 8u, 4u}, {0xFFu, false, 0xF7u, 0xFBu}, {0xCu, true, 0xCu, 0xCu}, {0x80000000u, true, 0x80000008u, 0x80000004u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(setSettingBit8(c.word, c.on), c.bit8) << c.word;
        EXPECT_EQ(setSettingBit4(c.word, c.on), c.bit4) << c.word;
        std::unique_ptr<int32_t> copy = cloneSettings(c.word);
        ASSERT_NE(copy, nullptr);
        // The copy is signed while the word is not, so it is cast back before comparing;
        // 0x80000000 reads as a negative number in the copy.
        EXPECT_EQ(static_cast<uint32_t>(*copy), c.word);
    }
    // A kind is accepted when it is 1, 4 or 8, and then clears the bit of that same value: 0xFF
    // with kind 4 becomes 0xFB. Kinds 2 and 0 log one error and hand the word back unchanged.
    const struct {
        int kind;
        uint32_t result;
        int errors;
    } kinds[] = {{1, 0xFEu, 0}, {4, 0xFBu, 0}, {8, 0xF7u, 0}, {2, 0xFFu, 1}, {0, 0xFFu, 1}};
    for (const auto& k : kinds) {
        // No row expects 0, so a call that never assigned its result would show up here.
        uint32_t result = 0;
        EXPECT_EQ(test::errorsDuring([&] { result = clearSettingByKind(0xFFu, k.kind); }), k.errors) << k.kind;
        EXPECT_EQ(result, k.result) << k.kind;
    }
    // Outside the home nothing is sent.
    EXPECT_FALSE(toggleSettingBit8());
    EXPECT_FALSE(toggleSettingBit1());
}

// A home whose selections list `selected` rows (the first is the queue's current entry) and mark `marked`.
std::unique_ptr<ReadyHome> homeWithQueue(std::vector<const GameData*> selected, std::vector<const GameData*> marked,
                                         bool withSelections = true) {
    // The lambda borrows the parameters by reference, so it has to run while the home is being
    // built, before this function returns.
    return std::make_unique<ReadyHome>(nullptr, [&](HomeContext& context) {
        // Leaving here gives a context with no selections at all, which is a different case from
        // selections whose list is empty.
        if (!withSelections) {
            return;
        }
        auto selections = std::make_unique<HomeSelections>();
        // The list is made even when no rows are selected, so an empty queue is a present list
        // with no entries.
        selections->choicesA = std::make_unique<HomeSelections::Entries>();
        for (const GameData* row : selected) {
            auto choice = std::make_unique<SelectionChoice>();
            choice->row = row;
            selections->choicesA->push_back(std::move(choice));
        }
        // With nothing marked the pointer stays null; an absent list of marks is a normal state.
        if (!marked.empty()) {
            selections->rowsB = std::make_unique<std::vector<const GameData*>>(marked);
        }
        context.setSelections(std::move(selections));
    });
}

// Lists the pending commands in queue order as pairs of type and the row in field 0. A command of
// another class still gets an entry, with a null row, so the length matches the number of pending
// commands.
std::vector<std::pair<int, const GameData*>> pendingRows(const HomeMode& home) {
    std::vector<std::pair<int, const GameData*>> out;
    for (const std::unique_ptr<Command>& command : home.logic().getCommandManager().getPending()) {
        const auto* fields = dynamic_cast<const FieldCommand*>(command.get());
        out.emplace_back(command->getType(), fields != nullptr ? fields->getRow(0) : nullptr);
    }
    return out;
}

// Starts the game and the popup manager but loads no data set. Tests make their homes as locals,
// so these end before TearDown destroys the manager.
class RowQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        game.start(nullptr);
        PopupManager::createInstance();
    }
    void TearDown() override { PopupManager::destroyInstance(); }
    GameInstance game;
    // Bare rows outside any table: the queue tests tell them apart by address alone, so they need
    // no contents.
    GameData head{nullptr};
    GameData other{nullptr};
    GameData shown{nullptr};
};

TEST_F(RowQueueTest, TheQueueHeadIsSent) {
    {
        // The second row is also the marked one, so sending the wrong entry or reading the marks
        // instead would give a different row from the head.
        auto home = homeWithQueue({&head, &other}, {&other});
        EXPECT_TRUE(sendQueueHeadRowCommand(home->mode.get()));
        using Rows = std::vector<std::pair<int, const GameData*>>;
        EXPECT_EQ(pendingRows(*home->mode), (Rows{{565, &head}}));
    }
    {
        // No selections or an empty queue: nothing to send.
        auto none = homeWithQueue({}, {}, false);
        EXPECT_FALSE(sendQueueHeadRowCommand(none->mode.get()));
        auto empty = homeWithQueue({}, {});
        EXPECT_FALSE(sendQueueHeadRowCommand(empty->mode.get()));
        EXPECT_TRUE(pendingRows(*empty->mode).empty());
    }
    {
        // An entry's action: code 27 for its number.
        auto home = homeWithQueue({}, {}, false);
        // The action turns into one command of type 528, with the entry's number 41 in field 0 and
        // the code 27 in field 1.
        EXPECT_TRUE((EntryActionContent{41, home->mode.get()}.act()));
        const auto& pending = home->mode->logic().getCommandManager().getPending();
        ASSERT_EQ(pending.size(), 1u);
        const auto* value = dynamic_cast<const FieldCommand*>(pending[0].get());
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->getType(), 528);
        EXPECT_EQ(value->getInt(0), 41);
        EXPECT_EQ(value->getInt(1), 27);
        // This block's home still exists, yet the call returns false: content made without a home
        // does not pick that one up.
        EXPECT_FALSE(EntryActionContent{41}.act()); // no running home
    }
    // The accessors that take no home look for the running one; with none they answer null or
    // false, so callers have to check the result.
    EXPECT_EQ(currentHomeContext(), nullptr);
    EXPECT_FALSE(sendQueueHeadRowCommand()); // no running home
    EXPECT_EQ(currentRowQueue(), nullptr);
    EXPECT_EQ(currentPlayerState(), nullptr);
}

// The lookup compares pointers and does not treat null specially: a null stored in the list is
// found like a row. With no list the answer is false.
TEST(RowQueueMarksTest, MarkedRowsAreFoundAndAbsentListsHoldNothing) {
    GameData a(nullptr), b(nullptr);
    HomeSelections queue;
    EXPECT_FALSE(queue.containsMarkedRow(&a));
    queue.rowsB = std::make_unique<std::vector<const GameData*>>(std::vector<const GameData*>{&a, nullptr});
    EXPECT_TRUE(queue.containsMarkedRow(&a));
    EXPECT_FALSE(queue.containsMarkedRow(&b));
    EXPECT_TRUE(queue.containsMarkedRow(nullptr));
}

// Reads are bounded at both ends: with three counters, indices 3, -1 and 1 << 30 all give 0. A
// stored negative such as -3 comes back as it is, while a result of 0 can also mean that the index
// or the model is missing.
TEST(HomeModelCounterTest, CountersReadByIndexWithinTheList) {
    HomeContext context;
    EXPECT_EQ(context.getModelCounter(0), 0); // no model
    auto model = std::make_unique<HomeModel>();
    model->intList2 = {5, -3, 9};
    context.setModel(std::move(model));
    const struct {
        int index;
        int32_t value;
    } cases[] = {{0, 5}, {1, -3}, {2, 9}, {3, 0}, {-1, 0}, {1 << 30, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(context.getModelCounter(c.index), c.value) << c.index;
    }
}

// The player must have an entry in the group. Given one, the result is true when its flag is set
// or when the group's value is 0: flag 0 with value 5 is false, flag 0 with value 0 is true.
// Without an entry the group's value does not matter.
TEST(OwnGroupEntryTest, ThePlayersEntryDecides) {
    PlayerState player;
    player.playerId = LongId(1, 100);
    auto member = [](LongId id, int32_t flag) {
        auto entry = std::make_unique<MemberIdentity>();
        entry->id = std::make_unique<LongId>(id);
        entry->value1 = flag;
        return entry;
    };
    const struct {
        bool withOwn;
        int32_t flag;
        int32_t groupValue;
        bool expected;
    } cases[] = {
        {true, 1, 0, true}, {true, 1, 5, true}, {true, 0, 0, true}, {true, 0, 5, false},
        {false, 0, 0, false}, {false, 1, 0, false},
    };
    for (const auto& c : cases) {
        GroupMemberStatus group;
        group.a = c.groupValue;
        // This member's flag is set and its id differs from the player's only in the second part.
        // A search that matched loosely would turn the rows without an own entry true.
        group.members.push_back(member(LongId(1, 101), 1));
        // It stands before the player's own entry, so the search has to step over an entry whose
        // id is null.
        group.members.push_back(std::make_unique<MemberIdentity>()); // no id
        if (c.withOwn) {
            group.members.push_back(member(LongId(1, 100), c.flag));
        }
        EXPECT_EQ(isOwnEntryFlagged(&group, &player), c.expected) << c.withOwn << c.flag << c.groupValue;
        // Finding the entry depends on the id only; the flag and the group's value play no part.
        EXPECT_EQ(findOwnEntry(group, player.playerId) != nullptr, c.withOwn);
        EXPECT_FALSE(isOwnEntryFlagged(&group)); // no running home
    }
    EXPECT_FALSE(isOwnEntryFlagged(nullptr, &player));
}

// The hooks answer from the home and the cost they were made with. A config value counts as set
// when it is not 0, so 105 is set and 111, present with value 0, is not.
TEST(HomeSettingsFormHooksTest, LocksAndCostFollowTheHome) {
    ReadyHome home([](HomeSettings&, HomeModel& model) {
        model.addConfigValue(105, 1);
        model.addConfigValue(111, 0);
    });
    ASSERT_TRUE(home.mode->isReady());
    SettingsForm::Hooks cheap = makeHomeSettingsFormHooks(home.mode.get(), 0);
    EXPECT_TRUE(cheap.isHomeValueSet(105));
    EXPECT_FALSE(cheap.isHomeValueSet(111));
    EXPECT_TRUE(cheap.hasResource(false));
    // A cost of 1 << 30, or 1073741824, is more than this home holds, so the same question that
    // passed at cost 0 now fails.
    SettingsForm::Hooks dear = makeHomeSettingsFormHooks(home.mode.get(), 1 << 30);
    EXPECT_FALSE(dear.hasResource(false));
    // Without a connection the send writes a line and nothing else.
    SettingsFormMessage create;
    create.type = settings_form::kCreateMessageType;
    cheap.send(create);
    // Without a home even a cost of 0 is refused: the missing home decides before the price does.
    SettingsForm::Hooks away = makeHomeSettingsFormHooks(nullptr, 0);
    EXPECT_FALSE(away.isHomeValueSet(105));
    EXPECT_FALSE(away.hasResource(false));
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// Counts its refreshes, so a test can tell one refresh from none or two.
class RefreshProbe final : public Popup {
public:
    RefreshProbe() : Popup(77) {}
    void refresh() override { ++refreshes; }
    int refreshes = 0;
};

// Puts a probe popup on top of the running home and shows a row bubble.
void showProbeAndBubble(RefreshProbe*& raw) {
    // The probe goes back through the reference parameter because gtest's ASSERT macros need a
    // function that returns void.
    auto probe = std::make_unique<RefreshProbe>();
    // Taken before the move: the manager owns the popup from then on, and this pointer lasts only
    // as long as the manager keeps it.
    raw = probe.get();
    ASSERT_TRUE(PopupManager::findInstance()->showPopup(std::move(probe)));
    static GameData row(nullptr); // the bubble keeps a pointer to it
    ASSERT_NE(showRowInfoBubble(nullptr, &row, 3), nullptr);
}

TEST_F(RowQueueTest, ClosingTheOverlaysRefreshesTheTopPopupAndTheHomeScreen) {
    auto home = homeWithQueue({}, {}, false);
    ASSERT_NE(home->mode->controller(), nullptr);
    PopupManager* popups = PopupManager::findInstance();
    RefreshProbe* raw = nullptr;
    // A failed ASSERT in the helper leaves only the helper. This wrapper ends the test as well,
    // before a null probe could be used.
    ASSERT_NO_FATAL_FAILURE(showProbeAndBubble(raw));
    // Read once the popup and bubble are up, so only refreshes caused by the calls below are
    // counted.
    const int before = home->mode->controller()->screenRefreshes;
    // A press: the top popup refreshed, the bubble kept, the home screen refreshed.
    closeHomeOverlays(home->mode.get(), false);
    // Exactly one, so putting the probe and the bubble up does not refresh it by itself.
    EXPECT_EQ(raw->refreshes, 1);
    EXPECT_NE(popups->getTransientPopup(), nullptr);
    EXPECT_EQ(home->mode->controller()->screenRefreshes, before + 1);
    // A full refresh drops the bubble too.
    closeHomeOverlays(home->mode.get(), true);
    EXPECT_EQ(popups->getTransientPopup(), nullptr);
    EXPECT_EQ(home->mode->controller()->screenRefreshes, before + 2);
    closeHomeOverlays(nullptr, true); // outside the home: nothing
    EXPECT_EQ(home->mode->controller()->screenRefreshes, before + 2);
}

// Reason 0 acts like a press and keeps the bubble, reason 1 drops it. In both cases the top popup
// and the home screen are refreshed once.
TEST_F(RowQueueTest, TheHomeRefreshRefreshesTheTopPopupWhoeverAsks) {
    // Callers that refresh the home directly (an entry popup's press) get what the overlay close gives.
    struct Case {
        int reason;
        bool bubbleKept;
    };
    for (const Case c : {Case{0, true}, Case{1, false}}) {
        // Names the reason in any failure of the round, including one raised inside the helper.
        SCOPED_TRACE(c.reason);
        auto home = homeWithQueue({}, {}, false);
        ASSERT_NE(home->mode->controller(), nullptr);
        // Looked up anew in each round, after the home is made: a home that ends deletes the
        // manager, so a pointer from the round before would dangle.
        PopupManager* popups = PopupManager::findInstance();
        RefreshProbe* raw = nullptr;
        ASSERT_NO_FATAL_FAILURE(showProbeAndBubble(raw));
        const int before = home->mode->controller()->screenRefreshes;
        home->mode->refreshHomeScreen(c.reason, nullptr);
        EXPECT_EQ(raw->refreshes, 1);
        EXPECT_EQ(popups->getTransientPopup() != nullptr, c.bubbleKept);
        EXPECT_EQ(home->mode->controller()->screenRefreshes, before + 1);
        popups->refreshTopPopup(); // the next case starts without a bubble
    }
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// The two kinds of entry action content: only a type-54 entry gets the owning kind, which is actionable,
// takes the handled mark and queues nothing; the borrowing kind acts and is never marked.
TEST(EntryActionContentKinds, OnlyAType54EntryMakesTheOwningKind) {
    const struct {
        int32_t type;
        bool made;
    } cases[] = {{54, true}, {55, false}, {HomeEntry::kFirstType, false}};
    for (const auto& c : cases) {
        const std::unique_ptr<HomeEntry> entry = createHomeEntry(c.type);
        ASSERT_NE(entry, nullptr) << c.type;
        // Set before the content is made, since the content copies the entry; the copy's 12
        // checked below shows the number is carried over.
        entry->number = 12;
        const std::unique_ptr<EntryActionContent> content = createEntryActionContent(entry.get());
        // For the other types the factory returns null, so a caller must be ready for an entry
        // without content.
        ASSERT_EQ(content != nullptr, c.made) << c.type;
        if (content != nullptr) {
            ASSERT_NE(content->ownedEntry, nullptr);
            EXPECT_NE(content->ownedEntry.get(), entry.get()) << "a copy of its own";
            EXPECT_EQ(content->ownedEntry->number, 12);
            EXPECT_TRUE(content->isActionable());
            EXPECT_FALSE(content->handled);
            content->markHandled();
            EXPECT_TRUE(content->handled);
        }
    }
    EXPECT_EQ(createEntryActionContent(nullptr), nullptr);
    EntryActionContent borrowing{41};
    EXPECT_FALSE(borrowing.isActionable());
    // On the borrowing kind this call has no effect, so its mark cannot be used to tell whether it
    // has acted.
    borrowing.markHandled();
    EXPECT_FALSE(borrowing.handled);
}

TEST_F(RowQueueTest, TheOwningEntryContentQueuesNothing) {
    auto home = homeWithQueue({}, {}, false);
    const std::unique_ptr<HomeEntry> entry = createHomeEntry(EntryActionContent::kOwnedEntryType);
    const std::unique_ptr<EntryActionContent> content = createEntryActionContent(entry.get());
    ASSERT_NE(content, nullptr);
    // The home is set by hand so that the refusal below comes from the owning kind; without a
    // home, act() could return false for that reason alone.
    content->home = home->mode.get();
    EXPECT_FALSE(content->act());
    EXPECT_TRUE(home->mode->logic().getCommandManager().getPending().empty());
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// The item bubble: the item's name with its amount above 1, beside the anchor, replacing the bubble before.
TEST_F(RowQueueTest, TheItemBubbleShowsTheNameAndAmountAndReplacesTheBubbleBefore) {
    // No home is made in this test, so one lookup of the manager serves all the rounds.
    PopupManager* popups = PopupManager::findInstance();
    Sprite anchor;
    static GameData item(nullptr); // the bubble's text was taken from it
    const struct {
        int32_t amount;
        const char* suffix;
    } cases[] = {{3, " x3"}, {1, ""}, {0, ""}};
    const TransientPopup* before = nullptr;
    for (const auto& c : cases) {
        // The id changes with the amount (43, 41, 40), so the id check below shows that the bubble
        // belongs to this round.
        TransientPopup* shown = showItemInfoBubble(&anchor, &item, 40 + c.amount, c.amount);
        ASSERT_NE(shown, nullptr) << c.amount;
        EXPECT_EQ(popups->getTransientPopup(), shown);
        EXPECT_NE(shown, before) << "a new bubble in place of the one before";
        EXPECT_EQ(shown->getId(), 40 + c.amount);
        const auto* notice = dynamic_cast<const AnchoredNotice*>(shown);
        ASSERT_NE(notice, nullptr);
        // An amount of 3 adds " x3" to the name; 1 and 0 add nothing.
        EXPECT_EQ(notice->textField()->getText(), item.getNameText() + String(c.suffix)) << c.amount;
        before = shown;
    }
    // The anchor and the item are both required: if either is null the call returns null before it
    // touches the bubble already on show.
    EXPECT_EQ(showItemInfoBubble(nullptr, &item, 1, 1), nullptr);
    EXPECT_EQ(showItemInfoBubble(&anchor, nullptr, 1, 1), nullptr);
    EXPECT_EQ(popups->getTransientPopup(), before) << "nothing shown: the bubble stays";
}

// findEntry gives the first entry of the id in list order, or none.
TEST(HomeScreenEntries, FindEntryGivesTheFirstEntryOfTheId) {
    HomeScreen screen;
    EXPECT_EQ(screen.findEntry(1), nullptr);
    // Id 1 appears twice with different highlights; the entry at index 1 must win over the one at
    // index 2.
    screen.entries = {{2, true}, {1, true}, {1, false}};
    HomeScreenEntry* entry = screen.findEntry(1);
    ASSERT_NE(entry, nullptr);
    // The result points into the list itself, so it is good only until the list is changed in a
    // way that moves its entries.
    EXPECT_EQ(entry, &screen.entries[1]);
    // Writing through the pointer must reach the stored entry, which a returned copy would not do.
    entry->highlight = false;
    EXPECT_FALSE(screen.entries[1].highlight);
    EXPECT_EQ(screen.findEntry(3), nullptr);
}

} // namespace
} // namespace ql
