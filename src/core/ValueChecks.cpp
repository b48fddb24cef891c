/*
 * Range checks that report an unexpected value and carry on, plus a reading of the process's
 * resident memory. Both integer checks share one range test, but only the non-negative one
 * replaces what it refuses.
 */
#include "core/ValueChecks.h"

#include <cstdio>
#include <unistd.h>

#include "core/Log.h"
#include "core/String.h"

namespace ql {

namespace {

// Exclusive bound: 2147483647 passes, 2147483648 does not.
constexpr int64_t kIntLimit = int64_t{1} << 31;
constexpr const char kNotNonNegative[] = "Value %lld is not a non-negative 32-bit int; 0 is used";
constexpr const char kNotNegative[] = "Value %lld was expected to be negative";
constexpr const char kNameTaken[] = "The name '%s' is taken already";
constexpr const char kMemoryPath[] = "/proc/self/statm";

bool isNonNegativeInt(int64_t value) {
    return value >= 0 && value < kIntLimit;
}

} // namespace

int64_t checkNonNegativeInt(int64_t value) {
    if (isNonNegativeInt(value)) {
        return value;
    }
    // The cast matches %lld, since int64_t may be plain long.
    reportError(String::format(kNotNonNegative, static_cast<long long>(value)));
    return 0;
}

int64_t checkNegativeInt(int64_t value) {
    if (isNonNegativeInt(value)) {
        reportError(String::format(kNotNegative, static_cast<long long>(value)));
    }
    return value;
}

int64_t getMemoryFootprintMb() {
    std::FILE* file = std::fopen(kMemoryPath, "r");
    if (file == nullptr) {
        return 0;
    }
    unsigned long long sizePages = 0;
    unsigned long long residentPages = 0;
    const int read = std::fscanf(file, "%llu %llu", &sizePages, &residentPages);
    std::fclose(file);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // Both fields must parse, as the resident count is the second one.
    if (read != 2 || pageSize <= 0) {
        return 0;
    }
    // Pages to bytes to whole MiB, rounded down: 1000 pages of 4096 bytes give 3.
    return static_cast<int64_t>((residentPages * static_cast<unsigned long long>(pageSize)) >> 20);
}

void reportNameTaken(const char* name) {
    // %s needs a valid string, so null prints as empty.
    reportError(String::format(kNameTaken, name != nullptr ? name : ""));
}

} // namespace ql
