#pragma once

// Small modes for the application tests: one that is ready at once and one that needs a number of loading
// steps, both recording what the mode manager asked of them.

#include <memory>
#include <string>
#include <vector>

#include "app/Mode.h"
#include "render/RenderContextStack.h"
#include "app/ModeManager.h"

namespace ql::test {

struct ModeLog {
    std::vector<std::string> calls;
    int updates = 0;
    int updatesInsideAFrame = 0; // updates that found the frame's command buffer current
    float lastDt = -1.0f;
    void add(const std::string& call) { calls.push_back(call); }
};

class RecordingMode : public ScreenMode {
public:
    RecordingMode(ModeLog& log, std::string name, int loadSteps, bool playMode = false)
        : log_(log), name_(std::move(name)), stepsLeft_(loadSteps), playMode_(playMode) {}
    void enter() override { log_.add(name_ + ".enter"); }
    void leave() override { log_.add(name_ + ".leave"); }
    bool isReady() const override { return stepsLeft_ <= 0; }
    void loadStep(float) override {
        --stepsLeft_;
        log_.add(name_ + ".load");
    }
    float getLoadProgress() const override { return stepsLeft_ <= 0 ? 1.0f : 0.5f; }
    void update(float, float dt) override {
        ++log_.updates;
        if (currentCommandBuffer()) ++log_.updatesInsideAFrame;
        log_.lastDt = dt;
    }
    void updateLogicOnly(float dt) override { log_.add(name_ + ".logic " + std::to_string(static_cast<int>(dt))); }
    void onTouchCancelled(int id) override { log_.add(name_ + ".cancel " + std::to_string(id)); }
    bool isPlayMode() const override { return playMode_; }

private:
    ModeLog& log_;
    std::string name_;
    int stepsLeft_;
    bool playMode_;
};

// Registers the recording modes for the loading (ready at once), home (play mode, 3 loading steps) and
// battle (2 loading steps) kinds; unregisters them when it goes.
class ScopedTestModes {
public:
    explicit ScopedTestModes(ModeLog& log) {
        ModeManager::setModeFactory(ModeKind::kLoading, [&log](ModeManager&) {
            return std::make_unique<RecordingMode>(log, "loading", 0);
        });
        ModeManager::setModeFactory(ModeKind::kHome, [&log](ModeManager&) {
            return std::make_unique<RecordingMode>(log, "home", 3, true);
        });
        ModeManager::setModeFactory(ModeKind::kBattle, [&log](ModeManager&) {
            return std::make_unique<RecordingMode>(log, "battle", 2, true);
        });
    }
    ~ScopedTestModes() {
        for (const ModeKind kind : {ModeKind::kLoading, ModeKind::kHome, ModeKind::kBattle}) {
            ModeManager::setModeFactory(kind, nullptr);
        }
    }
};

} // namespace ql::test
