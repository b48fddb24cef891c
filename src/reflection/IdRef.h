#pragma once

#include <cstdint>
#include <vector>

// References by 64-bit id and the resolver that turns ids into objects.

namespace ql {

class GameData;

// Maps ids to objects. The data layer installs the process-wide one (setGlobalIdResolver); until then a
// resolver that knows nothing answers every query. Lookups never report: null means "not known (yet)".
class IdResolver {
public:
    virtual ~IdResolver();
    // The object of an id, or null.
    virtual void* lookup(int64_t id) = 0;
    // The data row of an id, or null. Base: the row with that GlobalId through core's data-reference
    // resolver (core/DataReference.h), null when none is installed or the id is not a GlobalId.
    virtual GameData* lookupRow(int64_t id);
    // The id under which a row is stored (0 for a null row). Base: its GlobalId through core's
    // data-reference resolver, 0 when none is installed.
    virtual int64_t idOfRow(const GameData* row);
};

// The process-wide resolver of ids made of providers: asked for an id, it asks each provider in the order
// they were added and answers the first object one of them knows; id 0 answers none without asking.
class IdResolverChain final : public IdResolver {
public:
    // Makes the chain (no providers) on the first call and installs it as the process-wide resolver.
    static IdResolverChain& create();
    void addProvider(IdResolver* provider);
    // Forgets every provider.
    void clear() { providers_.clear(); }
    int providerCount() const { return static_cast<int>(providers_.size()); }
    void* lookup(int64_t id) override;

private:
    std::vector<IdResolver*> providers_;
};

// The process-wide resolver's object of an id; an id other than 0 that nobody resolves is reported with
// its decimal text.
void* resolveIdOrReport(int64_t id);

// The process-wide resolver (never null: a resolver that knows nothing when none is installed).
IdResolver& getGlobalIdResolver();
// Installs the process-wide resolver (not owned; null restores the empty one).
void setGlobalIdResolver(IdResolver* resolver);

// A reference to an object by 64-bit id: {target, id}. Valid when either member is non-zero.
struct IdRef {
    void* target = nullptr;
    int64_t id = 0;

    bool isValid() const { return target != nullptr || id != 0; }
    // Assigning an id clears the target.
    void setId(int64_t value) {
        id = value;
        target = nullptr;
    }
    // An id of 0 gives a null target and counts as resolved; any other id takes the resolver's object and
    // counts as resolved when that is not null.
    bool resolve(IdResolver& resolver);
};

} // namespace ql
