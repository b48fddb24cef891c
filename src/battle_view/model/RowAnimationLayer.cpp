/*
 * Turns an animation row into a mixer layer and keeps the two in step. Construction registers the
 * layer as a listener and runs the same set-up that later row changes trigger, but only
 * construction calls rewind. The row pointer doubles as the state of the link: once it is null,
 * set-up returns early and nothing is unregistered a second time.
 */
#include "battle_view/model/RowAnimationLayer.h"

#include <algorithm>
#include <memory>

#include "battle_view/model/CharacterMaterials.h"
#include "battle_view/model/ModelAssembly.h"
#include "core/Log.h"
#include "models/AnimationMixer.h"
#include "models/ModelPayload.h"
#include "stream/PackReader.h"

namespace ql {

RowAnimationLayer::RowAnimationLayer(Skeleton* skeletonIn, Table24Data* row, int32_t idIn, const String& suffix,
                                     ModelResource* ownResource)
    : AnimationLayer(skeletonIn, idIn), row_(row), suffix_(suffix) {
    // Set before the row is read, because setupFromRow replaces it only when a named file loads;
    // otherwise this one stays.
    resource = ownResource;
    if (row_ != nullptr) row_->addListener(this);
    setupFromRow();
    rewind();
}

RowAnimationLayer::~RowAnimationLayer() {
    detachFromRow();
}

void RowAnimationLayer::detachFromRow() {
    if (row_ != nullptr) row_->removeListener(this);
    row_ = nullptr;
}

void RowAnimationLayer::onRowGone(Table24Data& row) {
    // Only the pointer is dropped, with no removeListener call on a row that is going away.
    if (row_ == &row) row_ = nullptr;
}

void RowAnimationLayer::onClipSettingsChanged(int32_t) {
    if (beforeReload) beforeReload();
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
            // A file that fails to load leaves the previous resource in place, also after a row
            // change.
            resource = loaded;
        }
    }
    bind();
    startFrame = static_cast<float>(std::max(0, row_->start));
    setEndFrame(static_cast<float>(row_->end));
    // A percent of 0 means normal speed, not a stop: 0 gives 1.0, 150 gives 1.5.
    speed = row_->percent == 0 ? 1.0f : static_cast<float>(row_->percent) * 0.01f;
    fadeInSeconds = static_cast<float>(row_->time1) * 0.001f;
    fadeOutSeconds = static_cast<float>(row_->time2) * 0.001f;
    autoFadeOutSeconds = static_cast<float>(row_->time3) * 0.001f;
    loop = row_->flag1;
    applyMaskSpec(row_->markers);
}

RowAnimationLayer* addRowAnimationLayer(AnimationMixer* mixer, AssembledModel* model, const Table24Data* row,
                                        int32_t id, const String& suffix) {
    if (mixer == nullptr || model == nullptr || row == nullptr) return nullptr;
    // The layer only puts itself on the row's listener list; the row's settings stay as they are.
    auto* listened = const_cast<Table24Data*>(row);
    auto layer = std::make_unique<RowAnimationLayer>(model->skeleton.get(), listened, id, suffix, model->resource);
    // Taken before the move, which leaves the unique_ptr empty; the pointer returned does not own
    // the layer.
    RowAnimationLayer* added = layer.get();
    mixer->adoptLayer(std::move(layer));
    return added;
}

void detachRowLayers(AnimationMixer* mixer) {
    if (mixer == nullptr) return;
    for (const std::unique_ptr<AnimationLayer>& layer : mixer->layers) {
        if (auto* fromRow = dynamic_cast<RowAnimationLayer*>(layer.get())) {
            fromRow->beforeReload = nullptr;
            fromRow->detachFromRow();
        }
    }
}

} // namespace ql
