#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// Memory of one document read by the JSON reader: its nodes and the element storage of its containers are
// cut from a few large chunks instead of being allocated one by one, and go back all at once.
//
// Lifetime: the arena counts references. The reader holds one while it reads; the root of the tree it hands
// out holds one, and so does every node taken out of an arena tree (JsonObject::remove, JsonArray::removeAt),
// so a node the caller keeps stays valid after the rest of the document is deleted. Memory of nodes deleted
// while the arena lives is not reused; all of it returns when the last reference goes.
//
// Allocation is for one thread (the reader's); references may be taken and dropped on any thread.

#if defined(__SANITIZE_ADDRESS__)
#define QL_JSON_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QL_JSON_ARENA_ASAN 1
#endif
#endif

namespace ql {

class JsonArena {
public:
    // Chunks are this large and aligned to their size, so the arena of a block is found from its address.
    static constexpr size_t kChunkBytes = 64 * 1024;
    // Requests above this size are not served (the caller uses the general heap).
    static constexpr size_t kLargestBlock = 16 * 1024;

    // A new arena with one reference (the caller's); null when no memory is left.
    static JsonArena* create();
    // The arena that allocated block (a block from allocate, never a null or foreign one).
    static JsonArena* of(const void* block) {
        const auto chunk = reinterpret_cast<uintptr_t>(block) & ~(uintptr_t{kChunkBytes} - 1);
        return reinterpret_cast<const ChunkHeader*>(chunk)->arena;
    }

    // Bytes aligned to 8; null when the request is larger than kLargestBlock or memory ran out.
    void* allocate(size_t bytes) {
        const size_t rounded = (bytes + 7) & ~size_t{7};
        if (rounded <= static_cast<size_t>(limit_ - cursor_)) {
            void* block = cursor_;
            cursor_ += rounded;
            return block;
        }
        return allocateSlow(rounded);
    }

    void addRef() { references_.fetch_add(1, std::memory_order_relaxed); }
    // Drops a reference; the last one frees every chunk (the arena itself included).
    void release();

    // Whether retire does anything (sanitizer builds): otherwise blocks that own nothing need no visit.
#if defined(QL_JSON_ARENA_ASAN)
    static constexpr bool kRetireMarks = true;
#else
    static constexpr bool kRetireMarks = false;
#endif

    // Marks the memory of a block that will not be used again (only sanitizer builds act on it).
    static void retire(void* block, size_t bytes) {
#if defined(QL_JSON_ARENA_ASAN)
        poison(block, bytes);
#else
        static_cast<void>(block);
        static_cast<void>(bytes);
#endif
    }

    JsonArena(const JsonArena&) = delete;
    JsonArena& operator=(const JsonArena&) = delete;

private:
    struct ChunkHeader {
        JsonArena* arena;
        ChunkHeader* next;
    };

    JsonArena() = default;
    ~JsonArena() = default;
    void* allocateSlow(size_t rounded);
    static void poison(void* block, size_t bytes);
    bool addChunk();

    std::atomic<int32_t> references_{1};
    ChunkHeader* chunks_ = nullptr;
    char* cursor_ = nullptr;
    char* limit_ = nullptr;
};

} // namespace ql
