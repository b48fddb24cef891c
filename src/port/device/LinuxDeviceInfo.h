#pragma once

#include <mutex>
#include <string>

#include "port/device/DeviceInfo.h"

namespace ql {

// Device facts of a Linux machine:
// - model: the DMI product name (<sys>/devices/virtual/dmi/id/product_name) when readable, else the
//   machine name of uname (e.g. "x86_64");
// - memory: MemTotal of <proc>/meminfo, in MiB;
// - renderer: what the render back end announced with setRendererName (empty until then);
// - preferred language: the first entry of LANGUAGE, else LC_ALL, LC_MESSAGES or LANG, without its
//   encoding and modifier ("pt_BR.UTF-8" gives "pt_BR"); "C" and "POSIX" count as none;
// - country: the region of LC_ALL, else LC_MESSAGES or LANG ("pt_BR.UTF-8" gives "BR");
// - screen: what the shell told with setScreen; no carrier.
// Model and memory are read once and kept. The folder roots can be moved for tests.
class LinuxDeviceInfo : public IDeviceInfo {
public:
    explicit LinuxDeviceInfo(std::string procRoot = "/proc", std::string sysRoot = "/sys");

    std::string modelIdentifier() override;
    int64_t memoryMiB() override;
    std::string rendererName() override;
    std::string preferredLanguage() override;
    ScreenInfo screen() override;
    std::string countryCode() override;

    void setRendererName(const std::string& name);
    void setScreen(const ScreenInfo& screen);

    // MemTotal of a meminfo text in MiB; 0 when the line is missing or malformed.
    static int64_t parseMemInfoMiB(const std::string& text);
    // A locale value reduced to its language code (see the class comment); empty for none.
    static std::string languageOfLocale(const std::string& value);
    // The region of a locale value ("pt_BR.UTF-8" gives "BR"); empty without one.
    static std::string regionOfLocale(const std::string& value);

private:
    std::mutex mutex_;
    const std::string procRoot_;
    const std::string sysRoot_;
    bool modelRead_ = false;
    std::string model_;
    bool memoryRead_ = false;
    int64_t memoryMiB_ = 0;
    std::string renderer_;
    ScreenInfo screen_;
};

// The process-wide LinuxDeviceInfo (what getDeviceInfo answers until others are installed).
LinuxDeviceInfo& linuxDeviceInfo();

} // namespace ql
