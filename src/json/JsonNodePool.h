#pragma once

#include <cstddef>

// Storage of JSON nodes (internal to the json library). A parsed document is made of many small nodes
// that live and die together; taking them from per-thread free lists of a few fixed sizes instead of the
// general heap makes reading and deleting trees several times cheaper.
//
// Blocks come from 64 KiB slabs that are kept for the life of the process: the memory of the largest set
// of nodes alive at once stays reserved for later trees. Each thread keeps a bounded list of free blocks;
// longer lists, and the lists of threads that end, go back to a shared list (under a mutex). A node may be
// deleted on another thread than the one that made it.
//
// Builds with AddressSanitizer take every node from the general heap, so that use-after-free stays visible.

namespace ql::json_pool {

// Sizes up to this many bytes come from the pool; larger ones from the general heap.
constexpr size_t kLargestPooledSize = 64;

void* allocate(size_t size);
void release(void* block, size_t size) noexcept;

} // namespace ql::json_pool
