/*
 * Keeps lists of raw object pointers that take a step each frame, and a string map installed as
 * one process-wide object. Each registry operation holds that registry's mutex throughout, so
 * adding from another thread waits while a step pass runs. The shared registries are built on
 * first use, while the value map has to be installed before globalValueMap() gives anything but
 * null.
 */
#include "core/FrameStepRegistry.h"

#include <algorithm>
#include <memory>

namespace ql {

bool FrameStepRegistry::add(IFrameStep* object) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (object == nullptr || std::find(objects_.begin(), objects_.end(), object) != objects_.end()) {
        return false;
    }
    objects_.push_back(object);
    return true;
}

// Waits for a stepAll running on another thread, so the object is no longer being stepped on
// return. An unknown pointer changes nothing.
void FrameStepRegistry::remove(IFrameStep* object) {
    std::lock_guard<std::mutex> guard(mutex_);
    objects_.erase(std::remove(objects_.begin(), objects_.end(), object), objects_.end());
}

void FrameStepRegistry::stepAll(float dt) {
    std::lock_guard<std::mutex> guard(mutex_);
    for (IFrameStep* object : objects_) {
        object->frameStep(dt);
    }
}

void FrameStepRegistry::clear() {
    std::lock_guard<std::mutex> guard(mutex_);
    objects_.clear();
}

size_t FrameStepRegistry::size() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return objects_.size();
}

FrameStepRegistry& debugOverlayRegistry() {
    static FrameStepRegistry registry;
    return registry;
}

FrameStepRegistry& battleVisualRegistry(int index) {
    static FrameStepRegistry registries[kBattleVisualRegistries];
    return registries[index == 0 ? 0 : 1];
}

void GlobalValueMap::set(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> guard(mutex_);
    values_[key] = value;
}

bool GlobalValueMap::get(const std::string& key, std::string& value) const {
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = values_.find(key);
    // A missing key leaves value as the caller set it.
    if (found == values_.end()) {
        return false;
    }
    value = found->second;
    return true;
}

size_t GlobalValueMap::size() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return values_.size();
}

namespace {
// The map's own mutex guards its entries, not this pointer, so install and delete must not overlap
// use from other threads.
std::unique_ptr<GlobalValueMap> gValueMap;
} // namespace

GlobalValueMap* globalValueMap() { return gValueMap.get(); }
void installGlobalValueMap() { gValueMap = std::make_unique<GlobalValueMap>(); }
void deleteGlobalValueMap() { gValueMap.reset(); }

} // namespace ql
