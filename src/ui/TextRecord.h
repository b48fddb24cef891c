#pragma once

#include <array>
#include <cstdint>

#include "core/String.h"

// The process-wide text record of the display layer: an int, an object (not owned), three texts and a
// second int, all empty when made. createTextRecord makes a new one in place of the current one, which is
// deleted; the last one goes at exit. Main thread only.

namespace ql {

struct TextRecord {
    int32_t first = 0;
    void* object = nullptr;
    std::array<String, 3> texts;
    int32_t second = 0;
};

// A new record, now the current one (the previous one is deleted).
TextRecord& createTextRecord();
// The current record; null before the first createTextRecord.
TextRecord* currentTextRecord();

} // namespace ql
