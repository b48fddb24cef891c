/*
 * Runs map editing as a game mode, from loading through the frame loop to saving and leaving.
 * enter makes the logic, takes over a pending request and starts the load batch; loadStep then
 * walks the state up to kReadyState, where the screen is made and entered. From there update steps
 * the logic, the screen, the highlights and the popups in that order. A save sets the logic's
 * waiting flag, which is ended by onSaveAnswer or, when no answer comes in time, by watchSave.
 */
#include "battle_view/mapedit/MapEditMode.h"

#include <algorithm>

#include "app/LocalNotifications.h"
#include "app/ModeManager.h"
#include "app/ProfileListState.h"
#include "battle_view/mapedit/MapEditLogic.h"
#include "battle_view/mapedit/MapEditScreen.h"
#include "battle_view/state/BattleResources.h"
#include "core/CompressedString.h"
#include "core/LongId.h"
#include "core/Log.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "models/ModelPayload.h"
#include "data/ResourceLoadBatch.h"
#include "data/ResourceLoader.h"
#include "data/ResourceRegistry.h"
#include "app/GameInstance.h"
#include "app/SoundManager.h"
#include "battle/TileKind.h"
#include "data/StartupPreloads.h"
#include "data/rows/Table04Data.h"
#include "data/rows/Table27Data.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table54Data.h"
#include "home/ProfileRecords.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "tilemap/MapDocument.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

constexpr int kTileTable = 27;
constexpr int kTemplateTable = 54;
// Hands the request to a mode that is not made yet: it waits here until the next enter takes it.
bool gRequestPending = false;
int32_t gRequestValue = 0;

} // namespace

// Keeps one request only: a second call before the mode is entered replaces the first value.
void setPendingMapEditRequest(int32_t value) {
    gRequestPending = true;
    gRequestValue = value;
}

// Returns how many entries were added, those of the battle included. Without the tile table the
// battle's resources are still queued.
int queueMapEditResources(ResourceLoadBatch& batch) {
    int added = queueBattleResources(batch);
    DataTable* table = DataTables::getTable(kTileTable);
    // The static_cast below relies on this check of the row class.
    if (table == nullptr || table->getRowClassId() != rowClassId<Table27Data>()) {
        return added;
    }
    for (int i = 0; i < table->rowCount(); ++i) {
        const auto* row = static_cast<const Table27Data*>(table->rowAt(i));
        if (row != nullptr) {
            added += queueTileRow(batch, String(), row->getKindName());
            added += queueTileRow(batch, String(), row->getText2());
        }
    }
    return added;
}

// Returns null when the catalogue makes no message of this type; save then gives up without
// starting a wait.
std::unique_ptr<CatalogueMessage, MessageDeleter> makeSaveMapMessage(const MapSaveRequest& request) {
    auto message = makeCatalogueMessage(map_edit::kSaveType);
    if (message == nullptr) {
        return message;
    }
    FieldRecord& fields = message->fields();
    // Splits the 64-bit id into its halves: 0x0000000500000007 becomes high 5, low 7.
    fields.setId("mapId", LongId(static_cast<int32_t>(request.documentId >> 32),
                                 static_cast<int32_t>(request.documentId & 0xFFFFFFFF)));
    const CompressedString compressed(String::fromBytes(request.text.data(), static_cast<int>(request.text.size()), -1));
    FieldValue& data = fields.at("mapData");
    // Without a compressed block the field is marked absent and its bytes are left alone.
    data.present = compressed.hasBlock();
    if (compressed.hasBlock()) {
        data.bytes.assign(compressed.getData(), compressed.getData() + compressed.getLength());
    }
    return message;
}

// Null comes back only for a text that does not decompress; an entry with no text still gives a
// document, just without map text set.
std::unique_ptr<MapDocument> mapDocumentFromListEntry(const ProfileDetails& entry) {
    auto document = std::make_unique<MapDocument>();
    const ProfileSummary& map = entry.head;
    document->id = map.id.toInt64();
    if (map.name != nullptr) {
        document->name = *map.name;
    }
    document->gameMode = map.value;
    DataTable* templates = DataTables::getTable(kTemplateTable);
    // The row must come from this very table and the table must hold this row class before the
    // cast is valid.
    if (map.row != nullptr && templates != nullptr && map.row->getTable() == templates &&
        templates->getRowClassId() == rowClassId<Table54Data>()) {
        document->templ = static_cast<const Table54Data*>(map.row);
    }
    if (map.longText != nullptr && map.longText->hasBlock()) {
        String text;
        if (!map.longText->toString(text)) {
            debugLog(String::format("map %d:%d: its map text does not decompress, the map is not opened",
                                    map.id.getHigh(), map.id.getLow()));
            return nullptr;
        }
        // Built with its length, so the copy does not depend on a terminating zero.
        document->setMapText(std::string(text.c_str(), static_cast<size_t>(text.length())));
    }
    return document;
}

MapEditMode::MapEditMode(ModeManager* manager)
    : gameButtonSound(getDefaultButtonSoundRow()), popupButtonSound(getPopupButtonSoundRow()),
      buttonSound(getButtonSoundRow()), manager_(manager) {}

void MapEditMode::readTileSetColours() {
    if (tileSetRow == nullptr) {
        return;
    }
    // Without the clamp a channel above 255 would spill into the next one when shifted: 300 << 8
    // also sets the lowest bit of red.
    const auto channel = [](int32_t value) { return static_cast<uint32_t>(std::clamp(value, 0, 255)); };
    highlights.floorR = static_cast<int32_t>(channel(tileSetRow->getTintRed()));
    highlights.floorG = static_cast<int32_t>(channel(tileSetRow->getTintGreen()));
    highlights.floorB = static_cast<int32_t>(channel(tileSetRow->getTintBlue()));
    // Only a map just shown also sets the screen's clear colour; tints 41, 92, 41 give 0xFF295C29.
    if (logic != nullptr && logic->context.viewOnly) {
        if (GameInstance* game = GameInstance::current()) {
            game->setClearColor(0xFF000000u | channel(tileSetRow->getTintRed()) << 16 |
                                channel(tileSetRow->getTintGreen()) << 8 | channel(tileSetRow->getTintBlue()));
        }
    }
}

// Answers false for a missing row, so callers may pass a sound that was not found.
bool MapEditMode::playSoundRow(const Table04Data* row, float volume, float pitch) {
    return row != nullptr && SoundManager::instance().playSound(row, -1, -1, volume, 0.0f, pitch);
}

void MapEditMode::selectKind(const TileKind* kind) {
    MapEditController* editor = logic != nullptr ? logic->editor() : nullptr;
    if (editor != nullptr) {
        // No kind stands for the empty kind, so the editor always gets a kind of its own set in
        // that case.
        editor->selectKind(kind != nullptr ? kind : editor->kinds().empty());
    }
}

MapEditMode::~MapEditMode() {
    // The reminders are built again for the mode that follows, as every play mode does on its way out.
    if (LocalNotificationList* reminders = LocalNotificationList::instance()) {
        reminders->rebuild();
    }
    closeEveryPopupFromTop();
    // The logic goes before the controller, so the controller's leave and dispose run when logic
    // is already null.
    if (logic != nullptr) {
        logic->destroy();
        std::vector<int32_t>().swap(logic->modeArray);
        logic.reset();
    }
    if (controller != nullptr) {
        // leave is the counterpart of enter, so a controller that was never entered is only
        // disposed of.
        if (controllerEntered) {
            controller->leave();
        }
        controller->dispose(); // told right before it goes, as every play mode tells its controller
        controller.reset();
    }
    if (loadBatch != nullptr) {
        for (const ResourcePathRecord& record : loadBatch->getPaths()) {
            // rfind from position 0 is a starts-with test: only paths under the released prefix
            // are unloaded, the rest of the batch stays loaded.
            if (record.path.rfind(map_edit::kReleasedPrefix, 0) == 0) {
                unloadResourcePath(record.path);
            }
        }
        loadBatch.reset();
    }
    PopupManager::destroyInstance(); // the popups go with the mode
    state = 0;
    resourceTotal = 0;
    timeInMode = 0.0f;
    controllerEntered = false;
}

void MapEditMode::registerMode() {
    ModeManager::setModeFactory(ModeKind::kMapEdit,
                                [](ModeManager& manager) { return std::make_unique<MapEditMode>(&manager); });
}

// Starts the loading only; the screen is made by loadStep once the batch is done. The logic must
// exist before the request is read, since the value and the documents are put into it.
void MapEditMode::enter() {
    setIdleTimerDisabled(true); // the screen stays on while the player edits
    leaveSent = false;
    loadBatch = std::make_unique<ResourceLoadBatch>();
    state = 0;
    logic = std::make_unique<MapEditLogic>();
    if (gRequestPending) {
        logic->value = gRequestValue;
        logic->ready = true;
        // Cleared so that a later entry without a request does not take the old one again.
        gRequestPending = false;
        // The server opened the editor: the player's maps, as the map list last received them.
        if (const ProfileListState* maps = getProfileListState()) {
            for (const std::unique_ptr<ProfileDetails>& entry : maps->profiles()) {
                if (entry != nullptr) {
                    // A map that could not be read is left out and the others are still added.
                    if (std::unique_ptr<MapDocument> document = mapDocumentFromListEntry(*entry)) {
                        logic->context.documents.push_back(std::move(document));
                    }
                }
            }
        }
    }
    queueMapEditResources(*loadBatch);
    // Kept as the fixed whole against which getLoadProgress measures the paths still pending.
    resourceTotal = loadBatch->getPathCount();
    loadBatch->start();
}

void MapEditMode::leave() {
    // The per-part caches of the models the editor's views drew.
    purgeModelPartCaches();
}

// Counts the batch's paths that the registry still reports as pending; no batch or a finished one
// counts as 0.
int32_t MapEditMode::pendingCount() const {
    if (loadBatch == nullptr || loadBatch->isDone()) {
        return 0;
    }
    int32_t pending = 0;
    ResourceRegistry& registry = ResourceRegistry::instance();
    for (const ResourcePathRecord& record : loadBatch->getPaths()) {
        pending += registry.isPending(record.path) ? 1 : 0;
    }
    return pending;
}

// Covers the upper half of the bar, from 0.5 to 1. Each state is worth a quarter of that half and
// the loaded share of the paths another quarter: with 40 of 100 paths pending in state 1, s is
// 0.15 and the result is (0.15 + 0.25) × 0.5 + 0.5 = 0.7.
float MapEditMode::getLoadProgress() const {
    if (state >= kReadyState) {
        return 1.0f;
    }
    if (loadBatch == nullptr) {
        return 0.5f;
    }
    // An empty batch counts as fully loaded, which also avoids a division by zero.
    const float s = resourceTotal > 0
                        ? (1.0f - static_cast<float>(pendingCount()) / static_cast<float>(resourceTotal)) / 4.0f
                        : 0.25f;
    return (s + static_cast<float>(state) / 4.0f) * 0.5f + 0.5f;
}

// Moves on by at most one state a call. State 1 repeats until the batch is done, and once the
// ready state is reached a call does nothing.
void MapEditMode::loadStep(float) {
    switch (state) {
    case 0:
        state = 1;
        break;
    case 1:
        pumpLoadingTimed();
        if (loadBatch == nullptr || loadBatch->isDone()) {
            state = 2;
        }
        break;
    case 2:
        state = 3;
        break;
    case 3:
        // Comes before the screen, so that popups can already be found while the screen is made
        // and entered.
        PopupManager::createInstance(); // when there is none, on the game's popup layer
        controller = std::make_unique<MapEditScreen>(*this);
        state = kReadyState;
        controller->enter();
        // Set only after enter has returned, because update takes a null tileSetRow from then on
        // as a sign that there is nothing to show.
        controllerEntered = true;
        break;
    default:
        break;
    }
}

void MapEditMode::update(float, float dt) {
    if (controllerEntered && tileSetRow == nullptr) {
        // Reached again on each frame until the mode changes; leaveSent keeps the message from
        // being sent twice.
        leaveEditor(); // nothing to show: no map document, or no tile set for its game mode
        return;
    }
    timeInMode += dt;
    // The logic gets the capped step, so a long pause does not make its time jump; the highlights,
    // popups and save timer get the full frame time.
    lastLogicStep = std::min(dt, kMaxFrameSeconds);
    if (logic != nullptr) {
        logic->update(lastLogicStep);
    }
    if (controller != nullptr) {
        controller->update(lastLogicStep, dt);
        controller->updateTouches(dt);
        MapEditController* editor = logic != nullptr ? logic->editor() : nullptr;
        if (editor != nullptr && controller->view() != nullptr) {
            // Read after updateTouches, so the highlights see this frame's touches and carried
            // tile.
            const MapEditTouches& touches = controller->touches;
            highlights.touchHeld = touches.touchDown || touches.hoverChanged;
            highlights.pickedKind = touches.picked[0].kind;
            highlights.update(*controller->view(), *editor, logic->context.viewOnly, dt);
            // The highlights only raise the mark; it is cleared here so that one renumbering
            // causes one rebuild.
            if (highlights.viewStale) {
                highlights.viewStale = false;
                controller->rebuildView();
            }
        }
    }
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->update(dt); // the full frame time, as the controller's second value
    }
    // Waits for the entered screen, however early the document was opened.
    if (logic != nullptr && logic->saveNow && controllerEntered) {
        save(); // the first text of a document opened empty
    }
    // Runs after save, so a save begun in this frame already has this frame's time counted.
    watchSave(dt);
    // The exit is looked at last, when the rest of the frame is done.
    if (controller != nullptr && controllerEntered && controller->panel().exitRequested) {
        leaveEditor();
    }
}

// Returns true the first time only. When no home mode is registered the pending kind stays as it
// is, but the message is still sent.
bool MapEditMode::leaveEditor() {
    constexpr int32_t kEditorClosingType = 12108;
    if (leaveSent) {
        return false;
    }
    leaveSent = true;
    if (manager_ != nullptr && ModeManager::hasModeFactory(ModeKind::kHome)) {
        manager_->setPendingKind(ModeKind::kHome);
    }
    sendCatalogueMessage(kEditorClosingType);
    return true;
}

void MapEditMode::watchSave(float dt) {
    if (logic == nullptr) {
        return;
    }
    // Each save starts counting from 0, since the time is cleared whenever nothing is awaited.
    if (!logic->waiting) {
        logic->saveWaitTime = 0.0f;
        return;
    }
    logic->saveWaitTime += dt;
    if (logic->saveWaitTime >= map_edit::kSaveAnswerSeconds) {
        // No answer: the player is told once and goes on editing; a late answer shows nothing more.
        logic->waiting = false;
        logic->saveWaitTime = 0.0f;
        logic->quiet = true;
        if (PopupManager* popups = PopupManager::findInstance()) {
            popups->showFloatingText(String(map_edit::kSaveTimedOutText));
        }
    }
}

// Ends the wait that save began, so watchSave stops counting. A result below 1 is a refusal and
// clears savedValue; 1 or more means the map was saved.
void MapEditMode::onSaveAnswer(int32_t result) {
    if (logic == nullptr) {
        return;
    }
    ++savesAnswered;
    lastSaveAnswer = result;
    logic->waiting = false;
    const bool quiet = logic->quiet;
    logic->quiet = false;
    PopupManager* popups = PopupManager::findInstance();
    if (result < 1) {
        logic->savedValue = 0;
        if (!quiet && popups != nullptr) {
            popups->showFloatingText(String(map_edit::kRefusedText));
        }
    } else if (popups != nullptr) {
        popups->showFloatingText(String(map_edit::kSavedText));
    }
}

// Opens the document first, then applies its limits and colours, and rebuilds the view last so
// that it is built from the finished state. False means that nothing was opened, and the view is
// left as it was.
bool MapEditMode::openFirstDocument() {
    if (logic == nullptr) {
        return false;
    }
    bool saveNow = false;
    if (!logic->context.openFirstDocument(saveNow)) {
        return false;
    }
    // Joined with the old flag, so a first save still due is not lost when a later document needs
    // none.
    logic->saveNow = logic->saveNow || saveNow;
    if (MapEditController* editor = logic->editor()) {
        editor->applyModeTileLimits(); // the limits of the game mode the map is made for
    }
    // An opened map is drawn through its own tile set when it names one.
    const MapDocument* document =
        logic->context.firstDocument();
    // A map just shown keeps the tile set it already has.
    if (document != nullptr && document->getTileSet() != nullptr && !logic->context.viewOnly) {
        tileSetRow = document->getTileSet();
        readTileSetColours();
    }
    if (controller != nullptr) {
        controller->rebuildView(); // the opened map may have another size
    }
    return true;
}

// Prepares the text, sends it and starts the wait for the answer. True means the wait has begun;
// each false return comes before waiting is set, so watchSave never times a save that was not
// made.
bool MapEditMode::save() {
    if (logic == nullptr || logic->context.firstDocument() == nullptr) {
        return false;
    }
    // Read before the flag is cleared, and cleared before the steps that can fail, so that update
    // does not try a failed automatic save again on each frame.
    const bool automatic = logic->saveNow;
    logic->saveNow = false;
    MapSaveRequest request;
    if (!logic->context.prepareSave(request)) {
        return false;
    }
    // A code other than 0 stops the save; the player is told only when the save was not automatic.
    if (request.code != 0) {
        PopupManager* popups = PopupManager::findInstance();
        if (!automatic && popups != nullptr) {
            popups->showFloatingText(String(map_edit::kSaveFailedText));
        }
        return false;
    }
    auto message = makeSaveMapMessage(request);
    if (message == nullptr) {
        return false;
    }
    if (MessageManager* messages = MessageManager::global()) {
        // release hands the message over to the MessagePtr, so it is not deleted a second time
        // here.
        messages->sendMessage(MessagePtr(message.release()));
    }
    ++savesSent;
    // From here watchSave counts the seconds until onSaveAnswer clears the flag.
    logic->waiting = true;
    logic->quiet = automatic;
    return true;
}

// Points into the logic, so it must not be kept beyond the logic's life; null when there is none.
LogicListenerSlot* MapEditMode::logicListenerSlot() { return logic != nullptr ? &logic->listenerSlot : nullptr; }

void MapEditMode::notifyController() {
    if (controller != nullptr) controller->onNotify();
}
ModeController* MapEditMode::modeController() const { return controller.get(); }
void MapEditMode::onTouch1(int touchId) {
    if (controller != nullptr) controller->onTouch1(touchId);
}
void MapEditMode::onTouch2(int touchId) {
    if (controller != nullptr) controller->onTouch2(touchId);
}
void MapEditMode::onTouch3(int touchId) {
    if (controller != nullptr) controller->onTouch3(touchId);
}
MapEditMode* getCurrentMapEditMode(const ModeManager* modes) {
    // The cast relies on currentMapEditMode answering nothing but a MapEditMode or null.
    return modes != nullptr ? static_cast<MapEditMode*>(modes->currentMapEditMode()) : nullptr;
}

MapEditMode* getCurrentMapEditMode() { return getCurrentMapEditMode(getModeManager()); }

void MapEditMode::onTouchCancelled(int touchId) {
    if (controller != nullptr) controller->onTouchCancelled(touchId);
}
void MapEditMode::onTouchBeganAt(const TouchEvent& event) {
    if (controller != nullptr) controller->onTouchBeganAt(event);
}
void MapEditMode::onTouchMovedAt(const TouchEvent& event) {
    if (controller != nullptr) controller->onTouchMovedAt(event);
}
void MapEditMode::onTouchEndedAt(const TouchEvent& event) {
    if (controller != nullptr) controller->onTouchEndedAt(event);
    // The end of a touch is also passed on by its id alone, after the controller has seen where it
    // ended.
    onTouch3(event.touchId);
}

// Gives the caller three functions instead of a pointer to the logic, so it can outlive the mode.
MapEditSubmission currentMapEditSubmission() {
    MapEditSubmission submission;
    // Looks the mode up again at each call: once the mode is gone, hasMap and isSent answer false
    // and markSent does nothing.
    const auto data = [] {
        MapEditMode* mode = getCurrentMapEditMode();
        return mode != nullptr ? mode->getMapData() : nullptr;
    };
    submission.hasMap = [data] { return data() != nullptr; };
    submission.isSent = [data] {
        const MapEditLogic* map = data();
        return map != nullptr && map->sent;
    };
    submission.markSent = [data] {
        if (MapEditLogic* map = data()) {
            map->sent = true;
        }
    };
    return submission;
}

} // namespace ql
