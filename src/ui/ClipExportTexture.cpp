/*
 * Turns one export of a clip file, or a clip handed in directly, into a texture of fixed size. The
 * descriptor constructor splits its text, loads the clip file when the registry lacks it and
 * passes the new clip on; both constructors end in setClip, which drops the old picture and
 * settles the size. With a clip present, render draws it into an offscreen target, made on first
 * use, and puts that target's texture in the slot. Pixels can be read back only once a render has
 * filled the slot.
 */
#include "ui/ClipExportTexture.h"

#include <algorithm>

#include "core/Array.h"
#include "core/Log.h"
#include "core/StartupGlobals.h"
#include "data/ResourceEntry.h"
#include "data/ResourceRegistry.h"
#include "render/BatchRenderer.h"
#include "render/SnapshotTarget.h"
#include "render/device/GpuResource.h"
#include "ui/ClipFile.h"
#include "ui/DrawContext.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileTexts.h"
#include "ui/MovieClip.h"

namespace ql {

namespace {

// One size field: a decimal number (the process-wide number pattern) from 1 to kMaxSize, else the default
// (with a debug line).
uint32_t sizeField(const String& text, const char* rangeFormat) {
    if (!matchesNumberPattern(text)) {
        debugLog(String::format(clip_texts::sizeNotNumberFormat, text.c_str()));
        return ClipExportTexture::kDefaultSize;
    }
    const int value = text.toInt();
    // One unsigned comparison covers both ends: 0 and negative numbers wrap to huge values once 1
    // is taken off, 2048 becomes 2047 and passes, 2049 becomes 2048 and is refused.
    if (static_cast<uint32_t>(value) - 1u >= ClipExportTexture::kMaxSize) {
        debugLog(String::format(rangeFormat, value));
        return ClipExportTexture::kDefaultSize;
    }
    return static_cast<uint32_t>(value);
}

// A side of a clip's box as a texture size: truncated; 0 for an empty, inverted or non-finite box.
uint32_t boundsExtent(float extent) {
    // Negated so that a NaN extent, which fails each comparison, also gives 0. A side of 0.9 gives
    // 0 and one of 64.7 gives 64.
    if (!(extent >= 1.0f)) {
        return 0;
    }
    return extent >= static_cast<float>(ClipExportTexture::kMaxSize) ? ClipExportTexture::kMaxSize
                                                                      : static_cast<uint32_t>(extent);
}

} // namespace

ClipExportTexture::ClipExportTexture(const String& descriptor) : descriptor_(descriptor) {
    // "ui/a.sc#256,64,icon" gives the file "ui/a.sc", width 256, height 64 and export "icon". A
    // separator at position 0 leaves the file name empty, which is reported below.
    const int fileEnd = descriptor.indexOf(clip_texts::clipTextureFileSeparator);
    fileName_ = fileEnd > 0 ? descriptor.substring(0, fileEnd) : String();
    const String rest =
        fileEnd >= 0 ? descriptor.substring(fileEnd + 1) : String(); // no separator: no fields either
    const StringArray parts = splitString(rest, String(clip_texts::clipTextureFieldSeparator), false);
    uint32_t width = kDefaultSize;
    uint32_t height = kDefaultSize;
    if (parts.count() >= 1) {
        width = sizeField(parts[0], clip_texts::widthRangeFormat);
    }
    if (parts.count() >= 2) {
        height = sizeField(parts[1], clip_texts::heightRangeFormat);
    }
    if (parts.count() >= 3) {
        exportName_ = parts[2];
    }
    std::unique_ptr<MovieClip> clip;
    if (!fileName_.isEmpty()) {
        const std::string path(fileName_.view());
        ResourceRegistry& registry = ResourceRegistry::instance();
        // The load must come before createExportedClip, which looks the file up by name in the
        // registry.
        if (!registry.hasFile(path)) {
            registry.registerAndLoadNow(ResourcePathRecord(path, -1, -1, -1, -1, 0));
        }
        clip = createExportedClip(fileName_, exportName_);
    } else {
        reportError(String::format(clip_texts::kClipTextureWithoutFile, descriptor.c_str()));
    }
    setClip(std::move(clip), width, height);
}

ClipExportTexture::ClipExportTexture(std::unique_ptr<MovieClip> clip, uint32_t width, uint32_t height) {
    setClip(std::move(clip), std::min(width, kMaxSize), std::min(height, kMaxSize));
}

ClipExportTexture::~ClipExportTexture() = default;

bool ClipExportTexture::render(BatchRenderer& like, float dt) {
    if (!clip_) {
        return false;
    }
    if (!target_) {
        target_ = std::make_unique<SnapshotTarget>(like.device(), static_cast<int>(width_), static_cast<int>(height_),
                                                   &like);
    }
    if (!target_->valid()) {
        return false;
    }
    // The clip's box (measured unmoved) fills the texture.
    const Matrix2x3 m = fitBoundsInto(*clip_, static_cast<float>(width_), static_cast<float>(height_));
    const bool drawn = target_->render([&](BatchRenderer& renderer) {
        DrawContext inner;
        inner.renderer = &renderer;
        inner.viewport = {0, 0, static_cast<float>(width_), static_cast<float>(height_)};
        clip_->draw(inner, m, ColorTransform{}, 0, dt);
        // Masks the clip left open are closed here, so the renderer ends the drawing with an empty
        // mask stack.
        while (renderer.maskDepth() > 0) {
            renderer.popMask();
        }
    });
    if (!drawn) {
        return false;
    }
    textureSlot.name = descriptor_;
    textureSlot.setTexture(target_->texture(), 1, 1);
    return textureSlot.texture != nullptr;
}

bool ClipExportTexture::readPixels(uint8_t* destination, size_t capacity) {
    return target_ != nullptr && textureSlot.texture != nullptr && target_->readPixels(destination, capacity);
}

void ClipExportTexture::setClip(std::unique_ptr<MovieClip> clip, uint32_t width, uint32_t height) {
    // The slot shows the texture of target_, so it is emptied before the target is destroyed.
    textureSlot.destroy();
    furtherSlots.clear();
    target_.reset();
    clip_ = std::move(clip);
    if (clip_) {
        clip_->setFlagRecursive(1);
        // One zero is enough to replace both sides: 0 x 300 with a box of 50 x 40 becomes 50 x 40,
        // not 50 x 300.
        if (width == 0 || height == 0) {
            // No size given: the clip's own box, truncated.
            const QuadRect bounds = clip_->getBounds();
            width = boundsExtent(bounds.right - bounds.left);
            height = boundsExtent(bounds.bottom - bounds.top);
        }
    }
    // The offscreen target needs at least one pixel each way and no more than the largest texture.
    width_ = std::clamp(width, 1u, kMaxSize);
    height_ = std::clamp(height, 1u, kMaxSize);
}

} // namespace ql
