/*
 * Keeps named memory blocks in one growing array that is searched linearly by name. The add
 * functions, find and count take the table mutex, and the helpers contains and append rely on
 * their caller holding it. Names are unique: an add under an existing name fails and leaves the
 * first entry in place. An exit hook registered during start-up frees the table, after which adds
 * fail and lookups find nothing.
 */
#include "assets/MemoryBlobRegistry.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace ql {

namespace {

MemoryBlobRegistry::Entry* gEntries = nullptr;
int32_t gCount = 0;
int32_t gCapacity = 0;
bool gReleased = false;

std::mutex& tableMutex() {
    // Allocated and never deleted, so the mutex still exists for code that runs during static
    // destruction.
    static std::mutex* mutex = new std::mutex();
    return *mutex;
}

void releaseAtExit() { MemoryBlobRegistry::releaseAll(); }

// Registers the exit hook at start-up.
const bool gHookRegistered = [] {
    std::atexit(releaseAtExit);
    return true;
}();

// With the mutex held.
bool contains(const char* name) {
    for (int32_t i = 0; i < gCount; ++i) {
        if (std::strcmp(gEntries[i].name, name) == 0) {
            return true;
        }
    }
    return false;
}

// With the mutex held.
bool append(const MemoryBlobRegistry::Entry& entry) {
    if (gReleased) {
        return false;
    }
    if (gCount == gCapacity) {
        // Capacity goes 8, 16, 32 and so on. When the allocation fails, the old array and its
        // entries are untouched.
        int32_t capacity = gCapacity == 0 ? 8 : gCapacity * 2;
        auto* grown = new (std::nothrow) MemoryBlobRegistry::Entry[capacity];
        if (!grown) {
            return false;
        }
        if (gCount > 0) {
            // A byte copy is enough because Entry holds only plain pointers and integers. The
            // names and data themselves do not move, so pointers given out by find survive growth.
            std::memcpy(grown, gEntries, sizeof(MemoryBlobRegistry::Entry) * static_cast<size_t>(gCount));
        }
        delete[] gEntries;
        gEntries = grown;
        gCapacity = capacity;
    }
    gEntries[gCount++] = entry;
    return true;
}

} // namespace

bool MemoryBlobRegistry::addCopy(const char* name, const void* data, uint64_t length) {
    // Null data is accepted only with length 0, and a length of exactly 2^32 bytes still passes.
    if (!name || (!data && length > 0) || length > (1ull << 32)) {
        return false;
    }
    std::lock_guard<std::mutex> lock(tableMutex());
    if (contains(name)) {
        return false;
    }
    const size_t nameLength = std::strlen(name);
    char* nameCopy = new (std::nothrow) char[nameLength + 1];
    // An empty block still gets one byte, so its data pointer is not null; the stored length stays
    // 0.
    uint8_t* dataCopy = new (std::nothrow) uint8_t[length == 0 ? 1 : length];
    if (!nameCopy || !dataCopy) {
        delete[] nameCopy;
        delete[] dataCopy;
        return false;
    }
    std::memcpy(nameCopy, name, nameLength + 1);
    if (length > 0) {
        std::memcpy(dataCopy, data, static_cast<size_t>(length));
    }
    // Ownership passes to the table only when append succeeds. On failure, from a full array that
    // cannot grow or a released table, both copies are freed here.
    if (!append({nameCopy, dataCopy, length, 1})) {
        delete[] nameCopy;
        delete[] dataCopy;
        return false;
    }
    return true;
}

bool MemoryBlobRegistry::addBorrowed(const char* name, const uint8_t* data, uint64_t length) {
    if (!name) {
        return false;
    }
    std::lock_guard<std::mutex> lock(tableMutex());
    if (contains(name)) {
        return false;
    }
    // The casts only fit the pointers into Entry. Owned is 0, so releaseAll does not delete them.
    return append({const_cast<char*>(name), const_cast<uint8_t*>(data), length, 0});
}

bool MemoryBlobRegistry::find(const char* name, const uint8_t** data, uint64_t* length) {
    if (!name) {
        return false;
    }
    std::lock_guard<std::mutex> lock(tableMutex());
    for (int32_t i = 0; i < gCount; ++i) {
        if (std::strcmp(gEntries[i].name, name) == 0) {
            // Either output may be null, which lets a caller ask only whether the name exists.
            if (data) {
                *data = gEntries[i].data;
            }
            if (length) {
                *length = gEntries[i].length;
            }
            return true;
        }
    }
    return false;
}

int32_t MemoryBlobRegistry::count() {
    std::lock_guard<std::mutex> lock(tableMutex());
    return gCount;
}

void MemoryBlobRegistry::releaseAll() {
    (void)gHookRegistered;
    if (gReleased) {
        return;
    }
    for (int32_t i = 0; i < gCount; ++i) {
        if (gEntries[i].owned) {
            delete[] gEntries[i].name;
            delete[] gEntries[i].data;
        }
    }
    delete[] gEntries;
    gEntries = nullptr;
    gCount = 0;
    gCapacity = 0;
    // Makes a second call return at once and append refuse new entries, which nothing would free
    // any more.
    gReleased = true;
}

} // namespace ql
