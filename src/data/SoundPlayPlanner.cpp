#include "data/SoundPlayPlanner.h"

#include "data/rows/Table04Data.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ql {

namespace {

// r mod n in [0, n) for n > 0, whatever the sign of r.
int64_t remainderOf(int64_t r, int64_t n) {
    const int64_t m = r % n;
    return m < 0 ? m + n : m;
}

// min + random mod (max - min) when min < max, else min.
int64_t drawBetween(int32_t min, int32_t max, ISoundPlaySource& source) {
    const int64_t span = static_cast<int64_t>(max) - min;
    if (span <= 0) {
        return min;
    }
    return min + remainderOf(source.nextRandom(), span);
}

} // namespace

int SoundPlayPlanner::chooseVariant(const Table04Data& row, int count, ISoundPlaySource& source, int& fallback) {
    fallback = 0;
    const int32_t id = row.getGlobalId();
    if (row.isSequential()) {
        auto [it, first] = sequence_.try_emplace(id, 0);
        // A reload may have left fewer variants than the stored counter.
        const int32_t variant = first ? 0 : static_cast<int32_t>(remainderOf(it->second, count));
        it->second = (variant + 1) % count;
        return variant;
    }
    if (row.isEscalating()) {
        auto [it, first] = escalation_.try_emplace(id, Escalation{});
        Escalation& escalation = it->second;
        int32_t variant = 0;
        // A play inside the window climbs one step from the count; one after it starts at variant 0 and
        // leaves the count where the last run left it.
        if (!first && escalation.window > 0.0f) {
            if (escalation.count < INT32_MAX) {
                ++escalation.count;
            }
            variant = escalation.count;
        }
        escalation.window = kEscalationWindowSeconds;
        return variant < count - 1 ? variant : count - 1;
    }
    const int variant = static_cast<int>(remainderOf(source.nextRandom(), count));
    const int required = row.getRequiredFileCount();
    fallback = required > 0 ? static_cast<int>(remainderOf(source.nextRandom(), required)) : 0;
    return variant;
}

bool SoundPlayPlanner::plan(const Table04Data& row, int variant, int32_t instanceLimit, float volumeFactor,
                            float delaySeconds, float pitchFactor, ISoundPlaySource& source, SoundPlayRequest& out) {
    out = SoundPlayRequest();
    const int count = row.getFileCount();
    if (count <= 0) {
        return false;
    }
    int fallback = 0;
    int i = variant >= 0 ? variant : chooseVariant(row, count, source, fallback);
    if (row.isOptional(i) && !source.isFileAvailable(row.getFile(i))) {
        i = row.getRequiredFileIndex(fallback);
    }
    const String& file = row.getFile(i);
    if (file.isEmpty()) {
        return false;
    }
    // Volume, pitch, delay: the order of the draws decides which random number each range gets.
    const int64_t volumePercent = drawBetween(row.getMinVolume(i), row.getMaxVolume(i), source);
    const int64_t pitchPercent = drawBetween(row.getMinPitch(i), row.getMaxPitch(i), source);
    const int64_t delay = drawBetween(row.getMinDelay(i), row.getMaxDelay(i), source);

    out.variant = i;
    out.file = &file;
    out.volume = static_cast<float>(volumePercent) * 0.01f * volumeFactor;
    out.pitch = static_cast<float>(pitchPercent) * 0.01f * pitchFactor;
    // The caller's delay in milliseconds, fractions kept (a delay that is not a number adds nothing).
    const float extraMilliseconds = std::isfinite(delaySeconds) ? delaySeconds * 1000.0f : 0.0f;
    out.delayMilliseconds = static_cast<float>(rowDelays_ ? delay : 0) + std::clamp(extraMilliseconds, -1.0e9f, 1.0e9f);
    out.startNow = out.delayMilliseconds < 1.0f;
    out.instanceLimit = instanceLimit >= 0 ? instanceLimit : row.getMaxInstances(i);
    if (out.instanceLimit == 0) {
        out.instanceLimit = kDefaultInstanceLimit;
    }
    out.priority = row.getPriority(i);
    out.soundId = row.getGlobalId();
    out.loop = row.isLooping();
    out.extraTimeSeconds = static_cast<float>(row.getExtraTime()) / 1000.0f;
    if (blocking_ && instanceLimit == -1) {
        out.blockTimeSeconds = static_cast<float>(row.getBlockTime()) / 1000.0f;
    }
    return true;
}

void SoundPlayPlanner::advance(float seconds) {
    // A window that runs out stays at 0 (the row keeps its count).
    for (auto& [id, escalation] : escalation_) {
        escalation.window = escalation.window > seconds ? escalation.window - seconds : 0.0f;
    }
}

void SoundPlayPlanner::clear() {
    sequence_.clear();
    escalation_.clear();
}

} // namespace ql
