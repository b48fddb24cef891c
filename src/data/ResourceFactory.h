#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/MappedBuffer.h"
#include "data/ResourceEntry.h"

// The kinds of loaded files and the factory that picks one by the path.
//
// Kinds are registered by file suffix, one kind per suffix (a second registration of a suffix is refused
// and reported), so that later subsystems (fonts, sounds, clips, models) plug their entry classes in
// without touching the registry. Built in: CSV files (payload: the root CsvSection) and whole-file byte
// payloads for JSON and plain-text files.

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
    explicit BytesPayload(MappedBuffer bytes) : bytes_(std::move(bytes)) {}
    int payloadKind() const override { return ResourcePayloadKind::kBytes; }
    const MappedBuffer& bytes() const { return bytes_; }

private:
    MappedBuffer bytes_;
};

// A CSV file: read through openStream and parsed on the loading thread (a worker when there is one).
class CsvResourceEntry : public ResourceEntry {
public:
    using ResourceEntry::ResourceEntry;
    bool isCsvEntry() const override { return true; }

protected:
    std::shared_ptr<ResourcePayload> loadPayload(String& failure) override;
};

// Any file kept whole as bytes.
class BytesResourceEntry : public ResourceEntry {
public:
    using ResourceEntry::ResourceEntry;

protected:
    std::shared_ptr<ResourcePayload> loadPayload(String& failure) override;
};

// Reads a whole file by virtual path (openStream): an unopenable file or one above kMaxResourceFileBytes
// gives false and a failure message naming the path.
constexpr uint64_t kMaxResourceFileBytes = 512ull << 20;
bool readResourceFile(const std::string& path, MappedBuffer& out, String& failure, unsigned mode = 0);

// Makes the entry of one record.
using ResourceEntryCreator = std::shared_ptr<ResourceEntry> (*)(const ResourcePathRecord& record);

// Chooses the entry class of a path by its suffix (compared ignoring ASCII case; the longest registered
// suffix that ends the path wins). Process-wide, created on first use with the built-in kinds.
// Thread-safe (one mutex); kinds are normally registered at start-up.
class ResourceFactory {
public:
    static ResourceFactory& instance();

    ResourceFactory();

    // False (reported) for an empty suffix, a null creator or a suffix that already has a kind.
    bool registerKind(const char* suffix, ResourceEntryCreator creator);
    // Forgets a kind; false when the suffix had none.
    bool unregisterKind(const char* suffix);
    // Back to the built-in kinds only.
    void resetKinds();

    // A new entry for the record's path (the record's flag byte goes into it); null when no kind takes
    // the path.
    std::shared_ptr<ResourceEntry> createEntry(const ResourcePathRecord& record) const;

private:
    struct Kind {
        std::string suffix; // lower case
        ResourceEntryCreator creator;
    };
    void registerBuiltIns();

    mutable std::mutex mutex_;
    std::vector<Kind> kinds_;
};

} // namespace ql
