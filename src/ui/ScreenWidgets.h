#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/String.h"

// Small builders of the screens' widgets: the countdown shown in a bubble and the announcement clip.

namespace ql {

class MovieClip;
class TransientPopup;

namespace countdown_bubble {
inline constexpr const char kExport[] = "countdown_bubble";
inline constexpr const char kField[] = "countdown_text";
inline constexpr const char kKey[] = "bubble.countdown";
inline constexpr const char kText[] = "%1 more to go";
inline constexpr const char kToken[] = "%1";
} // namespace countdown_bubble

namespace announcement {
inline constexpr const char kExport[] = "announcement";
inline constexpr const char kTopField[] = "top_text";
inline constexpr const char kBottomField[] = "bottom_text";
inline constexpr const char kSound[] = "announce";
inline constexpr uint8_t kTopAlignFlags = 0x22;
inline constexpr int kBottomAlignCode = 2;
} // namespace announcement

// The countdown clip in the bubble: its text names how many are still missing from `current` to `target`
// (grouped digits); a text wider than its box widens the box to it, the field moving left by half the new
// width so that it stays centred. The clip is owned by the bubble and placed by its bounds at the top of
// the bubble's list. Null when the clip could not be made.
MovieClip* showCountdownBubble(TransientPopup& bubble, int target, int current);

// The announcement of a clip file: its announcement export, played once over all its frames, the
// announcement sound played (at normal speed), and its two texts (when present) emptied and centred at
// the top and the bottom of the usable screen. Null when the file has no such export.
std::unique_ptr<MovieClip> showAnnouncement(const String& fileName, const std::function<void(const String&)>& playSound);

} // namespace ql
