#pragma once

#include <cstdint>
#include <functional>

#include "core/String.h"
#include "data/rows/Table24Data.h"
#include "models/AnimationLayer.h"

// An animation layer set up from a row of the animation table (table 24): the row's file (below the model
// base directory, followed by the layer's path suffix) is the animation source, its frame range, speed
// percent, fade times in milliseconds, loop flag and mask text configure the layer. The layer listens to its
// row and sets itself up again whenever the row changes (a reloaded table). A row that names no file plays
// the layer's own resource, the displayed model's keyframes. Main thread, like the rows.

namespace ql {

class AnimationMixer;
class AssembledModel;

class RowAnimationLayer : public AnimationLayer, public Table24Listener {
public:
    // Registers on the row, sets up from it and rewinds to the start frame. `ownResource` is the source
    // while the row names no file.
    RowAnimationLayer(Skeleton* skeleton, Table24Data* row, int32_t id, const String& suffix,
                      ModelResource* ownResource = nullptr);
    RowAnimationLayer(const RowAnimationLayer&) = delete;
    RowAnimationLayer& operator=(const RowAnimationLayer&) = delete;
    ~RowAnimationLayer() override;

    virtual void setupFromRow();
    void onClipSettingsChanged(int32_t change) override;
    // The row went with its table: the layer keeps its set-up and no longer follows it.
    void onRowGone(Table24Data& row) override;
    // Stops following the row (main thread): the layer keeps its set-up. An owner whose layers may outlive
    // it on a pose job's thread detaches them as it goes, so that the last reference, dropped wherever the
    // job ends, never reaches a data row.
    void detachFromRow();

    const Table24Data* row() const { return row_; }
    const String& pathSuffix() const { return suffix_; }

    // Run before a changed row sets the layer up again (an owner whose pose job reads the layer joins it
    // there); empty: nothing.
    std::function<void()> beforeReload;

private:
    Table24Data* row_ = nullptr;
    String suffix_;
};

// The layer of an animation row for an assembled model, added to `mixer`: it drives the model's skeleton,
// plays the model's own keyframes while the row names no file and follows the row's changes. The one way
// the animated views and the previews bind an animation id to its row. Null without a row, a mixer or a
// model.
RowAnimationLayer* addRowAnimationLayer(AnimationMixer* mixer, AssembledModel* model, const Table24Data* row,
                                        int32_t id, const String& suffix);

// Every row layer of `mixer` stops following its row and joining its owner's pose job: for an owner going
// away whose layers may outlive it (a pose job still late keeps them, and may drop them on its own thread).
void detachRowLayers(AnimationMixer* mixer);

} // namespace ql
