#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Linked program binaries kept between runs: linking from sources is slow on OpenGL ES, so the device asks
// this cache before it links and adds each new binary after a link. Entries are keyed by 64 bytes: the
// vertex and fragment library identities, then the identities ({length, hash}) of the two source texts.
// The file is a 12-byte header {"QLPC", 2, 0} and a FlatBuffers body (ProgramBinaryCacheFile.fbs); a file
// that is short, foreign or fails verification is ignored and the cache keeps what it had. A change marks
// the cache dirty; one save at a time is queued on the worker pool and clears the flag.
// Safe from any thread.

namespace ql {

class WorkerPool;

// Process-wide switches of the OpenGL ES devices' program binary caches: whether a device keeps linked
// binaries at all (looked up and stored by its links, loaded with its shader libraries, saved after its
// frames), and whether a loaded file must pass the verifier. The game's default settings turn both on
// before any device exists; both are off until then. A loaded body is verified whatever the second switch
// says: the file comes from disk and is not trusted.
void setProgramBinaryCacheSwitches(bool enabled, bool verify);
bool programBinaryCacheEnabled();
bool programBinaryCacheVerifies();
// A device made while caching is enabled keeps its linked programs in a file under the caches directory
// given here (set with the switches, before the first device): loaded after its shader libraries, saved
// from its frames.
void setProgramBinaryCacheDirectory(const std::string& directory);
// The cache file under the directory given (empty while caching is off or no directory is known).
std::string programBinaryCacheFile();

class ProgramBinaryCache {
public:
    using Key = std::array<uint8_t, 64>;
    using Identity = std::array<uint8_t, 16>;
    // True when a live shader library (or the device's built-in stages) still has this identity.
    using Recognizer = std::function<bool(const Identity&)>;
    // Bytes of binaries written to a file: entries stop once this much is written (checked before each
    // entry, so the last entry written may pass it).
    static constexpr uint64_t kSaveLimit = 2u * 1024u * 1024u;
    static constexpr uint32_t kMagic = 0x43504C51u; // "QLPC"
    static constexpr uint32_t kVersion = 2;
    static constexpr uint32_t kSchemaVersion = 4;
    static constexpr size_t kHeaderBytes = 12;
    // A cache file far beyond what saving writes is not ours.
    static constexpr size_t kMaxFileBytes = 64u * 1024u * 1024u;

    // The oldest entry with the key: its format, a copy of its binary and its texts (outputs that are
    // null are skipped; a text the entry does not have leaves the output unchanged). False when none.
    bool find(const Key& key, uint64_t* format, std::vector<uint8_t>* binary, std::string* text1 = nullptr,
              std::string* text2 = nullptr) const;
    // Appends an entry (an older one with the same key stays first); sets dirty.
    void add(const Key& key, uint64_t format, std::vector<uint8_t> binary, std::string text1 = {},
             std::string text2 = {});
    // Drops every entry; sets dirty (the next save writes an empty entry list).
    void clear();
    size_t size() const;
    bool isDirty() const;
    bool isSavePending() const;

    // The FlatBuffers body: entries in order while less than kSaveLimit bytes of binaries are written,
    // each only when the recogniser (when given) knows both its vertex and fragment identity. Empty when
    // the cache never held a list (nothing loaded or stored).
    std::vector<uint8_t> serialize(const Recognizer& recognizes = {}) const;
    // Header and body as saving writes them (empty when the body is).
    std::vector<uint8_t> fileImage(const Recognizer& recognizes = {}) const;
    // Replaces the entries with those of a file image (header and body). The body always passes the
    // FlatBuffers verifier first (depth 64, at most 1,000,000 tables). False, entries untouched, for a
    // file of 12 bytes or less, another magic or version, a body that fails verification or a schema
    // version of 3 or less. The dirty and pending flags are not changed.
    bool deserialize(const uint8_t* data, size_t length);

    // Reads the file at path (missing or bad files leave the cache as it is).
    bool load(const std::string& path);
    // Writes the file when dirty (creating its folder), holding the cache for the whole write; both flags
    // are cleared also when the file could not be written (the next change marks it again). False when
    // nothing was written.
    bool saveIfDirty(const std::string& path, const Recognizer& recognizes = {});
    // When dirty and no save is pending: marks one pending and queues saveIfDirty on the pool (at once on
    // the calling thread without a pool). True when a save was queued.
    static bool scheduleSave(const std::shared_ptr<ProgramBinaryCache>& cache, const std::string& path,
                             Recognizer recognizes, WorkerPool* pool);

private:
    struct Entry {
        Key key{};
        uint64_t format = 0;
        std::vector<uint8_t> binary;
        std::string text1;
        std::string text2;
    };
    std::vector<uint8_t> serializeLocked(const Recognizer& recognizes) const;
    bool writeLocked(const std::string& path, const Recognizer& recognizes);

    mutable std::mutex mutex_;
    bool hasList_ = false; // false until the first load or change
    std::vector<Entry> entries_;
    bool dirty_ = false;
    bool savePending_ = false;
};

} // namespace ql
