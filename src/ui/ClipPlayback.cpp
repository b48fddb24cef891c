/*
 * Applies one playback action to a clip and then to the clips among its children, recursively.
 * Play, timer, pause and resume share forEachChildClipBackward, while the frame count and the text
 * field flag use their own loops, which also enter plain sprites. Pause and resume work as a pair
 * through the kPaused state alone; nothing else is remembered between them.
 */
#include "ui/ClipPlayback.h"

#include <algorithm>

#include "ui/DisplayObject.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// Calls fn on every clip among the sprite's display children, last first.
template <typename Fn>
void forEachChildClipBackward(Sprite& sprite, Fn&& fn) {
    // Only direct children that are clips are passed on; a plain sprite among them is not entered.
    for (int i = sprite.getNumChildren() - 1; i >= 0; --i) {
        DisplayObject* child = sprite.getChildAt(i);
        if (child != nullptr && child->isMovieClip()) {
            fn(static_cast<MovieClip*>(child));
        }
    }
}

} // namespace

void playRangeRecursive(MovieClip* clip, int from, int to) {
    if (clip == nullptr) {
        return;
    }
    // Each child gets the same frame numbers, whatever its own frame count.
    clip->playForwardRange(from, to, false);
    forEachChildClipBackward(*clip, [from, to](MovieClip* child) { playRangeRecursive(child, from, to); });
}

int getMaxFrameCountRecursive(const DisplayObject* object) {
    if (object == nullptr) {
        return 0;
    }
    int best = object->isMovieClip() ? static_cast<const MovieClip*>(object)->getFrameCount() : 0;
    if (object->isSprite()) {
        const Sprite& sprite = *static_cast<const Sprite*>(object);
        for (int i = 0; i < sprite.getNumChildren(); ++i) {
            // The result is a maximum, not a sum: a 10-frame clip holding a 24-frame one gives 24.
            best = std::max(best, getMaxFrameCountRecursive(sprite.getChildAt(i)));
        }
    }
    return best;
}

void setFrameTimerRecursive(MovieClip* clip, float seconds) {
    if (clip == nullptr) {
        return;
    }
    clip->setFrameTimer(seconds);
    forEachChildClipBackward(*clip, [seconds](MovieClip* child) { setFrameTimerRecursive(child, seconds); });
}

void pauseClipsRecursive(MovieClip* clip) {
    if (clip == nullptr) {
        return;
    }
    // Stopped clips are left unmarked, so a later resume does not start them. The children are
    // visited either way, since one can play inside a stopped parent.
    if (clip->isPlaying()) {
        clip->setPlayState(MovieClip::kPaused);
        clip->setFrameTimer(0.0f);
    }
    forEachChildClipBackward(*clip, [](MovieClip* child) { pauseClipsRecursive(child); });
}

void resumeClipsRecursive(MovieClip* clip) {
    if (clip == nullptr) {
        return;
    }
    // The state before the pause is not stored, so every paused clip returns as kPlaying,
    // including one paused by other means. With the timer at 0 the current frame begins its time
    // anew.
    if (clip->getPlayState() == MovieClip::kPaused) {
        clip->setPlayState(MovieClip::kPlaying);
        clip->setFrameTimer(0.0f);
    }
    forEachChildClipBackward(*clip, [](MovieClip* child) { resumeClipsRecursive(child); });
}

bool isAnyClipPlaying(const MovieClip* clip) {
    if (clip == nullptr) {
        return false;
    }
    if (clip->isPlaying()) {
        return true;
    }
    // Looks one level down only: a playing clip inside a stopped child is not noticed.
    for (int i = 0; i < clip->getNumChildren(); ++i) {
        const DisplayObject* child = clip->getChildAt(i);
        if (child != nullptr && child->isMovieClip() && static_cast<const MovieClip*>(child)->isPlaying()) {
            return true;
        }
    }
    return false;
}

void setTextFieldFlagRecursive(Sprite* root, uint8_t value) {
    if (root == nullptr) {
        return;
    }
    for (int i = 0; i < root->getNumChildren(); ++i) {
        DisplayObject* child = root->getChildAt(i);
        if (child == nullptr) {
            continue;
        }
        if (child->isTextField()) {
            static_cast<TextField*>(child)->setDrawFlag(value != 0);
        } else if (child->isSprite()) {
            setTextFieldFlagRecursive(static_cast<Sprite*>(child), value);
        }
    }
}

} // namespace ql
