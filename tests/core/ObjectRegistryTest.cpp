/*
 * Checks a table, one per type, that gives each registered object a numbered slot and finds it
 * again by that number. The table does not keep objects alive: when the last shared pointer goes,
 * the slot becomes free, and the lowest free slot is handed out next. The tests therefore steer
 * the table by registering objects and resetting pointers. Since the table outlasts a single test,
 * the slot numbers and counts expected here hold only for a type that no other test registers.
 */
#include "core/ObjectRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace ql {
namespace {

// A type of its own per test, so that each starts with an empty table.
template <int N>
struct Tracked : RegisteredObject<Tracked<N>> {
    explicit Tracked(int v) : value(v) {}
    int value;
};

TEST(ObjectRegistry, AFreedSlotIsTakenFirstAndTheFreeIndexMovesToTheNextFreeOrTheEnd) {
    using T = Tracked<1>;
    auto& table = ObjectRegistry<T>::instance();
    auto a = registerObject<T>(10);
    auto b = registerObject<T>(11);
    auto c = registerObject<T>(12);
    EXPECT_EQ(a->registryId(), 0u);
    EXPECT_EQ(b->registryId(), 1u);
    EXPECT_EQ(c->registryId(), 2u);
    EXPECT_EQ(table.nextFree(), 3u);

    b.reset(); // {A, free, C}
    EXPECT_EQ(table.nextFree(), 1u);
    EXPECT_EQ(table.find(1), nullptr);
    auto d = registerObject<T>(13);
    EXPECT_EQ(d->registryId(), 1u) << "the released object's slot is reused";
    EXPECT_EQ(table.nextFree(), 3u) << "no free slot after it: the size";
    auto e = registerObject<T>(14);
    EXPECT_EQ(e->registryId(), 3u);
    EXPECT_EQ(table.size(), 4u);

    // Two free slots: the lower is taken, then the free index moves on to the other.
    a.reset();
    d.reset();
    // Slots 0 and 1 are both free now. Releasing slot 1 after slot 0 must not raise the free index
    // again.
    EXPECT_EQ(table.nextFree(), 0u);
    auto f = registerObject<T>(15);
    EXPECT_EQ(f->registryId(), 0u);
    EXPECT_EQ(table.nextFree(), 1u);
    EXPECT_EQ(table.find(0).get(), f.get());
    EXPECT_EQ(table.find(2)->value, 12);
    EXPECT_EQ(table.find(99), nullptr);
    // Alive are f in slot 0, c in slot 2 and e in slot 3; slot 1 is still free.
    EXPECT_EQ(table.liveCount(), 3u);
}

TEST(ObjectRegistry, EnteringTwiceKeepsTheSlotAndAStaleReleaseChangesNothing) {
    using T = Tracked<2>;
    auto& table = ObjectRegistry<T>::instance();
    auto a = std::make_shared<T>(1);
    EXPECT_EQ(a->registryId(), T::kNoSlot); // not entered: its destruction touches no slot
    T::enter(a);
    T::enter(a);
    EXPECT_EQ(a->registryId(), 0u);
    EXPECT_EQ(table.size(), 1u);
    table.release(0); // the object is alive: kept
    table.release(7); // outside the table
    EXPECT_EQ(table.find(0).get(), a.get());
    { auto unentered = std::make_shared<T>(2); }
    EXPECT_EQ(table.liveCount(), 1u);
}

TEST(ObjectRegistry, ThreadsRegisteringAndReleasingAtOnceGetDistinctSlots) {
    using T = Tracked<3>;
    constexpr int kThreads = 4;
    constexpr int kEach = 200;
    std::vector<std::vector<std::shared_ptr<T>>> kept(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread appends only to its own kept[t], and the outer vector was sized beforehand,
        // so no lock is needed. t is captured by value because the loop goes on changing it.
        threads.emplace_back([t, &kept] {
            for (int i = 0; i < kEach; ++i) {
                auto object = registerObject<T>(i);
                // Dropping every second object frees slots while other threads are registering, so
                // reuse is tried under contention.
                if (i % 2 == 0) {
                    kept[t].push_back(std::move(object)); // the odd ones are released at once
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::set<uint64_t> ids;
    for (const auto& list : kept) {
        for (const auto& object : list) {
            EXPECT_TRUE(ids.insert(object->registryId()).second) << "slot " << object->registryId() << " twice";
            EXPECT_EQ(ObjectRegistry<T>::instance().find(object->registryId()).get(), object.get());
        }
    }
    // Each of the 4 threads keeps the 100 even values out of 200, so 400 objects are alive.
    EXPECT_EQ(ObjectRegistry<T>::instance().liveCount(), static_cast<size_t>(kThreads * kEach / 2));
}

// A registered type made from a source of its own type: the copy takes its value and shared member.
struct Copyable : RegisteredObject<Copyable> {
    explicit Copyable(int v) : value(v), shared(std::make_shared<int>(v)) {}
    // The base starts afresh instead of being copied from the source, so the copy takes over no
    // slot and gets its own when it is registered.
    explicit Copyable(const Copyable& source) : RegisteredObject<Copyable>(), value(source.value), shared(source.shared) {}
    int value;
    std::shared_ptr<int> shared;
};

TEST(ObjectRegistry, CloningRegistersACopyAtEachPositionAndKeepsTheGaps) {
    auto& table = ObjectRegistry<Copyable>::instance();
    std::vector<std::shared_ptr<Copyable>> list{registerObject<Copyable>(1), nullptr, registerObject<Copyable>(3)};
    const std::vector<std::shared_ptr<Copyable>> copies = cloneRegistered(list);
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[1], nullptr);
    for (size_t i : {size_t{0}, size_t{2}}) {
        ASSERT_NE(copies[i], nullptr);
        EXPECT_NE(copies[i], list[i]);
        EXPECT_EQ(copies[i]->value, list[i]->value);
        EXPECT_EQ(copies[i]->shared, list[i]->shared);
        EXPECT_NE(copies[i]->registryId(), list[i]->registryId());
        EXPECT_EQ(table.find(copies[i]->registryId()), copies[i]);
    }
    // Two originals and two copies are alive; the null entry takes no slot.
    EXPECT_EQ(table.liveCount(), 4u);
}

} // namespace
} // namespace ql
