#include "core/SmallBlockPool.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define QL_JSON_POOL_DISABLED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QL_JSON_POOL_DISABLED 1
#endif
#endif

namespace ql::small_block_pool {

#if defined(QL_JSON_POOL_DISABLED)

void* allocate(size_t size) {
    return ::operator new(size);
}

void release(void* block, size_t) noexcept {
    ::operator delete(block);
}

#else

namespace {

constexpr size_t kGranule = 8;      // up to kLargestFineSize: 8, 16, ..., 64 bytes
constexpr size_t kWideGranule = 16; // then 80, 96, ..., kLargestPooledSize
constexpr int kFineClassCount = static_cast<int>(kLargestFineSize / kGranule);
constexpr int kClassCount = kFineClassCount + static_cast<int>((kLargestPooledSize - kLargestFineSize) / kWideGranule);
static_assert(kLargestFineSize % kWideGranule == 0 && kLargestPooledSize % kWideGranule == 0);
constexpr size_t kSlabBytes = 64 * 1024;
constexpr uint32_t kRefillCount = 256; // blocks taken at a time from the shared list of single blocks
// Blocks a thread frees beyond its limit are gathered into chains of this many and handed to the shared
// lists whole; a thread that runs out takes a whole chain. Neither walks the blocks, which lie anywhere in
// the slabs and would cost a cache miss each.
constexpr uint32_t kChainLength = 1024;
// A thread keeps at most 1 MiB of free blocks of a size (8,192 blocks at least); what it frees beyond that
// goes back in chains. Slabs are never given back to the system, so the limit only decides how soon other
// threads can reuse what one thread freed; it is large enough that a document of a few megabytes is read,
// deleted and read again without its blocks going through the shared lists.
constexpr size_t kLocalLimitBytes = 1024 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

// Blocks linked first to last (last->next is null).
struct Chain {
    FreeBlock* first = nullptr;
    FreeBlock* last = nullptr;
    uint32_t count = 0;
};

int classOf(size_t size) {
    if (size <= kLargestFineSize) {
        return static_cast<int>((size + kGranule - 1) / kGranule) - 1;
    }
    return kFineClassCount + static_cast<int>((size - kLargestFineSize + kWideGranule - 1) / kWideGranule) - 1;
}

size_t blockSize(int sizeClass) {
    if (sizeClass < kFineClassCount) {
        return static_cast<size_t>(sizeClass + 1) * kGranule;
    }
    return kLargestFineSize + static_cast<size_t>(sizeClass - kFineClassCount + 1) * kWideGranule;
}

uint32_t localLimit(int sizeClass) {
    const size_t count = kLocalLimitBytes / blockSize(sizeClass);
    return count > 8192 ? static_cast<uint32_t>(count) : 8192u;
}

// The shared free lists: whole chains, and single blocks (from threads that are ending); never destroyed,
// so that nodes deleted during static destruction still work.
struct SharedLists {
    std::mutex mutex;
    std::vector<Chain> chains[kClassCount];
    FreeBlock* singles[kClassCount] = {};
};

SharedLists& shared() {
    static SharedLists* lists = new SharedLists();
    return *lists;
}

// Trivially destructible, so that it stays usable until the thread's storage goes away; `retired` is set
// by the retirer below once the lists have been handed back.
// A new slab is not threaded into the free list: its blocks are handed out in address order from
// [fresh, freshEnd), so that each block's memory is first written by the caller that gets it, not once
// more for a link nobody reads.
struct LocalLists {
    FreeBlock* heads[kClassCount];
    uint32_t counts[kClassCount];
    char* fresh[kClassCount];
    char* freshEnd[kClassCount];
    // Blocks freed past the limit, gathered until they make a chain.
    FreeBlock* outFirst[kClassCount];
    FreeBlock* outLast[kClassCount];
    uint32_t outCounts[kClassCount];
    bool registered;
    bool retired;
};

thread_local LocalLists local;

// Hands a chain to the shared lists (lock held).
void shareChainLocked(SharedLists& lists, int sizeClass, const Chain& chain) noexcept {
    try {
        lists.chains[sizeClass].push_back(chain);
    } catch (...) {
        // No room to note the chain: its blocks join the single blocks instead.
        chain.last->next = lists.singles[sizeClass];
        lists.singles[sizeClass] = chain.first;
    }
}

void shareChain(int sizeClass, const Chain& chain) noexcept {
    SharedLists& lists = shared();
    std::lock_guard<std::mutex> lock(lists.mutex);
    shareChainLocked(lists, sizeClass, chain);
}

// The thread's gathered blocks as a chain (and the gathering emptied).
Chain takeGathered(int sizeClass) {
    Chain chain{local.outFirst[sizeClass], local.outLast[sizeClass], local.outCounts[sizeClass]};
    local.outFirst[sizeClass] = nullptr;
    local.outLast[sizeClass] = nullptr;
    local.outCounts[sizeClass] = 0;
    return chain;
}

void returnAll(int sizeClass) {
    if (local.outCounts[sizeClass] != 0) {
        shareChain(sizeClass, takeGathered(sizeClass));
    }
    FreeBlock* first = local.heads[sizeClass];
    if (first == nullptr) {
        return;
    }
    Chain chain{first, first, 1};
    while (chain.last->next != nullptr) { // once, as the thread ends
        chain.last = chain.last->next;
        ++chain.count;
    }
    shareChain(sizeClass, chain);
    local.heads[sizeClass] = nullptr;
    local.counts[sizeClass] = 0;
}

// The blocks of the thread's fresh slab not handed out yet join its free list (before it goes back).
void listFreshBlocks(int sizeClass) {
    const size_t size = blockSize(sizeClass);
    while (local.fresh[sizeClass] != local.freshEnd[sizeClass]) {
        auto* block = reinterpret_cast<FreeBlock*>(local.fresh[sizeClass]);
        local.fresh[sizeClass] += size;
        block->next = local.heads[sizeClass];
        local.heads[sizeClass] = block;
        ++local.counts[sizeClass];
    }
}

struct Retirer {
    ~Retirer() {
        for (int c = 0; c < kClassCount; ++c) {
            listFreshBlocks(c);
            returnAll(c);
        }
        local.retired = true;
    }
};

thread_local Retirer retirer;

void registerThread() {
    local.registered = true;
    static_cast<void>(&retirer); // constructs the thread's retirer, which runs at thread exit
}

// Fills the thread's empty list of a size class: from the blocks it gathered to hand back, a shared chain,
// the shared single blocks, or a new slab.
bool refill(int sizeClass) {
    if (local.outCounts[sizeClass] != 0) {
        const Chain chain = takeGathered(sizeClass);
        local.heads[sizeClass] = chain.first;
        local.counts[sizeClass] = chain.count;
        return true;
    }
    SharedLists& lists = shared();
    {
        std::lock_guard<std::mutex> lock(lists.mutex);
        std::vector<Chain>& chains = lists.chains[sizeClass];
        if (!chains.empty()) {
            const Chain chain = chains.back();
            chains.pop_back();
            chain.last->next = local.heads[sizeClass];
            local.heads[sizeClass] = chain.first;
            local.counts[sizeClass] += chain.count;
            return true;
        }
        FreeBlock* head = lists.singles[sizeClass];
        if (head != nullptr) {
            FreeBlock* last = head;
            uint32_t n = 1;
            while (n < kRefillCount && last->next != nullptr) {
                last = last->next;
                ++n;
            }
            lists.singles[sizeClass] = last->next;
            last->next = local.heads[sizeClass];
            local.heads[sizeClass] = head;
            local.counts[sizeClass] += n;
            return true;
        }
    }
    const size_t size = blockSize(sizeClass);
    char* slab = static_cast<char*>(std::malloc(kSlabBytes));
    if (slab == nullptr) {
        return false;
    }
    const size_t n = kSlabBytes / size;
    local.fresh[sizeClass] = slab;
    local.freshEnd[sizeClass] = slab + n * size;
    return true;
}

// The next block of the thread's fresh slab, or null when it has none left.
void* takeFresh(int sizeClass) {
    char* block = local.fresh[sizeClass];
    if (block == local.freshEnd[sizeClass]) {
        return nullptr;
    }
    local.fresh[sizeClass] = block + blockSize(sizeClass);
    return block;
}

// A block from the shared lists for a thread that is ending, or null.
FreeBlock* takeSharedLocked(SharedLists& lists, int sizeClass) {
    if (FreeBlock* block = lists.singles[sizeClass]) {
        lists.singles[sizeClass] = block->next;
        return block;
    }
    std::vector<Chain>& chains = lists.chains[sizeClass];
    if (chains.empty()) {
        return nullptr;
    }
    Chain& chain = chains.back();
    FreeBlock* block = chain.first;
    chain.first = block->next;
    if (--chain.count == 0) {
        chains.pop_back();
    }
    return block;
}

} // namespace

void* allocate(size_t size) {
    if (size == 0 || size > kLargestPooledSize) {
        return ::operator new(size);
    }
    const int sizeClass = classOf(size);
    if (!local.registered) {
        registerThread();
    }
    if (local.retired) {
        // The thread is ending: take from the shared list directly.
        SharedLists& lists = shared();
        std::lock_guard<std::mutex> lock(lists.mutex);
        if (FreeBlock* block = takeSharedLocked(lists, sizeClass)) {
            return block;
        }
        return ::operator new(blockSize(sizeClass)); // joins the pool's lists when released
    }
    FreeBlock* block = local.heads[sizeClass];
    if (block == nullptr) {
        if (void* fresh = takeFresh(sizeClass)) {
            return fresh;
        }
        if (!refill(sizeClass)) {
            return ::operator new(blockSize(sizeClass)); // no slab: the general heap's failure handling
        }
        if (void* fresh = takeFresh(sizeClass)) {
            return fresh;
        }
        block = local.heads[sizeClass];
    }
    FreeBlock* const next = block->next;
    local.heads[sizeClass] = next;
    --local.counts[sizeClass];
    if (next != nullptr) {
        // Freed blocks lie anywhere in the slabs: the next one is fetched now, so that taking it (its link
        // read) does not wait on memory. The caller writes into the block it gets.
        __builtin_prefetch(next, 1);
    }
    return block;
}

void release(void* pointer, size_t size) noexcept {
    if (pointer == nullptr) {
        return;
    }
    if (size == 0 || size > kLargestPooledSize) {
        ::operator delete(pointer);
        return;
    }
    const int sizeClass = classOf(size);
    auto* block = static_cast<FreeBlock*>(pointer);
    if (!local.registered) {
        registerThread();
    }
    if (local.retired) {
        SharedLists& lists = shared();
        std::lock_guard<std::mutex> lock(lists.mutex);
        block->next = lists.singles[sizeClass];
        lists.singles[sizeClass] = block;
        return;
    }
    if (local.counts[sizeClass] < localLimit(sizeClass)) {
        block->next = local.heads[sizeClass];
        local.heads[sizeClass] = block;
        ++local.counts[sizeClass];
        return;
    }
    // Past the limit: the block is gathered with the others freed since, and a full chain goes back so
    // that one thread does not keep every block.
    block->next = local.outFirst[sizeClass];
    if (block->next == nullptr) {
        local.outLast[sizeClass] = block;
    }
    local.outFirst[sizeClass] = block;
    if (++local.outCounts[sizeClass] == kChainLength) {
        shareChain(sizeClass, takeGathered(sizeClass));
    }
}

#endif

} // namespace ql::small_block_pool
