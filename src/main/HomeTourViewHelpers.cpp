#include "main/HomeTourViewHelpers.h"

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/ModelViewportDisplay.h"
#include "core/OwnedObjectList.h"
#include "data/ResourceRegistry.h"
#include "main/HomeTourLine.h"
#include "scene3d/Camera.h"
#include "tilemap/TileSlots.h"
#include "ui/ClipFile.h"
#include "ui/DisplayHelpers.h"
#include "ui/DisplayObject.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"
#include "ui/ListWidget.h"

namespace {

// The list shows from its ninth row on, and keeps room for two rows before it has any.
constexpr int32_t kViewHelperTourFirstRow = 8;
constexpr int32_t kViewHelperTourStoredRows = 2;
// The account prompt's panel gets a label of its own.
constexpr const char* kViewHelperTourClipFile = "clips/loading.clip";

// "label of W x H on top of N children" over the account prompt's panel, or why there is none.
std::string viewHelperTourLabel() {
    const ql::String file(kViewHelperTourClipFile);
    if (!ql::isClipFileRegistered(file)) {
        ql::loadNowAndWait(kViewHelperTourClipFile); // the home does not keep the start-up screens' file
    }
    if (!ql::isClipFileRegistered(file)) {
        return "no start-up clip file";
    }
    std::unique_ptr<ql::MovieClip> prompt = ql::createExportedClip(file, "account_prompt");
    if (prompt == nullptr) {
        return "no account prompt";
    }
    std::unique_ptr<ql::TextField> label = ql::addCentredLabel(*prompt, "panel", ql::String("Home"), -1);
    if (label == nullptr) {
        return "no panel";
    }
    const ql::QuadRect& box = label->getBox();
    const int children = prompt->getNumChildren();
    char text[96];
    std::snprintf(text, sizeof text, "label of %.0f x %.0f %s of %d children", static_cast<double>(box.right - box.left),
                  static_cast<double>(box.bottom - box.top),
                  prompt->getChildAt(children - 1) == label.get() ? "on top" : "inside", children);
    return text;
}

} // namespace

void runHomeTourViewHelpers(double seconds) {
    namespace mv = ql::model_viewport;
    ql::Camera camera(320.0f, 240.0f);
    camera.projection = ql::Matrix4::perspective(mv::kFieldOfView, 320.0f / 240.0f, mv::kNearPlane, mv::kFarPlane);
    const float degrees = ql::cameraFieldOfView(camera);

    // The first loaded data file stands for a tile picture; a name never registered adds no slot.
    const std::vector<std::string> csvPaths = ql::ResourceRegistry::instance().getCsvPaths();
    const std::vector<std::string> names = {csvPaths.empty() ? std::string() : csvPaths.front(), "tiles/none.png"};
    std::array<ql::TileSlotList, 4> turned;
    std::array<ql::TileSlotList, 8> edges;
    std::array<ql::TileSlotList, 8> mirrored;
    const int turnedNames = ql::addTurnedTileSlots(names, turned);
    ql::addTurnedAndEdgeTileSlots(names, edges, false);
    ql::addCornerTileSlots(names, mirrored, true);
    const bool slotsMade = !edges[4].empty() && !mirrored[0].empty();

    // A list of the data files as rows, their names also held by an owned list that is then reset.
    ql::ListWidget list;
    list.setShownRowCount(kViewHelperTourStoredRows);
    const int32_t emptyRows = list.visibleRowCount(kViewHelperTourFirstRow);
    ql::OwnedObjectList<std::string> owned;
    for (const std::string& path : csvPaths) {
        list.addRow(std::make_unique<ql::Sprite>(), list.rowCount(), ql::String(path.c_str()));
        owned.add(std::make_unique<std::string>(path));
    }
    owned.select(owned.count() - 1);
    const int32_t heldRows = owned.count();
    owned.reset();

    printHomeTourLine(seconds,
                      "view helpers: viewport field of view %.1f degrees. tile slots from %d of %zu names, first "
                      "turn %d, bottom edge anchor %s, mirrored first quarter at (%.2f, %.2f). list of %s data "
                      "files shows %d rows from row %d (%d when empty). owned rows %s, after reset %d selected %d. "
                      "account prompt panel: %s",
                      static_cast<double>(degrees), turnedNames, names.size(),
                      turned[0].empty() ? -1 : turned[0].front().quarterTurn,
                      slotsMade ? (edges[4].front().anchorV == 1.0f ? "(0.5, 1)" : "other") : "none",
                      slotsMade ? static_cast<double>(mirrored[0].front().anchorU) : -1.0,
                      slotsMade ? static_cast<double>(mirrored[0].front().anchorV) : -1.0,
                      list.rowCount() > 8 ? "more than 8" : "few", list.visibleRowCount(kViewHelperTourFirstRow),
                      kViewHelperTourFirstRow + 1, emptyRows, heldRows == list.rowCount() ? "all held" : "not held",
                      owned.count(), owned.selectedIndex(), viewHelperTourLabel().c_str());
}
