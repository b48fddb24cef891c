#include "json/JsonArena.h"

#include <cstdlib>
#include <mutex>
#include <new>

#if defined(QL_JSON_ARENA_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace ql {

namespace {

#if defined(QL_JSON_ARENA_ASAN)

// Builds with AddressSanitizer keep no free chunks, so that a use of a freed document stays visible.
void* takeChunk() {
    return std::aligned_alloc(JsonArena::kChunkBytes, JsonArena::kChunkBytes);
}

void giveChunk(void* chunk) {
    std::free(chunk);
}

#else

// Free chunks kept for the next documents (at most 32 MiB); the rest go back to the general heap.
constexpr int kCachedChunkLimit = 512;

struct ChunkCache {
    std::mutex mutex;
    void* chunks[kCachedChunkLimit];
    int count = 0;
};

// Never destroyed: documents deleted during static destruction still give their chunks back.
ChunkCache& chunkCache() {
    static ChunkCache* cache = new ChunkCache();
    return *cache;
}

void* takeChunk() {
    {
        ChunkCache& cache = chunkCache();
        std::lock_guard<std::mutex> lock(cache.mutex);
        if (cache.count > 0) {
            return cache.chunks[--cache.count];
        }
    }
    return std::aligned_alloc(JsonArena::kChunkBytes, JsonArena::kChunkBytes);
}

void giveChunk(void* chunk) {
    {
        ChunkCache& cache = chunkCache();
        std::lock_guard<std::mutex> lock(cache.mutex);
        if (cache.count < kCachedChunkLimit) {
            cache.chunks[cache.count++] = chunk;
            return;
        }
    }
    std::free(chunk);
}

#endif

constexpr size_t headerBytes(size_t size) {
    return (size + 15) & ~size_t{15};
}

} // namespace

JsonArena* JsonArena::create() {
    void* memory = takeChunk();
    if (memory == nullptr) {
        return nullptr;
    }
    // The arena lives in its first chunk, after the chunk header.
    auto* header = static_cast<ChunkHeader*>(memory);
    char* arenaPlace = static_cast<char*>(memory) + headerBytes(sizeof(ChunkHeader));
    auto* arena = new (arenaPlace) JsonArena();
    header->arena = arena;
    header->next = nullptr;
    arena->chunks_ = header;
    arena->cursor_ = arenaPlace + headerBytes(sizeof(JsonArena));
    arena->limit_ = static_cast<char*>(memory) + kChunkBytes;
    return arena;
}

bool JsonArena::addChunk() {
    void* memory = takeChunk();
    if (memory == nullptr) {
        return false;
    }
    auto* header = static_cast<ChunkHeader*>(memory);
    header->arena = this;
    header->next = chunks_;
    chunks_ = header;
    cursor_ = static_cast<char*>(memory) + headerBytes(sizeof(ChunkHeader));
    limit_ = static_cast<char*>(memory) + kChunkBytes;
    return true;
}

void* JsonArena::allocateSlow(size_t rounded) {
    if (rounded > kLargestBlock || !addChunk()) {
        return nullptr;
    }
    void* block = cursor_;
    cursor_ += rounded;
    return block;
}

void JsonArena::release() {
    if (references_.fetch_sub(1, std::memory_order_acq_rel) != 1) {
        return;
    }
    ChunkHeader* chunk = chunks_;
    this->~JsonArena(); // lives in the last chunk of the list (the first one taken)
    while (chunk != nullptr) {
        ChunkHeader* next = chunk->next;
#if defined(QL_JSON_ARENA_ASAN)
        ASAN_UNPOISON_MEMORY_REGION(chunk, kChunkBytes);
#endif
        giveChunk(chunk);
        chunk = next;
    }
}

void JsonArena::poison(void* block, size_t bytes) {
#if defined(QL_JSON_ARENA_ASAN)
    ASAN_POISON_MEMORY_REGION(block, bytes);
#else
    static_cast<void>(block);
    static_cast<void>(bytes);
#endif
}

} // namespace ql
