/*
 * Builds file-and-name pairs and keeps the scheme prefix off the file part: both constructors here
 * and setFile pass the path through stripFilePrefix, and parse gets the same treatment by
 * constructing its result from the split text.
 */
#include "reflection/ResourceNamePair.h"

#include <cstring>

#include "reflection/ReflectionTexts.h"

namespace ql {

namespace texts = reflection_texts;

String ResourceNamePair::stripFilePrefix(const String& path) {
    if (path.length() >= texts::kResourceFilePrefixLength &&
        std::memcmp(path.c_str(), texts::kResourceFilePrefix, texts::kResourceFilePrefixLength) == 0) {
        return String::fromBytes(path.c_str() + texts::kResourceFilePrefixLength,
                                 path.length() - texts::kResourceFilePrefixLength, -1);
    }
    return path;
}

ResourceNamePair::ResourceNamePair(const String& file, const String& name) : file_(stripFilePrefix(file)), name_(name) {}

ResourceNamePair::ResourceNamePair(const ResourceNamePair& other)
    : file_(stripFilePrefix(other.file_)), name_(other.name_) {}

void ResourceNamePair::setFile(const String& file) {
    file_ = stripFilePrefix(file);
}

ResourceNamePair ResourceNamePair::parse(const char* text) {
    if (text == nullptr) {
        return ResourceNamePair();
    }
    // The first separator decides, so "a::b::c" gives file "a" and name "b::c".
    const char* separator = std::strstr(text, texts::kResourcePairSeparator);
    if (separator == nullptr) {
        return ResourceNamePair(String(text), String());
    }
    const int fileLength = static_cast<int>(separator - text);
    return ResourceNamePair(String::fromBytes(text, fileLength, -1),
                            String(separator + texts::kResourcePairSeparatorLength));
}

} // namespace ql
