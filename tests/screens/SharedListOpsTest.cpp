// The shared list operations: the countdown row, child replacement, part-clip text lookups, indexed keys,
// the level list's highest level, the list page's busy test, the profile level, the ranking request code
// the environment's keychain number, the numbered slots of a value owner, a model node's rotation, the
// usable-row test, the level card lookup, the table-23 link of a team member, the art row's texts and the
// row index of a type-5 reward entry.
#include "screens/cards/SharedListOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "HomePressFixture.h"
#include "LogCapture.h"
#include "MemoryTexts.h"
#include "app/LoadingState.h"
#include "app/SystemAlerts.h"
#include "core/Array.h"
#include "core/Time.h"
#include "data/DataTables.h"
#include "data/KeychainFlags.h"
#include "data/RewardEntry.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table52Data.h"
#include "data/rows/Table69Data.h"
#include "home/RewardLists.h"
#include "home/Table52Variants.h"
#include "home/TeamRoomState.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "net/MessageManager.h"
#include "port/keychain/Keychain.h"
#include "port/keychain/MemoryKeychain.h"
#include "scene3d/ModelHolder.h"
#include "screens/cards/CardListGlue.h"
#include "screens/cards/Table64Card.h"
#include "screens/cards/Table64TrackPopup.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/ScrollView.h"
#include "ui/DisplayObject.h"
#include "ui/TextField.h"

namespace ql {
namespace {
namespace shared_list_ops_test {

namespace l = list_ops;

// A row with the countdown field ("row"), one without ("bare_row"), the target with its countdown child
// ("target"), and a clip of three parts (two with a "label" field, the second part holding "value" too)
// with "value" and "own" of its own ("parts").
std::shared_ptr<ClipFile> sampleClips() {
    ClipFileWriter w;
    w.addTextField(1, String(), {0, 0, 200, 20});
    w.addShape(2, {{0, 0, 10, 10, 200, 200, 200, 255}});
    w.addTimeline(3, {{1, String(l::kCountdownField)}});
    w.addExport(String("row"), 3);
    w.addTimeline(4, {{2, "face"}});
    w.addExport(String("bare_row"), 4);
    w.addTimeline(5, {{2, String(l::kCountdownChild)}, {2, "face"}});
    w.addExport(String("target"), 5);
    w.addTimeline(6, {{1, "label"}});
    w.addTimeline(7, {{1, "label"}, {1, "value"}});
    w.addTimeline(8, {{6, "part_0"}, {7, "part_1"}, {4, "part_2"}, {1, "value"}, {1, "own"}});
    w.addExport(String("parts"), 8);
    // "slots": slot_1 and slot_2, each with the value and text fields and an icon of frames labelled
    // tier_1 and tier_2 holding the badge's level_text field.
    std::vector<ClipFileFrame> badgeFrames(2);
    badgeFrames[0].label = String("tier_1");
    badgeFrames[1].label = String("tier_2");
    w.addTimelineFrames(9, {{1, "level_text"}}, badgeFrames);
    w.addTimeline(10, {{1, card_glue::kSlotValueField}, {1, card_glue::kSlotTextField}, {9, l::kSlotIconChild}});
    w.addTimeline(11, {{10, "slot_1"}, {10, "slot_2"}});
    w.addExport(String("slots"), 11);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String("list_ops.qc")));
}

class SharedListOpsTest : public HomePressFixture {
protected:
    void SetUp() override {
        HomePressFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        withEntries({l::kCountdownEntryId, l::kOwnLevelEntryId, l::kBoardLevelEntryId});
        clips = sampleClips();
        ASSERT_NE(clips, nullptr);
    }
    // A home whose model holds these profile entries only.
    void withEntries(std::vector<int32_t> ids) {
        home.reset();
        home = std::make_unique<ReadyHome>([ids](HomeSettings&, HomeModel& model) {
            for (int32_t id : ids) {
                model.addProfileEntry(std::make_unique<ProfileEntry>(id));
            }
        });
        ASSERT_TRUE(home->mode->isReady());
    }
    std::unique_ptr<MovieClip> make(const char* exportName) { return clips->instantiateExport(exportName); }

    std::shared_ptr<ClipFile> clips;
};

TEST_F(SharedListOpsTest, TheCountdownRowShowsTheEntrysTimeLeftWhileFieldAndEntryExist) {
    MessageManager* previous = MessageManager::global();
    MessageManager::setGlobal(nullptr); // no home data time stamp: nothing has elapsed
    struct Case {
        const char* row;
        bool entry;
        int32_t secondsLeft;
        const char* shown; // null: the field keeps its text
        bool childVisible;
    };
    const std::string in600 = std::string("Ends in ") + formatTimeSpan(600, 1, 0).c_str();
    const std::string in0 = std::string("Ends in ") + formatTimeSpan(0, 1, 0).c_str();
    const Case cases[] = {
        {"row", true, 600, in600.c_str(), true},
        {"row", true, -30, in0.c_str(), true}, // never below zero
        {"bare_row", true, 600, nullptr, false},
        {"row", false, 600, nullptr, false}, // last: the home then has no entry 7
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << " entry " << c.entry << " " << c.secondsLeft);
        if (c.entry) {
            ProfileEntry* entry = findProfileEntryById(l::kCountdownEntryId);
            ASSERT_NE(entry, nullptr);
            entry->countA = c.secondsLeft;
        }
        if (!c.entry) {
            // The new home brings its own message manager (the old one goes with the old home): take that one
            // as the one to put back, and keep the case without a time stamp.
            MessageManager::setGlobal(previous);
            withEntries({});
            previous = MessageManager::global();
            MessageManager::setGlobal(nullptr);
        }
        auto row = make(c.row);
        auto target = make("target");
        ASSERT_NE(row, nullptr);
        ASSERT_NE(target, nullptr);
        target->getChildByName(l::kCountdownChild)->setVisible(!c.childVisible);
        fillCountdownRow(*row, target.get());
        if (TextField* field = row->findTextField(l::kCountdownField)) {
            EXPECT_EQ(std::string(field->getText().c_str()), c.shown != nullptr ? c.shown : "");
        }
        EXPECT_EQ(target->getChildByName(l::kCountdownChild)->isVisible(), c.childVisible);
        fillCountdownRow(*row, nullptr); // no target: only the field
    }
    MessageManager::setGlobal(previous);
}

// With a message manager the countdown takes off the whole seconds since its reference time (its first
// home time stamp): part seconds do not count, a stamp not made yet or in the future takes off nothing, and
// the time left never falls below 0.
TEST_F(SharedListOpsTest, TheCountdownTakesOffTheWholeSecondsSinceTheReferenceTime) {
    static int64_t host = 0;
    constexpr int64_t kSecond = 1000000000;
    setTickClockSources([] { return host; }, [] { return int64_t{0}; });
    host = int64_t{5000} * kSecond;
    MessageManager* previous = MessageManager::global();
    MessageManager messages;
    MessageManager::setGlobal(&messages);
    ProfileEntry* entry = findProfileEntryById(l::kCountdownEntryId);
    ASSERT_NE(entry, nullptr);
    entry->countA = 600;
    const struct {
        int64_t stamp; // 0: not stamped
        int32_t left;
    } cases[] = {
        {0, 600},
        {host, 600},
        {host - 90 * kSecond, 510},
        {host - 90 * kSecond - kSecond * 7 / 10, 510}, // 90.7 s: 90 whole seconds
        {host - 599 * kSecond - kSecond / 2, 1},
        {host - 600 * kSecond, 0},
        {host - 4000 * kSecond, 0}, // never below 0
        {host + 30 * kSecond, 600}, // stamped ahead of the clock
    };
    auto row = make("row");
    auto target = make("target");
    ASSERT_NE(row, nullptr);
    ASSERT_NE(target, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "stamp " << c.stamp);
        messages.stampHomeTimestamps(c.stamp);
        fillCountdownRow(*row, target.get());
        const std::string expected = std::string("Ends in ") + formatTimeSpan(c.left, 1, 0).c_str();
        EXPECT_EQ(std::string(row->findTextField(l::kCountdownField)->getText().c_str()), expected);
        EXPECT_TRUE(target->getChildByName(l::kCountdownChild)->isVisible());
    }
    MessageManager::setGlobal(previous);
    setTickClockSources(nullptr, nullptr);
}

TEST_F(SharedListOpsTest, AChildGivesItsPlaceToTheObjectOrTheMissOrNoClipIsLogged) {
    auto clip = make("target");
    DisplayObject* old = clip->getChildByName("face");
    ASSERT_NE(old, nullptr);
    old->setX(12.0f);
    auto object = std::make_unique<Shape>();
    Shape* raw = object.get();
    const int index = old->getIndexInParent();
    {
        test::LoggedLines log;
        EXPECT_TRUE(replaceChildByObject(std::move(object), clip.get(), String("face")));
        EXPECT_TRUE(log.lines.empty());
    }
    EXPECT_EQ(raw->getParent(), clip.get());
    EXPECT_EQ(raw->getIndexInParent(), index);
    EXPECT_FLOAT_EQ(raw->getX(), 12.0f);
    EXPECT_EQ(clip->getChildByName("face"), raw);

    test::LoggedLines log;
    EXPECT_FALSE(replaceChildByObject(std::make_unique<Shape>(), clip.get(), String("no_such_child")));
    EXPECT_EQ(log.holding("no_such_child"), 1u);
    EXPECT_FALSE(replaceChildByObject(std::make_unique<Shape>(), nullptr, String("face")));
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST_F(SharedListOpsTest, TextFieldsAreLookedUpInThePartsInOrderThenInTheOwnClip) {
    auto clip = make("parts");
    std::vector<MovieClip*> parts = {nullptr};
    for (const char* name : {"part_0", "part_1", "part_2"}) {
        parts.push_back(clip->findMovieClip(name));
        ASSERT_NE(parts.back(), nullptr) << name;
    }
    EXPECT_EQ(findTextFieldInParts(parts, clip.get(), "label"), parts[1]->findTextField("label"));
    EXPECT_EQ(findTextFieldInParts(parts, clip.get(), "value"), parts[2]->findTextField("value"));
    EXPECT_EQ(findTextFieldInParts(parts, clip.get(), "own"), clip->findTextField("own"));
    EXPECT_EQ(findTextFieldInParts(parts, nullptr, "own"), nullptr);
    EXPECT_EQ(findTextFieldInParts(parts, clip.get(), "nothing"), nullptr);
    EXPECT_EQ(findTextFieldInPartsOnly(parts, "value"), parts[2]->findTextField("value"));
    EXPECT_EQ(findTextFieldInPartsOnly(parts, "own"), nullptr);
    EXPECT_EQ(findTextFieldInPartsOnly({}, "label"), nullptr);
}

TEST_F(SharedListOpsTest, IndexedKeysAndRankingCodesAndTheStoredMessage) {
    EXPECT_EQ(buildIndexedKey(String("ROW"), 3), String("TID_ROW__3"));
    EXPECT_EQ(buildIndexedKey(String(), -12), String("TID___-12"));
    for (const auto& [tab, code] : {std::pair{0, 35040}, std::pair{1, 35040}, std::pair{2, 35044}, std::pair{3, 35040}}) {
        EXPECT_EQ(rankingRequestCode(tab), code) << tab;
    }
    test::LoggedLines log;
    logStoredMessage();
    EXPECT_EQ(log.holding(l::kStoredMessage), 1u);
}

TEST_F(SharedListOpsTest, TheQuietListenerReportsOneFixedName) {
    QuietButtonListener listener;
    const IButtonListener& asListener = listener;
    EXPECT_EQ(asListener.listenerText(), String(l::kFixedListenerName));
    EXPECT_EQ(&asListener.listenerText(), &getFixedListenerName()) << "one text for every call";
}

TEST_F(SharedListOpsTest, TheHighestLevelIsTheLargestValueRaisedByAnyKeyAboveIt) {
    struct Case {
        std::vector<IntPair> entries;
        int32_t highest;
        size_t lines;
    };
    const Case cases[] = {
        {{}, 0, 0},
        {{{1, 4}, {2, 9}, {3, 6}}, 9, 1},  // only the first key leads (the values then pass the keys)
        {{{0, 4}, {0, 9}, {0, 2}}, 9, 0},  // values only
        {{{12, 3}, {5, 7}}, 12, 1},        // a key above every value
        {{{-3, -1}}, 0, 0},                // nothing above zero
    };
    for (const Case& c : cases) {
        IntPairList list;
        for (const IntPair& entry : c.entries) {
            list.add(entry.key, entry.value);
        }
        test::LoggedLines log;
        EXPECT_EQ(getHighestLevel(&list), c.highest);
        EXPECT_EQ(log.holding("getHighestLevel"), c.lines);
    }
    EXPECT_EQ(getHighestLevel(nullptr), 0);
}

TEST_F(SharedListOpsTest, AListPageIsBusyOrItsListsScrollAnimationRuns) {
    ScrollView view(100.0f, 100.0f);
    auto tall = std::make_unique<Shape>();
    ShapeItem item;
    item.rect = {0.0f, 0.0f, 100.0f, 1000.0f};
    tall->setItems({item});
    view.content().addChild(tall.get());
    view.updateContentSize();
    EXPECT_FALSE(isBusyOrScrolling(false, &view));
    EXPECT_TRUE(isBusyOrScrolling(true, &view));
    EXPECT_FALSE(isBusyOrScrolling(false, nullptr));
    EXPECT_TRUE(isBusyOrScrolling(true, nullptr));
    view.scrollTo(0.0f, 500.0f, 0.5f);
    EXPECT_TRUE(isBusyOrScrolling(false, &view));
    for (int i = 0; i < 10; ++i) {
        view.update(0.1f);
    }
    EXPECT_FALSE(isBusyOrScrolling(false, &view)) << "the animation is over";
    tall->removeFromParent();
}

TEST_F(SharedListOpsTest, TheProfileLevelIsTheBoardsOrTheOwnEntrysLevel) {
    findProfileEntryById(l::kOwnLevelEntryId)->setLevel(8);
    findProfileEntryById(l::kBoardLevelEntryId)->setLevel(21);
    EXPECT_EQ(profileLevel(false), 8);
    EXPECT_EQ(profileLevel(true), 21);
    withEntries({l::kOwnLevelEntryId});
    findProfileEntryById(l::kOwnLevelEntryId)->setLevel(8);
    EXPECT_EQ(profileLevel(true), -1);
    EXPECT_EQ(profileLevel(false), 8);
    withEntries({});
    EXPECT_EQ(profileLevel(false), -1);
}

TEST_F(SharedListOpsTest, TheEnvironmentsKeychainNumber) {
    EXPECT_EQ(readEnvironmentKeychainInt(nullptr), 0);
    MessageManager* previous = MessageManager::global();
    MemoryKeychain keychain;
    setKeychain(&keychain);
    {
        LoadingState loading(ConnectionSettings{}, ClientVersion{});
        const String name = String(l::kEnvironmentKeyPrefix) + String(LoadingState::getEnvironmentName(loading.slotIndex()));
        EXPECT_EQ(readEnvironmentKeychainInt(&loading), 0) << "no item";
        ASSERT_TRUE(writeKeychainEntry(name, String("417")));
        EXPECT_EQ(readEnvironmentKeychainInt(&loading), 417);
        ASSERT_TRUE(writeKeychainEntry(String(l::kEnvironmentKeyPrefix) + String("elsewhere"), String("5")));
        EXPECT_EQ(readEnvironmentKeychainInt(&loading), 417) << "another environment's item is not read";
    }
    setKeychain(nullptr);
    MessageManager::setGlobal(previous);
}

std::string fieldText(MovieClip* clip, const char* name) {
    TextField* field = clip != nullptr ? clip->findTextField(name) : nullptr;
    return field != nullptr ? std::string(field->getText().c_str()) : std::string("<none>");
}

// A slot names its key in the value field; its text is the key's value, through the template or alone
// (0 for a key the map lacks); the icon slot's text is the key's own text and its icon the badge of the
// value. A missing slot is logged and gives null.
TEST_F(SharedListOpsTest, NumberedSlotsShowTheOwnersValuesByKey) {
    test::MemoryTexts texts;
    for (const auto& [key, text] : {std::pair{"card.slot.4", "Speed"}, std::pair{"card.slot.6", "Reach"},
                                    std::pair{"TID_SLOT_LINE", "Now <VALUE>!"}, std::pair{"TID_SLOT_ICON_4", "Rank"},
                                    std::pair{"TID_TIER_1", "Bronze"}, std::pair{"TID_TIER_2", "Silver"}}) {
        texts.texts.emplace(key, String(text));
    }
    ASSERT_EQ(DataTables::getTable(64)->rowCount(), 2); // the sample's tier_1 and tier_2 (level_text)
    const std::map<int32_t, int32_t> values = {{4, 2}, {5, 9}};
    auto owner = make("slots");
    ASSERT_NE(owner, nullptr);
    auto* slot1 = owner->findMovieClip("slot_1");
    auto* slot2 = owner->findMovieClip("slot_2");
    ASSERT_NE(slot1, nullptr);
    ASSERT_NE(slot2, nullptr);
    struct Case {
        int which; // 0 template, 1 value, 2 icon
        int n;
        int32_t key;
        const char* valueField;
        const char* textField;
    };
    const Case cases[] = {
        {0, 1, 4, "Speed", "Now 2!"},
        {0, 2, 6, "Reach", "Now 0!"}, // no value for key 6
        {1, 1, 4, "Speed", "2"},
        {1, 2, 6, "Reach", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.which << " slot " << c.n << " key " << c.key);
        DisplayObject* slot = c.which == 0 ? fillNumberedSlotWithTemplate(*owner, values, c.n, c.key, "TID_SLOT_LINE")
                                           : fillNumberedSlotWithValue(*owner, values, c.n, c.key);
        auto* clip = c.n == 1 ? slot1 : slot2;
        EXPECT_EQ(slot, clip);
        EXPECT_EQ(fieldText(clip, card_glue::kSlotValueField), c.valueField);
        EXPECT_EQ(fieldText(clip, card_glue::kSlotTextField), c.textField);
    }

    MovieClip* icon = slot1->findMovieClip(l::kSlotIconChild);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(fillNumberedSlotIcon(*owner, values, 1, 4), slot1);
    EXPECT_EQ(fieldText(slot1, card_glue::kSlotTextField), "Rank");
    EXPECT_TRUE(icon->isVisible());
    EXPECT_EQ(icon->getCurrentFrame(), 1) << "the badge of value 2";
    EXPECT_EQ(fieldText(icon, "level_text"), "Silver");
    EXPECT_EQ(fillNumberedSlotIcon(*owner, values, 1, 5), slot1); // value 9: no such badge row
    EXPECT_FALSE(icon->isVisible());
    EXPECT_EQ(icon->getCurrentFrame(), 0);

    test::LoggedLines log;
    EXPECT_EQ(fillNumberedSlotWithTemplate(*owner, values, 3, 4, "TID_SLOT_LINE"), nullptr);
    EXPECT_EQ(fillNumberedSlotWithValue(*owner, values, 4, 4), nullptr);
    EXPECT_EQ(fillNumberedSlotIcon(*owner, values, 5, 4), nullptr);
    for (const char* name : {"slot_3", "slot_4", "slot_5"}) {
        EXPECT_EQ(log.holding(name), 1u) << name;
    }
}

// A model node's rotation is the quaternion of its own three angles, not of its world turn.
TEST_F(SharedListOpsTest, AModelNodesRotationIsTheQuaternionOfItsOwnAngles) {
    SceneNode parent;
    SceneNode node;
    parent.setRotationZ(45.0f);
    parent.addChild(&node);
    const float h = std::sqrt(0.5f);
    const struct {
        float x, y, z;
        Quaternion q;
    } cases[] = {{0, 0, 0, {0, 0, 0, 1}}, {90, 0, 0, {h, 0, 0, h}}, {0, 90, 0, {0, h, 0, h}},
                 {0, 0, 90, {0, 0, h, h}}, {0, 180, 0, {0, 1, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.z);
        node.setRotationX(c.x);
        node.setRotationY(c.y);
        node.setRotationZ(c.z);
        const Quaternion q = getModelRotation(node);
        EXPECT_NEAR(q.x, c.q.x, 1e-5f);
        EXPECT_NEAR(q.y, c.q.y, 1e-5f);
        EXPECT_NEAR(q.z, c.q.z, 1e-5f);
        EXPECT_NEAR(q.w, c.q.w, 1e-5f);
    }
    node.setRotation({0.0f, 0.0f, 0.0f});
    EXPECT_GT(std::fabs(node.getWorldRotation().z), 0.1f) << "the world turn holds the parent's 45 degrees";
    EXPECT_NEAR(getModelRotation(node).w, 1.0f, 1e-5f);
    parent.removeAllChildren();
}

// The usable-row test by the row's kind: kinds 3 and 4 ask the model's entry (count 0 or less with its
// flag), then the context's own test, then the model's test of the linked row (a choice row's character);
// kind 8 never; other kinds always; no row never.
TEST_F(SharedListOpsTest, ARowIsUsableByItsKindAndTheTestsItsKindAsks) {
    auto* choice = dynamic_cast<Table52Data*>(DataTables::getRow(52, 0)); // category_archer, of the archer
    ASSERT_NE(choice, nullptr);
    ASSERT_NE(table52LinkedRow(choice), nullptr);
    const int32_t savedKind = choice->keyword2Code;
    struct Case {
        int32_t kind;
        std::optional<RowUsableEntry> entry;
        bool own;
        bool model;
        bool usable;
        bool modelAsked;
    };
    const Case cases[] = {
        {1, std::nullopt, false, false, true, false},
        {3, RowUsableEntry{0, true}, false, false, true, false},
        {4, RowUsableEntry{-2, true}, false, false, true, false},
        {3, RowUsableEntry{1, true}, false, false, false, true},  // a count left
        {4, RowUsableEntry{0, false}, false, true, true, true},   // no flag: the linked row decides
        {3, std::nullopt, true, false, true, false},
        {4, std::nullopt, false, false, false, true},
        {8, RowUsableEntry{0, true}, true, true, false, false},
        {0, std::nullopt, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        choice->keyword2Code = c.kind;
        const GameData* asked = nullptr;
        bool modelAsked = false;
        RowUsableContext context;
        context.entryFor = [&](const GameData* row) {
            EXPECT_EQ(row, choice);
            return c.entry;
        };
        context.ownTest = [&](const GameData* row) {
            EXPECT_EQ(row, choice);
            return c.own;
        };
        context.modelTest = [&](const GameData* linked) {
            modelAsked = true;
            asked = linked;
            return c.model;
        };
        EXPECT_EQ(isRowUsable(context, choice), c.usable);
        EXPECT_EQ(modelAsked, c.modelAsked);
        if (c.modelAsked) {
            EXPECT_EQ(asked, table52LinkedRow(choice));
        }
        const bool asks = c.kind == 3 || c.kind == 4;
        EXPECT_EQ(isRowUsable(RowUsableContext{}, choice), !asks && c.kind != 8) << "a context without tests";
    }
    choice->keyword2Code = savedKind;
    EXPECT_FALSE(isRowUsable(RowUsableContext{}, nullptr));
}

// Over a real home: kinds 3 and 4 answer from the model's row entry (offset 0 or less with a nonzero
// value), then the progress record's owned items, then whether the player holds the linked character.
TEST_F(SharedListOpsTest, ARowIsUsableAtHomeByTheModelsEntryTheOwnedItemsAndTheHeldLinkedRow) {
    auto* choice = dynamic_cast<Table52Data*>(DataTables::getRow(52, 0));
    ASSERT_NE(choice, nullptr);
    const GameData* linked = table52LinkedRow(choice);
    ASSERT_NE(linked, nullptr);
    const GameData* base = findBaseTable23Row(linked);
    ASSERT_NE(base, nullptr) << "the linked character is held through its base entry";
    const int32_t savedKind = choice->keyword2Code;
    struct Case {
        int32_t kind;
        bool entry;
        int32_t offset;
        int32_t value;
        bool owned;
        bool held;
        bool usable;
    };
    const Case cases[] = {
        {3, true, 0, 1, false, false, true},     // the model's entry: no count left, flagged
        {4, true, -5, 2, false, false, true},
        {3, true, 1, 1, false, false, false},    // a count left
        {4, true, 0, 0, false, false, false},    // not flagged
        {3, true, 1, 1, false, true, true},      // the linked character is held
        {4, false, 0, 0, true, false, true},     // owned by the progress record
        {3, false, 0, 0, false, false, false},
        {4, false, 0, 0, false, true, true},
        {8, true, 0, 1, true, true, false},      // never usable
        {1, false, 0, 0, false, false, true},    // not asked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " entry " << c.entry << " {" << c.offset << ", "
                                        << c.value << "} owned " << c.owned << " held " << c.held);
        home.reset();
        home = std::make_unique<ReadyHome>([&](HomeSettings& settings, HomeModel& model) {
            if (c.entry) {
                model.rowEntries.push_back(RowIntPair{choice, c.offset, c.value});
            }
            if (c.owned) {
                settings.rowLists[HomeSettings::kOwnedItems].push_back(choice);
            }
        });
        ASSERT_TRUE(home->mode->isReady());
        PlayerState* state = home->mode->logic().getPlayerState();
        ASSERT_NE(state, nullptr);
        state->setListValue(0, base, c.held ? 1 : 0, 0);
        ASSERT_EQ(state->hasItem(linked), c.held);
        choice->keyword2Code = c.kind;
        EXPECT_EQ(isRowUsableAtHome(choice), c.usable);
    }
    choice->keyword2Code = savedKind;
    EXPECT_FALSE(isRowUsableAtHome(nullptr));
    home.reset();
    choice->keyword2Code = 3;
    EXPECT_FALSE(isRowUsableAtHome(choice)) << "outside the home every source answers no";
    choice->keyword2Code = savedKind;
}

// The level track's cards are found by the level of their table-64 row.
TEST_F(SharedListOpsTest, ALevelCardIsFoundByItsRowsLevel) {
    Table64TrackPopup track;
    const auto& cards = track.cards();
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(findItemByLevel(cards, 1), cards[0].get());
    EXPECT_EQ(findItemByLevel(cards, 2), cards[1].get());
    EXPECT_EQ(findItemByLevel(cards, 3), nullptr);
    EXPECT_EQ(findItemByLevel({}, 1), nullptr);
}

// A table-23 row links to its character, except for the member's own character: then to the member's
// equipped item of the row's param (the second for param 5).
TEST_F(SharedListOpsTest, ATable23LinkResolvesToTheMembersItemForItsOwnCharacter) {
    auto* charge = dynamic_cast<Table23Data*>(DataTables::findInTable(String("knight_charge"), 23, nullptr));
    auto* volley = dynamic_cast<Table23Data*>(DataTables::findInTable(String("archer_volley"), 23, nullptr));
    ASSERT_NE(charge, nullptr);
    ASSERT_NE(volley, nullptr);
    const GameData* knight = charge->getReferencedRow().get();
    const GameData* archer = volley->getReferencedRow().get();
    ASSERT_NE(knight, nullptr);
    ASSERT_NE(archer, nullptr);
    TeamRoomMember member;
    member.character = knight;
    member.variantA = volley; // any rows: the member's two equipped items
    member.variantB = charge;
    const int32_t savedParam = charge->param;
    struct Case {
        const Table23Data* row;
        int32_t param;
        const GameData* resolved;
    };
    const Case cases[] = {
        {charge, 4, volley},  // the member's character, param 4: the first item
        {charge, 5, charge},  // param 5: the second
        {charge, 1, volley},
        {volley, 5, archer},  // another character: the row's own character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row->getName().c_str() << " param " << c.param);
        const int32_t before = c.row->param;
        const_cast<Table23Data*>(c.row)->param = c.param;
        EXPECT_EQ(resolveTable23Link(member, c.row), c.resolved);
        const_cast<Table23Data*>(c.row)->param = before;
    }
    charge->param = savedParam;
    EXPECT_EQ(resolveTable23Link(member, nullptr), nullptr);
    EXPECT_EQ(resolveTable23Link(member, knight), nullptr) << "not a table-23 row";
}

// The art row's first text array by index; the empty text past its end, below 0 and without a row.
TEST_F(SharedListOpsTest, TheArtRowsTextsByIndex) {
    auto* pair = dynamic_cast<Table69Data*>(DataTables::findInTable(String("reward_slots_pair"), 69, nullptr));
    auto* single = dynamic_cast<Table69Data*>(DataTables::findInTable(String("codes_b"), 69, nullptr));
    ASSERT_NE(pair, nullptr);
    ASSERT_NE(single, nullptr);
    const struct {
        const Table69Data* row;
        int i;
        const char* text;
    } cases[] = {{pair, 0, "slot_left"}, {pair, 1, "slot_right"}, {pair, 2, ""},  {pair, -1, ""},
                 {single, 0, "s"},       {single, 1, ""},          {nullptr, 0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.i);
        EXPECT_EQ(std::string(getArtRowTextAt(c.row, c.i).c_str()), c.text);
    }
}

// A type-5 entry takes the row's index, so that it reads the row back; other types are left alone.
TEST_F(SharedListOpsTest, ATypeFiveEntryTakesTheRowsIndex) {
    const GameData* row = DataTables::findInTable(String("knight_charge"), 23, nullptr);
    ASSERT_NE(row, nullptr);
    RewardEntry entry(5, 1, nullptr, -1);
    EXPECT_TRUE(setRowIndexForKind5(entry, row));
    EXPECT_EQ(entry.extra, row->getRowIndex());
    EXPECT_EQ(rewardType5Row(entry), row);
    EXPECT_FALSE(setRowIndexForKind5(entry, nullptr));
    EXPECT_EQ(entry.extra, row->getRowIndex());
    RewardEntry other(4, 1, nullptr, 7);
    EXPECT_FALSE(setRowIndexForKind5(other, row));
    EXPECT_EQ(other.extra, 7);
}

} // namespace shared_list_ops_test
} // namespace
} // namespace ql
