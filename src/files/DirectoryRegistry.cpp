/*
 * Turns a directory id and a file name into a path and refuses names that would climb out of the
 * directory. filePath does the lookup, the name check and the join; pathIfPresent builds on it and
 * then asks whether the file exists. Failures come back as an empty String, so callers test the
 * result.
 */
#include "files/DirectoryRegistry.h"

#include <algorithm>
#include <string_view>

#include "core/Log.h"
#include "files/VirtualFileSystem.h"

namespace ql {

namespace {

constexpr const char kNoDirectoryFormat[] = "directory registry: no directory for id %d";
constexpr const char kRefusedNameFormat[] = "directory registry: the name \"%s\" would leave directory %d";

// A name that stays inside its directory: no ".." part, no backslash, colon or control character.
bool staysInside(std::string_view name) {
    size_t start = 0;
    while (start <= name.size()) {
        // Without a further '/' find gives npos, which min turns into the size, so the last part
        // is tested too. For "a/../b" the second part is "..", which refuses the name; "a..b"
        // passes because only a whole part is compared.
        const size_t end = std::min(name.find('/', start), name.size());
        if (name.substr(start, end - start) == "..") {
            return false;
        }
        start = end + 1;
    }
    for (const char c : name) {
        // The cast matters where char is signed: bytes from 0x80 up would be negative and count as
        // control characters.
        if (c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            return false;
        }
    }
    return true;
}

} // namespace

DirectoryRegistry& DirectoryRegistry::instance() {
    static DirectoryRegistry registry;
    return registry;
}

void DirectoryRegistry::setDirectory(int32_t id, const String& directory) { directories_[id] = directory; }

void DirectoryRegistry::removeDirectory(int32_t id) { directories_.erase(id); }

String DirectoryRegistry::filePath(int32_t id, const String& name) const {
    const auto found = directories_.find(id);
    if (found == directories_.end()) {
        reportError(String::format(kNoDirectoryFormat, id));
        return String();
    }
    const std::string_view text = name.view();
    if (!staysInside(text)) {
        reportError(String::format(kRefusedNameFormat, name.c_str(), id));
        return String();
    }
    const String& directory = found->second;
    if (directory.isEmpty()) {
        return name;
    }
    const std::string_view dir = directory.view();
    if (dir.back() == kSeparator || (!text.empty() && text.front() == kSeparator)) {
        return directory + name;
    }
    return directory + String("/") + name;
}

String DirectoryRegistry::pathIfPresent(int32_t id, const String& name) const {
    if (name.isEmpty()) {
        return String();
    }
    String path = filePath(id, name);
    if (path.isEmpty()) {
        return path;
    }
    bool present = false;
    // An installed test replaces the file system; with neither, nothing counts as present.
    if (presence_) {
        present = presence_(path);
    } else if (VirtualFileSystem* files = VirtualFileSystem::instance()) {
        present = files->exists(path.c_str());
    }
    return present ? path : String();
}

} // namespace ql
