#include "ReflectionTestTypes.h"

#include "reflection/ReflectionTexts.h"

namespace ql::test {

const TypeDescriptor* ReflTestPoint::getTypeDescriptor() {
    return describeType<ReflTestPoint>("ReflTestPoint");
}

void ReflTestPoint::describeFields(FieldListBuilder<ReflTestPoint>& fields) {
    fields.add("x", &ReflTestPoint::x).add("y", &ReflTestPoint::y);
}

const TypeDescriptor* ReflTestBase::getTypeDescriptor() {
    return describeType<ReflTestBase>("ReflTestBase");
}

void ReflTestBase::describeFields(FieldListBuilder<ReflTestBase>& fields) {
    fields.add("id", &ReflTestBase::id).add("title", &ReflTestBase::title);
}

const TypeDescriptor* ReflTestDerived::getTypeDescriptor() {
    return describeType<ReflTestDerived, ReflTestBase>("ReflTestDerived");
}

void ReflTestDerived::describeFields(FieldListBuilder<ReflTestDerived>& fields) {
    fields.add("id", &ReflTestDerived::id)
        .add("speed", &ReflTestDerived::speed)
        .add("active", &ReflTestDerived::active)
        .add("tags", &ReflTestDerived::tags)
        .add("origin", &ReflTestDerived::origin)
        .add("path", &ReflTestDerived::path);
    fields.setText("derived");
}

const TypeDescriptor* ReflTestEmpty::getTypeDescriptor() {
    return describeType<ReflTestEmpty>("ReflTestEmpty");
}

void ReflTestEmpty::describeFields(FieldListBuilder<ReflTestEmpty>& /*fields*/) {}

const TypeDescriptor* ReflTestAllKinds::getTypeDescriptor() {
    return describeType<ReflTestAllKinds>("ReflTestAllKinds");
}

void ReflTestAllKinds::describeFields(FieldListBuilder<ReflTestAllKinds>& fields) {
    using T = ReflTestAllKinds;
    fields.add("i32", &T::i32)
        .add("i64", &T::i64)
        .add("f", &T::f)
        .add("s", &T::s)
        .add("stds", &T::stds)
        .add("b", &T::b)
        .add<FieldType::Vec2>("v2", &T::v2)
        .add<FieldType::Vec3>("v3", &T::v3)
        .add<FieldType::IntVec2>("iv2", &T::iv2)
        .add<FieldType::IntVec3>("iv3", &T::iv3)
        .add("pair", &T::pair)
        .add("resource", &T::resource)
        .add<FieldType::Color>("colour", &T::colour)
        .add("intVector", &T::intVector)
        .add("intArray", &T::intArray)
        .add("boolVector", &T::boolVector)
        .add("stdStringVector", &T::stdStringVector)
        .add("pairVector", &T::pairVector)
        .add("pathVector", &T::pathVector)
        .add<FieldType::Color>("colourVector", &T::colourVector)
        .add<FieldType::Vec3>("v3Array", &T::v3Array)
        .add("i64Vector", &T::i64Vector);
}

const TypeDescriptor* ReflTestAccessors::getTypeDescriptor() {
    return describeType<ReflTestAccessors>("ReflTestAccessors");
}

void ReflTestAccessors::describeFields(FieldListBuilder<ReflTestAccessors>& fields) {
    using T = ReflTestAccessors;
    fields.addAccessor("level", &T::getLevel, &T::setLevel)
        .addAccessor("names", &T::getNames, &T::setNames)
        .add("target", &T::target)
        .add("hidden", &T::hidden)
        .annotate("editor only [not-visited]");
}

} // namespace ql::test
