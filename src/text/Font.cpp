#include "text/Font.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>

#include "core/Log.h"
#include "port/text/Typesetter.h"
#include "stream/OpenStream.h"
#include "text/CoreTextLayout.h"

namespace ql {

namespace {

IFontSource* gFontSource = nullptr;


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

namespace {

// The key a font file's face is remembered by: the file itself (the real path behind a virtual one, made
// canonical), so that the file asked for by two paths ("fonts/a.ttf" inside the data set and its absolute
// path) loads once and both share the face. A path that names no file on disk (an entry of a pack) is
// its own key.
std::string fontFileKey(const String& path) {
    IStreamSource* source = streamSource();
    const std::string real = source != nullptr ? source->realPathOf(path.c_str()) : std::string(path.view());
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::canonical(real, error);
    if (error || !std::filesystem::is_regular_file(canonical, error)) return std::string(path.view());
    return canonical.string();
}

} // namespace

int loadFontFileFace(const String& path, const String& family) {
    if (path.isEmpty()) return -1;
    LibraryState& state = libraryState();
    const std::string key = fontFileKey(path);
    if (auto found = state.files.find(key); found != state.files.end() && found->second >= 0) {
        return found->second;
    }
    StreamPtr stream = openStream(path);
    if (!Stream::isOpen(stream)) return -1;
    // Only bytes FreeType reads as a face make a font: a folder, an empty file or any other file gives none
    // (and is not remembered, so a font written there later still loads).
    const uint64_t size = stream->size();
    if (size == 0 || size > FontLibrary::kMaxFaceBytes) return -1;
    std::vector<uint8_t> bytes;
    if (stream->hasContents()) {
        const MappedBuffer& contents = stream->contents();
        if (contents.length() != size || contents.data() == nullptr) return -1;
        bytes.assign(contents.data(), contents.data() + size);
    } else {
        bytes.resize(static_cast<size_t>(size));
        if (stream->read(bytes.data(), size) != size) return -1;
    }
    // The file is only tried as a font: bytes that are none give no face and no error report.
    const int id = state.library.tryAddFace(std::move(bytes), std::string(family.view()));
    if (id < 0) {
        debugLog(String::format("Font file \"%s\" holds no font", path.c_str()));
        return -1;
    }
    state.files[key] = id;
    return id;
}

FontFaceRef FontCatalog::loadFile(const String& path) {
    for (const FontFaceRef& face : faces_) {
        if (face->path == path) {
            return face;
        }
    }
    const String family = baseNameOf(path);
    if (loadFontFileFace(path, family) < 0) {
        return nullptr;
    }
    auto face = std::make_shared<FontFace>(FontFace{family, path});
    faces_.push_back(face);
    return face;
}

int resolveLibraryFace(const FontFace& face) {
    LibraryState& state = libraryState();
    if (!face.path.isEmpty()) {
        const std::string path(face.path.view());
        const std::string key = fontFileKey(face.path);
        auto found = state.files.find(key);
        if (found == state.files.end()) {
            found = state.files.emplace(key, state.library.addFaceFile(path, std::string(face.familyName.view()))).first;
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
        // Only a file that cannot be opened is worth a report; bytes that are no font just give none.
        if (reportFailure && !Stream::isOpen(openStream(path))) {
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
    // A name that fills the buffer comes back with its terminator in the last byte (and that byte counted):
    // the text ends before it.
    const int kept = std::min(length, static_cast<int>(sizeof name) - 1);
    return kept > 0 ? String(name, kept) : String();
}

void Font::setOutline(uint32_t e1, uint32_t e2, uint32_t e3, uint32_t e4, int32_t referenceSize) {
    if (e1 > kMaxOutlineExtent || e2 > kMaxOutlineExtent || e3 > kMaxOutlineExtent || e4 > kMaxOutlineExtent) {
        reportError(String()); // an empty text, the error hook called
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
