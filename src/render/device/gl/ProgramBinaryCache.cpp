#include "render/device/gl/ProgramBinaryCache.h"

#include <cstdio>
#include <cstring>

namespace ql {

namespace {

constexpr uint32_t kMaxEntries = 65536;

void putU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

void putBytes(std::vector<uint8_t>& out, const void* data, size_t length) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + length);
}

// Reads little-endian fields, stopping for good at the first read past the end.
struct Reader {
    const uint8_t* data;
    size_t length;
    size_t position = 0;
    bool failed = false;

    bool take(void* out, size_t count) {
        if (failed || count > length - position) {
            failed = true;
            return false;
        }
        std::memcpy(out, data + position, count);
        position += count;
        return true;
    }
    uint32_t u32() {
        uint8_t bytes[4] = {};
        if (!take(bytes, 4)) {
            return 0;
        }
        return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    }
    template <typename Container>
    void block(Container& out) {
        const uint32_t count = u32();
        if (failed || count > length - position) {
            failed = true;
            return;
        }
        out.assign(data + position, data + position + count);
        position += count;
    }
};

} // namespace

bool ProgramBinaryCache::find(const Key& key, uint32_t* format, std::vector<uint8_t>* binary, std::string* text1,
                              std::string* text2) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Entry& entry : entries_) {
        if (entry.key == key) {
            if (format != nullptr) *format = entry.format;
            if (binary != nullptr) *binary = entry.binary;
            if (text1 != nullptr) *text1 = entry.text1;
            if (text2 != nullptr) *text2 = entry.text2;
            return true;
        }
    }
    return false;
}

void ProgramBinaryCache::add(const Key& key, uint32_t format, std::vector<uint8_t> binary, std::string text1,
                             std::string text2) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(Entry{key, format, std::move(binary), std::move(text1), std::move(text2)});
    dirty_ = true;
}

void ProgramBinaryCache::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
    dirty_ = true;
}

size_t ProgramBinaryCache::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

bool ProgramBinaryCache::isDirty() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return dirty_;
}

std::vector<uint8_t> ProgramBinaryCache::serialize() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<uint8_t> body;
    uint64_t written = 0;
    uint32_t count = 0;
    for (const Entry& entry : entries_) {
        if (written >= kSaveLimit) {
            break;
        }
        putBytes(body, entry.key.data(), entry.key.size());
        putU32(body, entry.format);
        putU32(body, static_cast<uint32_t>(entry.text1.size()));
        putBytes(body, entry.text1.data(), entry.text1.size());
        putU32(body, static_cast<uint32_t>(entry.text2.size()));
        putBytes(body, entry.text2.data(), entry.text2.size());
        putU32(body, static_cast<uint32_t>(entry.binary.size()));
        putBytes(body, entry.binary.data(), entry.binary.size());
        written += entry.binary.size();
        ++count;
    }
    std::vector<uint8_t> out;
    putU32(out, kMagic);
    putU32(out, kVersion);
    putU32(out, 0);
    putU32(out, count);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

bool ProgramBinaryCache::deserialize(const uint8_t* data, size_t length) {
    if (data == nullptr || length <= 12) {
        return false;
    }
    Reader reader{data, length};
    if (reader.u32() != kMagic || reader.u32() != kVersion) {
        return false;
    }
    reader.u32();
    const uint32_t count = reader.u32();
    if (reader.failed || count > kMaxEntries) {
        return false;
    }
    std::vector<Entry> entries;
    for (uint32_t i = 0; i < count && !reader.failed; ++i) {
        Entry entry;
        reader.take(entry.key.data(), entry.key.size());
        entry.format = reader.u32();
        reader.block(entry.text1);
        reader.block(entry.text2);
        reader.block(entry.binary);
        if (!reader.failed) {
            entries.push_back(std::move(entry));
        }
    }
    if (reader.failed || reader.position != length) {
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    entries_ = std::move(entries);
    dirty_ = false;
    return true;
}

bool ProgramBinaryCache::load(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got = 0;
    // A cache file far beyond what saving writes is not ours.
    constexpr size_t kMaxFile = 64u * 1024u * 1024u;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        if (bytes.size() + got > kMaxFile) {
            std::fclose(file);
            return false;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    std::fclose(file);
    return deserialize(bytes.data(), bytes.size());
}

bool ProgramBinaryCache::saveIfDirty(const std::string& path) {
    if (!isDirty()) {
        return false;
    }
    const std::vector<uint8_t> image = serialize();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dirty_ = false;
    }
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(image.data(), 1, image.size(), file) == image.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace ql
