/*
 * Holds three helpers that share no state: one stops a clip on a frame chosen by mode and number,
 * one places a sprite's children in centred rows, and one writes a list of rows as a debug line.
 */
#include "app/RewardViews.h"

#include <algorithm>

#include "core/Log.h"
#include "data/GameData.h"
#include "ui/DisplayObject.h"
#include "ui/MovieClip.h"

namespace ql {

int setClipFrameForMode(MovieClip* clip, int32_t mode, int32_t n) {
    if (clip == nullptr) {
        return -1;
    }
    // These two modes go by label and ignore n, so the frames behind them can move on the timeline
    // without a change here.
    if (mode == 0 || mode == 1) {
        const int frame = clip->getFrameIndexByLabel(mode == 1 ? "mode_1" : "mode_0");
        if (frame < 0) {
            return -1;
        }
        clip->gotoAndStop(frame);
        return frame;
    }
    const int count = clip->getFrameCount();
    if (count <= 0) {
        return -1;
    }
    // 1000 - 4n in 64 bits (no overflow for any n), then a modulo that is never negative.
    const int64_t raw = 1000 - 4 * static_cast<int64_t>(n);
    // With n = 260 and 30 frames raw is -40, the first modulo gives -10, and adding 30 gives frame
    // 20. The outer modulo brings results that were not negative back into range.
    const int frame = static_cast<int>(((raw % count) + count) % count);
    clip->gotoAndStop(frame);
    return frame;
}

void layoutGrid(Sprite& sprite, int count) {
    if (count < 1) {
        reportError(String::format("grid layout with %d to a row", count));
        return;
    }
    const int total = sprite.getNumChildren();
    float cellWidth = 0.0f, cellHeight = 0.0f;
    for (int i = 0; i < total; ++i) {
        const QuadRect bounds = sprite.getChildAt(i)->getBounds();
        // Only the extent counts here; where the bounds lie relative to the child's origin does
        // not change the cell.
        cellWidth = std::max(cellWidth, bounds.right - bounds.left);
        cellHeight = std::max(cellHeight, bounds.bottom - bounds.top);
    }
    for (int i = 0; i < total; ++i) {
        const int row = i / count;
        // 7 children at 4 to a row leave 3 for the second row, which then stand at -1, 0 and 1
        // cell widths.
        const int inRow = std::min(count, total - row * count);
        const int column = i % count;
        const float x = (static_cast<float>(column) - static_cast<float>(inRow - 1) * 0.5f) * cellWidth;
        sprite.getChildAt(i)->setPosition(x, static_cast<float>(row) * cellHeight);
    }
}

String describeRows(const std::vector<const GameData*>& rows, int32_t number) {
    constexpr size_t kMaxNames = 32;
    String text;
    for (size_t i = 0; i < rows.size() && i < kMaxNames; ++i) {
        if (i > 0) {
            text = text + String(", ");
        }
        text = text + (rows[i] != nullptr ? rows[i]->getNameString() : String("(none)"));
    }
    // The ellipsis appears from the 33rd row on; exactly 32 rows are listed in full.
    if (rows.size() > kMaxNames) {
        text = text + String(", …");
    }
    return text + String::format(" (%d)", number);
}

} // namespace ql
