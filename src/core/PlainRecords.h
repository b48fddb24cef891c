#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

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

// A name and an int that starts at 0.
struct NamedValue {
    int32_t value = 0;
    String name;
    NamedValue() = default;
    explicit NamedValue(const String& valueName) : name(valueName) {}
};

// A name, an int that starts at 0 and two ints given with the name.
struct NamedIntPair {
    int32_t value = 0;
    String name;
    int32_t a = 0;
    int32_t b = 0;
    NamedIntPair() = default;
    NamedIntPair(const String& pairName, int32_t first, int32_t second) : name(pairName), a(first), b(second) {}
};

// Four values, all zero or as given; a base for records that add behaviour.
class ValueQuad {
public:
    ValueQuad() = default;
    ValueQuad(int32_t a, int32_t b, int32_t c, int32_t d) : values{a, b, c, d} {}
    virtual ~ValueQuad() = default;
    // Nothing for the plain record.
    virtual void update() {}

    int32_t values[4] = {0, 0, 0, 0};
};

// Four ints as given and a fifth that starts at 0.
struct FourIntRecord {
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
    int32_t d = 0;
    int32_t e = 0;
    FourIntRecord() = default;
    FourIntRecord(int32_t first, int32_t second, int32_t third, int32_t fourth)
        : a(first), b(second), c(third), d(fourth) {}
};

// The options of a kit request: two texts and a value as given, the fixed count, timeout and interval
// (milliseconds) and an empty text.
struct KitRequestOptions {
    static constexpr int32_t kDefaultCount = 10;
    static constexpr int32_t kDefaultTimeoutMs = 30'000;
    static constexpr int32_t kDefaultIntervalMs = 10'000;

    String first;
    String second;
    int32_t value = 0;
    int32_t count = kDefaultCount;
    int32_t timeoutMs = kDefaultTimeoutMs;
    int32_t intervalMs = kDefaultIntervalMs;
    String extra;

    KitRequestOptions(const String& firstText, const String& secondText, int32_t requestValue)
        : first(firstText), second(secondText), value(requestValue) {}
    // The cleanup: hands back the value and the count and releases both texts.
    std::pair<int32_t, int32_t> cleanup() {
        const std::pair<int32_t, int32_t> kept{value, count};
        first.clearToEmpty();
        second.clearToEmpty();
        return kept;
    }
};

// The base of the objects a ThreeListHolder owns.
class ListedObject {
public:
    virtual ~ListedObject() = default;
};

// Three owned lists of owned objects. Destroyed: every object of each list is deleted, last first, then
// the lists.
class ThreeListHolder {
public:
    using List = std::vector<std::unique_ptr<ListedObject>>;
    ThreeListHolder() : lists_{std::make_unique<List>(), std::make_unique<List>(), std::make_unique<List>()} {}
    ~ThreeListHolder() {
        for (std::unique_ptr<List>& list : lists_) {
            while (!list->empty()) {
                list->pop_back();
            }
            list.reset();
        }
    }
    ThreeListHolder(const ThreeListHolder&) = delete;
    ThreeListHolder& operator=(const ThreeListHolder&) = delete;

    // List 0, 1 or 2.
    List& list(int index) { return *lists_[static_cast<size_t>(index)]; }

private:
    std::unique_ptr<List> lists_[3];
};

} // namespace ql
