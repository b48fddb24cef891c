#pragma once

#include <array>
#include <cstdint>
#include <vector>

// A view drawn into one of its owner's layer holders. The holders are indexed by a signed layer index from
// -128 to 126 (the owner keeps 255 of them, index + 128); a view whose layer flag is set adds its display
// object to the holder of its index when the index changes.

namespace ql {

class DisplayObject;

class LayerHolders {
public:
    virtual ~LayerHolders() = default;
    // Adds the object to the holder of that index (-128 .. 126).
    virtual void addToHolder(int32_t index, DisplayObject& object) = 0;
};

struct LayeredView {
    static constexpr uint8_t kLayerFlag = 0x20;
    static constexpr int32_t kMinIndex = -128;
    static constexpr int32_t kMaxIndex = 126;
    static constexpr const char* kBadIndexMessage = "layered view: the layer index must lie in -128 .. 126";

    int32_t layerIndex = 0;
    uint8_t flags = 0;
    DisplayObject* object = nullptr; // not owned
    LayerHolders* owner = nullptr;   // not owned
};

// An index outside -128 .. 126 is reported and changes nothing (a holder past the owner's list would be
// written); an unchanged index does nothing; otherwise the index is stored and, when the view's layer flag is
// set and it has a display object and an owner, the object is added to the owner's holder of that index.
void setLayerIndex(LayeredView& view, int32_t index);

} // namespace ql
