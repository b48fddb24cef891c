/*
 * Gathers small operations on clips, texts and data rows that keep no state between calls, apart
 * from the one link handler. The functions that take a pointer, or a holder with a target, treat
 * null as nothing to do or as an empty result, so callers may pass on a failed lookup unchecked.
 * The pop-in only builds its tweens here; the holder's owner has to step the sequence before the
 * target appears.
 */
#include "ui/PanelOperations.h"

#include <algorithm>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/GameData.h"
#include "data/rows/Table45Data.h"
#include "ui/DataPattern.h"
#include "ui/MovieClip.h"

#include "ui/DisplayObject.h"
#include "ui/TweenAction.h"

namespace ql {

void popInTarget(PopInHolder& holder) {
    if (holder.target == nullptr) {
        return;
    }
    // The old tweens go first, so two sequences are never held for the same target.
    holder.sequence.reset();
    auto sequence = std::make_unique<ActionSequence>();
    const int32_t scale = static_cast<int32_t>(TweenProperty::kScale);
    sequence->add(std::make_unique<TweenAction>(scale, kPopInGrowSeconds, holder.target, kPopInFromScale, kPopInPeakScale,
                                                true, tween_easing::kQuadratic, tween_easing::kInToo));
    sequence->add(std::make_unique<TweenAction>(scale, kPopInSettleSeconds, holder.target, kPopInPeakScale, 1.0f, true,
                                                tween_easing::kQuadratic, tween_easing::kOut));
    // Hidden until the sequence starts, so the target isn't seen at its old scale beforehand.
    holder.target->setVisible(false);
    holder.sequence = std::move(sequence);
}

LinkHandler& getLinkHandler() {
    static LinkHandler handler;
    return handler;
}

void showAmountTierFrame(MovieClip* clip, int32_t amount, int32_t table45Id) {
    if (clip == nullptr) {
        return;
    }
    // A clip with one frame has nothing to choose, so the row isn't even looked up. Past the null
    // check frames is at least 2, which keeps the clamp's upper bound valid: with 4 frames, a row
    // answer of 6 stops on frame 3.
    const int frames = clip->getFrameCount();
    const Table45Data* row = frames > 1 ? findTable45RowById(table45Id) : nullptr;
    if (row == nullptr) {
        clip->gotoAndStop(0);
        return;
    }
    clip->gotoAndStop(std::clamp(static_cast<int>(row->getCountFrame(amount)), 0, frames - 1));
}

void fillLevelTexts(MovieClip* clip) {
    if (clip == nullptr) {
        return;
    }
    const String placeholder(level_texts::kPlaceholder);
    // For n = 2 the children are "level_2", "level_2_next" and "level_2_number". Both templates
    // take n itself, so with the built-in wording they read "Level 2 reached" and "Next: level 2".
    // A translation must keep the placeholder exactly, or the number has nowhere to go.
    for (int32_t n = 1; n <= 3; ++n) {
        const String number = String::format("%d", static_cast<int>(n));
        const String first = formatDataPattern(String(level_texts::kFirstChild), {n});
        if (MovieClip* child = clip->findMovieClip(first.c_str())) {
            child->setTextFieldText(level_texts::kTextField, localizedTextOr(level_texts::kFirstKey, "Level <LEVEL> reached").replace(placeholder, number));
        }
        const String second = formatDataPattern(String(level_texts::kSecondChild), {n});
        if (MovieClip* child = clip->findMovieClip(second.c_str())) {
            child->setTextFieldText(level_texts::kTextField, localizedTextOr(level_texts::kSecondKey, "Next: level <LEVEL>").replace(placeholder, number));
        }
        const String third = formatDataPattern(String(level_texts::kNumberChild), {n});
        if (MovieClip* child = clip->findMovieClip(third.c_str())) {
            child->setTextFieldText(level_texts::kNumberField, number);
        }
    }
}

String rowDisplayName(const GameData* row) {
    if (row == nullptr) {
        return String();
    }
    const String& key = row->getTextKey();
    // Logging doesn't end the call: the empty key is still looked up, and a null answer becomes
    // the empty text.
    if (key.isEmpty()) {
        debugLog(String::format(row_display_name::kMissingKeyFormat, row->getName().c_str(), row->getTableId()).c_str());
    }
    const String* text = localize(key);
    return text != nullptr ? *text : String();
}

namespace {
// The int of the row's first line in the named column; 0 without a row or where its table lacks the column.
int32_t intOfFirstLine(const GameData* row, const char* column) {
    if (row == nullptr) {
        return 0;
    }
    // A negative index means the column is absent. Callers can't tell that 0 from a stored 0.
    const int index = row->findColumn(String(column));
    return index >= 0 ? row->getIntColumn(index) : 0;
}
} // namespace

int32_t getRowIntColumnA(const GameData* row) { return intOfFirstLine(row, row_int_columns::kColumnA); }
int32_t getRowIntColumnB(const GameData* row) { return intOfFirstLine(row, row_int_columns::kColumnB); }

} // namespace ql
