/*
 * Fills data-table patterns with typed values and uses them to build the action that plays a
 * level's range of a clip. The formatter makes one pass over the pattern, with a separate index
 * for the next unused value. The level function first sets the text of the level part, then
 * formats the start and end labels for the chosen layout and gives them to a new range action.
 */
#include "ui/DataPattern.h"

#include <string>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/rows/Table46Data.h"
#include "ui/MovieClip.h"
#include "ui/TextClipSupport.h"
#include "ui/TextField.h"
#include "ui/UiActions.h"

namespace ql {

String formatDataPattern(const String& pattern, std::initializer_list<PatternValue> values) {
    return formatDataPattern(pattern, values.begin(), static_cast<int>(values.size()));
}

String formatDataPattern(const String& pattern, const PatternValue* values, int count) {
    const char* p = pattern.c_str();
    const size_t n = static_cast<size_t>(pattern.length());
    std::string out;
    out.reserve(n);
    int next = 0;
    for (size_t i = 0; i < n; ++i) {
        const char c = p[i];
        // A '%' in the last position has no conversion character after it and is copied like
        // ordinary text.
        if (c != '%' || i + 1 >= n) {
            out.push_back(c);
            continue;
        }
        const char conversion = p[i + 1];
        if (conversion == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        const bool wantsNumber = conversion == 'd' || conversion == 'i';
        const bool wantsText = conversion == 's';
        // With no value left, a conversion falls through to the plain copy below, so "%d" stays
        // "%d" in the result.
        if ((wantsNumber || wantsText) && values != nullptr && next < count) {
            const PatternValue& value = values[next];
            if (wantsNumber && value.type == PatternValue::Type::kNumber) {
                out += std::to_string(value.number);
                ++next;
                ++i;
                continue;
            }
            if (wantsText && value.type == PatternValue::Type::kText) {
                // The text goes straight to the output and is not scanned again, so a "%d" inside
                // a value stays as it is and takes no value.
                out.append(value.text.c_str(), static_cast<size_t>(value.text.length()));
                ++next;
                ++i;
                continue;
            }
            // Example: "%s reached level %d" with the values 5 and "Ann" comes back unchanged,
            // since 5 is passed over at "%s" and "Ann" at "%d".
            ++next; // the value of this place is not of its type: neither goes to a later place
        }
        // For "%5d" the '%' is copied here, then '5' and 'd' by the next turns of the loop; no
        // value is used up.
        out.push_back(c); // copied as it stands; the next character follows as an ordinary one
    }
    return String(out.c_str(), static_cast<int>(out.size()));
}

std::unique_ptr<ClipRangeAction> createLevelRangeAction(MovieClip* clip, int32_t level, bool secondLayout) {
    if (clip == nullptr) {
        return nullptr;
    }
    // A level out of range is reported and the work goes on: its text is hidden like that of
    // levels 1 and 2, and its number still goes into the labels.
    if (level < 1 || level > 3) {
        reportError(String::format("createLevelRangeAction: level %d is not 1 to 3", static_cast<int>(level)));
    }
    if (MovieClip* part = clip->findMovieClip(level_range::kLevelPart)) {
        if (TextField* text = part->findTextField(level_range::kLevelText)) {
            if (level == 3) {
                const String top = localizedTextOr(level_range::kTopLevelKey, "Top level!");
                text->setText(top);
                text->setVisible(true);
                // The field becomes a rich one showing the top-level icon beside the text.
                setRichTextWithIcon(part, level_range::kLevelText, top,
                                    findInTable46(String(level_range::kTopLevelIconRow), nullptr));
            } else {
                // Emptied as well as hidden, so a clip that showed level 3 before keeps no old
                // text.
                text->setVisible(false);
                text->setText(String());
            }
        }
    }
    // Picks the column of both label tables: level 2 in the second layout gives "wide_level_2_in"
    // and "wide_level_2_end".
    const int layout = secondLayout ? 1 : 0;
    const String startLabel = formatDataPattern(String(level_range::kStartLabel[layout]), {level});
    const String endLabel = formatDataPattern(String(level_range::kEndLabel[layout]), {level});
    auto action = std::make_unique<ClipRangeAction>(clip, false);
    const int32_t start = action->setStartLabel(startLabel);
    const int32_t end = action->setEndLabel(endLabel);
    // One missing label is enough for the report, which gives both frames to show which one
    // failed; the action is still returned.
    if (start == -1 || end == -1) {
        reportError(String::format("createLevelRangeAction: level %d labels '%s' (%d) and '%s' (%d)", static_cast<int>(level),
                                   startLabel.c_str(), static_cast<int>(start), endLabel.c_str(), static_cast<int>(end)));
    }
    action->setWaitForEnd(true);
    action->setReverse(false);
    action->setLoop(false);
    action->setTimeLimit(-1.0f);
    action->setFinalFrame(-1);
    return action;
}

} // namespace ql
