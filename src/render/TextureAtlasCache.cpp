/*
 * Packs rectangles of source textures into equal cells of page textures, filling each page row by
 * row from texel (0, 0). Adding a rectangle takes the next cell, opens a page first if there is
 * none or the current one is full, copies the pixels through a staging buffer and records the
 * cell's normalised rectangle. The usage counter covers the current page only, and cells are not
 * given back.
 */
#include "render/TextureAtlasCache.h"

#include <algorithm>
#include <cmath>

#include "render/TextureSlot.h"
#include "render/device/CommandBuffer.h"
#include "render/device/GpuResource.h"
#include "render/device/RenderEncoder.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {

// Clamps, then rounds down to a whole texel: 0.5 of 255 gives 127. The product is taken in double
// so that float rounding cannot lift it to the next integer before the floor.
uint32_t toPixels(float fraction, uint32_t side) {
    const double v = std::floor(static_cast<double>(std::clamp(fraction, 0.0f, 1.0f)) * side);
    return static_cast<uint32_t>(v);
}

} // namespace

TextureAtlasCache::TextureAtlasCache(uint32_t pageWidth, uint32_t pageHeight, uint32_t cellWidth,
                                     uint32_t cellHeight, std::shared_ptr<ql3dContext> device)
    : pageWidth_(pageWidth), pageHeight_(pageHeight), cellWidth_(cellWidth), cellHeight_(cellHeight),
      device_(std::move(device)) {}

// Called directly, this leaves current_ alone, so cells go on filling the page that was current.
// The first page is current by default, since current_ starts at 0.
uint32_t TextureAtlasCache::addPage(uint32_t pixelFormat) {
    auto page = makeTexture(device_, pageWidth_, pageHeight_, pixelFormat, kTextureType2D, 2, 1, 1, 1, 1);
    if (page == nullptr) {
        return UINT32_MAX;
    }
    pages_.push_back(std::move(page));
    return static_cast<uint32_t>(pages_.size() - 1);
}

AtlasPageCell TextureAtlasCache::add(const std::shared_ptr<GpuTexture>& source, float s0, float t0, float s1,
                                     float t1) {
    AtlasPageCell cell;
    cell.page = UINT32_MAX;
    // Only whole cells count: a page 1000 wide with cells 256 wide has 3 columns. A cell size of 0
    // gives capacity 0 instead of a division by zero.
    const uint32_t columns = cellWidth_ == 0 ? 0 : pageWidth_ / cellWidth_;
    const uint32_t rowsPerPage = cellHeight_ == 0 ? 0 : pageHeight_ / cellHeight_;
    const uint32_t capacity = columns * rowsPerPage;
    if (source == nullptr || capacity == 0) {
        return cell;
    }
    if (pages_.empty() || used_ >= capacity) {
        const uint32_t index = addPage(source->desc().pixelFormat);
        if (index == UINT32_MAX) {
            return cell;
        }
        current_ = index;
        used_ = 0;
    }
    // With 4 columns of 256 x 256 cells, used_ = 5 gives column 1, row 1, so the cell starts at
    // (256, 256).
    const uint32_t x = (used_ % columns) * cellWidth_;
    const uint32_t y = (used_ / columns) * cellHeight_;
    const uint32_t sw = source->desc().width;
    const uint32_t sh = source->desc().height;
    const uint32_t sx = toPixels(s0, sw);
    const uint32_t sy = toPixels(t0, sh);
    // The inner min keeps the unsigned subtraction from wrapping when s1 lies before s0; the width
    // is then 0. The outer one clips to the cell.
    const uint32_t w = std::min(toPixels(s1, sw) - std::min(toPixels(s1, sw), sx), cellWidth_);
    const uint32_t h = std::min(toPixels(t1, sh) - std::min(toPixels(t1, sh), sy), cellHeight_);
    auto device = device_ != nullptr ? device_ : source->device();
    if (w > 0 && h > 0 && device != nullptr) {
        // Copied through a buffer: the blit encoder moves texture bytes by way of buffers. The read is
        // waited for, since some back ends take a buffer's bytes when the upload is encoded.
        const uint64_t rowBytes = textureLevelSize(source->desc().pixelFormat, w, 1, 1);
        auto staging = device->createBuffer(rowBytes * h, 0, 0);
        auto queue = device->mainCommandQueue();
        auto readCommands = queue != nullptr ? queue->commandBuffer() : nullptr;
        if (staging != nullptr && readCommands != nullptr) {
            if (auto blit = readCommands->blitEncoder()) {
                blit->copyTextureToBuffer(source, 0, sx, sy, w, h, staging, 0, static_cast<uint32_t>(rowBytes));
                blit->endEncoding();
            }
            readCommands->commit();
            readCommands->waitUntilCompleted();
            auto writeCommands = queue->commandBuffer();
            if (auto blit = writeCommands != nullptr ? writeCommands->blitEncoder() : nullptr) {
                blit->copyBufferToTexture(staging, 0, static_cast<uint32_t>(rowBytes), pages_[current_], 0, x, y, w,
                                          h);
                blit->endEncoding();
                writeCommands->commit();
            }
        }
    }
    // An empty region copies nothing but still takes a cell. The rectangle recorded below spans
    // the whole cell, even where the copied region is smaller.
    ++used_;
    cell.left = static_cast<float>(x) / static_cast<float>(pageWidth_);
    cell.top = static_cast<float>(y) / static_cast<float>(pageHeight_);
    cell.right = static_cast<float>(x + cellWidth_) / static_cast<float>(pageWidth_);
    cell.bottom = static_cast<float>(y + cellHeight_) / static_cast<float>(pageHeight_);
    cell.page = current_;
    cells_.push_back(cell);
    return cell;
}

} // namespace ql
