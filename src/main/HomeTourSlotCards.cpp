/*
 * Builds a small clip file in memory, lets a numbered slot panel fill it with item cards, and
 * counts the cards. The panel lives in an inner scope, so its destructor has run by the time the
 * clip is searched for leftover card children. The clip, its file and the source entry are
 * declared outside that scope because the panel works on them.
 */
#include "main/HomeTourSlotCards.h"

#include <memory>
#include <vector>

#include "app/RowItemCard.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "home/HomeModel.h"
#include "main/HomeTourLine.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"

namespace {

// The slot panel: a backing, then slots 1 to 3, each with its two card parts holding the card's child.
std::unique_ptr<ql::MovieClip> homeTourSlotPanel(std::shared_ptr<ql::ClipFile>& file) {
    // The timelines are built from the inside out. 10 is the card's face, 11 a card part with a
    // named child, 12 a slot with an entry part and an empty part, and 13 the panel with three
    // slots. The names are the ones the panel code and the counter below search for, so they must
    // stay in step.
    ql::ClipFileWriter w;
    w.addShape(1, {{0, 0, 48, 48, 90, 110, 160, 255}});
    w.addTimeline(10, {{1, "face"}});
    w.addTimeline(11, {{1, "back"}, {10, ql::RowItemCard::kChildName}});
    w.addTimeline(12, {{11, ql::NumberedSlotPanel::kEntryPart}, {11, ql::NumberedSlotPanel::kEmptyPart}});
    w.addTimeline(13, {{1, "back"}, {12, "slot_1"}, {12, "slot_2"}, {12, "slot_3"}});
    w.addExport("slot_panel", 13);
    const std::vector<uint8_t> bytes = w.write();
    // The file goes back to the caller through the reference parameter. There it is declared
    // before the clip, so the clip made from it is destroyed first.
    file = ql::ClipFile::fromBytes(bytes.data(), bytes.size(), ql::String("slot_panel.qc"));
    return file != nullptr ? file->instantiateExport("slot_panel") : nullptr;
}

// Counts the card parts that still have their named child. The freshly built clip has 3 slots x 2
// parts = 6, and a missing slot or part counts as zero.
int homeTourCardChildren(const ql::MovieClip& clip) {
    int found = 0;
    for (const char* slot : {"slot_1", "slot_2", "slot_3"}) {
        const ql::MovieClip* s = clip.findMovieClip(slot);
        for (const char* part : {ql::NumberedSlotPanel::kEntryPart, ql::NumberedSlotPanel::kEmptyPart}) {
            const ql::MovieClip* p = s != nullptr ? s->findMovieClip(part) : nullptr;
            found += p != nullptr && p->getChildByName(ql::RowItemCard::kChildName) != nullptr ? 1 : 0;
        }
    }
    return found;
}

} // namespace

void runHomeTourSlotCards(double seconds) {
    std::shared_ptr<ql::ClipFile> file;
    std::unique_ptr<ql::MovieClip> clip = homeTourSlotPanel(file);
    if (clip == nullptr) {
        printHomeTourLine(seconds, "slot cards: no panel clip");
        return;
    }
    // The first slot's source entry shows the first table-63 row; the other slots have none.
    const ql::DataTable* table = ql::DataTables::getTable(63);
    ql::HomeModelItem entry;
    // Stays null when the table is absent or has no rows. The panel is still built then, and the
    // count of cards with a row leaves this entry out.
    entry.row = table != nullptr && table->rowCount() > 0 ? table->rowAt(0) : nullptr;
    int slots = 0;
    int buttons = 0;
    int current = 0;
    int withRow = 0;
    {
        // One entry is supplied for three slots, and 2 names the current slot. The tallies are
        // copied into outer variables because the panel and its cards are gone when the line is
        // printed.
        ql::NumberedSlotPanel panel(clip.get(), {&entry}, 2);
        slots = panel.slotCount();
        for (const auto& card : panel.cards()) {
            buttons += card->button() != nullptr ? 1 : 0;
            // State code 1 is what this count takes as the mark of a current card.
            current += card->stateCode() == 1 ? 1 : 0;
            withRow += card->item() != nullptr && card->item()->row != nullptr ? 1 : 0;
        }
    }
    printHomeTourLine(seconds,
                      "slot cards: %d slots, %d cards shown, %d current, %d with the entry's row. %d left after "
                      "the panel closed",
                      slots, buttons, current, withRow, homeTourCardChildren(*clip));
}
