#include "files/DownloadedData.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "core/Log.h"
#include "core/String.h"
#include "files/FileOperations.h"
#include "files/IMount.h"
#include "files/Paths.h"
#include "files/StandardDirectories.h"
#include "files/VirtualFileSystem.h"

namespace ql {

namespace {

using Json = nlohmann::ordered_json;

// Objects nested deeper than this in both documents are taken from the own document whole.
constexpr int kMaxMergeDepth = 64;

constexpr const char kRemoveFailed[] = "Downloaded data: cannot remove %s: %s";
constexpr const char kMergeNoCopy[] = "Downloaded data: no downloaded copy of %s to merge";
constexpr const char kMergeUnreadable[] = "Downloaded data: the downloaded copy of %s cannot be read";
constexpr const char kMergeNotObject[] = "Downloaded data: merging %s needs two JSON objects";

bool& mergeSwitch() {
    static bool merge = false;
    return merge;
}

// The whole file, at most `limit` bytes; false when it cannot be opened, is larger or reads short.
bool readWholeFile(const std::string& path, size_t limit, std::string& out) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return false;
    }
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<unsigned long long>(size) > limit) {
        return false;
    }
    out.resize(static_cast<size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(out.data(), size));
}

// target := target with every member of source set over it; objects on both sides are merged.
void mergeInto(Json& target, const Json& source, int depth) {
    for (auto member = source.begin(); member != source.end(); ++member) {
        auto existing = target.find(member.key());
        if (existing != target.end() && existing->is_object() && member->is_object() && depth < kMaxMergeDepth) {
            mergeInto(*existing, *member, depth + 1);
        } else {
            target[member.key()] = *member;
        }
    }
}

} // namespace

void setMergeDownloadedData(bool merge) { mergeSwitch() = merge; }
bool isMergeDownloadedDataEnabled() { return mergeSwitch(); }

std::string downloadedCopyPath(const std::string& virtualPath) {
    const std::shared_ptr<IMount> secondary = VirtualFileSystem::instance()->secondary();
    const std::string path = normalizedPath(virtualPath);
    if (!secondary || path.empty() || !secondary->exists(path.c_str())) {
        return std::string();
    }
    return secondary->realPath(path);
}

bool discardDownloadedFile(const std::string& virtualPath) {
    const std::string real = downloadedCopyPath(virtualPath);
    if (real.empty() || !pathIsFileOrDirectory(real)) {
        return true;
    }
    if (std::remove(real.c_str()) != 0) {
        const int error = errno;
        reportError(String::format(kRemoveFailed, virtualPath.c_str(), std::strerror(error)));
        return false;
    }
    return true;
}

bool mergeDownloadedDocument(const std::string& virtualPath, const char* ownText, size_t ownLength) {
    const std::string real = downloadedCopyPath(virtualPath);
    if (real.empty()) {
        debugLog(String::format(kMergeNoCopy, virtualPath.c_str()));
        return false;
    }
    std::string downloadedText;
    if (!readWholeFile(real, kMaxMergedDocumentBytes, downloadedText)) {
        debugLog(String::format(kMergeUnreadable, virtualPath.c_str()));
        return false;
    }
    Json downloaded = Json::parse(downloadedText, nullptr, false);
    Json own = (ownText != nullptr && ownLength <= kMaxMergedDocumentBytes)
                   ? Json::parse(ownText, ownText + ownLength, nullptr, false)
                   : Json(nullptr);
    if (!downloaded.is_object() || !own.is_object()) {
        debugLog(String::format(kMergeNotObject, virtualPath.c_str()));
        return false;
    }
    mergeInto(downloaded, own, 0);
    const std::string merged = downloaded.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (!writeFileAtomically(real, merged.data(), merged.size())) {
        return false;
    }
    excludeFromBackup(String(real.c_str()));
    return true;
}

} // namespace ql
