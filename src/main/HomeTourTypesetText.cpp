/*
 * Lays the same sample text out in a wrapped field under both text engines and prints the
 * measurements side by side. The engine is a static setting of the text field class, so it is
 * saved, switched and put back within the step, before a second field tries the fitted size. The
 * font comes from the callback's caller, and without one the step prints a single line saying so.
 */
#include "main/HomeTourTypesetText.h"

#include <cmath>
#include <memory>

#include "main/HomeTourLine.h"
#include "main/SystemFont.h"
#include "text/Font.h"
#include "text/FontManager.h"
#include "text/GlyphCache.h"
#include "text/TypesetTextLayout.h"
#include "ui/TextField.h"

namespace {

constexpr const char kTypesetText[] = "Gold arrives at noon\nthe caravan waits by the well";

struct Measured {
    int lines = 0;
    int width = 0;
    int height = 0;
};

// Measures under whichever engine is current at the call, so the same field can be measured twice.
// Sizes are rounded to the nearest whole number.
Measured measure(ql::TextField& field) {
    return {static_cast<int>(field.lineLayout().size()), static_cast<int>(std::lround(field.measureTextWidth())),
            static_cast<int>(std::lround(field.measureTextHeight()))};
}

void runTypesetField(double seconds, ql::Font& font) {
    ql::TextField field;
    field.setFont(&font);
    field.setAutoFit(false);
    field.setMultiline(true);
    // Wide enough for the first line only: the second wraps.
    const float width = static_cast<float>(font.measureTextWidth(ql::String("Gold arrives at noon"))) + 8.0f;
    field.setBox(ql::QuadRect{0, 0, width, 400});
    field.setText(ql::String(kTypesetText));
    const Measured plain = measure(field);

    const uint8_t engine = ql::TextField::typesetMode();
    ql::TextField::setTypesetMode(1);
    const Measured typeset = measure(field);
    // Kept for its address alone: the next setText may replace the layout, so this pointer is
    // compared and not read again.
    const ql::TypesetTextLayout* first = field.updateTypesetLayout();
    field.setText(ql::String(kTypesetText));
    const bool kept = field.updateTypesetLayout() == first;
    field.setText(ql::String("Gold arrives at noon"));
    const ql::TypesetTextLayout* changed = field.updateTypesetLayout();
    const int changedLines = changed != nullptr ? static_cast<int>(changed->result().lines.size()) : 0;
    // Put back before the fitted field is built, so that field wraps with the earlier engine.
    ql::TextField::setTypesetMode(engine);

    // The designed size fitted by the longest line, wrapped again afterwards and vertically centred.
    ql::TextField fitted;
    fitted.setFont(&font);
    fitted.setAutoFit(false);
    fitted.setMultiline(true);
    // Narrower than the first line, so fitting has work to do: a 200-unit line gives a width of
    // 208 and a box of 156.
    fitted.setBox(ql::QuadRect{0, 0, width * 0.75f, 400});
    fitted.setTextFitted(ql::String(kTypesetText), true, true);
    const int fittedLines = static_cast<int>(fitted.lineLayout().size());

    printHomeTourLine(seconds,
                      "typeset text: font engine %d lines %d x %d, typeset engine %d lines %d x %d at scale %.2f. "
                      "the same text %s the layout, a changed one lays out %d line. fitted by its longest line: %d of %d "
                      "points, %d lines, %s",
                      plain.lines, plain.width, plain.height, typeset.lines, typeset.width, typeset.height,
                      static_cast<double>(field.getLayoutScale()), kept ? "keeps" : "rebuilds", changedLines,
                      fitted.getFontSize(), fitted.getOriginalFontSize(), fittedLines,
                      (fitted.getAlignFlags() >> 4) == 1 ? "centred" : "not centred");
}

} // namespace

void runHomeTourTypesetText(double seconds) {
    if (!runWithHomeFont(seconds, true, runTypesetField)) {
        printHomeTourLine(seconds, "typeset text: no font");
    }
}
