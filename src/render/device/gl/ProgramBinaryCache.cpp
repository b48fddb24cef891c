/*
 * Holds linked programs in a list behind one mutex and moves that list to and from a checked
 * binary file. Loading parses and verifies a whole file into a separate list before swapping it
 * in, so it belongs before the first add: entries already held are replaced, not merged. Changes
 * set a dirty flag; scheduleSave turns that into one pending job, and saveIfDirty serializes,
 * writes and clears both flags under the same lock. The Locked helpers expect the caller to hold
 * the mutex already, which is not recursive.
 */
#include "render/device/gl/ProgramBinaryCache.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#include <flatbuffers/flatbuffers.h>

#include "core/Log.h"
#include "core/Task.h"
#include "render/device/gl/ProgramBinaryCacheFile_generated.h"

namespace ql {

namespace {

constexpr uint32_t kVerifierDepth = 64;
constexpr uint32_t kVerifierTables = 1000000;

// Lowest byte first whatever the host's byte order, so the file layout is fixed: kVersion 2 is
// stored as 02 00 00 00.
void putU32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t getU32(const uint8_t* in) {
    // The top byte is widened to unsigned before the shift; as a promoted int, a value of 0x80 or
    // more shifted by 24 would reach the sign bit.
    return in[0] | (in[1] << 8) | (in[2] << 16) | (static_cast<uint32_t>(in[3]) << 24);
}

// The first min(length, 16) bytes of a key vector, zero-padded.
void copyQuarter(const flatbuffers::Vector<uint8_t>* from, uint8_t* to) {
    // Returning early leaves the target as the caller set it up; the padding too comes from the
    // caller's zeroed key, since nothing here clears bytes.
    if (from == nullptr) return;
    std::memcpy(to, from->data(), std::min<size_t>(from->size(), 16));
}

} // namespace

namespace {
std::atomic<bool> programBinaryCacheOn{false};
std::atomic<bool> programBinaryCacheVerifyOn{false};
} // namespace

void setProgramBinaryCacheSwitches(bool enabled, bool verify) {
    programBinaryCacheOn.store(enabled);
    programBinaryCacheVerifyOn.store(verify);
}

bool programBinaryCacheEnabled() { return programBinaryCacheOn.load(); }
bool programBinaryCacheVerifies() { return programBinaryCacheVerifyOn.load(); }

namespace {

std::mutex glProgramCacheDirectoryMutex;
std::string glProgramCacheDirectory;
constexpr const char* kGlProgramCacheRelativeName = "gl/programs.bin";

} // namespace

void setProgramBinaryCacheDirectory(const std::string& directory) {
    std::lock_guard<std::mutex> lock(glProgramCacheDirectoryMutex);
    glProgramCacheDirectory = directory;
}

std::string programBinaryCacheFile() {
    // The empty path does double duty: scheduleSave refuses it, so no save is queued with it while
    // caching is off.
    if (!programBinaryCacheEnabled()) return {};
    std::lock_guard<std::mutex> lock(glProgramCacheDirectoryMutex);
    // Also guards the back() call below, which is undefined on an empty string.
    if (glProgramCacheDirectory.empty()) return {};
    // One separator between the two, unless the directory already ends with one.
    const bool separated = glProgramCacheDirectory.back() == '/';
    return glProgramCacheDirectory + (separated ? "" : "/") + kGlProgramCacheRelativeName;
}

bool ProgramBinaryCache::find(const Key& key, uint64_t* format, std::vector<uint8_t>* binary, std::string* text1,
                              std::string* text2) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Scanning from the front makes the oldest of several entries with the same key win; a later
    // add under that key is stored but not returned while the older one remains.
    for (const Entry& entry : entries_) {
        if (entry.key == key) {
            if (format != nullptr) *format = entry.format;
            if (binary != nullptr) *binary = entry.binary;
            if (text1 != nullptr && !entry.text1.empty()) *text1 = entry.text1;
            if (text2 != nullptr && !entry.text2.empty()) *text2 = entry.text2;
            return true;
        }
    }
    return false;
}

void ProgramBinaryCache::add(const Key& key, uint64_t format, std::vector<uint8_t> binary, std::string text1,
                             std::string text2) {
    std::lock_guard<std::mutex> lock(mutex_);
    hasList_ = true;
    entries_.push_back(Entry{key, format, std::move(binary), std::move(text1), std::move(text2)});
    dirty_ = true;
}

void ProgramBinaryCache::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Marks the empty list as a real one. Without this, serializeLocked would return no body, the
    // save would write nothing, and the old entries would stay in the file.
    hasList_ = true;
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

bool ProgramBinaryCache::isSavePending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return savePending_;
}

std::vector<uint8_t> ProgramBinaryCache::serialize(const Recognizer& recognizes) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return serializeLocked(recognizes);
}

std::vector<uint8_t> ProgramBinaryCache::serializeLocked(const Recognizer& recognizes) const {
    if (!hasList_) return {};
    flatbuffers::FlatBufferBuilder builder(1024);
    std::vector<flatbuffers::Offset<fb::ProgramBinaryRecord>> records;
    uint64_t written = 0;
    for (const Entry& entry : entries_) {
        // Only binaries actually written count towards the limit. With three entries of 1.5 MiB
        // each, the first two are written (0 and 1.5 MiB are below 2 MiB) and the third is stopped
        // at 3 MiB.
        if (written >= kSaveLimit) break;
        Identity vertex{};
        Identity fragment{};
        std::memcpy(vertex.data(), entry.key.data(), 16);
        std::memcpy(fragment.data(), entry.key.data() + 16, 16);
        // Unrecognised programs are left out of the output but stay in memory. The recogniser runs
        // with the mutex held, so it must not call back into this cache.
        if (recognizes && (!recognizes(vertex) || !recognizes(fragment))) continue;
        // Each index covers 16 bytes of the key, so index 2 is bytes 32 to 47. FlatBuffers does
        // not allow nested building, so every vector and string is finished before the table that
        // refers to it is started.
        const auto quarter = [&](int index) { return builder.CreateVector(entry.key.data() + 16 * index, 16); };
        const auto vertexIdentity = quarter(0);
        const auto fragmentIdentity = quarter(1);
        const auto vertexSource = quarter(2);
        const auto fragmentSource = quarter(3);
        const auto text1 = builder.CreateString(entry.text1);
        const auto text2 = builder.CreateString(entry.text2);
        const auto binary = builder.CreateVector(entry.binary.data(), entry.binary.size());
        const auto key = fb::CreateProgramKeyRecord(builder, vertexIdentity, fragmentIdentity, vertexSource,
                                                    fragmentSource);
        records.push_back(fb::CreateProgramBinaryRecord(builder, key, entry.format, text1, text2, binary));
        written += entry.binary.size();
    }
    const auto list = builder.CreateVector(records);
    builder.Finish(fb::CreateProgramBinaryCacheFile(builder, kSchemaVersion, list));
    return std::vector<uint8_t>(builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize());
}

// Builds the same layout that writeLocked streams to disk, so a change to the header has to be
// made in both. A body of 100 bytes gives an image of 112, with the body starting at offset 12.
std::vector<uint8_t> ProgramBinaryCache::fileImage(const Recognizer& recognizes) const {
    std::vector<uint8_t> body = serialize(recognizes);
    if (body.empty()) return body;
    std::vector<uint8_t> image(kHeaderBytes + body.size());
    putU32(image.data(), kMagic);
    putU32(image.data() + 4, kVersion);
    putU32(image.data() + 8, 0);
    std::memcpy(image.data() + kHeaderBytes, body.data(), body.size());
    return image;
}

bool ProgramBinaryCache::deserialize(const uint8_t* data, size_t length) {
    // The length test comes before the header is read, so both getU32 calls below stay inside the
    // data. A header with no body is refused as well.
    if (data == nullptr || length <= kHeaderBytes || length > kMaxFileBytes) return false;
    if (getU32(data) != kMagic || getU32(data + 4) != kVersion) return false;
    const uint8_t* body = data + kHeaderBytes;
    const size_t bodyLength = length - kHeaderBytes;
    // FlatBuffers reads scalars in place: the body is copied to aligned storage before it is verified.
    std::vector<uint64_t> aligned((bodyLength + 7) / 8);
    // The storage is rounded up to whole 8-byte words: a body of 13 bytes takes two words, while
    // the verifier is still given the true length of 13.
    std::memcpy(aligned.data(), body, bodyLength);
    const auto* bytes = reinterpret_cast<const uint8_t*>(aligned.data());
    flatbuffers::Verifier verifier(bytes, bodyLength, kVerifierDepth, kVerifierTables);
    // Must precede GetRoot, which does no checking of its own and would follow whatever offsets
    // the bytes contain.
    if (!verifier.VerifyBuffer<fb::ProgramBinaryCacheFile>(nullptr)) {
        debugLog("program binary cache: the file failed verification and is ignored");
        return false;
    }
    const fb::ProgramBinaryCacheFile* root = flatbuffers::GetRoot<fb::ProgramBinaryCacheFile>(bytes);
    if (root->schema_version() <= 3) return false;
    // Filled without the lock, so lookups on other threads go on during parsing, and a failed
    // check above leaves the current entries alone.
    std::vector<Entry> entries;
    // A file without a list is still accepted and leaves the cache empty.
    if (const auto* list = root->entries()) {
        entries.reserve(list->size());
        for (const fb::ProgramBinaryRecord* record : *list) {
            Entry entry;
            if (const fb::ProgramKeyRecord* key = record->key()) {
                copyQuarter(key->vertex_identity(), entry.key.data());
                copyQuarter(key->fragment_identity(), entry.key.data() + 16);
                copyQuarter(key->vertex_source_identity(), entry.key.data() + 32);
                copyQuarter(key->fragment_source_identity(), entry.key.data() + 48);
            }
            entry.format = record->format();
            if (record->text1() != nullptr) entry.text1 = record->text1()->str();
            if (record->text2() != nullptr) entry.text2 = record->text2()->str();
            if (const auto* binary = record->binary()) entry.binary.assign(binary->begin(), binary->end());
            entries.push_back(std::move(entry));
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    hasList_ = true;
    entries_ = std::move(entries);
    return true;
}

bool ProgramBinaryCache::load(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        debugLog("program binary cache: no file yet");
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        // Tested before the chunk is appended, so the buffer never grows past the limit even if
        // the file is huge.
        if (bytes.size() + got > kMaxFileBytes) {
            std::fclose(file);
            return false;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    std::fclose(file);
    return deserialize(bytes.data(), bytes.size());
}

bool ProgramBinaryCache::writeLocked(const std::string& path, const Recognizer& recognizes) {
    const std::vector<uint8_t> body = serializeLocked(recognizes);
    if (body.empty()) return false;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent and needs no folder. A failure to create one is not
    // reported here; it shows up when fopen fails below.
    if (!folder.empty() && !std::filesystem::exists(folder, error)) std::filesystem::create_directories(folder, error);
    // Written beside the file and renamed over it, so a reader never meets half a file.
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) return false;
    uint8_t header[kHeaderBytes];
    putU32(header, kMagic);
    putU32(header + 4, kVersion);
    putU32(header + 8, 0);
    bool written = std::fwrite(header, 1, sizeof header, file) == sizeof header;
    written = written && std::fwrite(body.data(), 1, body.size(), file) == body.size();
    // Closing flushes buffered bytes, so a full disk may only show at this point; the result
    // counts as much as those of the writes.
    const bool closed = std::fclose(file) == 0;
    // The rename is reached only after a complete write and close. On any failure the temporary
    // file is removed and the previous cache file is not replaced.
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool ProgramBinaryCache::saveIfDirty(const std::string& path, const Recognizer& recognizes) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!dirty_) {
        // A queued save that finds nothing to do must still drop the pending mark, because
        // scheduleSave refuses new saves while it is set.
        savePending_ = false;
        return false;
    }
    const bool written = writeLocked(path, recognizes);
    // The lock has been held since before serializing, so no add can fall between the written
    // image and this reset and be forgotten.
    dirty_ = false;
    savePending_ = false;
    return written;
}

bool ProgramBinaryCache::scheduleSave(const std::shared_ptr<ProgramBinaryCache>& cache, const std::string& path,
                                      Recognizer recognizes, WorkerPool* pool) {
    if (!cache || path.empty()) return false;
    {
        // Test and mark share one lock, so two threads cannot both queue a save. The scope ends
        // before the job runs, since save() on this same thread locks the mutex again.
        std::lock_guard<std::mutex> lock(cache->mutex_);
        if (!cache->dirty_ || cache->savePending_) return false;
        cache->savePending_ = true;
    }
    // The job owns copies of the shared pointer, path and recogniser, so the cache outlives a
    // queued save. Anything the recogniser refers to must live as long.
    auto save = [cache, path, recognizes = std::move(recognizes)] { cache->saveIfDirty(path, recognizes); };
    if (pool == nullptr) {
        save();
    } else {
        pool->post(save);
    }
    return true;
}

} // namespace ql
