/*
 * Builds a one-row clip in memory, instantiates it and lets a price tag place the price text and
 * its coin, reading the places back from the row's own children. The calls on the tag run in a
 * fixed order: the second and third are each judged against the places the first one left.
 */
#include "main/HomeTourPriceIcon.h"

#include <memory>

#include "main/HomeTourLine.h"
#include "main/SystemFont.h"
#include "text/Font.h"
#include "text/FontManager.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/PriceText.h"
#include "ui/TextField.h"

namespace {

void runPriceIcon(double seconds, ql::Font& font) {
    ql::ClipFileWriter w;
    w.addShape(1, {{0, 0, 24, 24, 255, 200, 40, 255}});
    w.addTextField(2, ql::String(""), {0, 0, 200, 24});
    // The ids refer to the shape and the field added above; the names are what the child lookups
    // and setPrice go by.
    w.addTimeline(3, {{1, "coin"}, {2, "cost"}});
    w.addExport("price_row", 3);
    const auto bytes = w.write();
    auto file = ql::ClipFile::fromBytes(bytes.data(), bytes.size(), ql::String("price_row.qc"));
    std::unique_ptr<ql::MovieClip> row = file != nullptr ? file->instantiateExport("price_row") : nullptr;
    ql::DisplayObject* coin = row != nullptr ? row->getChildByName("coin") : nullptr;
    ql::TextField* field = row != nullptr ? row->findTextField("cost") : nullptr;
    if (coin == nullptr || field == nullptr) {
        printHomeTourLine(seconds, "price with icon: no clip");
        return;
    }
    field->setFont(&font);
    field->setAutoFit(false);
    ql::PriceTag tag(row.get());
    tag.setPrice("cost", 1500, "coin");
    const ql::String shown = field->getText();
    // Copied as numbers, because coin and field point at live children that later calls may move.
    const float coinX = coin->getX();
    const float textX = field->getX();
    tag.setPrice("cost", 1500, "coin");
    // Compared exactly, so even a drift too small for the printed whole numbers counts as moved.
    const bool steady = coin->getX() == coinX && field->getX() == textX;
    // The clip has no child called "gem".
    const bool missing = tag.setPrice("cost", 20, "gem");
    printHomeTourLine(seconds,
                      "price with icon: %s beside its coin, the pair centred: coin at %.0f, text moved by %.0f. "
                      "again: %s. a missing icon %s",
                      shown.c_str(), static_cast<double>(coinX), static_cast<double>(textX), steady ? "the same" : "moved",
                      !missing && field->getX() == textX ? "leaves the text where it is" : "moved the text");
}

} // namespace

void runHomeTourPriceIcon(double seconds) {
    if (!runWithHomeFont(seconds, false, runPriceIcon)) {
        printHomeTourLine(seconds, "price with icon: no font");
    }
}
