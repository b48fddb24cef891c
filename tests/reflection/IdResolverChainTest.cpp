/*
 * Checks how IdResolverChain passes an id along its providers and how the global lookup reports
 * failures. Providers are asked in the order they were added until one answers; id 0 asks none.
 * CountingProvider counts the questions, so the test sees who was asked as well as the result.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "core/Log.h"
#include "reflection/IdRef.h"

namespace ql::test {
namespace {

// A provider that knows some ids and counts the questions it was asked.
class CountingProvider final : public IdResolver {
public:
    explicit CountingProvider(std::map<int64_t, void*> known) : known_(std::move(known)) {}
    void* lookup(int64_t id) override {
        ++asked;
        auto it = known_.find(id);
        return it == known_.end() ? nullptr : it->second;
    }
    int asked = 0;

private:
    std::map<int64_t, void*> known_;
};

TEST(IdResolverChainTest, ProvidersAreAskedInOrderAndZeroAsksNone) {
    int a = 0, b = 0, c = 0;
    // Both providers know id 3 under different objects, so the result shows that the first answer
    // wins.
    CountingProvider first({{1, &a}, {3, &c}});
    CountingProvider second({{2, &b}, {3, &b}});
    IdResolverChain& chain = IdResolverChain::create();
    EXPECT_EQ(&getGlobalIdResolver(), &chain);
    chain.clear();
    chain.addProvider(&first);
    chain.addProvider(nullptr);
    chain.addProvider(&second);
    // The null provider was not added.
    EXPECT_EQ(chain.providerCount(), 2);
    const struct {
        int64_t id;
        void* expected;
        int firstAsked;
        int secondAsked;
    } cases[] = {{0, nullptr, 0, 0}, {1, &a, 1, 0}, {2, &b, 1, 1}, {3, &c, 1, 0}, {9, nullptr, 1, 1}};
    for (const auto& k : cases) {
        first.asked = second.asked = 0;
        EXPECT_EQ(chain.lookup(k.id), k.expected) << k.id;
        EXPECT_EQ(first.asked, k.firstAsked) << k.id;
        EXPECT_EQ(second.asked, k.secondAsked) << k.id;
    }

    // The shared lookup reports only an id nobody knows.
    resetLogCounters();
    EXPECT_EQ(resolveIdOrReport(2), &b);
    EXPECT_EQ(resolveIdOrReport(0), nullptr);
    EXPECT_EQ(getErrorCount(), 0);
    EXPECT_EQ(resolveIdOrReport(9), nullptr);
    EXPECT_EQ(getErrorCount(), 1);

    // The chain is global and holds pointers to the two local providers, so they are removed
    // before they go out of scope.
    chain.clear();
    EXPECT_EQ(chain.lookup(1), nullptr);
    setGlobalIdResolver(nullptr);
}

} // namespace
} // namespace ql::test
