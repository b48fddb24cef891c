// The kind-64 row confirmation popup and the small home operations that need a running home of kPlayer
// over the sample data: the popup's row, entry, texts and buttons; the hint-7 mark; a character's clip.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppFixtures.h"
#include "CurrentHome.h"
#include "app/ClientSession.h"
#include "app/GameInstance.h"
#include "app/GroupState.h"
#include "app/HomeMode.h"
#include "app/HomeUiContext.h"
#include "app/ModeManager.h"
#include "data/DataLoader.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "home/FieldCommand.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "screens/home/HomeSupport.h"
#include "screens/home/RowConfirmPopup.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ClipSlot.h"
#include "ui/MovieClip.h"
#include "ui/PanelOperations.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

namespace ql::row_confirm_test {
namespace {

const LongId kPlayer(1, 100000);

class RowConfirmPopupTest : public test::SampleHomeTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SampleHomeTest::SetUp());
        knight = DataTables::getTable(16)->findByNameSilent(String("knight"));
        ASSERT_NE(knight, nullptr);
    }
    void TearDown() override {
        SampleHomeTest::TearDown();
    }
    HomeModel& model() { return *home->editableContext()->getModel(); }
    static std::string text(const Popup& popup, int role) {
        const TextField* field = popup.getClip()->findTextField(rowConfirmPopupName(role));
        return field != nullptr ? field->getText().c_str() : "(none)";
    }
    static bool closed(const Popup& popup) { return popup.isClosing() || popup.isClosed(); }

    const GameData* knight = nullptr;
};

// A GlobalId without a table-16 row (another table's, or none) closes the popup and builds nothing.
TEST_F(RowConfirmPopupTest, WithoutTheCharacterRowThePopupClosesAtOnce) {
    const GameData* location = DataTables::getTable(15)->rowAt(0);
    ASSERT_NE(location, nullptr);
    for (int32_t globalId : {location->getGlobalId(), 0, knight->getGlobalId() + 100000}) {
        std::unique_ptr<RowConfirmPopup> popup = RowConfirmPopup::create(globalId);
        EXPECT_TRUE(closed(*popup)) << globalId;
        EXPECT_EQ(popup->row(), nullptr) << globalId;
        EXPECT_TRUE(popup->buttonActions().empty()) << globalId;
    }
}

// The title and the body naming the character; confirm (1) and cancel (2) with their sounds, the close
// button, and the two stored children hidden.
TEST_F(RowConfirmPopupTest, TheRowsPopupNamesTheCharacterAndRegistersItsTwoIds) {
    std::unique_ptr<RowConfirmPopup> popup = RowConfirmPopup::create(knight->getGlobalId());
    ASSERT_FALSE(closed(*popup));
    EXPECT_EQ(popup->row(), knight);
    EXPECT_EQ(popup->getKind(), 64);
    ASSERT_NE(popup->getClip(), nullptr);
    EXPECT_EQ(text(*popup, kRowConfirmTitle), "Confirm");
    EXPECT_EQ(text(*popup, kRowConfirmBody), "Choose: " + std::string(rowDisplayName(knight).c_str()));
    const struct {
        int role;
        int id;
        const char* sound;
    } buttons[] = {{kRowConfirmOk, row_confirm::kOkId, row_confirm::kOkSound},
                   {kRowConfirmCancel, row_confirm::kCancelId, row_confirm::kCancelSound}};
    for (const auto& b : buttons) {
        int found = 0;
        for (const auto& action : popup->buttonActions()) {
            if (action->id != b.id) {
                continue;
            }
            ++found;
            EXPECT_FALSE(action->closeOnly);
            auto* made = dynamic_cast<GameButton*>(action->button);
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(std::string(made->getSound().c_str()), b.sound);
        }
        EXPECT_EQ(found, 1) << b.id;
    }
    for (int role : {kRowConfirmPrice, kRowConfirmBadge}) {
        const DisplayObject* child = popup->getClip()->getChildByName(rowConfirmPopupName(role));
        ASSERT_NE(child, nullptr) << role;
        EXPECT_FALSE(child->isVisible()) << role;
    }
    // Kind 64 is its class's, made by the opener.
    const PopupKindRegistry& kinds = PopupKindRegistry::instance();
    registerRowConfirmPopupKind();
    ASSERT_TRUE(kinds.isRegistered(RowConfirmPopup::kKind));
    EXPECT_EQ(kinds.create(RowConfirmPopup::kKind), nullptr) << "made only by its opener";
}

// The entry: the context's item of the row's list (the first list unless the player's flag picks the
// second); when the context has none, the home model's row entry for the row; else none.
TEST_F(RowConfirmPopupTest, TheEntryIsTheContextsItemForTheRow) {
    EXPECT_EQ(RowConfirmPopup::create(knight->getGlobalId())->entry(), nullptr) << "no item for the knight";
    EXPECT_EQ(RowConfirmPopup::create(knight->getGlobalId())->modelEntry(), nullptr) << "no row entry either";
    // The model's row entries have the knight, the context's lists not: the model's entry is the fallback.
    model().rowEntries.push_back({DataTables::getTable(16)->rowAt(0) == knight ? DataTables::getTable(16)->rowAt(1)
                                                                               : DataTables::getTable(16)->rowAt(0),
                                  1, 2});
    model().rowEntries.push_back({knight, 3, 4});
    {
        const std::unique_ptr<RowConfirmPopup> popup = RowConfirmPopup::create(knight->getGlobalId());
        EXPECT_EQ(popup->entry(), nullptr);
        ASSERT_NE(popup->modelEntry(), nullptr) << "the model's entry for the row";
        EXPECT_EQ(popup->modelEntry(), &model().rowEntries[1]);
        EXPECT_EQ(popup->modelEntry()->value, 4);
    }
    auto other = std::make_unique<HomeModelItem>();
    other->row = DataTables::getTable(16)->rowAt(0) == knight ? DataTables::getTable(16)->rowAt(1)
                                                               : DataTables::getTable(16)->rowAt(0);
    auto item = std::make_unique<HomeModelItem>();
    item->row = knight;
    const HomeModelItem* expected = item.get();
    model().events.push_back(std::move(other));
    model().events.push_back(std::move(item));
    // With the context's item the model's entry is not taken.
    const std::unique_ptr<RowConfirmPopup> popup = RowConfirmPopup::create(knight->getGlobalId());
    EXPECT_EQ(popup->entry(), expected);
    EXPECT_EQ(popup->modelEntry(), nullptr);
    EXPECT_EQ(homeEntryForRow(knight).item, expected);
    EXPECT_EQ(homeEntryForRow(nullptr).item, nullptr);
    EXPECT_EQ(homeEntryForRow(nullptr).modelEntry, nullptr);
}

// Hint 7 is marked done once: command 567 with value 28 | 0x80 while bit 7 is clear.
TEST_F(RowConfirmPopupTest, TheHint7MarkQueuesTheValueWithBit7OnlyWhileItIsClear) {
    HomeSettings* settings = home->editableContext()->getLinkedContext();
    ASSERT_NE(settings, nullptr);
    settings->addConfigValue(kHintDoneConfigId, 0x401);
    const size_t before = home->pendingCount();
    ASSERT_TRUE(markHint7Done());
    ASSERT_EQ(home->pendingCount(), before + 1);
    const Command* last = home->logic().getCommandManager().getPending().back().get();
    ASSERT_EQ(last->getType(), 567);
    EXPECT_EQ(static_cast<const SetProgressFlag28Command*>(last)->getInt(0), 0x481);
    settings->configValues.back().value = 0x481;
    EXPECT_FALSE(markHint7Done()) << "bit 7 set";
    EXPECT_EQ(home->pendingCount(), before + 1);
}

// The character's clip stands at the placeholder as a child of the parent, and the sample goes.
TEST_F(RowConfirmPopupTest, ACharactersClipIsPlacedAtThePlaceholderAndHidesTheSample) {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 40, 40, 200, 200, 200, 255}});
    w.addTimeline(2, {{1, String(kCharacterClipSample)}});
    w.addTimeline(3, {{2, String(kCharacterClipPlace)}});
    w.addTimeline(4, {{1, String("other")}});
    w.addExport("with_place", 3);
    w.addExport("without_place", 4);
    const std::vector<uint8_t> bytes = w.write();
    std::shared_ptr<ClipFile> file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("place_test.qc"));
    ASSERT_NE(file, nullptr);
    std::unique_ptr<MovieClip> without = file->instantiateExport("without_place");
    std::unique_ptr<MovieClip> parent = file->instantiateExport("with_place");
    ASSERT_TRUE(without != nullptr && parent != nullptr);
    EXPECT_EQ(placeCharacterClip(knight, without.get()), nullptr) << "no placeholder";
    EXPECT_EQ(placeCharacterClip(nullptr, parent.get()), nullptr);
    EXPECT_EQ(placeCharacterClip(knight, nullptr), nullptr);
    MovieClip* place = parent->findMovieClip(kCharacterClipPlace);
    ASSERT_NE(place, nullptr);
    const DisplayObject* sample = place->getChildByName(kCharacterClipSample);
    ASSERT_NE(sample, nullptr);
    EXPECT_TRUE(sample->isVisible());
    std::unique_ptr<DataClipSlot> slot = placeCharacterClip(knight, parent.get());
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->getParent(), parent.get());
    EXPECT_FALSE(sample->isVisible());
    slot->removeFromParent();
}

} // namespace
} // namespace ql::row_confirm_test
