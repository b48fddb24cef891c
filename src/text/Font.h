#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"
#include "port/text/FontLibrary.h"

// A font of the text system: a face found by name or loaded from a file, at a size and in a style, with
// the fallback (cascade) faces that supply glyphs it lacks and the outline values that widen its glyphs.
//
// Faces come from the installed IFontSource. Until the FreeType-backed source exists, the default source
// is a FontCatalog: it knows the family names registered with it and the fonts loaded from files (a file's
// family is its file name without folder and suffix). A file gives a face only when its bytes are a font.
//
// Main thread only.

namespace ql {

// A face as the platform knows it: its family name and, for a face from a file, the file.
struct FontFace {
    String familyName;
    String path;
};

using FontFaceRef = std::shared_ptr<const FontFace>;

// Where fonts come from.
class IFontSource {
public:
    virtual ~IFontSource() = default;
    // The face of a font name in a style; null when the platform has none.
    virtual FontFaceRef findByName(const String& name, int style) = 0;
    // The face of a font file; null when the file is no font.
    virtual FontFaceRef loadFile(const String& path) = 0;
};

// The default source: registered family names, and font files (their family is their base name).
class FontCatalog : public IFontSource {
public:
    FontFaceRef findByName(const String& name, int style) override;
    FontFaceRef loadFile(const String& path) override;
    void addFamily(const String& name);
    void clear();

private:
    std::vector<FontFaceRef> faces_;
};

// The process-wide collection of real faces behind the text system's fonts; made on first use with the
// installed system faces (DejaVu, Noto where present) as the end of its cascade.
FontLibrary& getTextFontLibrary();
// The library face of a font face: its file loaded once, else the library's face of its name (family, full
// or PostScript name), else the first system face (so that a family the system lacks still draws); -1 when
// there is none.
int resolveLibraryFace(const FontFace& face);
// Loads a font file into the library once: the file is opened as a stream (through the virtual file system,
// so a path relative to the data set names its file) and its bytes become a face of the family. The face's
// id, or -1 when the file cannot be opened or holds no font (no error report: the file was only tried).
int loadFontFileFace(const String& path, const String& family);
// Puts the faces of the FontFallbackList in front of the system faces in the library's cascade.
void syncFallbackCascade();

// The installed source (not owned; null restores the process-wide FontCatalog).
void setFontSource(IFontSource* source);
IFontSource& getFontSource();
FontCatalog& getDefaultFontCatalog();

// The fallback faces that every font created by name gets as its cascade list, in insertion order.
class FontFallbackList {
public:
    static FontFallbackList& instance();
    void add(FontFaceRef face);
    void clear();
    int count() const { return static_cast<int>(faces_.size()); }
    const std::vector<FontFaceRef>& faces() const { return faces_; }

private:
    std::vector<FontFaceRef> faces_;
};

class ITextLayout;

class Font {
public:
    static constexpr uint32_t kMaxOutlineExtent = 16;

    Font(FontFaceRef face, const String& requestedName, int style, float size);
    virtual ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // A font of the name, style and size with the current fallback list as its cascade; null when the
    // source knows no such font.
    static Font* createByName(const String& name, int style, float size);
    // A font from a file (a plain path or one of the virtual file system); null when the file cannot be
    // opened (reported with its path when reportFailure is on) or its bytes are no font. Bold (style bit
    // 0) when the path holds "Bold", italic (bit 1) when it holds "Italic"; the current fallback list is
    // its cascade unless options bit 0 (kFontFileNoCascade) is set.
    static constexpr int kFontFileNoCascade = 1;
    static Font* createFromFile(const String& path, float size, bool reportFailure = false, int options = 0);

    // 1 for every font of this class.
    virtual int getKind() const { return 1; }
    virtual const String& getFamilyName() const { return familyName_; }
    // Replaces the family name the font reports (it starts as its face's family).
    void setFamilyName(const String& name) { familyName_ = name; }
    // The full name of the face the font draws with ("DejaVu Sans Bold"), at most 254 bytes (a longer
    // name is cut there); empty when it has none.
    String getFullName() const;
    // The point size without its fraction.
    virtual int getSizeInt() const { return static_cast<int>(size_); }
    const String& getRequestedName() const { return requestedName_; }
    int getStyle() const { return style_; }
    bool isBold() const { return (style_ & 1) != 0; }
    bool isItalic() const { return (style_ & 2) != 0; }
    float getSize() const { return size_; }
    const std::vector<FontFaceRef>& getCascade() const { return cascade_; }

    // Stores the four outline extents (pixels at referenceSize) and the reference size; an extent above
    // kMaxOutlineExtent is reported as an error with an empty text and the error hook called (and stored all
    // the same).
    void setOutline(uint32_t e1, uint32_t e2, uint32_t e3, uint32_t e4, int32_t referenceSize);
    uint32_t getOutlineExtent(int i) const { return i >= 0 && i < 4 ? outlineExtents_[i] : 0; }
    int32_t getOutlineReferenceSize() const { return outlineReferenceSize_; }
    // Extent i for a glyph drawn at drawSize: ceil(e * drawSize / referenceSize); 0 when e or the
    // reference size is 0.
    uint32_t scaledOutlineExtent(int i, float drawSize) const;

    // The real font behind this one at its size (loaded on first call); null when no face can be had.
    PlatformFont* getPlatformFont();

    // Metrics of the real font in pixels (0 without one); the line height truncated.
    float getAscent();
    float getDescent();
    float getLeading();
    int getLineHeight();
    // Always true: the fallback cascade draws what the face lacks.
    virtual bool canDisplay(const String&) const { return true; }
    // The width of the text's first line, unwrapped, rounded up; 0 for the empty text.
    int measureTextWidth(const String& text);
    // A new layout of the text (owned by the caller), positioned before its first glyph; flags as in
    // ITextLayout.h.
    ITextLayout* createLayout(const String& text, int flags, bool wrap, int reserved, float boxWidth,
                              float boxHeight, float scale, float extraLineSpacing);
    // Non-zero: glyphs are handed out with their padded cells.
    uint8_t getEffectVariant() const { return effectVariant_; }
    void setEffectVariant(uint8_t variant) { effectVariant_ = variant; }

private:
    FontFaceRef face_;
    String familyName_;
    String requestedName_;
    int style_;
    float size_;
    std::vector<FontFaceRef> cascade_;
    uint32_t outlineExtents_[4] = {0, 0, 0, 0};
    int32_t outlineReferenceSize_ = 0;
    PlatformFont* platformFont_ = nullptr; // owned by the library
    uint8_t effectVariant_ = 0;
};

} // namespace ql
