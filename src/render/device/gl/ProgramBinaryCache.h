#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// Linked program binaries kept between runs: linking from sources is slow on OpenGL ES, so the device asks
// this cache before it links and adds each new binary after a link. Entries are keyed by 64 bytes that
// identify the program's sources and settings. The cache is saved to a file when it changed (dirty) and
// read back at the next start; a file that is short, foreign or damaged is ignored, never trusted.
// Safe from any thread.

namespace ql {

class ProgramBinaryCache {
public:
    using Key = std::array<uint8_t, 64>;
    // Bytes of binaries written to a file: entries stop once this much is written (the last entry written
    // may pass it).
    static constexpr uint64_t kSaveLimit = 2u * 1024u * 1024u;
    static constexpr uint32_t kMagic = 0x43504C51u; // "QLPC"
    static constexpr uint32_t kVersion = 2;

    // The oldest entry with the key: its format, binary and texts. False when none.
    bool find(const Key& key, uint32_t* format, std::vector<uint8_t>* binary, std::string* text1 = nullptr,
              std::string* text2 = nullptr) const;
    // Appends an entry (an older one with the same key stays first); sets dirty.
    void add(const Key& key, uint32_t format, std::vector<uint8_t> binary, std::string text1 = {},
             std::string text2 = {});
    // Drops every entry; sets dirty.
    void clear();
    size_t size() const;
    bool isDirty() const;

    // The file image: header {magic, version, 0}, entry count, then each entry.
    std::vector<uint8_t> serialize() const;
    // Replaces the entries with those of a file image. False (entries untouched) when the image is not a
    // whole, well-formed cache; the dirty flag is left clear after a good load.
    bool deserialize(const uint8_t* data, size_t length);

    // Reads the file at path (missing or bad files leave the cache as it is).
    bool load(const std::string& path);
    // Writes the file when dirty; the flag is cleared also when the file could not be written (the next
    // change marks it again). False when nothing was written.
    bool saveIfDirty(const std::string& path);

private:
    struct Entry {
        Key key{};
        uint32_t format = 0;
        std::vector<uint8_t> binary;
        std::string text1;
        std::string text2;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    bool dirty_ = false;
};

} // namespace ql
