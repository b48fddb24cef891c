#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"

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
// The picture itself goes into `textureSlot`, a device texture of the clip's size that the renderer
// fills from the clip; it is held directly here and becomes a texture slot of the renderer once those
// hold clip textures (this one member is the seam).

namespace ql {

class GpuTexture;
class MovieClip;

class ClipExportTexture {
public:
    static constexpr uint32_t kDefaultSize = 128;
    static constexpr uint32_t kMaxSize = 2048;

    explicit ClipExportTexture(const String& descriptor);
    ~ClipExportTexture();
    ClipExportTexture(const ClipExportTexture&) = delete;
    ClipExportTexture& operator=(const ClipExportTexture&) = delete;

    // Drops what the previous clip used (its texture and further slots), then keeps the clip (none
    // allowed) and the size; the texture is made again for the new size when first drawn.
    void setClip(std::unique_ptr<MovieClip> clip, uint32_t width, uint32_t height);

    const String& descriptor() const { return descriptor_; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    MovieClip* clip() const { return clip_.get(); }
    // What the descriptor named (for the model importer's list and for messages).
    const String& fileName() const { return fileName_; }
    const String& exportName() const { return exportName_; }

    // The device texture that receives the picture (null until the renderer makes it).
    std::shared_ptr<GpuTexture> textureSlot;
    std::vector<std::shared_ptr<GpuTexture>> furtherSlots;

private:
    String descriptor_;
    uint32_t width_ = kDefaultSize;
    uint32_t height_ = kDefaultSize;
    std::unique_ptr<MovieClip> clip_;
    String fileName_;
    String exportName_;
};

} // namespace ql
