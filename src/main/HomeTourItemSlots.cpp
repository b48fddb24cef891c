/*
 * Builds a small panel clip in memory, fills its placeholders through HomePanel and then feeds a
 * made-up reward list to two list sources. The panel finds its rows through the saved table-40
 * list in the keychain, so that list and its environment name are replaced first and put back once
 * the panel has been read. The helpers supply the clip, the row ids and the button count, and
 * everything gathered goes out in a single printed line.
 */
#include "main/HomeTourItemSlots.h"

#include <memory>
#include <vector>

#include "screens/home/HomePanel.h"
#include "screens/rewards/RewardListSources.h"
#include "screens/rewards/RewardItemView.h"
#include "screens/rewards/RewardViews.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/KeychainFlags.h"
#include "data/SavedTable40Rows.h"
#include "home/HomeSettings.h"
#include "main/HomeTourLine.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"

namespace {

// The item panel: a backing, then placeholders item_1, item_2, item_3 and item_5 (the designer left out 4).
std::unique_ptr<ql::MovieClip> homeTourItemPanel(std::shared_ptr<ql::ClipFile>& file) {
    // Clip 10 wraps shape 1 and clip 11 places it five times under different names, so one drawing
    // serves the backing and the four placeholders. The written bytes are parsed back as a loaded
    // file would be.
    ql::ClipFileWriter w;
    w.addShape(1, {{0, 0, 48, 48, 90, 110, 160, 255}});
    w.addTimeline(10, {{1, "face"}});
    w.addTimeline(11, {{10, "back"}, {10, "item_1"}, {10, "item_2"}, {10, "item_3"}, {10, "item_5"}});
    w.addExport("item_panel", 11);
    const std::vector<uint8_t> bytes = w.write();
    file = ql::ClipFile::fromBytes(bytes.data(), bytes.size(), ql::String("item_panel.qc"));
    // The file goes back to the caller next to the clip, which keeps it loaded while the clip is
    // in use.
    return file != nullptr ? file->instantiateExport("item_panel") : nullptr;
}

// Gives 0 for a table that is not there or a row past its end, so a smaller data set shortens
// nothing: the id list still gets three entries.
int32_t homeTourRowId(int table, int row) {
    const ql::DataTable* t = ql::DataTables::getTable(table);
    const ql::GameData* r = t != nullptr && row < t->rowCount() ? t->rowAt(row) : nullptr;
    return r != nullptr ? r->getGlobalId() : 0;
}

// Counts by actual type: a slot that is empty or holds another kind of object adds nothing, so the
// result can be lower than the slot count.
int homeTourButtons(const ql::HomePanel& panel) {
    int made = 0;
    for (int i = 0; panel.itemButtons != nullptr && i < panel.itemButtons->count(); ++i) {
        made += dynamic_cast<ql::RowItemButton*>((*panel.itemButtons)[i]) != nullptr ? 1 : 0;
    }
    return made;
}

} // namespace

void runHomeTourItemSlots(double seconds) {
    std::shared_ptr<ql::ClipFile> file;
    std::unique_ptr<ql::MovieClip> clip = homeTourItemPanel(file);
    if (clip == nullptr) {
        printHomeTourLine(seconds, "item slots: no panel clip");
        return;
    }
    // The featured rows: a table-40 row and two table-52 rows, saved for the walk only (the player's own
    // list comes back afterwards).
    const ql::String environment = ql::savedIdEnvironment();
    if (environment.isEmpty()) ql::setSavedIdEnvironment(ql::String("local")); // the list is kept per environment
    const ql::String saved = ql::readKeychainEntry(ql::savedTable40RowsKey());
    ql::Array<int32_t> ids;
    for (int32_t id : {homeTourRowId(40, 1), homeTourRowId(52, 0), homeTourRowId(52, 1)}) {
        ids.add(id);
    }
    // Has to come before the refresh, which reads the saved list.
    ql::saveTable40RowIds(ids);
    ql::HomePanel panel(clip.get());
    panel.refresh(ql::HomePanel::kItemMode);
    const int firstButtons = homeTourButtons(panel);
    // Kept for its address only. The refreshes below replace the buttons, so it must not be
    // dereferenced after them.
    const ql::DisplayObject* first = panel.itemButtons != nullptr && panel.itemButtons->count() > 0
                                         ? (*panel.itemButtons)[0] : nullptr;
    // Leaving item mode and coming back makes the panel fill its slots a second time.
    panel.refresh(0);
    panel.refresh(ql::HomePanel::kItemMode);
    const int slots = panel.itemButtons != nullptr ? panel.itemButtons->count() : 0;
    const bool fresh = slots > 0 && (*panel.itemButtons)[0] != first;
    const bool fifthKept = clip->findMovieClip("item_5") != nullptr;
    // The list goes back before the environment does: it was saved under the environment set
    // above, and the other order would write it to a different one.
    ql::writeKeychainEntry(ql::savedTable40RowsKey(), saved);
    ql::setSavedIdEnvironment(environment);

    // A reward list of a type-4, a type-2 and a type-30 entry through both sources.
    ql::RewardBundle bundle;
    for (int32_t type : {4, 2, 30}) {
        bundle.rewards.add(new ql::RewardEntry(type, 3, nullptr, 0));
    }
    ql::RewardListSource plain(&bundle, 0);
    ql::FilteredRewardListSource filtered(&bundle);
    // Stays -1 when the plain source has made no view; otherwise it ends as the layout of the last
    // view made.
    int plainLayout = -1;
    int filteredRows = 0;
    for (int i = 0; i < bundle.rewards.count(); ++i) {
        plain.createItemClip(i);
        plainLayout = plain.views().count() > 0 ? plain.views()[plain.views().count() - 1]->layout() : -1;
        // A null clip means the filtered source left the entry out.
        filteredRows += filtered.createItemClip(i) != nullptr ? 1 : 0;
    }
    printHomeTourLine(seconds,
                      "item slots: %d buttons in %d slots, %s the second time, placeholder 5 %s; reward list "
                      "rows: %d in layout %d, %d of %d kept by the filtered list",
                      firstButtons, slots, fresh ? "fresh" : "the same", fifthKept ? "kept" : "gone",
                      plain.views().count(), plainLayout, filteredRows, bundle.rewards.count());
}
