// Bitmap-font descriptions over arbitrary bytes: every line must give its values, counts are capped, and
// what reads is measured, fitted and laid out with the input as text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "stream/MemoryStream.h"
#include "render/BitmapFont.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    ql::setBitmapFontPageLoader([](const std::string&) { return nullptr; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ql::MappedBuffer bytes = ql::MappedBuffer::createAnonymous(size == 0 ? 1 : size);
    std::copy(data, data + size, bytes.data());
    ql::MemoryStream stream(bytes.sliceAt(0, size));
    auto font = ql::readBitmapFont(stream, "fuzz/font.fnt");
    if (font) {
        const std::string_view text(reinterpret_cast<const char*>(data), std::min<size_t>(size, 256));
        font->measureTextWidth(text, 1);
        font->measureTextWidthScaled(text, 0.5f, 1.5f);
        font->canDisplay(text);
        float width = 0;
        font->fitText(text, 0, &width, nullptr, 100.0f, 1.0f);
        std::vector<ql::OverlayGlyph> glyphs;
        float height = 0;
        font->layoutGlyphs(text, glyphs, width, height);
    }
    return 0;
}
