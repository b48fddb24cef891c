#pragma once

#include <cstdint>
#include <string>

namespace ql {

// Facts about the device that start-up checks and the language choice read. Knows nothing of the game.
// Implementations are safe to use from several threads at once.
class IDeviceInfo {
public:
    virtual ~IDeviceInfo() = default;

    // The device's model identifier (a short system text); empty when unknown.
    virtual std::string modelIdentifier() = 0;
    // The device's memory in MiB; 0 when unknown.
    virtual int64_t memoryMiB() = 0;
    // The name of the active render back end; empty when none is running.
    virtual std::string rendererName() = 0;
    // The user's first preferred language as a code like "en" or "pt_BR"; empty when none is set.
    virtual std::string preferredLanguage() = 0;
};

// The active device facts. Until others are installed this is the process-wide LinuxDeviceInfo.
IDeviceInfo& getDeviceInfo();

// Installs device facts (not owned; they must outlive their use). Null restores the default.
void setDeviceInfo(IDeviceInfo* info);

} // namespace ql
