#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/DisplayObject.h"

// The battle screen's own effect layer: effect rows (table 7) played over the HUD rather than in the arena.
// An effect starts at a display object's stage position and stays bound to it (it follows the object while
// the object moves); each effect remembers the row it was made from, so that the screen can take away every
// effect of a row at once (the intro's glows when the intro ends). The layer is a sprite of the screen (its
// last child) and is advanced by the screen once a frame. Main thread only.

namespace ql {

class BattleEffect;
class Table07Data;

class HudEffectLayer : public Sprite {
public:
    HudEffectLayer();
    ~HudEffectLayer() override;
    HudEffectLayer(const HudEffectLayer&) = delete;
    HudEffectLayer& operator=(const HudEffectLayer&) = delete;

    // Plays the row at the anchor's stage position, bound to the anchor (which must outlive the effect, or
    // be let go with forgetAnchor first). Null for a null row.
    BattleEffect* playAt(const Table07Data* row, const DisplayObject& anchor);
    // Advances every effect by dt seconds (ms internally); finished ones are deleted, the others keep their
    // order.
    void update(float dt);
    // Deletes every effect made from the row and takes it out of the list; the others keep their order.
    // Returns how many went.
    int32_t removeEffectsOfRow(const Table07Data* row);
    // The effects bound to the object (or to a child of it) stop following it: they stay where they are.
    void forgetAnchor(const DisplayObject& object);
    void clear();

    int32_t count() const { return static_cast<int32_t>(effects_.size()); }
    const Table07Data* rowAt(int32_t i) const;
    BattleEffect* effectAt(int32_t i) const;
    // Effects started and removed by row since the layer was made (the report).
    int32_t started() const { return started_; }
    int32_t removedByRow() const { return removedByRow_; }

private:
    struct Entry;
    std::vector<std::unique_ptr<Entry>> effects_;
    int32_t started_ = 0;
    int32_t removedByRow_ = 0;
    int32_t idCounter_ = 0;
};

} // namespace ql
