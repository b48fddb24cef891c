#pragma once

#include <vector>

#include "graph/FontRef.h"

// The face of a font asset that serves the default font descriptor.

namespace ql {

class ResourceLoadBatch;

// A font asset: the files it needs, the faces it lists (each with its descriptor id) and its current face.
class FontFaceAsset {
public:
    virtual ~FontFaceAsset() = default;
    virtual void addFiles(ResourceLoadBatch& batch) const = 0;
    virtual const std::vector<FontDescriptor>& faces() const = 0;
    virtual void* currentFace() const = 0;
};

// Loads the asset's files (a batch the asset fills, started and waited for), then walks its face list: when a
// face has the id of the default font descriptor (getDefaultFontDescriptor), the asset's current face is
// returned; else null (also for a null asset).
void* findFontFace(const FontFaceAsset* asset);

} // namespace ql
