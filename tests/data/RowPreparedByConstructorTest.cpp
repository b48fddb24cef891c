#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

#include "data/rows/CharacterData.h"
#include "data/rows/ProjectileData.h"
#include "data/rows/Table07Data.h"
#include "data/rows/Table17Data.h"
#include "data/rows/Table20Data.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table27Data.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table44Data.h"

namespace ql {
namespace {

// Row classes whose constructor leaves a row as prepare() leaves it say so, and the first prepare pass of a
// new table passes their rows by. A new row and one that was prepared after it was made must then be the
// same object, byte for byte. Both are built in storage filled with the same byte, so padding and unused
// text bytes agree, and a member the constructor leaves unset keeps the fill in the new row only (rows are
// made in recycled memory).
template <class Row>
::testing::AssertionResult preparedAsMade(unsigned char fill) {
    alignas(Row) unsigned char made[sizeof(Row)];
    alignas(Row) unsigned char prepared[sizeof(Row)];
    std::memset(made, fill, sizeof made);
    std::memset(prepared, fill, sizeof prepared);
    Row* a = ::new (static_cast<void*>(made)) Row(nullptr);
    Row* b = ::new (static_cast<void*>(prepared)) Row(nullptr);
    const bool marked = a->takePreparedByConstructor();
    (void)b->takePreparedByConstructor();
    b->prepare();
    const bool same = std::memcmp(made, prepared, sizeof(Row)) == 0;
    a->~Row();
    b->~Row();
    if (!marked) {
        return ::testing::AssertionFailure() << "the constructor does not mark the row prepared";
    }
    if (!same) {
        return ::testing::AssertionFailure() << "prepare() changes a new row";
    }
    return ::testing::AssertionSuccess();
}

TEST(RowPreparedByConstructorTest, ANewRowIsAsPrepareLeavesIt) {
    struct Case {
        const char* row;
        ::testing::AssertionResult (*check)(unsigned char fill);
    };
    const Case cases[] = {
        {"CharacterData", &preparedAsMade<CharacterData>}, {"ProjectileData", &preparedAsMade<ProjectileData>},
        {"Table07Data", &preparedAsMade<Table07Data>},     {"Table17Data", &preparedAsMade<Table17Data>},
        {"Table20Data", &preparedAsMade<Table20Data>},     {"Table27Data", &preparedAsMade<Table27Data>},
        {"Table44Data", &preparedAsMade<Table44Data>},     {"Table23Data", &preparedAsMade<Table23Data>},
        {"Table29Data", &preparedAsMade<Table29Data>},
    };
    for (const Case& c : cases) {
        for (const unsigned char fill : {0x00, 0xA5}) {
            SCOPED_TRACE(testing::Message() << c.row << " in storage of byte " << static_cast<int>(fill));
            EXPECT_TRUE(c.check(fill));
        }
    }
}

} // namespace
} // namespace ql
