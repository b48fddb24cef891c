#pragma once

#include <cstdint>
#include <memory>

#include "app/Mode.h"
#include "battle_view/mapedit/MapEditHighlights.h"
#include "core/String.h"
#include "net/CatalogueMessage.h"
#include "ui/ModePopup.h"

// The map-editing mode (kind 6): the arena editor. The server asks for it (22202: the mode is requested,
// 12107 is sent, and the mode keeps the message's value with its ready flag). Entering makes the editor's
// logic and queues the editor's files (the main clip file and the effect files of every tile row); the
// loading steps 0 → 1 → 2 → 3 → 4 wait for them and then create and enter the editing screen. Each frame
// the logic advances by at most 0.1 s and the screen gets both times. When the mode goes, the effect files
// it queued (map_edit::kReleasedPrefix) are released from the registry. Main thread only.

namespace ql {

class MapEditLogic;
class MapEditScreen;
class ModeManager;
class ProfileDetails;
class ResourceLoadBatch;
class Table04Data;
class Table47Data;
struct MapDocument;
struct TileKind;
struct MapSaveRequest;

namespace map_edit {
inline constexpr int32_t kRequestType = 22202; // the server asks for the editor
inline constexpr int32_t kOpenedType = 12107;  // the client tells it the editor is opening
inline constexpr int32_t kSaveAnswerType = 22103;
inline constexpr int32_t kSaveType = 12103; // the client sends a saved map
inline constexpr const char kSaveFailedText[] = "The map breaks the map rules and was not saved.";
// The folder of the effect files (the tile rows' effects among them): released when the editor goes, as
// the battle releases it.
inline constexpr const char kReleasedPrefix[] = "sfx/";
inline constexpr const char kSavedText[] = "Map saved.";
inline constexpr const char kRefusedText[] = "The map was not saved.";
inline constexpr const char kSaveTimedOutText[] = "The server did not answer. The map may not be saved.";
inline constexpr float kSaveAnswerSeconds = 15.0f; // how long a save waits for the server's answer
} // namespace map_edit

// What the mode takes on entering: the value of the server's request, when one came.
void setPendingMapEditRequest(int32_t value);

class MapEditMode final : public Mode {
public:
    static constexpr int32_t kReadyState = 4;
    static constexpr float kMaxFrameSeconds = 0.1f;

    explicit MapEditMode(ModeManager* manager = nullptr);
    ~MapEditMode() override;

    // Registers the mode class of kind 6 with the mode manager.
    static void registerMode();

    void enter() override;
    void leave() override;
    bool isReady() const override { return state == kReadyState; }
    bool canShow() const override { return true; }
    void loadStep(float dt) override;
    float getLoadProgress() const override;
    String getName() const override { return String("map editor"); }
    void update(float time, float dt) override;
    void updateLogicOnly(float) override { (void)isReady(); }
    bool isPlayMode() const override { return true; }
    // The editor's update advances the popups with the frame time.
    bool updatesPopups() const override { return true; }
    // The logic's listener slot (the editor's screen attaches itself there); null without logic.
    LogicListenerSlot* logicListenerSlot() override;
    void notifyController() override;
    ModeController* modeController() const override;
    void onTouch1(int touchId) override;
    void onTouch2(int touchId) override;
    void onTouch3(int touchId) override;
    void onTouchCancelled(int touchId) override;
    void onTouchBeganAt(const TouchEvent& event) override;
    void onTouchMovedAt(const TouchEvent& event) override;
    void onTouchEndedAt(const TouchEvent& event) override;

    // The server's answer to a saved map (22103): the waiting flag cleared, the quiet flag taken; below 1 a
    // refusal (the saved value cleared; its text unless quiet), 1 or more the saved text. Nothing when the
    // logic is gone.
    void onSaveAnswer(int32_t result);
    // Fills the editor from the first map document of the logic's context; an empty document is saved at
    // the next frame. False when there is no document to open.
    bool openFirstDocument();
    // Writes the edited map into the first document and sends it (12103) when it passes the map rules,
    // or passes them after one repair; the answer is then awaited. A failing map is not sent, and the
    // player is told unless this was the automatic save of an empty document. False when nothing was sent.
    bool save();
    // Saves sent (12103 messages handed to the message manager, or made without one).
    int32_t savesSent = 0;
    // The server's answers to them (22103) and the last answer's result.
    int32_t savesAnswered = 0;
    int32_t lastSaveAnswer = 0;
    // The panel's exit button, acted on once per editor: the home is requested and 12108 (the editor is
    // closing) goes out. True when this call left the editor.
    bool leaveEditor();
    bool leaveSent = false;
    // The arena's tile set that the view shows (set when the screen enters); none leaves the editor at
    // the next frame, which then does nothing else.
    const Table47Data* tileSetRow = nullptr;
    // The floor colour of the highlights and, for a map only shown, the opaque clear colour of the game:
    // the tile set's three colour columns.
    void readTileSetColours();
    // The button sounds of the editor (table 4), fetched when the mode is made: the game button's, the
    // popup button's and the plain button's.
    const Table04Data* gameButtonSound = nullptr;
    const Table04Data* popupButtonSound = nullptr;
    const Table04Data* buttonSound = nullptr;
    // The editor's three feedback sounds: a refused placement plays the popup button's, a placement the
    // plain button's, a removal the game button's.
    const Table04Data* refusalSound() const { return popupButtonSound; }
    const Table04Data* placementSound() const { return buttonSound; }
    const Table04Data* removalSound() const { return gameButtonSound; }
    // Plays a sound row at the volume and pitch (nothing for a null row); whether it was taken.
    bool playSoundRow(const Table04Data* row, float volume, float pitch);
    // The selected kind of the palette, the empty kind for null.
    void selectKind(const TileKind* kind);
    // The tint of the edited map's cell visuals, stepped every frame.
    MapEditHighlights highlights;

    int32_t state = 0;
    std::unique_ptr<MapEditScreen> controller;
    std::unique_ptr<ResourceLoadBatch> loadBatch;
    int32_t resourceTotal = 0;
    float timeInMode = 0.0f;
    bool controllerEntered = false;
    std::unique_ptr<MapEditLogic> logic;
    // The mode's map data object (its logic, with the request's value and the sent flag); null before the
    // mode is entered and after it left.
    MapEditLogic* getMapData() const { return logic.get(); }
    // The last frame's logic step (at most kMaxFrameSeconds).
    float lastLogicStep = 0.0f;

    // A save whose answer has not come within kSaveAnswerSeconds stops waiting and tells the player.
    void watchSave(float dt);

private:
    int32_t pendingCount() const;

    ModeManager* manager_;
};

// The map editor of the installed mode manager (or of `modes`) while it is the current mode; null outside
// map editing (at home, in battles, before any mode) and without a manager.
MapEditMode* getCurrentMapEditMode();
MapEditMode* getCurrentMapEditMode(const ModeManager* modes);

// The map parts of the map-edit popup's submission over the current map-edit mode's map data object: it
// has a map while the mode is current and holds one; its sent mark is the object's sent flag. The sending
// and the waiting state are the opener's.
MapEditSubmission currentMapEditSubmission();

// The save message of a map: the document's id (two variable-length ints), then the compressed text.
std::unique_ptr<CatalogueMessage, MessageDeleter> makeSaveMapMessage(const MapSaveRequest& request);

// A map of the player's map list (22102, an entry of the list state) as a map document: its id, name, game
// mode (its int), template (its row, when that is a table-54 row) and map text (its compressed bytes).
// Null, reported, when the bytes do not decompress: such a map is not opened, so that nothing saves over it.
std::unique_ptr<MapDocument> mapDocumentFromListEntry(const ProfileDetails& entry);

// The editor's fixed files: the main clip file and the effect files of every tile row's names.
int queueMapEditResources(ResourceLoadBatch& batch);

} // namespace ql
