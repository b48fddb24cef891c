/*
 * Looks up one item, shows its visual on a card button and prints the chosen row beside two direct
 * lookups, so the card's choice can be compared with the item's own row and the default.
 */
#include "main/HomeTourCardVisual.h"

#include <memory>
#include <vector>

#include "app/CardVisual.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/rows/Table52Data.h"
#include "main/HomeTourLine.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/PartsAnimator.h"

namespace {

constexpr const char* kCardVisualTourItem = "bow";
constexpr const char* kCardVisualTourClipFile = "ui/main.qc";
constexpr const char* kCardVisualTourExport = "category_archer";

// Lets a lookup that found nothing be printed as "none".
const char* rowName(const ql::GameData* row) {
    return row != nullptr ? row->getName().c_str() : "none";
}

} // namespace

void runHomeTourCardVisual(double seconds) {
    const ql::GameData* item = ql::DataTables::findInTable(ql::String(kCardVisualTourItem), 29, nullptr);
    if (item == nullptr) {
        printHomeTourLine(seconds, "card visual: no item row '%s'\n", kCardVisualTourItem);
        return;
    }
    ql::GameButton card;
    const ql::String file(kCardVisualTourClipFile);
    // An unregistered clip file is no reason to stop: the card then has no clip, the visual is
    // still requested and the line says "no clip".
    if (ql::isClipFileRegistered(file)) {
        card.setup(ql::createExportedClip(file, kCardVisualTourExport));
    }
    // The home model keeps no owned visual rows yet: the card falls back to the table's search.
    const std::vector<const ql::GameData*> owned;
    // May be null, in which case the line prints "nothing" and 0 parts.
    ql::PartsAnimator* shown = ql::showCardVisual(card, item, owned);
    printHomeTourLine(seconds,
                      "card visual: the %s card shows %s (%s, %d parts). own visual %s, kind 1 default %s\n",
                      kCardVisualTourItem, shown != nullptr ? rowName(shown->row()) : "nothing",
                      card.clip() != nullptr ? "on its clip" : "no clip", shown != nullptr ? shown->partCount() : 0,
                      rowName(ql::findVisualRow(1, item, true)), rowName(ql::findVisualRow(1, nullptr, false)));
}
