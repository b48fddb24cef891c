/*
 * Finds the downloaded copy of a virtual path, and either deletes it or merges the application's
 * own JSON document into it. Both operations go through downloadedCopyPath, which asks the
 * secondary mount for the real file. A merge reads and parses that copy, lays the own members over
 * the parsed tree, writes the tree out as text and replaces the copy atomically, so any failure
 * before the final rename leaves the old copy in place. The merge switch is only stored here:
 * neither the discard nor the merge consults it, so the caller has to choose between them.
 */
#include "files/DownloadedData.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "core/FloatText.h"
#include "core/Log.h"
#include "core/String.h"
#include "core/StringBuilder.h"
#include "files/FileOperations.h"
#include "files/IMount.h"
#include "files/Paths.h"
#include "files/StandardDirectories.h"
#include "files/VirtualFileSystem.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"

namespace ql {

namespace {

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
    // Opening at the end (ate) lets tellg give the size before anything is read or allocated.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return false;
    }
    const std::streamoff size = in.tellg();
    // tellg gives -1 on failure, so the sign is tested before the cast, which would turn -1 into a
    // huge value.
    if (size < 0 || static_cast<unsigned long long>(size) > limit) {
        return false;
    }
    out.resize(static_cast<size_t>(size));
    in.seekg(0);
    // read sets the fail bit when fewer than size bytes arrive, so a file that shrank since tellg
    // yields false. An empty file reads zero bytes and succeeds.
    return static_cast<bool>(in.read(out.data(), size));
}

// target := target with every member of source set over it (in place, so the member order stays);
// objects on both sides are merged.
void mergeInto(JsonObject& target, const JsonObject& source, int depth) {
    // For example, {"a":1,"b":{"x":1,"y":2}} as target and {"b":{"y":3},"c":4} as source give
    // {"a":1,"b":{"x":1,"y":3},"c":4}: b is merged, c is added, and a stays because only the
    // source's keys are visited.
    for (int i = 0; i < source.size(); ++i) {
        const String& key = source.keyAt(i);
        const JsonNode* member = source.childAt(i);
        JsonNode* existing = target.find(key);
        if (existing != nullptr && existing->isObject() && member->isObject() && depth < kMaxMergeDepth) {
            mergeInto(*existing->asObject(), *member->asObject(), depth + 1);
        } else {
            // Reached for a new key, for a pair that is not two objects (arrays are replaced
            // whole, not joined), and at the depth limit, which bounds the recursion. The member
            // is cloned because source is const and keeps its own nodes.
            target.replaceNode(key, member->clone());
        }
    }
}

// Compact JSON text of node. A float keeps its float form ("1250.0", not "1250"), so that the readers of the
// merged document see the same kinds of numbers as in the downloaded one.
void writeMerged(const JsonNode* node, StringBuilder& out, int depth) {
    // Containers at the depth limit fall through to the last branch, where writeTo writes them
    // whole and their floats no longer get the treatment below.
    if (const JsonObject* object = node->asObject(); object != nullptr && depth < kJsonMaxDepth) {
        out.appendChar('{');
        for (int i = 0; i < object->size(); ++i) {
            if (i > 0) {
                out.appendChar(',');
            }
            writeJsonString(object->keyAt(i), out);
            out.appendChar(':');
            writeMerged(object->childAt(i), out, depth + 1);
        }
        out.appendChar('}');
    } else if (const JsonArray* array = node->asArray(); array != nullptr && depth < kJsonMaxDepth) {
        out.appendChar('[');
        for (int i = 0; i < array->size(); ++i) {
            if (i > 0) {
                out.appendChar(',');
            }
            writeMerged(array->get(i), out, depth + 1);
        }
        out.appendChar(']');
    } else if (const JsonNumber* number = node->asNumber(); number != nullptr && number->isFloat() &&
                                                           std::isfinite(number->getFloat())) {
        char text[kFloatTextCapacity];
        const int n = writeFloatShortest(number->getFloat(), text);
        out.append(text, n);
        // Only digits and a minus sign means the text would read back as an integer: "1250"
        // becomes "1250.0", while "0.5" and a text with an exponent already show a float and stay
        // as they are.
        if (std::string_view(text, static_cast<size_t>(n)).find_first_not_of("-0123456789") == std::string_view::npos) {
            out.append(".0", 2);
        }
    } else {
        // Takes everything else: strings, integers, literals, and non-finite floats, for which a
        // ".0" suffix would make no sense.
        node->writeTo(out);
    }
}

} // namespace

void setMergeDownloadedData(bool merge) { mergeSwitch() = merge; }
bool isMergeDownloadedDataEnabled() { return mergeSwitch(); }

std::string downloadedCopyPath(const std::string& virtualPath) {
    const std::shared_ptr<IMount> secondary = VirtualFileSystem::instance()->secondary();
    const std::string path = normalizedPath(virtualPath);
    // An empty result stands for no secondary mount, a path that normalizes to nothing and a file
    // the mount lacks alike; callers can't tell these apart.
    if (!secondary || path.empty() || !secondary->exists(path.c_str())) {
        return std::string();
    }
    return secondary->realPath(path);
}

bool discardDownloadedFile(const std::string& virtualPath) {
    const std::string real = downloadedCopyPath(virtualPath);
    // The file system is asked again after the mount, so a copy that has already vanished counts
    // as discarded instead of failing in remove.
    if (real.empty() || !pathIsFileOrDirectory(real)) {
        return true;
    }
    if (std::remove(real.c_str()) != 0) {
        // errno is saved first because the formatting and reporting calls may change it.
        const int error = errno;
        reportError(String::format(kRemoveFailed, virtualPath.c_str(), std::strerror(error)));
        return false;
    }
    return true;
}

namespace {

// The merge of the downloaded copy with the own document (null when the own text did not parse).
bool mergeWithOwn(const std::string& virtualPath, const JsonNode* own) {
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
    const std::unique_ptr<JsonNode> downloaded(parseJsonStrict(downloadedText.data(), downloadedText.size()));
    // The own document is checked here for both public overloads, so a null or non-object one is
    // refused before anything is changed.
    if (downloaded == nullptr || !downloaded->isObject() || own == nullptr || !own->isObject()) {
        debugLog(String::format(kMergeNotObject, virtualPath.c_str()));
        return false;
    }
    // The downloaded tree is the target, which is why members only it has survive while the own
    // values win every conflict.
    mergeInto(*downloaded->asObject(), *own->asObject(), 0);
    StringBuilder text;
    writeMerged(downloaded.get(), text, 0);
    const String merged = text.toString();
    if (!writeFileAtomically(real, merged.c_str(), static_cast<size_t>(merged.length()))) {
        return false;
    }
    // The atomic write puts a new file under this name, and the old file's backup mark went with
    // the old file, so it is set again.
    excludeFromBackup(String(real.c_str()));
    return true;
}

} // namespace

bool mergeDownloadedDocument(const std::string& virtualPath, const char* ownText, size_t ownLength) {
    std::unique_ptr<JsonNode> own;
    // Null or oversized text is not parsed and leaves own null, which mergeWithOwn turns into a
    // false result.
    if (ownText != nullptr && ownLength <= kMaxMergedDocumentBytes) {
        own.reset(parseJsonStrict(ownText, ownLength));
    }
    return mergeWithOwn(virtualPath, own.get());
}

bool mergeDownloadedDocument(const std::string& virtualPath, const JsonNode& own) {
    return mergeWithOwn(virtualPath, &own);
}

} // namespace ql
