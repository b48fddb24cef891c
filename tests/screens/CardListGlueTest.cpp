/*
 * Checks the small helpers behind the cards' lists, first over clips drawn in memory and then
 * through a whole tier preview card. The first fixture runs the sample game with a stage, so a
 * test can fill a slot, move a touch over a card or tap a button and read what the helper
 * returned, logged or called back. Tiny local types take the place of popups, widgets and panels
 * where a helper only forwards a call. The second fixture registers a built-in clip file named
 * after a sample row and makes its own home model the current one, since the card finds its parts
 * by name and its numbers in that model. Both registrations are global, so they are set before a
 * card is made and undone afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GroupMembership.h"
#include "LogCapture.h"
#include "PopupTestSupport.h"
#include "SampleGameTest.h"
#include "StageTaps.h"
#include "app/GroupState.h"
#include "app/ModelViewportDisplay.h"
#include "core/Quaternion.h"
#include "core/StringBuilder.h"
#include "data/KeychainFlags.h"
#include "data/RewardEntry.h"
#include "home/HomeSettings.h"
#include "home/ProfileRecords.h"
#include "screens/cards/CardListGlue.h"
#include "screens/cards/TierPreviewCard.h"
#include "home/HomeModel.h"
#include "ui/PriceText.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ClipWidget.h"
#include "ui/MovieClip.h"
#include "ui/PagedPopup.h"
#include "ui/Panel.h"
#include "ui/Stage.h"
#include "ui/TextField.h"
#include "TestPopupManager.h"
#include "screens/cards/CardListPanel.h"
#include "screens/home/TimedSlotsPopup.h"
#include "ui/ListLayout.h"
#include "ui/PopupManager.h"
#include "data/DataTable.h"
#include "../data/CsvTestSupport.h"
#include "data/CsvRow.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"

namespace ql {
namespace {

// The file is built on the first call and kept in a static, so the tests of this program share one
// copy. Treat it as read-only and change only the clips instantiated from it.
std::shared_ptr<ClipFile> glueClipFile() {
    static const std::shared_ptr<ClipFile> file = [] {
        ClipFileWriter w;
        w.addShape(10, {{-50.0f, -20.0f, 50.0f, 20.0f, 200, 200, 200, 255}});
        w.addTextField(11, String(), {-40, -10, 40, 10});
        w.addTextField(12, String(), {-40, -10, 40, 10});
        w.addTimeline(20, {{10, "face"}, {11, card_glue::kSlotValueField}, {12, card_glue::kSlotTextField}});
        // The one timeline is placed under two names, so the slot and the button have the same
        // face and fields. No other slot number exists here, which is what makes slots 3 and 4 the
        // missing ones.
        w.addTimeline(30, {{20, "slot_2"}, {20, "flag_btn"}});
        w.addExport("slots", 30);
        // This card has the content child and the next export has none, so the two of them tell a
        // found content clip from a null one.
        w.addTimeline(31, {{10, "face"}, {20, card_glue::kBundleContent}});
        w.addExport("bundle_card", 31);
        w.addTimeline(32, {{10, "face"}});
        w.addExport("plain_card", 32);
        const std::vector<uint8_t> bytes = w.write();
        return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String("glue_test.qc")));
    }();
    return file;
}

// Each caller owns the clip it gets. A clip put on the stage has to be removed before its
// unique_ptr goes.
std::unique_ptr<MovieClip> glueClip(const char* exportName) { return glueClipFile()->instantiateExport(exportName); }

// Keeps the address of each pressed button in order, so a test can check both which button arrived
// and that it arrived once.
class GlueWidget final : public ScalableWidget {
public:
    void onButtonPressed(Button& button) override { pressed.push_back(&button); }
    std::vector<Button*> pressed;
};

class CardListGlueTest : public test::SampleGameStageTest {
protected:
    void SetUp() override {
        // The localised text is keyed by the slot's value: filling a slot with 5 reads
        // "card.slot.5" and shows "Five".
        startSampleGame(29, "ui/main.qc", {{"card.slot.5", "Five"}});
        listenOnStage();
    }
};

// The flag of the loading object's index: its entry read as a decimal int, set when not 0; nothing
// without an index, a name for it or the entry.
TEST_F(CardListGlueTest, AKeychainFlagIsReadFromTheEntryTheLoadingIndexNames) {
    // The names at 1 and 2 are the two entries the cases write. Index 0 stays unset although the
    // entry of index 1 holds "1", so the index is not shifted by one.
    const String tier = String(card_glue::kFlagPrefix) + card_glue::kFlagNames[1];
    const String list = String(card_glue::kFlagPrefix) + card_glue::kFlagNames[2];
    const struct {
        const char* tierValue;
        const char* listValue;
        std::optional<int> index;
        bool set;
    } cases[] = {
        {"1", "0", std::nullopt, false}, {"1", "0", 0, false}, {"1", "0", 1, true},  {"1", "0", 2, false},
        {"12", "x", 1, true},            {"12", "x", 2, false}, {"-3", "", 1, true}, {"1", "0", 3, false},
        {"1", "0", -1, false},
    };
    // Both entries are rewritten for every case, so nothing carries over from the case before.
    // With "1" and "0" stored, index 1 is set and index 2 is not, which shows that the index picks
    // the entry. "12" and "-3" count as set because only zero is unset, and "x" counts as not set.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tierValue << "/" << c.listValue << " " << c.index.value_or(-99));
        writeKeychainEntry(tier, String(c.tierValue));
        writeKeychainEntry(list, String(c.listValue));
        EXPECT_EQ(readKeychainFlag(c.index), c.set);
    }
    // The last case left "1" here, so the false answer below comes from the missing entry and not
    // from its value.
    deleteKeychainEntry(tier);
    EXPECT_FALSE(readKeychainFlag(1)) << "without the entry";
    deleteKeychainEntry(list);
}

// The rotation of three angles is z's after y's after x's (each about its own axis, half angles).
TEST_F(CardListGlueTest, EulerDegreesGiveTheRotationOfZAfterYAfterX) {
    // Builds a rotation about one axis, leaving the other two components at their defaults. The
    // constant turns degrees into radians and the half is the usual quaternion half angle: 90
    // degrees gives 0.785, whose sine and cosine are both about 0.707.
    auto axis = [](float degrees, int which) {
        const float half = degrees * 0.017453292f * 0.5f;
        Quaternion q;
        (which == 0 ? q.x : which == 1 ? q.y : q.z) = std::sin(half);
        q.w = std::cos(half);
        return q;
    };
    const struct {
        float x, y, z;
    } cases[] = {{0, 0, 0}, {90, 0, 0}, {0, 90, 0}, {0, 0, 90}, {30, 45, 60}, {-120, 10, 200}, {180, 180, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.z);
        // The order of the factors matters as soon as two angles are not zero, as in 30, 45, 60.
        // The cases with a single angle would pass in any order. The components are compared with
        // their signs, so a negated quaternion fails although it stands for the same rotation.
        const Quaternion expected = Quaternion::multiply(Quaternion::multiply(axis(c.z, 2), axis(c.y, 1)), axis(c.x, 0));
        const Quaternion q = quaternionFromEulerDegrees(c.x, c.y, c.z);
        EXPECT_NEAR(q.x, expected.x, 1e-5f);
        EXPECT_NEAR(q.y, expected.y, 1e-5f);
        EXPECT_NEAR(q.z, expected.z, 1e-5f);
        EXPECT_NEAR(q.w, expected.w, 1e-5f);
    }
    // Checked against plain numbers as well, so that this result does not rest on the
    // multiplication used for the expected values above.
    const Quaternion quarter = quaternionFromEulerDegrees(90, 0, 0);
    EXPECT_NEAR(quarter.x, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(quarter.w, std::sqrt(0.5f), 1e-5f);
}

TEST_F(CardListGlueTest, ANumberedSlotShowsItsValuesTextAndAMissingOneIsNamedInTheLog) {
    std::unique_ptr<MovieClip> owner = glueClip("slots");
    // Capturing starts before the successful fill, so the empty check below proves that a slot
    // which is found logs nothing.
    test::LoggedLines log;
    DisplayObject* slot = fillNumberedSlot(*owner, 2, 5, String("hello"));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot, owner->getChildByName("slot_2"));
    auto* clip = static_cast<MovieClip*>(slot);
    EXPECT_EQ(std::string(clip->findTextField(card_glue::kSlotValueField)->getText().c_str()), "Five");
    EXPECT_EQ(std::string(clip->findTextField(card_glue::kSlotTextField)->getText().c_str()), "hello");
    EXPECT_TRUE(log.lines.empty());
    // Filling and finding both report a missing slot, each with one line naming the child looked
    // for. The two calls use different numbers so that their lines can be counted apart.
    EXPECT_EQ(fillNumberedSlot(*owner, 3, 5, String("x")), nullptr);
    EXPECT_EQ(findNumberedSlot(*owner, 4), nullptr);
    EXPECT_EQ(log.holding("no slot slot_3 in the clip"), 1u);
    EXPECT_EQ(log.holding("no slot slot_4 in the clip"), 1u);
}

TEST_F(CardListGlueTest, SmallQueriesAnswerByTheirValues) {
    // The answer is 1 only when kind 0 has no positive value and kind 1 has one. With 3 and 3 the
    // first wins. With nothing positive the answer is 0 as well, so a caller can't read 0 as proof
    // that kind 0 has a value.
    const struct {
        int kind0, kind1, first;
    } kinds[] = {{1, 0, 0}, {0, 2, 1}, {3, 3, 0}, {0, 0, 0}, {-1, -1, 0}, {-1, 4, 1}};
    for (const auto& c : kinds) {
        EXPECT_EQ(firstPositiveKind([&c](int kind) { return kind == 0 ? c.kind0 : c.kind1; }), c.first)
            << c.kind0 << "/" << c.kind1;
    }
    // Only 10 is seen to have a fixed width here. Its neighbour 9 and the value 0 both give 0.
    EXPECT_EQ(fixedWidthFor(10), 250.0f);
    EXPECT_EQ(fixedWidthFor(9), 0.0f);
    EXPECT_EQ(fixedWidthFor(0), 0.0f);
    const struct {
        uint8_t flags;
        bool bit2;
    } bits[] = {{0x04, true}, {0xFF, true}, {0x03, false}, {0xFB, false}, {0x00, false}};
    // Bit 2 has the value 4. 0xFB is 0xFF without that bit and 0x03 holds just the two bits below
    // it, so neither a neighbouring bit nor a value other than zero is enough.
    for (const auto& c : bits) {
        EXPECT_EQ(hasFlagBit2(c.flags), c.bit2) << int(c.flags);
    }
    EXPECT_FALSE(isNotKind6(6));
    EXPECT_TRUE(isNotKind6(5));
    EXPECT_TRUE(isNotKind6(-6));
    // Compared with the grouped form of formatNumber instead of a written-out string, so the test
    // does not fix which separator is used. 12 is too short to be grouped.
    EXPECT_EQ(std::string(formatCount(1234567).c_str()), std::string(formatNumber(1234567, true).c_str()))
        << "numbers are grouped without a language";
    EXPECT_EQ(std::string(formatCount(12).c_str()), "12");

    int a = 0;
    int b = 0;
    int c = 0;
    // All the ints hold 0, so a match can only come from the address. That is why the one named
    // other is not found although its value equals the rest.
    const std::vector<int*> rows = {&a, &b, &c};
    std::vector<int> selected;
    const std::function<void(int)> select = [&selected](int index) { selected.push_back(index); };
    EXPECT_TRUE(selectRowItem(rows, static_cast<const int*>(&c), select));
    EXPECT_TRUE(selectRowItem(rows, static_cast<const int*>(&a), select));
    int other = 0;
    EXPECT_FALSE(selectRowItem(rows, static_cast<const int*>(&other), select));
    // Holds the index of c and then that of a. There is no third element, so the callback is not
    // called for an item outside the rows.
    EXPECT_EQ(selected, (std::vector<int>{2, 0}));
}

TEST_F(CardListGlueTest, TheTextColumnGettersReadTheirColumns) {
    // The first CSV line names the columns, the second gives their types and the third is the data
    // row. The second table lacks all three text columns.
    auto root = test::parseCsv("k,Title,Description,IconExport\nString,String,String,String\nr,T,D,I\n");
    auto bare = test::parseCsv("k,v\nString,String\ns,x\n");
    ASSERT_NE(root->getTable(), nullptr);
    ASSERT_NE(bare->getTable(), nullptr);
    const CsvRow* row = root->getTable()->getRow(0);
    const CsvRow* other = bare->getTable()->getRow(0);
    EXPECT_EQ(std::string(rowTitleText(row).c_str()), "T");
    EXPECT_EQ(std::string(rowDescriptionText(row).c_str()), "D");
    EXPECT_EQ(std::string(rowIconText(row).c_str()), "I");
    // The cast gives both elements of the braced list the same type, which the loop needs to
    // compile. A row without the column and a null row must both give an empty text.
    for (const CsvRow* without : {other, static_cast<const CsvRow*>(nullptr)}) {
        EXPECT_TRUE(rowTitleText(without).isEmpty());
        EXPECT_TRUE(rowDescriptionText(without).isEmpty());
        EXPECT_TRUE(rowIconText(without).isEmpty());
    }
}

// Says that it has cards of its own, so the panel takes them from fillCards and can be built with
// a null home logic.
class GlueCardProvider final : public CardListProvider {
public:
    void onCardChosen(CollectionCard&) override {}
    float getTopOffset() const override { return 0.0f; }
    int32_t getCardKind(int32_t) const override { return 6; }
    bool hasOwnCards() const override { return true; }
    // Reads rows anew on each call, so a test changes what the panel will show by editing rows and
    // then refreshing. The index is the number of cards before the push, which counts 0, 1, 2 in
    // the order of rows.
    void fillCards(CollectionCards& cards) override {
        for (const GameData* row : rows) {
            CollectionCardValues v;
            v.character = row;
            v.owned = true;
            v.index = static_cast<int32_t>(cards.size());
            cards.push_back(std::make_unique<CollectionCard>(v, 2, 0));
        }
    }
    const GameData* getSelectedEntry() const override { return nullptr; }
    int32_t getSortFlag() const override { return 0; }
    std::vector<const GameData*> rows;
};

// The collection's refresh makes its cards again from the provider; the notifying one also refreshes an
// open popup of kind 27. The timed-slots callable hands the logic event on: without a record the popup
// closes.
TEST_F(CardListGlueTest, TheCollectionRefreshersAndTheTimedSlotsForwarderReachTheirTargets) {
    PopupManager* popups = test::testPopupManager();
    ASSERT_NE(popups, nullptr);
    const DataTable* characters = DataTables::getTable(16);
    ASSERT_NE(characters, nullptr);
    // Three rows are needed because the test grows the provider from one card to two and then to
    // three.
    ASSERT_GE(characters->rowCount(), 3);
    GlueCardProvider provider;
    provider.rows = {characters->rowAt(0)};
    CardListPanel panel(provider, nullptr);
    ASSERT_EQ(panel.cards().size(), 1u);
    // Changing the provider does not touch the panel by itself. The second card appears through
    // the refresher called on the next line.
    provider.rows = {characters->rowAt(0), characters->rowAt(1)};
    cardCollectionRefresher(panel)();
    EXPECT_EQ(panel.cards().size(), 2u);
    EXPECT_EQ(panel.list()->items().size(), 2u);

    EXPECT_FALSE(refreshAndNotifyKind27(panel)) << "no kind-27 popup open";
    // The popup is given this counter's address, so the counter has to stay alive for as long as
    // the popup may be refreshed.
    int refreshes = 0;
    ASSERT_TRUE(popups->showPopup(std::make_unique<test::RefreshCountingPopup>(&refreshes)));
    // A third row is added before the call so that both effects can be seen: three cards for the
    // panel's own refresh and a count of 1 for the popup's.
    provider.rows.push_back(characters->rowAt(2));
    EXPECT_TRUE(refreshAndNotifyKind27(panel));
    EXPECT_EQ(panel.cards().size(), 3u);
    EXPECT_EQ(refreshes, 1);
    popups->closeAll();

    // Built with a null logic, so there is no record to show when the event arrives. Either
    // closing or closed is accepted below, which leaves open whether the popup is gone at once.
    TimedSlotsPopup timed(nullptr);
    ASSERT_FALSE(timed.isClosing());
    timedSlotsEventForwarder(timed)();
    EXPECT_TRUE(timed.isClosing() || timed.isClosed());
}

// The hover state follows the touch in and out of the widget's stage bounds; only changes are told.
TEST_F(CardListGlueTest, TheHoverStateTellsOnlyItsChanges) {
    std::unique_ptr<MovieClip> card = glueClip("plain_card");
    stage->root().addChild(card.get());
    card->setPosition(200.0f, 100.0f); // bounds 150..250 x 80..120
    std::vector<bool> told;
    // The state starts as not over, so the first point, which is also outside, is not reported.
    HoverState state{false, [&told](bool over) { told.push_back(over); }};
    // In turn: outside, in, still in, out, in, out. The step from 200, 100 to 240, 110 stays
    // inside and is not told, which leaves four changes out of six points. The corner 150, 80
    // counts as inside and one unit above it does not, so the left and top edges belong to the
    // bounds.
    const struct {
        float x, y;
        bool over;
    } points[] = {{0, 0, false}, {200, 100, true}, {240, 110, true}, {260, 100, false}, {150, 80, true}, {150, 79, false}};
    for (const auto& p : points) {
        EXPECT_EQ(updateHoverState(state, *card, p.x, p.y), p.over) << p.x << "," << p.y;
        EXPECT_EQ(state.over, p.over);
    }
    EXPECT_EQ(told, (std::vector<bool>{true, false, true, false}));
    stage->root().removeChild(card.get());
}

TEST_F(CardListGlueTest, TheGroupRelationComparesTheShownPlayersGroupWithTheViewers) {
    GroupState viewer;
    // The viewer's id differs from the other group's in its second half only, 33 against 34, so
    // comparing just the first half would wrongly match them.
    test::enterGroup(viewer, LongId(3, 33));
    GroupMemberStatus same;
    same.id = LongId(3, 33);
    GroupMemberStatus other;
    other.id = LongId(3, 34);
    // No group gives 1, another group 2 and the viewer's own group 3, or 4 with the flag. The flag
    // makes no difference outside the viewer's own group, which is why each row is tried with and
    // without it.
    const struct {
        const GroupMemberStatus* shown;
        bool flag;
        int relation;
    } cases[] = {{nullptr, false, 1}, {nullptr, true, 1}, {&same, false, 3}, {&same, true, 4}, {&other, false, 2},
                 {&other, true, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(getGroupRelation(c.shown, viewer, c.flag), c.relation) << c.flag;
    }
}

// A featured bundle or one of the main layouts (1, 2) uses the whole card; others its content child.
TEST_F(CardListGlueTest, ABundlesContentClipFollowsItsLayout) {
    std::unique_ptr<MovieClip> card = glueClip("bundle_card");
    std::unique_ptr<MovieClip> plain = glueClip("plain_card");
    DisplayObject* content = card->getChildByName(card_glue::kBundleContent);
    ASSERT_NE(content, nullptr);
    // Featured wins over the layout: layout 3 alone asks for the content child, but a featured
    // bundle with layout 3 takes the whole card.
    const struct {
        bool featured;
        int32_t layout;
        bool whole;
    } cases[] = {{true, 0, true}, {false, 1, true}, {false, 2, true}, {false, 0, false}, {false, 3, false}, {true, 3, true}};
    for (const auto& c : cases) {
        RewardBundle bundle;
        bundle.f3 = c.featured;
        bundle.m = c.layout;
        EXPECT_EQ(getBundleContentClip(*card, bundle), c.whole ? card.get() : content) << c.featured << c.layout;
        // The plain card has no content child, so the result is null there and does not fall back
        // to the card. A caller has to expect null for such a layout.
        EXPECT_EQ(getBundleContentClip(*plain, bundle), c.whole ? plain.get() : nullptr);
    }
}

// The flagged button is made quietly or not at all, carries its flag and reaches the popup when tapped.
TEST_F(CardListGlueTest, AFlaggedButtonIsMadeQuietlyAndReachesItsPopup) {
    GlueWidget popup;
    popup.setClip(glueClip("slots"));
    CallbackButton* missing = nullptr;
    // Asking for a child that does not exist must log no error, so a caller may try for an
    // optional button and just test the result for null.
    EXPECT_EQ(test::errorsDuring([&] { missing = createFlaggedButton(popup, "missing_btn"); }), 0);
    EXPECT_EQ(missing, nullptr);
    CallbackButton* button = createFlaggedButton(popup, "flag_btn", 7);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->flag, 7);
    // The tap goes through the stage's touch handling, so the popup has to be on the stage and
    // placed before it. The frame after the tap comes before the press is checked.
    stage->root().addChild(&popup);
    popup.setPosition(400.0f, 300.0f);
    frame();
    test::tapStageCentre(touches, *button);
    frame();
    ASSERT_EQ(popup.pressed.size(), 1u);
    EXPECT_EQ(popup.pressed[0], button);
    // The popup is a local of this test, so it leaves the stage before it is destroyed.
    stage->root().removeChild(&popup);
}

// These local types share no base with the real popups and panels, so the helpers that take them
// must be templates which need nothing beyond the members given here. Renaming a member, or making
// a helper use a further one, stops this test from compiling.
struct GlueListPopup {
    bool succeeds = false;
    int updates = 0;
    int closes = 0;
    // Counts the call before answering, so an update that fails is still seen to have been tried.
    bool updateList(const std::vector<int>&) {
        ++updates;
        return succeeds;
    }
    void close() { ++closes; }
};
struct GlueStoredChildWidget {
    DisplayObject* stored = nullptr;
    std::vector<DisplayObject*> added;
    DisplayObject* storedChild() const { return stored; }
    bool addChildToClip(DisplayObject* object) {
        added.push_back(object);
        return true;
    }
};
struct GlueRefreshedPanel {
    int refreshes = 0;
    void refresh() { ++refreshes; }
};
struct GlueLinkedOwner {
    GlueRefreshedPanel* panel = nullptr;
    GlueRefreshedPanel* linkedPanel() const { return panel; }
};

TEST_F(CardListGlueTest, PagesListsAndLinkedPanelsAreForwardedTo) {
    PagedPopup paged;
    // An empty stack answers 0, so 0 can't be told from a page whose id is 0.
    EXPECT_EQ(getTopPageId(paged), 0);
    ASSERT_TRUE(paged.push(std::make_unique<TabPage>(7)));
    EXPECT_EQ(getTopPageId(paged), 7);

    const std::vector<int> list = {1, 2};
    // The list is handed over exactly once in both runs, and the popup is closed only when its
    // update succeeds. A failed update leaves it open.
    for (bool succeeds : {false, true}) {
        GlueListPopup popup;
        popup.succeeds = succeeds;
        EXPECT_EQ(closeAfterListUpdate(popup, list), succeeds);
        EXPECT_EQ(popup.updates, 1);
        EXPECT_EQ(popup.closes, succeeds ? 1 : 0);
    }

    Sprite child;
    GlueStoredChildWidget widget;
    // With nothing stored the widget is not asked to add anything: the list checked below holds
    // just the one child of the second call.
    EXPECT_FALSE(addStoredChild(widget));
    widget.stored = &child;
    EXPECT_TRUE(addStoredChild(widget));
    EXPECT_EQ(widget.added, std::vector<DisplayObject*>{&child});

    GlueLinkedOwner owner;
    // A missing linked panel is a normal case that answers false. The caller need not check for it
    // first.
    EXPECT_FALSE(updateLinkedPanel(owner));
    GlueRefreshedPanel panel;
    owner.panel = &panel;
    EXPECT_TRUE(updateLinkedPanel(owner));
    EXPECT_EQ(panel.refreshes, 1);
}

// The item views' queries: exactly one entry of type 4; a bundle other than that or of a type not -1.
TEST_F(CardListGlueTest, TheItemViewsTickerAnswersForItsBundle) {
    const DataTable* items = DataTables::getTable(29);
    ASSERT_NE(items, nullptr);
    GameData* item = items->rowAt(0);
    ASSERT_NE(item, nullptr);
    // Makes a bundle with one entry for each type given, all for the same item, so the cases
    // differ only in their types and kind.
    auto bundleOf = [item](std::vector<int32_t> types, int32_t kind) {
        auto bundle = std::make_unique<RewardBundle>();
        for (int32_t type : types) {
            bundle->rewards.add(new RewardEntry(type, 1, item, 0));
        }
        bundle->kind = kind;
        return bundle;
    };
    // The two answers are not opposites. One entry of type 4 with kind 0 is both a single item and
    // an other bundle, while with kind -1 it is only the single item. Two entries of type 4, one
    // of type 3 or none at all make it an other bundle even with kind -1.
    const struct {
        std::vector<int32_t> types;
        int32_t kind;
        bool single, other;
    } cases[] = {{{4}, -1, true, false}, {{4}, 0, true, true}, {{4, 4}, -1, false, true}, {{3}, -1, false, true},
                 {{}, -1, false, true}};
    for (const auto& c : cases) {
        const std::unique_ptr<RewardBundle> bundle = bundleOf(c.types, c.kind);
        const ItemViewsTicker ticker({}, {}, bundle.get());
        EXPECT_EQ(ticker.showsSingleItem(), c.single) << c.types.size() << " " << c.kind;
        EXPECT_EQ(ticker.showsOtherBundle(), c.other) << c.types.size() << " " << c.kind;
    }
    // Without a bundle both answers are false, so not being a single item does not mean that there
    // is another bundle.
    const ItemViewsTicker none;
    EXPECT_FALSE(none.showsSingleItem());
    EXPECT_FALSE(none.showsOtherBundle());
}


constexpr char kTierClipFile[] = "builtin/tier_card_test.qc";

// A tier card: three hidden-by-fill parts, the count badge, a label clip of three frames (tier_1, the
// row's name, tier_3), the row's preview with its inner clip of four frames and its model area (a
// placeholder 40 x 60 centred at (20, 30)), the price box and the footer. "tier_card_flat": the same with
// a preview child that has no inner clip.
void registerTierClipFile(const String& rowName) {
    ClipFileWriter w;
    w.addShape(10, {{-50.0f, -30.0f, 50.0f, 30.0f, 200, 200, 200, 255}});
    w.addShape(11, {{-5.0f, -5.0f, 5.0f, 5.0f, 255, 0, 0, 255}});
    w.addTextField(12, String(), {-40, -10, 40, 10});
    w.addTimeline(20, {{12, tier_card::kCountField}});
    // The frames count from 0: "tier_1" is frame 0, the row's name frame 1 and "tier_3" frame 2.
    // There is no "tier_2", so a card that reaches frame 1 got there by the row's name.
    std::vector<ClipFileFrame> labels(3);
    const String labelNames[3] = {String("tier_1"), rowName, String("tier_3")};
    for (int i = 0; i < 3; ++i) {
        labels[static_cast<size_t>(i)].placements = {{0}};
        labels[static_cast<size_t>(i)].label = labelNames[i];
    }
    w.addTimelineFrames(21, {{11, "dot"}}, labels);
    // Four frames give the inner clip a range that ends at 3, which the fill test reads back.
    w.addTimeline(22, {{11, "dot"}}, 4);
    w.addShape(13, {{0.0f, 0.0f, 40.0f, 60.0f, 0, 0, 255, 255}});
    w.addTimeline(27, {{13, "model_area_place"}});
    w.addTimeline(23, {{22, tier_card::kPreviewInner}, {27, tier_card::kPreviewModelArea}});
    w.addTimeline(28, {{11, "dot"}, {27, tier_card::kPreviewModelArea}}, 4);
    w.addTimeline(24, {{11, price_tag::kIcon}, {12, price_tag::kText}});
    w.addTimeline(25, {{12, tier_card::kPriceTitleField}, {24, price_tag::kMainAmount}, {24, price_tag::kKind1Amount}});
    w.addTimeline(26, {{25, tier_card::kPriceBox}});
    // The preview child carries the row's name, so the file must be registered with the name of
    // the very row the cards are given. Otherwise the card finds no preview.
    const std::string preview = "preview_" + std::string(rowName.c_str());
    w.addTimeline(30, {{10, "face"},
                       {11, "lock"},
                       {11, "selected"},
                       {11, "badge"},
                       {20, tier_card::kCountChild},
                       {21, tier_card::kLabelChild},
                       {23, preview.c_str()},
                       {26, tier_card::kPriceHolder},
                       {12, tier_card::kFooterField}});
    w.addExport("tier_card", 30);
    w.addTimeline(31, {{10, "face"}, {28, preview.c_str()}});
    w.addExport("tier_card_flat", 31);
    const std::vector<uint8_t> bytes = w.write();
    registerBuiltInClipFile(String(kTierClipFile),
                            std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(kTierClipFile))));
}

class TierPreviewCardTest : public test::SampleGameTest {
protected:
    void SetUp() override {
        // The count's template has a second placeholder. The expected "x13" shows that it is
        // filled with nothing and does not stay in the text.
        startSampleGame(29, "ui/main.qc",
                        {{tier_card::kCountKey, "x{count}{extra}"},
                         {tier_card::kPriceTitleKey, "Price"},
                         {tier_card::kFooterKey, "Footer"}});
        const DataTable* items = DataTables::getTable(29);
        ASSERT_NE(items, nullptr);
        row = items->rowAt(0);
        ASSERT_NE(row, nullptr);
        // Needs the row's name, so it can only follow the start of the sample game, which loads
        // the tables.
        registerTierClipFile(row->getName());
        // Only the two prices are set. Value 76 is left out on purpose, so the cards of this model
        // show the default count of 13.
        model.addConfigValue(38, 120);
        model.addConfigValue(40, 90);
        setCurrentHomeModel(&model);
    }
    void TearDown() override {
        // The current home model is a pointer to this fixture's member, so it is cleared before
        // the fixture goes. Registering null takes the clip file away again.
        setCurrentHomeModel(nullptr);
        registerBuiltInClipFile(String(kTierClipFile), nullptr);
        test::SampleGameTest::TearDown();
    }
    std::unique_ptr<TierPreviewCard> card(int tier, bool flag, const GameData* content,
                                          TierPreviewSource source = {}, const char* exportName = "tier_card") {
        // The content callback ignores its argument and returns the same row each time, or null
        // for a card without a row.
        auto made = TierPreviewCard::create(tier, flag, String(exportName), [content](int) { return content; },
                                            String(kTierClipFile), std::move(source));
        EXPECT_NE(made, nullptr);
        return made;
    }
    static std::string fieldText(MovieClip& clip, const char* path0, const char* path1, const char* field) {
        MovieClip* inner = clip.findMovieClip(path0);
        if (inner != nullptr && path1 != nullptr) {
            inner = inner->findMovieClip(path1);
        }
        TextField* text = inner != nullptr ? inner->findTextField(field) : nullptr;
        return text != nullptr ? std::string(text->getText().c_str()) : std::string("<none>");
    }

    HomeModel model;
    const GameData* row = nullptr;
};

// The card's parts: three hidden, the count from value 76 (13 without it) in the template, the label
// frame of the row's name or of the tier number, the row's preview playing, the price of value 40 with
// the flag (else 38) and the footer text.
TEST_F(TierPreviewCardTest, TheFillShowsTheTiersLabelCountPreviewAndPrice) {
    // The row's name decides the label before the tier does: tiers 0 and 1 with a row both stop at
    // frame 1. Without a row the label is the tier plus one, so tier 0 takes "tier_1" at frame 0
    // and tier 2 takes "tier_3" at frame 2. Tier 7 would need "tier_8", which does not exist, and
    // the clip stays at frame 0.
    const struct {
        int tier;
        bool flag;
        bool withRow;
        int frame;
        const char* price;
    } cases[] = {{0, false, true, 1, "120"}, {1, true, true, 1, "90"}, {0, false, false, 0, "120"}, {2, true, false, 2, "90"},
                 {7, false, false, 0, "120"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tier << " " << c.flag << " " << c.withRow);
        std::unique_ptr<TierPreviewCard> made = card(c.tier, c.flag, c.withRow ? row : nullptr);
        MovieClip* clip = made->cardClip();
        ASSERT_NE(clip, nullptr);
        for (const char* hidden : tier_card::kHiddenChildren) {
            EXPECT_FALSE(clip->getChildByName(hidden)->isVisible()) << hidden;
        }
        EXPECT_TRUE(clip->getChildByName(tier_card::kCountChild)->isVisible());
        EXPECT_EQ(fieldText(*clip, tier_card::kCountChild, nullptr, tier_card::kCountField), "x13");
        EXPECT_EQ(clip->findMovieClip(tier_card::kLabelChild)->getCurrentFrame(), c.frame);
        EXPECT_EQ(made->contentRow(), c.withRow ? row : nullptr);
        if (c.withRow) {
            ASSERT_NE(made->previewClip(), nullptr);
            const std::string preview = "preview_" + std::string(row->getName().c_str());
            // The preview is the clip inside the named child and not that child itself.
            EXPECT_EQ(made->previewClip(), clip->findMovieClip(preview.c_str())->findMovieClip(tier_card::kPreviewInner));
            EXPECT_EQ(made->previewClip()->getPlayState(), MovieClip::kPlaying) << "played once";
            // The last of four frames counted from 0. As the range does not loop, the preview
            // plays through once.
            EXPECT_EQ(made->previewClip()->getRangeEnd(), 3);
            EXPECT_FALSE(made->previewClip()->isLoopingRange());
        } else {
            EXPECT_EQ(made->previewClip(), nullptr);
        }
        EXPECT_EQ(fieldText(*clip, tier_card::kPriceHolder, tier_card::kPriceBox, tier_card::kPriceTitleField), "Price");
        MovieClip* price = clip->findMovieClip(tier_card::kPriceHolder)->findMovieClip(tier_card::kPriceBox);
        EXPECT_TRUE(price->findMovieClip(price_tag::kMainAmount)->isVisible());
        EXPECT_FALSE(price->findMovieClip(price_tag::kKind1Amount)->isVisible()) << "the highlights are reset";
        EXPECT_EQ(fieldText(*price, price_tag::kMainAmount, nullptr, price_tag::kText), c.price);
        TextField* footer = clip->findTextField(tier_card::kFooterField);
        ASSERT_NE(footer, nullptr);
        EXPECT_EQ(std::string(footer->getText().c_str()), "Footer");
    }
}

// The count: home model value 76; hidden below 1 or without its localised text.
TEST_F(TierPreviewCardTest, TheCountBadgeHidesBelowOneAndWithoutItsText) {
    // 1 is the lowest count shown, while 0 and negative values hide the whole badge. The text is
    // therefore compared only for the cases that show it.
    const struct {
        int32_t value;
        bool shown;
        const char* text;
    } cases[] = {{4, true, "x4"}, {1, true, "x1"}, {0, false, ""}, {-2, false, ""}};
    for (const auto& c : cases) {
        HomeModel counted;
        counted.addConfigValue(76, c.value);
        setCurrentHomeModel(&counted);
        std::unique_ptr<TierPreviewCard> made = card(0, false, row);
        MovieClip* clip = made->cardClip();
        EXPECT_EQ(clip->getChildByName(tier_card::kCountChild)->isVisible(), c.shown) << c.value;
        if (c.shown) {
            EXPECT_EQ(fieldText(*clip, tier_card::kCountChild, nullptr, tier_card::kCountField), c.text);
        }
        setCurrentHomeModel(&model); // the case's model goes with the case
    }
    // The value used next is 4, which was shown above, so only the missing text can hide the badge
    // now.
    texts->texts.erase(tier_card::kCountKey);
    HomeModel counted;
    counted.addConfigValue(76, 4);
    setCurrentHomeModel(&counted);
    std::unique_ptr<TierPreviewCard> untitled = card(0, false, row);
    EXPECT_FALSE(untitled->cardClip()->getChildByName(tier_card::kCountChild)->isVisible());
    setCurrentHomeModel(&model);
}

// A source of preview values that records what the card registers and can tell a value's change.
struct TierPreviewWatches {
    TierPreviewSource::Values values{};
    std::vector<const GameData*> watched;
    std::vector<std::function<void()>> notify;
    std::vector<int> unwatched;
    // The three callbacks keep a pointer to this object, so it must stay where it is and outlive
    // the card, which still calls unwatch while being destroyed.
    TierPreviewSource source() {
        TierPreviewSource made;
        made.values = [this](const GameData&) { return values; };
        made.watch = [this](const GameData* value, std::function<void()> changed) {
            watched.push_back(value);
            notify.push_back(std::move(changed));
            // The handle is the number of registrations so far plus 100, so the first is 101. That
            // keeps it apart from an index, and a card that gave back positions would be noticed.
            return static_cast<int>(watched.size()) + 100;
        };
        made.unwatch = [this](int handle) { unwatched.push_back(handle); };
        return made;
    }
};

// The row's three preview values: the first is shown, its model standing unlit as a kind-9 view in the
// preview's model area; the card registers for each value's changes (a change of the shown value shows
// it again, another's does nothing) and gives the registrations back when it goes. No values: no model.
TEST_F(TierPreviewCardTest, ThePreviewShowsTheFirstOfTheRowsValuesInItsModelAreaAndWatchesThem) {
    const DataTable* items = DataTables::getTable(29);
    ASSERT_GE(items->rowCount(), 3);
    // Empty places are not watched: with 2, -1, 1 the second registration belongs to the third
    // value. With -1, 0, -1 the middle value is watched but no model appears, because the first
    // place alone decides what is shown.
    const struct {
        std::array<int, 3> rows; // -1: no value
        size_t watched;
        bool model;
    } cases[] = {{{0, 1, 2}, 3u, true}, {{2, -1, 1}, 2u, true}, {{-1, 0, -1}, 1u, false}, {{-1, -1, -1}, 0u, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows[0] << "," << c.rows[1] << "," << c.rows[2]);
        TierPreviewWatches watches;
        for (size_t i = 0; i < 3; ++i) {
            watches.values[i] = c.rows[i] >= 0 ? items->rowAt(c.rows[i]) : nullptr;
        }
        std::unique_ptr<TierPreviewCard> made = card(0, false, row, watches.source());
        EXPECT_EQ(made->previewValues(), watches.values);
        EXPECT_EQ(made->shownPreviewValue(), watches.values[0]);
        ASSERT_EQ(watches.watched.size(), c.watched);
        std::vector<const GameData*> expected;
        for (const GameData* value : watches.values) {
            if (value != nullptr) {
                expected.push_back(value);
            }
        }
        EXPECT_EQ(watches.watched, expected);
        const std::string previewName = "preview_" + std::string(row->getName().c_str());
        MovieClip* area = made->cardClip()->findMovieClip(previewName.c_str())->findMovieClip(tier_card::kPreviewModelArea);
        ASSERT_NE(area, nullptr);
        DisplayObject* place = area->getChildByName("model_area_place");
        ASSERT_NE(place, nullptr);
        ModelViewportDisplay* model = made->previewModel();
        ASSERT_EQ(model != nullptr, c.model);
        if (c.model) {
            EXPECT_EQ(model->getParent(), area);
            EXPECT_FALSE(place->isVisible()) << "the placeholder gives way";
            // The placeholder covers 0 to 40 across and 0 to 60 down, so its centre is at 20, 30.
            EXPECT_FLOAT_EQ(model->getX(), 20.0f);
            EXPECT_FLOAT_EQ(model->getY(), 30.0f);
            ASSERT_NE(model->firstModel(), nullptr);
            EXPECT_EQ(model->firstModel()->scaleKind, tier_card::kPreviewModelKind);
            EXPECT_EQ(model->firstModel()->colour.multiplyRed, 255) << "unlit: no colour";
            // The shown value changes: its model is shown again at the placeholder, which has moved.
            place->setPosition(100.0f, 0.0f);
            watches.notify[0]();
            ASSERT_NE(made->previewModel(), nullptr);
            EXPECT_EQ(made->previewModel()->getParent(), area);
            // The placeholder moved by 100 and its centre lies 20 further in, which gives 120. The
            // place is worked out again on each showing and not kept from the first.
            EXPECT_FLOAT_EQ(made->previewModel()->getX(), 120.0f);
            // The new view goes directly above the placeholder, so it keeps its depth among the
            // area's children.
            EXPECT_EQ(area->getChildIndex(made->previewModel()), area->getChildIndex(place) + 1);
            EXPECT_EQ(area->getNumChildren(), 2) << "the former view is gone";
            // Another value's change leaves the shown one's view as it is.
            ModelViewportDisplay* shown = made->previewModel();
            // The placeholder goes back first, so a view that was wrongly made again would stand
            // at 20. The position is needed beside the pointer, since a new view could be given
            // the old one's address.
            place->setPosition(0.0f, 0.0f);
            if (watches.notify.size() > 1) {
                watches.notify[1]();
            }
            EXPECT_EQ(made->previewModel(), shown);
            EXPECT_FLOAT_EQ(shown->getX(), 120.0f);
        }
        // The registrations are given back when the card is destroyed, so the card has to go
        // before the handles are compared. They are expected in the order in which they were made.
        made.reset();
        std::vector<int> handles;
        for (size_t i = 0; i < c.watched; ++i) {
            handles.push_back(static_cast<int>(i) + 101);
        }
        EXPECT_EQ(watches.unwatched, handles) << "every registration is given back";
    }
}

// Only the inner clip of the preview child previews: without it there is no preview clip, while the
// model area still shows the first value.
TEST_F(TierPreviewCardTest, APreviewChildWithoutItsInnerClipIsNotThePreview) {
    TierPreviewWatches watches;
    // Only the first value is set, which is enough for a model because it is the one shown.
    watches.values = {DataTables::getTable(29)->rowAt(1), nullptr, nullptr};
    std::unique_ptr<TierPreviewCard> made = card(0, false, row, watches.source(), "tier_card_flat");
    EXPECT_EQ(made->previewClip(), nullptr);
    const std::string previewName = "preview_" + std::string(row->getName().c_str());
    // The named preview child does exist in this export, so the null preview clip above comes from
    // its missing inner clip alone.
    ASSERT_NE(made->cardClip()->findMovieClip(previewName.c_str()), nullptr);
    EXPECT_NE(made->previewModel(), nullptr);
}

} // namespace
} // namespace ql
