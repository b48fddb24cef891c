#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "core/String.h"

// Small records and their start states, shared by code of several subsystems.

namespace ql {

// Sets every byte of a record of plain values to zero (ints and floats 0, pointers null, flags false).
template <class T>
void zeroRecord(T& record) {
    static_assert(std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T>,
                  "only records of plain values can be zeroed");
    std::memset(static_cast<void*>(&record), 0, sizeof(T));
}

// Two words and two texts, all empty at the start.
struct WordsAndTexts {
    int32_t first = 0;
    int32_t second = 0;
    std::string standardText;
    String text;
};

// Two pointers that start at a given object, or at the record's own inline value when none is given.
// Not copyable or movable: the pointers may point into the record itself.
template <class T>
class InlinePointerPair {
public:
    explicit InlinePointerPair(T* value = nullptr)
        : first(value != nullptr ? value : &inlineValue_), second(first) {}
    InlinePointerPair(const InlinePointerPair&) = delete;
    InlinePointerPair& operator=(const InlinePointerPair&) = delete;

    bool pointsInline() const { return first == &inlineValue_; }
    T& inlineValue() { return inlineValue_; }

private:
    T inlineValue_{};

public:
    T* first;
    T* second;
};

} // namespace ql
