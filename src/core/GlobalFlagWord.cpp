/*
 * Keeps one process-wide atomic word with relaxed ordering, so seeing a bit set publishes no other
 * data between threads.
 */
#include "core/GlobalFlagWord.h"

#include <atomic>

namespace ql {

namespace {
std::atomic<uint32_t> gFlagBits{0};
} // namespace

void setGlobalFlagBits(uint32_t bits) { gFlagBits.fetch_or(bits, std::memory_order_relaxed); }

uint32_t globalFlagBits() { return gFlagBits.load(std::memory_order_relaxed); }

void resetGlobalFlagBits() { gFlagBits.store(0, std::memory_order_relaxed); }

} // namespace ql
