#include "battle_view/hud/HudEffectLayer.h"

#include <algorithm>
#include <cmath>

#include "battle_view/view/EffectPlayers.h"
#include "data/rows/Table07Data.h"

namespace ql {

namespace {

// Effect units are display units scaled by the effect list's display factor (as the list places them).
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

// What the layer keeps beside a group of its list: the group's id, the row it was asked for (the group
// may play the row's alternative) and the anchor of the object it is bound to (null when bound to nothing).
struct HudEffectLayer::Binding {
    int32_t id = BattleEffectList::kNoEffect;
    const Table07Data* row = nullptr;
    std::unique_ptr<HudEffectAnchor> anchor;
};

HudEffectLayer::HudEffectLayer() { setInteractive(false); }

HudEffectLayer::~HudEffectLayer() { clear(); }

BattleEffect* HudEffectLayer::playAt(const Table07Data* row, const DisplayObject& anchor) {
    if (row == nullptr) {
        return nullptr;
    }
    auto binding = std::make_unique<Binding>();
    binding->anchor = std::make_unique<HudEffectAnchor>(&anchor);
    BattleEffect* effect = effects_.addAt(row, anchor, binding->anchor.get());
    if (effect == nullptr) {
        return nullptr;
    }
    binding->id = effect->value();
    binding->row = row;
    bindings_.push_back(std::move(binding));
    ++started_;
    return effect;
}

BattleEffect* HudEffectLayer::add(const Table07Data* row, float x, float y) {
    BattleEffect* effect = effects_.add(row, x, y);
    if (effect == nullptr) {
        return nullptr;
    }
    auto binding = std::make_unique<Binding>();
    binding->id = effect->value();
    binding->row = row;
    bindings_.push_back(std::move(binding));
    ++started_;
    return effect;
}

const HudEffectLayer::Binding* HudEffectLayer::bindingOf(int32_t id) const {
    const auto at = std::find_if(bindings_.begin(), bindings_.end(),
                                 [id](const std::unique_ptr<Binding>& b) { return b->id == id; });
    return at != bindings_.end() ? at->get() : nullptr;
}

void HudEffectLayer::dropGoneBindings() {
    std::erase_if(bindings_, [this](const std::unique_ptr<Binding>& b) { return effects_.find(b->id) == nullptr; });
}

bool HudEffectLayer::remove(int32_t id) {
    if (!effects_.remove(id)) {
        return false;
    }
    dropGoneBindings();
    return true;
}

bool HudEffectLayer::removeGroup(const BattleEffect* effect) {
    if (!effects_.removeGroup(effect)) {
        return false;
    }
    dropGoneBindings();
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
    for (const std::unique_ptr<Binding>& binding : bindings_) {
        if (binding->anchor != nullptr) {
            binding->anchor->sample();
        }
    }
    effects_.update(ms);
    dropGoneBindings();
}

int32_t HudEffectLayer::removeEffectsOfRow(const Table07Data* row) {
    if (row == nullptr) {
        return 0;
    }
    // Each of the row's groups is taken out as itself: an id the list no longer holds names nothing.
    int32_t removed = 0;
    for (const std::unique_ptr<Binding>& binding : bindings_) {
        const BattleEffect* group = binding->row == row ? effects_.find(binding->id) : nullptr;
        removed += effects_.removeGroup(group) ? 1 : 0; // a null group is not in the list
    }
    dropGoneBindings();
    removedByRow_ += removed;
    return removed;
}

void HudEffectLayer::forgetAnchor(const DisplayObject& object) {
    for (const std::unique_ptr<Binding>& binding : bindings_) {
        if (binding->anchor != nullptr && hudEffectAnchorUnder(binding->anchor->object(), object)) {
            binding->anchor->release();
        }
    }
}

void HudEffectLayer::clear() {
    effects_.clear(); // the last first; every group's sounds stop
    bindings_.clear();
}

const Table07Data* HudEffectLayer::rowAt(int32_t i) const {
    const BattleEffect* effect = effects_.at(i);
    const Binding* binding = effect != nullptr ? bindingOf(effect->value()) : nullptr;
    return binding != nullptr ? binding->row : nullptr;
}

} // namespace ql
