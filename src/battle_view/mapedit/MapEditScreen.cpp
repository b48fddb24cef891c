#include "battle_view/mapedit/MapEditScreen.h"

#include "battle_view/hud/HudControls.h"

#include <algorithm>
#include <cstdlib>

#include "app/GameInstance.h"
#include "app/ModeScreenRoot.h"
#include "app/SoundManager.h"
#include "battle/TileCell.h"
#include "battle/TileKind.h"
#include "battle/TileMap.h"
#include "battle_view/mapedit/MapEditLogic.h"
#include "battle_view/mapedit/MapEditMode.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table18Data.h"
#include "data/rows/Table27Data.h"
#include "data/rows/Table12Data.h"
#include "data/rows/Table47Data.h"
#include "tilemap/MapDocument.h"
#include "tilemap/MapTextLayout.h"
#include "core/LocalizedText.h"
#include "ui/Popup.h"
#include "ui/Stage.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

MapEditScreen* gScreen = nullptr;

} // namespace

MapEditScreen* getMapEditController() { return gScreen; }

MapEditScreen::MapEditScreen(MapEditMode& mode)
    : ModeController(&mode), mode_(mode), panel_(std::make_unique<MapEditPanel>(mode)) {
    // The default map row (the first location), and one selection entry per tile row, in table order.
    const DataTable* locations = DataTables::getTable(15);
    defaultMapRow = locations != nullptr && locations->rowCount() > 0 ? locations->rowAt(0) : nullptr;
    if (const DataTable* tiles = DataTables::getTable(27)) {
        selection_.reserve(static_cast<size_t>(std::max(0, tiles->rowCount())));
        for (int i = 0; i < tiles->rowCount(); ++i) {
            selection_.push_back(SelectionEntry{tiles->rowAt(i), 0, 0, true});
        }
    }
}

MapEditScreen::~MapEditScreen() {
    // The arena music started on entering goes with the editor.
    SoundManager::instance().stopMusic();
    SoundManager::instance().stopAll();
    releaseWorldObjects();
    view_.reset();
    selection_.clear();
    if (gScreen == this) {
        gScreen = nullptr;
    }
    if (mapEditController() == this) {
        setMapEditController(nullptr);
    }
    screenRoot.reset();
}

void MapEditScreen::releaseWorldObjects() {
    if (panel_ != nullptr) {
        panel_->entryFaces.clear(); // the faces go with their items
    }
    while (!optionItems_.empty()) {
        optionItems_.pop_back();
    }
    while (!paletteItems_.empty()) {
        std::unique_ptr<TilePaletteItem> item = std::move(paletteItems_.back());
        paletteItems_.pop_back();
        item.reset();
    }
    touches.release();
    tour.release();
    camera.scroller.reset();
    placements = 0;
    refusals = 0;
    touchColumn_ = -1;
    touchRow_ = -1;
    optionItems_.shrink_to_fit();
    paletteItems_.shrink_to_fit();
}

void MapEditScreen::enter() {
    ModeController::enter(); // no logic: nothing is attached
    MapEditLogic* logic = mode_.logic.get();
    // The map takes its size before it is shown: a location's map when the editor only shows one, else
    // the first document's.
    if (logic != nullptr && logic->context.viewOnly) {
        logic->context.buildTileMap();
    } else {
        mode_.openFirstDocument();
    }
    MapEditController* editor = logic != nullptr ? logic->editor() : nullptr;
    // The tile set the view shows: the shown location's, else the opened document's. None (no listed map,
    // or no tile set for its game mode): nothing is built and the mode leaves at its first frame.
    const Table47Data* tileSet = nullptr;
    if (logic != nullptr && logic->context.viewOnly) {
        tileSet = logic->context.targetLocation != nullptr ? logic->context.targetLocation->getRef1().get() : nullptr;
    } else if (logic != nullptr && logic->context.firstDocument() != nullptr) {
        const MapDocument* document = logic->context.firstDocument();
        tileSet = document != nullptr ? document->getTileSet() : nullptr;
    }
    mode_.tileSetRow = tileSet;
    if (tileSet == nullptr) {
        gScreen = this;
        setMapEditController(this);
        return;
    }
    mode_.readTileSetColours();
    panel_->build();
    paletteItems_.clear();
    panel_->entryFaces.clear();
    // The palette's previews show the kinds in that tile set.
    const Table47Data* previewSet = tileSet;
    for (const MapEditPanel::PaletteEntry& entry : panel_->entries) {
        const auto* row = entry.kind != nullptr ? dynamic_cast<const Table27Data*>(entry.kind->row) : nullptr;
        auto item = std::make_unique<TilePaletteItem>(row, previewSet, editor != nullptr ? editor->gameMode() : 0);
        item->buildPreview();
        // A tap on the entry's face chooses its kind.
        const auto index = static_cast<int32_t>(paletteItems_.size());
        panel_->entryFaces.push_back(item->createCallbackButton("face", [this, index] { pressEntry(index); }, 0));
        paletteItems_.push_back(std::move(item));
    }
    view_ = std::make_unique<TileMapView>(editor != nullptr ? &editor->map() : nullptr);
    view_->tileFlag = true;
    viewHolder.addChild(view_.get());
    rebuildView();
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    if (!(width > 0.0f) || !(height > 0.0f)) {
        width = view_->screenWidth; // before the stage is known: the reference screen
        height = view_->screenHeight;
    }
    const bool viewOnly = logic != nullptr && logic->context.viewOnly;
    camera.setup(editor != nullptr ? editor->width() : 0, editor != nullptr ? editor->height() : 0, width, height,
                 MapEditCamera::kCellWidth, viewOnly);
    if (viewOnly && editor != nullptr) {
        camera.setupViewOnly(editor->width(), editor->height(), tileSet != nullptr ? tileSet->getWidth() : 0, false);
    }
    view_->focusObject = &viewFocus_;
    applyCamera();
    panel_->buildClips(width, height);
    panel_->fillPalette(paletteItems_);
    optionItems_.clear();
    if (editor != nullptr && !viewOnly) {
        for (int32_t id = 0; id <= kMaxLayoutOptionId; ++id) {
            if (isLayoutOptionId(id)) optionItems_.push_back(std::make_unique<MapOptionItem>(id, editor));
        }
        const float first =
            width / 2.0f - static_cast<float>(std::max<size_t>(optionItems_.size(), 1) - 1) * kOptionItemWidth / 2.0f;
        for (size_t i = 0; i < optionItems_.size(); ++i) {
            optionItems_[i]->setPosition(first + static_cast<float>(i) * kOptionItemWidth, kOptionRowY);
        }
    }
    overlay = makeMapEditOverlay(width, height);
    fillPanelLayer();
    if (GameInstance* game = GameInstance::current(); game != nullptr && game->getStage() != nullptr) {
        attachDisplay(game->getStage()->root());
    }
    // The arena's music plays while the player edits or looks.
    if (tileSet != nullptr && tileSet->music.get() != nullptr) {
        SoundManager::instance().playMusic(tileSet->music.get());
    }
    gScreen = this;
    setMapEditController(this);
}

int32_t MapEditScreen::query() {
    PopupManager* popups = getPopupManager();
    if (popups != nullptr && !queryText.isEmpty()) {
        popups->showPopup(std::make_unique<TextPopup>(TextPopup::kNoticeKind, *localize(queryText)), true, false, false);
    }
    return 0;
}

void MapEditScreen::extra(const GameData* soundRow, float volume, float pitch) {
    SoundManager::instance().playSound(soundRow, -1, -1, volume, 0.0f, pitch);
}

void MapEditScreen::attachDisplay(Sprite& root) {
    // The editor's screen root: the map in its back layer, the panel and the overlay in its front one.
    // The mode hands the editor every touch already, so the root routes none again.
    screenRoot = ModeScreenRoot::create(true);
    screenRoot->setRoutesTouches(false);
    root.addChildAt(screenRoot.get(), 0);
    screenRoot->backLayer()->addChild(&viewHolder);
    screenRoot->frontLayer()->addChild(&panelLayer);
    if (overlay != nullptr) {
        screenRoot->frontLayer()->addChild(overlay.get());
    }
}

void MapEditScreen::fillPanelLayer() {
    panelLayer.removeAllChildren();
    MapEditPanel& p = *panel_;
    DisplayObject* parts[] = {p.barA.get(), p.barB.get(), p.barC.get(), p.frame.get(), p.palette.get(),
                              p.modeInfo.get(), p.backClip.get()};
    for (DisplayObject* part : parts) {
        if (part != nullptr) panelLayer.addChild(part);
    }
    // The empty kind's entry stands outside the scrolled palette, on the panel itself (a map only shown
    // has no palette).
    if (p.palette != nullptr && !paletteItems_.empty() && paletteItems_.front() != nullptr) {
        panelLayer.addChild(paletteItems_.front().get());
    }
    for (const std::unique_ptr<MapOptionItem>& item : optionItems_) {
        if (item != nullptr) panelLayer.addChild(item.get());
    }
    // Touches find the buttons through every sprite on their way; none of those takes a touch itself, so a
    // touch beside the buttons still reaches the map.
    panelLayer.setInteractive(true);
}

void MapEditScreen::placeViewHolder() {
    // The camera's position is the centre of the usable screen; a camera unit is a point at zoom 1 when
    // a cell is drawn kCellWidth points wide.
    const float scale = camera.zoom * camera.pointsPerCell / MapEditCamera::kCellWidth;
    viewHolder.setPosition(camera.usableWidth * 0.5f, camera.usableHeight * 0.5f);
    viewHolder.setScale(scale, scale);
    if (view_ != nullptr) {
        constexpr float kRowStretch = MapEditCamera::kCellWidth / MapEditCamera::kCellHeight;
        // A map only shown is seen through its fixed 3-D look, not panned: the view stays at the holder's
        // origin.
        if (camera.viewOnly) {
            view_->setPosition(0.0f, 0.0f);
        } else {
            view_->setPosition(camera.originX - camera.cameraX, (camera.originY - camera.cameraY) * kRowStretch);
        }
        view_->setScale(1.0f, kRowStretch);
    }
}

void MapEditScreen::leave() {
    viewHolder.removeFromParent();
    panelLayer.removeFromParent();
    if (overlay != nullptr) {
        overlay->removeFromParent();
    }
    screenRoot.reset();
    // The common leave of a play screen: the background black again, every sound stopped, the idle timer
    // allowed again. No logic to detach; no real-time channel to drop: the channel belongs to a battle
    // mode's link and closes with it, and no battle mode lives while the editor is the current mode.
    if (GameInstance* game = GameInstance::current()) {
        game->setClearColor(0);
    }
    ModeController::leave();
    SoundManager::instance().stopAll();
    setIdleTimerDisabled(false);
}

void MapEditScreen::update(float screenDt, float frameDt) {
    if (overlay != nullptr) {
        const PopupManager* popups = PopupManager::findInstance();
        overlay->setVisible(popups != nullptr && popups->getTopPopup() != nullptr);
    }
    shownTime += screenDt;
    idleSeconds += screenDt;
    MapEditLogic* logic = mode_.logic.get();
    const MapEditController* editor = logic != nullptr ? logic->editor() : nullptr;
    if (editor != nullptr && logic->context.viewOnly) {
        MapEditTour::Point point;
        // The tour runs on the time since the screen opened: a touch halts the glide under way, and the
        // tour goes on with its next point.
        if (tour.update(shownTime, screenDt, editor->width(), editor->height(), point)) {
            camera.moveToCell(point.column, point.row, 1.0f, point.seconds);
        }
    }
    camera.update(screenDt);
    if (view_ != nullptr) {
        view_->layers().updateHighlights(screenDt);
        view_->updateParts(screenDt); // the arena's cycling parts switch in the editor too
    }
    if (tour.timer > 0.0f || (logic != nullptr && !logic->context.viewOnly)) {
        camera.tilt = 36.0f; // the edited map's and the tour's look
        camera.turn = 0.0f;
    }
    applyCamera();
    if (panel_ != nullptr) {
        panel_->update(frameDt, paletteItems_); // the tool bar runs on the frame's whole time
        panel_->followOptionIcons();
    }
    // Shown every frame; what is hidden inside them stays hidden.
    if (view_ != nullptr) view_->DisplayObject::setVisible(true);
    panelLayer.DisplayObject::setVisible(true);
    viewHolder.DisplayObject::setVisible(true);
}

void MapEditScreen::applyCamera() {
    if (view_ == nullptr) {
        return;
    }
    float left = 0.0f;
    float top = 0.0f;
    float points = 1.0f;
    camera.viewPlacement(left, top, points);
    view_->setPlacement(left, top, points);
    placeViewHolder();
    cameraFocus_ = camera.worldFocus();
    viewFocus_ = TileMapView::focusLookingAt(cameraFocus_.x, cameraFocus_.y);
    view_->zoom = camera.zoom;
    // A map only shown is drawn through the camera's own look (its field of view, eye and view matrix)
    // while that look stands (the tour turns it to the edited map's tilt and no turn); otherwise the
    // view's camera follows the focus.
    const bool fixedLook = camera.viewOnly && camera.turn != 0.0f;
    view_->cameraLocked = fixedLook;
    if (fixedLook) {
        const float aspect = view_->screenWidth > 0.0f && view_->screenHeight > 0.0f
                                 ? view_->screenWidth / view_->screenHeight
                                 : 1024.0f / 576.0f;
        view_->cameraFieldOfView = camera.fov;
        view_->cameraEye = camera.eye;
        view_->cameraTarget = camera.target;
        view_->cameraView = camera.viewMatrix;
        view_->cameraProjection = Matrix4::perspective(camera.fov, aspect, MapEditCamera::kViewOnlyNear,
                                                       MapEditCamera::kViewOnlyFar);
        view_->cameraViewProjection = view_->cameraProjection * view_->cameraView;
    }
    view_->updateCamera();
}

void MapEditScreen::rebuildView() {
    MapEditLogic* logic = mode_.logic.get();
    MapEditController* editor = logic != nullptr ? logic->editor() : nullptr;
    if (editor == nullptr || view_ == nullptr) {
        return;
    }
    view_->cellOrientation = [editor](int32_t column, int32_t row) { return editor->linkAt(column, row); };
    const Table15Data* location = logic->context.targetLocation;
    const Table18Data* linkedObject = location != nullptr ? location->getLinkedObjectRow().get() : nullptr;
    view_->linkedObjectModel = linkedObject != nullptr ? linkedObject->getText1() : String();
    // The tile set chosen when the screen opened: the shown location's, the document's or the mode's
    // first (an edited map has no location of its own).
    view_->buildForEditor(&editor->map(), mode_.tileSetRow, logic->context.viewOnly, editor->gameMode());
    addPresetModeObjects(previewObjects, editor->gameMode(), editor->width(), editor->height());
    mode_.highlights.refreshHighlights = true;
}

void MapEditScreen::refreshView() {
    if (view_ == nullptr) {
        return;
    }
    const int32_t shown = view_->refreshEditorCells();
    if (shown < 0) {
        ++fullBuilds;
        rebuildView();
        return;
    }
    ++cellRefreshes;
    mode_.highlights.refreshHighlights = true;
}

void MapEditScreen::highlightPlacement() {
    MapEditLogic* logic = mode_.logic.get();
    const MapEditController* editor = logic != nullptr ? logic->editor() : nullptr;
    if (editor == nullptr || view_ == nullptr) {
        return;
    }
    // Each placed tile's cell flashes, longer where the cell's first cached flag is set.
    const MapEditFeedback& feedback = editor->feedback();
    for (const auto& [column, row] : feedback.highlights) {
        if (const TileCell* cell = editor->map().getCell(column, row)) {
            view_->highlightCell(column, row, cell->hides, false);
        }
    }
    for (int32_t i = 0; i < feedback.placedSounds; ++i) {
        mode_.playSoundRow(mode_.placementSound(), kEditSoundVolume, editSoundPitch(std::rand()));
    }
    for (int32_t i = 0; i < feedback.removedSounds; ++i) {
        mode_.playSoundRow(mode_.removalSound(), kEditSoundVolume, editSoundPitch(std::rand()));
    }
    // The copies of a symmetric placement that were refused, though others were placed.
    showRefusal();
}

float MapEditScreen::editSoundPitch(int32_t random) {
    return 1.1f - 0.01f * static_cast<float>((random % 20 + 20) % 20);
}

bool MapEditScreen::cellAt(float x, float y, int32_t& column, int32_t& row) const {
    MapEditLogic* logic = mode_.logic.get();
    const MapEditController* editor = logic != nullptr ? logic->editor() : nullptr;
    // The map is drawn flat at the camera's placement (48 points a cell at zoom 1), so a touch maps back
    // through that placement, and a drag keeps the map under the finger.
    int32_t mapX = 0;
    int32_t mapY = 0;
    return editor != nullptr && view_ != nullptr && view_->screenToMap(x, y, mapX, mapY) &&
           MapEditTouches::cellForPosition(*editor, mapX, mapY, column, row);
}

void MapEditScreen::onTouchBeganAt(const TouchEvent& event) {
    MapEditLogic* logic = mode_.logic.get();
    camera.scroller.stop(); // a touch stops the tour where it is
    camera.touchBegan(event.touchId, event.x, event.y);
    if (logic != nullptr && logic->context.viewOnly) {
        // A map only shown: its look is put back, and nothing else happens.
        idleSeconds = 0.0f;
        camera.restoreViewPairs();
        applyCamera();
        return;
    }
    if (logic == nullptr || logic->editor() == nullptr || !cellAt(event.x, event.y, touchColumn_, touchRow_)) {
        return;
    }
    idleSeconds = 0.0f;
    touches.begin(*logic->editor(), view_.get(), event.x, event.y, touchColumn_, touchRow_, logic->context.viewOnly);
    mode_.highlights.painting = false;
}

void MapEditScreen::onTouchMovedAt(const TouchEvent& event) {
    idleSeconds = 0.0f;
    MapEditLogic* logic = mode_.logic.get();
    // A touch that paints or carries picked tiles moves no camera; any other one may pan it.
    if (touches.dragState == MapEditTouches::kPainting || touches.dragState == MapEditTouches::kMovingPicked) {
        camera.touchEnded(event.touchId);
    } else if (camera.touchMoved(event.touchId, event.x, event.y)) {
        applyCamera();
    }
    if (logic == nullptr || logic->editor() == nullptr || !cellAt(event.x, event.y, touchColumn_, touchRow_)) {
        return;
    }
    if (touches.move(*logic->editor(), view_.get(), event.x, event.y, touchColumn_, touchRow_,
                     logic->context.viewOnly)) {
        ++placements;
        refreshView();
        highlightPlacement();
    }
    mode_.highlights.painting = touches.dragState == MapEditTouches::kPainting;
}

void MapEditScreen::onTouchEndedAt(const TouchEvent& event) {
    idleSeconds = 0.0f;
    const bool pinch = camera.touchEnded(event.touchId);
    MapEditLogic* logic = mode_.logic.get();
    if (!pinch && logic != nullptr && logic->editor() != nullptr) {
        // The cell under the lifted finger (where it left the map: the last cell it was on).
        int32_t column = -1;
        int32_t row = -1;
        if (cellAt(event.x, event.y, column, row)) {
            touchColumn_ = column;
            touchRow_ = row;
        }
    }
    if (pinch) {
        // A finger of a two-finger zoom edits nothing; carried tiles stay carried.
        touches.endHandledByCamera();
    } else if (logic != nullptr && logic->editor() != nullptr) {
        const bool tap = touches.touchDown && touches.dragState == MapEditTouches::kPending;
        if (touches.end(*logic->editor(), view_.get(), touchColumn_, touchRow_, logic->context.viewOnly)) {
            ++placements;
            refreshView();
            highlightPlacement();
        } else if (tap && !logic->context.viewOnly) {
            showRefusal();
        }
    }
    mode_.highlights.painting = false;
}

void MapEditScreen::onTouchCancelled(int touchId) {
    camera.touchEnded(touchId);
    MapEditLogic* logic = mode_.logic.get();
    if (logic != nullptr && logic->editor() != nullptr && touches.cancel(*logic->editor(), view_.get())) {
        refreshView();
    }
    mode_.highlights.painting = false;
}

void MapEditScreen::pressButton(MapEditPanel::Button button) {
    panel_->onButton(button); // the panel shows what its button changed
}

void MapEditScreen::pressEntry(int32_t i) {
    panel_->onEntry(i);
}

void MapEditScreen::updateTouches(float dt) {
    MapEditLogic* logic = mode_.logic.get();
    if (logic == nullptr || logic->editor() == nullptr) {
        return;
    }
    const bool picking = touches.dragState == MapEditTouches::kMovingPicked;
    if (touches.update(*logic->editor(), view_.get(), dt, logic->context.viewOnly)) {
        ++placements;
        refreshView();
        highlightPlacement();
        // The long press picked tiles up: the game button's sound, once for the press.
        if (!picking && touches.dragState == MapEditTouches::kMovingPicked) {
            mode_.playSoundRow(mode_.gameButtonSound, 1.0f, 1.0f);
            ++pickSounds;
        }
    }
    mode_.highlights.painting = touches.dragState == MapEditTouches::kPainting;
}

void MapEditScreen::showRefusal() {
    MapEditController* editor = mode_.logic != nullptr ? mode_.logic->editor() : nullptr;
    if (editor == nullptr) {
        return;
    }
    // Every refused placement (each copy of a symmetric one) shows its text and plays the refusal sound.
    for (const MapEditFeedback::Refusal refusal : editor->feedback().refusals) {
        ++refusals;
        mode_.playSoundRow(mode_.refusalSound(), 1.0f, 1.0f);
        showMessageText(String(refusal == MapEditFeedback::Refusal::Limit ? kLimitText : kForbiddenText));
    }
}

bool MapEditScreen::select(int i) {
    MapEditLogic* logic = mode_.logic.get();
    if (logic == nullptr || logic->editor() == nullptr || i < 0 || i >= static_cast<int>(selection_.size())) {
        return false;
    }
    for (int32_t symbol = 0; symbol < 128; ++symbol) {
        const TileKind* kind = logic->kinds().bySymbol(symbol);
        if (kind != nullptr && kind->row == selection_[static_cast<size_t>(i)].row) {
            logic->editor()->selectKind(kind);
            mode_.highlights.refreshHighlights = true; // where the new kind may not stand
            return true;
        }
    }
    return false;
}

bool MapEditScreen::placeAt(float x, float y) {
    MapEditLogic* logic = mode_.logic.get();
    MapEditController* editor = logic != nullptr ? logic->editor() : nullptr;
    int32_t column = 0;
    int32_t row = 0;
    if (editor == nullptr || logic->context.viewOnly || editor->selectedKind() == nullptr ||
        !cellAt(x, y, column, row)) {
        return false;
    }
    // A cell that holds the tile already still fills its symmetric copies, and a block there turns.
    editor->beginUndoStep();
    const int32_t placed = editor->placeWithSymmetry(column, row);
    editor->endUndoStep();
    if (placed == 0) {
        showRefusal();
        return false; // refused, or a drag over cells that hold the tile already
    }
    editor->afterEdit();
    ++placements;
    refreshView();
    highlightPlacement();
    return true;
}

} // namespace ql
