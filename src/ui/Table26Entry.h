#pragma once

#include <array>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/DisplayObject.h"

// The entry made for a row of data table 26 (a stage of a staged sequence): its three durations in
// seconds, its kind (one of two kind texts), seven ints, its style (one of six style texts), five more
// ints, its clip (with its label localized) and an optional second clip, five texts, a list of names and
// three ints and five flags. A kind or style text outside its set is reported and reads 0.
//
// Table26EntryList holds one entry per row of the table, in row order, and joins neighbours: two
// consecutive entries whose counts are positive and whose keys are equal are joined (the first below,
// the second above).

namespace ql {

class MovieClip;
class Table26Data;

namespace table26_entry {
inline constexpr const char* kKindTexts[2] = {"first", "second"};
// The style texts and the styles they give.
inline constexpr const char* kStyleTexts[6] = {"plain", "banner", "framed", "glow", "stripe", "fade"};
inline constexpr int kStyleValues[6] = {0, 1, 2, 5, 3, 4};
inline constexpr const char kLabelField[] = "label";
inline constexpr const char kLabelKey[] = "stage.entry.title";
// A second clip export of this name means "none"; of the special name, the file's marker export, moved
// by (400, -1000) through the last two of the seven ints.
inline constexpr const char kExcludedExport[] = "none";
inline constexpr const char kSpecialExport[] = "default";
inline constexpr const char kMarkerExport[] = "stage_marker";
inline constexpr int kMarkerShiftX = 400;
inline constexpr int kMarkerShiftY = -1000;
inline constexpr const char kListSeparator[] = ";";
} // namespace table26_entry

struct Table26Entry {
    explicit Table26Entry(const Table26Data& row);
    ~Table26Entry();

    const Table26Data* row = nullptr;
    std::array<float, 3> durations{}; // seconds
    int kind = 0;                     // 0 or 1
    std::array<int32_t, 7> ints{};
    int style = 0;                    // 0 to 5
    std::array<int32_t, 5> moreInts{};
    std::unique_ptr<MovieClip> clip;
    std::unique_ptr<MovieClip> secondClip;
    std::array<String, 5> texts;
    std::vector<String> names;
    std::array<int32_t, 3> counts{};
    std::array<bool, 5> flags{};
    bool joinedBelow = false;
    bool joinedAbove = false;

    // The count and key that join neighbours: the first of the three ints and the first text.
    int32_t count() const { return counts[0]; }
    const String& key() const { return texts[0]; }
};

class Table26EntryList : public Sprite {
public:
    // One entry per row of table 26 (none without the table).
    Table26EntryList();
    ~Table26EntryList() override;
    int entryCount() const { return static_cast<int>(entries_.size()); }
    const Table26Entry& entry(int i) const { return *entries_[static_cast<size_t>(i)]; }
    // The joined pairs.
    int joinedCount() const;

private:
    std::vector<std::unique_ptr<Table26Entry>> entries_;
};

} // namespace ql
