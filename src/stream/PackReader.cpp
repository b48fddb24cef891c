/*
 * Opens a pack held in memory, checks its directory before accepting it, and hands out streams of
 * named entries. Creation decodes the header, then deciphers, verifies, decompresses and parses
 * the directory as its flags ask; a failure at any step gives no reader. Opening an entry
 * deciphers its bytes and checks their digest at once, while decompression waits until the stream
 * is read. After creation the entry list stays fixed; the live flags, digest results and in-place
 * deciphering are shared between threads under one mutex.
 */
#include "stream/PackReader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

#include <sodium.h>

#include "stream/OpenStream.h"

namespace ql {

namespace {

uint16_t load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t load32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

uint64_t load64(const uint8_t* p) { return static_cast<uint64_t>(load32(p)) | (static_cast<uint64_t>(load32(p + 4)) << 32); }

void store32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

void store64(uint8_t* p, uint64_t v) {
    store32(p, static_cast<uint32_t>(v));
    store32(p + 4, static_cast<uint32_t>(v >> 32));
}

// Read-ahead advice over a range of a mapping (page-aligned start); only a hint, failures are ignored.
void adviseRange(const uint8_t* base, uint64_t offset, uint64_t length, int advice) {
    if (!base || length == 0) {
        return;
    }
    static const uintptr_t pageSize = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    // madvise wants a page-aligned start, so the range grows downwards. With 4096-byte pages, a
    // start 0x234 bytes into its page and length 100 become the page start and length 664.
    uintptr_t start = reinterpret_cast<uintptr_t>(base + offset);
    uintptr_t aligned = start & ~(pageSize - 1);
    ::madvise(reinterpret_cast<void*>(aligned), static_cast<size_t>(length + (start - aligned)), advice);
}

MappedBuffer ownedBuffer(uint64_t length) {
    // One byte is allocated for length 0, so that null data tells callers of a failed allocation
    // and nothing else. The bytes are not initialised.
    uint8_t* bytes = new (std::nothrow) uint8_t[length == 0 ? 1 : length];
    if (!bytes) {
        return MappedBuffer();
    }
    return MappedBuffer(nullptr, std::shared_ptr<uint8_t>(bytes, [](uint8_t* p) { delete[] p; }), length, false, false);
}

// Callers pass the stored form, deciphered but not yet decompressed, so this check runs between
// those two steps.
bool packDigestMatches(const uint8_t expected[32], const uint8_t* data, uint64_t length) {
    uint8_t digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, data, static_cast<unsigned long long>(length));
    return std::memcmp(digest, expected, sizeof digest) == 0;
}

// The stream of one entry: a slice of the pack's bytes, or an owned buffer once deciphered out of place or
// decompressed. It keeps no pointer to the reader, so it may outlive it.
class PackEntryStream final : public Stream {
public:
    PackEntryStream(const PackEntry& entry, unsigned mode, MappedBuffer slice)
        : Stream(entry.name, mode), contents_(std::move(slice)), size_(entry.size),
          method_(entry.flags & PackFlags::kMethodMask) {
        // Stored bytes are already the contents, so the slice is served as it is; for LZMA the
        // slice stays the packed form until decompress replaces it.
        decompressed_ = method_ == PackFlags::kMethodStored;
    }

    uint64_t position() const override { return position_; }
    uint64_t size() const override { return size_; }
    bool isOpen() const override { return contents_.data() != nullptr; }
    bool atEnd() const override { return position_ >= size_; }
    uint64_t seek(uint64_t offset) override {
        position_ = offset < size_ ? offset : size_;
        return position_;
    }
    uint64_t read(void* destination, uint64_t length) override {
        if (!isOpen()) {
            return 0;
        }
        if (!decompressed_) {
            if (length >= size_ && position_ == 0) {
                return decompressInto(static_cast<uint8_t*>(destination), length) ? size_ : 0;
            }
            if (!decompress()) {
                return 0;
            }
        }
        if (position_ >= size_) {
            return 0;
        }
        // From here on size_ equals the length of contents_: parseRecords made sure of it for
        // stored entries, and the exact decode does for LZMA.
        uint64_t count = std::min(length, size_ - position_);
        std::memcpy(destination, contents_.data() + position_, static_cast<size_t>(count));
        position_ += count;
        return count;
    }
    bool isInMemory() const override { return true; }
    const MappedBuffer& contents() override {
        if (!decompressed_) {
            decompress();
        }
        return contents_;
    }

    void close() { contents_ = MappedBuffer(); }

private:
    // The first 5 stored bytes are the LZMA properties and the compressed data follows. The decode
    // has to give exactly size_ bytes, so an entry that decodes to fewer counts as failed.
    bool decompressInto(uint8_t* destination, uint64_t capacity) {
        if (method_ != PackFlags::kMethodLzma || capacity < size_ || contents_.length() < 5) {
            return false;
        }
        return decodeLzmaExact(contents_.data(), contents_.data() + 5, static_cast<size_t>(contents_.length() - 5),
                               destination, static_cast<size_t>(size_));
    }

    bool decompress() {
        if (decompressed_) {
            return true;
        }
        // A separate buffer is needed because contents_ is the input of the decode. Replacing
        // contents_ after success drops this stream's hold on the pack's bytes; a failure closes
        // the stream instead.
        MappedBuffer plain = ownedBuffer(size_);
        if (!plain.data() || !decompressInto(plain.data(), size_)) {
            close();
            return false;
        }
        contents_ = std::move(plain);
        decompressed_ = true;
        return true;
    }

    MappedBuffer contents_;
    uint64_t position_ = 0;
    uint64_t size_ = 0;
    uint32_t method_ = 0;
    bool decompressed_ = false;
};

} // namespace

// Offsets here and in encode must stay in step: four 32-bit fields from 0, three 64-bit fields
// from 16, then 32 bytes each at 40 and 72. Nothing is validated here.
PackHeader PackHeader::decode(const uint8_t bytes[kPackHeaderSize]) {
    PackHeader h;
    h.magic = load32(bytes);
    h.version = load32(bytes + 4);
    h.flags = load32(bytes + 8);
    h.entryCount = load32(bytes + 12);
    h.directoryOffset = load64(bytes + 16);
    h.directorySize = load64(bytes + 24);
    h.directoryStoredSize = load64(bytes + 32);
    std::memcpy(h.keyId, bytes + 40, 32);
    std::memcpy(h.directoryDigest, bytes + 72, 32);
    return h;
}

void PackHeader::encode(uint8_t bytes[kPackHeaderSize]) const {
    store32(bytes, magic);
    store32(bytes + 4, version);
    store32(bytes + 8, flags);
    store32(bytes + 12, entryCount);
    store64(bytes + 16, directoryOffset);
    store64(bytes + 24, directorySize);
    store64(bytes + 32, directoryStoredSize);
    std::memcpy(bytes + 40, keyId, 32);
    std::memcpy(bytes + 72, directoryDigest, 32);
    bytes[104] = 0;
}

bool readPackHeader(Stream& stream, uint8_t destination[kPackHeaderSize]) {
    if (!stream.isOpen() || stream.size() < kPackHeaderSize) {
        return false;
    }
    if (stream.isInMemory()) {
        const MappedBuffer& bytes = stream.contents();
        if (!bytes.data() || bytes.length() < kPackHeaderSize) {
            return false;
        }
        std::memcpy(destination, bytes.data(), kPackHeaderSize);
        return true;
    }
    uint64_t saved = stream.position();
    stream.seek(0);
    uint64_t got = stream.read(destination, kPackHeaderSize);
    stream.seek(saved);
    return got == kPackHeaderSize;
}

bool isPackFile(const StreamPtr& stream) {
    uint8_t bytes[kPackHeaderSize];
    if (!stream || !readPackHeader(*stream, bytes)) {
        return false;
    }
    PackHeader header = PackHeader::decode(bytes);
    return header.magic == kPackMagic && header.version == kPackVersion;
}

bool packNeedsKey(const StreamPtr& stream) {
    uint8_t bytes[kPackHeaderSize];
    if (!stream || !readPackHeader(*stream, bytes)) {
        return false;
    }
    // The magic is not tested, so the answer means something only for a stream that isPackFile
    // accepts. This flag covers the directory; entries carry flags of their own.
    return (PackHeader::decode(bytes).flags & PackFlags::kEnciphered) != 0;
}

bool isSafeRelativeName(std::string_view name) {
    if (name.empty() || name.front() == '/') {
        return false;
    }
    size_t start = 0;
    // The <= lets a trailing slash be seen: for "a/" the second round starts at 2, the end of the
    // name, and refuses the empty component. For "a/b" start reaches 4 and the loop stops.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) {
            end = name.size();
        }
        std::string_view component = name.substr(start, end - start);
        if (component.empty() || component == "." || component == "..") {
            return false;
        }
        // "key:/rest" would read as an archive path naming another mount.
        if (component.back() == ':' && end < name.size()) {
            return false;
        }
        for (char c : component) {
            if (c == '\0' || c == '\\') {
                return false;
            }
        }
        start = end + 1;
    }
    return true;
}

PackReader::PackReader(std::shared_ptr<DigestRecordStore> keySource, MappedBuffer contents, int mode)
    : keySource_(std::move(keySource)), contents_(std::move(contents)), mode_(mode) {
    // Deciphering in place changes the shared buffer itself. A second XOR would undo the first, so
    // a buffer used this way must have one reader only.
    inPlace_ = (mode_ & StreamMode::kWritableMapping) != 0 && !contents_.isReadOnly();
}

PackReader::~PackReader() = default;

std::unique_ptr<PackReader> PackReader::create(Stream& stream, std::shared_ptr<DigestRecordStore> keySource) {
    if (!stream.isOpen()) {
        return nullptr;
    }
    if (!keySource) {
        keySource = DigestRecordStore::defaultStore();
    }
    const MappedBuffer& bytes = stream.contents();
    if (!bytes.data() || bytes.length() < kPackHeaderSize) {
        return nullptr;
    }
    std::unique_ptr<PackReader> reader(new PackReader(std::move(keySource), bytes, stream.mode()));
    reader->header_ = PackHeader::decode(bytes.data());
    const PackHeader& h = reader->header_;
    const uint64_t fileLength = bytes.length();
    if (h.magic != kPackMagic || h.version != kPackVersion) {
        return nullptr;
    }
    // The directory has to be the last part of the file. Testing the offset first keeps the
    // subtraction from wrapping: in a file of 1000 bytes, offset 900 demands a stored size of
    // exactly 100.
    if (h.directoryOffset < kPackHeaderSize || h.directoryOffset > fileLength ||
        h.directoryStoredSize != fileLength - h.directoryOffset) {
        return nullptr;
    }
    if (!reader->readDirectory()) {
        return nullptr;
    }
    return reader;
}

std::unique_ptr<PackReader> PackReader::create(const StreamPtr& stream, std::shared_ptr<DigestRecordStore> keySource) {
    if (!stream) {
        return nullptr;
    }
    return create(*stream, std::move(keySource));
}

std::unique_ptr<PackReader> PackReader::openFile(const char* path, std::shared_ptr<DigestRecordStore> keySource) {
    // Mode 0 asks for no writable mapping, so enciphered parts are deciphered into buffers of
    // their own. A path that does not open gives an empty handle, which create turns into null.
    StreamPtr stream = openStream(path, 0);
    return create(stream, std::move(keySource));
}

const uint8_t* PackReader::findKey() const {
    if (!keySource_) {
        return nullptr;
    }
    // packCipherXor reads 56 bytes from the result, the key and then the nonce, so a bare 32-byte
    // key is not enough.
    return keySource_->find(header_.keyId);
}

bool PackReader::readDirectory() {
    const uint64_t offset = header_.directoryOffset;
    const uint64_t stored = header_.directoryStoredSize;
    uint8_t* base = contents_.data();
    adviseRange(base, offset, stored, MADV_WILLNEED);

    const uint8_t* directory = base + offset;
    MappedBuffer copy;
    if (header_.flags & PackFlags::kEnciphered) {
        const uint8_t* key = findKey();
        if (!key) {
            return false;
        }
        if (inPlace_) {
            packCipherXor(base + offset, base + offset, static_cast<size_t>(stored), key, offset);
        } else {
            copy = ownedBuffer(stored);
            if (!copy.data()) {
                return false;
            }
            packCipherXor(copy.data(), directory, static_cast<size_t>(stored), key, offset);
            directory = copy.data();
        }
    }
    if ((header_.flags & PackFlags::kDigest) && !packDigestMatches(header_.directoryDigest, directory, stored)) {
        return false;
    }
    uint64_t plainLength = stored;
    if (header_.flags & PackFlags::kCompressed) {
        // The limit is applied before allocating, since directorySize is a number taken from the
        // file. The 5 bytes are the LZMA properties.
        if (stored < 5 || header_.directorySize > kMaxPackDirectorySize) {
            return false;
        }
        MappedBuffer plain = ownedBuffer(header_.directorySize);
        if (!plain.data() || !decodeLzmaExact(directory, directory + 5, static_cast<size_t>(stored - 5), plain.data(),
                                              static_cast<size_t>(header_.directorySize))) {
            return false;
        }
        adviseRange(base, offset, stored, MADV_NORMAL);
        // The deciphered copy is replaced only after decoding, because `directory` may point into
        // it until then. `copy` must live until parseRecords returns.
        copy = std::move(plain);
        directory = copy.data();
        plainLength = header_.directorySize;
    }
    return parseRecords(directory, plainLength);
}

bool PackReader::parseRecords(const uint8_t* directory, uint64_t length) {
    const uint64_t count = header_.entryCount;
    // Each record takes at least its fixed part, so a larger count cannot fit. This also bounds
    // the reserve below by the directory's real length.
    if (count > length / kPackEntryRecordSize) {
        return false;
    }
    const uint64_t dataEnd = header_.directoryOffset;
    std::vector<PackEntry> records;
    records.reserve(static_cast<size_t>(count));
    uint64_t at = 0;
    for (uint64_t i = 0; i < count; ++i) {
        if (length - at < kPackEntryRecordSize) {
            return false;
        }
        const uint8_t* r = directory + at;
        uint16_t nameLength = load16(r + 2);
        if (length - at - kPackEntryRecordSize < nameLength) {
            return false;
        }
        PackEntry entry;
        entry.flags = load16(r);
        entry.size = load64(r + 4);
        entry.dataOffset = load64(r + 12);
        entry.storedSize = load64(r + 20);
        std::memcpy(entry.digest, r + 28, 32);
        const char* name = reinterpret_cast<const char*>(r + kPackEntryRecordSize);
        // The name ends at the first zero byte, if there is one, while `at` moves past the whole
        // field: 8 bytes holding "ab" and zeros give "ab" and still count as 8.
        entry.name.assign(name, strnlen(name, nameLength));
        entry.record = static_cast<uint32_t>(i);
        at += kPackEntryRecordSize + nameLength;

        const uint32_t method = entry.flags & PackFlags::kMethodMask;
        if (!isSafeRelativeName(entry.name)) {
            return false;
        }
        // Data must lie between the header and the directory. With the directory at 900, an entry
        // at 850 may store 50 bytes; 51 would refuse the whole pack.
        if (entry.dataOffset < kPackHeaderSize || entry.dataOffset > dataEnd ||
            entry.storedSize > dataEnd - entry.dataOffset) {
            return false;
        }
        if (method == PackFlags::kMethodStored) {
            if (entry.size != entry.storedSize) {
                return false;
            }
        } else if (method == PackFlags::kMethodLzma) {
            if (entry.storedSize < 5 || entry.size > kMaxPackEntrySize) {
                return false;
            }
        } else {
            return false;
        }
        records.push_back(std::move(entry));
    }

    // Enciphered entries are deciphered in place: they may not share bytes with any other entry.
    std::vector<const PackEntry*> byOffset;
    byOffset.reserve(records.size());
    for (const PackEntry& e : records) {
        if (e.storedSize > 0) {
            byOffset.push_back(&e);
        }
    }
    std::sort(byOffset.begin(), byOffset.end(),
              [](const PackEntry* a, const PackEntry* b) { return a->dataOffset < b->dataOffset; });
    uint64_t maxEnd = 0;
    uint64_t maxEncipheredEnd = 0;
    // The sweep keeps two running ends. Plain entries at 100-200 and 150-180 may overlap, but an
    // enciphered one at 190 is refused because 190 < 200; after an enciphered one ending at 250,
    // nothing may start below 250.
    for (const PackEntry* e : byOffset) {
        const bool enciphered = (e->flags & PackFlags::kEnciphered) != 0;
        if (e->dataOffset < maxEncipheredEnd || (enciphered && e->dataOffset < maxEnd)) {
            return false;
        }
        const uint64_t end = e->dataOffset + e->storedSize;
        maxEnd = std::max(maxEnd, end);
        if (enciphered) {
            maxEncipheredEnd = std::max(maxEncipheredEnd, end);
        }
    }

    // Name order; of two records with one name the first stays.
    std::stable_sort(records.begin(), records.end(),
                     [](const PackEntry& a, const PackEntry& b) { return a.name < b.name; });
    records.erase(std::unique(records.begin(), records.end(),
                              [](const PackEntry& a, const PackEntry& b) { return a.name == b.name; }),
                  records.end());
    entries_ = std::move(records);
    index_.clear();
    index_.reserve(entries_.size());
    // flags_ is the changeable copy, which loses kEnciphered after in-place deciphering, while
    // PackEntry::flags stays as read from the file. checked_ holds 0 for not yet checked, 1 for a
    // match and 2 for a mismatch.
    flags_.resize(entries_.size());
    checked_.assign(entries_.size(), 0);
    for (size_t i = 0; i < entries_.size(); ++i) {
        // The keys are views into the names held by entries_, so the index is filled after the
        // move, and entries_ must not change afterwards.
        index_.emplace(std::string_view(entries_[i].name), i);
        flags_[i] = entries_[i].flags;
    }
    return true;
}

const PackEntry* PackReader::findEntry(std::string_view name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &entries_[it->second];
}

uint16_t PackReader::entryFlags(const PackEntry& entry) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The index comes from the entry's address, so `entry` must be the reader's own element, as
    // findEntry returns it, and not a copy.
    return flags_[static_cast<size_t>(&entry - entries_.data())];
}

// Of these live flags openEntry looks only at kEnciphered; it takes the digest flag from the entry
// itself. Setting kEnciphered on bytes already deciphered in place would make the next open
// encipher them again.
void PackReader::setEntryFlags(const PackEntry& entry, uint16_t flags) {
    std::lock_guard<std::mutex> lock(mutex_);
    flags_[static_cast<size_t>(&entry - entries_.data())] = flags;
}

// Null means that no entry has the name; a missing key, a failed allocation or a digest mismatch
// gives a stream that is not open. The caller owns the result, and `name` must not be null.
Stream* PackReader::openEntry(const char* name, unsigned mode) {
    const PackEntry* entry = findEntry(name);
    if (!entry) {
        return nullptr;
    }
    const size_t index = static_cast<size_t>(entry - entries_.data());
    uint8_t* base = contents_.data();
    // The shared pointer points at the entry's first byte but owns the whole buffer, so the stream
    // keeps the pack's bytes alive after the reader is gone.
    MappedBuffer stored(contents_.bytes(), std::shared_ptr<uint8_t>(contents_.bytes(), base + entry->dataOffset),
                        entry->storedSize, contents_.isReadOnly(), false);
    adviseRange(base, entry->dataOffset, entry->storedSize, MADV_WILLNEED);
    auto closed = [&]() {
        auto* stream = new PackEntryStream(*entry, mode, MappedBuffer());
        return stream;
    };

    // Held through in-place deciphering: two threads opening one entry could otherwise XOR it
    // twice and leave it enciphered. The flag is cleared under the same lock, so later opens find
    // plain bytes.
    std::unique_lock<std::mutex> lock(mutex_);
    const uint16_t flags = flags_[index];
    if (flags & PackFlags::kEnciphered) {
        const uint8_t* key = findKey();
        if (!key) {
            return closed();
        }
        if (inPlace_) {
            packCipherXor(base + entry->dataOffset, base + entry->dataOffset, static_cast<size_t>(entry->storedSize),
                          key, entry->dataOffset);
            flags_[index] = static_cast<uint16_t>(flags & ~PackFlags::kEnciphered);
        } else {
            // Nothing shared is written on this path, so other opens need not wait. The flag stays
            // set, and each open deciphers a copy of its own.
            lock.unlock();
            MappedBuffer plain = ownedBuffer(entry->storedSize);
            if (!plain.data()) {
                return closed();
            }
            packCipherXor(plain.data(), base + entry->dataOffset, static_cast<size_t>(entry->storedSize), key,
                          entry->dataOffset);
            adviseRange(base, entry->dataOffset, entry->storedSize, MADV_NORMAL);
            stored = MappedBuffer(nullptr, plain.bytes(), entry->storedSize, false, false);
        }
    }
    if (entry->flags & PackFlags::kDigest) {
        if (!lock.owns_lock()) {
            lock.lock();
        }
        uint8_t state = checked_[index];
        lock.unlock();
        // The lock is free while hashing. Two threads may both hash a fresh entry, but they store
        // the same result; a mismatch is kept too, so later opens fail without hashing again.
        if (state == 0) {
            // The bytes are plain by now and no one writes them again, so the result can be kept.
            state = packDigestMatches(entry->digest, stored.data(), entry->storedSize) ? 1 : 2;
            lock.lock();
            checked_[index] = state;
            lock.unlock();
        }
        if (state != 1) {
            return closed();
        }
    }
    if (lock.owns_lock()) {
        lock.unlock();
    }
    return new PackEntryStream(*entry, mode, std::move(stored));
}

} // namespace ql
