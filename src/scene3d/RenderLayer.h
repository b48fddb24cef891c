#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "render/DrawList.h"
#include "scene3d/Scene.h"

// One render layer of a 3-D scene set-up (a model viewport's layers 0 to 2): the layer pass with its main
// draw list and the list of its material-override pass, the vertex-list set its effect geometry comes from,
// its pass table, the draw lists it made per id (in creation order) and a queue of owned items waiting to
// be drawn; the camera it draws under. Destroying a layer deletes its lists and its queued items. Main thread.

namespace ql {

class Camera;

// A layer command of a scene's set-up data: a draw-list command (kind 0) makes or sets the layer's draw list
// `id`; a vertex-list command (kind 1) sets how vertex list `id` of the layer's set is drawn and either
// attaches it to draw list `targetId` or enters it in the pass table (targetId -1). Other kinds do nothing.
struct LayerCommand {
    int32_t id = 0;
    int32_t kind = 0;
    uint8_t enabled = 0;
    uint8_t option = 0;
    uint8_t second = 0; // the draw list's second item list
    uint8_t hasParams = 0;
    int32_t targetId = -1;
    int32_t sortMode = 0;
    int32_t depthMode = 0;
    int32_t valueA = 0;
    int32_t valueB = 0;
    std::vector<uint8_t> params; // used when hasParams is set
};

// One pass of a render layer: a vertex list of the layer's set (its index) or a draw list, with the
// command's switches, parameter block and two values.
struct PassTableEntry {
    int32_t id = 0;
    bool second = false;
    bool enabled = false;
    bool option = false;
    int32_t vertexList = -1; // -1: none
    DrawList* drawList = nullptr; // not owned
    bool hasParams = false;
    std::vector<uint8_t> params;
    int32_t valueA = 0;
    int32_t valueB = 0;
};

class PassTable {
public:
    // Creates or updates the entry of that id for that item list and object (a vertex list's entry and a
    // draw list's of one id are two entries; so are a draw list's two item lists).
    PassTableEntry& setEntry(int32_t id, bool second, bool enabled, bool option, int32_t vertexList, DrawList* drawList,
                             const std::vector<uint8_t>* params, int32_t valueA, int32_t valueB);
    // The entry of that id for a vertex list (vertexList) or a draw list's item list; null when none.
    const PassTableEntry* find(int32_t id, bool second, bool vertexList) const;
    std::vector<PassTableEntry> entries; // in creation order
};

// The vertex lists a render layer's commands reach (the views' effect geometry implements it): the
// sorted-spans bit of a list, and a custom walk that draws a list's strips among a draw list's items.
class LayerVertexLists {
public:
    virtual ~LayerVertexLists() = default;
    virtual size_t listCount() const = 0;
    virtual void setSortedSpans(size_t list, bool sorted) = 0;
    virtual std::unique_ptr<DrawListCustomSubmitter> makeMeshLayer(size_t list) = 0;
};

class RenderLayer {
public:
    // An item owned by the layer's queue.
    struct Item {
        virtual ~Item() = default;
    };
    struct Entry {
        int32_t id = 0;
        std::unique_ptr<DrawList> list;
    };

    RenderLayer(std::shared_ptr<ql3dContext> device, int32_t count, bool flag, int32_t index);
    virtual ~RenderLayer();
    RenderLayer(const RenderLayer&) = delete;
    RenderLayer& operator=(const RenderLayer&) = delete;

    // Stores the camera and answers the layer; a null camera is stored too, reported (with the error
    // hook), and answered with null instead of the layer.
    RenderLayer* setCamera(Camera* camera);
    Camera* camera() const { return camera_; }

    // Turns the command into the layer's state. A draw-list command finds or appends the entry of its id
    // (a new list drawing runs of more than one like item at once), sets the sort and depth modes of the
    // item list it names and enters that list in the pass table. A vertex-list command sets the list's
    // sorted-spans bit, then attaches a mesh layer over the list as the first item list's custom walk of
    // entry targetId, or (targetId -1) enters the list in the pass table. False when the command names a
    // vertex list the set lacks (or there is no set) or a target entry that does not exist; nothing is
    // changed then (reported).
    virtual bool applyCommand(const LayerCommand& command);
    // The entry's draw list of that id; null when none.
    DrawList* entryList(int32_t id) const;

    void pushItem(std::unique_ptr<Item> item) { queue_.push_back(std::move(item)); }
    // The oldest queued item, taken off the queue; null when it is empty.
    std::unique_ptr<Item> popItem();
    size_t queuedItems() const { return queue_.size(); }

    const int32_t count;
    const bool flag;
    const int32_t index;
    DrawList mainList;
    DrawList overrideList;
    LayerVertexLists* vertexListSet = nullptr; // not owned
    PassTable passTable;
    std::vector<Entry> entries;
    // The mesh layers commands attached to entries' lists (owned; the lists keep pointers to them).
    std::vector<std::unique_ptr<DrawListCustomSubmitter>> meshLayers;

private:
    std::shared_ptr<ql3dContext> device_;
    Camera* camera_ = nullptr;
    std::deque<std::unique_ptr<Item>> queue_;
};

} // namespace ql
