#pragma once

#include <cstdint>

#include "core/String.h"

// Small checks that the application core and the start-up screens run while the data tables may not be
// loaded yet, and the device capability check.
// Main thread only.

namespace ql {

// Whether the optional feature of the stored language is on: its setting (the settings file before the
// tables exist, table 9 afterwards) must not be false, the game instance must have started, and the
// stored language must be the feature's language.
bool isStoredLanguageFeatureEnabled();

// Whether the resource registry holds the path; when it does not, on-demand loading is on and the file
// exists, it is registered and loaded now first.
bool ensureResourceRegistered(const String& path);
void setOnDemandResourceLoading(bool on);
bool isOnDemandResourceLoading();

// The keychain marker of the device check: removed (when present) at the end of runDeviceCheck.
void deleteDeviceCheckMarker();

// The developer options as the start-up reset sees them.
class IDebugOptions {
public:
    virtual ~IDebugOptions() = default;
    virtual bool isEnabled() const = 0;
    // Clears their state values and their list.
    virtual void reset() = 0;
    // The developer title screen found the cache marker C at its start.
    virtual void markStartMarkerSeen() {}
};
// When the options are enabled and the keychain asks for it (language_texts::kDebugResetKey holds
// kDebugResetValue), the options are reset. Null options: nothing.
void resetDebugOptionsIfRequested(IDebugOptions* options);

// The fresh-start flag of the developer title screen. The game instance's start, with the developer options
// enabled, runs noteDeveloperFreshStart: the flag is set when the keychain entry language_texts::
// kFreshStartKey is absent; a present entry is deleted and the flag cleared.
void noteDeveloperFreshStart();
bool isFreshStartFlagSet();
void setFreshStartFlag(bool set);
// The developer title screen's first start: while the first-start flag is unset, keychain flag B is written
// when cache marker A exists or serverEntryFlag holds; then the first-start flag is written.
void recordDeveloperFirstStart(bool serverEntryFlag);
// The developer title screen's start flag. Without cache marker C: the fresh-start flag is cleared, true.
// With it: the options hear markStartMarkerSeen; a set fresh-start flag is cleared, the options are reset
// when the keychain asks for it (resetDebugOptionsIfRequested), and the answer is false; else true.
bool resolveDeveloperStartFlag(IDebugOptions* options);

// The game instance's start marker (set by the application core when the game instance starts).
void markGameInstanceStarted(bool started);
bool hasGameInstanceStarted();

// What the start-up device check found.
struct DeviceCheckOwner {
    static constexpr int kLow = 0;        // the device or its memory is below what the game needs
    static constexpr int kCapable = 2;
    static constexpr int kUndecided = 3;
    static constexpr int kUnknown = -1;   // not checked (memory: the size is not known)

    bool done = false;
    int deviceResult = kUnknown;
    int memoryResult = kUnknown;
};

// The device check, unless owner.done: reads the device patterns, the renderer patterns and the memory
// threshold from a private copy of table 9's data file; the device model (then the renderer name) must
// match a pattern (ECMAScript regular expression, whole text) to count as low, and memory below the
// threshold counts as low. Sets lowCapabilityDevice when either result is low, removes the device-check
// marker and sets owner.done. Needs the settings row classes (registerLanguageAndSettingsClasses).
void runDeviceCheck(DeviceCheckOwner& owner);
bool isLowCapabilityDevice();
void setLowCapabilityDevice(bool low);

// Whether text matches the pattern as a whole; an invalid pattern matches nothing.
bool matchesWholeText(const String& pattern, const String& text);

} // namespace ql
