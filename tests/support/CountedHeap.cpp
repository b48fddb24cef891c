/*
 * Replaces the global allocation operators with forms over malloc and free, and counts the calls
 * to new on a thread while counting is switched on there. The flag and the running total are
 * thread-local, so they need no lock. An AllocationCounter sets the flag and reports how far the
 * total has moved.
 */
#include "CountedHeap.h"

#include <cstdlib>
#include <new>

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {

thread_local bool tCounting = false;
thread_local long long tAllocations = 0;

void* countedAllocation(std::size_t size) {
    if (tCounting) {
        ++tAllocations;
    }
    // malloc(0) may return null, which would read as out of memory here, so a request for zero
    // bytes asks for one.
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

} // namespace

namespace ql::test {

// The total is not reset: with 5 at construction and 8 later, count() gives 3.
AllocationCounter::AllocationCounter() : start_(tAllocations) { tCounting = true; }
AllocationCounter::~AllocationCounter() { tCounting = false; }
long long AllocationCounter::count() const { return tAllocations - start_; }

} // namespace ql::test

// Every form that pairs with the deletes below (the sanitizers check the pairs).
void* operator new(std::size_t size) { return countedAllocation(size); }
void* operator new[](std::size_t size) { return countedAllocation(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (tCounting) {
        ++tAllocations;
    }
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
