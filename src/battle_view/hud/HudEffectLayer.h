#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle_view/view/EffectPlayers.h"
#include "ui/DisplayObject.h"

// The battle screen's own effect layer: effect rows (table 7) played over the HUD rather than in the arena.
// The layer holds an effect list (BattleEffectList) and forwards to it: the list hands out the ids, places
// the groups (display units times its display scale, an object's stage position through localToGlobal),
// removes them by id or as themselves and advances them. Beside the list the layer keeps, per group, the row
// it was asked for and the anchor that stands for the display object it is bound to: an effect played at an
// object follows it while the object moves, and the screen can take away every effect of a row at once (the
// intro's glows when the intro ends), or one effect by its id, at once or on the layer's next update. The
// layer is a sprite of the screen (its last child) and is advanced by the screen once a frame. Main thread
// only.

namespace ql {

class Table07Data;

class HudEffectLayer : public Sprite {
public:
    HudEffectLayer();
    ~HudEffectLayer() override;
    HudEffectLayer(const HudEffectLayer&) = delete;
    HudEffectLayer& operator=(const HudEffectLayer&) = delete;

    // Plays the row at the anchor's stage position, bound to the anchor (which must outlive the effect, or
    // be let go with forgetAnchor first): the list's addAt. Null for a null row or a stage position that is
    // not a number.
    BattleEffect* playAt(const Table07Data* row, const DisplayObject& anchor);
    // Plays the row at a stage point, bound to nothing: the list's add. Null for a null row or a point that
    // is not a number.
    BattleEffect* add(const Table07Data* row, float x, float y);
    // Deletes the effect with that id (its value) or that effect and takes it out of the list, the others
    // keeping their order; false, nothing done, when the list has none.
    bool remove(int32_t id);
    bool removeGroup(const BattleEffect* effect);
    // Flags the effect with that id for removal: the next update removes it before it advances the others,
    // and clears the flag (one flag: a second call before that update replaces the id).
    void removeOnNextUpdate(int32_t id);
    bool removalFlagged() const { return removalFlagged_; }
    // Advances every effect by dt seconds (ms internally); finished ones are deleted, the others keep their
    // order.
    void update(float dt);
    // Deletes every effect made from the row and takes it out of the list; the others keep their order.
    // Returns how many went.
    int32_t removeEffectsOfRow(const Table07Data* row);
    // The effects bound to the object (or to a child of it) stop following it: they stay where they are.
    void forgetAnchor(const DisplayObject& object);
    void clear();

    int32_t count() const { return effects_.count(); }
    // The i-th running effect in the list's order and the row it was asked for; null out of range.
    const Table07Data* rowAt(int32_t i) const;
    BattleEffect* effectAt(int32_t i) const { return effects_.at(i); }
    const BattleEffectList& effects() const { return effects_; }
    // Effects started and removed by row since the layer was made (the report).
    int32_t started() const { return started_; }
    int32_t removedByRow() const { return removedByRow_; }

private:
    struct Binding;
    const Binding* bindingOf(int32_t id) const;
    // Drops the bindings whose group the list no longer holds.
    void dropGoneBindings();

    // Declared before the list, so that the list's groups are deleted before the anchors they follow.
    std::vector<std::unique_ptr<Binding>> bindings_;
    BattleEffectList effects_;
    int32_t started_ = 0;
    int32_t removedByRow_ = 0;
    bool removalFlagged_ = false;
    int32_t flaggedId_ = -1;
};

} // namespace ql
