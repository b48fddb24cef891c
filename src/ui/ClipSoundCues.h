#pragma once

#include <functional>
#include <vector>

// Sounds that animators attach to a clip's timeline: a frame label naming a sound row (data table 4) or
// a music row (data table 12) plays that sound or music when the clip's playback reaches the labelled
// frame. A label may carry a comment after a '#' ("hit#door slam" names the row "hit"). Each cue fires
// once: a clip that loops or rewinds does not play it again. Owners make one for each clip they play and
// run update() every frame. Main thread only.

namespace ql {

class GameData;
class MovieClip;

// What plays a cue's rows; installed by the game's sound side (nothing plays until then).
struct ClipCuePlayer {
    std::function<void(const GameData* soundRow)> playSound; // volume 1
    std::function<void(const GameData* musicRow)> playMusic;
};
void setClipCuePlayer(ClipCuePlayer player);

// The last sound row (table 4) of that name, or null.
const GameData* findSoundRowByName(const String& name);

class ClipSoundCues {
public:
    struct Cue {
        int frame = 0;
        const GameData* sound = nullptr;
        const GameData* music = nullptr;
        bool done = false;
    };

    // The cues of the clip's frame labels (the clip is not owned and must outlive the cues; null: none).
    explicit ClipSoundCues(const MovieClip* clip);
    ~ClipSoundCues();
    ClipSoundCues(const ClipSoundCues&) = delete;
    ClipSoundCues& operator=(const ClipSoundCues&) = delete;

    // Once per frame: while the clip plays and its current frame has reached the lowest cue left, that cue
    // is taken off and its rows play. At most one cue fires per call (several cues passed in one frame fire
    // on the following calls). True when a cue fired.
    bool update();

    // The cues left, lowest frame last.
    const std::vector<Cue>& cues() const { return cues_; }
    // How many cues have fired.
    int fired() const { return fired_; }

private:
    const MovieClip* clip_ = nullptr;
    std::vector<Cue> cues_;
    int fired_ = 0;
};

} // namespace ql
