/*
 * Drives visitObject, visitField and FieldWalker over small described records and compares the
 * visits, in order, with an expected trace. TraceVisitor turns the visits into text lines, which
 * joined() strings together with bars. Entries in its named map answer fields by path, such as
 * monster.origin.y, so the same walk also checks what is stored back into the record. The
 * remaining tests call visitField with hand-made descriptors to check field codes and handlers.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ReflectionTestTypes.h"
#include "TraceVisitor.h"
#include "reflection/FieldWalker.h"

namespace ql::test {
namespace {

TEST(FieldWalkerTest, DerivedFieldsComeFirstInsideOneObjectBracket) {
    ReflTestDerived record;
    record.id = 7;
    // The derived type declares an id of its own that hides this one, so the cast selects the
    // parent's member.
    static_cast<ReflTestBase&>(record).id = 3;
    record.title = "boss";
    record.speed = 1.5f;
    record.tags = {String("a"), String("b")};
    record.origin = {4, 5};
    record.path = {{1, 2}};
    TraceVisitor visitor;

    EXPECT_TRUE(visitObject(&record, "monster", ReflTestDerived::getTypeDescriptor(), visitor));

    // The parent's id and title follow the derived type's last field and share its closing
    // bracket; the parent opens no object of its own.
    EXPECT_EQ(visitor.joined(),
              "{monster | int id=7 def 0 | float speed=1.5 def 0 | bool active=false def false"
              " | [tags 2 | str# a | str# b | ]"
              " | {origin | int x=4 def 0 | int y=5 def 0 | }"
              " | [path 1 | {# | int x=1 def 0 | int y=2 def 0 | } | ]"
              " | int id=3 def 0 | str title=boss def '' | }");
}

TEST(FieldWalkerTest, ReadingStoresIntoTheDerivedAndTheParentMembers) {
    ReflTestDerived record;
    TraceVisitor reader;
    reader.named = {{"monster.id", "11"}, {"monster.title", "read"}, {"monster.origin.y", "-4"}};

    visitObject(&record, "monster", ReflTestDerived::getTypeDescriptor(), reader);

    // Both fields are called "id": the first visit goes to the derived member, the second to the parent's,
    // and the scripted reader answers both.
    EXPECT_EQ(record.id, 11);
    EXPECT_EQ(static_cast<ReflTestBase&>(record).id, 11);
    EXPECT_EQ(record.title, "read");
    EXPECT_EQ(record.origin.y, -4);
}

TEST(FieldWalkerTest, RefusedObjectVisitsNothingAndIsNotClosed) {
    ReflTestDerived record;
    TraceVisitor visitor;
    visitor.refuse = {"monster"};

    EXPECT_FALSE(visitObject(&record, "monster", ReflTestDerived::getTypeDescriptor(), visitor));
    // The opening is traced before the refusal comes back, and no closing entry follows: an end
    // belongs only to a begin that was accepted.
    EXPECT_EQ(visitor.joined(), "{monster");
}

TEST(FieldWalkerTest, TypeWithoutFieldsStillOpensAndClosesItsObject) {
    const TypeDescriptor* type = ReflTestEmpty::getTypeDescriptor();
    // A type without fields still has a list, holding just the terminating entry whose name is
    // null; the next line reads that entry.
    ASSERT_NE(type->fields, nullptr);
    EXPECT_EQ(type->fields[0].name, nullptr);
    ReflTestEmpty record;
    TraceVisitor visitor;

    visitObject(&record, "empty", type, visitor);
    EXPECT_EQ(visitor.joined(), "{empty | }");
}

TEST(FieldWalkerTest, WalkerWithoutParentsVisitsOnlyTheTypesOwnFields) {
    ReflTestDerived record;
    TraceVisitor visitor;
    // The false leaves out the parent types. Calling walk directly also adds no object bracket, so
    // the first trace line is already a field.
    FieldWalker walker(ReflTestDerived::getTypeDescriptor(), false);
    walker.walk(&record, visitor);
    ASSERT_FALSE(visitor.trace.empty());
    EXPECT_EQ(visitor.trace.front(), "int id=0 def 0");
    EXPECT_EQ(visitor.trace.back(), "[path 0"); // the empty path array; the parent's fields are not reached
    for (const std::string& line : visitor.trace) {
        EXPECT_EQ(line.find("title"), std::string::npos);
    }
}

TEST(FieldWalkerTest, SkipMarkerOnlyMatchesTheWholeMarker) {
    struct Case {
        const char* annotation;
        bool skips;
    };
    const Case cases[] = {
        {"", false},
        {"[not-visited]", true},
        {"editor [not-visited] only", true},
        {"[not-visite", false},
        {"[not-visited", false},
        {"[[not-visited]", true},
        {"(not-visited)", false},
    };
    for (const Case& c : cases) {
        // The length is passed separately and leaves out the terminating zero. In "[[not-visited]"
        // the match fails at the second character and has to start again there.
        EXPECT_EQ(annotationSkipsField(c.annotation, static_cast<int>(std::strlen(c.annotation))), c.skips) << c.annotation;
    }
}

TEST(FieldWalkerTest, FieldsWithCodesOutsideTheRangeAreSkipped) {
    int32_t value = 5;
    TraceVisitor visitor;
    for (int32_t code : {0, 12, 16, -1}) {
        FieldDescriptor field;
        field.name = "v";
        field.typeCode = code;
        visitField(&value, field, visitor);
    }
    EXPECT_TRUE(visitor.trace.empty());
}

// Reports a fixed 99 whatever the object holds, so the trace tells this handler's visit from a
// default one, which would show the record's 1.
class CountingHandler : public FieldHandler {
public:
    void visit(FieldVisitor& visitor, void* object, const FieldDescriptor& field) override {
        ++calls;
        lastObject = object;
        visitor.visitInt(99, field.name, 0);
    }
    int calls = 0;
    void* lastObject = nullptr;
};

TEST(FieldWalkerTest, HandlerReplacesTheDefaultVisit) {
    auto handler = std::make_shared<CountingHandler>();
    FieldDescriptor field;
    field.name = "custom";
    field.typeCode = static_cast<int32_t>(FieldType::Int);
    field.handler = handler;
    int32_t record = 1;
    TraceVisitor visitor;

    visitField(&record, field, visitor);

    EXPECT_EQ(handler->calls, 1);
    EXPECT_EQ(handler->lastObject, &record);
    EXPECT_EQ(visitor.joined(), "int custom=99 def 0");
    EXPECT_EQ(record, 1); // the default visit did not run
}

TEST(FieldWalkerTest, AccessorsPointersAndSkippedFields) {
    ReflTestAccessors record;
    record.setLevel(2);
    record.setNames({String("n")});
    int32_t pointed = 8;
    record.target = &pointed;
    record.hidden = 4;
    // Reset after the setup calls, so that the count checked below comes from the walk alone.
    record.setCalls = 0;
    TraceVisitor reader;
    reader.named = {{"a.level", "6"}, {"a.target", "9"}, {"a.hidden", "1"}};

    visitObject(&record, "a", ReflTestAccessors::getTypeDescriptor(), reader);

    // The trace shows the values from before the answers were stored: level is traced as 2 and
    // ends as 6. The hidden field is missing although an answer was scripted for it.
    EXPECT_EQ(reader.joined(), "{a | int level=2 def 0 | [names 1 | str# n | ] | int target=8 def 0 | }");
    EXPECT_EQ(record.getLevel(), 6);
    EXPECT_EQ(record.setCalls, 2); // level and names went back through their setters
    EXPECT_EQ(pointed, 9);         // stored through the pointer, which itself is unchanged
    EXPECT_EQ(record.target, &pointed);
    EXPECT_EQ(record.hidden, 4);
}

TEST(FieldWalkerTest, NullPointerMemberIsSkipped) {
    ReflTestAccessors record;
    TraceVisitor visitor;
    // Nothing was assigned to target, so the walker has to notice the null before it reads through
    // the pointer.
    visitObject(&record, "a", ReflTestAccessors::getTypeDescriptor(), visitor);
    for (const std::string& line : visitor.trace) {
        EXPECT_EQ(line.find("target"), std::string::npos);
    }
}

} // namespace
} // namespace ql::test
