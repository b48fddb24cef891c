// The list-update watch: which entry a list selects, the answers' retries and joins.
#include "app/ListUpdateState.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/LocalBattleFlag.h"
#include "core/LocalizedText.h"
#include "net/CatalogueMessage.h"
#include "ui/PopupManager.h"

namespace ql {
namespace {

// Builds a list message whose entries carry only an id, in the order given; that order decides
// what counts as the next entry.
MessagePtr listOf(const std::vector<int32_t>& ids) {
    auto list = makeCatalogueMessage(ListUpdateState::kListType);
    // Marked by hand because with no ids the loop appends nothing, and the empty case still needs
    // a list that is there.
    list->fields().at("entries").present = true;
    for (int32_t id : ids) {
        list->fields().append("entries").setNumber("id", id);
    }
    return MessagePtr(list.release());
}

// Builds an answer that names a player: the number "byPlayer" is the flag and the record of the
// same name holds the id. The tests pass (-1, -1) for an answer that cannot be joined and (5, 12)
// for one that can.
MessagePtr answerFor(LongId id) {
    auto answer = makeCatalogueMessage(ListUpdateState::kAnswerType);
    answer->fields().setNumber("byPlayer", 1);
    answer->fields().record("byPlayer").setId("playerId", id);
    return MessagePtr(answer.release());
}

// Feeds one list per case to the watch and reads the entry it picked. Staying on the current entry
// is the rule for mode 2 without retries; mode 1, or a retry count above 0, moves one place on and
// wraps at the end.
TEST(ListUpdateStateTest, AListSelectsTheCurrentEntryOrTheNextWhenAdvancing) {
    struct Case {
        const char* what;
        int32_t mode;
        int32_t current;
        int32_t retries;
        std::vector<int32_t> ids;
        int32_t selected;
    };
    // In the repeated-id case 12 stands at places 1 and 3: advancing from place 3 gives 14, while
    // advancing from place 1 would give 13.
    const Case cases[] = {
        {"the current one again", 2, 12, 0, {11, 12, 13}, 12},
        {"gone: the first", 2, 99, 0, {11, 12, 13}, 11},
        {"mode 1 advances", 1, 12, 0, {11, 12, 13}, 13},
        {"mode 1 wraps", 1, 13, 0, {11, 12, 13}, 11},
        {"a retry advances", 2, 12, 1, {11, 12, 13}, 13},
        {"mode 0 asks for none", 0, 12, 0, {11, 12, 13}, -1},
        {"mode 3 asks for none", 3, 12, 0, {11, 12, 13}, -1},
        {"an empty list", 2, 12, 0, {}, -1},
        {"a repeated id: from its last place", 1, 12, 0, {11, 12, 13, 12, 14}, 14},
    };
    for (const Case& c : cases) {
        ListUpdateState& state = ListUpdateState::instance();
        // The state is one shared instance, so what the previous case left must go first; the
        // entry and retry count are set after the start so that the list meets exactly the case's
        // values.
        state.reset();
        state.startWatch(c.mode);
        state.currentEntryId = c.current;
        state.retryCount = c.retries;
        MessagePtr list = listOf(c.ids);
        // The result is 1 even when nothing is selected: it says the message was taken, not that
        // an entry was found.
        EXPECT_EQ(state.handleMessage(*list), 1);
        EXPECT_EQ(state.currentEntryId, c.selected) << c.what;
    }
    ListUpdateState::instance().reset();
}

TEST(ListUpdateStateTest, AWatchRunsOnThroughTheBattleItJoinedAndResumesWhenItIsLeft) {
    ListUpdateState& state = ListUpdateState::instance();
    state.reset();
    state.startWatch(2);
    state.joining = true;
    state.retryCount = 3;
    state.currentEntryId = 12;
    state.joinsSent = 2;
    // Starting a battle settles the join and drops the retry count, but keeps the mode, the entry
    // and the number of joins sent.
    state.onBattleStart(); // the join led to a battle
    EXPECT_TRUE(state.active);
    EXPECT_EQ(state.mode, 2);
    EXPECT_FALSE(state.joining);
    EXPECT_EQ(state.retryCount, 0);
    EXPECT_EQ(state.currentEntryId, 12) << "the next list goes on from the entry watched";
    EXPECT_EQ(state.joinsSent, 2);
    EXPECT_FALSE(state.resumeAfterBattle);
    // Only the difference is checked, so the test does not depend on the count's starting value.
    const int32_t left = state.battlesLeft;
    state.onBattleLeft();
    EXPECT_TRUE(state.resumeAfterBattle);
    EXPECT_EQ(state.battlesLeft, left + 1);
    EXPECT_TRUE(state.active);
    // The next battle uses up the resume mark set by leaving the last one.
    state.onBattleStart();
    EXPECT_FALSE(state.resumeAfterBattle);
    state.clear(); // the watch ends
    EXPECT_FALSE(state.active);
    EXPECT_FALSE(state.resumeAfterBattle);
}

// Counts retries up to the limit: answers one to five leave retryCount at 1 to 5 with the watch
// active, and the sixth ends it and puts the count back to 0 instead of leaving 6.
TEST(ListUpdateStateTest, UnjoinableAnswersRetryAndTheSixthEndsTheWatch) {
    ListUpdateState& state = ListUpdateState::instance();
    state.reset();
    state.startWatch(2);
    for (int32_t i = 1; i <= 5; ++i) {
        MessagePtr answer = answerFor(LongId(-1, -1));
        EXPECT_EQ(state.handleMessage(*answer), 1);
        EXPECT_EQ(state.retryCount, i);
        EXPECT_TRUE(state.active);
    }
    MessagePtr sixth = answerFor(LongId(-1, -1));
    state.handleMessage(*sixth);
    EXPECT_FALSE(state.active);
    EXPECT_EQ(state.retryCount, 0);
    // While inactive an answer is swallowed without effect.
    MessagePtr late = answerFor(LongId(5, 12));
    // The id is one that an active watch would join, so joining staying false is due to the ended
    // watch alone. The result is still 1, as the type belongs to the watch.
    EXPECT_EQ(state.handleMessage(*late), 1);
    EXPECT_FALSE(state.joining);
    // Other messages are not the watch's.
    auto other = makeCatalogueMessage(ListUpdateState::kListRequestType);
    // A result of 0 leaves the message for others, even though its type is one the watch itself
    // names.
    EXPECT_EQ(state.handleMessage(*other), 0);
}

TEST(ListUpdateStateTest, AJoinableAnswerJoinsOnceAndALinkStartsAWatchOnlyWithItsKey) {
    ListUpdateState& state = ListUpdateState::instance();
    state.reset();
    state.startWatch(2);
    MessagePtr answer = answerFor(LongId(5, 12));
    state.handleMessage(*answer);
    EXPECT_TRUE(state.joining);
    EXPECT_EQ(state.joinedId, LongId(5, 12));
    // Without this reset the watch started above would still be active and the refused link could
    // not be told from an accepted one.
    state.reset();
    state.startWatchFromLink(String("1234"), 2, String("42"));
    EXPECT_FALSE(state.active);
    // With the right first argument the watch starts, and the text "42" becomes the number of the
    // entry to go on from.
    state.startWatchFromLink(String("8778"), 2, String("42"));
    EXPECT_TRUE(state.active);
    EXPECT_EQ(state.currentEntryId, 42);
    state.reset();
}

// A join by code clears the local-battle flag before its request (the battle that follows is the
// server's); a join of a player leaves it as it was.
// Either join leads to a battle the server runs, so neither leaves the local-battle flag set.
TEST(ListUpdateStateTest, EitherJoinClearsTheLocalBattleFlag) {
    ListUpdateState& state = ListUpdateState::instance();
    struct Case {
        bool byPlayer;
        bool flagAfter;
    };
    for (const Case c : {Case{false, false}, Case{true, false}}) {
        SCOPED_TRACE(c.byPlayer ? "by player" : "by code");
        state.reset();
        state.startWatch(2);
        // Raised before the answer in both cases, so a false afterwards can only come from
        // handling it.
        setLocalBattleFlag(true);
        auto answer = makeCatalogueMessage(ListUpdateState::kAnswerType);
        // The number tells the watch which part of the record to use: the player's id for 1, the
        // room code for 0.
        answer->fields().setNumber("byPlayer", c.byPlayer ? 1 : 0);
        if (c.byPlayer) {
            answer->fields().record("byPlayer").setId("playerId", LongId(5, 12));
        } else {
            answer->fields().record("byPlayer").setText("code", String("ROOM7"));
        }
        state.handleMessage(*answer);
        EXPECT_TRUE(state.joining);
        EXPECT_EQ(isLocalBattleFlagSet(), c.flagAfter);
    }
    // The flag is global and outlives the test, so it is lowered again.
    setLocalBattleFlag(false);
    state.reset();
}

// A screen's cancel stops the watch; a join already sent stays pending until its answer, so a second
// join cannot be sent meanwhile. Only a new start, or a reset, forgets it.
TEST(ListUpdateStateTest, ClearStopsTheWatchAndKeepsAJoinThatIsPending) {
    ListUpdateState& state = ListUpdateState::instance();
    state.reset();
    state.startWatch(2);
    MessagePtr answer = answerFor(LongId(5, 12));
    state.handleMessage(*answer);
    ASSERT_TRUE(state.joining);
    // Set by hand, since the join left no retries to count; the 0 below is then the work of
    // clear().
    state.retryCount = 3;
    state.clear();
    EXPECT_FALSE(state.isActive());
    EXPECT_EQ(state.retryCount, 0);
    EXPECT_TRUE(state.joining);
    state.startWatch(2);
    EXPECT_FALSE(state.joining);
    // The temporary message lives until the end of the full statement, long enough for the call
    // that takes it by reference.
    state.handleMessage(*answerFor(LongId(5, 12)));
    state.reset();
    EXPECT_FALSE(state.joining);

    // The failure of a join pending from a cancelled watch ends that join; no list is asked for.
    state.startWatch(2);
    state.handleMessage(*answerFor(LongId(5, 12)));
    state.clear();
    ASSERT_TRUE(state.joining);
    // With the watch already cancelled, renew() only drops the join: it neither wakes the watch
    // nor counts a retry.
    state.renew();
    EXPECT_FALSE(state.joining);
    EXPECT_FALSE(state.isActive());
    EXPECT_EQ(state.retryCount, 0);
    state.reset();
}

// A one-language text table in memory.
class ListUpdateTestTexts : public ITextTable {
public:
    std::map<std::string, String> texts;
    int getLoadedCount() const override { return 1; }
    int findLanguageIndex(const String&) const override { return 0; }
    // The row handed out is the address of the String in the map, which getUnescapedString casts
    // back. Map nodes do not move, so the row holds until its entry is removed; an unknown key
    // gives an empty Lookup.
    Lookup find(std::string_view key, int) override {
        auto it = texts.find(std::string(key));
        return it == texts.end() ? Lookup{} : Lookup{&it->second, 1};
    }
    const String& getUnescapedString(void* row, int) override { return *static_cast<String*>(row); }
};

// Collects the texts of the floating slots now playing, in slot order, as copies that stay valid
// after the clips are gone. Without a popup manager the result is empty.
std::vector<std::string> listFloatingTexts() {
    std::vector<std::string> out;
    PopupManager* popups = PopupManager::findInstance();
    for (int i = 0; popups != nullptr && i < PopupManager::kFloatingSlots; ++i) {
        const FloatingTextSlot& slot = popups->floatingSlot(i);
        if (slot.clip != nullptr && slot.clip->isPlaying()) {
            out.emplace_back(slot.clip->getText().c_str());
        }
    }
    return out;
}

// Swaps in a table with texts of its own, so a match proves that the watch looked its messages up
// by key instead of using fixed wording.
TEST(ListUpdateStateTest, TheWatchsFloatingTextsAreInThePlayersLanguage) {
    // The global table will point at a local object, so the old one must be put back before the
    // test returns.
    ITextTable* saved = getTextTable();
    ListUpdateTestTexts texts;
    texts.texts[ListUpdateState::kGaveUpTextKey] = String("Kein Eintrag frei.");
    texts.texts[ListUpdateState::kJoiningTextKey] = String("Beitritt läuft.");
    setTextTable(&texts);
    setCurrentLanguageIndex(0);
    PopupManager::createInstance();
    ListUpdateState& state = ListUpdateState::instance();
    // Giving up after the sixth retry in a row.
    state.reset();
    state.startWatch(2);
    for (int i = 0; i < ListUpdateState::kMaxRetries; ++i) {
        MessagePtr answer = answerFor(LongId(-1, -1));
        state.handleMessage(*answer);
    }
    EXPECT_FALSE(state.active);
    // The retries before the last one show no text, so exactly one is playing.
    EXPECT_EQ(listFloatingTexts(), std::vector<std::string>{"Kein Eintrag frei."});
    // A second offer while a join is pending.
    state.startWatch(2);
    MessagePtr first = answerFor(LongId(5, 12));
    state.handleMessage(*first);
    // Another player's id, 13 instead of 12: the pending join alone is what refuses it.
    MessagePtr second = answerFor(LongId(5, 13));
    state.handleMessage(*second);
    // Nothing updates the popup manager between the two steps, so the first text is still playing
    // in its slot.
    EXPECT_EQ(listFloatingTexts(), (std::vector<std::string>{"Kein Eintrag frei.", "Beitritt läuft."}));
    // The refusal stands in the middle of the screen (the default spot is higher up).
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    for (int i = 0; i < PopupManager::kFloatingSlots; ++i) {
        const FloatingTextSlot& slot = PopupManager::findInstance()->floatingSlot(i);
        // The clip is found by its text, not by a slot number; the check above has made sure that
        // it is playing.
        if (slot.clip != nullptr && slot.clip->isPlaying() && slot.clip->getText() == String("Beitritt läuft.")) {
            EXPECT_FLOAT_EQ(slot.clip->getY(), height * 0.5f);
        }
    }
    state.reset();
    PopupManager::destroyInstance();
    setTextTable(saved);
}

} // namespace
} // namespace ql
