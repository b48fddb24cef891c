#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Short haptic effects: a Haptic made for one effect kind wraps the platform's feedback generator of that
// kind. Kinds: 0 success, 1 error, 2 warning (notification feedback of types 0, 2 and 1), 3 heavy, 4 medium,
// 5 light (impact feedback of styles 2, 1 and 0), 6 selection; any other kind makes a Haptic that does
// nothing. The desktop has no actuator: the generators write what they were asked into the haptic log.

namespace ql {

inline constexpr int kHapticSuccess = 0;
inline constexpr int kHapticError = 1;
inline constexpr int kHapticWarning = 2;
inline constexpr int kHapticImpactHeavy = 3;
inline constexpr int kHapticImpactMedium = 4;
inline constexpr int kHapticImpactLight = 5;
inline constexpr int kHapticSelection = 6;

// The platform generator behind one Haptic.
class HapticGenerator {
public:
    virtual ~HapticGenerator() = default;
    virtual void trigger() = 0;
    virtual void prepare() = 0;
};

class Haptic {
public:
    explicit Haptic(int kind);
    virtual ~Haptic() = default;
    Haptic(const Haptic&) = delete;
    Haptic& operator=(const Haptic&) = delete;

    // Readies the generator (lower latency for the trigger that follows).
    virtual void prepare();
    virtual void trigger();

    int kind() const { return kind_; }
    bool hasGenerator() const { return generator_ != nullptr; }

private:
    int kind_;
    std::unique_ptr<HapticGenerator> generator_;
};

// The device's vibration (the platform's system sound 4095): on the desktop the entry "vibrate" in the
// haptic log.
inline constexpr int kVibrateSystemSound = 4095;
void vibrateDevice();

// What the generators were asked, one entry each: "notification 2", "impact 0", "selection", or the same
// with " prepared". Safe from any thread.
class HapticLog {
public:
    static HapticLog& instance();
    void add(const std::string& entry);
    std::vector<std::string> entries() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> entries_;
};

} // namespace ql
