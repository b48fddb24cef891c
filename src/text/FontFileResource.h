#pragma once

#include <string>

#include "data/ResourceEntry.h"
#include "text/Font.h"

// Font files as resources: a ".ttf" or ".otf" file loaded through the resource registry becomes a face of
// the font source (getFontSource().loadFile), which fonts made from the same file then use. The entry
// loads on the thread that pumps (the font source is the main thread's).

namespace ql {

// The payload of a loaded font file: its face.
class FontFilePayload final : public ResourcePayload {
public:
    explicit FontFilePayload(FontFaceRef face) : face_(std::move(face)) {}
    int payloadKind() const override { return ResourcePayloadKind::kFontFile; }
    const FontFaceRef& face() const { return face_; }

private:
    FontFaceRef face_;
};

class FontFileResourceEntry final : public ResourceEntry {
public:
    using ResourceEntry::ResourceEntry;
    int resourceKind() const override { return ResourceLoaderKind::kFontFile; }

protected:
    // A file that is missing or holds no font fails with a message naming the path.
    std::shared_ptr<ResourcePayload> loadPayload(String& failure) override;
};

// The font file suffixes, in registration order.
inline constexpr const char* const kFontFileSuffixes[2] = {".ttf", ".otf"};

// Whether the name ends with a font file suffix (ignoring ASCII case; a query or '+' part is not looked at).
bool isFontFileName(const std::string& path);
// Registers the font file kind for its suffixes (again after the factory was reset).
void registerFontFileKind();

} // namespace ql
