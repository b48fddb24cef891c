#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Rectangles of other textures gathered into the cells of a few large page textures, so images from many
// textures can be drawn from one. Each added rectangle is copied by the GPU into the next free cell of the
// current page (a new page when it is full) and addressed afterwards by page index and normalised
// coordinates. A region larger than a cell is clipped to the cell.

namespace ql {

class GpuTexture;
class ql3dContext;

struct AtlasPageCell {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    uint32_t page = 0;
};

class TextureAtlasCache {
public:
    // Pages and cells in pixels; an empty device takes the current device.
    TextureAtlasCache(uint32_t pageWidth, uint32_t pageHeight, uint32_t cellWidth, uint32_t cellHeight,
                      std::shared_ptr<ql3dContext> device = nullptr);

    // A new page texture of the format; its index, or UINT32_MAX when the device made none.
    uint32_t addPage(uint32_t pixelFormat);
    // Copies the region (s0, t0)-(s1, t1) (normalised) of the source's level 0 into the next cell. A zero
    // cell (page smaller than a cell, no source, no page) gives an entry with page UINT32_MAX.
    AtlasPageCell add(const std::shared_ptr<GpuTexture>& source, float s0, float t0, float s1, float t1);

    const std::vector<AtlasPageCell>& cells() const { return cells_; }
    const std::vector<std::shared_ptr<GpuTexture>>& pages() const { return pages_; }

private:
    uint32_t pageWidth_;
    uint32_t pageHeight_;
    uint32_t cellWidth_;
    uint32_t cellHeight_;
    uint32_t used_ = 0;
    uint32_t current_ = 0;
    std::vector<AtlasPageCell> cells_;
    std::vector<std::shared_ptr<GpuTexture>> pages_;
    std::shared_ptr<ql3dContext> device_;
};

} // namespace ql
