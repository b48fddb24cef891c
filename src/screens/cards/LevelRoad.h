#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"

// The level road: a horizontal strip of tier cards, one per tier of a track of the home logic's value
// table (data table 39), with a separator under each card that shows the tier's points and, where the
// tier opens a new group or sub-group, the level it leads to. The road's screen supplies the view, the
// clip with the five markers (whose y, less the view's y, place the road's parts), the track and the cards.
// Main thread only.

namespace ql {

class DisplayObject;
class IndexedValueTable;
class MovieClip;
class ScrollView;
struct TierRow;

namespace level_road {
inline constexpr const char kClipFile[] = "builtin/level_road.qc";
inline constexpr const char kStartExport[] = "road_start";
inline constexpr const char kEndExport[] = "road_end";
// Separators: the first of a sub-group (wide and narrow screen), a new sub-group, a new group.
inline constexpr const char kSeparatorWide[] = "road_separator_wide";
inline constexpr const char kSeparator[] = "road_separator";
inline constexpr const char kSeparatorSubGroup[] = "road_separator_subgroup";
inline constexpr const char kSeparatorGroup[] = "road_separator_group";
inline constexpr const char kSeparatorText[] = "amount";
inline constexpr const char kSeparatorLevel[] = "level";
// The screen clip's markers (1: cards, 2: separators, 3: start, 4: end, 5: unused), the track shown
// under the road and its two bars.
inline constexpr const char* kMarkers[5] = {"road_marker_1", "road_marker_2", "road_marker_3", "road_marker_4",
                                            "road_marker_5"};
inline constexpr const char kTrack[] = "road_track";
inline constexpr const char kBar[] = "road_bar";
inline constexpr const char kBarBack[] = "road_bar_back";
inline constexpr const char kEmptyKey[] = "TID_LEVEL_ROAD_EMPTY";
inline constexpr const char kEmptyText[] = "Nothing on this road yet";
inline constexpr int kWideMode = 10;
inline constexpr float kWideStart = 250.0f;
inline constexpr float kFirstGap = 60.0f;
inline constexpr float kStartOverlap = 0.33f;
inline constexpr float kBarExtra = 10.0f;
inline constexpr float kRightMargin = 500.0f;
inline constexpr float kBottomMargin = 100.0f;
// The value track whose level a separator shows.
inline constexpr int32_t kLevelTrackKind = 6;
} // namespace level_road

struct LevelRoadOwner {
    ScrollView* view = nullptr;
    MovieClip* clip = nullptr; // the markers, the track and the bars
    int32_t kind = 0;          // the track of the value table
    int32_t id = 0;
    int mode = 0;
    const IndexedValueTable* values = nullptr;
    std::function<void()> prepareKeys;
    std::function<std::unique_ptr<DisplayObject>(const TierRow& tier)> createCard;
    std::function<bool(const TierRow& tier)> isCurrent;

    // What the road built (owned), the first current card and where the cards start and end.
    std::vector<std::unique_ptr<DisplayObject>> cards;
    std::vector<std::unique_ptr<MovieClip>> separators;
    std::unique_ptr<MovieClip> startClip;
    std::unique_ptr<MovieClip> endClip;
    DisplayObject* currentCard = nullptr;
    float startX = 0.0f;
    float endX = 0.0f;
};

// The separator export for a tier after `previous` (null: the first).
const char* levelRoadSeparatorExport(const TierRow* previous, const TierRow& tier, int mode);
// The road's parts taken out of the view and deleted (cards, separators, start and end clips); anything
// else in the view stays.
void clearLevelRoad(LevelRoadOwner& owner);
// The road again for the owner's track; with no tiers a centred floating text says so.
void buildLevelRoad(LevelRoadOwner& owner);

} // namespace ql
