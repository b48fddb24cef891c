/*
 * Moves JSON documents between memory and disk. On the way out, a node tree becomes compact text
 * that is handed to an atomic or manifest writer. On the way in, a file is read in chunks up to a
 * byte limit, parsed into an object and wrapped in a JsonObjectRef. Failed loads are reported at
 * each stage they pass through, so one bad file can log several messages.
 */
#include "json/JsonFile.h"

#include <cstdio>
#include <memory>

#include "core/Log.h"
#include "core/StringBuilder.h"
#include "files/FileOperations.h"
#include "files/StandardDirectories.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "json/JsonTexts.h"

namespace ql {

namespace {

constexpr int kSaveInitialCapacity = 4096;
constexpr int kManifestInitialCapacity = 65536;
constexpr char kSaveFailed[] = "JSON: cannot save the document to ";
constexpr char kReadFailed[] = "JSON: cannot read ";
constexpr char kFileTooLarge[] = "JSON: file too large: ";

// unique_ptr calls this only for a non-null pointer, so fclose never receives null after a failed
// open.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

bool saveJsonFile(const JsonNode* node, const String& virtualPath) {
    // toJsonString hands over a heap string; the unique_ptr frees it on both return paths.
    std::unique_ptr<String> text(JsonNode::toJsonString(node, kSaveInitialCapacity));
    const String realPath = resolveVirtualPath(virtualPath);
    if (!writeFileAtomically(realPath, text->c_str(), static_cast<size_t>(text->length()))) {
        reportError(String(kSaveFailed) + realPath);
        return false;
    }
    return true;
}

bool writeDocumentsManifest(const JsonNode* manifest) {
    std::unique_ptr<String> text(JsonNode::toJsonString(manifest, kManifestInitialCapacity));
    return writeManifestText(*text);
}

bool readJsonFileText(const String& path, String& text, long maxBytes) {
    // Binary mode keeps the bytes unchanged, so the total counts exactly what is stored.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (file == nullptr) {
        reportError(String(kReadFailed) + path);
        return false;
    }
    StringBuilder builder(4096);
    char chunk[65536];
    long total = 0;
    for (;;) {
        const size_t n = std::fread(chunk, 1, sizeof chunk, file.get());
        if (n == 0) {
            break;
        }
        total += static_cast<long>(n);
        // Checked before appending, so the builder never exceeds maxBytes; a file of exactly
        // maxBytes is accepted.
        if (total > maxBytes) {
            reportError(String(kFileTooLarge) + path);
            return false;
        }
        builder.append(chunk, static_cast<int>(n));
    }
    // fread returns 0 at the end of the file and on an error alike; only ferror tells them apart.
    // Text is assigned after this check, so a failed read leaves the caller's string unchanged.
    if (std::ferror(file.get()) != 0) {
        reportError(String(kReadFailed) + path);
        return false;
    }
    text = builder.toString();
    return true;
}

JsonObjectRef JsonObjectRef::load(const String& path) {
    String text;
    if (!readJsonFileText(path, text, kMaxJsonFileBytes)) {
        reportError(String(json_texts::kLoadFailed) + path);
        return JsonObjectRef(nullptr);
    }
    JsonObject* object = parseJsonObject(text);
    if (object == nullptr) {
        reportError(String(json_texts::kLoadFailed) + path);
    }
    return JsonObjectRef(object);
}

bool loadRequiredJsonFile(JsonObjectRef& holder, const String& name) {
    const String path = resolveDocumentsPath(name);
    // Loading into a local reference keeps the holder's old document until the new one has been
    // read and parsed.
    JsonObjectRef loaded(nullptr);
    if (!name.isEmpty() && pathIsFileOrDirectory(path)) {
        loaded = JsonObjectRef::load(path);
    }
    if (!loaded) {
        reportError(String::format(json_texts::kRequiredFileMissing, name.c_str()));
        return false;
    }
    holder = std::move(loaded);
    return true;
}

} // namespace ql
