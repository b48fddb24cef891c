#pragma once

#include <cstdint>

// A process-wide table of named blocks of memory (built-in resources handed to loaders by name). Entries
// stay until exit, when releaseAll frees the owned ones; the table must not be used after that.

namespace ql {

class MemoryBlobRegistry {
public:
    struct Entry {
        char* name;
        uint8_t* data;
        uint64_t length;
        uint8_t owned; // the table allocated name and data (new[]) and frees them
    };

    // Adds a copy of name and data (owned). False for a null name or an existing name.
    static bool addCopy(const char* name, const void* data, uint64_t length);
    // Adds name and data that stay the caller's (borrowed; they must live until exit).
    static bool addBorrowed(const char* name, const uint8_t* data, uint64_t length);
    // The data and length of a name; false when absent.
    static bool find(const char* name, const uint8_t** data, uint64_t* length);
    static int32_t count();

    // Frees the name and data of every owned entry, then the entry array. Runs once, at exit.
    static void releaseAll();
};

} // namespace ql
