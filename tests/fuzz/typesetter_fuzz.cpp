// Marked-up text over arbitrary bytes: the first byte picks the wrap width and alignment, the rest is
// parsed as markup, laid out (bidi, shaping, line breaking, inline objects) and asked caret and selection
// questions; every index must stay inside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "text/Font.h"
#include "text/MarkupParser.h"

namespace {
std::unique_ptr<ql::Font> font;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    font.reset(ql::Font::createFromFile(ql::String("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), 16));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 4096) return 0;
    const uint8_t mode = data[0];
    ql::TextStyle style;
    style.font = font.get();
    style.size = 16;
    style.colour = 0xFFFFFFFFu;
    bool error = false;
    ql::TextStyleTable styles(style);
    ql::TextStyle big = style;
    big.size = 31; // palette style 5 comes in another size
    styles.insertAt(big, 5);
    ql::RichTextDocument doc = ql::parseMarkup(
        ql::String::fromBytes(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1), -1), styles,
        [](std::string_view id) {
            const float w = static_cast<float>(id.size() % 7) * 9.0f - 5.0f;
            return ql::InlineObject{ql::InlineObjectMetrics{w, w * 2, w / 2}, static_cast<int>(id.size())};
        },
        &error);
    const float width = static_cast<float>((mode >> 3) * 7);
    ql::TextLayoutResult r = doc.layout((mode & 1) != 0, (mode >> 1) & 7, width);
    const int n = doc.length();
    for (const ql::LaidOutGlyph& g : r.glyphs) {
        if (g.character < 0 || g.character >= n || g.line < 0 || g.line >= static_cast<int>(r.lines.size())) abort();
    }
    for (int i = -1; i <= n + 1; i += 1 + n / 16) {
        float x = 0, y = 0, h = 0;
        doc.caretPosition(i, x, y, h);
        for (int d : {-1, 1}) {
            const int m = doc.moveCaret(i, d);
            if (m < 0 || m > n) abort();
        }
        doc.forEachRangeRect(i, 3, [](const ql::TextRect& rect) {
            if (!(rect.left <= rect.right)) abort();
        });
    }
    return 0;
}
