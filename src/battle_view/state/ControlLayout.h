#pragma once

#include <cstdint>

#include <functional>
#include <optional>

#include "core/String.h"

// The on-screen controls' sizes, their layout (five positions and five {scale, alpha} records: the move
// stick, the attack stick, the super stick, the gadget button and the emote toggle) and the layout the
// player saved after editing it in a training battle. The saved layout is thirteen text entries of the
// secure settings store; they are outside bytes and are read strictly: an entry that is not exactly what
// the writer writes counts as absent, so that control falls back to its default. Main thread only.

namespace ql {

enum class ControlSlot : int32_t { kMove = 0, kAttack = 1, kSuper = 2, kGadget = 3, kEmote = 4 };
constexpr int32_t kControlSlotCount = 5;

// The control sizes of a device (screen height h and dpi class q, p = h / q + 1).
struct ControlSizes {
    static constexpr float kControlSize = 271.6f; // a stick's width and height at scale 1, layout units
    float controlScale = 1.0f;
    float emoteToggleScale = 1.0f;
    float maxControlScale = 1.3f;
    float minControlScale = 0.8f;
    // A stick's radius at the scale.
    static float radius(float scale) { return kControlSize * scale * 0.5f; }
};
ControlSizes computeControlSizes(uint32_t screenHeight, uint32_t dpiClass);

struct ControlPlacement {
    float x = 0.0f, y = 0.0f;
    float scale = 1.0f, alpha = 1.0f;
};

// The layout of the five controls, indexed by ControlSlot.
struct ControlLayoutState {
    ControlPlacement slots[kControlSlotCount];
    bool mirrored = false;
    ControlPlacement& at(ControlSlot slot) { return slots[static_cast<int32_t>(slot)]; }
    const ControlPlacement& at(ControlSlot slot) const { return slots[static_cast<int32_t>(slot)]; }
};

// The store the saved layout lives in (the keychain-backed settings by default; tests give their own).
struct SavedLayoutStore {
    std::function<bool(const String& name)> has;
    std::function<String(const String& name)> read;
    std::function<bool(const String& name, const String& value)> write;
    // The program's secure settings store.
    static SavedLayoutStore keychain();
};

struct SavedPoint {
    float x = 0.0f, y = 0.0f;
};

// One entry's text, read strictly: optional '-', 1 to 7 decimal digits, and for a point a ':' and a second
// such int, nothing else (no blanks, signs '+', second ':' or trailing bytes). Values are hundredths.
std::optional<SavedPoint> parseSavedPoint(const String& text);
std::optional<float> parseSavedScale(const String& text);
// The texts the writer stores (and the reader accepts).
String formatSavedPoint(float x, float y);
String formatSavedScale(float scale);

// The saved layout's entries: a screen size, the device identity, five positions, the mirrored flag and
// five scales.
struct SavedControlLayout {
    std::optional<SavedPoint> screenSize;
    String deviceIdentity;
    std::optional<SavedPoint> positions[kControlSlotCount];
    bool mirrored = false;
    float scales[kControlSlotCount] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f}; // -1: absent or malformed
};

// The entries' names in the store.
const String& savedLayoutEntryName(int32_t index); // 0 size, 1 device, 2..6 positions, 7 mirrored, 8..12 scales
constexpr int32_t kSavedLayoutEntryCount = 13;

// Reads every entry (an absent store reads as nothing saved).
SavedControlLayout readSavedLayout(const SavedLayoutStore& store);
// Writes the thirteen entries; false when the store refused one.
bool writeSavedLayout(const SavedLayoutStore& store, const ControlLayoutState& layout, float usableWidth,
                      float usableHeight, const String& deviceIdentity);

// The identity of this device a layout is saved with (read once and kept).
const String& currentDeviceIdentity();

} // namespace ql
