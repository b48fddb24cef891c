/*
 * Packs objects into shelves of one texture and draws each into its cell. The shelf packers write
 * the cell positions into the objects themselves, pack() repeats them with growing widths until
 * the result is squat enough, and render() packs, resizes the target if needed and draws in one
 * pass. Drawing relies on the positions left by the last packing, so the objects must not change
 * in between.
 */
#include "render/ObjectAtlas.h"

#include <algorithm>

#include "core/Log.h"
#include "render/device/CommandBuffer.h"
#include "render/device/GpuResource.h"
#include "render/device/RenderEncoder.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {

constexpr int32_t kMaxAtlasSide = 8192;
constexpr uint32_t kAtlasTriangles = 4;

// Rounds up to a multiple of 32, so 513 gives 544 and 512 stays. The cap keeps the result within
// int32_t.
int32_t roundUp32(int64_t value) { return static_cast<int32_t>(std::min<int64_t>((value + 31) / 32 * 32, INT_MAX - 31)); }

} // namespace

namespace {

// The indented rule: a cell fits on the shelf when the cursor leaves room for it; otherwise the shelf
// below starts with the cell one border in from the edge.
int32_t shelfPackIndented(std::vector<AtlasObject>& objects, int32_t width) {
    int64_t cursor = 0, top = 0, shelfHeight = 0;
    auto place = [&](int64_t w, int64_t h, int64_t pad, int32_t& outX, int32_t& outY) {
        // With width 100 and three objects of 38 x 38 without margin, pad is 1 and w is 40: the
        // first two land at x 1 and 41, then 80 + 40 exceeds 100 and the third starts a shelf at x
        // 2, y 41, with the cursor at 41.
        if (cursor + w <= width) {
            outX = static_cast<int32_t>(cursor + pad);
            outY = static_cast<int32_t>(top + pad);
            cursor += w;
            shelfHeight = std::max(shelfHeight, h);
        } else {
            top += shelfHeight;
            outX = static_cast<int32_t>(2 * pad);
            outY = static_cast<int32_t>(top + pad);
            cursor = w + pad;
            shelfHeight = h;
        }
    };
    for (AtlasObject& object : objects) {
        object.cellX = object.cellY = object.secondX = object.secondY = -1;
        if (!object.inAtlas) continue;
        const int64_t pad = static_cast<int64_t>(std::max(object.margin, 0)) + 1;
        const int64_t w = static_cast<int64_t>(std::max(object.width, 0)) + 2 * pad;
        const int64_t h = static_cast<int64_t>(std::max(object.height, 0)) + 2 * pad;
        if (w > width) return INT_MAX;
        // Stopping at half the range leaves room for a second cell that opens one more shelf of
        // height h, so the returned height still fits int32_t.
        if (top + shelfHeight + h > INT_MAX / 2) return INT_MAX;
        place(w, h, pad, object.cellX, object.cellY);
        // The second cell is placed on its own and may land on the next shelf, away from the
        // first.
        if (object.wantsSecondCell) place(w, h, pad, object.secondX, object.secondY);
    }
    return static_cast<int32_t>(top + shelfHeight);
}

} // namespace

int32_t shelfPackObjects(std::vector<AtlasObject>& objects, int32_t width, ShelfRule rule) {
    if (rule == ShelfRule::kIndentedShelves) return shelfPackIndented(objects, width);
    int64_t x = 0, y = 0, rowHeight = 0;
    for (AtlasObject& object : objects) {
        // Positions are reset as the loop reaches each object, so after an INT_MAX return the
        // later ones may still hold values from an earlier packing. Use positions only when the
        // height is valid.
        object.cellX = object.cellY = object.secondX = object.secondY = -1;
        if (!object.inAtlas || object.width <= 0 || object.height <= 0) continue;
        const int64_t border = std::max(object.margin, 0) + 1;
        const int64_t cellWidth = object.width + 2 * border;
        const int64_t cellHeight = object.height + 2 * border;
        // Both cells are reserved together, which keeps them in one row. A 100 x 50 object with
        // margin 3 has border 4 and cells 108 wide, so a pair needs 216; at the start of the atlas
        // its images go to (4, 4) and (112, 4).
        const int64_t needed = object.wantsSecondCell ? 2 * cellWidth : cellWidth;
        if (needed > width) return INT_MAX;
        if (x + needed > width) {
            y += rowHeight;
            x = 0;
            rowHeight = 0;
        }
        if (y + cellHeight > INT_MAX / 2) return INT_MAX;
        object.cellX = static_cast<int32_t>(x + border);
        object.cellY = static_cast<int32_t>(y + border);
        if (object.wantsSecondCell) {
            object.secondX = static_cast<int32_t>(x + cellWidth + border);
            object.secondY = object.cellY;
        }
        x += needed;
        rowHeight = std::max(rowHeight, cellHeight);
    }
    return static_cast<int32_t>(y + rowHeight);
}

ObjectAtlas::ObjectAtlas(std::shared_ptr<ql3dContext> device) : device_(std::move(device)) {
    // Set before the first resize and pass, because the depth format and the depth clear are both
    // derived from it.
    target_.wantsDepth = true;
}

bool ObjectAtlas::pack(std::vector<AtlasObject>& objects, int32_t startWidth, int32_t& neededWidth,
                       int32_t& neededHeight, ShelfRule rule) {
    int64_t width = std::clamp(startWidth, 512, kMaxAtlasSide);
    int32_t height = shelfPackObjects(objects, static_cast<int32_t>(width), rule);
    // INT_MAX also counts as too high, so an object wider than the shelf makes the atlas grow too.
    // From 512 the widths run 768, 1152, 1728, 2592, 3888, 5832 and 8192, and each round places
    // the objects anew.
    while (height > width && width < kMaxAtlasSide) {
        width = std::min<int64_t>(width * 3 / 2, kMaxAtlasSide);
        height = shelfPackObjects(objects, static_cast<int32_t>(width), rule);
    }
    if (height == INT_MAX || height > kMaxAtlasSide) {
        reportError("object atlas: the objects do not fit one target", false);
        return false;
    }
    // Rounding after packing only adds unused pixels at the right and bottom, so the positions
    // stay valid. With nothing packed the height is 0, and the minimum of 1 turns it into 32.
    neededWidth = roundUp32(width);
    neededHeight = roundUp32(std::max(height, 1));
    return true;
}

bool ObjectAtlas::render(DrawList& list, std::vector<AtlasObject>& objects, Material* secondCellMaterial) {
    if (!device_) return false;
    int32_t neededWidth = 0, neededHeight = 0;
    if (!pack(objects, std::max(512, target_.width), neededWidth, neededHeight)) return false;
    // A target up to twice as high as needed is kept, so small changes in the objects don't
    // recreate it: 1024 rows stay for a need of 512 but are replaced for 480. The width never
    // shrinks here.
    if (!target_.framebuffer() || target_.width < neededWidth || target_.height < neededHeight ||
        target_.height > 2 * neededHeight) {
        if (!target_.ensureSize(*device_, std::max(neededWidth, target_.width), neededHeight)) return false;
    }
    const auto encoder = target_.beginFullPass(*device_);
    if (!encoder) return false;
    list.resetBoundState();
    auto drawAt = [&](const AtlasObject& object, int32_t x, int32_t y, Material* overrideMaterial) {
        // The device's viewports are measured from the top-left corner, as the cells are.
        encoder->setViewport(static_cast<float>(x), static_cast<float>(y),
                             static_cast<float>(object.width), static_cast<float>(object.height), 0, 1);
        for (const DrawItem& item : object.items) {
            if (item.mesh == nullptr || item.partIndex < 0 ||
                static_cast<size_t>(item.partIndex) >= item.mesh->parts().size())
                continue;
            list.bindItemState(*encoder, item, overrideMaterial, 0, 1, 1);
            const MeshDrawPart& part = item.mesh->parts()[static_cast<size_t>(item.partIndex)];
            if (part.vertexCount > 0) encoder->draw(kAtlasTriangles, part.firstVertex, part.vertexCount, 1);
        }
    };
    for (const AtlasObject& object : objects) {
        // A placed cell starts at 1 or more because the border is at least one pixel, so the sign
        // alone tells placed from unplaced.
        if (object.cellX >= 0) drawAt(object, object.cellX, object.cellY, nullptr);
    }
    if (secondCellMaterial != nullptr) {
        for (const AtlasObject& object : objects) {
            if (object.secondX >= 0) drawAt(object, object.secondX, object.secondY, secondCellMaterial);
        }
    }
    list.releaseInstanceBuffer();
    // beginFullPass made the pass own its command buffer, so ending it also commits the drawing.
    target_.endPass();
    return true;
}

} // namespace ql
