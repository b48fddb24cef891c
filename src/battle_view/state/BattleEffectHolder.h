#pragma once

#include <memory>
#include <vector>

// The holder of the battle's visual effects, owned by the battle presentation (ClientBattleManager) over
// its arena view: a list of owned objects, and a list of timed effects each with its remaining time in
// seconds. Every frame the timed effects run in list order: an effect's remaining time drops by the frame
// time; while it is still above 0 the effect is updated with it, else it is taken out (the others keep
// their order) and deleted. Emptying the owned objects leaves the timed effects running. Main thread only.

namespace ql {

class TileMapView;

// An object the holder owns until it is emptied or goes.
class HeldObject {
public:
    virtual ~HeldObject() = default;
};

// A timed effect: updated with its remaining time each frame until it has run out.
class HeldTimedEffect : public HeldObject {
public:
    explicit HeldTimedEffect(float seconds) : remaining(seconds) {}
    virtual void update(float /*remaining*/) {}
    float remaining = 0.0f;
};

class BattleEffectHolder {
public:
    explicit BattleEffectHolder(TileMapView* view = nullptr) : view_(view) {}
    BattleEffectHolder(const BattleEffectHolder&) = delete;
    BattleEffectHolder& operator=(const BattleEffectHolder&) = delete;

    // The arena view the effects are shown over (not owned; may be null until the view exists).
    void setView(TileMapView* view) { view_ = view; }
    TileMapView* view() const { return view_; }

    // Null is not added.
    void addObject(std::unique_ptr<HeldObject> object);
    void addTimedEffect(std::unique_ptr<HeldTimedEffect> effect);
    // Deletes every owned object (the timed effects stay).
    void clearObjects() { objects_.clear(); }
    void update(float dt);

    size_t objectCount() const { return objects_.size(); }
    size_t timedEffectCount() const { return timed_.size(); }
    const HeldTimedEffect* timedEffect(size_t i) const { return i < timed_.size() ? timed_[i].get() : nullptr; }

private:
    TileMapView* view_ = nullptr;
    std::vector<std::unique_ptr<HeldObject>> objects_;
    std::vector<std::unique_ptr<HeldTimedEffect>> timed_;
};

} // namespace ql
