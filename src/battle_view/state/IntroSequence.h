#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/Scene3DView.h"

// The alternative battle intro: one long clip of the battle layout (9.216666 s) played by time rather than by
// its own frame rate. Two companion clips follow its frames; a side clip runs its own course over the last
// six seconds (hidden in the very last one); two labelled frames call the swish and the fight sounds; the
// model holders of the clip carry 3-D views that fade with them. The sequence reports what the frame asks
// for (its sounds, its end) and the battle screen does it, the same way as for the timeline intro. The
// sequence does not own its clip: the screen keeps it as its intro clip. Main thread only.

namespace ql {

class ClipFile;
class HudEffectLayer;
class MovieClip;
class Table07Data;

class IntroSequence {
public:
    static constexpr float kLength = 9.216666f;
    // The side clip's course: it starts this long before the end, at the frame that time gives.
    static constexpr float kSideCourse = 5.983333f;
    static constexpr float kSideShowFrom = 6.0f;
    static constexpr float kSideHideBelow = 1.0f;
    // The first sound may start within this many frames after its label.
    static constexpr int32_t kFirstSoundWindow = 10;
    static constexpr const char* kExport = "battle_intro_sequence";
    static constexpr const char* kFirstSoundLabel = "swish";
    static constexpr const char* kSecondSoundLabel = "fight";
    static constexpr const char* kCompanionNames[2] = {"companion_back", "companion_front"};
    static constexpr const char* kSideClipName = "side_clip";
    static constexpr const char* kModelHolderNames[2] = {"model_holder_1", "model_holder_2"};
    static constexpr const char* kEffectAnchorName = "effect_anchor";
    static constexpr const char* kEffectRow = "intro_sequence_glow";

    // The sequence over `clip` (which the caller keeps and places): its companions, side clip and model
    // holders looked up by name (any of them may be missing), the side clip hidden; with an effect layer the
    // anchor's glow is played into it.
    IntroSequence(MovieClip& clip, HudEffectLayer* effects, float usableWidth, float usableHeight);
    ~IntroSequence();
    IntroSequence(const IntroSequence&) = delete;
    IntroSequence& operator=(const IntroSequence&) = delete;

    struct Step {
        int32_t frame = 0;
        bool lastFrame = false;   // the main clip reached its last frame: the intro is over
        bool firstSound = false;  // the swish plays this frame
        bool secondSound = false; // the fight call plays this frame
        bool frameMismatch = false;
    };
    // Advances by dt seconds (a negative or non-finite dt counts as 0) and lays the clips out for the time
    // left. Once the last frame has been reported the sequence stays done.
    Step update(float dt);

    // The main clip's frame for the time left r (clamped to the clip).
    static int32_t mainFrameFor(float remaining, int32_t frameCount);
    // The side clip's start frame for the time left r.
    static int32_t sideFrameFor(float remaining, int32_t frameCount);

    bool isDone() const { return done_; }
    float remaining() const { return remaining_; }
    MovieClip& clip() const { return clip_; }
    MovieClip* companion(int32_t i) const { return i == 0 || i == 1 ? companions_[i] : nullptr; }
    MovieClip* sideClip() const { return side_; }
    int32_t modelViewCount() const { return static_cast<int32_t>(views_.size()); }
    const Scene3DView* modelView(int32_t i) const;
    int32_t frameMismatches() const { return frameMismatches_; }
    int32_t sideStarts() const { return sideStarts_; }
    int32_t effectsStarted() const { return effectsStarted_; }
    // The id of the glow the sequence started on its effect layer (-1: none).
    int32_t effectId() const { return effectId_; }
    int32_t lastFrame() const { return lastFrame_; }

private:
    struct ModelView {
        MovieClip* holder = nullptr;
        std::unique_ptr<Scene3DView> view;
    };
    MovieClip& clip_;
    MovieClip* companions_[2] = {nullptr, nullptr};
    MovieClip* side_ = nullptr;
    std::vector<ModelView> views_;
    float usableWidth_, usableHeight_;
    float remaining_ = kLength;
    bool done_ = false;
    bool firstSoundPlayed_ = false, secondSoundPlayed_ = false;
    int32_t firstLabelFrame_ = -1, secondLabelFrame_ = -1;
    int32_t frameMismatches_ = 0, sideStarts_ = 0, effectsStarted_ = 0;
    int32_t effectId_ = -1;
    int32_t lastFrame_ = -1;
};

} // namespace ql
