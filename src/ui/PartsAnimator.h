#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/String.h"

// The three parts of a clip row's picture, each shown in a named slot of a host clip and played from
// its show animation: part i is the export "<export><kPartSuffixes[i]>" of the row's clip file, put into
// the host's child clip kSlotNames[i]. A part whose export or slot is missing is left out; a row none of
// whose parts can be shown is reported. With `shownAtOnce` the parts stop at their last frame instead of
// playing. The animator owns the parts and takes them out of their slots when reset or destroyed.
//
// play changes the state of the whole group (see Mode): at once, or through a running animation that
// the owner steps with update every frame. Missing parts are skipped; nothing is reported. Main thread
// only.

namespace ql {

class ActionSequence;
class ActionSet;
class ClipFile;
class DisplayObject;
class GameData;
class MovieClip;
class Table52Data;

// How a parts group queues its row's sound: the sound row and the row's value for it. Installed by the
// game's sound side (nothing plays until then).
using PartsSoundQueue = std::function<void(const GameData* soundRow, int32_t value)>;
void setPartsSoundQueue(PartsSoundQueue queue);

class PartsAnimator {
public:
    static constexpr int kPartCount = 3;
    static constexpr const char* kSlotNames[kPartCount] = {"part_back", "part_main", "part_front"};
    static constexpr const char* kPartSuffixes[kPartCount] = {"_back", "", "_front"};
    static constexpr const char* kShowLabel = "show";
    // The frame a part rests on in the shown state (its last frame without the label, or when the label
    // is on frame 0).
    static constexpr const char* kShownLabel = "shown";

    enum Mode : int32_t {
        kShownAtOnce = 0, // each part stops on its shown frame
        kAnimatedShow = 1, // each part plays its whole clip once
        kPlayedDirectly = 2, // each part and its child clips play once, without actions (with a delay: as 1)
        kAnimatedHide = 3, // each part shrinks to half its size and fades out
    };
    // The hide: scale 1 to 0.5 and a fade, both over this long.
    static constexpr float kHideSeconds = 0.15f;
    static constexpr float kHideScale = 0.5f;

    PartsAnimator() = default;
    PartsAnimator(const ClipFile* file, const String& exportName, MovieClip* host, bool shownAtOnce);
    // The row's clip file (loaded in the clip-file registry) and export.
    PartsAnimator(const Table52Data* row, MovieClip* host, bool shownAtOnce);
    // A group of given parts (not owned; any may be null) under `root`, with the row whose sound it plays.
    PartsAnimator(DisplayObject* root, std::array<MovieClip*, kPartCount> parts, const Table52Data* row);
    ~PartsAnimator();
    PartsAnimator(const PartsAnimator&) = delete;
    PartsAnimator& operator=(const PartsAnimator&) = delete;

    // Same as the constructors, after a reset.
    static std::unique_ptr<PartsAnimator> construct(const Table52Data* row, MovieClip* host, bool shownAtOnce);
    // Takes the parts out of their slots and deletes them; forgets the host and the row. Harmless when
    // already empty.
    PartsAnimator& reset();

    // Stores the mode; with a delay above 0, or in modes 1 and 3, the running animation is replaced (the
    // old one deleted unfinished) by a new one: the delay (when above 0), then the parts' actions side by
    // side. Each part is then prepared (animatePart). With `withSound` the row's sound is queued.
    void play(int32_t mode, bool withSound, float delaySeconds);
    // One part: back to scale 1 and its first frame, then as the mode asks; its actions go into `set`
    // (when given) as one sequence per part. Nothing for a null part.
    static void animatePart(MovieClip* part, int32_t mode, ActionSet* set);
    // Steps the running animation; it is deleted once it has finished.
    void update(float dt);

    int32_t mode() const { return mode_; }
    const ActionSequence* runningAnimation() const { return running_.get(); }

    DisplayObject* root() const { return root_; }
    MovieClip* host() const { return host_; }
    const Table52Data* row() const { return row_; }
    MovieClip* part(int index) const;
    int partCount() const;

private:
    void build(const ClipFile* file, const String& exportName, bool shownAtOnce);
    void queueRowSound() const;

    const Table52Data* row_ = nullptr;
    MovieClip* host_ = nullptr;
    DisplayObject* root_ = nullptr; // not owned
    std::array<std::unique_ptr<MovieClip>, kPartCount> parts_;
    std::array<MovieClip*, kPartCount> givenParts_ = {nullptr, nullptr, nullptr}; // not owned
    std::unique_ptr<ActionSequence> running_;
    int32_t mode_ = kShownAtOnce;
};

} // namespace ql
