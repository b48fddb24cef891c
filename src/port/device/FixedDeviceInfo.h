#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "port/device/DeviceInfo.h"

namespace ql {

// Device facts set by hand (tests, tools).
class FixedDeviceInfo : public IDeviceInfo {
public:
    std::string modelIdentifier() override;
    int64_t memoryMiB() override;
    std::string rendererName() override;
    std::string preferredLanguage() override;
    ScreenInfo screen() override;
    std::string carrierName() override;
    std::string countryCode() override;

    void setModelIdentifier(const std::string& model);
    void setMemoryMiB(int64_t mib);
    void setRendererName(const std::string& name);
    void setPreferredLanguage(const std::string& code);
    void setScreen(const ScreenInfo& screen);
    void setCarrierName(const std::string& name);
    void setCountryCode(const std::string& code);
    // Number of modelIdentifier / carrierName calls so far.
    int modelReads() const { return modelReads_.load(); }
    int carrierReads() const { return carrierReads_.load(); }

private:
    std::mutex mutex_;
    std::string model_;
    int64_t memory_ = 0;
    std::string renderer_;
    std::string language_;
    ScreenInfo screen_;
    std::string carrier_;
    std::string country_;
    std::atomic<int> modelReads_{0};
    std::atomic<int> carrierReads_{0};
};

} // namespace ql
