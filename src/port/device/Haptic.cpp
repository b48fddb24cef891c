#include "port/device/Haptic.h"

#include <string>

namespace ql {

namespace {

// The log keeps the latest entries only (a long session must not grow it without bound).
constexpr size_t kHapticLogLimit = 1024;

class NotificationHaptic final : public HapticGenerator {
public:
    explicit NotificationHaptic(int type) : type_(type) {}
    void trigger() override { HapticLog::instance().add("notification " + std::to_string(type_)); }
    void prepare() override { HapticLog::instance().add("notification " + std::to_string(type_) + " prepared"); }

private:
    int type_;
};

class ImpactHaptic final : public HapticGenerator {
public:
    explicit ImpactHaptic(int style) : style_(style) {}
    void trigger() override { HapticLog::instance().add("impact " + std::to_string(style_)); }
    void prepare() override { HapticLog::instance().add("impact " + std::to_string(style_) + " prepared"); }

private:
    int style_;
};

class SelectionHaptic final : public HapticGenerator {
public:
    void trigger() override { HapticLog::instance().add("selection"); }
    void prepare() override { HapticLog::instance().add("selection prepared"); }
};

} // namespace

void vibrateDevice() { HapticLog::instance().add("vibrate"); }

Haptic::Haptic(int kind) : kind_(kind) {
    switch (kind) {
    case kHapticSuccess: generator_ = std::make_unique<NotificationHaptic>(0); break;
    case kHapticError: generator_ = std::make_unique<NotificationHaptic>(2); break;
    case kHapticWarning: generator_ = std::make_unique<NotificationHaptic>(1); break;
    case kHapticImpactHeavy: generator_ = std::make_unique<ImpactHaptic>(2); break;
    case kHapticImpactMedium: generator_ = std::make_unique<ImpactHaptic>(1); break;
    case kHapticImpactLight: generator_ = std::make_unique<ImpactHaptic>(0); break;
    case kHapticSelection: generator_ = std::make_unique<SelectionHaptic>(); break;
    default: break;
    }
}

void Haptic::prepare() {
    if (generator_) generator_->prepare();
}

void Haptic::trigger() {
    if (generator_) generator_->trigger();
}

HapticLog& HapticLog::instance() {
    static HapticLog log;
    return log;
}

void HapticLog::add(const std::string& entry) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (entries_.size() >= kHapticLogLimit) entries_.erase(entries_.begin());
    entries_.push_back(entry);
}

std::vector<std::string> HapticLog::entries() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return entries_;
}

void HapticLog::clear() {
    std::lock_guard<std::mutex> hold(mutex_);
    entries_.clear();
}

} // namespace ql
