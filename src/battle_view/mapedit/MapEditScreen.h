#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/ModeController.h"
#include "battle_view/mapedit/MapEditCamera.h"
#include "battle_view/mapedit/MapEditPanel.h"
#include "battle_view/mapedit/MapOptionItem.h"
#include "battle_view/mapedit/TilePaletteItem.h"
#include "battle_view/mapedit/MapEditTouches.h"
#include "battle_view/mapedit/MapEditTour.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/view/TileMapView.h"

// The map-editing mode's controller: the editing screen as far as the framework sees it. It has no logic
// to listen to (its owner is the mode, without logic). Entering makes the view of the edited map, centred
// on the usable screen, and one selection entry per tile row of the data set; a tap (or a drag) on the
// map places the selected tile there with the editor's symmetry copies in one undo step; a refusal shows
// a floating text; a drag pans the camera (MapEditCamera) and two touches zoom it. Reachable through getMapEditController while it exists. Main thread only.

namespace ql {

class ModeScreenRoot;

class GameData;
class MapEditMode;

class MapEditScreen final : public ModeController {
public:
    // One tile row the player can choose.
    struct SelectionEntry {
        const GameData* row = nullptr;
        intptr_t value = 0;
        int32_t count = 0;
        bool enabled = true;
    };
    static constexpr const char* kLimitText = "No more of this tile fits the map.";
    static constexpr float kEditSoundVolume = 0.2f;
    static constexpr const char* kForbiddenText = "This tile cannot go there.";

    explicit MapEditScreen(MapEditMode& mode);
    ~MapEditScreen() override;

    void enter() override;
    void leave() override;
    void update(float screenDt, float dt) override;
    // Touches on the map (MapEditTouches): a tap places, a long press picks tiles up or starts painting a
    // line (the marks keep their tint while painting), a drag beyond ten points moves no tile.
    void onTouchBeganAt(const TouchEvent& event) override;
    void onTouchMovedAt(const TouchEvent& event) override;
    void onTouchEndedAt(const TouchEvent& event) override;
    // A withdrawn touch puts carried tiles back and stops painting, so that no finger is left "down" for
    // the long press to act on.
    void onTouchCancelled(int touchId) override;
    // Opens a notice popup built from queryText (its localized text), shown centred and unforced; nothing
    // while queryText is empty. Answers 0.
    int32_t query() override;
    String queryText;
    // While set, the side panel's tool bar leaves its buttons and entries as they are each frame.
    bool suspendTools = false;
    // The controller's extra operation: plays the sound row (table 4) at the volume and pitch factor.
    void extra(const GameData* soundRow, float volume, float pitch);

    // Selects entry i (its tile kind becomes the editor's); false outside the list.
    bool select(int i);
    // Places the selected tile at the screen point (with the symmetry copies); false when nothing was
    // placed (no map, a map only shown, no selection, or refused).
    bool placeAt(float x, float y);
    // One entry per row of data table 27 (the tile rows), in table order; made at construction. An entry
    // whose row is no kind of the edited set selects nothing.
    const std::vector<SelectionEntry>& selection() const { return selection_; }
    // The default map row remembered at construction: the first row of data table 15 (null without one).
    const GameData* defaultMapRow = nullptr;
    const TileMapView* view() const { return view_.get(); }
    TileMapView* view() { return view_.get(); }
    int32_t placements = 0;
    int32_t refusals = 0;
    int32_t pickSounds = 0; // long presses that picked tiles up (each played the game button's sound)
    float shownTime = 0.0f;

    // A full build of the view from the edited map; the highlights are tinted again, and the arena
    // preview's objects are those the map's game mode always has (addPresetModeObjects).
    void rebuildView();
    ObjectSet previewObjects;
    // After a placement: the changed cells and their neighbours show their visuals again, or the whole
    // view is built again where only that shows the edit (see TileMapView::refreshEditorCells).
    void refreshView();
    int32_t cellRefreshes = 0; // placements shown by their cells
    int32_t fullBuilds = 0;    // placements that needed a full build
    // The cell of the last placement with feedback flashes in the view, and each placement and removal
    // of the action plays its sound (volume 0.2, pitch editSoundPitch of a random value).
    void highlightPlacement();
    // The pitch of a placement or removal sound: 1.1 - 0.01 x (random mod 20).
    static float editSoundPitch(int32_t random);
    // The frame step of a held touch (the long press).
    void updateTouches(float dt);
    // The cell under a screen point (inside the map); false without a map or a view.
    bool cellAt(float x, float y, int32_t& column, int32_t& row) const;
    MapEditTouches touches;
    // The camera tour of a map only shown, and the seconds since the last touch.
    MapEditTour tour;
    float idleSeconds = 0.0f;
    const Vector2& cameraFocus() const { return cameraFocus_; }
    // The pan-and-zoom camera over the map: a touch that moves past the drag threshold pans it (two
    // touches zoom), the tour and the save check move it; the view follows it every frame.
    MapEditCamera camera;
    // The full-screen cover, visible exactly while a popup is open (set every frame).
    std::unique_ptr<MovieClip> overlay;
    // The view placed and its 3-D camera aimed where the camera looks.
    void applyCamera();
    // What the player sees of the editor, on the game's root sprite at indices 0, 1 and 2: the holder of
    // the view (centred on the usable screen, scaled by the camera's zoom; the view in it at the camera's
    // offset, its rows stretched to the columns' width so that it lies where viewPlacement says), the
    // panel's layer (its bars, frame, palette, first palette entry, mode block, back button and option
    // items) and the overlay. Entering attaches them to the game's stage when there is one.
    Sprite viewHolder;
    Sprite panelLayer;
    // Made when the display is attached: the view holder in its back layer, the panel layer and the
    // overlay in its front one.
    std::unique_ptr<ModeScreenRoot> screenRoot;
    void attachDisplay(Sprite& root);
    // The panel's layer filled again from the panel's current clips (after each build of its clips).
    void fillPanelLayer();
    // The holder's and the view's transforms for the camera of this frame.
    void placeViewHolder();
    // The side panel: its buttons and palette entries act on the edited map, which is then shown again.
    MapEditPanel& panel() { return *panel_; }
    void pressButton(MapEditPanel::Button button);
    void pressEntry(int32_t i);
    // The palette's items, one per palette entry, each with its kind's 3-D preview (made on entering).
    const std::vector<std::unique_ptr<TilePaletteItem>>& paletteItems() const { return paletteItems_; }
    // The option row of an editable map: one item per option id a map text may carry, side by side below
    // the middle bar (kOptionItemWidth apart, centred on the screen, at y kOptionRowY); made on entering.
    static constexpr float kOptionItemWidth = 170.0f;
    static constexpr float kOptionRowY = 110.0f;
    const std::vector<std::unique_ptr<MapOptionItem>>& optionItems() const { return optionItems_; }

    // The editor's world objects go with its view: the option items (from the last down), then the
    // palette items (from the last down, each taken out of its list before it is deleted); the touches,
    // the tour and the camera's controller released; the placement and refusal counts to 0 and the
    // touched cell to none (-1); both lists' storage freed. Run when the screen is destroyed.
    void releaseWorldObjects();

private:
    // The floating text of the editor's last refusal, when it refused.
    void showRefusal();

    MapEditMode& mode_;
    std::unique_ptr<TileMapView> view_;
    std::unique_ptr<MapEditPanel> panel_;
    std::vector<std::unique_ptr<TilePaletteItem>> paletteItems_;
    std::vector<std::unique_ptr<MapOptionItem>> optionItems_;
    Vector2 cameraFocus_; // the map point (logic units) the editor's camera looks at
    Vector2 viewFocus_;   // the same point as the view's 3-D camera takes its focus
    std::vector<SelectionEntry> selection_;
    int32_t touchColumn_ = -1; // the cell of the touch's last point
    int32_t touchRow_ = -1;
};

// The map-editing screen while it exists (null otherwise).
MapEditScreen* getMapEditController();

} // namespace ql
