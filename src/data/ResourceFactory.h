#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/MappedBuffer.h"
#include "data/ResourceEntry.h"

#include <atomic>

namespace ql {
class JsonNode;
}

// The kinds of loaded files and the factory that picks one by the path.
//
// Kinds are registered by file suffix, one kind per suffix (a second registration of a suffix is refused
// and reported), so that later subsystems (fonts, sounds, clips, models) plug their entry classes in
// without touching the registry. Built in: CSV files (payload: the root CsvSection), JSON files (payload:
// the parsed tree, JsonValueDocumentEntry) and whole-file byte payloads for plain-text files.

namespace ql {

class CsvSection;

// The payload of a CSV file: owns the file's root section and destroys it with itself.
class CsvPayload : public ResourcePayload {
public:
    explicit CsvPayload(std::unique_ptr<CsvSection> section);
    ~CsvPayload() override;
    int payloadKind() const override { return ResourcePayloadKind::kCsv; }
    CsvSection* section() const { return section_.get(); }
    // The names of the rows of the file's table.
    std::vector<String> itemNames() const override;

private:
    std::unique_ptr<CsvSection> section_;
};

// The payload of a file kept as its bytes.
class BytesPayload : public ResourcePayload {
public:
    // Answers the kind of the entry that made it: plain bytes, a model file's document, a sound kept as its
    // bytes. Readers tell a byte payload by its class, not by the number.
    explicit BytesPayload(MappedBuffer bytes, int kind = ResourcePayloadKind::kBytes) : bytes_(std::move(bytes)), kind_(kind) {}
    int payloadKind() const override { return kind_; }
    const MappedBuffer& bytes() const { return bytes_; }

private:
    MappedBuffer bytes_;
    int kind_;
};

// Told of each CSV file parsed while it is set, on the thread that parsed it, right after the parse and
// before the file counts as loaded: the data loader makes a table's rows there while other files still
// parse. A call must not wait for the thread that sets the listener.
class ICsvParsedListener {
public:
    virtual ~ICsvParsedListener() = default;
    virtual void onCsvParsed(const std::string& path, const std::shared_ptr<CsvPayload>& payload) = 0;
};

// Sets the process's one listener (null: none). Returns once no call of the listener it replaces runs.
void setCsvParsedListener(ICsvParsedListener* listener);

// A CSV file: read through openStream and parsed on the loading thread (a worker when there is one).
class CsvResourceEntry : public ResourceEntry {
public:
    using ResourceEntry::ResourceEntry;
    bool isCsvEntry() const override { return true; }
    int resourceKind() const override { return ResourceLoaderKind::kDataTable; }

protected:
    std::shared_ptr<ResourcePayload> loadPayload(String& failure) override;
};

// Any file kept whole as bytes.
class BytesResourceEntry : public ResourceEntry {
public:
    using ResourceEntry::ResourceEntry;
    int resourceKind() const override { return ResourceLoaderKind::kFileBytes; }

protected:
    std::shared_ptr<ResourcePayload> loadPayload(String& failure) override;
};

// A file asked for as its document rather than as its usual kind (the requested kind
// ResourceFactory::kDocumentRequestKind): its bytes, kept whole.
class DocumentResourceEntry final : public BytesResourceEntry {
public:
    using BytesResourceEntry::BytesResourceEntry;
    int resourceKind() const override { return ResourceLoaderKind::kDocument; }
};

// A text document parsed into a JSON tree, owned by the payload.
class JsonDocumentPayload : public ResourcePayload {
public:
    explicit JsonDocumentPayload(std::unique_ptr<JsonNode> document);
    ~JsonDocumentPayload() override;
    // The kind of the entries that make it.
    int payloadKind() const override { return ResourcePayloadKind::kJsonDocument; }
    const JsonNode* document() const { return document_.get(); }
    // Gives up the tree (the payload keeps none afterwards).
    std::unique_ptr<JsonNode> takeDocument();

private:
    std::unique_ptr<JsonNode> document_;
};

// A text document read whole and parsed into a JSON tree on the loading thread. The entry class chooses
// the parser: JsonObjectDocumentEntry takes an object only, JsonValueDocumentEntry any
// value after an optional leading U+FEFF. A file that does not open or does not parse fails. The entry
// keeps the character count of the last text it read and parsed.
class JsonDocumentEntry : public ResourceEntry {
public:
    enum class Parser { kObject, kValue };
    JsonDocumentEntry(std::string path, uint8_t flags, Parser parser)
        : ResourceEntry(std::move(path), flags), parser_(parser) {}
    // Forgets the character count and deletes the loaded tree (when there is one) before the base goes.
    ~JsonDocumentEntry() override;
    int resourceKind() const override { return ResourceLoaderKind::kJsonDocument; }
    // UTF-8 characters of the last text read and parsed (0 before the first).
    int32_t characterCount() const { return characterCount_.load(std::memory_order_acquire); }

protected:
    std::shared_ptr<ResourcePayload> loadPayload(String& failure) override;

private:
    const Parser parser_;
    std::atomic<int32_t> characterCount_{0};
};

class JsonObjectDocumentEntry final : public JsonDocumentEntry {
public:
    JsonObjectDocumentEntry(std::string path, uint8_t flags) : JsonDocumentEntry(std::move(path), flags, Parser::kObject) {}
};

class JsonValueDocumentEntry final : public JsonDocumentEntry {
public:
    JsonValueDocumentEntry(std::string path, uint8_t flags) : JsonDocumentEntry(std::move(path), flags, Parser::kValue) {}
};

// The default entry of PlainResourceFactory: any file kept whole as bytes, whatever its name says (no
// extension needed).
class PlainFileResourceEntry : public BytesResourceEntry {
public:
    using BytesResourceEntry::BytesResourceEntry;
};

// Reads a whole file by virtual path (openStream): an unopenable file or one above kMaxResourceFileBytes
// gives false and a failure message naming the path.
constexpr uint64_t kMaxResourceFileBytes = 512ull << 20;
bool readResourceFile(const std::string& path, MappedBuffer& out, String& failure, unsigned mode = 0);

// Makes the entry of one record.
using ResourceEntryCreator = std::shared_ptr<ResourceEntry> (*)(const ResourcePathRecord& record);

// How one suffix makes its entries.
struct ResourceKindRule {
    ResourceEntryCreator creator = nullptr;
    // For names that carry a '+' suffix ("tiles.png+mask"); null: `creator` serves them too.
    ResourceEntryCreator suffixedCreator = nullptr;
    // At least 0: the rule takes only loads that ask for this kind (a second rule for the same suffix
    // serves the others); -1: every load.
    int32_t requestedKind = -1;
    // A format with one %s (the path): a warning written whenever the rule is chosen (an outdated suffix
    // that still loads); null: none.
    const char* warning = nullptr;
};

// Chooses the entry class of a path by its suffix. Process-wide, created on first use with the built-in
// kinds. Thread-safe (one mutex); kinds are normally registered at start-up.
//
// The name is matched without its query part (from the first '?') and without its '+' suffix (from the
// first '+'); what remains must have an extension (a '.' with text after it), else no kind takes it. The
// registered suffixes are compared ignoring ASCII case and the longest one that ends the name wins.
class ResourceFactory {
public:
    static constexpr char kQuerySeparator = '?';
    static constexpr char kSuffixSeparator = '+';
    static constexpr char kExtensionSeparator = '.';
    // The requested kind of a load that wants a name's document rather than its usual kind.
    static constexpr int32_t kDocumentRequestKind = 101;

    static ResourceFactory& instance();

    ResourceFactory();

    // False (reported) for an empty suffix, a null creator or a suffix that already has a kind (for the
    // same requested kind).
    bool registerKind(const char* suffix, ResourceEntryCreator creator);
    bool registerKind(const char* suffix, const ResourceKindRule& rule);
    // Forgets every rule of a suffix; false when the suffix had none.
    bool unregisterKind(const char* suffix);
    // Back to the built-in kinds only.
    void resetKinds();

    // A new entry for the record's path (the record's flag byte goes into it); null when no kind takes
    // the path. `requestedKind` selects the rules registered for it (-1: none asked for).
    std::shared_ptr<ResourceEntry> createEntry(const ResourcePathRecord& record, int32_t requestedKind = -1) const;
    // Whether some kind takes the path (for a load that asks for no particular kind).
    bool hasKindFor(const std::string& path) const;

    // The part of a resource name that the suffixes are matched against (query and '+' suffix cut off);
    // `suffixed` tells whether a '+' suffix was cut. Empty when the rest has no extension.
    static std::string matchedName(const std::string& path, bool& suffixed);

private:
    struct Kind {
        std::string suffix; // lower case
        ResourceKindRule rule;
    };
    void registerBuiltIns();
    // The rule createEntry follows for the path (no creator when no kind takes it); `suffixed` as matchedName.
    ResourceKindRule chooseRule(const std::string& path, int32_t requestedKind, bool& suffixed) const;

    mutable std::mutex mutex_;
    std::vector<Kind> kinds_;
};

// The factory of loads that take any name as a plain file: a name with a '+' suffix goes through
// ResourceFactory's choice by extension (its suffix class); every other name gives a new
// PlainFileResourceEntry. Stateless; any thread.
class PlainResourceFactory {
public:
    static std::shared_ptr<ResourceEntry> createEntry(const ResourcePathRecord& record, int32_t requestedKind = -1);
};

} // namespace ql
