#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The font interface text is drawn through: the bitmap fonts of the renderer and the outline fonts of the
// text system implement it. Bold means bold and italic means italic. Text layout objects belong to the text
// system, which adds their creation on its side.

namespace ql {

class GpuTexture;

class IFont {
public:
    virtual ~IFont() = default;
    // True when every code point of the text has a glyph (an empty text too).
    virtual bool canDisplay(std::string_view text) const = 0;
    virtual bool isVectorFont() const = 0;
    // The texture that holds the glyphs (null while there is none).
    virtual std::shared_ptr<GpuTexture> fontGlyphTexture() const = 0;
    virtual int32_t measureWidth(std::string_view text) const = 0;
    virtual bool isItalic() const = 0;
    virtual bool isBold() const = 0;
    virtual bool hasOutline() const = 0;
    virtual const std::string& familyName() const = 0;
    virtual const std::string& fontName() const = 0;
    virtual float ascent() const = 0;
    virtual float descent() const = 0;
    virtual float leading() const = 0;
    virtual int32_t size() const = 0;
    virtual void setFamilyName(std::string name) = 0;
    virtual void setHasOutline(bool outline) = 0;
    virtual int32_t lineHeight() const = 0;
};

} // namespace ql
