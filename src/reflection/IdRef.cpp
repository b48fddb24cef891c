/*
 * Turns 64-bit ids into objects and data rows. One atomic pointer holds the process-wide resolver,
 * and a static resolver that knows nothing stands in while it is null. A chain installs itself
 * there and asks its providers in turn; resolveIdOrReport goes through that pointer, while
 * IdRef::resolve uses the resolver it is given.
 */
#include "reflection/IdRef.h"

#include <atomic>
#include <cstdint>

#include "core/DataReference.h"
#include "core/Log.h"
#include "core/String.h"

namespace ql {

IdResolver::~IdResolver() = default;

GameData* IdResolver::lookupRow(int64_t id) {
    const IDataReferenceResolver* rows = getDataReferenceResolver();
    // The range test must come before the cast: 4294967301 cut to 32 bits would be 5 and could
    // find the wrong row.
    if (rows == nullptr || id < INT32_MIN || id > INT32_MAX || !isValidGlobalId(static_cast<int32_t>(id))) {
        return nullptr;
    }
    // Rows are owned by their tables; visitors hand them on as the mutable pointers records hold.
    return const_cast<GameData*>(rows->getRowByGlobalId(static_cast<int32_t>(id)));
}

int64_t IdResolver::idOfRow(const GameData* row) {
    const IDataReferenceResolver* rows = getDataReferenceResolver();
    if (row == nullptr || rows == nullptr) {
        return 0;
    }
    return rows->getGlobalIdOfRow(*row);
}

namespace {

class EmptyIdResolver final : public IdResolver {
public:
    void* lookup(int64_t /*id*/) override { return nullptr; }
};

EmptyIdResolver& emptyResolver() {
    static EmptyIdResolver resolver;
    return resolver;
}

std::atomic<IdResolver*> gGlobalResolver{nullptr};

} // namespace

IdResolver& getGlobalIdResolver() {
    IdResolver* installed = gGlobalResolver.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : emptyResolver();
}

void setGlobalIdResolver(IdResolver* resolver) {
    // The release store pairs with the acquire load, so a thread that sees the pointer also sees
    // what was written before it was installed.
    gGlobalResolver.store(resolver, std::memory_order_release);
}

IdResolverChain& IdResolverChain::create() {
    static IdResolverChain chain;
    // Runs on each call, so create also puts the chain back after another resolver was installed;
    // its providers are kept.
    setGlobalIdResolver(&chain);
    return chain;
}

void IdResolverChain::addProvider(IdResolver* provider) {
    if (provider != nullptr) providers_.push_back(provider);
}

void* IdResolverChain::lookup(int64_t id) {
    if (id == 0) {
        return nullptr;
    }
    for (IdResolver* provider : providers_) {
        if (void* object = provider->lookup(id)) {
            return object;
        }
    }
    return nullptr;
}

void* resolveIdOrReport(int64_t id) {
    if (id == 0) {
        return nullptr;
    }
    void* object = getGlobalIdResolver().lookup(id);
    if (object == nullptr) {
        reportError(String::format("no object is known by the id %lld", static_cast<long long>(id)));
    }
    return object;
}

bool IdRef::resolve(IdResolver& resolver) {
    if (id == 0) {
        target = nullptr;
        return true;
    }
    // A miss clears the target but keeps the id, so resolving can be tried again later.
    target = resolver.lookup(id);
    return target != nullptr;
}

} // namespace ql
