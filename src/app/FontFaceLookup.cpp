/*
 * Loads a font asset's files, then checks whether its faces include the default font.
 */
#include "app/FontFaceLookup.h"

#include "data/ResourceLoadBatch.h"

namespace ql {

void* findFontFace(const FontFaceAsset* asset) {
    if (asset == nullptr) {
        return nullptr;
    }
    ResourceLoadBatch batch;
    asset->addFiles(batch);
    batch.startAndWait();
    const int32_t wanted = getDefaultFontDescriptor().id;
    for (const FontDescriptor& face : asset->faces()) {
        if (face.id == wanted) {
            // The match is only a condition; the matching face itself is not returned.
            return asset->currentFace();
        }
    }
    return nullptr;
}

} // namespace ql
