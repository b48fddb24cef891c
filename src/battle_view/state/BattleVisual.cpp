#include "battle_view/state/BattleVisual.h"

#include <algorithm>

#include "app/SoundManager.h"
#include "data/DataTables.h"
#include "data/rows/ProjectileData.h"
#include "data/rows/Table04Data.h"

namespace ql {

namespace {

constexpr float kHitEffectSeconds = 0.6f;
// Logic units per display unit of the effect list (a tile is 300 logic units and 48 display units).
constexpr float kVisualLogicPerDisplayUnit = 300.0f * BattleEffectList::kDisplayScale;

} // namespace

BattleVisual* BattleVisual::placeholder() {
    static BattleVisual shared;
    return &shared;
}

void BattleVisual::update(const ClientBattleObject& object, float dt) {
    shownX = object.x;
    shownY = object.y;
    shownVisibility = object.visibility;
    age += dt;
}

BattleVisualRegistry::BattleVisualRegistry(ObjectSet& set) : set_(set) { set_.setListener(this); }

BattleVisualRegistry::~BattleVisualRegistry() {
    if (set_.getListener() == this) {
        set_.setListener(nullptr);
    }
}

void BattleVisualRegistry::objectAdded(ClientBattleObject& object) {
    object.setVisual(new BattleVisual(object.kind(), object.id));
    object.getVisual()->update(object, 0.0f);
    ++made_;
}

void BattleVisualRegistry::objectRemoved(ClientBattleObject& object, int32_t) {
    // A shot that ended on something leaves a hit effect where it stopped.
    if (const auto* shot = object.kind() == ClientBattleObject::kProjectile
                               ? static_cast<const ClientProjectileObject*>(&object)
                               : nullptr;
        shot != nullptr && shot->state != 0) {
        startEffect(object.x, object.y, kHitEffectSeconds, true);
        const auto* row = dynamic_cast<const ProjectileData*>(object.getData());
        if (BattleEffect* group = row != nullptr ? playedEffects_.add(row->getTable07Row1().get(),
                                                                      static_cast<float>(object.x) / kVisualLogicPerDisplayUnit,
                                                                      static_cast<float>(object.y) / kVisualLogicPerDisplayUnit)
                                                : nullptr) {
            effects_.back().groupId = group->value();
        }
    }
    if (object.getVisual() != BattleVisual::placeholder() && object.getVisual() != nullptr) {
        ++dropped_;
    }
    object.setVisual(nullptr);
}

void BattleVisualRegistry::tileChanged(int32_t, int32_t, bool, bool, bool) { ++tileChanges_; }
void BattleVisualRegistry::tileChangedQuick(int32_t, int32_t) { ++tileChanges_; }
void BattleVisualRegistry::tileSpecial(int32_t, int32_t) { ++tileChanges_; }

void BattleVisualRegistry::tileKindChanged(int32_t, int32_t column, int32_t row) {
    ++tileChanges_;
    startEffect(column * 300 + 150, row * 300 + 150, kHitEffectSeconds, false);
}

void BattleVisualRegistry::update(float dt) {
    for (const auto& object : set_.objects) {
        BattleVisual* visual = object->getVisual();
        if (visual != nullptr && visual != BattleVisual::placeholder()) {
            visual->update(*object, dt);
        }
    }
    for (Effect& effect : effects_) {
        effect.timeLeft -= dt;
        // A hit's effect row runs out with the hit (a looping part of it stops then).
        if (BattleEffect* group = effect.timeLeft <= 0.0f ? playedEffects_.find(effect.groupId) : nullptr) {
            group->stop();
        }
    }
    playedEffects_.update(static_cast<int32_t>(dt * 1000.0f));
    effects_.erase(std::remove_if(effects_.begin(), effects_.end(), [](const Effect& e) { return e.timeLeft <= 0.0f; }),
                   effects_.end());
}

void BattleVisualRegistry::clearEffects() {
    stopEffectSounds();
    effects_.clear();
    playedEffects_.clear();
}

void BattleVisualRegistry::stopEffectSounds() {
    for (Effect& effect : effects_) {
        if (effect.soundEntryId >= 0) {
            SoundManager::instance().stopSound(effect.soundEntryId);
            effect.soundEntryId = -1;
        }
        effect.soundPlaying = false;
    }
    for (int32_t i = 0; i < playedEffects_.count(); ++i) {
        playedEffects_.at(i)->stopSounds();
    }
}

void BattleVisualRegistry::startEffect(int32_t x, int32_t y, float seconds, bool withSound) {
    constexpr size_t kMaxEffects = 256;
    if (effects_.size() >= kMaxEffects) {
        // The oldest hit goes; its effect row is stopped so that a looping part of it cannot run forever.
        if (BattleEffect* group = playedEffects_.find(effects_.front().groupId)) {
            group->stop();
        }
        effects_.erase(effects_.begin());
    }
    Effect effect{x, y, seconds, withSound};
    if (withSound) {
        DataTable* sounds = DataTables::getTable(4);
        const auto* row = sounds != nullptr ? dynamic_cast<const Table04Data*>(sounds->findByNameSilent(String(kHitSoundRow)))
                                            : nullptr;
        if (const SoundEntry* entry = row != nullptr ? SoundManager::instance().playSoundEntry(row, -1, -1, 1.0f, 0.0f, 1.0f)
                                                     : nullptr) {
            effect.soundEntryId = entry->id;
        }
    }
    effects_.push_back(effect);
}

int32_t BattleVisualRegistry::liveVisuals(int32_t kind) const {
    int32_t n = 0;
    for (const auto& object : set_.objects) {
        const BattleVisual* visual = object->getVisual();
        n += visual != nullptr && visual != BattleVisual::placeholder() && (kind < 0 || object->kind() == kind) ? 1 : 0;
    }
    return n;
}

int32_t BattleVisualRegistry::liveVisuals() const { return liveVisuals(-1); }

int32_t BattleVisualRegistry::effectSoundsPlaying() const {
    return static_cast<int32_t>(std::count_if(effects_.begin(), effects_.end(), [](const Effect& e) { return e.soundPlaying; }));
}

} // namespace ql
