#include "battle_view/mapedit/MapEditPanel.h"

#include "battle/TileKind.h"
#include "battle_view/mapedit/MapEditLogic.h"
#include "battle_view/mapedit/MapEditMode.h"
#include "battle_view/mapedit/MapEditScreen.h"
#include "tilemap/MapEditController.h"
#include "tilemap/TileRules.h"
#include "ui/ConfirmPopup.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

namespace {

String mapEditPanelFill(const char* text, int32_t count, int32_t min, int32_t max) {
    return String(text)
        .replace(String("%count%"), String(std::to_string(count).c_str()))
        .replace(String("%min%"), String(std::to_string(min).c_str()))
        .replace(String("%max%"), String(std::to_string(max).c_str()));
}

} // namespace

bool isPaletteKindShown(const TileKind* kind, int32_t gameMode) {
    if (kind == nullptr) {
        return false;
    }
    const int32_t m = gameMode;
    switch (kind->symbol) {
    case tile_chars::kOne: return m != 9;
    case tile_chars::kTwo: return m != 6;
    case tile_chars::kSix:
    case tile_chars::kSeven: return m == 5;
    case tile_chars::kFour: return m == 9 || m == 6;
    case tile_chars::kEight: return m == 17 || m == 2;
    case tile_chars::kNumbered: return m == 11;
    default: break;
    }
    if (isPairedChar(kind->symbol) || kind->symbol == tile_chars::kBlock) {
        return m != 5;
    }
    return true;
}

MapEditPanel::MapEditPanel(MapEditMode& mode) : mode_(mode) {}

MapEditController* MapEditPanel::editor() const {
    return mode_.logic != nullptr ? mode_.logic->editor() : nullptr;
}

void MapEditPanel::show(const String& text) {
    lastMessage = text;
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->showFloatingText(text);
    }
}

void MapEditPanel::build() {
    entries.clear();
    lastSelected = -1;
    MapEditController* edit = editor();
    if (edit == nullptr || mode_.logic->context.viewOnly) {
        return;
    }
    const TileKindSet& kinds = edit->kinds();
    entries.push_back(PaletteEntry{kinds.empty(), true, String()});
    for (int32_t symbol = 1; symbol < 128; ++symbol) {
        // The kinds the editor may place: the fixed map characters' and those flagged placeable.
        const TileKind* kind = tileKindForChar(kinds, symbol);
        if (kind != nullptr && kind != kinds.empty() && kind->symbol == symbol &&
            isPaletteKindShown(kind, edit->gameMode())) {
            entries.push_back(PaletteEntry{kind, false, String()});
        }
    }
    entryBroken.assign(entries.size(), false);
    edit->selectKind(kinds.empty());
    refreshCounts();
}

void MapEditPanel::refreshCounts() {
    MapEditController* edit = editor();
    if (edit == nullptr || mode_.logic->context.viewOnly) {
        return;
    }
    edit->recountKinds();
    for (PaletteEntry& entry : entries) {
        const int32_t max = edit->kindLimit(entry.kind);
        const int32_t min = edit->kindMinimum(entry.kind);
        const int32_t count = edit->kindCount(entry.kind);
        if (max <= 0) {
            entry.countText = String();
        } else if (min == 0 && count > 0) {
            entry.countText = String(std::to_string(count).c_str());
        } else if (min < 1) {
            entry.countText = String();
        } else {
            entry.countText = mapEditPanelFill(map_edit_panel::kCountFormat, count, min, max);
        }
    }
}

bool MapEditPanel::isMapEmpty() const {
    const MapEditController* edit = editor();
    if (edit == nullptr) {
        return true;
    }
    for (int32_t r = 0; r < edit->height(); ++r) {
        for (int32_t c = 0; c < edit->width(); ++c) {
            if (edit->kindAt(c, r) != edit->kinds().empty()) {
                return false;
            }
        }
    }
    return true;
}

bool MapEditPanel::clearMap() {
    MapEditController* edit = editor();
    if (edit == nullptr || isMapEmpty()) {
        return false;
    }
    edit->beginUndoStep();
    for (int32_t r = 0; r < edit->height(); ++r) {
        for (int32_t c = 0; c < edit->width(); ++c) {
            const TileKind* kind = edit->kindAt(c, r);
            if (kind != edit->kinds().empty() && kind != nullptr && kind->symbol != tile_chars::kCorner) {
                edit->placeTile(edit->kinds().empty(), c, r, -1, false, false);
            }
        }
    }
    edit->endUndoStep();
    edit->afterEdit();
    return true;
}

bool MapEditPanel::checkTileLimits() {
    MapEditController* edit = editor();
    entryBroken.assign(entries.size(), false);
    if (edit == nullptr) {
        return false;
    }
    edit->recountKinds();
    String first;
    bool broken = false;
    for (size_t i = 0; i < entries.size(); ++i) {
        const TileKind* kind = entries[i].kind;
        const int32_t count = edit->kindCount(kind);
        const int32_t max = edit->kindLimit(kind);
        const int32_t min = edit->kindMinimum(kind);
        if (count == -1 || min <= 0) {
            continue;
        }
        const bool eight = kind->symbol == tile_chars::kEight;
        String message;
        bool breaks = false;
        if (isPairedChar(kind->symbol)) {
            // A pair is either absent or complete: a map needs no teleporters.
            if (count == 1) {
                breaks = true;
                message = String(map_edit_panel::kLonePairText);
            } else if (count != 0 && count != max) {
                breaks = true;
                message = mapEditPanelFill(map_edit_panel::kExactCountText, count, min, max);
            }
        } else if (min == max && count != max) {
            breaks = true;
            message = mapEditPanelFill(eight ? map_edit_panel::kObjectiveCountText : map_edit_panel::kExactCountText,
                                       count, min, max);
        } else if (count < min) {
            breaks = true;
            if (eight && edit->gameMode() == 17) {
                message = mapEditPanelFill(map_edit_panel::kTooFewObjectivesText, count, min, max);
            } else if (kind->symbol == tile_chars::kNumbered) {
                message = mapEditPanelFill(map_edit_panel::kTooFewNumberedText, count, min, max);
            }
        }
        if (breaks) {
            entryBroken[i] = true;
            broken = true;
            if (first.isEmpty()) {
                first = message;
            }
        }
    }
    if (broken) {
        mode_.playSoundRow(mode_.popupButtonSound, 1.0f, 1.0f);
        if (!first.isEmpty()) {
            show(first);
        }
    }
    return broken;
}

bool MapEditPanel::reportCheckResult() {
    MapEditController* edit = editor();
    if (edit == nullptr) {
        return false;
    }
    edit->markInvalidCells();
    if (edit->marks().empty()) {
        return true;
    }
    // The camera goes to the first marked cell, a little closer, and the player is told why.
    if (mode_.controller != nullptr && edit->width() > 0) {
        const int32_t first = edit->marks().front();
        mode_.controller->camera.moveToCell(first % edit->width(), first / edit->width(), kMarkedCellZoom,
                                            kMarkedCellSeconds);
    }
    mode_.playSoundRow(mode_.popupButtonSound, 1.0f, 1.0f);
    show(String(map_edit_panel::kMarkedCellsText));
    return false;
}

void MapEditPanel::updateTools(bool suspended) {
    const MapEditController* edit = editor();
    if (edit == nullptr || suspended) {
        return;
    }
    const MapEditLogic& logic = *mode_.logic;
    entryDisabled.assign(entries.size(), false);
    if (logic.waiting && logic.saveWaitTime > kToolWaitSeconds) {
        for (bool& disabled : toolDisabled) {
            disabled = true;
        }
        entryDisabled.assign(entries.size(), true);
        toolsWaiting = true;
    } else {
        toolDisabled[kToolClear] = false;
        toolDisabled[kToolUndo] = false;
        toolDisabled[kToolRedo] = false;
        toolDisabled[kToolSave] = logic.context.viewOnly;
        toolsWaiting = false;
    }
    toolDisabled[kToolUndo] = toolsWaiting || edit->undoStepIndex() == -1;
    toolDisabled[kToolRedo] = edit->undoStepCount() == 0 || edit->undoStepIndex() + 1 >= edit->undoStepCount()
                                  ? true
                                  : toolsWaiting;
}

void MapEditPanel::onButton(Button button) {
    MapEditController* edit = editor();
    if (edit == nullptr) {
        return;
    }
    if (mode_.logic->waiting) {
        show(String(map_edit_panel::kBusyText));
        mode_.playSoundRow(mode_.popupButtonSound, 1.0f, 1.0f);
        return;
    }
    switch (button) {
    case Button::ModeInfo:
    case Button::Info:
        break;
    case Button::Symmetry: {
        const int32_t next = edit->symmetry() >= 4 ? 0 : edit->symmetry() + 1;
        edit->setSymmetry(next);
        constexpr int32_t kFrames[5] = {0, 1, 2, 4, 3};
        symmetryFrame = kFrames[next];
        mode_.highlights.refreshHighlights = true;
        break;
    }
    case Button::Clear:
        clearMap();
        break;
    case Button::Undo:
        if (edit->undo()) {
            edit->afterEdit();
        }
        break;
    case Button::Redo:
        if (edit->redo()) {
            edit->afterEdit();
        }
        break;
    case Button::Save:
        if (edit->isDirty() && !checkTileLimits() && reportCheckResult()) {
            mode_.save();
        }
        break;
    case Button::Colouring:
        mode_.highlights.floorColouring = !mode_.highlights.floorColouring;
        mode_.highlights.refreshHighlights = true;
        break;
    case Button::Exit:
        if (mode_.logic->context.viewOnly) {
            exitRequested = true;
        } else {
            confirmExit(edit->isDirty());
        }
        break;
    }
    refreshCounts();
}

void MapEditPanel::confirmExit(bool dirty) {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        exitRequested = true; // nobody to ask
        return;
    }
    // The answer comes after the popup closed; the screen may be gone by then.
    auto popup = std::make_unique<ConfirmPopup>(kExitConfirmType, [](bool yes) {
        if (MapEditScreen* screen = getMapEditController(); screen != nullptr && yes) {
            screen->panel().exitRequested = true;
        }
    });
    if (TextField* text = popup->description()) {
        text->setText(String(dirty ? map_edit_panel::kExitUnsavedText : map_edit_panel::kExitText));
    }
    exitConfirmShown = popups->showPopup(std::move(popup), true);
    if (!exitConfirmShown) {
        exitRequested = true;
    }
}

void MapEditPanel::onEntry(int32_t i) {
    MapEditController* edit = editor();
    if (edit == nullptr || i < 0 || i >= static_cast<int32_t>(entries.size())) {
        return;
    }
    if (i > 0) {
        mode_.selectKind(entries[static_cast<size_t>(i)].kind);
        for (size_t k = 0; k < entries.size(); ++k) {
            entries[k].selected = static_cast<int32_t>(k) == i;
        }
        lastSelected = i;
    } else if (entries[0].selected && lastSelected > 0) {
        // The empty kind tapped again: back to the kind chosen before it.
        mode_.selectKind(entries[static_cast<size_t>(lastSelected)].kind);
        entries[0].selected = false;
        entries[static_cast<size_t>(lastSelected)].selected = true;
    } else {
        mode_.selectKind(nullptr); // the empty kind
        for (size_t k = 0; k < entries.size(); ++k) {
            entries[k].selected = k == 0;
        }
    }
    mode_.highlights.refreshHighlights = true;
}

} // namespace ql
