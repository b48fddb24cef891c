// The shared list operations: the countdown row, child replacement, part-clip text lookups, indexed keys,
// the level list's highest level, the list page's busy test, the profile level, the ranking request code
// and the environment's keychain number.
#include "screens/cards/SharedListOps.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HomePressFixture.h"
#include "LogCapture.h"
#include "app/LoadingState.h"
#include "app/SystemAlerts.h"
#include "core/Array.h"
#include "data/KeychainFlags.h"
#include "home/HomeModel.h"
#include "net/MessageManager.h"
#include "port/keychain/Keychain.h"
#include "port/keychain/MemoryKeychain.h"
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
            withEntries({});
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

} // namespace shared_list_ops_test
} // namespace
} // namespace ql
