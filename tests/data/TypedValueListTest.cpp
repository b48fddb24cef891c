/*
 * Checks which pairs of TypedValueList objects count as equal: the kind tag must match, then the
 * number of elements, then the elements in order. Lists are built by setting the kind and filling
 * the vector that goes with it, and are then passed to equals by address.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "data/TypedValueList.h"

namespace ql {
namespace {

TypedValueList texts(std::vector<String> values) {
    TypedValueList list;
    list.kind = TypedValueList::kTexts;
    list.texts = std::move(values);
    return list;
}

TEST(TypedValueListTest, ListsAreEqualOnlyWithTheSameKindCountAndElementsInOrder) {
    TypedValueList ints;
    ints.kind = TypedValueList::kInts;
    ints.ints = {1, 2, 3};
    TypedValueList bytes;
    bytes.kind = TypedValueList::kBytes;
    bytes.bytes = {1, 2, 3};
    // Holds {1, 2}, a prefix of ints, so comparing only the elements both lists have would wrongly
    // call them equal.
    TypedValueList shorter = ints;
    shorter.ints.pop_back();
    TypedValueList reordered = ints;
    reordered.ints = {3, 2, 1};
    const TypedValueList twoTexts = texts({String("a"), String("b")});
    const TypedValueList oneDiffers = texts({String("a"), String("c")});

    EXPECT_TRUE(TypedValueList::equals(&ints, &ints));
    EXPECT_TRUE(TypedValueList::equals(&twoTexts, &twoTexts));
    EXPECT_FALSE(TypedValueList::equals(&ints, nullptr));
    EXPECT_FALSE(TypedValueList::equals(&ints, &bytes)) << "same values of another kind";
    EXPECT_FALSE(TypedValueList::equals(&ints, &shorter));
    EXPECT_FALSE(TypedValueList::equals(&ints, &reordered));
    EXPECT_FALSE(TypedValueList::equals(&twoTexts, &oneDiffers));
    // A separate object with the same texts, so equality here cannot come from matching addresses.
    const TypedValueList copy = twoTexts;
    EXPECT_TRUE(TypedValueList::equals(&twoTexts, &copy));
}

TEST(TypedValueListTest, EmptyListsOfOneKindAreEqualAndFloatsCompareByValue) {
    // Left without a kind on purpose: it equals an empty kTexts list below, so kTexts is the
    // default.
    TypedValueList emptyTexts;
    TypedValueList emptyFloats;
    emptyFloats.kind = TypedValueList::kFloats;
    const TypedValueList otherEmptyTexts = texts({});
    EXPECT_TRUE(TypedValueList::equals(&emptyTexts, &otherEmptyTexts));
    EXPECT_FALSE(TypedValueList::equals(&emptyTexts, &emptyFloats));

    TypedValueList zero = emptyFloats;
    zero.floats = {0.0f};
    TypedValueList negativeZero = emptyFloats;
    // -0.0f has other bits than 0.0f yet compares equal, so a bytewise comparison would fail here.
    negativeZero.floats = {-0.0f};
    TypedValueList notANumber = emptyFloats;
    notANumber.floats = {std::nanf("")};
    EXPECT_TRUE(TypedValueList::equals(&zero, &negativeZero));
    EXPECT_FALSE(TypedValueList::equals(&notANumber, &zero));
    TypedValueList otherNaN = notANumber;
    EXPECT_FALSE(TypedValueList::equals(&notANumber, &otherNaN)) << "NaN equals nothing, not even NaN";
}

} // namespace
} // namespace ql
