#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// A registry of objects that take a per-frame step, guarded by its own mutex: an object registers itself
// and unregisters before it goes; stepAll steps every registered object in registration order under the
// mutex (so a step must not register or unregister). The 3D debug overlay's objects use the process-wide
// one (debugOverlayRegistry), which the application base steps in refreshVisuals and clears as it goes.

namespace ql {

class IFrameStep {
public:
    virtual ~IFrameStep() = default;
    virtual void frameStep(float dt) = 0;
};

class FrameStepRegistry {
public:
    // Once per object; false when it was registered already (or null).
    bool add(IFrameStep* object);
    void remove(IFrameStep* object);
    void stepAll(float dt);
    void clear();
    size_t size() const;

private:
    mutable std::mutex mutex_;
    std::vector<IFrameStep*> objects_;
};

FrameStepRegistry& debugOverlayRegistry();

// The two process-wide registries of battle visuals (0 and 1; any other index is taken as 1), which the
// game instance steps in refreshVisuals.
inline constexpr int kBattleVisualRegistries = 2;
FrameStepRegistry& battleVisualRegistry(int index);

// The application's process-wide value map with its own mutex (maximum load factor 1.0): installed anew by
// each application base (replacing an earlier one), deleted with it.
class GlobalValueMap {
public:
    GlobalValueMap() { values_.max_load_factor(1.0f); }
    void set(const std::string& key, const std::string& value);
    bool get(const std::string& key, std::string& value) const;
    size_t size() const;
    float maxLoadFactor() const { return values_.max_load_factor(); }

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::string> values_;
};

// Null while no application base exists.
GlobalValueMap* globalValueMap();
void installGlobalValueMap();
void deleteGlobalValueMap();

} // namespace ql
