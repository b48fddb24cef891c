/*
 * Checks which appearance the preview shows and where its parts land. The first test fills the
 * home's flag row and the selected appearance with different rows, then shows the preview by mode
 * and context, so the row found in each placeholder tells which source was read. It shows each
 * preview twice on the same clip to catch leftovers. The second test copies a row clip and
 * compares it with its source.
 */
#include <gtest/gtest.h>

#include <memory>

#include "screens/AppearancePreview.h"
#include "data/GameData.h"
#include "home/HomeContext.h"
#include "ui/ClipSlot.h"
#include "ui/MovieClip.h"

namespace ql::test {
namespace {

TEST(AppearancePreviewTest, ThePartsGoToTheirPlaceholdersFromTheChosenAppearance) {
    // These rows are told apart by address alone, so each must outlive the previews pointing at
    // it.
    GameData character(nullptr), hat(nullptr), cape(nullptr), boots(nullptr), paint(nullptr), oldHat(nullptr);
    HomeContext context;
    FlagRowRecord& own = context.flagRows.findOrCreate(&character);
    own.setPart(1, &hat, false);
    own.setPart(2, &cape, false);
    own.setPart(3, &boots, false);
    own.setPart(4, &paint, true);
    struct Case {
        int mode;
        bool withContext;
        const GameData* first; // what the first placeholder shows
        int items;             // placed: parts and the colouring
        bool third;
    };
    const Case cases[] = {
        {1, true, &hat, 3, true},       // the home's current appearance of the character
        {0, true, &oldHat, 1, false},   // the selected one: only its first part
        {1, false, &oldHat, 1, false},  // no home context: the selected one
    };
    for (const Case& c : cases) {
        AppearancePreviewPart part;
        ASSERT_NE(part.ownedClip(), nullptr);
        EXPECT_EQ(part.listName().view(), "appearance_preview");
        part.mode = c.mode;
        part.entry = &character;
        // Set in every case, so the first case also proves that the home's row wins over a filled
        // selection.
        part.selected.setPart(1, &oldHat, false);
        showAppearancePreview(part, c.withContext ? &context : nullptr);
        ASSERT_EQ(static_cast<int>(part.items().size()), c.items);
        EXPECT_EQ(part.items()[0]->row(), c.first);
        EXPECT_EQ(part.items()[0]->rowName().view(), appearance_preview::kPartSlots[0]);
        EXPECT_EQ(part.items()[0]->getParent(), part.ownedClip());
        const DisplayObject* slot = part.ownedClip()->getChildByName(appearance_preview::kPartSlots[0]);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(part.items()[0]->getX(), slot->getX());
        EXPECT_EQ(part.thirdPart() != nullptr, c.third);
        // The boots are missing from items(): hat, cape and paint take indexes 0 to 2, and part 3
        // is reached through thirdPart().
        if (c.items == 3) {
            EXPECT_EQ(part.items()[1]->row(), &cape);
            EXPECT_EQ(part.items()[2]->row(), &paint);
            EXPECT_EQ(part.items()[2]->rowName().view(), appearance_preview::kColourSlot);
            EXPECT_EQ(part.thirdPart()->row(), &boots);
        }
        // A second show replaces what the first placed.
        const int children = part.ownedClip()->getNumChildren();
        showAppearancePreview(part, c.withContext ? &context : nullptr);
        EXPECT_EQ(part.ownedClip()->getNumChildren(), children);
    }
}

TEST(AppearancePreviewTest, ACopiedRowClipShowsTheSameRowInASlotOfItsOwn) {
    GameData row(nullptr);
    RowClipSprite first(String("hat"), &row);
    first.setPosition(12.0f, 4.0f);
    RowClipSprite copy(first);
    EXPECT_EQ(copy.rowName().view(), "hat");
    EXPECT_EQ(copy.row(), &row);
    // The copy keeps row, name and position but must not share the source's slot object.
    EXPECT_NE(copy.slot(), first.slot());
    EXPECT_EQ(copy.getX(), 12.0f);
    EXPECT_EQ(copy.getNumChildren(), 1);
}

} // namespace
} // namespace ql::test
