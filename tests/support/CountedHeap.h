#pragma once

// Counts the heap allocations of one thread. A test program that links ql_counted_heap replaces the global
// operator new and delete with counting forms over malloc and free (link it only into a program of its
// own: every allocation of the program goes through it).

namespace ql::test {

// The allocations of the calling thread between construction and count() (other threads are not counted).
class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;
    long long count() const;

private:
    long long start_;
};

} // namespace ql::test
