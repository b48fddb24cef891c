/*
 * Turns a path with a define list into a vertex and a fragment program. load splits the path at
 * the first '#', then buildPrograms derives both program names from the file name, parses the list
 * into constants and extra strings, and asks the device's library for the two stages. Both stages
 * get the same constants and extras, and so does the fallback pair. The pair is filled before it
 * replaces the member, so a holder of the earlier shared pointer keeps an unchanged pair.
 */
#include "render/ShaderPairResource.h"

#include <cerrno>
#include <cstdlib>

#include "core/Log.h"
#include "render/device/GpuResource.h"
#include "render/device/ShaderLibrary.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {

// The position in this table is the id: "TINT" at index 10 is 210. Inserting or reordering names
// shifts the ids of those behind them.
constexpr const char* kNamedFlags[19] = {
    "ALPHA_CUTOUT",  "GREYSCALE",   "PREMULTIPLIED", "VERTEX_COLOUR", "TEXTURED",   "MASKED",  "ADDITIVE",
    "DISTANCE_FIELD", "OUTLINE",    "SHADOW",        "TINT",          "FOG",        "LIGHTING", "SKINNED",
    "INSTANCED",     "CLIP_RECT",   "DESATURATE",    "SCROLL_UV",     "DEBUG"};
constexpr const char* kMarkerBit = "define_bit(";
constexpr const char* kMarkerInt = "define_int(";
// Both markers are 11 characters long, so one length serves either.
constexpr size_t kMarkerLength = 11;
constexpr const char* kRemoved = "\r";

std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\n");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\n");
    return text.substr(first, last - first + 1);
}

// Writes out only on success. The whole trimmed text has to be one decimal number: "12x" fails
// because parsing stops at 'x'. errno is cleared first since strtol sets it on overflow but never
// resets it.
bool readInt(const std::string& text, int32_t& out) {
    const std::string t = trim(text);
    if (t.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(t.c_str(), &end, 10);
    if (end == t.c_str() || *end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX) return false;
    out = static_cast<int32_t>(value);
    return true;
}

} // namespace

int32_t namedFlagId(const std::string& name) {
    for (int i = 0; i < 19; ++i) {
        if (name == kNamedFlags[i]) return i < 18 ? 200 + i : 300;
    }
    return 0;
}

ShaderDefines parseShaderDefineList(const std::string& list) {
    ShaderDefines out;
    size_t start = 0;
    // The bound includes list.size() so that a trailing '#' yields one last empty piece, which is
    // skipped like the one before a leading '#'.
    while (start <= list.size()) {
        size_t end = list.find(kShaderDefineSeparator, start);
        if (end == std::string::npos) end = list.size();
        std::string piece = list.substr(start, end - start);
        // Carriage returns are removed anywhere in the piece; trim does not strip them.
        for (size_t at = piece.find(kRemoved); at != std::string::npos; at = piece.find(kRemoved)) {
            piece.erase(at, std::char_traits<char>::length(kRemoved));
        }
        piece = trim(piece);
        start = end + 1;
        if (piece.empty()) continue;
        bool integer = false;
        size_t f = piece.find(kMarkerBit);
        if (f == std::string::npos) {
            f = piece.find(kMarkerInt);
            integer = f != std::string::npos;
        }
        const size_t g = piece.find(')');
        // Pieces without a complete marker end here, also one with no ')' or with its first ')'
        // ahead of the arguments. A known name becomes a constant, other text goes to the extras
        // whole.
        if (f == std::string::npos || g == std::string::npos || g < f + kMarkerLength) {
            if (const int32_t id = namedFlagId(piece); id != 0) {
                // Named flags share the id space of the markers, and emplace keeps an existing
                // entry: after "#TINT", "define_int(210, 4)" changes nothing.
                out.constants.emplace(static_cast<uint32_t>(id), makeShaderConstant(true));
            } else {
                out.extras.push_back(piece);
            }
            continue;
        }
        // For "define_int(401, 3)" f is 0 and g is 17, so this takes 6 characters from 11 on:
        // "401, 3".
        const std::string inner = piece.substr(f + kMarkerLength, g - f - kMarkerLength);
        int32_t id = 0;
        if (!integer) {
            // An unreadable or negative id drops the piece silently; it does not become an extra.
            if (readInt(inner, id) && id >= 0) out.constants.emplace(static_cast<uint32_t>(id), makeShaderConstant(true));
            continue;
        }
        const size_t comma = inner.find(',');
        int32_t value = 0;
        if (comma != std::string::npos && readInt(inner.substr(0, comma), id) && id >= 0 &&
            readInt(inner.substr(comma + 1), value)) {
            out.constants.emplace(static_cast<uint32_t>(id), makeShaderConstant(value));
        }
    }
    return out;
}

// Cuts at the last dot only: "ui\sprite.v2.shader" gives "sprite.v2".
std::string shaderProgramBase(const std::string& path) {
    std::string p = path;
    for (char& c : p) {
        if (c == '\\') c = '/';
    }
    const size_t slash = p.find_last_of('/');
    if (slash != std::string::npos) p = p.substr(slash + 1);
    const size_t dot = p.find_last_of('.');
    if (dot != std::string::npos) p = p.substr(0, dot);
    return p;
}

bool ShaderPairResource::load(const std::string& path, const std::string& name, ql3dContext& device) {
    path_ = path;
    name_ = name;
    defineList_.clear();
    const size_t separator = path.find(kShaderDefineSeparator);
    if (separator != std::string::npos) {
        // The list keeps its leading '#', which separates name and defines in the pair's key.
        defineList_ = path.substr(separator);
        path_ = path.substr(0, separator);
    }
    auto pair = std::make_shared<LoadedShaderPair>();
    buildPrograms(*pair, device);
    pair_ = std::move(pair);
    return true;
}

void ShaderPairResource::buildPrograms(LoadedShaderPair& pair, ql3dContext& device) {
    pair.key = name_ + defineList_;
    const std::string base = shaderProgramBase(path_);
    const std::string vertexName = base + kShaderVertexSuffix;
    const std::string fragmentName = base + kShaderFragmentSuffix;
    const ShaderDefines defines = parseShaderDefineList(defineList_);
    const auto library = device.shaderLibrary();
    // Without a library the pair has its key but no programs, and fellBack stays false.
    if (!library) return;
    pair.vertex = library->getProgram(vertexName, defines.constants, defines.extras);
    pair.fragment = library->getProgram(fragmentName, defines.constants, defines.extras);
    // One failed stage replaces both, so a fallback stage is never joined with a requested one.
    if (!pair.vertex || !pair.fragment) {
        debugLog(("shader pair: " + vertexName + " and " + fragmentName + " did not build; the fallback pair is used")
                     .c_str());
        pair.vertex = library->getProgram(kFallbackVertexProgram, defines.constants, defines.extras);
        pair.fragment = library->getProgram(kFallbackFragmentProgram, defines.constants, defines.extras);
        pair.fellBack = true;
    }
}

} // namespace ql
