/*
 * Turns font files into resources: registerFontFileKind hands the factory a maker for both
 * suffixes, the maker only builds an entry, and the entry's loadPayload later asks the current
 * font source for the face.
 */
#include "text/FontFileResource.h"

#include <string_view>

#include "data/ResourceFactory.h"

namespace ql {

namespace {

std::shared_ptr<ResourceEntry> makeFontFileEntry(const ResourcePathRecord& record) {
    return std::make_shared<FontFileResourceEntry>(record.path, record.flags);
}

} // namespace

std::shared_ptr<ResourcePayload> FontFileResourceEntry::loadPayload(String& failure) {
    FontFaceRef face = getFontSource().loadFile(String(path().c_str()));
    if (!face) {
        failure = String::format("the font file %s is missing or holds no font", path().c_str());
        return nullptr;
    }
    return std::make_shared<FontFilePayload>(std::move(face));
}

bool isFontFileName(const std::string& path) {
    bool suffixed = false;
    const std::string name = ResourceFactory::matchedName(path, suffixed);
    for (const char* suffix : kFontFileSuffixes) {
        const std::string_view end(suffix);
        // The name must be longer than the suffix, so a bare ".ttf" is not a font file name.
        if (name.size() > end.size()) {
            bool same = true;
            for (size_t i = 0; i < end.size() && same; ++i) {
                const char c = name[name.size() - end.size() + i];
                // Only the name's letter is lowered, so the entries of kFontFileSuffixes have to
                // be lower case to match.
                same = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == end[i];
            }
            if (same) {
                return true;
            }
        }
    }
    return false;
}

void registerFontFileKind() {
    ResourceFactory& factory = ResourceFactory::instance();
    for (const char* suffix : kFontFileSuffixes) {
        // Unregistering first lets a repeated call replace the earlier registration.
        factory.unregisterKind(suffix);
        factory.registerKind(suffix, &makeFontFileEntry);
    }
}

} // namespace ql
