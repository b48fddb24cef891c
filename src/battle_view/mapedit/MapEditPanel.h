#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/Button.h"

// The map editor's side panel: the palette of the kinds the map's game mode offers (the empty kind first),
// each with its count text, and the buttons clear, undo, redo, save, floor colouring, info, symmetry and
// exit, each a game button on its bar's clip reporting to the panel. Saving checks the kinds' limits first (a lone tile of a pair, an exact
// count missed, too few of a kind) and then the marked cells, and tells the player what stops it.
// Main thread only.

namespace ql {

class ClipSlot;
class MapEditController;
class MapEditMode;
class ScrollView;
class Table47Data;
class TilePaletteItem;
struct TileKind;

namespace map_edit_panel {
inline constexpr const char kBusyText[] = "Saving the map...";
inline constexpr const char kLonePairText[] = "Teleporters come in pairs: place the second one.";
inline constexpr const char kObjectiveCountText[] = "The map needs exactly %max% objectives.";
inline constexpr const char kExactCountText[] = "The map needs exactly %max% of this tile.";
inline constexpr const char kTooFewObjectivesText[] = "The map needs at least %min% objectives.";
inline constexpr const char kTooFewNumberedText[] = "The map needs at least %min% numbered tiles.";
inline constexpr const char kMarkedCellsText[] = "Some tiles break the map rules: see the marked cells.";
// What the save check tells for the mark code of the map's first marked cell (codes 1 to 6 of
// markInvalidCells); any other code gets kMarkedCellsText.
inline constexpr const char* kMarkCodeTexts[6] = {
    "Some walls have a shape the map rules forbid: see the marked cells.",
    "Some water stands alone: see the marked cells.",
    "Some cells cannot be reached: see the marked cells.",
    "Some tiles may not stand where they are: see the marked cells.",
    "The map holds a second objective: see the marked cells.",
    "Some start tiles have no partner on the other side: see the marked cells.",
};
const char* markedCellsText(int32_t markCode);
// The count text of an entry with a minimum: the localized kCountKey (kCountFormat without texts), its
// placeholders replaced by the count and the maximum.
inline constexpr const char kCountKey[] = "TID_MAP_EDIT_COUNT";
inline constexpr const char kCountFormat[] = "%count%/%max%";
// The text field of a palette item that shows its entry's count text.
inline constexpr const char kCountField[] = "count";
// The panel's clips: one stored file (a face built in code) with the
// three bars of buttons, the palette's frame (its text field sizes the palette) and the back button of
// a map only shown. Each button is a child clip of its bar; its label is its "label" field.
inline constexpr const char kClipFile[] = "map_edit_panel";
inline constexpr const char kBarAExport[] = "map_edit_bar_a";
inline constexpr const char kBarBExport[] = "map_edit_bar_b";
inline constexpr const char kBarCExport[] = "map_edit_bar_c";
inline constexpr const char kFrameExport[] = "map_edit_frame";
inline constexpr const char kBackExport[] = "map_edit_back";
inline constexpr const char kModeInfoExport[] = "map_edit_mode_info";
inline constexpr const char kModeNameField[] = "mode_name";
inline constexpr const char kMapNameField[] = "map_name";
inline constexpr float kModeInfoScale = 0.75f;
inline constexpr float kModeInfoY = 56.0f; // the block's top, below barA
// The full-screen cover shown while a popup is open: an 80-point square about its centre, scaled by
// (width × 0.0125, height × 0.0125).
inline constexpr const char kOverlayExport[] = "map_edit_overlay";
inline constexpr float kOverlayScale = 0.0125f;
inline constexpr const char kFrameField[] = "palette_size";
inline constexpr const char kClearName[] = "clear_btn";
inline constexpr const char kUndoName[] = "undo_btn";
inline constexpr const char kRedoName[] = "redo_btn";
inline constexpr const char kSaveName[] = "save_btn";
inline constexpr const char kColouringName[] = "colouring_btn";
inline constexpr const char kInfoName[] = "info_btn";
inline constexpr const char kExitName[] = "exit_btn";
inline constexpr const char kSymmetryName[] = "symmetry_btn";
inline constexpr const char kBackName[] = "back_btn";
// Bar B's option frame (showOptionIcons): with option icons its shown part and title show, without them
// its none part; its marker is hidden.
inline constexpr const char kOptionFrameName[] = "option_frame";
inline constexpr const char kOptionsShownName[] = "options_shown";
inline constexpr const char kOptionsNoneName[] = "options_none";
inline constexpr const char kOptionsTitleName[] = "options_title";
inline constexpr const char kOptionMarkerName[] = "marker";
// The buttons' labels: localized text keys, with the text shown when the loaded texts lack one.
struct LabelText {
    const char* key;
    const char* fallback;
};
inline constexpr LabelText kClearLabel{"TID_MAP_EDIT_CLEAR", "Clear"};
inline constexpr LabelText kUndoLabel{"TID_MAP_EDIT_UNDO", "Undo"};
inline constexpr LabelText kRedoLabel{"TID_MAP_EDIT_REDO", "Redo"};
inline constexpr LabelText kSaveLabel{"TID_MAP_EDIT_SAVE", "Save"};
inline constexpr LabelText kColouringLabel{"TID_MAP_EDIT_FLOOR", "Floor"};
inline constexpr LabelText kInfoLabel{"TID_MAP_EDIT_INFO", "Info"};
inline constexpr LabelText kExitLabel{"TID_MAP_EDIT_EXIT", "Exit"};
inline constexpr LabelText kBackLabel{"TID_MAP_EDIT_BACK", "Back"};
// The symmetry button's label for symmetry 0 to 4.
inline constexpr LabelText kSymmetryLabels[5] = {{"TID_MAP_EDIT_SYMMETRY_0", "No symmetry"},
                                                 {"TID_MAP_EDIT_SYMMETRY_1", "Mirror across"},
                                                 {"TID_MAP_EDIT_SYMMETRY_2", "Mirror down"},
                                                 {"TID_MAP_EDIT_SYMMETRY_3", "Mirror both ways"},
                                                 {"TID_MAP_EDIT_SYMMETRY_4", "Turn half round"}};
String labelText(const LabelText& label);
// The mode block's icon: the export named by the mode row's second text column, from the editor's UI
// file, fitted to the block's placeholder (fit mode 3: stretched to its box).
inline constexpr const char kModeIconFile[] = "ui/main.qc";
inline constexpr const char kModeIconPlaceholder[] = "mode_icon_place";
inline constexpr int kModeIconFitMode = 3;
// How long an entry whose limit the save check found broken pulses (seconds).
inline constexpr int kBrokenEntrySeconds = 3;
inline constexpr const char kExitText[] = "Leave the map editor?";
inline constexpr const char kExitUnsavedText[] = "Leave the map editor? The changes since the last save are lost.";
} // namespace map_edit_panel

// The editor's full-screen cover for a usable screen of width x height points, centred and hidden.
std::unique_ptr<MovieClip> makeMapEditOverlay(float width, float height);

namespace map_edit_panel {
// The palette's category and name rules: a fence is not offered where the tile set draws it as its wall
// (the same first model and part in both groups); water is not offered in game mode 5; the hedge is
// offered only by a tile set whose properties are given and do not turn it off.
inline constexpr const char kTwinCategory[] = "Fence";
inline constexpr const char kNoMode5Category[] = "Water";
inline constexpr const char kPropertyKindName[] = "hedge";
inline constexpr const char kPropertyKindOff[] = "hedge=0";
} // namespace map_edit_panel

// Whether the palette offers the kind in a map of the game mode drawn with the tile set (may be null).
bool isPaletteKindShown(const TileKind* kind, int32_t gameMode, const Table47Data* tileSet);

class MapEditPanel : public IButtonListener {
public:
    enum class Button { Clear, Undo, Redo, Save, Colouring, Symmetry, Exit, Info, ModeInfo };
    struct PaletteEntry {
        const TileKind* kind = nullptr;
        bool selected = false;
        String countText;
    };

    explicit MapEditPanel(MapEditMode& mode);
    ~MapEditPanel() override;
    MapEditPanel(const MapEditPanel&) = delete;
    MapEditPanel& operator=(const MapEditPanel&) = delete;
    // Fills the palette from the editor's kinds for its game mode (view-only maps have none) with the
    // empty kind selected.
    void build();
    // Counts the tiles again; the editor then tells the panel, which shows each entry's count text (also
    // in the count field of its palette item).
    void refreshCounts();
    void showCounts();
    int32_t countRefreshes = 0;
    // The panel's clips for a usable screen of width x height points: the bars at (0, 0), (w, 0) and
    // (w / 2, 0) with their buttons, each a game button on its named child with the panel as listener,
    // labelled and with the button sound; a map only shown gets the back button alone, 10 points in from
    // the corner. Made again by every build.
    void buildClips(float width, float height);
    void buildModeInfo();
    // The map's option icons on barB: for every option id of the edited map whose picture the map screens'
    // file exports, that picture at scale kOptionIconScale, two to a row below barB's back: x = back.x -
    // back.width / 2 + 17 (+ 44 for an odd id), y = back.y - back.height / 2 + 26 + 42 x (id / 2). The
    // previous icons go first. Made with the clips and again whenever the map's options change
    // (followOptionIcons, once a frame); a map only shown, or a panel without barB, shows none.
    static constexpr float kOptionIconScale = 0.6f;
    void showOptionIcons();
    void followOptionIcons();
    std::vector<std::unique_ptr<MovieClip>> optionIcons; // children of barB
    std::vector<int32_t> optionIconIds;                  // the option id of each icon
    std::vector<int32_t> shownOptionIds;                 // the map's options when the icons were made
    // A press of one of the panel's game buttons: the button of its name.
    void onButtonPressed(GameButton& button);
    void onButtonPressed(ql::Button& button) override;
    std::unique_ptr<MovieClip> barA;
    std::unique_ptr<MovieClip> barB;
    std::unique_ptr<MovieClip> barC;
    std::unique_ptr<MovieClip> frame;
    std::unique_ptr<MovieClip> backClip;
    // The block naming the map's game mode (its table-48 row's text) and the first document's name; the
    // name at most as long as the int of the mode row's first text column allows (-1: no bound).
    std::unique_ptr<MovieClip> modeInfo;
    // The mode's icon on modeInfo's placeholder (owned by modeInfo once placed; null without an icon name).
    ClipSlot* modeIcon = nullptr;
    // The palette: a horizontal scroll view of paletteWidth x paletteHeight holding every entry's item
    // but the first, side by side (kEntryWidth apart from x 50, at y 65); the first entry's item (the
    // empty kind) stands outside it, at (50, the frame field's y + 35 below the usable height). The items
    // are the screen's; the view only shows them.
    static constexpr float kEntryWidth = 100.0f;
    std::unique_ptr<ScrollView> palette;
    void fillPalette(const std::vector<std::unique_ptr<TilePaletteItem>>& items);
    // Each palette entry's face button (the screen's; null where an item has none): the save check makes
    // the faces of the entries whose limit it found broken pulse for kBrokenEntrySeconds.
    std::vector<GameButton*> entryFaces;
    float firstEntryX = 0.0f;
    float firstEntryY = 0.0f;
    int32_t mapNameLimit = -1;
    GameButton* clearButton = nullptr;
    GameButton* undoButton = nullptr;
    GameButton* redoButton = nullptr;
    GameButton* saveButton = nullptr;
    GameButton* colouringButton = nullptr;
    GameButton* infoButton = nullptr;
    GameButton* exitButton = nullptr;
    GameButton* symmetryButton = nullptr;
    GameButton* backButton = nullptr;
    // The palette's size from the frame's text field: its width (w - 100) and height (the field's + 40).
    float paletteWidth = 0.0f;
    float paletteHeight = 0.0f;
    int32_t buttonPresses = 0; // presses that reached the panel through its game buttons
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
    // After clear, undo or redo changed the map: the screen's view shows the changed cells again and the
    // highlights are refreshed.
    void showEditedCells();
    // The tool buttons' states for this frame (skipped while `suspended` or without an editor): a save
    // that has waited more than kToolWaitSeconds disables every tool and entry; otherwise clear, undo and
    // redo are enabled, save only on an editable map, every entry enabled; then undo is disabled while
    // waiting or with no step to undo, redo with no step to redo (else it follows the waiting state).
    // Each state is the disabled flag of its button (the clear, undo, redo and save buttons, the entries'
    // face buttons).
    static constexpr float kToolWaitSeconds = 0.2f;
    enum Tool { kToolClear, kToolUndo, kToolRedo, kToolSave, kToolCount };
    void updateTools(bool suspended);
    // The tool bar's frame: the palette (its scroll view advances in its own draw), then, only while the
    // current map-editing mode has a screen whose tools are not suspended, the tool states (updateTools)
    // and every palette item's own update with dt, in list order.
    void update(float dt, const std::vector<std::unique_ptr<TilePaletteItem>>& items);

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
    // The info button: the information popup ("How it works", its numbered sections; the note shows the
    // map's game mode), opened over the editor without the home's bar or elements.
    void showInfo();
    bool infoShown = false;

private:
    MapEditController* editor() const;
    void show(const String& text);

    MapEditMode& mode_;
    // The screen's palette items, one per entry (not owned; null before fillPalette).
    const std::vector<std::unique_ptr<TilePaletteItem>>* paletteItems_ = nullptr;
    // While the panel lives: what the editor's recount hook checks before it calls back.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace ql
