#pragma once

namespace ql {
class Font;
}

// DejaVu Sans from the system's fonts at `size` pixels, for the client's offline screens when the program
// registered no font of its own; null when the file is not installed. The caller owns the font.
ql::Font* openSystemSansFont(int size);
