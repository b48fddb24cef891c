// The home's pending entries turned into popups and acknowledgements: the per-frame walk of the home
// screen, the list item's press and the entry popups' closing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CurrentPopups.h"
#include "ReadyHome.h"
#include "RecordingRewardViews.h"
#include "app/AppPopupKinds.h"
#include "app/GameInstance.h"
#include "app/HomeScreenActions.h"
#include "app/ModelEntryPopups.h"
#include "home/HomeSettings.h"
#include "data/GameData.h"
#include "data/RewardEntry.h"
#include "ui/PagedPanel.h"
#include "home/FieldCommand.h"
#include "home/HomeEntry.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace ql {
namespace {

using test::ReadyHome;

struct EntryShape {
    int32_t type;
    int32_t number;
    bool seen = false;
    const char* text = nullptr;
    int32_t value = 0;
    int32_t extra = 0;
    int32_t firstField = 0; // the type's first field when it is a varint
    int32_t secondField = 0; // the type's second field when it is a varint or a boolean
    bool secondFlag = false;
};

std::unique_ptr<HomeEntry> makeEntry(const EntryShape& shape) {
    std::unique_ptr<HomeEntry> entry = createHomeEntry(shape.type);
    entry->number = shape.number;
    entry->flag = shape.seen;
    entry->secondFlag = shape.secondFlag;
    entry->value = shape.value;
    entry->extra = shape.extra;
    if (shape.text != nullptr) {
        entry->text = std::make_unique<String>(shape.text);
    }
    if (shape.firstField != 0) {
        entry->setInt(0, shape.firstField);
    }
    if (shape.secondField != 0) {
        entry->setInt(1, shape.secondField);
    }
    return entry;
}

// A command as (type, first int, second int).
struct Sent {
    int type;
    int32_t a;
    int32_t b;
    bool operator==(const Sent&) const = default;
};

std::vector<Sent> pendingCommands(const HomeMode& home) {
    std::vector<Sent> out;
    for (const std::unique_ptr<Command>& command : home.logic().getCommandManager().getPending()) {
        const auto* fields = dynamic_cast<const FieldCommand*>(command.get());
        out.push_back({command->getType(), fields != nullptr ? fields->getInt(0) : -1,
                       fields != nullptr ? fields->getInt(1) : -1});
    }
    return out;
}

class ModelEntryPopupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        game.start(nullptr);
        PopupManager::createInstance();
        shownEntryKeys() = String();
    }
    void TearDown() override { PopupManager::destroyInstance(); }

    std::unique_ptr<ReadyHome> homeWith(const std::vector<EntryShape>& shapes) {
        auto home = std::make_unique<ReadyHome>(nullptr, [&shapes](HomeContext& context) {
            // Each entry goes in front: the list ends up in the order given.
            for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
                context.insertEntry(makeEntry(*it));
            }
        });
        EXPECT_TRUE(home->mode->isReady());
        return home;
    }
    // An entry popup of the kind over a fresh home, with the entry it was made from.
    struct EntryPopupAtHome {
        std::unique_ptr<ReadyHome> home;
        std::unique_ptr<HomeEntry> entry;
        std::unique_ptr<ModelEntryPopup> popup;
    };
    EntryPopupAtHome entryPopup(int kind, const EntryShape& shape) {
        EntryPopupAtHome made{homeWith({}), makeEntry(shape), nullptr};
        made.popup = std::make_unique<ModelEntryPopup>(kind, *made.entry, made.home->mode.get());
        return made;
    }
    int topKind() const {
        const Popup* top = popups->getTopPopup();
        return top != nullptr ? top->getKind() : -1;
    }

    GameInstance game;
    // Found anew at each use: a home that ends deletes the manager.
    test::CurrentPopups popups;
};

TEST_F(ModelEntryPopupsTest, OnePendingEntryOpensItsPopupOrIsAcknowledged) {
    const struct {
        EntryShape entry;
        int popupKind; // -1: none
        std::vector<Sent> sent;
    } cases[] = {
        {{79, 7}, 52, {}},
        {{80, 7}, 51, {}},
        {{50, 7}, 61, {}},
        {{69, 7}, 61, {}},
        {{51, 7}, 146, {}},
        {{79, 7, true}, -1, {}},                                // seen: nothing
        {{61, 7, false, "detail"}, 109, {}},
        {{61, 7}, -1, {{528, 7, 26}}},                          // no detail text: code 26, no popup
        {{53, 7}, -1, {{528, 7, 26}}},                          // no detail list
        {{86, 7}, -1, {{514, 7, 0}}},
        {{86, 7, true}, -1, {{514, 7, 0}}},                     // 86 acts seen or not
        {{58, 7}, 116, {{514, 7, 0}}},
        {{66, 7, false, "hello"}, -1, {{514, 7, 0}}},
        {{66, 7}, -1, {}},                                      // no text: nothing
        {{55, 7}, -1, {{528, 7, 0}}},                           // not exactly one item of count 1
        {{57, 7, false, nullptr, 0, 0, 0, 1}, 119, {{528, 7, 25}}}, // its show byte (its boolean field) set
        {{57, 7}, -1, {}},
        {{57, 7, false, nullptr, 0, 1}, -1, {}},                  // the base body's extra is not the show byte
        {{90, 7}, -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.type);
        auto home = homeWith({c.entry});
        ModelPopupWalker walker;
        walker.showNextModelPopup(*home->mode);
        EXPECT_EQ(topKind(), c.popupKind);
        EXPECT_EQ(pendingCommands(*home->mode), c.sent);
        popups->closeAll();
        popups->update(1.0f);
        popups->update(1.0f);
    }
}

TEST_F(ModelEntryPopupsTest, TheLastPendingEntryGoesFirstAndAnOpenPopupHoldsTheRest) {
    auto home = homeWith({{79, 1}, {80, 2}});
    ModelPopupWalker walker;
    EXPECT_EQ(walker.showNextModelPopup(*home->mode), 1);
    EXPECT_EQ(topKind(), 51); // entry 2 (type 80)
    EXPECT_EQ(popups->getPopupCount(), 1);
    // Kind 51 takes no entries: the next frame opens nothing over it.
    EXPECT_EQ(walker.showNextModelPopup(*home->mode), 0);
    EXPECT_EQ(popups->getPopupCount(), 1);
    // Once it is gone the earlier entry opens; the closed one does not come back.
    popups->closeAll();
    popups->update(1.0f);
    popups->update(1.0f);
    EXPECT_EQ(walker.showNextModelPopup(*home->mode), 1);
    EXPECT_EQ(topKind(), 52);
    popups->closeAll();
    popups->update(1.0f);
    popups->update(1.0f);
    EXPECT_EQ(walker.showNextModelPopup(*home->mode), 0);
    EXPECT_EQ(popups->getPopupCount(), 0);
}

TEST_F(ModelEntryPopupsTest, OnlyAPopupOrARowThatSaysSoEndsTheWalk) {
    // The later entry is walked first; entry 1 (type 79) opens kind 52 when the walk reaches it.
    const struct {
        EntryShape later;
        int32_t screenState;
        int popupKind;
        std::vector<Sent> sent;
    } cases[] = {
        {{61, 2}, 0, 52, {{528, 2, 26}}},      // no detail text: acknowledged, the walk goes on
        {{53, 2}, 0, 52, {{528, 2, 26}}},      // no detail list
        {{55, 2}, 0, 52, {{528, 2, 0}}},       // not a single item
        {{86, 2}, 0, -1, {{514, 2, 0}}},       // ends the walk
        {{58, 2}, 0, 116, {{514, 2, 0}}},      // ends the walk
        {{94, 2, false, nullptr, 0, 0, 2}, 2, -1, {{528, 2, 8}}},
        {{94, 2, false, nullptr, 0, 0, 1}, 2, 52, {}}, // its kind field is not 2: passed over
        {{94, 2, false, nullptr, 0, 0, 2}, 1, 52, {}}, // the screen's state is not 2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.later.type << " field " << c.later.firstField);
        auto home = homeWith({{79, 1}, c.later});
        ModelPopupWalker walker;
        walker.screenState = c.screenState;
        walker.showNextModelPopup(*home->mode);
        EXPECT_EQ(topKind(), c.popupKind);
        EXPECT_EQ(pendingCommands(*home->mode), c.sent);
        if (c.later.type == 94) {
            EXPECT_EQ(walker.screenState, c.sent.empty() ? c.screenState : 0);
        }
        popups->closeAll();
        popups->update(1.0f);
        popups->update(1.0f);
    }
}

TEST_F(ModelEntryPopupsTest, ASingleGrantOfOneOpensItsPopupAndAnyOtherIsAcknowledged) {
    EXPECT_FALSE(hasSingleGrant(nullptr));
    const struct {
        std::vector<int32_t> grants; // the counts of the entry's reward list
        bool single;
        int popupKind;
        std::vector<Sent> sent;
    } cases[] = {
        {{1}, true, 148, {}},
        {{2}, false, -1, {{528, 7, 0}}},
        {{1, 1}, false, -1, {{528, 7, 0}}},
        {{}, false, -1, {{528, 7, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grants.size());
        auto home = std::make_unique<ReadyHome>(nullptr, [&c](HomeContext& context) {
            std::unique_ptr<HomeEntry> entry = makeEntry({55, 7});
            for (int32_t count : c.grants) {
                entry->field(0)->own().rewards->add(new RewardEntry(0, count, nullptr, 0));
            }
            context.insertEntry(std::move(entry));
        });
        ASSERT_TRUE(home->mode->isReady());
        EXPECT_EQ(hasSingleGrant(home->mode->context()->getEntries().front().get()), c.single);
        ModelPopupWalker walker;
        walker.showNextModelPopup(*home->mode);
        EXPECT_EQ(topKind(), c.popupKind);
        EXPECT_EQ(pendingCommands(*home->mode), c.sent);
        // With its popup open already, the entry waits.
        if (c.single) {
            ModelPopupWalker again;
            EXPECT_EQ(again.showNextModelPopup(*home->mode), 0);
        }
        popups->closeAll();
        popups->update(1.0f);
        popups->update(1.0f);
    }
}

TEST_F(ModelEntryPopupsTest, AnAcknowledgementIsSentOnceWhileItsCommandWaits) {
    auto home = homeWith({{86, 4}, {61, 5}});
    ModelPopupWalker walker;
    for (int frame = 0; frame < 3; ++frame) {
        walker.showNextModelPopup(*home->mode);
    }
    // The later entry first, each once.
    EXPECT_EQ(pendingCommands(*home->mode), (std::vector<Sent>{{528, 5, 26}, {514, 4, 0}}));
    EXPECT_EQ(walker.hookRuns, 1);
}

TEST_F(ModelEntryPopupsTest, AnAcceptingTopPopupCollectsEntriesAndARefusingOneStopsTheWalk) {
    auto home = homeWith({{54, 1}, {79, 2}, {62, 3}});
    auto collector = std::make_unique<EntryCollectingPopup>();
    EntryCollectingPopup* raw = collector.get();
    ASSERT_TRUE(popups->showPopup(std::move(collector)));
    ModelPopupWalker walker;
    walker.showNextModelPopup(*home->mode);
    // 62 joins, then 79 opens its popup over the collector and ends the walk.
    EXPECT_EQ(raw->entries(), std::vector<int32_t>{3});
    EXPECT_EQ(topKind(), 52);
    EXPECT_EQ(walker.showNextModelPopup(*home->mode), 0); // kind 52 refuses entries: 54 waits
    EXPECT_EQ(raw->entries(), std::vector<int32_t>{3});
}

// The collector's entries are counted and read by index; a repeated entry is not added twice, and an index
// outside the entries reads -1.
TEST(EntryCollectingPopupEntries, CountAndIndexReadTheCollectedEntriesInTheirOrder) {
    EntryCollectingPopup empty;
    EXPECT_EQ(empty.entryCount(), 0);
    EXPECT_EQ(empty.entryAt(0), -1);
    EntryCollectingPopup popup;
    for (int32_t number : {5, 9, 5, 0}) {
        popup.addEntry(number);
    }
    EXPECT_EQ(popup.entryCount(), 3);
    const struct {
        int index;
        int32_t entry;
    } cases[] = {{0, 5}, {1, 9}, {2, 0}, {3, -1}, {-1, -1}, {1 << 30, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(popup.entryAt(c.index), c.entry) << "index " << c.index;
    }
}

// The walk finds the collector by its kind (103) and asks the popup whether it is one: another popup of
// that kind collects nothing and the entry waits.
TEST_F(ModelEntryPopupsTest, OnlyTheCollectingPopupOfItsKindCollectsEntries) {
    auto home = homeWith({{62, 3}});
    ASSERT_TRUE(popups->showPopup(std::make_unique<Popup>(model_entries::kCollectorPopupKind)));
    ModelPopupWalker walker;
    walker.showNextModelPopup(*home->mode);
    EXPECT_TRUE(walker.handled().empty());
    popups->closeAll();
    popups->update(10.0f);
    auto collector = std::make_unique<EntryCollectingPopup>();
    EntryCollectingPopup* raw = collector.get();
    ASSERT_TRUE(popups->showPopup(std::move(collector)));
    walker.showNextModelPopup(*home->mode);
    EXPECT_EQ(raw->entries(), std::vector<int32_t>{3});
    EXPECT_EQ(walker.handled(), std::vector<int32_t>{3});
}

TEST_F(ModelEntryPopupsTest, ANewsKeyOpensOnceAndKeysMatchWhole) {
    // Type 83 with its text pair; the value is the key number (0: no key).
    auto home = std::make_unique<ReadyHome>(nullptr, [](HomeContext& context) {
        // Inserted in front one by one: the list reads 1, 2, 3, 4 and the walk starts at 4.
        for (const EntryShape& shape : {EntryShape{83, 4}, EntryShape{83, 3, false, nullptr, 12},
                                      EntryShape{83, 2, false, nullptr, 1}, EntryShape{83, 1, false, nullptr, 12}}) {
            std::unique_ptr<HomeEntry> entry = makeEntry(shape);
            entry->field(3)->own().pair = std::make_unique<StringPair>();
            context.insertEntry(std::move(entry));
        }
    });
    ASSERT_TRUE(home->mode->isReady());
    ModelPopupWalker walker;
    auto settle = [this] {
        popups->closeAll();
        popups->update(1.0f);
        popups->update(1.0f);
    };
    // Entry 4 has no key: the popup once (the shown flag was clear) and its flag command.
    walker.showNextModelPopup(*home->mode);
    EXPECT_EQ(topKind(), 45);
    EXPECT_EQ(pendingCommands(*home->mode), (std::vector<Sent>{{514, 4, 0}}));
    settle();
    // Entry 3, key 12: shown and remembered.
    walker.showNextModelPopup(*home->mode);
    EXPECT_EQ(topKind(), 45);
    EXPECT_EQ(shownEntryKeys(), String("k12"));
    settle();
    // Entry 2, key 1: "k1" is part of "k12" but not a key of the list.
    walker.showNextModelPopup(*home->mode);
    EXPECT_EQ(topKind(), 45);
    EXPECT_EQ(shownEntryKeys(), String("k12,k1"));
    settle();
    // Entry 1, key 12 again: nothing.
    walker.showNextModelPopup(*home->mode);
    EXPECT_EQ(popups->getPopupCount(), 0);
    EXPECT_EQ(walker.popupsShown, 3);
}

class Owner final : public ModelEntryOwner {
public:
    void markEntrySeen(const HomeEntry& entry) override { seen.push_back(entry.number); }
    void onEntryNotified(const HomeEntry& entry) override { notified.push_back(entry.number); }
    std::vector<int32_t> seen;
    std::vector<int32_t> notified;
};

TEST_F(ModelEntryPopupsTest, PressingAListItemOpensByTypeAndOnlyItsOwnButtonCounts) {
    const struct {
        EntryShape entry;
        int popupKind;
        std::vector<Sent> sent;
        bool markedSeen;
        bool notified;
    } cases[] = {
        {{79, 3}, 52, {}, true, false},
        {{79, 3, true}, 52, {}, false, false},     // seen already: no mark
        {{83, 3}, 45, {{528, 3, 0}}, false, false},
        {{83, 3, true}, 45, {}, false, false},
        {{61, 3}, 109, {}, true, false},
        {{76, 3}, 61, {}, false, false},
        {{71, 3}, -1, {{528, 3, 0}}, false, true},
        {{90, 3}, -1, {{528, 3, 0}}, false, false}, // no default row
        {{72, 3}, -1, {{528, 3, 0}}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.type);
        auto home = homeWith({});
        std::unique_ptr<HomeEntry> entry = makeEntry(c.entry);
        Owner owner;
        ModelEntryItem item(*entry, &owner, home->mode.get());
        Button other;
        item.onButtonPressed(other);
        EXPECT_EQ(popups->getPopupCount(), 0);
        EXPECT_TRUE(pendingCommands(*home->mode).empty());
        item.onButtonPressed(*item.openButton());
        EXPECT_EQ(topKind(), c.popupKind);
        EXPECT_EQ(pendingCommands(*home->mode), c.sent);
        EXPECT_EQ(owner.seen.size(), c.markedSeen ? 1u : 0u);
        EXPECT_EQ(owner.notified.size(), c.notified ? 1u : 0u);
        popups->closeAll();
        popups->update(1.0f);
        popups->update(1.0f);
    }
}

TEST_F(ModelEntryPopupsTest, EntryPopupsAcknowledgeOnLeavingOnce) {
    const struct {
        int kind;
        EntryShape entry;
        bool viaClose;
        std::vector<Sent> sent;
        int id = 0; // the action button's id
    } cases[] = {
        {61, {50, 9}, true, {{528, 9, 29}}},
        {61, {50, 9}, false, {{528, 9, 29}}},
        {61, {69, 9}, false, {{528, 9, 18}}},
        {61, {69, 9}, true, {}},
        {51, {80, 9}, false, {{528, 9, 14}}},
        {43, {85, 9}, false, {{528, 9, 12}}},
        {148, {55, 9}, false, {{528, 9, 0}}},
        {148, {55, 9, true}, false, {}},
        {52, {79, 9}, false, {}},
        {93, {68, 9}, false, {{528, 9, 19}}},
        {93, {68, 9, true}, false, {}}, // already done
        {74, {74, 9}, false, {{528, 9, 17}}},
        {74, {74, 9}, false, {}, 1}, // only its first button sends
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind * 100 + c.entry.type);
        EntryPopupAtHome at = entryPopup(c.kind, c.entry);
        Button button;
        for (int i = 0; i < 2; ++i) {
            if (c.viaClose) {
                at.popup->onCloseButton(button);
            } else {
                at.popup->onActionButton(&button, c.id);
            }
        }
        EXPECT_EQ(pendingCommands(*at.home->mode), c.sent);
    }
}

TEST_F(ModelEntryPopupsTest, BackActsAsTheFirstButtonForSomeKindsAndOutsideTapsLeaveThemOpen) {
    const struct {
        int kind;
        EntryShape entry;
        bool backCloses;
        std::vector<Sent> sent;
        bool outsideCloses;
        bool keepsHomeBar = false; // and shows only home element 0, the other home elements hidden
    } cases[] = {
        {51, {80, 9}, true, {{528, 9, 14}}, false},
        {93, {68, 9}, true, {{528, 9, 19}}, false},
        {57, {77, 9}, true, {}, false},
        {148, {55, 9}, false, {}, false},
        {61, {69, 9}, true, {}, false}, // back presses its close button, which sends nothing for type 69
        {43, {85, 9}, false, {}, false},
        {52, {79, 9}, false, {}, true},
        {146, {51, 9}, false, {}, true, true},
        {74, {74, 9}, true, {}, false},
        {74, {74, 9, false, nullptr, 0, 0, 0, 0, true}, true, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EntryPopupAtHome at = entryPopup(c.kind, c.entry);
        EXPECT_EQ(at.popup->closesOnOutsideTap(), c.outsideCloses);
        EXPECT_EQ(at.popup->keepsHomeBarVisible(), c.keepsHomeBar);
        EXPECT_EQ(at.popup->allowsHomeElement(0), c.keepsHomeBar);
        EXPECT_FALSE(at.popup->allowsHomeElement(1));
        EXPECT_EQ(at.popup->keepsHomeElementsVisible(), !c.keepsHomeBar);
        Button back;
        at.popup->onBackButton(back);
        EXPECT_EQ(at.popup->isClosed() || at.popup->isClosing(), c.backCloses);
        EXPECT_EQ(pendingCommands(*at.home->mode), c.sent);
    }
}

// The popup keeps the entry's two flags. The dismissing popup (74) has its button only while the second
// flag is clear, and closes on an outside tap only while it is set.
TEST_F(ModelEntryPopupsTest, TheEntrysSecondFlagHidesTheDismissButton) {
    const struct {
        int kind;
        EntryShape entry;
        bool button;
        bool outsideCloses;
    } cases[] = {
        {74, {74, 3, true, nullptr, 0, 0, 4, 10, false}, true, false},
        {74, {74, 3, false, nullptr, 0, 0, 4, 10, true}, false, true},
        {51, {80, 3, true, nullptr, 0, 0, 0, 0, true}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind * 10 + c.entry.secondFlag);
        EntryPopupAtHome at = entryPopup(c.kind, c.entry);
        ModelEntryPopup* popup = at.popup.get();
        EXPECT_EQ(popup->entryFlag(), c.entry.seen);
        EXPECT_EQ(popup->entrySecondFlag(), c.entry.secondFlag);
        EXPECT_EQ(popup->actionButton() != nullptr, c.button);
        const DisplayObject* part = popup->getClip()->getChildByName("ok_btn");
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->isVisible(), c.button);
        if (c.kind == 74) {
            EXPECT_EQ(findPopupField(*popup, "message")->getText(), String("4 / 10"));
        }
        EXPECT_EQ(popup->closesOnOutsideTap(), c.outsideCloses);
    }
}

TEST_F(ModelEntryPopupsTest, QuestionEntryPopupsShowTheirEntryAndTheirOneButtonSendsTheAcknowledgement) {
    const struct {
        int kind;
        EntryShape entry;
        std::vector<int32_t> rewardTypes; // rewards of the entry (no rows: named by their type)
        const char* title;
        const char* message;
        const char* label;
        std::vector<Sent> sent;
        std::vector<int64_t> numbers = {}; // the entry type's own varints
    } cases[] = {
        {51, {80, 9, false, nullptr, 12}, {}, "Count reached", "You have reached 12.", "Collect", {{528, 9, 14}}},
        {51, {80, 9, true, nullptr, 0}, {}, "Count reached", "You have reached 0.", "Again", {{528, 9, 14}}},
        {51, {80, 9, false, nullptr, -3}, {}, "Count reached", "You have reached -3.", "Collect", {{528, 9, 14}}},
        {148, {55, 4}, {7, 9}, "type 7, type 9", "You received type 7, type 9.", "OK", {{528, 4, 0}}},
        {148, {55, 4, true}, {}, "", "You received .", "OK", {}}, // seen: closes without sending
        {93, {68, 6}, {}, "Reward", "Your reward is waiting.", "Claim", {{528, 6, 19}}},
        {93, {68, 6, true}, {}, "Reward", "Your reward is waiting.", "Close", {}}, // claimed already
        {74, {74, 3}, {}, "Progress", "4 / 10", "OK", {{528, 3, 17}}, {4, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind * 100 + static_cast<int>(c.entry.value));
        EntryPopupAtHome made{homeWith({}), makeEntry(c.entry), nullptr};
        if (auto* rewards = const_cast<RewardEntryList*>(made.entry->getRewards(0))) {
            for (const int32_t type : c.rewardTypes) {
                rewards->add(new RewardEntry(type, 1, nullptr, 0));
            }
        } else {
            ASSERT_TRUE(c.rewardTypes.empty());
        }
        for (size_t i = 0; i < c.numbers.size(); ++i) {
            made.entry->setInt(static_cast<int>(i), c.numbers[i]);
        }
        ModelEntryPopup popup(c.kind, *made.entry, made.home->mode.get());
        ASSERT_NE(popup.getClip(), nullptr);
        ASSERT_NE(popup.actionButton(), nullptr);
        const TextField* title = findPopupField(popup, "title");
        const TextField* message = findPopupField(popup, "message");
        ASSERT_TRUE(title != nullptr && message != nullptr);
        EXPECT_EQ(title->getText(), String(c.title));
        EXPECT_EQ(message->getText(), String(c.message));
        EXPECT_EQ(findButtonField(popup.actionButton(), "ok_label")->getText(), String(c.label));
        for (const char* hidden : {"cancel_btn", "info_btn"}) {
            EXPECT_FALSE(popup.getClip()->getChildByName(hidden)->isVisible()) << hidden;
        }
        // The press goes through the popup's button dispatch with the button's id; a second press is late.
        popup.onButtonPressed(*popup.actionButton());
        popup.onButtonPressed(*popup.actionButton());
        EXPECT_TRUE(popup.isClosing() || popup.isClosed());
        EXPECT_EQ(pendingCommands(*made.home->mode), c.sent);
    }
}

TEST_F(ModelEntryPopupsTest, ADetailEntryOpensItsPagedPanelWithTheDetailOnItsFirstPage) {
    const struct {
        EntryShape entry;
        int kind;
        bool fromList; // opened by pressing the entry's list item, else by the pending walk
        const char* detail;
    } cases[] = {
        {{61, 7, false, "the detail"}, paged_panel::kDetailKind, false, "the detail"},
        {{61, 7, true, "seen detail"}, paged_panel::kDetailKind, true, "seen detail"},
        {{53, 8, false, "a reward list"}, paged_panel::kRewardsKind, true, "a reward list"},
        {{53, 9}, paged_panel::kRewardsKind, true, ""}, // nothing to show: an empty first page
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.number * 10 + (c.fromList ? 1 : 0));
        auto home = homeWith({c.entry});
        std::unique_ptr<HomeEntry> listed = makeEntry(c.entry);
        Owner owner;
        ModelEntryItem item(*listed, &owner, home->mode.get());
        if (c.fromList) {
            item.onButtonPressed(*item.openButton());
        } else {
            ModelPopupWalker walker;
            walker.showNextModelPopup(*home->mode);
        }
        auto* panel = dynamic_cast<PagedPanel*>(popups->getTopPopup());
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getKind(), c.kind);
        EXPECT_EQ(panel->selectedPage(), 0);
        EXPECT_EQ(panel->currentPage(), panel->tabButtons()[0]);
        auto* field = dynamic_cast<TextField*>(panel->heldPageObject());
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->getText(), String(c.detail));
        EXPECT_TRUE(field->isVisible());
        EXPECT_FALSE(panel->closesOnOutsideTap());
        EXPECT_TRUE(pendingCommands(*home->mode).empty());
        popups->closeAll();
        popups->update(1.0f);
        popups->update(1.0f);
    }
}

TEST_F(ModelEntryPopupsTest, ARewardNoticeEntryShowsItsNumbersAndItsRewardFliesOnce) {
    const struct {
        int32_t first, second, amount;
        const char* message;
        int flying;      // flying items the press starts
        bool secondFlag; // the entry's: whether an outside tap closes the notice before its reward starts;
                         // its button answers with id 1, which closes the notice without a reward
    } cases[] = {{3, 10, 25, "3 of 10 done.", 1, false},
                 {0, 0, 0, "0 of 0 done.", 0, false},
                 {-1, 7, 4, "-1 of 7 done.", 1, false},
                 {5, 6, 8, "5 of 6 done.", 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EntryPopupAtHome made{homeWith({}), makeEntry({51, 9}), nullptr};
        made.entry->setInt(0, c.first);
        made.entry->setInt(1, c.second);
        made.entry->setInt(2, c.amount);
        made.entry->secondFlag = c.secondFlag;
        std::unique_ptr<Popup> created = createEntryPopup(146, *made.entry, made.home->mode.get());
        auto* notice = dynamic_cast<RewardNoticePopup*>(created.get());
        ASSERT_NE(notice, nullptr);
        ASSERT_TRUE(popups->showPopup(std::move(created), true));
        ASSERT_NE(notice->actionButton(), nullptr);
        EXPECT_EQ(notice->actionButtonId(), c.secondFlag ? 1 : 0);
        EXPECT_EQ(findPopupField(*notice, "title")->getText(), String("Reward"));
        EXPECT_EQ(findPopupField(*notice, "message")->getText(), String(c.message));
        EXPECT_EQ(findPopupField(*notice, "info_label")->getText(), String::format("%d", c.amount));
        EXPECT_EQ(findButtonField(notice->actionButton(), "ok_label")->getText(), String("Collect"));
        EXPECT_FALSE(notice->getClip()->getChildByName("cancel_btn")->isVisible());
        EXPECT_EQ(notice->closesOnOutsideTap(), c.secondFlag) << "before its reward starts";
        EXPECT_TRUE(notice->keepsHomeBarVisible());
        EXPECT_FALSE(notice->keepsHomeElementsVisible());
        const int before = popups->flyingItemCount();
        notice->onButtonPressed(*notice->actionButton());
        notice->onActionButton(notice->actionButton(), notice->actionButtonId()); // late: nothing more
        EXPECT_TRUE(notice->isClosing() || notice->isClosed());
        EXPECT_TRUE(notice->closesOnOutsideTap());
        EXPECT_EQ(popups->flyingItemCount() - before, c.flying);
        const std::vector<Sent> sent =
            c.secondFlag ? std::vector<Sent>{} : std::vector<Sent>{{528, 9, RewardNoticePopup::kLogCode}};
        EXPECT_EQ(pendingCommands(*made.home->mode), sent);
        popups->closeAll();
        popups->update(1.0f);
        popups->update(1.0f);
    }
}

TEST_F(ModelEntryPopupsTest, TheContentsPopupShowsItsDoneMarkByTheProgressEntryAndPutsItOffWithItsSecondButton) {
    const struct {
        int32_t value;
        int progress; // the home context's progress entry of the value: -1 none, 0 open, 1 done
        int pressedId;
        const char* label;
        bool markShown;
    } cases[] = {{4, 1, 0, "Open (4)", true}, {4, 0, 1, "Open (4)", false},
                 {0, -1, 0, "Open (0)", false}, {2147483647, 1, 1, "Open (2147483647)", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EntryPopupAtHome made{homeWith({}), makeEntry({69, 9, false, nullptr, c.value}), nullptr};
        if (c.progress >= 0) {
            HomeSettings* settings = made.home->mode->logic().getHomeContext()->getLinkedContext();
            ASSERT_NE(settings, nullptr);
            auto item = std::make_unique<ProgressItem>();
            item->number = c.value;
            item->done = c.progress == 1;
            settings->entries.push_back(std::move(item));
        }
        ModelEntryPopup popup(model_entries::kContentsPopupKind, *made.entry, made.home->mode.get());
        ASSERT_NE(popup.getClip(), nullptr);
        EXPECT_EQ(findPopupField(popup, "title")->getText(), String("Contents"));
        EXPECT_EQ(popup.getClip()->getChildByName("info_btn")->isVisible(), c.markShown);
        const DisplayObject* later = popup.getClip()->getChildByName("cancel_btn");
        ASSERT_NE(later, nullptr);
        EXPECT_TRUE(later->isVisible());
        ASSERT_NE(popup.actionButton(), nullptr);
        EXPECT_EQ(findButtonField(popup.actionButton(), "ok_label")->getText(), String(c.label));
        popup.onActionButton(popup.actionButton(), c.pressedId);
        EXPECT_TRUE(popup.isClosing() || popup.isClosed());
        EXPECT_EQ(pendingCommands(*made.home->mode), (std::vector<Sent>{{528, 9, 18}})) << "either button: type 69's code";
    }
}

TEST(ContentsPopupText, LinesFollowTheEntrysNumbersInTheirOrder) {
    // Numbers: three counts, the needed level, a fourth count; the player is at level 5.
    const struct {
        std::vector<int32_t> numbers;
        const char* text;
    } cases[] = {
        {{2, 30, 4, 6, 1}, "2 items\n30 coins\n4 gems\nNeeds level 6\n2 chests"},
        {{0, 0, 0, 5, 0}, ""},           // nothing positive, the level reached
        {{0, -3, 7, 5, -1}, "7 gems"},   // negative counts are left out like zero ones
        {{0, 0, 0, 9, 0}, "Needs level 9"},
        {{1, 2}, "1 items\n2 coins"},    // an entry with fewer numbers shows what it has
        {{}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(contentsPopupText(c.numbers, 5), String(c.text)) << c.text;
    }
}

TEST_F(ModelEntryPopupsTest, TheContentsPopupShowsTheEntrysLinesAndNamesItsValueOnItsButton) {
    const struct {
        bool levelAbove; // the needed level lies above the player's
        const char* title;
        const char* expectedTitle;
    } cases[] = {
        {true, "Chest", "Chest"},
        {false, nullptr, "Contents"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levelAbove);
        EntryPopupAtHome made{homeWith({}), makeEntry({50, 7, false, c.title, 12}), nullptr};
        const int32_t level = made.home->mode->logic().getLevelFromPoints();
        for (int i = 0; i < 5; ++i) {
            made.entry->setInt(i, i == 3 ? level + (c.levelAbove ? 1 : 0) : i == 1 ? 3 : 0);
        }
        ModelEntryPopup popup(61, *made.entry, made.home->mode.get());
        ASSERT_NE(popup.getClip(), nullptr);
        ASSERT_NE(popup.actionButton(), nullptr);
        EXPECT_EQ(findPopupField(popup, "title")->getText(), String(c.expectedTitle));
        const String expected = c.levelAbove ? String::format("3 coins\nNeeds level %d", level + 1) : String("3 coins");
        EXPECT_EQ(findPopupField(popup, "message")->getText(), expected);
        EXPECT_EQ(findButtonField(popup.actionButton(), "ok_label")->getText(), String("Open (12)"));
        EXPECT_FALSE(popup.closesOnOutsideTap());
        popup.onButtonPressed(*popup.actionButton());
        EXPECT_TRUE(popup.isClosing() || popup.isClosed());
        EXPECT_EQ(pendingCommands(*made.home->mode), (std::vector<Sent>{{528, 7, 29}}));
    }
}

TEST_F(ModelEntryPopupsTest, TheRewardPopupShowsItsRewardAndWhetherTheCountIsReached) {
    const struct {
        int32_t reached;
        int32_t needed;
        bool withReward;
        const char* marker;
        int statusFrame;
        const char* status;
    } cases[] = {
        {8, 5, true, "8", 0, "Reached"},
        {5, 5, true, "5", 0, "Reached"},
        {2, 6, true, "6", 1, "Not yet reached"},
        {2, 6, false, "6", 1, "Not yet reached"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reached * 10 + c.needed);
        test::RecordingRewardViews rewards;
        EntryPopupAtHome made{homeWith({}), makeEntry({68, 6}), nullptr};
        made.entry->setInt(0, c.reached);
        made.entry->setInt(1, c.needed);
        if (c.withReward) {
            made.entry->field(3)->own().reward = std::make_unique<RewardEntry>(7, 40, nullptr, 0);
        }
        auto popup = std::make_unique<ModelEntryPopup>(93, *made.entry, made.home->mode.get());
        MovieClip* clip = popup->getClip();
        ASSERT_NE(clip, nullptr);
        auto* part = dynamic_cast<MovieClip*>(clip->getChildByName(popup_parts::kRewardPart));
        ASSERT_NE(part, nullptr);
        if (c.withReward) {
            ASSERT_NE(popup->rewardView(), nullptr);
            EXPECT_EQ(popup->rewardView()->getParent(), part);
            ASSERT_EQ(rewards.entries.size(), 1u) << "one view, of the entry's copy, in layout 24";
            EXPECT_EQ(rewards.entries[0].type, 7);
            EXPECT_EQ(rewards.entries[0].value, 40);
            EXPECT_EQ(rewards.entries[0].layout, 24);
            ASSERT_NE(popup->rewardCopy(), nullptr);
            EXPECT_NE(popup->rewardCopy(), made.entry->getReward(3)); // a copy of its own
            EXPECT_EQ(part->getCurrentFrame(), part->getFrameIndexByLabel(popup_parts::kRewardPartModeLabels[1]));
            EXPECT_FALSE(part->getChildByName(popup_parts::kRewardPlaceholder)->isVisible());
        } else {
            EXPECT_EQ(popup->rewardView(), nullptr);
            EXPECT_FALSE(part->isVisible());
        }
        auto* marker = dynamic_cast<MovieClip*>(clip->getChildByName(popup_parts::kRewardMarkerPart));
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(static_cast<TextField*>(marker->getChildByName(popup_parts::kRewardMarkerText))->getText(), String(c.marker));
        auto* status = static_cast<MovieClip*>(marker->getChildByName(popup_parts::kRewardStatus));
        EXPECT_EQ(status->getCurrentFrame(), c.statusFrame);
        auto* shown = static_cast<TextField*>(status->getChildByName(popup_parts::kRewardStatusFields[c.statusFrame]));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->getText(), String(c.status));
        popup.reset(); // the view leaves the clip with the popup
    }
}

// With every kind of the game registered, the kinds the model entry popup serves make a model entry popup
// of that kind from the entry: the registry holds the class for them, and no other class of the kind (an
// empty message widget for 148, say) is made in its place.
TEST_F(ModelEntryPopupsTest, TheModelEntryPopupsKindsAreMadeFromTheEntryNotByTheRegistry) {
    registerGamePopupKinds();
    const struct {
        int kind;
        EntryShape entry;
    } cases[] = {{148, {55, 9}}, {51, {80, 9}}, {74, {74, 9}}, {93, {68, 9}}, {61, {69, 9}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_TRUE(PopupKindRegistry::instance().holdsClass<ModelEntryPopup>(c.kind));
        EntryPopupAtHome made{homeWith({}), makeEntry(c.entry), nullptr};
        std::unique_ptr<Popup> created = createEntryPopup(c.kind, *made.entry, made.home->mode.get());
        ASSERT_NE(created, nullptr);
        EXPECT_NE(dynamic_cast<ModelEntryPopup*>(created.get()), nullptr);
        EXPECT_EQ(created->getKind(), c.kind);
    }
}

} // namespace
} // namespace ql
