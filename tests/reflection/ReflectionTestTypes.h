#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Array.h"
#include "core/String.h"
#include "reflection/ResourceNamePair.h"
#include "reflection/TypeDescriptor.h"

// Described record types shared by the reflection tests: a parent and a derived type, a nested record,
// containers, strings, resource members, an accessor field and a pointer field.

namespace ql::test {

struct ReflTestPoint {
    int32_t x = 0;
    int32_t y = 0;

    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<ReflTestPoint>& fields);
};

struct ReflTestBase {
    int32_t id = 0;
    String title;

    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<ReflTestBase>& fields);
};

// The parent declares `id` too: both fields are walked, the derived one first.
struct ReflTestDerived : ReflTestBase {
    int32_t id = 0;
    float speed = 0.0f;
    bool active = false;
    std::vector<String> tags;
    ReflTestPoint origin;
    std::vector<ReflTestPoint> path;

    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<ReflTestDerived>& fields);
};

// No described members at all.
struct ReflTestEmpty {
    int32_t unused = 0;

    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<ReflTestEmpty>& fields);
};

// One member of every type code, single and in containers.
struct ReflTestAllKinds {
    int32_t i32 = 0;
    int64_t i64 = 0;
    float f = 0.0f;
    String s;
    std::string stds;
    bool b = false;
    std::array<float, 2> v2{};
    std::array<float, 3> v3{};
    std::array<int32_t, 2> iv2{};
    std::array<int32_t, 3> iv3{};
    ResourceNamePair pair;
    ResourcePath resource;
    uint32_t colour = 0;

    std::vector<int32_t> intVector;
    Array<int32_t> intArray;
    std::vector<bool> boolVector;
    std::vector<std::string> stdStringVector;
    std::vector<ResourceNamePair> pairVector;
    std::vector<ResourcePath> pathVector;
    std::vector<uint32_t> colourVector;
    Array<std::array<float, 3>> v3Array;
    std::vector<int64_t> i64Vector;

    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<ReflTestAllKinds>& fields);
};

// A getter/setter pair, a pointer member and a skipped member.
class ReflTestAccessors {
public:
    int32_t getLevel() const { return level_; }
    void setLevel(int32_t level) {
        level_ = level;
        ++setCalls;
    }
    const std::vector<String>& getNames() const { return names_; }
    void setNames(const std::vector<String>& names) {
        names_ = names;
        ++setCalls;
    }

    int32_t* target = nullptr;
    int32_t hidden = 0;
    int setCalls = 0;

    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<ReflTestAccessors>& fields);

private:
    int32_t level_ = 0;
    std::vector<String> names_;
};

} // namespace ql::test
