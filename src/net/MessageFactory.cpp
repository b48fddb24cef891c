/*
 * Keeps a table of creators indexed by type id and builds messages from it. The first lookup
 * builds the shared registry from two registration tables, checking each row; later lookups only
 * read it. The datagram mode belongs to each factory and is applied when a message is created, not
 * when a type is registered.
 */
#include "net/MessageFactory.h"

#include <array>
#include <memory>

#include "core/Log.h"
#include "net/CatalogueMessage.h"

namespace ql {

namespace {

// The slot is the type id minus kFirstType, so 14105 sits at 4105. Slots point into the
// registration tables, which must therefore outlive the registry.
struct Registry {
    std::array<const MessageRegistration*, MessageFactory::kTypeLimit - MessageFactory::kFirstType> rows{};
    int count = 0;

    // Adds every acceptable row; false when any was refused.
    bool add(std::span<const MessageRegistration> table) {
        bool ok = true;
        for (const MessageRegistration& row : table) {
            if (row.typeId < MessageFactory::kFirstType || row.typeId >= MessageFactory::kTypeLimit ||
                row.create == nullptr) {
                reportError(String::format("message registry: bad row for type %d", row.typeId).c_str(), true);
                ok = false;
                // A refused row does not stop the loop, so one pass reports the problems of the
                // whole table.
                continue;
            }
            const MessageRegistration*& slot = rows[static_cast<size_t>(row.typeId - MessageFactory::kFirstType)];
            // The first row to claim an id keeps it.
            if (slot != nullptr) {
                reportError(String::format("message registry: type %d registered twice", row.typeId).c_str(), true);
                ok = false;
                continue;
            }
            // One message is built just to ask for its type; MessagePtr clears and deletes it at
            // the end of the iteration.
            const MessagePtr probe(row.create());
            if (probe == nullptr || probe->messageType() != row.typeId) {
                reportError(String::format("message registry: the class of type %d answers type %d", row.typeId,
                                           probe != nullptr ? probe->messageType() : -1)
                                .c_str(),
                            true);
                ok = false;
                continue;
            }
            slot = &row;
            ++count;
        }
        return ok;
    }
};

const Registry& registry() {
    // The array has 40000 pointers, so it lives on the heap. Refused rows leave the rest usable,
    // and messageTypeTable comes first, so it wins an id both tables claim.
    static const std::unique_ptr<Registry> instance = [] {
        auto built = std::make_unique<Registry>();
        built->add(messageTypeTable());
        built->add(catalogueMessageTable());
        return built;
    }();
    return *instance;
}

} // namespace

MessagePtr MessageFactory::createMessage(int32_t typeId) const {
    if (typeId < kFirstType || typeId >= kTypeLimit) {
        return nullptr;
    }
    const MessageRegistration* row = registry().rows[static_cast<size_t>(typeId - kFirstType)];
    if (row == nullptr || (datagramMode_ && !row->datagram)) {
        return nullptr;
    }
    return MessagePtr(row->create());
}

bool MessageFactory::isRegistered(int32_t typeId) {
    return typeId >= kFirstType && typeId < kTypeLimit &&
           registry().rows[static_cast<size_t>(typeId - kFirstType)] != nullptr;
}

int MessageFactory::registeredCount() { return registry().count; }

bool MessageFactory::checkTable(std::span<const MessageRegistration> table) {
    // A separate registry leaves the shared one untouched, so duplicates are found only within the
    // given table.
    auto scratch = std::make_unique<Registry>();
    return scratch->add(table);
}

} // namespace ql
