#include "battle_view/hud/HudEffectLayer.h"

#include <algorithm>
#include <cmath>

#include "battle_view/view/EffectPlayers.h"
#include "data/rows/Table07Data.h"

namespace ql {

namespace {

// Effect units are display units scaled by the effect list's display factor.
float hudEffectUnits(float displayUnits) { return displayUnits * BattleEffectList::kDisplayScale; }

// The anchor an effect of the layer follows: a display object's stage position, read afresh each frame.
class HudEffectAnchor final : public EffectAnchor {
public:
    explicit HudEffectAnchor(const DisplayObject* object) : object_(object) { sample(); }
    float effectX() const override { return x_; }
    float effectDepth() const override { return y_; }
    void sample() {
        if (object_ == nullptr) {
            return;
        }
        float x = 0.0f, y = 0.0f;
        object_->localToGlobal(0.0f, 0.0f, x, y);
        if (std::isfinite(x) && std::isfinite(y)) {
            x_ = hudEffectUnits(x);
            y_ = hudEffectUnits(y);
        }
    }
    const DisplayObject* object() const { return object_; }
    void release() { object_ = nullptr; }

private:
    const DisplayObject* object_;
    float x_ = 0.0f, y_ = 0.0f;
};

bool hudEffectAnchorUnder(const DisplayObject* object, const DisplayObject& root) {
    for (const DisplayObject* at = object; at != nullptr; at = at->getParent()) {
        if (at == &root) {
            return true;
        }
    }
    return false;
}

} // namespace

struct HudEffectLayer::Entry {
    const Table07Data* row = nullptr;
    std::unique_ptr<HudEffectAnchor> anchor;
    std::unique_ptr<BattleEffect> effect; // after the anchor: deleted first
};

HudEffectLayer::HudEffectLayer() { setInteractive(false); }

HudEffectLayer::~HudEffectLayer() { clear(); }

BattleEffect* HudEffectLayer::playAt(const Table07Data* row, const DisplayObject& anchor) {
    if (row == nullptr) {
        return nullptr;
    }
    auto entry = std::make_unique<Entry>();
    entry->row = row;
    entry->anchor = std::make_unique<HudEffectAnchor>(&anchor);
    entry->effect = std::make_unique<BattleEffect>(row, ++idCounter_, entry->anchor.get(), true, nullptr, 0, false,
                                                   entry->anchor->effectX(), entry->anchor->effectDepth(), 0.0f, 0u);
    BattleEffect* effect = entry->effect.get();
    effects_.push_back(std::move(entry));
    ++started_;
    return effect;
}

BattleEffect* HudEffectLayer::add(const Table07Data* row, float x, float y) {
    if (row == nullptr || !std::isfinite(x) || !std::isfinite(y)) {
        return nullptr;
    }
    auto entry = std::make_unique<Entry>();
    entry->row = row;
    entry->anchor = std::make_unique<HudEffectAnchor>(nullptr);
    entry->effect = std::make_unique<BattleEffect>(row, ++idCounter_, nullptr, false, nullptr, 0, false, hudEffectUnits(x),
                                                   hudEffectUnits(y), 0.0f, 0u);
    BattleEffect* effect = entry->effect.get();
    effects_.push_back(std::move(entry));
    ++started_;
    return effect;
}

bool HudEffectLayer::remove(int32_t id) {
    const auto at = std::find_if(effects_.begin(), effects_.end(),
                                 [id](const std::unique_ptr<Entry>& e) { return e->effect->value() == id; });
    if (at == effects_.end()) {
        return false;
    }
    (*at)->effect->stopSounds();
    effects_.erase(at);
    return true;
}

bool HudEffectLayer::removeGroup(const BattleEffect* effect) {
    const auto at = std::find_if(effects_.begin(), effects_.end(),
                                 [effect](const std::unique_ptr<Entry>& e) { return e->effect.get() == effect; });
    if (effect == nullptr || at == effects_.end()) {
        return false;
    }
    (*at)->effect->stopSounds();
    effects_.erase(at);
    return true;
}

void HudEffectLayer::removeOnNextUpdate(int32_t id) {
    removalFlagged_ = true;
    flaggedId_ = id;
}

void HudEffectLayer::update(float dt) {
    if (removalFlagged_) {
        removalFlagged_ = false;
        remove(flaggedId_);
        flaggedId_ = -1;
    }
    const int32_t ms = dt > 0.0f && std::isfinite(dt) ? static_cast<int32_t>(std::min(dt, 1.0f) * 1000.0f) : 0;
    for (size_t i = effects_.size(); i-- > 0;) {
        Entry& entry = *effects_[i];
        entry.anchor->sample();
        if (entry.effect->update(ms)) {
            effects_.erase(effects_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

int32_t HudEffectLayer::removeEffectsOfRow(const Table07Data* row) {
    if (row == nullptr) {
        return 0;
    }
    const auto from = std::stable_partition(effects_.begin(), effects_.end(),
                                            [row](const std::unique_ptr<Entry>& e) { return e->row != row; });
    const int32_t removed = static_cast<int32_t>(effects_.end() - from);
    for (auto it = from; it != effects_.end(); ++it) {
        (*it)->effect->stopSounds();
    }
    effects_.erase(from, effects_.end());
    removedByRow_ += removed;
    return removed;
}

void HudEffectLayer::forgetAnchor(const DisplayObject& object) {
    for (const std::unique_ptr<Entry>& entry : effects_) {
        if (hudEffectAnchorUnder(entry->anchor->object(), object)) {
            entry->anchor->release();
        }
    }
}

void HudEffectLayer::clear() {
    for (const std::unique_ptr<Entry>& entry : effects_) {
        entry->effect->stopSounds();
    }
    while (!effects_.empty()) {
        effects_.pop_back(); // the last first, as the battle's own list does
    }
}

const Table07Data* HudEffectLayer::rowAt(int32_t i) const {
    return i >= 0 && static_cast<size_t>(i) < effects_.size() ? effects_[static_cast<size_t>(i)]->row : nullptr;
}

BattleEffect* HudEffectLayer::effectAt(int32_t i) const {
    return i >= 0 && static_cast<size_t>(i) < effects_.size() ? effects_[static_cast<size_t>(i)]->effect.get() : nullptr;
}

} // namespace ql
