#include "port/device/FixedDeviceInfo.h"

namespace ql {

std::string FixedDeviceInfo::modelIdentifier() {
    std::lock_guard<std::mutex> hold(mutex_);
    ++modelReads_;
    return model_;
}

int64_t FixedDeviceInfo::memoryMiB() {
    std::lock_guard<std::mutex> hold(mutex_);
    return memory_;
}

std::string FixedDeviceInfo::rendererName() {
    std::lock_guard<std::mutex> hold(mutex_);
    return renderer_;
}

std::string FixedDeviceInfo::preferredLanguage() {
    std::lock_guard<std::mutex> hold(mutex_);
    return language_;
}

void FixedDeviceInfo::setModelIdentifier(const std::string& model) {
    std::lock_guard<std::mutex> hold(mutex_);
    model_ = model;
}

void FixedDeviceInfo::setMemoryMiB(int64_t mib) {
    std::lock_guard<std::mutex> hold(mutex_);
    memory_ = mib;
}

void FixedDeviceInfo::setRendererName(const std::string& name) {
    std::lock_guard<std::mutex> hold(mutex_);
    renderer_ = name;
}

void FixedDeviceInfo::setPreferredLanguage(const std::string& code) {
    std::lock_guard<std::mutex> hold(mutex_);
    language_ = code;
}

ScreenInfo FixedDeviceInfo::screen() {
    std::lock_guard<std::mutex> hold(mutex_);
    return screen_;
}

std::string FixedDeviceInfo::carrierName() {
    std::lock_guard<std::mutex> hold(mutex_);
    ++carrierReads_;
    return carrier_;
}

std::string FixedDeviceInfo::countryCode() {
    std::lock_guard<std::mutex> hold(mutex_);
    return country_;
}

void FixedDeviceInfo::setScreen(const ScreenInfo& screen) {
    std::lock_guard<std::mutex> hold(mutex_);
    screen_ = screen;
}

void FixedDeviceInfo::setCarrierName(const std::string& name) {
    std::lock_guard<std::mutex> hold(mutex_);
    carrier_ = name;
}

void FixedDeviceInfo::setCountryCode(const std::string& code) {
    std::lock_guard<std::mutex> hold(mutex_);
    country_ = code;
}

} // namespace ql
