#pragma once

#include <cstdint>
#include <vector>

#include "core/String.h"

// Small helpers of the home's reward and card views: a clip's frame by view mode, a grid of cards, and a
// debug line for a list of rows. Main thread only.

namespace ql {

class GameData;
class MovieClip;
class Sprite;

// Modes 1 and 0 show the labels "mode_1" and "mode_0"; any other mode the frame (1000 - 4n) modulo the
// clip's frame count (never negative). A clip without frames, or missing the label, is left as it is.
// Returns the frame shown, or -1 when the clip did not change.
int setClipFrameForMode(MovieClip* clip, int32_t mode, int32_t n);

// Places the sprite's children in rows of `count`, each row centred on x = 0 and below the previous one;
// a cell is as wide and tall as the largest child. Nothing for a count below 1 (reported).
void layoutGrid(Sprite& sprite, int count);

// "name, name, ... (number)" for a debug line: at most 32 names, then "…".
String describeRows(const std::vector<const GameData*>& rows, int32_t number);

} // namespace ql
