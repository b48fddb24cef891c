/*
 * Turns set-up commands into draw lists, sort and depth settings and pass-table rows, and hands
 * out queued items in order of arrival. applyCommand is the centre: it checks the ids a command
 * names, finds or makes the draw list, and records the pass through PassTable::setEntry. The rows
 * and lists refer to each other by raw pointer, while the layer's own containers hold the
 * ownership.
 */
#include "scene3d/RenderLayer.h"

#include "core/Log.h"

namespace ql {

// Members are built in the order of their declaration, not of this list. device_ is declared after
// both draw lists, so they copy the pointer before it is moved away.
RenderLayer::RenderLayer(std::shared_ptr<ql3dContext> device, int32_t layerCount, bool layerFlag, int32_t layerIndex)
    : count(layerCount), flag(layerFlag), index(layerIndex), mainList(device), overrideList(device),
      device_(std::move(device)) {}

RenderLayer::~RenderLayer() = default; // the entries' lists and the queued items go with the layer

RenderLayer* RenderLayer::setCamera(Camera* camera) {
    camera_ = camera;
    if (camera == nullptr) {
        reportError("RenderLayer: set without a camera", true);
        return nullptr;
    }
    return this;
}

// The returned reference, like the pointer from find, holds only until a new entry is added, since
// the vector may then move its elements.
PassTableEntry& PassTable::setEntry(int32_t id, bool second, bool enabled, bool option, int32_t vertexList,
                                    DrawList* drawList, const std::vector<uint8_t>* params, int32_t valueA,
                                    int32_t valueB) {
    PassTableEntry* entry = nullptr;
    for (PassTableEntry& e : entries) {
        // Only the sign of vertexList is part of the key: id 3 with vertexList 3 and id 3 with
        // vertexList -1 are separate rows.
        if (e.id == id && e.second == second && (e.vertexList >= 0) == (vertexList >= 0)) {
            entry = &e;
            break;
        }
    }
    if (entry == nullptr) {
        entries.emplace_back();
        entry = &entries.back();
        entry->id = id;
        entry->second = second;
    }
    entry->enabled = enabled;
    entry->option = option;
    entry->vertexList = vertexList;
    entry->drawList = drawList;
    entry->hasParams = params != nullptr;
    // The block is copied, so the caller's buffer may go afterwards; a null pointer also clears a
    // block set earlier.
    entry->params = params != nullptr ? *params : std::vector<uint8_t>{};
    entry->valueA = valueA;
    entry->valueB = valueB;
    return *entry;
}

const PassTableEntry* PassTable::find(int32_t id, bool second, bool vertexList) const {
    for (const PassTableEntry& e : entries) {
        if (e.id == id && e.second == second && (e.vertexList >= 0) == vertexList) return &e;
    }
    return nullptr;
}

DrawList* RenderLayer::entryList(int32_t id) const {
    for (const Entry& entry : entries) {
        if (entry.id == id) return entry.list.get();
    }
    return nullptr;
}

bool RenderLayer::applyCommand(const LayerCommand& c) {
    const std::vector<uint8_t>* params = c.hasParams != 0 ? &c.params : nullptr;
    if (c.kind == 1) {
        if (vertexListSet == nullptr || c.id < 0 || static_cast<size_t>(c.id) >= vertexListSet->listCount()) {
            reportError("RenderLayer: a vertex-list command names a list the layer's set lacks", true);
            return false;
        }
        DrawList* target = nullptr;
        // The target is looked up before setSortedSpans runs, so a refused command leaves the
        // layer as it was.
        if (c.targetId != -1) {
            target = entryList(c.targetId);
            if (target == nullptr) {
                reportError("RenderLayer: a vertex-list command names a draw list the layer lacks", true);
                return false;
            }
        }
        const size_t list = static_cast<size_t>(c.id);
        vertexListSet->setSortedSpans(list, c.enabled != 0);
        if (target != nullptr) {
            std::unique_ptr<DrawListCustomSubmitter> mesh = vertexListSet->makeMeshLayer(list);
            // The list gets a bare pointer and meshLayers takes the ownership. Moving the
            // unique_ptr, or growing the vector, leaves the object at its address.
            target->setFirstCustomSubmitter(mesh.get());
            meshLayers.push_back(std::move(mesh));
            return true;
        }
        passTable.setEntry(c.id, c.second != 0, c.enabled != 0, c.option != 0, c.id, nullptr, params, c.valueA, c.valueB);
        return true;
    }
    if (c.kind != 0) return true; // other kinds are not the layer's
    DrawList* list = entryList(c.id);
    if (list == nullptr) {
        // The DrawList lives behind a unique_ptr, so the pointers kept in pass-table rows stay
        // good when entries grows.
        entries.push_back(Entry{c.id, std::make_unique<DrawList>(device_)});
        list = entries.back().list.get();
        list->setFirstMergeThreshold(1);
        list->setSecondMergeThreshold(1);
    }
    if (c.second != 0) {
        list->setSecondSortMode(static_cast<uint32_t>(c.sortMode));
        list->setSecondDepthMode(c.depthMode);
    } else {
        list->setFirstSortMode(static_cast<uint32_t>(c.sortMode));
        list->setFirstDepthMode(c.depthMode);
    }
    // Two commands with the same id but a different second share one DrawList and get one row
    // each; -1 marks the row as a draw list's.
    passTable.setEntry(c.id, c.second != 0, c.enabled != 0, c.option != 0, -1, list, params, c.valueA, c.valueB);
    return true;
}

std::unique_ptr<RenderLayer::Item> RenderLayer::popItem() {
    if (queue_.empty()) return nullptr;
    std::unique_ptr<Item> item = std::move(queue_.front());
    queue_.pop_front();
    return item;
}

} // namespace ql
