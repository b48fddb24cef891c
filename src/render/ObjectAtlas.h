#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/DrawList.h"
#include "render/OffscreenTarget.h"

// Per-object images of a 3-D view: the flagged objects are packed into shelves of one target and each is
// drawn by its draw items with the viewport on its cell, so a view can show every object as a small image
// (a portrait, an icon) from one texture. An object may ask for a second cell, drawn again with an
// override material (an outline, a silhouette).

namespace ql {

class ql3dContext;

struct AtlasObject {
    int32_t width = 0;
    int32_t height = 0;
    int32_t margin = 0;          // empty pixels kept around it (plus one)
    bool inAtlas = true;         // packed and drawn
    bool wantsSecondCell = false;
    std::vector<DrawItem> items; // what draws it (matrices in its own clip space)
    // Placed by the packing: the top-left pixel of its cell(s); -1 while not placed.
    int32_t cellX = -1, cellY = -1;
    int32_t secondX = -1, secondY = -1;
};

// How a new shelf starts: at the atlas's left edge, or (cards) one border further in, its cursor counting
// that indent; a card's second cell is then placed by the same rules as a cell of its own.
enum class ShelfRule { kPlain, kIndentedShelves };

// Lays the flagged objects into rows of `width` pixels, each with a border of margin + 1 on every side
// (and its second cell beside it, in the same row), a new row when one does not fit; returns the height
// needed, or INT_MAX when one object (with its border) is wider than the width.
int32_t shelfPackObjects(std::vector<AtlasObject>& objects, int32_t width, ShelfRule rule = ShelfRule::kPlain);

class ObjectAtlas {
public:
    explicit ObjectAtlas(std::shared_ptr<ql3dContext> device);

    // Packs the objects into shelves: the width starts at `startWidth` (kept to 512 .. 8192) and grows by
    // 3/2 until the height fits in it; the target size needed (both rounded up to multiples of 32). False
    // (reported) when an object fits no width up to 8192.
    static bool pack(std::vector<AtlasObject>& objects, int32_t startWidth, int32_t& neededWidth,
                     int32_t& neededHeight, ShelfRule rule = ShelfRule::kPlain);

    // Packs the objects (width from max(512, the target's width), growing by 3/2 until the height fits in
    // the width; both rounded up to multiples of 32), resizes the target when it is narrower or lower than
    // needed or more than twice as high, then draws every flagged object into its cell through `list` on a
    // full pass of the target (cleared to transparent) on a command buffer of its own, committed. Objects
    // with a second cell are drawn there again with `secondCellMaterial`. False when nothing could be
    // drawn (no device, no target, an object that fits no width up to 8192).
    bool render(DrawList& list, std::vector<AtlasObject>& objects, Material* secondCellMaterial = nullptr);

    OffscreenTarget& target() { return target_; }
    std::shared_ptr<GpuTexture> texture() const { return target_.texture(); }

private:
    std::shared_ptr<ql3dContext> device_;
    OffscreenTarget target_;
};

} // namespace ql
