/*
 * Reads JSON and TOML documents from streams and paths, and keeps parsed ones in two caches.
 * JsonPreloadCache is a replaceable global whose documents are handed over to the taker, while
 * JsonDocumentCache keeps ownership and lends raw pointers. Path-based loading goes through
 * parseStreamByPath, which picks the parser by file name. The descriptor, configuration and record
 * loaders add their own rules for missing files and for documents that are not objects.
 */
#include "assets/JsonDocuments.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "stream/OpenStream.h"
#include "files/VirtualFileSystem.h"
#include "core/Log.h"
#include "json/JsonParser.h"
#include "json/TomlParser.h"

namespace ql {

namespace {

// Largest document text parsed from a stream.
constexpr uint64_t kMaxDocumentBytes = 256ull << 20;

// Owns the current cache through a raw pointer. Replacing it by exchange means each old pointer is
// received by one caller, which then deletes it or hands it on.
std::atomic<JsonPreloadCache*> gPreloadCache{nullptr};

// The stream's whole text, or false.
bool streamText(Stream& stream, String& text) {
    if (!stream.isOpen()) {
        return false;
    }
    const MappedBuffer& contents = stream.contents();
    uint64_t size = stream.size() < contents.length() ? stream.size() : contents.length();
    if (!contents.data() || size == 0 || size > kMaxDocumentBytes) {
        return false;
    }
    // The std::string copy supplies the terminating zero that c_str promises; the mapped bytes
    // need not end in one.
    text = String(std::string(reinterpret_cast<const char*>(contents.data()), static_cast<size_t>(size)).c_str());
    return true;
}

} // namespace

std::unique_ptr<JsonNode> parseStreamJson(Stream& stream) {
    if (!stream.isOpen()) {
        return nullptr;
    }
    const MappedBuffer& contents = stream.contents();
    uint64_t size = stream.size() < contents.length() ? stream.size() : contents.length();
    if (!contents.data() || size == 0 || size > kMaxDocumentBytes) {
        return nullptr;
    }
    return std::unique_ptr<JsonNode>(
        parseJsonBytes(reinterpret_cast<const char*>(contents.data()), static_cast<size_t>(size)));
}

namespace {

// Keeps the first message of a parse.
class JsonDocumentsFirstError : public JsonErrorListener {
public:
    String message;
    void onError(const String& text) override {
        // Later messages are ignored, because errors after the first are often only its
        // consequences.
        if (message.isEmpty()) message = text;
    }
};

} // namespace

// Throws nlohmann's parse_error on malformed text. A closed stream or one without data gives an
// empty range, which is also a parse error, so callers must be ready to catch.
nlohmann::json parseStreamJsonValue(Stream& stream) {
    const MappedBuffer& contents = stream.contents();
    const uint64_t size = stream.isOpen() && contents.data() != nullptr ? std::min<uint64_t>(stream.size(), contents.length()) : 0;
    const char* begin = reinterpret_cast<const char*>(contents.data());
    return nlohmann::json::parse(begin, begin + size, nullptr, true);
}

// Returns either a value or an error text. The limit is inclusive: with maxBytes 100, a document
// of 100 bytes is parsed and one of 101 is "too large".
JsonValueResult parseStreamJsonNode(Stream& stream, uint64_t maxBytes) {
    JsonValueResult result;
    if (!stream.isOpen()) {
        result.error = "not open";
        return result;
    }
    const MappedBuffer& contents = stream.contents();
    const uint64_t size = stream.size() < contents.length() ? stream.size() : contents.length();
    if (!contents.data() || size == 0) {
        result.error = "empty";
        return result;
    }
    if (size > maxBytes) {
        result.error = "too large";
        return result;
    }
    JsonDocumentsFirstError listener;
    result.value.reset(parseJsonBytes(reinterpret_cast<const char*>(contents.data()), static_cast<size_t>(size), &listener));
    if (!result.value) {
        // Falls back to a general text when the parser failed without reporting a message.
        result.error = listener.message.isEmpty() ? String("not JSON") : listener.message;
    }
    return result;
}

std::unique_ptr<JsonNode> loadDescriptorDocument(const std::string& path, uint64_t maxBytes, std::string* error) {
    std::unique_ptr<JsonNode> document;
    std::string reason;
    if (JsonPreloadCache* cache = JsonPreloadCache::instance()) {
        // A preloaded document is removed from the cache by this call, so asking again for the
        // same path reads the file. maxBytes applies only to the stream branch below.
        document = cache->takeOrLoad(path);
        if (!document) reason = "cannot be read or parsed";
    } else {
        StreamPtr stream = openStream(path, 0);
        if (!Stream::isOpen(stream)) {
            reason = "cannot be opened";
        } else {
            JsonValueResult parsed = parseStreamJsonNode(*stream, maxBytes);
            document = std::move(parsed.value);
            if (!document) reason = std::string(parsed.error.view());
        }
    }
    // Arrays and plain values are dropped here, so a non-null result from either branch is an
    // object.
    if (document && document->asObject() == nullptr) {
        document.reset();
        reason = "is not a JSON object";
    }
    if (!document && error != nullptr) {
        *error = path + ": " + reason;
    }
    return document;
}

std::unique_ptr<JsonNode> parseStreamObjectDocument(Stream& stream) {
    String text;
    if (!streamText(stream, text)) {
        return nullptr;
    }
    return std::unique_ptr<JsonNode>(parseTomlDocument(text));
}

std::unique_ptr<JsonNode> parseStreamByPath(Stream& stream, const std::string& path) {
    return isTomlFileName(String(path.c_str())) ? parseStreamObjectDocument(stream) : parseStreamJson(stream);
}

std::unique_ptr<JsonNode> loadJsonDocument(const std::string& path) {
    StreamPtr stream = openStream(path, 0);
    if (!stream) {
        return nullptr;
    }
    // Only a null stream is tested above; both parsers check for themselves that the stream is
    // open and return null if it is not.
    return parseStreamByPath(*stream, path);
}

// Installs the new cache before deleting the old one, so instance() does not return null in
// between. References from an earlier create dangle after this call.
JsonPreloadCache& JsonPreloadCache::create() {
    JsonPreloadCache* fresh = new JsonPreloadCache();
    JsonPreloadCache* previous = gPreloadCache.exchange(fresh);
    if (previous) {
        reportError("", true);
        delete previous;
    }
    return *fresh;
}

JsonPreloadCache* JsonPreloadCache::instance() { return gPreloadCache.load(); }

void JsonPreloadCache::destroy() { delete gPreloadCache.exchange(nullptr); }

// Clears the global and passes ownership to the caller, so the documents outlive the cache's time
// as the global one.
std::unique_ptr<JsonPreloadCache> JsonPreloadCache::detach() {
    return std::unique_ptr<JsonPreloadCache>(gPreloadCache.exchange(nullptr));
}

std::unique_ptr<JsonNode> JsonPreloadCache::put(const std::string& realPath, std::unique_ptr<JsonNode> document) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::unique_ptr<JsonNode>& slot = documents_[realPath];
    std::unique_ptr<JsonNode> displaced = std::move(slot);
    slot = std::move(document);
    // The displaced document goes back to the caller, so it is destroyed after the lock is
    // released, or can be kept.
    return displaced;
}

std::unique_ptr<JsonNode> JsonPreloadCache::take(const std::string& realPath) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = documents_.find(realPath);
    if (found == documents_.end() || found->second == nullptr) {
        return nullptr;
    }
    taken_.fetch_add(1);
    // Moving out leaves a null entry under the path. The test above treats it like an absent one,
    // so a second take returns null until put fills the slot again.
    return std::move(found->second);
}

std::vector<std::unique_ptr<JsonNode>> JsonPreloadCache::takeAll() {
    std::vector<std::unique_ptr<JsonNode>> all;
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [path, document] : documents_) {
        if (document != nullptr) {
            // Leaves null entries as take does, but does not add to the taken_ count.
            all.push_back(std::move(document));
        }
    }
    return all;
}

std::unique_ptr<JsonNode> JsonPreloadCache::takeOrLoad(const std::string& realPath) {
    std::unique_ptr<JsonNode> document = take(realPath);
    // take has released the lock by now, so a slow load does not block other users of the cache.
    return document ? std::move(document) : loadJsonDocument(realPath);
}

JsonNode* JsonDocumentCache::find(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = documents_.find(path);
    // Null can mean an unknown path or one stored with a null document; contains tells them apart.
    return found == documents_.end() ? nullptr : found->second.get();
}

bool JsonDocumentCache::contains(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return documents_.count(path) != 0;
}

JsonNode* JsonDocumentCache::insert(const std::string& path, std::unique_ptr<JsonNode> document) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::unique_ptr<JsonNode>& slot = documents_[path];
    if (slot) {
        // Raw pointers from find or getOrLoad may still be in use, so a replaced document is kept
        // in retired_ instead of being destroyed.
        retired_.push_back(std::move(slot));
    }
    slot = std::move(document);
    loads_.fetch_add(1);
    return slot.get();
}

JsonNode* JsonDocumentCache::getOrLoad(const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = documents_.find(path);
        if (found != documents_.end()) {
            // A stored null is returned as it is, so a document that failed to parse is not read
            // again through this method.
            return found->second.get();
        }
    }
    misses_.fetch_add(1);
    // The lock must be released first, because insert takes the same mutex. Two threads can
    // therefore both miss and load one path; the later insert retires the earlier document, whose
    // pointer stays valid.
    return load(path);
}

JsonNode* JsonDocumentCache::load(const std::string& path) {
    StreamPtr stream = openStream(path, 0);
    if (!stream) {
        // A file that cannot be opened counts as a load but is not stored, so the next getOrLoad
        // tries again. A parse failure, in contrast, is stored as null by insert.
        loads_.fetch_add(1);
        return nullptr;
    }
    return insert(path, parseStreamByPath(*stream, path));
}

namespace {

// An object document, or null; a non-object is reported and dropped.
std::unique_ptr<JsonNode> asObjectDocument(std::unique_ptr<JsonNode> document, const std::string& path) {
    // A null document passes through without a report; only a parsed document of the wrong kind is
    // reported.
    if (document && !document->isObject()) {
        reportError(String::format("%s does not hold an object", path.c_str()));
        return nullptr;
    }
    return document;
}

} // namespace

bool loadConfigDocument(ConfigDocumentOwner& owner) {
    const std::string path = owner.configPath();
    StreamPtr stream = openStream(path, 0);
    if (!stream) {
        debugLog(String::format("no configuration file %s", path.c_str()));
        return false;
    }
    const MappedBuffer& contents = stream->contents();
    const std::string text(reinterpret_cast<const char*>(contents.data()),
                           static_cast<size_t>(contents.data() ? contents.length() : 0));
    // Compares the exact text, so "{ }" goes on to the parser and is applied as an empty object.
    if (text.empty() || text == "{}") {
        debugLog(String::format("nothing to apply for %s", owner.configName().c_str()));
        return false;
    }
    std::unique_ptr<JsonNode> document;
    {
        // Parser errors are silenced for this block only; a failure is told by the debug line
        // below instead.
        JsonQuietErrorsScope quiet;
        document = parseStreamByPath(*stream, path);
    }
    if (!document || !document->isObject()) {
        debugLog(String::format("configuration %s does not parse as an object", path.c_str()));
        return false;
    }
    // Reached only with a parsed object, so the owner keeps its present settings on each failure
    // path above.
    owner.applyConfig(*document->asObject());
    return true;
}

std::unique_ptr<JsonNode> loadRecordDocument(const std::string& path, bool usePreload) {
    if (usePreload) {
        if (JsonPreloadCache* cache = JsonPreloadCache::instance()) {
            // The preload cache is looked up by real path, so the path has to be resolved first.
            const std::string realPath = VirtualFileSystem::instance()->getRealPath(path);
            // With a cache in place, a miss returns null and the file is not opened.
            return asObjectDocument(cache->take(realPath), path);
        }
    }
    StreamPtr stream = openStream(path, 0);
    if (!stream) {
        // A missing file counts as an empty record, so callers can tell it from a document that
        // failed to parse or is no object, which gives null.
        return std::make_unique<JsonObject>();
    }
    return asObjectDocument(parseStreamByPath(*stream, path), path);
}

} // namespace ql
