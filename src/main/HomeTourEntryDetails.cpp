/*
 * Fills a details panel from row 0 of table 15 and prints its texts and its two clip slots, then
 * prints which clip a panel picks for an entry, a map row, both in the alternate mode, and
 * neither. The first panel serves the filling and the entry case, so its filled state is printed
 * before showClip changes it. The other cases each get a fresh panel, so nothing carries over from
 * one to the next.
 */
#include "main/HomeTourEntryDetails.h"

#include <string>

#include "app/HomeMode.h"
#include "app/HomeScreenHolder.h"
#include "data/DataTables.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table48Data.h"
#include "datatools/EntryDetailsPanel.h"
#include "main/HomeTourLine.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace {

// A panel without a clip and a clip without the named field both give an empty text, so "" in the
// printed line doesn't tell which was absent.
std::string entryTourText(const ql::EntryDetailsPanel& panel, const char* name) {
    ql::TextField* field = panel.getClip() != nullptr ? panel.getClip()->findTextField(name) : nullptr;
    return field != nullptr ? field->getText().c_str() : "";
}

// "file/export loaded" (or "empty" when the slot holds no clip); "none" without a slot.
std::string entryTourSlot(const ql::DataClipSlot* slot, const ql::String& file, const ql::String& exportName) {
    if (slot == nullptr) {
        return "none";
    }
    // The names come from the caller's row and only the last word from the slot, so the text says
    // which clip the row asks for and whether the slot holds any clip, not which one.
    return std::string(file.c_str()) + "/" + exportName.c_str() + (slot->getClip() != nullptr ? " loaded" : " empty");
}

std::string entryTourShown(const ql::EntryDetailsPanel& panel) {
    // The slot name is the test for "something is shown"; file and export are read only once it is
    // set. A clip shown under "map" prints as "file/export as map".
    if (panel.getShownSlot().isEmpty()) {
        return "nothing";
    }
    return std::string(panel.getShownFile().c_str()) + "/" + panel.getShownExport().c_str() + " as " +
           panel.getShownSlot().c_str();
}

} // namespace

void runHomeTourEntryDetails(ql::HomeMode& home, double seconds) {
    // dynamic_cast of a null pointer is null, so this one test covers both a row that isn't there
    // and a row of another type.
    const auto* entry = dynamic_cast<const ql::Table15Data*>(ql::DataTables::getRow(15, 0));
    if (entry == nullptr) {
        printHomeTourLine(seconds, "entry details: no table-15 entry");
        return;
    }
    ql::EntryDetailsPanel panel;
    int screenUpdates = 0;
    // Must be set before showDetails, which is the call being counted. The lambda refers to the
    // local counter, so it may only run while this function does. It counts only the calls that
    // find a home screen holder.
    panel.setOnShown([&home, &screenUpdates] {
        if (ql::HomeScreenHolder* screen = home.controller()) {
            screen->updateScreenVisibility(0.0f);
            ++screenUpdates;
        }
    });
    panel.showDetails(entry);
    const ql::MovieClip* clip = panel.getClip();
    // The mode reference can be empty; the slot text below then gets empty names instead of
    // reading through null.
    const ql::Table48Data* mode = entry->ref2.get();
    const ql::DisplayObject* entryPlace =
        clip != nullptr ? clip->getChildByName(ql::EntryDetailsPanel::kEntryPlaceholder) : nullptr;
    // The placeholder prints "hidden" only when it was found and is invisible; a missing
    // placeholder prints "shown" like a visible one.
    printHomeTourLine(seconds,
                      "entry details of %s: \"%s\", \"%s\", \"%s\", \"%s\", \"%s\"; entry clip %s (placeholder %s), "
                      "mode clip %s; screen updated %d time(s)",
                      entry->getNameString().c_str(), entryTourText(panel, ql::EntryDetailsPanel::kTitleField).c_str(),
                      entryTourText(panel, ql::EntryDetailsPanel::kModeField).c_str(),
                      entryTourText(panel, ql::EntryDetailsPanel::kEntryField).c_str(),
                      entryTourText(panel, ql::EntryDetailsPanel::kClipCaptionField).c_str(),
                      entryTourText(panel, ql::EntryDetailsPanel::kModeCaptionField).c_str(),
                      entryTourSlot(panel.getEntrySlot(), entry->getClipFile(), entry->getClipExport()).c_str(),
                      entryPlace != nullptr && !entryPlace->isVisible() ? "hidden" : "shown",
                      entryTourSlot(panel.getModeSlot(), mode != nullptr ? mode->getClipFile() : ql::String(),
                                    mode != nullptr ? mode->getClipExport() : ql::String())
                          .c_str(),
                      screenUpdates);

    // With no map row this is null, and the map-only panel below then gets the same two nulls as
    // the last one.
    const ql::Table47Data* map = entry->getRef1().get();
    panel.showClip(entry, nullptr, ql::String("entry"));
    const std::string ofEntry = entryTourShown(panel);
    ql::EntryDetailsPanel mapOnly;
    mapOnly.showClip(nullptr, map, ql::String("map"));
    ql::EntryDetailsPanel alternate;
    alternate.setAlternateMode(true);
    alternate.showClip(entry, map, ql::String("alternate"));
    ql::EntryDetailsPanel neither;
    neither.showClip(nullptr, nullptr, ql::String("none"));
    printHomeTourLine(seconds, "entry clip of %s: %s; of map %s alone: %s; alternate: %s; no rows: %s",
                      entry->getNameString().c_str(), ofEntry.c_str(),
                      map != nullptr ? map->getNameString().c_str() : "none", entryTourShown(mapOnly).c_str(),
                      entryTourShown(alternate).c_str(), entryTourShown(neither).c_str());
}
