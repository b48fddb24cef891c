#pragma once

#include <string>

namespace ql {
class Font;
}

// DejaVu Sans from the system's fonts at `size` pixels, for the client's offline screens when the program
// registered no font of its own; null when the file is not installed. The caller owns the font.
ql::Font* openSystemSansFont(int size);

// Runs `step` with the program's first font, else the system's sans at 14 pixels (owned for the call), and,
// when `glyphs` is set, a 256 x 256 glyph cache of its own while none is up. False, `step` not run, without
// a font or (when asked for) a glyph cache.
bool runWithHomeFont(double seconds, bool glyphs, void (*step)(double seconds, ql::Font& font));

// The program's text fonts in one line: the first registered font (its registered name and its face's full
// name) and how many are registered, then the fallback list's first font and its length.
std::string describeProgramFonts();
