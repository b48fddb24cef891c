#include "files/Paths.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "files/FileTexts.h"
#include "files/StandardDirectories.h"

namespace ql {

namespace {

// Whether the path holds one of the three texts that make normalisation do more than replace backslashes.
bool needsFullNormalization(const std::string& path) {
    const char* f1 = filetexts::kNormalizeFastPath1;
    const char* f2 = filetexts::kNormalizeFastPath2;
    const char* f3 = filetexts::kNormalizeFastPath3;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const char a = path[i];
        const char b = path[i + 1];
        if ((a == f1[0] && b == f1[1]) || (a == f2[0] && b == f2[1]) || (a == f3[0] && b == f3[1])) {
            return true;
        }
    }
    return false;
}

bool endsWithSlash(const std::string& path) { return !path.empty() && path.back() == '/'; }

} // namespace

namespace {

// The working folder, read once (see currentDirectory). Readers take a shared reference to it.
std::mutex gWorkingFolderMutex;
std::shared_ptr<const std::string> gWorkingFolder;

std::string readWorkingFolder() {
    char buffer[1024] = {};
    if (!::getcwd(buffer, sizeof(buffer) - 1)) {
        buffer[0] = '\0';
    }
    std::string result(buffer);
    normalizePath(result);
    return result;
}

std::shared_ptr<const std::string> workingFolder() {
    std::lock_guard<std::mutex> lock(gWorkingFolderMutex);
    if (!gWorkingFolder || gWorkingFolder->empty()) {
        gWorkingFolder = std::make_shared<const std::string>(readWorkingFolder());
    }
    return gWorkingFolder;
}

} // namespace

void normalizePath(std::string& path) {
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    if (path.size() < 2 || !needsFullNormalization(path)) {
        return;
    }
    const bool archive = isArchivePath(path);
    const bool absolute = !archive && path[0] == '/';
    const bool trailingSlash = path.back() == '/';

    std::vector<std::string_view> kept;
    kept.reserve(8);
    int ordinary = 0;
    const std::string_view all(path);
    size_t at = 0;
    while (at < all.size()) {
        while (at < all.size() && all[at] == '/') {
            ++at;
        }
        size_t end = all.find('/', at);
        if (end == std::string_view::npos) {
            end = all.size();
        }
        std::string_view component = all.substr(at, end - at);
        at = end;
        if (component.empty() || component == filetexts::kCurrentDirectoryText) {
            continue;
        }
        if (component == filetexts::kParentDirectoryText) {
            if ((archive && ordinary > 1) || (!archive && ordinary > 0)) {
                kept.pop_back();
                --ordinary;
            } else {
                kept.push_back(component);
            }
            continue;
        }
        kept.push_back(component);
        ++ordinary;
    }

    std::string result;
    result.reserve(path.size());
    if (absolute) {
        result.push_back('/');
    }
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) {
            result.append(filetexts::kPathSeparator);
        }
        result.append(kept[i]);
    }
    if (trailingSlash && !result.empty() && result.back() != '/') {
        result.push_back('/');
    }
    path.swap(result);
}

std::string normalizedPath(std::string path) {
    normalizePath(path);
    return path;
}

bool isArchivePath(const std::string& path) {
    return path.size() > 1 && path.find(filetexts::kArchiveMarker, 1) != std::string::npos;
}

bool isAbsolutePath(const std::string& path) { return isArchivePath(path) || (!path.empty() && path[0] == '/'); }

std::string archiveKey(const std::string& path) {
    if (!isArchivePath(path)) {
        return std::string();
    }
    size_t slash = path.find('/');
    return slash == std::string::npos ? path : path.substr(0, slash);
}

std::string pathInArchive(const std::string& path) {
    if (!isArchivePath(path)) {
        return path;
    }
    size_t slash = path.find('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string appendPath(const std::string& a, const std::string& b) {
    if (a.empty()) {
        return b;
    }
    std::string result;
    result.reserve(a.size() + b.size() + 1);
    result.append(a);
    if (!endsWithSlash(a)) {
        result.push_back('/');
    }
    result.append(b);
    return result;
}

std::string appendPathNormalized(const std::string& a, const std::string& b) {
    std::string result = appendPath(a, b);
    normalizePath(result);
    return result;
}

std::string appendPathNormalized(const std::string& a, const char* b) { return appendPathNormalized(a, std::string(b ? b : "")); }

void appendPathInPlace(std::string& a, const std::string& b) {
    if (a.empty()) {
        a = b;
        return;
    }
    if (!endsWithSlash(a)) {
        a.push_back('/');
    }
    a.append(b);
}

void appendPathInPlaceNormalized(std::string& a, const std::string& b) {
    appendPathInPlace(a, b);
    normalizePath(a);
}

bool hasPrefix(const char* s, const std::string& p) { return s && std::strncmp(s, p.c_str(), p.size()) == 0; }

bool pathStartsWith(const std::string& path, const std::string& base) {
    if (isAbsolutePath(path) == isAbsolutePath(base)) {
        return path.compare(0, base.size(), base) == 0;
    }
    std::string absolutePath = makeAbsolutePath(path);
    std::string absoluteBase = makeAbsolutePath(base);
    return absolutePath.compare(0, absoluteBase.size(), absoluteBase) == 0;
}

bool pathIsWithin(const std::string& path, const std::string& base) {
    if (base.empty()) {
        return true;
    }
    auto within = [](const std::string& p, const std::string& b) {
        return p.compare(0, b.size(), b) == 0 && (p.size() == b.size() || b.back() == '/' || p[b.size()] == '/');
    };
    if (isAbsolutePath(path) == isAbsolutePath(base)) {
        return within(path, base);
    }
    return within(makeAbsolutePath(path), makeAbsolutePath(base));
}

std::string relativePath(const std::string& path, const std::string& base) {
    if (!isAbsolutePath(path) && isAbsolutePath(base) && !isArchivePath(base)) {
        // The path counts from the working folder: compare cwd + '/' + path with base piece by piece.
        std::shared_ptr<const std::string> cwd = workingFolder();
        std::string_view pieces[3] = {*cwd, (cwd->empty() || cwd->back() == '/') ? "" : "/", path};
        size_t matched = 0;
        size_t total = 0;
        for (std::string_view piece : pieces) {
            total += piece.size();
            for (size_t i = 0; i < piece.size() && matched < base.size(); ++i, ++matched) {
                if (piece[i] != base[matched]) {
                    return path;
                }
            }
        }
        if (matched < base.size()) {
            return path;
        }
        const size_t skip = base.size() + (endsWithSlash(base) ? 0 : 1);
        if (skip >= total) {
            return std::string();
        }
        std::string joined;
        joined.reserve(total);
        for (std::string_view piece : pieces) {
            joined.append(piece);
        }
        return joined.substr(skip);
    }
    std::string p = path;
    std::string b = base;
    if (isAbsolutePath(p) != isAbsolutePath(b)) {
        if (isAbsolutePath(p)) {
            b = makeAbsolutePath(b);
        } else {
            p = makeAbsolutePath(p);
        }
    }
    if (!pathStartsWith(p, b)) {
        return path;
    }
    size_t skip = b.size() + (endsWithSlash(b) ? 0 : 1);
    return skip >= p.size() ? std::string() : p.substr(skip);
}

std::string makeAbsolutePath(const std::string& path) {
    if (isAbsolutePath(path)) {
        return path;
    }
    return appendPath(currentDirectory(), path);
}

std::string currentDirectory() { return *workingFolder(); }

void refreshCurrentDirectory() {
    std::lock_guard<std::mutex> lock(gWorkingFolderMutex);
    gWorkingFolder = std::make_shared<const std::string>(readWorkingFolder());
}

std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void replaceFileName(std::string& path, const std::string& name) { path = directoryOf(path) + name; }

std::string fileName(const std::string& path) {
    size_t at = path.rfind('/');
    if (at == std::string::npos) {
        at = path.rfind('\\');
    }
    std::string result = at == std::string::npos ? path : path.substr(at + 1);
    normalizePath(result);
    return result;
}

std::string extension(const std::string& path) {
    size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(dot);
}

std::string removeExtension(const std::string& path) {
    size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(0, dot);
}

void replaceExtension(std::string& path, const std::string& ext) {
    path = removeExtension(path);
    if (ext.compare(0, std::strlen(filetexts::kCurrentDirectoryText), filetexts::kCurrentDirectoryText) != 0) {
        path.push_back('.');
    }
    path.append(ext);
}

std::string identifierFromPath(const std::string& path) {
    std::string result = removeExtension(fileName(path));
    for (char& c : result) {
        if (c == '.') {
            c = '_';
        }
    }
    return result;
}

std::string withTrailingSlash(const std::string& path) {
    if (path.empty() || endsWithSlash(path)) {
        return path;
    }
    return path + '/';
}

std::string fileStem(const std::string& path, const std::string& suffix) {
    std::string cut = path;
    if (!suffix.empty()) {
        size_t at = path.rfind(suffix);
        if (at != std::string::npos) {
            cut = path.substr(0, at);
        }
    }
    size_t slash = cut.rfind('/');
    return slash == std::string::npos ? cut : cut.substr(slash + 1);
}

std::string cachePathOf(const char* path) {
    std::string p(path ? path : "");
    normalizePath(p);
    std::string resources(getResourceDirectory().c_str());
    normalizePath(resources);
    if (isAbsolutePath(p) && pathStartsWith(p, resources)) {
        p = relativePath(p, resources);
    }
    std::string caches(getCachesDirectory().c_str());
    normalizePath(caches);
    return appendPath(appendPathNormalized(caches, filetexts::kCacheFolder), p);
}

String cachePathOfString(const char* path) {
    std::string p(path ? path : "");
    normalizePath(p);
    if (isAbsolutePath(p)) {
        std::string resources(getResourceDirectory().c_str());
        normalizePath(resources);
        std::string documents(getDocumentsDirectory().c_str());
        normalizePath(documents);
        if (pathStartsWith(p, resources)) {
            p = relativePath(p, resources);
        } else if (pathStartsWith(p, documents)) {
            p = relativePath(p, documents);
        }
    }
    std::string caches(getCachesDirectory().c_str());
    normalizePath(caches);
    return String(appendPath(appendPathNormalized(caches, filetexts::kStringCacheFolder), p).c_str());
}

namespace {

String& dataRootStorage() {
    static String root;
    return root;
}

// The text after the first scheme marker, or the whole text without one.
std::string_view afterMarker(std::string_view text) {
    const size_t at = text.find(filetexts::kSchemeMarker);
    return at == std::string_view::npos ? text : text.substr(at + std::string_view(filetexts::kSchemeMarker).size());
}

bool matchesDirectly(std::string_view path, std::string_view pattern) {
    if (path.substr(0, pattern.size()) == pattern) {
        return true;
    }
    return pattern.size() == path.size() + 1 && pattern.substr(0, path.size()) == path &&
           pattern.back() == filetexts::kPathRuleSeparator;
}

} // namespace

void setDataRootPath(const String& realPath) {
    dataRootStorage() = realPath;
}

const String& getDataRootPath() {
    return dataRootStorage();
}

bool pathMatches(const String& path, const String& pattern) {
    if (pattern.isEmpty()) {
        return false;
    }
    if (matchesDirectly(path.view(), pattern.view())) {
        return true;
    }
    const std::string_view marker(filetexts::kSchemeMarker);
    if (path.view().find(marker) == std::string_view::npos && pattern.view().find(marker) == std::string_view::npos) {
        return false;
    }
    return matchesDirectly(afterMarker(path.view()), afterMarker(pattern.view()));
}

} // namespace ql
