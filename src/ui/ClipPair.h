#pragma once

#include <memory>

#include "ui/MovieClip.h"

// A data row's clip shown inside a button's clip: the row's clip (its clip file and export columns) is made
// and put where the button clip's placeholder child ("icon") stands, at its place and scale, and the
// placeholder is hidden while the pair shows the row's clip. With `animate`, update runs the row's clip
// through its frames in a loop (the pair drives the frames itself, so a screen that is not drawn still
// shows the frame of its time). clear() takes the clip out of the button's clip, deletes it and shows the
// placeholder again; the destructor clears.
//
// A row without a clip file or export, an export the file lacks, or a button clip without the placeholder
// shows nothing of the row: the button keeps what its clip shows. The button clip must outlive the pair
// (or the pair be cleared first).

namespace ql {

class GameData;

class ClipPair {
public:
    static constexpr const char* kPlaceholderName = "icon";

    ClipPair(const GameData* row, MovieClip* target, bool animate);
    ~ClipPair();
    ClipPair(const ClipPair&) = delete;
    ClipPair& operator=(const ClipPair&) = delete;

    void clear();
    // Advances the row's clip by dt seconds (dt <= 0 or not animated: nothing).
    void update(float dt);

    const GameData* row() const { return row_; }
    MovieClip* target() const { return target_; }
    // The row's clip while shown, else null.
    MovieClip* content() const { return content_.get(); }
    float time() const { return time_; }

private:
    const GameData* row_ = nullptr;
    MovieClip* target_ = nullptr;
    DisplayObject* placeholder_ = nullptr;
    std::unique_ptr<MovieClip> content_;
    bool animate_ = false;
    float time_ = 0.0f;
};

} // namespace ql
