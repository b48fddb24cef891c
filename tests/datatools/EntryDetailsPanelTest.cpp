#include <gtest/gtest.h>

#include "../data/EntryRowsTestSupport.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table47Data.h"
#include "datatools/EntryDetailsPanel.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

class EntryDetailsPanelTest : public EntryRowsTest {
protected:
    void SetUp() override {
        EntryRowsTest::SetUp();
        loadEntryTables();
        DataTables::resolveReferences();
    }
    static const Table15Data* entry(const char* name) {
        return name != nullptr ? findInTable15(String(name), nullptr) : nullptr;
    }
    static const String& fieldText(const EntryDetailsPanel& panel, const char* name) {
        return panel.getClip()->findTextField(name)->getText();
    }
};

TEST_F(EntryDetailsPanelTest, ShowClipPicksThePairByModeAndRows) {
    const Table47Data* arena = findInTable47(String("arena"), nullptr);
    ASSERT_NE(arena, nullptr);
    struct Case {
        bool alternate;
        const char* entry;
        bool map;
        const char* file; // null: nothing shown
        const char* exportName;
        const char* slot;
    };
    const Case cases[] = {
        {false, "own", false, "own.clip", "own_export", EntryDetailsPanel::kEntrySlot},
        {false, "fallback", true, "arena.clip", "arena_export", EntryDetailsPanel::kEntrySlot}, // the chain's end
        {true, "own", false, "mode.clip", "mode_0_alt", EntryDetailsPanel::kAlternateSlot},     // table 48's pair 2
        {true, "fallback", true, nullptr, nullptr, nullptr},  // alternate without a second pair: nothing
        {false, nullptr, true, "arena.clip", "arena_export", EntryDetailsPanel::kEntrySlot},
        {true, nullptr, true, nullptr, nullptr, nullptr},
        {false, nullptr, false, nullptr, nullptr, nullptr},   // no rows at all
    };
    ErrorCounter errors; // the clip files are not loaded: each shown pair reports its missing file
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry != nullptr ? c.entry : "(none)") + (c.alternate ? " alternate" : ""));
        EntryDetailsPanel panel;
        panel.setAlternateMode(c.alternate);
        panel.showClip(entry(c.entry), c.map ? arena : nullptr, String("caption"));
        if (c.file == nullptr) {
            EXPECT_TRUE(panel.getShownSlot().isEmpty());
            EXPECT_EQ(panel.getEntrySlot(), nullptr);
            EXPECT_TRUE(fieldText(panel, EntryDetailsPanel::kClipCaptionField).isEmpty());
            continue;
        }
        EXPECT_EQ(panel.getShownFile(), c.file);
        EXPECT_EQ(panel.getShownExport(), c.exportName);
        EXPECT_EQ(panel.getShownSlot(), c.slot);
        EXPECT_EQ(fieldText(panel, EntryDetailsPanel::kClipCaptionField), "caption");
        ASSERT_NE(panel.getEntrySlot(), nullptr);
        EXPECT_EQ(panel.getEntrySlot()->getParent(), panel.getClip());
    }
    EXPECT_EQ(errors.count(), 4);
}

TEST_F(EntryDetailsPanelTest, ShowDetailsFillsTheTextsAndPutsBothSlotsInPlaceOfTheirPlaceholders) {
    ErrorCounter errors;
    EntryDetailsPanel panel;
    int shown = 0;
    panel.setOnShown([&] { ++shown; });
    panel.showDetails(nullptr);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(panel.getEntrySlot(), nullptr);

    const Table15Data* own = entry("own");
    panel.showDetails(own);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(panel.getEntry(), own);
    // Without a text table a key stands for its text.
    EXPECT_EQ(fieldText(panel, EntryDetailsPanel::kEntryField), own->getTextKey());
    MovieClip* clip = panel.getClip();
    for (const char* placeholder : {EntryDetailsPanel::kEntryPlaceholder, EntryDetailsPanel::kModePlaceholder}) {
        SCOPED_TRACE(placeholder);
        EXPECT_FALSE(clip->getChildByName(placeholder)->isVisible());
    }
    ASSERT_NE(panel.getEntrySlot(), nullptr);
    ASSERT_NE(panel.getModeSlot(), nullptr);
    EXPECT_EQ(panel.getEntrySlot()->getParent(), clip);
    EXPECT_EQ(panel.getModeSlot()->getParent(), clip);
    // own.clip is not registered: it was loaded at once (and failed) and is remembered.
    EXPECT_EQ(panel.getRememberedFile(), "own.clip");
    EXPECT_FALSE(panel.rememberedFileLoaded());

    // Another entry replaces both slots and the remembered file.
    const DataClipSlot* firstSlot = panel.getEntrySlot();
    panel.showDetails(entry("fallback"));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(panel.getRememberedFile(), "arena.clip");
    EXPECT_NE(panel.getEntrySlot(), firstSlot);
    EXPECT_EQ(clip->getNumChildren(), 10); // eight parts and the two slots, none left over
    EXPECT_EQ(errors.count(), 5); // per entry: no loader for its file, its clip; mode 0's clip
}

} // namespace
} // namespace ql::test
