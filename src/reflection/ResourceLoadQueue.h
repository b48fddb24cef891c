#pragma once

#include <cstdint>

#include "core/String.h"

// The walk of a record queues the resource files its members name (resource paths and resource name
// pairs) while a resource load batch is being filled. The batches belong to the data layer, which
// implements this interface and installs the provider of the current one; with no provider installed, or
// no batch current, nothing is queued.

namespace ql {

class ResourceLoadQueue {
public:
    virtual ~ResourceLoadQueue();
    // Queues a path with four ints and a flag unless already queued.
    virtual void add(const char* path, int32_t a, int32_t b, int32_t c, int32_t d, bool flag) = 0;
    // The same for a String path.
    virtual void addPath(const String& path, int32_t a, int32_t b, int32_t c, int32_t d, bool flag) = 0;
};

// Returns the batch being filled, or null when none is.
using CurrentResourceQueueProvider = ResourceLoadQueue* (*)();

// Installs the provider (null removes it).
void setCurrentResourceQueueProvider(CurrentResourceQueueProvider provider);
// The current batch through the installed provider; null when none is installed or no batch is current.
ResourceLoadQueue* currentResourceQueue();

} // namespace ql
