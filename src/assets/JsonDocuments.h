#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "stream/Stream.h"
#include "core/String.h"
#include "json/JsonNode.h"

// JSON configuration and content documents read whole from streams, and two caches of parsed documents:
// a preload cache that documents are taken from once, and a document cache that keeps them by path.
// Paths ending in ".toml" are object documents (TOML); every other path is JSON.

namespace ql {

// The whole stream as JSON; null for a closed or empty stream or a parse failure.
std::unique_ptr<JsonNode> parseStreamJson(Stream& stream);
// The whole stream as an object document (TOML); null on failure.
std::unique_ptr<JsonNode> parseStreamObjectDocument(Stream& stream);
// Any JSON value over the stream's whole contents as a JsonNode, with the parser's first error message when
// there is none (also for a closed or empty stream and one above maxBytes).
struct JsonValueResult {
    std::unique_ptr<JsonNode> value;
    String error;
};
JsonValueResult parseStreamJsonNode(Stream& stream, uint64_t maxBytes = 256ull << 20);
// The stream's contents, from start to its size, parsed by nlohmann-json into its value type (include
// <nlohmann/json.hpp> to use the result). A malformed text (an empty or closed stream too) raises
// nlohmann::json::parse_error.
nlohmann::json parseStreamJsonValue(Stream& stream);
// By the path's suffix.
std::unique_ptr<JsonNode> parseStreamByPath(Stream& stream, const std::string& path);
// Opens `path` (mode 0) and parses it by suffix; null when it cannot be opened or parsed.
std::unique_ptr<JsonNode> loadJsonDocument(const std::string& path);

// A descriptor document (an asset's meta record): taken from the preload cache by path when one exists
// (loaded there on a miss), else read from the file (at most maxBytes) and parsed as JSON. Null, with the
// path and the reason in *error, for a missing, oversized or malformed file and for a document that is not
// an object.
std::unique_ptr<JsonNode> loadDescriptorDocument(const std::string& path, uint64_t maxBytes, std::string* error);

// Documents parsed ahead of use, by real path, each handed out once. One process-wide instance.
class JsonPreloadCache {
public:
    // Makes the process-wide instance (a second call is reported and replaces the first).
    static JsonPreloadCache& create();
    // The instance, or null before create (and after destroy).
    static JsonPreloadCache* instance();
    static void destroy();
    // Takes the process-wide instance over (null when there is none); afterwards there is none.
    static std::unique_ptr<JsonPreloadCache> detach();

    // Files the document under the path and hands back the one it displaces (null when none).
    std::unique_ptr<JsonNode> put(const std::string& realPath, std::unique_ptr<JsonNode> document);
    // The document of a path, once; null afterwards and for unknown paths.
    std::unique_ptr<JsonNode> take(const std::string& realPath);
    // Documents handed out by take so far.
    int taken() const { return taken_.load(); }
    // take, or on a miss the document loaded from the path (not stored).
    std::unique_ptr<JsonNode> takeOrLoad(const std::string& realPath);
    // Moves every document still filed out (in no particular order); the paths stay, with no document.
    std::vector<std::unique_ptr<JsonNode>> takeAll();

private:
    std::mutex mutex_;
    std::unordered_map<std::string, std::unique_ptr<JsonNode>> documents_;
    std::atomic<int> taken_{0};
};

// Parsed documents by path, shared with their readers: a document replaced under the same path is kept
// (retired) while the cache lives, so pointers handed out stay valid.
class JsonDocumentCache {
public:
    // The stored document (which may be null: a file that did not parse), or null when absent.
    JsonNode* find(const std::string& path);
    bool contains(const std::string& path);
    // Stores the document (null allowed) under the path; a previous one is retired. Counts a load.
    JsonNode* insert(const std::string& path, std::unique_ptr<JsonNode> document);
    // find; on a miss counts one and loads.
    JsonNode* getOrLoad(const std::string& path);
    // Opens and parses the path; stores the result (also null) when the file opened. An unreadable file
    // counts a load and stores nothing.
    JsonNode* load(const std::string& path);

    int loads() const { return loads_.load(); }
    int misses() const { return misses_.load(); }

private:
    std::mutex mutex_;
    std::unordered_map<std::string, std::unique_ptr<JsonNode>> documents_;
    std::vector<std::unique_ptr<JsonNode>> retired_;
    std::atomic<int> loads_{0};
    std::atomic<int> misses_{0};
};

// Something configured by a document file: where the file is, a name for log lines, and how a parsed
// document is applied.
class ConfigDocumentOwner {
public:
    virtual ~ConfigDocumentOwner() = default;
    virtual std::string configPath() const = 0;
    virtual std::string configName() const = 0;
    virtual void applyConfig(const JsonObject& document) = 0;
};

// Reads the owner's file and applies it when it holds an object. A file that says nothing ("" or "{}"),
// an unreadable file and a parse failure are debug lines; false when nothing was applied.
bool loadConfigDocument(ConfigDocumentOwner& owner);

// The object document of a record's file: taken from the preload cache (by real path) when `usePreload`
// is set and a cache exists; else read from the file (TOML by suffix, else JSON). A missing file gives a
// new empty object; a parse failure or a document that is not an object gives null (a non-object is
// reported).
std::unique_ptr<JsonNode> loadRecordDocument(const std::string& path, bool usePreload);

} // namespace ql
