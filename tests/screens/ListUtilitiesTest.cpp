// The list screens' small operations: range rows from a server data block, the ranked column, the text
// builders, the labelled page button, the clip lookup and the availability marker.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "HomePressFixture.h"
#include "ModelPopupsFixture.h"
#include "TablesTestSupport.h"
#include "UiTestTexts.h"
#include "app/ClientSession.h"
#include "app/GroupEntryLists.h"
#include "app/HomeMode.h"
#include "app/LoadingState.h"
#include "app/ModeManager.h"
#include "core/LocalizedText.h"
#include "data/KeychainFlags.h"
#include "net/CatalogueMessage.h"
#include "net/CommandMessages.h"
#include "net/FieldTable.h"
#include "net/ServerConnection.h"
#include "port/keychain/MemoryKeychain.h"
#include "net/MessageManager.h"
#include "screens/cards/ListUtilities.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ClipInit.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ql {
namespace {

namespace lu = list_utilities;

std::string textOf(const MovieClip& clip, const char* name) {
    const TextField* field = clip.findTextField(name);
    return field != nullptr ? std::string(field->getText().c_str()) : std::string("<none>");
}

// A child that is missing and one that is hidden both give false, so only a true result proves
// that the child is there.
bool shown(const MovieClip& clip, const char* name) {
    const DisplayObject* child = clip.getChildByName(name);
    return child != nullptr && child->isVisible();
}

// Each test runs with its own message manager as the global one, so the blocks it delivers are the
// ones in the fixture's manager. The rows vector owns the clips and the list holds plain pointers
// to them. As the list is declared after the vector it is destroyed first, and so never outlives
// the clips it points to.
class RangeRowsTest : public HomePressFixture {
protected:
    void SetUp() override {
        HomePressFixture::SetUp();
        // Saved after the base set-up, so what comes back later is the manager that the base
        // fixture had in place. The tear-down mirrors this order: the old manager returns before
        // the base fixture is taken down.
        previous_ = MessageManager::global();
        MessageManager::setGlobal(&messages_);
    }
    void TearDown() override {
        MessageManager::setGlobal(previous_);
        HomePressFixture::TearDown();
    }
    // The block as the server's answer to a request by id: one option per (from, to, value).
    void giveBlock(int32_t id, const std::vector<std::array<int32_t, 3>>& ranges) {
        messages_.requestById(id, false);
        std::unique_ptr<Message24123, MessageDeleter> reply(new Message24123(id));
        for (const auto& range : ranges) {
            auto option = std::make_unique<RewardOption>();
            option->a = range[0];
            option->b = range[1];
            option->c = range[2];
            reply->options.push_back(std::move(option));
        }
        // A failed assertion here leaves only this helper, not the test that called it. The test
        // would go on without the block and fail again at its row counts.
        ASSERT_TRUE(messages_.onRequestReply(reply));
    }

    MessageManager messages_;
    MessageManager* previous_ = nullptr;
    std::vector<std::unique_ptr<MovieClip>> rows_;
    ListLayout list_{std::make_unique<ScrollView>(400.0f, 300.0f), ListLayout::kVertical};
};

TEST_F(RangeRowsTest, EachRangeWithAValueIsARowAndTheLastOneHoldingTheReferenceIsHighlighted) {
    test::ScopedTestTexts texts;
    texts.set(lu::kRangeTemplateKey, "<FROM> to <TO>");
    // The third range also holds the reference 9, but its value of 0 keeps it from becoming a row.
    // A range whose ends are equal prints one number, and an end of -1 means no upper limit and
    // prints as "+".
    giveBlock(7, {{1, 1, 5}, {2, 10, 1200}, {5, 20, 0}, {8, -1, 3}, {11, 15, 2}});
    MovieClip* lit = addRangeRows({rows_, list_}, 7, 9);
    ASSERT_EQ(rows_.size(), 4u); // the range without a value has no row
    EXPECT_EQ(list_.items().size(), 4u);
    // Both matching rows are highlighted, while the returned pointer names just the last of them.
    EXPECT_EQ(lit, rows_[2].get()) << "9 lies in 2..10 and in 8 on: the later row wins";
    const struct Row {
        const char* range;
        const char* value;
        bool highlight;
        bool odd;
        bool even;
    } expected[] = {
        {"1", "x5", false, false, true},
        {"2 to 10", "x1200", true, false, false},
        {"8 to +", "x3", true, false, false},
        {"11 to 15", "x2", false, true, false},
    };
    // The striping counts the rows made, not the ranges received: 11 to 15 is range 4 but row 3,
    // so it takes the odd background. A highlighted row shows neither background, yet it still
    // uses up its place in the count.
    for (size_t i = 0; i < rows_.size(); ++i) {
        SCOPED_TRACE(i);
        const MovieClip& row = *rows_[i];
        EXPECT_EQ(textOf(row, lu::kRangeText), expected[i].range);
        EXPECT_EQ(textOf(row, lu::kValueText), expected[i].value);
        EXPECT_EQ(shown(row, lu::kHighlight), expected[i].highlight);
        EXPECT_EQ(shown(row, lu::kOddBackground), expected[i].odd);
        EXPECT_EQ(shown(row, lu::kEvenBackground), expected[i].even);
        EXPECT_EQ(list_.items()[i], &row);
    }
}

TEST_F(RangeRowsTest, TheOpenEndTakesEveryLaterValueAndAMissingOrEmptyBlockAddsNothing) {
    // The lower end is inclusive: with a start of 100, the reference 99 leaves the row unlit and
    // 100 lights it. Block 4 was answered with no options and block 9 was never delivered; both
    // end with no rows and a null result.
    giveBlock(3, {{100, -1, 1}});
    giveBlock(4, {});
    const struct Case {
        int32_t block;
        int32_t reference;
        bool lit;
        size_t rows;
    } cases[] = {{3, 99, false, 1}, {3, 100, true, 1}, {3, 2'000'000'000, true, 1}, {4, 5, false, 0}, {9, 5, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "block " << c.block << " reference " << c.reference);
        // The list lets go of its plain pointers while the clips still exist; clearing the vector
        // first would leave it holding destroyed rows.
        list_.removeAll();
        rows_.clear();
        MovieClip* lit = addRangeRows({rows_, list_}, c.block, c.reference);
        EXPECT_EQ(rows_.size(), c.rows);
        EXPECT_EQ(lit != nullptr, c.lit);
    }
}

TEST_F(RangeRowsTest, Block2TakesTheWideRow) {
    // The two blocks have the same single range, so their id is the sole difference that can
    // explain the widths. The reference 0 lies outside 1 to 5, so no highlight plays a part
    // either.
    giveBlock(2, {{1, 5, 1}});
    giveBlock(5, {{1, 5, 1}});
    addRangeRows({rows_, list_}, 2, 0);
    // The second call adds to the same vector without clearing it, which is why row 0 comes from
    // block 2 and row 1 from block 5. A caller that wants fresh rows has to empty both containers
    // itself.
    addRangeRows({rows_, list_}, 5, 0);
    ASSERT_EQ(rows_.size(), 2u);
    EXPECT_GT(rows_[0]->getWidth(), rows_[1]->getWidth());
}

// Clips of three heights (10, 20, 30), each its own export.
std::unique_ptr<MovieClip> blockClip(int height) {
    static const char kFile[] = "builtin/ranked_items_test.qc";
    // Built once, on the first call, and shared by each later call.
    static const std::shared_ptr<ClipFile> file = [] {
        ClipFileWriter w;
        // The pass with i = 1 writes shape 2, 40 wide and 20 high, places it in timeline 11 and
        // exports that as "h20". A height other than 10, 20 or 30 therefore has no export here.
        for (int i = 0; i < 3; ++i) {
            w.addShape(static_cast<uint16_t>(1 + i), {{0.0f, 0.0f, 40.0f, static_cast<float>(10 * (i + 1)), 90, 90, 90, 255}});
            w.addTimeline(static_cast<uint16_t>(10 + i), {{static_cast<uint16_t>(1 + i), String()}});
            w.addExport(String::format("h%d", 10 * (i + 1)), static_cast<uint16_t>(10 + i));
        }
        const std::vector<uint8_t> bytes = w.write();
        return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(kFile)));
    }();
    registerBuiltInClipFile(String(kFile), file);
    return loadClipInitNamed(String(kFile), String::format("h%d", height));
}

// Counts the calls of the hook, so that the test can tell one call for the whole arrangement from
// one for each item.
class CountingRankedList : public RankedListView {
public:
    using RankedListView::RankedListView;
    void afterArrange() override { ++arranged; }
    int arranged = 0;
};

TEST(ArrangeRankedItemsTest, TheColumnFollowsTheDisplayRanksAndTheChildOrderTheDepthRanks) {
    ScrollView view(200.0f, 400.0f);
    Sprite stray;
    view.addContent(&stray); // cleared by the arrangement
    std::vector<std::unique_ptr<MovieClip>> clips;
    for (int height : {10, 20, 30, 10}) {
        clips.push_back(blockClip(height));
    }
    CountingRankedList list(&view);
    // (display rank, depth rank): the first and the last share display rank 2 and keep their order.
    const int32_t ranks[4][2] = {{2, 1}, {1, 3}, {3, 0}, {2, 1}};
    // The offsets start at 0, so the values checked later can come only from the arrangement.
    // Items 0 and 3 are equal in both ranks, which puts the keeping of their order to the test in
    // the column and in the depth order alike.
    for (size_t i = 0; i < clips.size(); ++i) {
        list.items().push_back(RankedItem{clips[i].get(), ranks[i][0], ranks[i][1], 0.0f, 0.0f});
    }
    arrangeRankedItems(list);

    EXPECT_EQ(stray.getParent(), nullptr);
    // Display order: item 1 (20), item 0 (10), item 3 (10), item 2 (30).
    const float ys[4] = {20.0f + 5.0f, 10.0f, 40.0f + 15.0f, 30.0f + 5.0f};
    // Depth order: item 2 (30), item 0 (10), item 3 (10), item 1 (20).
    const float offsets[4] = {35.0f, 60.0f, 15.0f, 45.0f};
    // A position is the heights of the items before it plus half its own, so it marks the item's
    // centre. In display order item 2 follows 20 + 10 + 10 and lands at 40 + 15 = 55. The target
    // offset uses the same sum over the depth order: item 1 comes last, after 30 + 10 + 10, at 50
    // + 10 = 60. It is only stored; the clip itself stays at its display position, and x is half
    // the view's width of 200.
    for (size_t i = 0; i < clips.size(); ++i) {
        SCOPED_TRACE(i);
        const RankedItem& item = list.items()[i];
        EXPECT_FLOAT_EQ(item.rememberedY, ys[i]);
        EXPECT_FLOAT_EQ(clips[i]->getX(), 100.0f);
        EXPECT_FLOAT_EQ(clips[i]->getY(), ys[i]);
        EXPECT_FLOAT_EQ(item.targetOffset, offsets[i]);
    }
    // Reverse depth order from child 0: item 1, item 3, item 0, item 2.
    Sprite& content = view.content();
    // The highest depth rank becomes child 0 and the lowest the last child. The equal items 0 and
    // 3 keep their order in the depth order, so the reversal puts item 3 before item 0 here.
    ASSERT_EQ(content.getNumChildren(), 4);
    EXPECT_EQ(content.getChildAt(0), clips[1].get());
    EXPECT_EQ(content.getChildAt(1), clips[3].get());
    EXPECT_EQ(content.getChildAt(2), clips[0].get());
    EXPECT_EQ(content.getChildAt(3), clips[2].get());
    EXPECT_EQ(list.arranged, 1);
    // The clips are destroyed before the view, which was declared first, so they are taken out of
    // it while they are still alive.
    view.clearContent();
}

TEST(ListTextsTest, TheStatLineNamesTheKeyAndShowsItsValueOrItsChoice) {
    test::ScopedTestTexts texts;
    texts.set(lu::kStatLineKey, "<NAME>: <VALUE>");
    texts.set("TID_STAT_NAME_3", "Speed");
    texts.set("TID_STAT_NAME_9", "Style");
    texts.set("TID_STAT_NAME_12", "Side");
    texts.set("TID_STAT_CHOICE_0", "Calm");
    texts.set("TID_STAT_CHOICE_4", "Wild");
    // Key 3 shows its number as it is, while keys 9 and 12 show a choice text picked by the value
    // less one: 1 gives choice 0, and 5 gives choice 4. Key 4 has a value but no name text, so its
    // line stays empty.
    const std::map<int32_t, int32_t> stats = {{3, 42}, {9, 1}, {12, 5}, {4, 7}, {16, 0}};
    const struct Case {
        int32_t key;
        const std::map<int32_t, int32_t>* stats;
        const char* line;
    } cases[] = {
        {3, &stats, "Speed: 42"},
        {9, &stats, "Style: Calm"}, // the choice of value - 1
        {12, &stats, "Side: Wild"},
        {4, &stats, ""},  // no name text
        {16, &stats, ""}, // no name text and a value of 0
        {0, &stats, ""},
        {-3, &stats, ""},
        {3, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(std::string(formatStatLine(c.stats, c.key).c_str()), c.line);
    }
    // With a name text in place, the missing value alone must empty the line.
    texts.set("TID_STAT_NAME_5", "Reach");
    EXPECT_EQ(std::string(formatStatLine(&stats, 5).c_str()), "") << "a key missing from the map has the value 0";
}

TEST(ListTextsTest, UnderTheShowKeysSwitchAStatWithANameTextStillHasItsLine) {
    test::ScopedTestTexts texts;
    texts.set(lu::kStatLineKey, "<NAME>: <VALUE>");
    texts.set("TID_STAT_NAME_3", "Speed");
    const std::map<int32_t, int32_t> stats = {{3, 42}, {4, 7}};
    // The switch is global, so both lines are copied into plain strings and it is turned off again
    // before anything is compared. With it on, a missing name text must still count as missing and
    // not be taken for its own key.
    setShowTextKeys(true);
    // The screens show keys: the line is its template's key, and a stat without a name text has none.
    const std::string withName(formatStatLine(&stats, 3).c_str());
    const std::string withoutName(formatStatLine(&stats, 4).c_str());
    setShowTextKeys(false);
    EXPECT_EQ(withName, lu::kStatLineKey);
    EXPECT_EQ(withoutName, "");
    EXPECT_EQ(std::string(formatStatLine(&stats, 3).c_str()), "Speed: 42");
}

TEST(ListTextsTest, SignedNumbersPairsAndContainment) {
    const struct Case {
        int32_t value;
        // Zero takes a plus sign. The smallest value has no positive counterpart in 32 bits, so it
        // shows that the text is not made by negating the number.
        const char* text;
    } numbers[] = {{-12, "-12"}, {0, "+0"}, {7, "+7"}, {INT32_MIN, "-2147483648"}};
    for (const Case& c : numbers) {
        EXPECT_EQ(std::string(formatSignedNumber(c.value).c_str()), c.text);
    }

    const auto pair = makeTextPair("key", String("value"));
    EXPECT_EQ(std::string(pair.first.c_str()), "key");
    EXPECT_EQ(std::string(pair.second.c_str()), "value");

    struct Item {
        int id;
        int other;
    };
    // Items are compared by this id alone; the other member differs in the first case below, and
    // the lists still match.
    const auto idOf = [](const Item& item) { return item.id; };
    // The first list is the one that must be found in the second. Extra items in the second do no
    // harm, an empty first list is contained in anything, and {1, 2} fails against {2} because 1
    // is missing.
    const std::vector<Item> items = {{1, 0}, {2, 0}};
    const struct Containment {
        std::vector<Item> items;
        std::vector<Item> newList;
        bool all;
    } sets[] = {
        {items, {{2, 9}, {1, 8}, {3, 7}}, true},
        {items, {{2, 0}}, false},
        {{}, {}, true},
        {{}, {{1, 0}}, true},
        {items, {}, false},
    };
    for (const Containment& c : sets) {
        EXPECT_EQ(containsAllItems(c.items, c.newList, idOf), c.all);
    }
}

// A parent with a labelled button place, a plain clip and a clip holding a named clip.
std::unique_ptr<MovieClip> partsClip() {
    static const char kFile[] = "builtin/list_parts_test.qc";
    static const std::shared_ptr<ClipFile> file = [] {
        ClipFileWriter w;
        w.addShape(1, {{0, 0, 40, 20, 90, 90, 90, 255}});
        w.addTextField(2, String(), {0, 0, 100, 20});
        // Timeline 10 joins the shape with a text field named "label" and serves as the button's
        // place. Timeline 12 is the parent: it holds that place, timeline 11 under the name
        // "marked", and the bare shape under the name the availability marker looks for.
        w.addTimeline(10, {{1, String()}, {2, String("label")}});
        w.addTimeline(11, {{1, String("face")}});
        w.addTimeline(12, {{10, String("profile_btn")}, {11, String("marked")}, {1, String(lu::kAvailabilityChild)}});
        w.addExport("parts", 12);
        w.addExport("plain", 11);
        const std::vector<uint8_t> bytes = w.write();
        return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(kFile)));
    }();
    registerBuiltInClipFile(String(kFile), file);
    return loadClipInitNamed(String(kFile), String("parts"));
}

class PageListener : public IButtonListener {
public:
    // Returns a reference, so the text has to live in a member; a temporary would be gone before
    // the caller could read it.
    const String& listenerText() const override { return name_; }
    void onButtonPressed(Button&) override {}

private:
    String name_{"page"};
};

TEST(ListPartsTest, ALabelledPageButtonListensToThePageAndAMissingChildIsReported) {
    test::ScopedTestTexts texts;
    texts.set("TID_PROFILE_OPEN", "Open");
    PageListener page;
    std::unique_ptr<MovieClip> parent = partsClip();
    GameButton* button = createLabelledPageButton(&page, *parent, "profile_btn", "TID_PROFILE_OPEN");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getListener(), &page);
    EXPECT_EQ(std::string(button->caption().c_str()), "Open");
    // The name now leads to the button itself, so later lookups by name reach the button and not
    // the clip that marked its place.
    EXPECT_EQ(parent->getChildByName("profile_btn"), button);

    // Created after the successful call, so the single error counted belongs to the missing child.
    test::ErrorCounter errors;
    EXPECT_EQ(createLabelledPageButton(&page, *parent, "no_such_btn", "TID_PROFILE_OPEN"), nullptr);
    EXPECT_EQ(errors.count(), 1);
}

TEST(ListPartsTest, TheFirstClipWithTheNamedChildAnswersIt) {
    std::unique_ptr<MovieClip> first = partsClip();
    std::unique_ptr<MovieClip> second = partsClip();
    MovieClip* marked = first->findMovieClip("marked");
    ASSERT_NE(marked, nullptr);
    // A null entry is passed over. Both clips have a child of this name, each its own instance, so
    // comparing pointers shows which clip answered.
    EXPECT_EQ(findClipInList({nullptr, first.get(), second.get()}, "marked"), marked);
    EXPECT_EQ(findClipInList({second.get(), first.get()}, "marked"), second->findMovieClip("marked"));
    EXPECT_EQ(findClipInList({first.get()}, "nothing"), nullptr);
    EXPECT_EQ(findClipInList({}, "marked"), nullptr);
}

TEST(ListPartsTest, TheAvailabilityShowsOnTheMarkerAndTheClipByTheFlagWithoutAHome) {
    std::unique_ptr<MovieClip> clip = partsClip();
    Sprite marker;
    for (bool flag : {false, true}) {
        setAvailabilityVisible(&marker, clip.get(), flag);
        EXPECT_EQ(marker.isVisible(), flag);
        EXPECT_EQ(shown(*clip, lu::kAvailabilityChild), flag);
    }
    // Both targets may be null; the call then has nothing to show or hide and must simply return.
    setAvailabilityVisible(nullptr, nullptr, true);
}

// A running home (the mode manager's) whose configuration value 15 is `value` (0: absent).
class AvailabilityTest : public test::ModelPopupsFixture {
protected:
    void TearDown() override {
        // The second test covers a saved manager that was null: the current manager is then still
        // this fixture's and has to be replaced. The popups are closed while the home's manager is
        // still in place, and the global pointer must leave it before this member is destroyed.
        if (saved_ != nullptr || getModeManager() == &modes_) {
            popups->closeAll();
            popups->update(0.016f);
            setModeManager(saved_);
        }
        ModelPopupsFixture::TearDown();
    }
    HomeMode* runHome(int32_t value) {
        // The previous manager is saved on the first call only. A second call would otherwise save
        // this fixture's own manager over it, and the tear-down would put back a pointer to a
        // member about to be destroyed.
        if (getModeManager() != &modes_) {
            saved_ = getModeManager();
            setModeManager(&modes_);
        }
        test::ReadyHome::deliverHomeData(session_, [value](HomeSettings& settings, HomeModel&) {
            if (value != 0) {
                settings.addConfigValue(15, value);
            }
        });
        return test::ReadyHome::runHome(session_, modes_);
    }

    ModeManager modes_;
    ModeManager* saved_ = nullptr;
    ClientSession session_{ConnectionSettings{}, ClientVersion{}};
};

TEST_F(AvailabilityTest, ConfigurationValue15HidesTheMarkerAndTheClipWhateverTheFlag) {
    const struct Case {
        int32_t value;
        bool flag;
        bool visible;
    } cases[] = {
        {0, true, true}, {0, false, false}, {1, true, false}, {1, false, false}, {7, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value << " flag " << c.flag);
        ASSERT_NE(runHome(c.value), nullptr);
        // Confirms the premise before the marker is checked: 1 and 7 both count as set, so the
        // size of the value does not matter.
        ASSERT_EQ(isHomeConfigValue15Set(), c.value != 0);
        std::unique_ptr<MovieClip> clip = partsClip();
        Sprite marker;
        // Starts the marker opposite to the expected result, so a call that changed nothing would
        // fail the check.
        marker.setVisible(!c.visible);
        setAvailabilityVisible(&marker, clip.get(), c.flag);
        EXPECT_EQ(marker.isVisible(), c.visible);
        EXPECT_EQ(shown(*clip, lu::kAvailabilityChild), c.visible);
    }
}

// A group list of values per row as the connection hands it over (encoded, then decoded); `withList`
// false: received without its entries.
MessagePtr valuesList(bool withList, const std::vector<std::pair<int32_t, int32_t>>& keyed) {
    auto built = makeCatalogueMessage(group_entries::kRowValuesType);
    // Keeps a list that is absent apart from one that is present with no entries; the cases below
    // expect different handling of the two.
    built->fields().at("entries").present = withList;
    for (const auto& [key, value] : keyed) {
        FieldRecord& entry = built->fields().append("entries");
        entry.setNumber("key", key);
        entry.setNumber("value", value);
    }
    built->encode();
    auto received = makeCatalogueMessage(group_entries::kRowValuesType);
    received->setBody(built->stream().getData(), built->stream().getLength());
    // An EXPECT is used because a fatal assertion cannot stand in a function that returns a value.
    EXPECT_TRUE(received->decode());
    return MessagePtr(received.release());
}

TEST(ListMessageTest, AListOfValuesRebuildsFromItsEntriesAndOtherMessagesAreNotTaken) {
    const struct Case {
        const char* name;
        MessagePtr message;
        bool taken;
        int rebuilds;
        std::vector<std::pair<int32_t, int32_t>> entries;
    } cases[] = {
        {"a list", valuesList(true, {{2, 70}, {9, 5}}), true, 1, {{2, 70}, {9, 5}}},
        {"an empty list", valuesList(true, {}), true, 1, {}},
        {"no list", valuesList(false, {}), true, 0, {}},
        {"another type", MessagePtr(makeCatalogueMessage(group_entries::kNamedRecordsType).release()), false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int rebuilds = 0;
        std::vector<std::pair<int32_t, int32_t>> seen;
        // Being taken and being rebuilt are separate results. An empty list is rebuilt once with
        // no entries, which lets the receiver clear what it showed, while a message without its
        // list is taken and leaves the receiver alone.
        const bool taken = applyListMessage(*c.message, [&](const std::vector<FieldRecord>& entries) {
            ++rebuilds;
            for (const FieldRecord& entry : entries) {
                seen.emplace_back(static_cast<int32_t>(entry.number("key")), static_cast<int32_t>(entry.number("value")));
            }
        });
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(rebuilds, c.rebuilds);
        EXPECT_EQ(seen, c.entries);
    }
    MessagePtr list = valuesList(true, {{1, 1}});
    EXPECT_TRUE(applyListMessage(*list, nullptr)) << "no rebuild given: taken all the same";
}

TEST(StoredIntTest, TheValueGoesUnderThePrefixAndTheEnvironmentOfTheSlotInUse) {
    MemoryKeychain store;
    setKeychain(&store);
    // Without a loading state there is no slot to name the entry after, so the call reports false.
    EXPECT_FALSE(storeIntInKeychain(5, nullptr));
    for (int slot : {1, 2}) {
        LoadingState loading(ConnectionSettings{}, ClientVersion{}, slot);
        const String key = String(lu::kStoredIntKeyPrefix) + String(LoadingState::getEnvironmentName(slot));
        // On the second pass this also proves that the two slots use different keys, since slot
        // 1's entry is already in the store.
        EXPECT_FALSE(keychainEntryExists(key));
        EXPECT_TRUE(storeIntInKeychain(-17 * slot, &loading));
        // The number is kept as decimal text with its sign: "-17" for slot 1 and "-34" for slot 2.
        EXPECT_EQ(std::string(readKeychainEntry(key).c_str()), std::to_string(-17 * slot));
    }
    // The store is a local object, so the global pointer is cleared before it goes out of scope.
    setKeychain(nullptr);
}

} // namespace
} // namespace ql
