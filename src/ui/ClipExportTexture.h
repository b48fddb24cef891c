#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"
#include "render/TextureSlot.h"

// An export of a clip file shown as a texture of a given size, made from a one-line descriptor:
//
//   <clip file> '#' <width> ',' <height> ',' <export name>
//
// (the separators are clip_texts::clipTextureFileSeparator and clipTextureFieldSeparator). Width and
// height are decimal numbers from 1 to 2048; a missing or bad one stands for 128 (with a debug line, never
// an error). Fields after the third are ignored. A descriptor without the file separator names no file.
// A clip file that is not registered yet is registered and loaded at once on the calling thread; a
// missing export is reported (or replaced by the placeholder export) as createExportedClip does.
//
// The picture itself goes into `textureSlot`: render draws the clip (its box fitted to the size) into an
// offscreen target of the texture's size and the slot holds that target's texture. Main thread.

namespace ql {

class BatchRenderer;
class GpuTexture;
class MovieClip;
class SnapshotTarget;

class ClipExportTexture {
public:
    static constexpr uint32_t kDefaultSize = 128;
    static constexpr uint32_t kMaxSize = 2048;

    explicit ClipExportTexture(const String& descriptor);
    // A clip already at hand (e.g. from a clip file the caller loaded), shown at width x height.
    ClipExportTexture(std::unique_ptr<MovieClip> clip, uint32_t width, uint32_t height);
    ~ClipExportTexture();
    ClipExportTexture(const ClipExportTexture&) = delete;
    ClipExportTexture& operator=(const ClipExportTexture&) = delete;

    // Drops what the previous clip used (its texture and further slots), then keeps the clip (none
    // allowed; its frames and those of its clip children then step as set by setFlagRecursive(1)) and the
    // size; the texture is made again for the new size when first drawn. With a clip and a width or
    // height of 0 both come from the clip's box (truncated). Each side ends between 1 and kMaxSize.
    void setClip(std::unique_ptr<MovieClip> clip, uint32_t width, uint32_t height);

    const String& descriptor() const { return descriptor_; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    MovieClip* clip() const { return clip_.get(); }
    // What the descriptor named (for the model importer's list and for messages).
    const String& fileName() const { return fileName_; }
    const String& exportName() const { return exportName_; }

    // Draws the clip's current frame (moved on by dt) into the texture on the device of `like` with its
    // pipelines; the texture is made at the first call after setClip. False without a clip or when
    // nothing could be drawn. Rows of the texture are stored bottom first on OpenGL (draw it with v from
    // 1 at the top).
    bool render(BatchRenderer& like, float dt = 0.0f);
    // Copies the picture (width x 4 bytes per row, rows top first); false before render.
    bool readPixels(uint8_t* destination, size_t capacity);

    // The slot that holds the picture (empty until render).
    TextureSlot textureSlot;
    std::vector<std::unique_ptr<TextureSlot>> furtherSlots;

private:
    String descriptor_;
    uint32_t width_ = kDefaultSize;
    uint32_t height_ = kDefaultSize;
    std::unique_ptr<MovieClip> clip_;
    std::unique_ptr<SnapshotTarget> target_;
    String fileName_;
    String exportName_;
};

} // namespace ql
