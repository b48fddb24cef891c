/*
 * Takes ownership of effects handed to it and counts the timed ones down, destroying each in the
 * frame its time runs out.
 */
#include "battle_view/state/BattleEffectHolder.h"

#include <cstddef>
#include <utility>

namespace ql {

void BattleEffectHolder::addObject(std::unique_ptr<HeldObject> object) {
    if (object != nullptr) {
        objects_.push_back(std::move(object));
    }
}

void BattleEffectHolder::addTimedEffect(std::unique_ptr<HeldTimedEffect> effect) {
    if (effect != nullptr) {
        timed_.push_back(std::move(effect));
    }
}

void BattleEffectHolder::update(float dt) {
    for (size_t i = 0; i < timed_.size();) {
        HeldTimedEffect& effect = *timed_[i];
        effect.remaining -= dt;
        if (effect.remaining > 0.0f) {
            effect.update(effect.remaining);
            ++i;
        } else {
            // The index stays put: erasing moves the next effect into this slot, and stepping on
            // would skip it this frame.
            timed_.erase(timed_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

} // namespace ql
