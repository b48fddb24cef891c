/*
 * Holds the editor's data together and takes it down in a fixed order. The kinds are made before
 * the editor that refers to them and outlive it. destroy leaves its members empty, so it can run
 * early, as the mode does, and again from the destructor.
 */
#include "battle_view/mapedit/MapEditLogic.h"

namespace ql {

MapEditLogic::MapEditLogic()
    : kinds_(std::make_unique<TileKindSet>(TileKindSet::fromTables())),
      editor_(std::make_unique<MapEditController>(*kinds_)) {
    eventLists = std::make_unique<ConnectionLists>();
    slotTable = std::make_unique<ObjectSlotTable>();
    editor_->resize(kDefaultWidth, kDefaultHeight);
    context.editor = editor_.get();
}

MapEditLogic::~MapEditLogic() { destroy(); }

void MapEditLogic::update(float dt) {
    if (slotTable != nullptr) {
        slotTable->advance(dt);
    }
}

void MapEditLogic::destroy() {
    if (eventLists != nullptr) {
        eventLists->teardown();
        eventLists.reset();
    }
    eventsValue = 0;
    if (ownedPart != nullptr) {
        ownedPart->shutdown();
        ownedPart.reset();
    }
    if (slotTable != nullptr) {
        slotTable->release();
        slotTable->freeArrays();
        slotTable.reset();
    }
    // Swapping with an empty vector gives the memory back, which clear would not promise.
    std::vector<int32_t>().swap(arrayA);
    std::vector<int32_t>().swap(arrayB);
    for (std::unique_ptr<FieldRecord>& payload : payloads) {
        if (payload != nullptr) {
            payload->reset();
        }
        payload.reset();
    }
    std::vector<std::unique_ptr<FieldRecord>>().swap(payloads);
    id = -1;
    value = 0;
    ready = false;
    sent = false;
    waiting = false;
    saveWaitTime = 0.0f;
    quiet = false;
    savedValue = 0;
    saveNow = false;
    // The context holds a plain pointer to the editor, so it is cleared before the editor goes.
    context.editor = nullptr;
    context.documents.clear();
    editor_.reset(); // before the kinds its map points into
}

} // namespace ql
