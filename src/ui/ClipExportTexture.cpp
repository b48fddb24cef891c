#include "ui/ClipExportTexture.h"

#include "core/Array.h"
#include "core/Log.h"
#include "data/ResourceEntry.h"
#include "data/ResourceRegistry.h"
#include "render/device/GpuResource.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileTexts.h"
#include "ui/MovieClip.h"

namespace ql {

namespace {

// One size field: a decimal number from 1 to kMaxSize, else the default (with a debug line).
uint32_t sizeField(const String& text, const char* rangeFormat) {
    const int characters = text.getCharacterCount();
    if (characters == 0 || !text.isNumber(0, characters) || text.indexOf('.') >= 0) {
        debugLog(String::format(clip_texts::sizeNotNumberFormat, text.c_str()));
        return ClipExportTexture::kDefaultSize;
    }
    const int value = text.toInt();
    if (static_cast<uint32_t>(value) - 1u >= ClipExportTexture::kMaxSize) {
        debugLog(String::format(rangeFormat, value));
        return ClipExportTexture::kDefaultSize;
    }
    return static_cast<uint32_t>(value);
}

} // namespace

ClipExportTexture::ClipExportTexture(const String& descriptor) : descriptor_(descriptor) {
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
        if (!registry.hasFile(path)) {
            registry.registerAndLoadNow(ResourcePathRecord(path, -1, -1, -1, -1, 0));
        }
        clip = createExportedClip(fileName_, exportName_);
    } else {
        reportError(String::format(clip_texts::kClipTextureWithoutFile, descriptor.c_str()));
    }
    setClip(std::move(clip), width, height);
}

ClipExportTexture::~ClipExportTexture() = default;

void ClipExportTexture::setClip(std::unique_ptr<MovieClip> clip, uint32_t width, uint32_t height) {
    textureSlot.reset();
    furtherSlots.clear();
    clip_ = std::move(clip);
    width_ = width;
    height_ = height;
}

} // namespace ql
