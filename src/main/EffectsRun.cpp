#include "main/EffectsRun.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "core/Log.h"
#include "effects/EffectLibrary.h"

namespace {

// Counts what the renderer would be handed.
class CountingSink final : public ql::ParticleRenderSink {
public:
    void beginEffect(const ql::ParticleVisualSettings&, float) override {}
    void particle(const ql::ParticleRenderItem&) override { ++particles; }
    void trail(const ql::Vector3*, int32_t count, const ql::ParticleRenderItem&) override { trailPoints += count; }
    void endEffect() override {}
    long long particles = 0;
    long long trailPoints = 0;
};

} // namespace

int runEffectLibrary(const std::string& contentDir, int frames, double dt) {
    const int errorsBefore = ql::getErrorCount();
    int count = 0;
    CountingSink sink;
    {
        ql::EffectLibrary library(false, contentDir + "/effects/library");
        library.load();
        std::vector<std::unique_ptr<ql::EffectInstance>> playing;
        for (const std::string& name : library.names()) {
            playing.push_back(library.find(name)->createInstance());
        }
        count = static_cast<int>(playing.size());
        const float step = dt > 0.0 ? static_cast<float>(dt) : 1.0f / 60.0f;
        for (int frame = 0; frame < frames; ++frame) {
            for (auto& effect : playing) {
                effect->update(step);
            }
        }
        for (auto& effect : playing) {
            effect->collectDrawData(sink);
        }
    }
    ql::EffectRegistry::shutdown();
    std::printf("effects: %d played for %d frames, %lld particles and %lld trail points drawn at the end\n", count,
                frames, sink.particles, sink.trailPoints);
    return ql::getErrorCount() == errorsBefore ? 0 : 1;
}
