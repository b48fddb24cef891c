#pragma once

#include <cstdint>

// Playback over whole clip trees: starting, synchronising, pausing and resuming a clip and the clips
// among its children. The walks follow the display list (the clips a frame shows), from the last child
// to the first where the order is given. Main thread only, like the display tree.

namespace ql {

class DisplayObject;
class MovieClip;
class Sprite;

// The clip plays forward from `from` to `to` without looping, and so does every clip below it (nothing
// for a null clip).
void playRangeRecursive(MovieClip* clip, int from, int to);
// The largest frame count of the object (when it is a clip) and of everything below it; 0 without clips.
int getMaxFrameCountRecursive(const DisplayObject* object);
// The clip and every clip below it take the frame timer (seconds inside the current frame).
void setFrameTimerRecursive(MovieClip* clip, float seconds);
// Every playing clip of the tree (states 0 and 1) holds still: paused, frame timer 0. Stopped clips stay.
void pauseClipsRecursive(MovieClip* clip);
// Every paused clip of the tree plays forward again from where it stands (frame timer 0).
void resumeClipsRecursive(MovieClip* clip);
// Whether the clip or one of the clips among its direct children plays.
bool isAnyClipPlaying(const MovieClip* clip);
// Every text field below `root` (through nested sprites) gets its draw flag set to `value` (non-zero on).
void setTextFieldFlagRecursive(Sprite* root, uint8_t value);

} // namespace ql
