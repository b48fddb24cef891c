#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/LogicListener.h"
#include "battle/ObjectSlotTable.h"
#include "battle/TileKind.h"
#include "home/HomeLogicParts.h"
#include "net/FieldTable.h"
#include "tilemap/MapDocument.h"
#include "tilemap/MapEditController.h"

// The map-editing mode's logic: the tile kinds of the data set and the editor of the edited arena
// (tilemap's MapEditController, which owns the map, its limits, symmetry and undo steps), advanced by the
// mode each frame. The server's request (22202) leaves its value here with the ready flag; a save waits
// for the server's answer (22103) with `waiting`, and `quiet` keeps that answer from showing a text.
// Main thread only.

namespace ql {

class MapEditLogic {
public:
    // A new arena's size in tiles.
    static constexpr int32_t kDefaultWidth = 21;
    static constexpr int32_t kDefaultHeight = 33;

    MapEditLogic();
    ~MapEditLogic();
    MapEditLogic(const MapEditLogic&) = delete;
    MapEditLogic& operator=(const MapEditLogic&) = delete;

    // Frame time passes for the edited arena (clamped by the mode): its slot table advances, when the
    // logic has one.
    void update(float dt);
    // In order: tears down and deletes the event lists; clears the value kept after them; shuts down and
    // deletes the owned part; releases the slot table's entries, frees its arrays and deletes it; frees the
    // two owned arrays; clears and deletes every payload record and frees the list; then the request's
    // value and flag, the save state and the editor.
    void destroy();

    MapEditController* editor() const { return editor_.get(); }
    const TileKindSet& kinds() const { return *kinds_; }
    // The arena's time: its slot table's (0 without one).
    float time() const { return slotTable != nullptr ? slotTable->time() : 0.0f; }

    int32_t id = -1;       // the logic's id (-1: none; destroy resets it)
    int32_t value = 0;     // the request's value (22202)
    bool ready = false;    // set with the value
    bool sent = false;     // the arena was sent for review (12108) from the map-edit popup
    bool waiting = false;  // a saved map waits for the server's answer
    float saveWaitTime = 0.0f; // seconds the save has waited
    bool quiet = false;    // the answer shows no text
    int32_t savedValue = 0; // cleared by a refused save
    bool saveNow = false;   // the opened document had no text: its first text is saved at once, quietly
    // The player's map documents and the edited map (the editor above).
    MapEditContext context;
    // The logic's listener: the editor's screen while it is entered, else the owned default.
    LogicListenerSlot listenerSlot;

    // The lists kept for the server connection, as the home logic's (made with the logic).
    std::unique_ptr<ConnectionLists> eventLists;
    int32_t eventsValue = 0; // kept beside the logic's event lists
    // An object the logic owns (none until set): shut down and deleted by destroy.
    std::unique_ptr<LogicPart> ownedPart;
    // The arena's objects outside a battle (made with the logic).
    std::unique_ptr<ObjectSlotTable> slotTable;
    std::vector<int32_t> arrayA;
    std::vector<int32_t> arrayB;
    // Message payloads taken over by the logic (CatalogueMessage::takePayload).
    std::vector<std::unique_ptr<FieldRecord>> payloads;
    // Freed by the mode itself when it deletes the logic.
    std::vector<int32_t> modeArray;

private:
    std::unique_ptr<TileKindSet> kinds_;
    std::unique_ptr<MapEditController> editor_;
};

} // namespace ql
