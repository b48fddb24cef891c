/*
 * Checks that the up and down keys follow the wrapped lines of a multiline field, and that shift
 * extends a selection. The public function borrows a font through runWithHomeFont, which calls
 * runTextLinesKeys with it. That function builds field and entry, presses the keys and prints.
 */
#include "main/HomeTourTextLines.h"

#include <memory>
#include <string>

#include "main/HomeTourLine.h"
#include "main/SystemFont.h"
#include "port/input/TextEntryKeys.h"
#include "text/Font.h"
#include "text/FontManager.h"
#include "text/GlyphCache.h"
#include "ui/InputField.h"
#include "ui/TextField.h"

namespace {

constexpr const char kTextLinesText[] = "Meet at the gate\nbring the keys and the map";

// The entry, its keys and the printed line; the field and the entry are gone before the caller drops its
// glyph cache.
void runTextLinesKeys(double seconds, ql::Font& font) {
    // The entry keeps working on this field, so the field is declared first and destroyed last.
    ql::TextField field;
    field.setFont(&font);
    field.setAutoFit(false);
    field.setMultiline(true);
    // Wide enough for the first line, too narrow for the second: that one wraps.
    const float width = static_cast<float>(font.measureTextWidth(ql::String("Meet at the gate"))) + 8.0f;
    field.setBox(ql::QuadRect{0, 0, width, 400});
    ql::InputField entry(&field);
    entry.setText(ql::String(kTextLinesText));
    entry.setActive(true);
    // An empty selection at 0 puts the caret on the first line, wherever setText left it.
    entry.view().select(0, 0);
    std::string moves = std::to_string(entry.caretIndex());
    // If the text lays out as three lines, the third down is pressed with the caret already on the
    // last line.
    const struct {
        ql::EditingKey key;
        const char* name;
    } keys[] = {{ql::EditingKey::kDown, "down"}, {ql::EditingKey::kDown, "down"}, {ql::EditingKey::kDown, "down"},
                {ql::EditingKey::kUp, "up"}, {ql::EditingKey::kUp, "up"}};
    for (const auto& k : keys) {
        ql::pressEditingKey(k.key, false);
        moves += std::string(", ") + k.name + " " + std::to_string(entry.caretIndex());
    }
    // Taken before the shifted press, so the selection can be compared with where the caret stood.
    const int from = entry.caretIndex();
    ql::pressEditingKey(ql::EditingKey::kDown, true);
    printHomeTourLine(seconds, "text lines: %d lines of %d characters; caret %s; shift-down from %d selects %d to %d",
                      static_cast<int>(field.lineLayout().size()), field.getText().countCharacters(), moves.c_str(),
                      from, field.getSelectionStart(), field.getSelectionStart() + field.getSelectionLength());
    entry.setActive(false);
}

} // namespace

void runHomeTourTextLines(double seconds) {
    if (!runWithHomeFont(seconds, true, runTextLinesKeys)) {
        printHomeTourLine(seconds, "text lines: no font");
    }
}
