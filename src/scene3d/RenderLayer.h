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
class VertexListSet;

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
    ~RenderLayer();
    RenderLayer(const RenderLayer&) = delete;
    RenderLayer& operator=(const RenderLayer&) = delete;

    // Stores the camera and answers the layer; a null camera is stored too, reported (with the error
    // hook), and answered with null instead of the layer.
    RenderLayer* setCamera(Camera* camera);
    Camera* camera() const { return camera_; }

    void pushItem(std::unique_ptr<Item> item) { queue_.push_back(std::move(item)); }
    // The oldest queued item, taken off the queue; null when it is empty.
    std::unique_ptr<Item> popItem();
    size_t queuedItems() const { return queue_.size(); }

    const int32_t count;
    const bool flag;
    const int32_t index;
    DrawList mainList;
    DrawList overrideList;
    VertexListSet* vertexListSet = nullptr; // not owned
    std::vector<PassRecord> passTable;
    std::vector<Entry> entries;

private:
    std::shared_ptr<ql3dContext> device_;
    Camera* camera_ = nullptr;
    std::deque<std::unique_ptr<Item>> queue_;
};

} // namespace ql
