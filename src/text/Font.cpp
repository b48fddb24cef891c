#include "text/Font.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "core/Log.h"
#include "files/StandardDirectories.h"
#include "port/text/Typesetter.h"
#include "text/CoreTextLayout.h"

namespace ql {

namespace {

IFontSource* gFontSource = nullptr;

constexpr const char kOutlineTooWide[] = "Font %s: outline extents %u, %u, %u, %u exceed %u";

// The file name without folders and suffix.
String baseNameOf(const String& path) {
    const int slash = path.lastIndexOf("/");
    String name = slash >= 0 ? path.substring(slash + 1) : path;
    const int dot = name.lastIndexOf(".");
    return dot > 0 ? name.substring(0, dot) : name;
}

} // namespace

// ---- sources ----

FontFaceRef FontCatalog::findByName(const String& name, int) {
    for (auto it = faces_.rbegin(); it != faces_.rend(); ++it) {
        if ((*it)->familyName == name) {
            return *it;
        }
    }
    return nullptr;
}

FontFaceRef FontCatalog::loadFile(const String& path) {
    if (path.isEmpty() || !pathIsFileOrDirectory(path)) {
        return nullptr;
    }
    for (const FontFaceRef& face : faces_) {
        if (face->path == path) {
            return face;
        }
    }
    auto face = std::make_shared<FontFace>(FontFace{baseNameOf(path), path});
    faces_.push_back(face);
    return face;
}

void FontCatalog::addFamily(const String& name) {
    if (findByName(name, 0) == nullptr) {
        faces_.push_back(std::make_shared<FontFace>(FontFace{name, String()}));
    }
}

void FontCatalog::clear() {
    faces_.clear();
}

FontCatalog& getDefaultFontCatalog() {
    static FontCatalog catalog;
    return catalog;
}

void setFontSource(IFontSource* source) {
    gFontSource = source;
}

IFontSource& getFontSource() {
    return gFontSource != nullptr ? *gFontSource : getDefaultFontCatalog();
}

namespace {

struct LibraryState {
    FontLibrary library;
    std::vector<int> systemFaces;
    std::map<std::string, int> files;
    LibraryState() {
        library.addSystemFallbacks();
        systemFaces = library.fallbacks();
    }
};

LibraryState& libraryState() {
    static LibraryState state;
    return state;
}

} // namespace

FontLibrary& getTextFontLibrary() {
    return libraryState().library;
}

int resolveLibraryFace(const FontFace& face) {
    LibraryState& state = libraryState();
    if (!face.path.isEmpty()) {
        const std::string path(face.path.view());
        auto found = state.files.find(path);
        if (found == state.files.end()) {
            found = state.files.emplace(path, state.library.addFaceFile(path, std::string(face.familyName.view()))).first;
        }
        if (found->second >= 0) return found->second;
    }
    const int named = state.library.findNamed(std::string(face.familyName.view()));
    if (named >= 0) return named;
    return state.systemFaces.empty() ? -1 : state.systemFaces.front();
}

void syncFallbackCascade() {
    std::vector<int> cascade;
    for (const FontFaceRef& face : FontFallbackList::instance().faces()) {
        const int id = face ? resolveLibraryFace(*face) : -1;
        if (id >= 0 && std::find(cascade.begin(), cascade.end(), id) == cascade.end()) cascade.push_back(id);
    }
    for (int id : libraryState().systemFaces) {
        if (std::find(cascade.begin(), cascade.end(), id) == cascade.end()) cascade.push_back(id);
    }
    getTextFontLibrary().setFallbacks(std::move(cascade));
}

FontFallbackList& FontFallbackList::instance() {
    static FontFallbackList list;
    return list;
}

void FontFallbackList::add(FontFaceRef face) {
    if (face) {
        faces_.push_back(std::move(face));
    }
}

void FontFallbackList::clear() {
    faces_.clear();
}

// ---- Font ----

Font::Font(FontFaceRef face, const String& requestedName, int style, float size)
    : face_(std::move(face)), requestedName_(requestedName), style_(style), size_(size) {
    if (face_) familyName_ = face_->familyName;
}

Font::~Font() = default;

Font* Font::createByName(const String& name, int style, float size) {
    FontFaceRef face = getFontSource().findByName(name, style);
    if (!face) {
        debugLog(String::format("Font \"%s\" not found", name.c_str()));
        return nullptr;
    }
    auto* font = new Font(std::move(face), name, style, size);
    font->cascade_ = FontFallbackList::instance().faces();
    return font;
}

Font* Font::createFromFile(const String& path, float size, bool reportFailure, int options) {
    FontFaceRef face = getFontSource().loadFile(path);
    if (!face) {
        if (reportFailure) {
            reportError(String::format("Font file \"%s\" cannot be opened", path.c_str()));
        }
        return nullptr;
    }
    // Font files name their style ("Roboto-Bold.ttf", "Roboto-BoldItalic.ttf").
    const std::string_view bytes = path.view();
    const int style = (bytes.find("Bold") != std::string_view::npos ? 1 : 0) |
                      (bytes.find("Italic") != std::string_view::npos ? 2 : 0);
    auto* font = new Font(face, face->familyName, style, size);
    if ((options & kFontFileNoCascade) == 0) {
        font->cascade_ = FontFallbackList::instance().faces();
    }
    return font;
}


String Font::getFullName() const {
    char name[255];
    const int length = face_ ? copyFontFullName(getTextFontLibrary(), resolveLibraryFace(*face_), name, sizeof name) : -1;
    return length > 0 ? String(name, length) : String();
}

void Font::setOutline(uint32_t e1, uint32_t e2, uint32_t e3, uint32_t e4, int32_t referenceSize) {
    if (e1 > kMaxOutlineExtent || e2 > kMaxOutlineExtent || e3 > kMaxOutlineExtent || e4 > kMaxOutlineExtent) {
        reportError(String::format(kOutlineTooWide, requestedName_.c_str(), e1, e2, e3, e4, kMaxOutlineExtent));
    }
    outlineExtents_[0] = e1;
    outlineExtents_[1] = e2;
    outlineExtents_[2] = e3;
    outlineExtents_[3] = e4;
    outlineReferenceSize_ = referenceSize;
}

uint32_t Font::scaledOutlineExtent(int i, float drawSize) const {
    const uint32_t extent = getOutlineExtent(i);
    if (extent == 0 || outlineReferenceSize_ <= 0 || drawSize <= 0.0f) {
        return 0;
    }
    const double scaled = std::ceil(static_cast<double>(extent) * drawSize / outlineReferenceSize_);
    return scaled > 1e6 ? 1000000u : static_cast<uint32_t>(scaled);
}

PlatformFont* Font::getPlatformFont() {
    if (platformFont_ == nullptr && face_) {
        const int id = resolveLibraryFace(*face_);
        if (id >= 0) platformFont_ = getTextFontLibrary().font(id, size_);
    }
    return platformFont_;
}

float Font::getAscent() {
    PlatformFont* font = getPlatformFont();
    return font ? font->metrics().ascent : 0.0f;
}

float Font::getDescent() {
    PlatformFont* font = getPlatformFont();
    return font ? font->metrics().descent : 0.0f;
}

float Font::getLeading() {
    PlatformFont* font = getPlatformFont();
    return font ? font->metrics().lineGap : 0.0f;
}

int Font::getLineHeight() {
    return static_cast<int>(getAscent() + getDescent() + getLeading());
}

int Font::measureTextWidth(const String& text) {
    PlatformFont* font = getPlatformFont();
    if (font == nullptr || text.isEmpty()) {
        return 0;
    }
    static Typesetter typesetter(getTextFontLibrary());
    const TextLayout layout = typesetter.layout(text.view(), font->faceId(), font->size());
    if (layout.lines.empty()) {
        return 0;
    }
    return static_cast<int>(std::ceil(layout.lines.front().width - 1e-4f));
}

ITextLayout* Font::createLayout(const String& text, int flags, bool wrap, int, float boxWidth, float boxHeight,
                               float scale, float extraLineSpacing) {
    return new CoreTextLayout(*this, text, flags, wrap, boxWidth, boxHeight, scale, extraLineSpacing);
}

} // namespace ql
