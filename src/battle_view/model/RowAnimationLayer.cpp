#include "battle_view/model/RowAnimationLayer.h"

#include <algorithm>

#include "battle_view/model/CharacterMaterials.h"
#include "core/Log.h"
#include "models/ModelPayload.h"
#include "stream/PackReader.h"

namespace ql {

RowAnimationLayer::RowAnimationLayer(Skeleton* skeletonIn, Table24Data* row, int32_t idIn, const String& suffix,
                                     ModelResource* ownResource)
    : AnimationLayer(skeletonIn, idIn), row_(row), suffix_(suffix) {
    resource = ownResource;
    if (row_ != nullptr) row_->addListener(this);
    setupFromRow();
    rewind();
}

RowAnimationLayer::~RowAnimationLayer() {
    if (row_ != nullptr) row_->removeListener(this);
}

void RowAnimationLayer::onClipSettingsChanged(int32_t) {
    setupFromRow();
}

void RowAnimationLayer::setupFromRow() {
    if (row_ == nullptr) return;
    if (!row_->file.isEmpty()) {
        const String path = character_materials::prefixWithBaseDirectory(row_->file) + suffix_;
        // The file name comes from the data: it must stay below the content folders.
        if (!isSafeRelativeName(path.view())) {
            reportError(String::format("animation: row '%s' names a file outside the content: '%s'",
                                       row_->getName().c_str(), path.c_str()));
        } else if (ModelResource* loaded = loadedModelResource(path)) {
            resource = loaded;
        }
    }
    bind();
    startFrame = static_cast<float>(std::max(0, row_->start));
    setEndFrame(static_cast<float>(row_->end));
    speed = row_->percent == 0 ? 1.0f : static_cast<float>(row_->percent) * 0.01f;
    fadeInSeconds = static_cast<float>(row_->time1) * 0.001f;
    fadeOutSeconds = static_cast<float>(row_->time2) * 0.001f;
    autoFadeOutSeconds = static_cast<float>(row_->time3) * 0.001f;
    loop = row_->flag1;
    applyMaskSpec(row_->markers);
}

} // namespace ql
