#pragma once

#include <memory>

#include "core/String.h"

// A player's avatar on a display part: the avatar row's clip stretched into the part's placeholder
// (kPlace), the placeholder and the part's sample child (kSample) hidden. The view owns the clip's slot,
// a display child of the part; the part must outlive the view. Main thread only.

namespace ql {

class DataClipSlot;
class GameData;
class MovieClip;

// The slot of a player icon row's clip: a table-28 row names it in its own two columns (Clip,
// ClipExport), any other row in the row's clip file and export.
std::unique_ptr<DataClipSlot> playerIconSlot(const GameData* row);

class AvatarView {
public:
    static constexpr char kPlace[] = "avatar_place";
    static constexpr char kSample[] = "avatar_sample";

    // Nothing is shown for a null part or row, or a part without the placeholder.
    AvatarView(MovieClip* part, const GameData* avatarRow);
    ~AvatarView();
    AvatarView(const AvatarView&) = delete;
    AvatarView& operator=(const AvatarView&) = delete;

    const GameData* row() const { return row_; }
    // The slot of the avatar's clip (null when nothing is shown).
    DataClipSlot* slot() const { return slot_.get(); }

private:
    const GameData* row_ = nullptr;
    std::unique_ptr<DataClipSlot> slot_;
};

} // namespace ql
