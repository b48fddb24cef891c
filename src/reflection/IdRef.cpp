#include "reflection/IdRef.h"

#include <atomic>
#include <cstdint>

#include "core/DataReference.h"

namespace ql {

IdResolver::~IdResolver() = default;

GameData* IdResolver::lookupRow(int64_t id) {
    const IDataReferenceResolver* rows = getDataReferenceResolver();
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
    gGlobalResolver.store(resolver, std::memory_order_release);
}

bool IdRef::resolve(IdResolver& resolver) {
    if (id == 0) {
        target = nullptr;
        return true;
    }
    target = resolver.lookup(id);
    return target != nullptr;
}

} // namespace ql
