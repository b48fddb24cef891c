#pragma once

#include <cstdint>
#include <memory>

#include "core/String.h"

// Reward clips: the clip of an export of the game's main clip file (the reward views' clips, the arena
// minimap's symbols). Main thread only.

namespace ql {

class MovieClip;

// With a parent, the clip takes the place of the parent's placeholder child of that number (its position
// and its index; the placeholder is hidden); the caller keeps the clip, the parent lists it as a child.
// When the clip has the frame sub-clip and 0 <= frame < its frame count, that sub-clip shows the frame.
// Null when the file is not loaded or has no such export.
inline constexpr const char kRewardClipFile[] = "ui/main.qc";
inline constexpr const char kRewardPlaceholderFormat[] = "reward_slot_%d";
inline constexpr const char kRewardFrameClipName[] = "frame";
std::unique_ptr<MovieClip> createClipFromExport(MovieClip* parent, int32_t placeholder, const String& exportName,
                                                int32_t frame);

} // namespace ql
