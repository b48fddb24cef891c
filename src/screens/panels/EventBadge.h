#pragma once

#include <cstdint>
#include <memory>

#include "ui/ClipSlot.h"

namespace ql {

class MovieClip;

// The placeholder child an event badge stands over, and how the badge fits its box (the smaller ratio).
inline constexpr const char kEventBadgePlaceholder[] = "event_badge";
inline constexpr int kEventBadgeFitInside = 4;

// The illustration of the event row `eventRowId` (a GlobalId; the row's clip file and export) placed over
// the parent's placeholder child and fitted by `fitMode`. Null for an id of no row, a row without a clip,
// or a parent without the placeholder. The caller owns the badge; it leaves the parent when deleted.
std::unique_ptr<ClipSlot> createEventBadge(MovieClip* placeholderParent, int32_t eventRowId, int fitMode);

} // namespace ql
