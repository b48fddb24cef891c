#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle_view/state/ObjectSet.h"
#include "battle_view/view/EffectPlayers.h"

// The visuals of the shown battle objects, without drawing: each object of the shown set gets one visual
// when it appears and loses it when it goes; the registry is the shown set's listener and keeps the
// bookkeeping the battle view reads (live visuals, tile changes, the effects and their sounds). The
// drawing layer derives its visuals from BattleVisual. Main thread only.

namespace ql {

class BattleVisual {
public:
    explicit BattleVisual(int32_t objectKind = -1, int32_t objectId = 0) : objectKind_(objectKind), objectId_(objectId) {}
    virtual ~BattleVisual() = default;
    BattleVisual(const BattleVisual&) = delete;
    BattleVisual& operator=(const BattleVisual&) = delete;

    // Detaches the visual from what shows it (the object is about to delete it).
    virtual void release() { released_ = true; }
    // Once a frame while its object is shown.
    virtual void update(const ClientBattleObject& object, float dt);

    int32_t objectKind() const { return objectKind_; }
    int32_t objectId() const { return objectId_; }
    bool isReleased() const { return released_; }
    // The object's position and visibility as last shown.
    int32_t shownX = 0;
    int32_t shownY = 0;
    int32_t shownVisibility = 0;
    float age = 0.0f;

    // The visual an object shows before it has its own (owned by nobody, never deleted by an object).
    static BattleVisual* placeholder();

private:
    int32_t objectKind_;
    int32_t objectId_;
    bool released_ = false;
};

// Makes and drops the visuals of one object set and counts what the set reports.
class BattleVisualRegistry final : public ObjectSetListener {
public:
    // Registers itself as the set's listener; unregisters when destroyed (when the set is still the one).
    explicit BattleVisualRegistry(ObjectSet& set);
    ~BattleVisualRegistry() override;
    BattleVisualRegistry(const BattleVisualRegistry&) = delete;
    BattleVisualRegistry& operator=(const BattleVisualRegistry&) = delete;

    void objectAdded(ClientBattleObject& object) override;
    void objectRemoved(ClientBattleObject& object, int32_t id) override;
    void tileChanged(int32_t column, int32_t row, bool redraw, bool flagA, bool flagB) override;
    void tileChangedQuick(int32_t column, int32_t row) override;
    void tileSpecial(int32_t column, int32_t row) override;
    void tileKindChanged(int32_t kindRow, int32_t column, int32_t row) override;

    // Updates every shown object's visual.
    void update(float dt);
    // Drops the running effects (and their sounds); the objects keep their visuals.
    void clearEffects();
    // Stops the sounds of the running effects.
    void stopEffectSounds();
    // An effect started at a point (a hit, a tile change); its sound plays until it ends or is stopped.
    void startEffect(int32_t x, int32_t y, float seconds, bool withSound);
    // The sound row of a hit's effect ("hit" in table 4; none: silent).
    static constexpr const char* kHitSoundRow = "hit";

    // Live visuals by object kind (0..3).
    int32_t liveVisuals(int32_t kind) const;
    int32_t liveVisuals() const;
    int32_t visualsMade() const { return made_; }
    int32_t visualsDropped() const { return dropped_; }
    int32_t tileChanges() const { return tileChanges_; }
    int32_t runningEffects() const { return static_cast<int32_t>(effects_.size()); }
    int32_t effectSoundsPlaying() const;
    ObjectSet& objectSet() const { return set_; }
    // The effect rows played: a shot that hits plays its projectile row's first effect where it stopped.
    const BattleEffectList& playedEffects() const { return playedEffects_; }

private:
    struct Effect {
        int32_t x = 0;
        int32_t y = 0;
        float timeLeft = 0.0f;
        bool soundPlaying = false;
        int soundEntryId = -1; // the sound manager's entry of its sound, -1 when none started
        int32_t groupId = -1;  // the played effect row's group in playedEffects_, -1 when none
    };


    ObjectSet& set_;
    int32_t made_ = 0;
    int32_t dropped_ = 0;
    int32_t tileChanges_ = 0;
    std::vector<Effect> effects_;
    BattleEffectList playedEffects_;
};

} // namespace ql
