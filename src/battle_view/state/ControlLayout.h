#pragma once

#include <cstdint>

#include <atomic>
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

// A flag kept in one byte whose every write is a sequentially consistent atomic store (and every read an
// atomic load); copying it copies the value.
class AtomicByteFlag {
public:
    AtomicByteFlag(bool value = false) : byte_(value ? 1 : 0) {}
    AtomicByteFlag(const AtomicByteFlag& other) : byte_(other.byte_.load()) {}
    AtomicByteFlag& operator=(const AtomicByteFlag& other) {
        byte_.store(other.byte_.load());
        return *this;
    }
    AtomicByteFlag& operator=(bool value) {
        byte_.store(value ? 1 : 0);
        return *this;
    }
    operator bool() const { return byte_.load() != 0; }

private:
    std::atomic<uint8_t> byte_;
};
static_assert(sizeof(AtomicByteFlag) == 1);

// The layout of the five controls, indexed by ControlSlot.
struct ControlLayoutState {
    ControlPlacement slots[kControlSlotCount];
    AtomicByteFlag mirrored = false; // the layout's mirrored flag (layoutMirrored)
    ControlPlacement& at(ControlSlot slot) { return slots[static_cast<int32_t>(slot)]; }
    const ControlPlacement& at(ControlSlot slot) const { return slots[static_cast<int32_t>(slot)]; }
    // The control the last layout move placed (-1 none yet).
    int32_t lastPlaced = -1;
};

// What a layout move needs of the screen: the stage in points and, per control, the size it is placed by
// (a stick's base width; the gadget button's and the emote toggle's own width) and the size the others keep
// clear of (a stick's base width; the touch area of the gadget button and of the emote toggle).
struct ControlStage {
    float width = 0.0f, height = 0.0f;
    float placeSize[kControlSlotCount] = {};
    float clearSize[kControlSlotCount] = {};
};

// The outcome of a layout move: where the control and its companion stand, whether the move was refused
// (the control stays and shows at 0.33 alpha, its ghost markers at the asked point), the markers' look and
// the size indicator's percent (-1: the same control as the last move, the indicator keeps its value).
struct ControlMove {
    float x = 0.0f, y = 0.0f;
    bool refused = false;
    float markerX = 0.0f, markerY = 0.0f;
    float markerScale = 1.0f, markerAlpha = 1.0f;
    float alpha = 1.0f;
    int32_t sizePercent = -1;
};

// The base scale a control is shown at over its layout scale: 1.5 the gadget button, 1.3 the emote toggle,
// 1 the sticks.
float controlBaseScale(ControlSlot slot);

// Moves a control in layout editing towards (x, y). The move stick lives in the left half of the stage and
// the others in the right half (swapped when the layout is mirrored), each at least half its size from the
// edges; the point is clamped against the far limit first, then the near one. A point closer to another
// control than the two half sizes (the move stick is not in the way of others) is refused and the control
// stays. The layout keeps the new position.
ControlMove placeControl(ControlLayoutState& layout, ControlSlot slot, float x, float y, const ControlStage& stage);

// The store the saved layout lives in (the keychain-backed settings by default; tests give their own).
struct SavedLayoutStore {
    std::function<bool(const String& name)> has;
    std::function<String(const String& name)> read;
    std::function<bool(const String& name, const String& value)> write;
    std::function<bool(const String& name)> remove;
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
// One position (or the screen size) and one scale written under their entry names; false when refused.
bool writeSavedPoint(const SavedLayoutStore& store, const String& name, float x, float y);
bool writeSavedScale(const SavedLayoutStore& store, const String& name, float scale);
// Writes the thirteen entries; false when the store refused one.
bool writeSavedLayout(const SavedLayoutStore& store, const ControlLayoutState& layout, float usableWidth,
                      float usableHeight, const String& deviceIdentity);

// The identity of this device a layout is saved with (read once and kept).
const String& currentDeviceIdentity();

} // namespace ql
