/*
 * Walks a folder tree depth first, picks out the data files and searches their quoted texts for
 * resource references. Each reference ends up in the found or the missing set, which, like the
 * file count, keep growing over repeated scans with the same object. Folders and files that cannot
 * be opened are logged and skipped, so one failure does not stop the walk.
 */
#include "app/ResourceReferenceScan.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/Log.h"
#include "core/String.h"
#include "files/VirtualFileSystem.h"

namespace ql {

using namespace resource_scan;

namespace {

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The bytes pass through unsigned char because tolower is undefined for negative values other than
// EOF.
std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string withSlashes(std::string path) {
    const std::string_view foreign(kForeignSeparator);
    for (size_t at = path.find(foreign); at != std::string::npos; at = path.find(foreign, at + 1)) {
        path.replace(at, foreign.size(), "/");
    }
    return path;
}

} // namespace

void ResourceReferenceScan::scanReferences(const std::string& root, const std::string& subpath) {
    std::vector<std::filesystem::path> way;
    scanFolder(root, subpath, way);
}

void ResourceReferenceScan::scanFolder(const std::string& root, const std::string& subpath,
                                       std::vector<std::filesystem::path>& way) {
    const std::string folder = root + "/" + subpath;
    // Linked folders are followed, but a link back to a folder the scan is already inside would repeat it
    // without end: such a folder is not entered again.
    std::error_code error;
    // The canonical path resolves links, so one folder reached by two routes compares equal. Only
    // the chain of folders now open is checked: a folder linked from two siblings is scanned
    // twice, and its files are counted twice.
    const std::filesystem::path real = std::filesystem::canonical(folder, error);
    if (!error && std::find(way.begin(), way.end(), real) != way.end()) {
        debugLog(String::format("resource scan: %s leads back into a folder being scanned, not entered", folder.c_str()));
        return;
    }
    std::filesystem::directory_iterator entries(folder, error);
    if (error) {
        debugLog(String::format("resource scan: cannot read the folder %s/%s", root.c_str(), subpath.c_str()));
        return;
    }
    way.push_back(real);
    for (const std::filesystem::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        std::error_code kind;
        if (entry.is_directory(kind)) {
            if (name.rfind(kSkippedFolderPrefix, 0) != 0) {
                // The added slash keeps the rule that a subpath is empty or ends with one: csv/
                // and sub give csv/sub/.
                scanFolder(root, subpath + name + "/", way);
            }
        } else if (endsWith(lowered(name), kExtension)) {
            scanFile(withSlashes(root + "/" + subpath + name));
        }
    }
    way.pop_back();
}

void ResourceReferenceScan::scanFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        debugLog(String::format("resource scan: cannot open %s", path.c_str()));
        return;
    }
    ++filesScanned_;
    char piece[kPieceBytes + 1];
    // fgets keeps one byte for the terminator, so a piece holds at most 1023 bytes. Quotes are
    // paired within a piece and start afresh in the next.
    while (std::fgets(piece, sizeof piece, file) != nullptr) {
        const std::string_view text(piece);
        for (size_t open = text.find('"'); open != std::string_view::npos;) {
            const size_t close = text.find('"', open + 1);
            if (close == std::string_view::npos) {
                break;
            }
            const std::string_view quoted = text.substr(open + 1, close - open - 1);
            const std::string_view prefix(kReferencePrefix);
            // The size must exceed the prefix, so a quoted text that is the bare prefix is passed
            // over.
            if (quoted.size() > prefix.size() && quoted.substr(0, prefix.size()) == prefix) {
                recordReference(std::string(quoted), path);
            }
            // Going on after the closing quote keeps the pairs apart: in "a","b" the comma is not
            // taken for quoted text.
            open = text.find('"', close + 1);
        }
    }
    std::fclose(file);
}

void ResourceReferenceScan::recordReference(const std::string& reference, const std::string& path) {
    std::string name = reference;
    if (endsWith(name, kReferenceEnding)) {
        name.resize(name.size() - std::string_view(kReferenceEnding).size());
    }
    // Without a file system every reference counts as missing. The insert tells whether the name
    // is new, which limits the log to one line per name.
    VirtualFileSystem* files = VirtualFileSystem::instance();
    if (files != nullptr && files->exists(name)) {
        found_.insert(name);
    } else if (missing_.insert(name).second) {
        debugLog(String::format("resource scan: %s names %s, which is not there", path.c_str(), name.c_str()));
    }
}

} // namespace ql
