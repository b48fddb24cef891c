#pragma once

#include <cstdint>
#include <unordered_map>

#include "core/String.h"

// What the sound player makes of a sound row (table 4, Table04Data.h) when it is asked to play it: which
// variant, at which volume, pitch and delay, with which instance limit, priority and times. The audio
// subsystem's sound manager owns one planner, gives it its random source and the device's file check,
// and starts (or queues) what the plan says; the planner itself plays nothing.
//
// Variant choice, when the caller names none:
//   - Sequential rows play their variants in order (a counter per row, by GlobalId);
//   - Escalating rows start at variant 0 and step up by one for each play that comes while the previous
//     play's escalation window (0.5 s, run down by advance) is still open, up to the last variant;
//   - other rows play a random variant.
// An optional variant whose file is not on the device is replaced by a required one (a random one for
// random rows, the first one otherwise).
// Volume, pitch and delay are drawn in that order. Ranges draw min + random mod (max - min): the upper bound itself is never drawn, equal bounds give
// exactly that value. Random numbers may be negative: they are reduced to a non-negative remainder.
//
// Main thread only.

namespace ql {

class Table04Data;

// The planner's view of the outside.
class ISoundPlaySource {
public:
    virtual ~ISoundPlaySource() = default;
    // Any int32 (only its remainder is used).
    virtual int32_t nextRandom() = 0;
    // Whether the sound file can be played on this device.
    virtual bool isFileAvailable(const String& file) = 0;
};

// One planned play.
struct SoundPlayRequest {
    int variant = -1;
    const String* file = nullptr; // the variant's cell: valid while the row's file stays loaded
    float volume = 0.0f;          // 1.0 = full volume (percent x 0.01 x the caller's factor)
    float pitch = 0.0f;           // 1.0 = unchanged
    float delayMilliseconds = 0.0f;
    bool startNow = false;        // a delay below 1 ms
    int32_t instanceLimit = 0;    // never 0: 0 in the data or from the caller means kDefaultInstanceLimit
    int32_t priority = 0;
    int32_t soundId = 0;          // the row's GlobalId
    bool loop = false;
    float extraTimeSeconds = 0.0f;
    float blockTimeSeconds = 0.0f; // 0 unless blocking is on and the caller gave no instance limit
};

class SoundPlayPlanner {
public:
    static constexpr float kEscalationWindowSeconds = 0.5f;
    static constexpr int32_t kDefaultInstanceLimit = 10;

    // With blocking on, a row's BlockTime goes with plays that take the row's own instance limit.
    void setBlockingEnabled(bool enabled) { blocking_ = enabled; }
    bool isBlockingEnabled() const { return blocking_; }
    // With row delays off, a row's own delay range is still drawn (the random sequence stays the same) but
    // not waited.
    void setRowDelaysEnabled(bool enabled) { rowDelays_ = enabled; }
    bool areRowDelaysEnabled() const { return rowDelays_; }

    // Plans one play of the row. variant: the caller's choice, or -1 to let the row's flags choose;
    // instanceLimit: the caller's override, or -1 for the variant's own. False when nothing plays (no
    // variant, or an empty file name).
    bool plan(const Table04Data& row, int variant, int32_t instanceLimit, float volumeFactor, float delaySeconds,
              float pitchFactor, ISoundPlaySource& source, SoundPlayRequest& out);

    // Runs the escalation windows down by the elapsed time; a row whose window has run out starts over.
    void advance(float seconds);
    // Forgets every counter and window (a new battle, a reload).
    void clear();

private:
    bool rowDelays_ = true;
    struct Escalation {
        float window = 0.0f;
        int32_t count = 0;
    };

    int chooseVariant(const Table04Data& row, int count, ISoundPlaySource& source, int& fallback);

    std::unordered_map<int32_t, int32_t> sequence_;
    std::unordered_map<int32_t, Escalation> escalation_;
    bool blocking_ = false;
};

} // namespace ql
