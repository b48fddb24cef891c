#pragma once

#include <cstdint>
#include <vector>

#include "core/String.h"

// The map editor's side panel without its clips: the palette of the kinds the map's game mode offers
// (the empty kind first), each with its count text, and the buttons clear, undo, redo, save, floor
// colouring, symmetry and exit. Saving checks the kinds' limits first (a lone tile of a pair, an exact
// count missed, too few of a kind) and then the marked cells, and tells the player what stops it.
// Main thread only.

namespace ql {

class MapEditController;
class MapEditMode;
struct TileKind;

namespace map_edit_panel {
inline constexpr const char kBusyText[] = "Saving the map...";
inline constexpr const char kLonePairText[] = "Teleporters come in pairs: place the second one.";
inline constexpr const char kObjectiveCountText[] = "The map needs exactly %max% objectives.";
inline constexpr const char kExactCountText[] = "The map needs exactly %max% of this tile.";
inline constexpr const char kTooFewObjectivesText[] = "The map needs at least %min% objectives.";
inline constexpr const char kTooFewNumberedText[] = "The map needs at least %min% numbered tiles.";
inline constexpr const char kMarkedCellsText[] = "Some tiles break the map rules: see the marked cells.";
inline constexpr const char kCountFormat[] = "%count%/%max%";
inline constexpr const char kExitText[] = "Leave the map editor?";
inline constexpr const char kExitUnsavedText[] = "Leave the map editor? The changes since the last save are lost.";
} // namespace map_edit_panel

// Whether the palette offers the kind in a map of the game mode.
bool isPaletteKindShown(const TileKind* kind, int32_t gameMode);

class MapEditPanel {
public:
    enum class Button { Clear, Undo, Redo, Save, Colouring, Symmetry, Exit, Info, ModeInfo };
    struct PaletteEntry {
        const TileKind* kind = nullptr;
        bool selected = false;
        String countText;
    };

    explicit MapEditPanel(MapEditMode& mode);
    // Fills the palette from the editor's kinds for its game mode (view-only maps have none) with the
    // empty kind selected.
    void build();
    void refreshCounts();
    // A button of the panel; entry i of the palette through onEntry.
    void onButton(Button button);
    void onEntry(int32_t i);
    // The kinds' limits: true (the first message shown, the breaking entries marked) when one is broken.
    bool checkTileLimits();
    // True when no cell is marked; else the camera moves to the first marked cell (zoom kMarkedCellZoom)
    // and the player is told.
    static constexpr float kMarkedCellZoom = 1.3f;
    static constexpr float kMarkedCellSeconds = 0.5f;
    bool reportCheckResult();
    // Every tile off the map in one undo step (nothing on an empty map); false when nothing changed.
    bool clearMap();
    bool isMapEmpty() const;
    // The tool buttons' states for this frame (skipped while `suspended` or without an editor): a save
    // that has waited more than kToolWaitSeconds disables every tool and entry; otherwise clear, undo and
    // redo are enabled, save only on an editable map, every entry enabled; then undo is disabled while
    // waiting or with no step to undo, redo with no step to redo (else it follows the waiting state).
    static constexpr float kToolWaitSeconds = 0.2f;
    enum Tool { kToolClear, kToolUndo, kToolRedo, kToolSave, kToolCount };
    void updateTools(bool suspended);

    bool toolDisabled[kToolCount] = {};
    std::vector<bool> entryDisabled; // per palette entry
    bool toolsWaiting = false;

    std::vector<PaletteEntry> entries;
    std::vector<bool> entryBroken; // per entry: the last check found its limit broken
    int32_t lastSelected = -1;
    int32_t symmetryFrame = 0; // the symmetry button's frame: 0, 1, 2, 4, 3 for symmetry 0 .. 4
    String lastMessage;
    // Set once the player chose to leave: at once on a map only shown, else by the confirmation popup
    // (its text says whether unsaved changes would be lost).
    bool exitRequested = false;
    static constexpr int kExitConfirmType = 1; // yes / no
    void confirmExit(bool dirty);
    bool exitConfirmShown = false;

private:
    MapEditController* editor() const;
    void show(const String& text);

    MapEditMode& mode_;
};

} // namespace ql
