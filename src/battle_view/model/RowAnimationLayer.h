#pragma once

#include <cstdint>

#include "core/String.h"
#include "data/rows/Table24Data.h"
#include "models/AnimationLayer.h"

// An animation layer set up from a row of the animation table (table 24): the row's file (below the model
// base directory, followed by the layer's path suffix) is the animation source, its frame range, speed
// percent, fade times in milliseconds, loop flag and mask text configure the layer. The layer listens to its
// row and sets itself up again whenever the row changes (a reloaded table). A row that names no file plays
// the layer's own resource, the displayed model's keyframes. Main thread, like the rows.

namespace ql {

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

    const Table24Data* row() const { return row_; }
    const String& pathSuffix() const { return suffix_; }

private:
    Table24Data* row_ = nullptr;
    String suffix_;
};

} // namespace ql
