#pragma once

#include <cstddef>

// Storage of small objects that are made and deleted in great numbers: JSON nodes, the heap buffers of
// texts (core/String.h) and the row objects of the data tables (data/GameData.h). Taking them from
// per-thread free lists of a few fixed sizes instead of the general heap makes reading and deleting
// documents and tables several times cheaper.
//
// Blocks come from 64 KiB slabs that are kept for the life of the process: the memory of the largest set
// of nodes alive at once stays reserved for later trees. Each thread keeps a bounded list of free blocks;
// longer lists, and the lists of threads that end, go back to a shared list (under a mutex). A node may be
// deleted on another thread than the one that made it.
//
// Builds with AddressSanitizer take every block from the general heap, so that use-after-free stays visible.

namespace ql::small_block_pool {

// Sizes up to this many bytes come in steps of 8 bytes (blocks aligned to 8)...
constexpr size_t kLargestFineSize = 64;
// ... and up to this many in steps of 16 (blocks aligned to 16, as the general heap aligns); larger ones
// come from the general heap.
constexpr size_t kLargestPooledSize = 512;

void* allocate(size_t size);
void release(void* block, size_t size) noexcept;

} // namespace ql::small_block_pool
