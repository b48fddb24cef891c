#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ql {

class IDeviceInfo;

// The texts the platform itself supplies (the device's and the system's names, the store's), each under a
// fixed name, with a long form and a short form for fields whose font variant asks for the short one.
// Screens look an entry up by a data row's name. Main thread only.
struct PlatformTextEntry {
    std::string name;
    std::string text;      // the long form
    std::string shortText; // the short form (the long one when the platform gives none)
};

namespace platform_text {
inline constexpr const char* kDevice = "platform_device"; // the device's model
inline constexpr const char* kSystem = "platform_system"; // the operating system
inline constexpr const char* kStore = "platform_store";   // the store purchases go through
} // namespace platform_text

class PlatformTextTable {
public:
    // Null when no entry has the name (names compare exactly).
    const PlatformTextEntry* find(std::string_view name) const;
    // Adds an entry, or replaces the texts of the entry of that name. An empty name is ignored; an empty
    // short text takes the long one.
    void set(const std::string& name, const std::string& text, const std::string& shortText = std::string());
    int count() const { return static_cast<int>(entries_.size()); }
    void clear() { entries_.clear(); }

    // The three platform entries from device facts: the model identifier (short: "Desktop"), the system's
    // name and release from uname (short: its name alone) and the stand-in store ("Desktop Store", short
    // "Store"). An empty model falls back to "Desktop".
    void fillFromDevice(IDeviceInfo& device);

private:
    std::vector<PlatformTextEntry> entries_;
};

// The process-wide table, filled from the active device facts on first use.
PlatformTextTable& platformTextTable();

} // namespace ql
