#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "render/IFont.h"
#include "render/device/OverlayCanvas.h"

// A font of pre-rendered glyphs on one page texture, with a glyph table and a kerning table, read from a
// font description in the public text layout of BMFont files (info, common, page, chars, char, kernings,
// kerning lines). It measures and fits texts, and the developer overlays draw with it.

namespace ql {

class GpuTexture;
class Stream;

// One code point of UTF-8 from [p, end): the code point (U+FFFD for a bad or cut-off sequence) and the
// position after the bytes read. Never reads at or past end.
const char* decodeUtf8(const char* p, const char* end, uint32_t& codePoint);

struct BitmapGlyph {
    int32_t codePoint = 0;
    int32_t width = 0;
    int32_t height = 0;
    float left = 0, right = 0, top = 0, bottom = 0; // texture coordinates
    int32_t xOffset = 0;
    int32_t yOffset = 0;
    int32_t xAdvance = 0;
};

struct KerningPair {
    int32_t first = 0;
    int32_t second = 0;
    int32_t amount = 0; // added to the advance of the second
};

// A text laid out in a bitmap font: glyph rectangles from the layout's top-left (already moved by x),
// the horizontal placement x, and the extent.
struct BitmapTextLayout {
    std::vector<OverlayGlyph> glyphs;
    float x = 0;
    float width = 0;
    float height = 0;
};

class BitmapFont : public IFont, public OverlayFont {
public:
    static constexpr int32_t kMaxGlyphs = 65536;
    static constexpr int32_t kMaxKerningPairs = 262144;
    // Used when a caller gives no break characters.
    static constexpr const char* kDefaultBreakCharacters = " \t-";

    // IFont
    bool canDisplay(std::string_view text) const override;
    bool isVectorFont() const override { return false; }
    std::shared_ptr<GpuTexture> fontGlyphTexture() const override { return page_; }
    int32_t measureWidth(std::string_view text) const override { return measureTextWidth(text, 0); }
    bool isItalic() const override { return italic_; }
    bool isBold() const override { return bold_; }
    bool hasOutline() const override { return outline_; }
    const std::string& familyName() const override { return name_; }
    const std::string& fontName() const override { return name_; }
    float ascent() const override { return static_cast<float>(baseline_); }
    float descent() const override { return static_cast<float>(lineHeight_ - baseline_); }
    float leading() const override { return 0.0f; }
    int32_t size() const override { return size_; }
    void setFamilyName(std::string name) override { name_ = std::move(name); }
    void setHasOutline(bool outline) override { outline_ = outline; }
    int32_t lineHeight() const override { return lineHeight_; }

    int32_t baseline() const { return baseline_; }
    const std::shared_ptr<GpuTexture>& glyphTexture() const { return page_; }
    const std::string& pageFile() const { return pageFile_; }
    const std::vector<BitmapGlyph>& glyphs() const { return glyphs_; }
    const std::vector<KerningPair>& kernings() const { return kernings_; }

    // Sum of advance + spacing + kerning with the previous drawable code point; missing glyphs add nothing.
    int32_t measureTextWidth(std::string_view text, int32_t spacing) const;
    float measureTextWidthScaled(std::string_view text, float spacing, float scale) const;
    // How many code points of the text fit on one line of maxWidth (breaking after the first of a run of
    // break characters, inside a first word that is too long, or after a line feed); the width they take
    // goes to outWidth.
    int32_t fitText(std::string_view text, int32_t spacing, float* outWidth, const char* breakCharacters,
                    float maxWidth, float scale) const;
    int32_t fitTextToWidth(std::string_view text, int32_t maxWidth, int32_t spacing, int32_t* outWidth,
                           const char* breakCharacters, float scale) const;

    // Lays the text out line by line (line feeds end lines; with wrap, lines also break where fitText
    // says, within maxWidth), glyph sizes and advances times scale, then places it by bits 2 to 4 of the
    // flags (0x1C): 0x10 right-aligned at alignWidth - width, 0x08 centred at (alignWidth - width) / 2,
    // anything else at 0.
    static constexpr int32_t kAlignMask = 0x1C, kAlignRight = 0x10, kAlignCentre = 0x08;
    BitmapTextLayout createTextLayout(std::string_view text, int32_t flags, bool wrap, float maxWidth,
                                      float alignWidth, float scale) const;
    // The overlays' layout (layoutGlyphs) wraps lines at this width in pixels, at scale 1.
    static constexpr float kOverlayWrapWidth = 10000.0f;

    const BitmapGlyph* findGlyph(uint32_t codePoint) const;
    const KerningPair* findKerning(int32_t first, int32_t second) const;

    // OverlayFont
    int overlayLineHeight() const override { return lineHeight_; }
    int overlayBaseline() const override { return baseline_; }
    std::shared_ptr<GpuTexture> overlayTexture() const override { return page_; }
    void layoutGlyphs(std::string_view text, std::vector<OverlayGlyph>& out, float& width,
                      float& height) const override;

private:
    friend std::unique_ptr<BitmapFont> readBitmapFont(Stream& stream, const std::string& path);

    std::string name_;
    bool bold_ = false;
    bool italic_ = false;
    bool outline_ = false;
    int32_t baseline_ = 0;
    int32_t lineHeight_ = 0;
    int32_t size_ = 0;
    std::shared_ptr<GpuTexture> page_;
    std::string pageFile_;
    std::vector<BitmapGlyph> glyphs_;
    std::vector<KerningPair> kernings_;
};

// Reads a font description; null when the file is missing (reported) or any line does not give its
// values. Glyphs and kerning pairs are sorted after reading; the page texture comes from the page loader
// (see loadBitmapFontPage).
std::unique_ptr<BitmapFont> readBitmapFont(const std::string& path);
// The same over an open stream; `path` names the description (its folder holds the page).
std::unique_ptr<BitmapFont> readBitmapFont(Stream& stream, const std::string& path);

// Loads a page texture by path (null when it cannot). The default reads binary greyscale PGM files into a
// one-channel texture of the current device.
using BitmapFontPageLoader = std::function<std::shared_ptr<GpuTexture>(const std::string& path)>;
// The default page loader: a binary greyscale PGM page as one channel (loadGreyscalePageTexture), any other
// file through TextureSlot::loadFromFile (wrap 1, filter 1), whose 64 x 64 fallback stands in for a page
// that does not open.
std::shared_ptr<GpuTexture> loadBitmapFontPage(const std::string& path);
// The process-wide texture option byte applied to the slot a font page loads into (0 at start): bit 0 the
// loader's premultiplyAlpha, bit 1 its convertTo16Bit.
constexpr uint8_t kFontPagePremultiply = 0x1, kFontPageConvertTo16Bit = 0x2;
void setBitmapFontPageTextureOptions(uint8_t options);
uint8_t bitmapFontPageTextureOptions();
void setBitmapFontPageLoader(BitmapFontPageLoader loader);
std::shared_ptr<GpuTexture> loadGreyscalePageTexture(const std::string& path);

} // namespace ql
