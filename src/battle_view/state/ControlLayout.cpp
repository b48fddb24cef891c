/*
 * Sizes the on-screen controls, moves them during layout editing and turns the layout into text
 * entries and back. Coordinates and scales are stored as whole hundredths, and the formatters and
 * parsers share that unit and the seven-digit limit, so what one side writes the other accepts.
 * Entry numbers join the pieces: slot i has its position at 2 + i and its scale at 8 + i, which
 * makes the ControlSlot values part of the stored format. Placing a control changes the state in
 * memory; nothing reaches the store until one of the write functions is called.
 */
#include "battle_view/state/ControlLayout.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "data/KeychainFlags.h"

namespace ql {

// All four scales come from p, and c * p is 2.1 on every screen. Height 1080 with dpi class 216
// gives p = 6: 0.35 for the controls, 0.525 for the emote toggle, 0.455 as the maximum and 0.28 as
// the minimum.
ControlSizes computeControlSizes(uint32_t screenHeight, uint32_t dpiClass) {
    ControlSizes sizes;
    // A dpi class of 0 would divide by zero: such a screen is taken as one of the densest class.
    const float q = dpiClass == 0 ? 1.0f : static_cast<float>(dpiClass);
    const float p = static_cast<float>(screenHeight) / q + 1.0f;
    const float c = 2.1f / p;
    sizes.controlScale = c;
    // Between p = 4 and p = 6 the term 0.25 * p * c is a constant 0.525, so the toggle keeps its
    // size while c shrinks; past 6 the cap of 1.5 * c takes over.
    sizes.emoteToggleScale = p <= 4.0f ? c : std::max(c, std::min(1.5f * c, 0.25f * p * c));
    // As c * p is constant, the second terms here and below are fixed floors, 0.455 and 0.28,
    // which take effect once p passes 6.
    sizes.maxControlScale = std::max(1.3f * c, 1.3f * c * p / 6.0f);
    sizes.minControlScale = std::max(0.8f * c, 0.8f * c * p / 6.0f);
    return sizes;
}

SavedLayoutStore SavedLayoutStore::keychain() {
    SavedLayoutStore store;
    store.has = [](const String& name) { return keychainEntryExists(name); };
    store.read = [](const String& name) { return readKeychainEntry(name); };
    store.write = [](const String& name, const String& value) { return writeKeychainEntry(name, value); };
    store.remove = [](const String& name) { return deleteKeychainEntry(name); };
    return store;
}

namespace {

// Seven digits stay below ten million, so the accumulation in the parser cannot overflow an
// int32_t.
constexpr size_t kControlLayoutMaxDigits = 7;

// A decimal int filling [begin, end) exactly: an optional '-' and 1 to 7 digits.
std::optional<int32_t> controlLayoutParseInt(const std::string& text, size_t begin, size_t end) {
    bool negative = false;
    if (begin < end && text[begin] == '-') {
        negative = true;
        ++begin;
    }
    // A lone "-" ends up here as an empty range and is refused, like an empty text.
    if (begin >= end || end - begin > kControlLayoutMaxDigits) {
        return std::nullopt;
    }
    int32_t value = 0;
    for (size_t i = begin; i < end; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

const char* const kControlLayoutMirroredText = "mirrored";
const char* const kControlLayoutPlainText = "plain";

} // namespace

std::optional<SavedPoint> parseSavedPoint(const String& text) {
    // Built with the explicit length, so a zero byte inside the entry is kept and then refused as
    // a non-digit instead of ending the text early.
    const std::string s(text.c_str(), static_cast<size_t>(text.length()));
    // The split is at the first colon; a second one falls into the y part and fails its digit
    // check. "1250:-300" reads as (12.5, -3.0).
    const size_t colon = s.find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    const std::optional<int32_t> x = controlLayoutParseInt(s, 0, colon);
    const std::optional<int32_t> y = controlLayoutParseInt(s, colon + 1, s.size());
    if (!x || !y) {
        return std::nullopt;
    }
    return SavedPoint{static_cast<float>(*x) / 100.0f, static_cast<float>(*y) / 100.0f};
}

std::optional<float> parseSavedScale(const String& text) {
    const std::string s(text.c_str(), static_cast<size_t>(text.length()));
    const std::optional<int32_t> value = controlLayoutParseInt(s, 0, s.size());
    if (!value) {
        return std::nullopt;
    }
    return 0.01f * static_cast<float>(*value);
}

namespace {

// Rounds to the nearest hundredth, 0.85 becoming 85. An infinity is clamped to the seven-digit
// limit, while a NaN passes through the clamp and is stored as 0.
int32_t controlLayoutHundredths(float value) {
    // Kept within what the reader takes back (seven digits).
    const float clamped = std::clamp(value * 100.0f, -9999999.0f, 9999999.0f);
    return static_cast<int32_t>(std::lround(std::isfinite(clamped) ? clamped : 0.0f));
}

} // namespace

String formatSavedPoint(float x, float y) {
    return String::format("%d:%d", controlLayoutHundredths(x), controlLayoutHundredths(y));
}

String formatSavedScale(float scale) { return String::valueOf(controlLayoutHundredths(scale)); }

const String& savedLayoutEntryName(int32_t index) {
    // The order must match the index arithmetic of the reader and the writer, and within each
    // group of five the order of ControlSlot. Changing a name or its place makes layouts already
    // saved unreadable under it.
    static const String names[kSavedLayoutEntryCount] = {
        "controls.screen",      "controls.device",      "controls.move.at",   "controls.attack.at",
        "controls.super.at",    "controls.gadget.at",   "controls.emote.at",  "controls.mirrored",
        "controls.move.scale",  "controls.attack.scale", "controls.super.scale", "controls.gadget.scale",
        "controls.emote.scale"};
    static const String none;
    return index >= 0 && index < kSavedLayoutEntryCount ? names[index] : none;
}

SavedControlLayout readSavedLayout(const SavedLayoutStore& store) {
    SavedControlLayout saved;
    if (!store.has || !store.read) {
        return saved;
    }
    // Asks for existence first, so an absent entry stays distinct from one whose text is empty.
    auto entry = [&](int32_t index) -> std::optional<String> {
        const String& name = savedLayoutEntryName(index);
        if (!store.has(name)) {
            return std::nullopt;
        }
        return store.read(name);
    };
    if (std::optional<String> size = entry(0)) {
        saved.screenSize = parseSavedPoint(*size);
    }
    if (std::optional<String> device = entry(1)) {
        saved.deviceIdentity = *device;
    }
    for (int32_t i = 0; i < kControlSlotCount; ++i) {
        if (std::optional<String> at = entry(2 + i)) {
            saved.positions[i] = parseSavedPoint(*at);
        }
        if (std::optional<String> scale = entry(8 + i)) {
            // A malformed scale gets the same -1 as an absent one, so a caller has a single value
            // to test for.
            saved.scales[i] = parseSavedScale(*scale).value_or(-1.0f);
        }
    }
    if (std::optional<String> mirrored = entry(7)) {
        // The comparison is exact: any text other than "mirrored" reads as a plain layout.
        saved.mirrored = *mirrored == String(kControlLayoutMirroredText);
    }
    return saved;
}

bool writeSavedPoint(const SavedLayoutStore& store, const String& name, float x, float y) {
    // An empty std::function throws when called, so a store without a writer is reported as a
    // refusal instead.
    return store.write && store.write(name, formatSavedPoint(x, y));
}

bool writeSavedScale(const SavedLayoutStore& store, const String& name, float scale) {
    return store.write && store.write(name, formatSavedScale(scale));
}

bool writeSavedLayout(const SavedLayoutStore& store, const ControlLayoutState& layout, float usableWidth,
                      float usableHeight, const String& deviceIdentity) {
    if (!store.write) {
        return false;
    }
    // One entry at a time: the positions (move, attack, emote toggle, super, gadget), the sides, the
    // screen, the device and the scales (super, move, attack, gadget, emote toggle). A refused entry does
    // not stop the others.
    bool ok = true;
    for (ControlSlot slot : {ControlSlot::kMove, ControlSlot::kAttack, ControlSlot::kEmote, ControlSlot::kSuper,
                             ControlSlot::kGadget}) {
        const ControlPlacement& p = layout.at(slot);
        // The write stands to the left of "&& ok" on purpose: the other way round, the first
        // refusal would short-circuit all the writes after it.
        ok = writeSavedPoint(store, savedLayoutEntryName(2 + static_cast<int32_t>(slot)), p.x, p.y) && ok;
    }
    ok = store.write(savedLayoutEntryName(7),
                     String(layout.mirrored ? kControlLayoutMirroredText : kControlLayoutPlainText)) && ok;
    ok = writeSavedPoint(store, savedLayoutEntryName(0), usableWidth, usableHeight) && ok;
    ok = store.write(savedLayoutEntryName(1), deviceIdentity) && ok;
    for (ControlSlot slot : {ControlSlot::kSuper, ControlSlot::kMove, ControlSlot::kAttack, ControlSlot::kGadget,
                             ControlSlot::kEmote}) {
        ok = writeSavedScale(store, savedLayoutEntryName(8 + static_cast<int32_t>(slot)), layout.at(slot).scale) && ok;
    }
    return ok;
}

const String& currentDeviceIdentity() {
    // The lambda runs on the first call; later calls return the same string, so the reference
    // stays valid while the program runs.
    static const String identity = [] {
        utsname name{};
        if (uname(&name) != 0) {
            return String("unknown");
        }
        return String::format("%s/%s", name.sysname, name.machine);
    }();
    return identity;
}

float controlBaseScale(ControlSlot slot) {
    return slot == ControlSlot::kGadget ? 1.5f : slot == ControlSlot::kEmote ? 1.3f : 1.0f;
}

// Works in three steps: clamp the asked point into the control's half, test it against the other
// controls, then store it or keep the old place. On a stage 800 wide, a stick of size 100 has c =
// 50, so the move stick's centre may range from 50 to 350 and the attack stick's from 450 to 750.
ControlMove placeControl(ControlLayoutState& layout, ControlSlot slot, float x, float y, const ControlStage& stage) {
    constexpr float kRefusedAlpha = 0.33f;
    const auto index = static_cast<int32_t>(slot);
    // A slot value outside the enum leaves the layout untouched and returns the default outcome,
    // with the percent at -1.
    if (index < 0 || index >= kControlSlotCount) {
        return {};
    }
    ControlPlacement& place = layout.slots[index];
    ControlMove move;
    // The percent is reported on a change of control only, and lastPlaced changes even if the move
    // is then refused.
    if (layout.lastPlaced != index) {
        layout.lastPlaced = index;
        // The layout keeps the shown scale over the base scale: the percent is that, truncated.
        move.sizePercent = static_cast<int32_t>(std::floor(static_cast<double>(place.scale) * 100.0 + 1e-4));
    }
    move.markerAlpha = place.alpha;
    move.markerScale = controlBaseScale(slot) * place.scale;
    const float c = stage.placeSize[index] * 0.5f;
    const float half = stage.width * 0.5f;
    // True for the move stick in a plain layout and for the others in a mirrored one.
    const bool leftHalf = (slot == ControlSlot::kMove) != layout.mirrored;
    const float minX = leftHalf ? c : half + c;
    const float maxX = leftHalf ? half - c : stage.width - c;
    // Far limit first, then the near one: a control wider than its half ends on the near limit.
    float px = std::max(std::min(x, maxX), minX);
    float py = std::max(std::min(y, stage.height - c), c);
    // A NaN coordinate comes through min and max unchanged; the control's present place is then
    // used for both axes.
    if (!std::isfinite(px) || !std::isfinite(py)) {
        px = place.x;
        py = place.y;
    }
    for (int32_t other = 0; other < kControlSlotCount; ++other) {
        // The move stick is skipped as an obstacle, but when it is the one being moved it is still
        // tested against the others.
        if (other == index || other == static_cast<int32_t>(ControlSlot::kMove)) {
            continue;
        }
        const ControlPlacement& there = layout.slots[other];
        const float d = std::hypot(px - there.x, py - there.y);
        // The moved control counts with its placing size, the other with its clear size. With c =
        // 50 and a clear size of 120, a distance under 110 is refused and exactly 110 is accepted.
        if (d < c + stage.clearSize[other] * 0.5f) {
            move.refused = true;
            break;
        }
    }
    if (!move.refused) {
        place.x = px;
        place.y = py;
    }
    // Read back from the layout, so a refused move reports the old position, while the markers
    // below get the asked point without clamping.
    move.x = place.x;
    move.y = place.y;
    move.markerX = x;
    move.markerY = y;
    move.alpha = move.refused ? kRefusedAlpha : 1.0f;
    return move;
}

} // namespace ql
