// The one-line text of catalogue records: every field in shape order, each value by its kind.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "TestSupport.h"
#include "core/String.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "net/FieldTable.h"

namespace ql {
namespace {

using namespace fields;

// The nested shape has a single number, which is enough to show how inner records and lists of
// records are framed.
constexpr Field kEntryFields[] = {varInt("n")};
constexpr FieldShape kEntry{"Entry", kEntryFields};

// The expected strings below name the fields in exactly this order, so a field added, moved or
// renamed here must change there too. With token last, place and placeKey are each followed by a
// comma.
constexpr Field kSampleFields[] = {varInt("count"),       varLong("total"),      boolean("flag"),
                                   id("owner"),           optId("other"),        text("label"),
                                   string("name"),        optRecord("inner", kEntry), list("entries", kEntry),
                                   intList("values"),     row("place"),          rowKey("placeKey"),
                                   secretString("token")};
constexpr FieldShape kSample{"Sample", kSampleFields};

std::string textOf(const FieldRecord& record) {
    const String text = record.toString();
    return std::string(text.c_str(), static_cast<size_t>(text.length()));
}

TEST(FieldTextTest, EveryKindRendersByTheCommonRules) {
    FieldRecord empty(kSample);
    // A fresh record tells the kinds apart: numbers and ids start at zero and a string as an empty
    // pair of quotes, while text, the optional kinds, lists, rows and the secret start as null.
    EXPECT_EQ(textOf(empty), "Sample{count=0, total=0, flag=false, owner=0-0, other=null, label=null, name=\"\", "
                             "inner=null, entries=null, values=null, place=null, placeKey=null, token=null}");

    FieldRecord full(kSample);
    full.setNumber("count", -3);
    // The lowest 64-bit value has no positive counterpart, so printing it by negating it first
    // would overflow.
    full.setNumber("total", INT64_MIN);
    full.setNumber("flag", 1);
    full.setId("owner", LongId(4, 5));
    full.at("other").present = true;
    full.setId("other", LongId(-1, 2));
    full.setText("label", String("L"));
    full.setText("name", String("N"));
    full.record("inner").setNumber("n", 9);
    full.append("entries").setNumber("n", 1);
    // Each append adds another record and returns it for filling. A list writes its separator
    // after the last element too, hence [Entry{n=1}, Entry{n=2}, ].
    full.append("entries").setNumber("n", 2);
    full.at("values").present = true;
    full.at("values").ints = {7, -8};
    full.setNumber("place", 123456); // no data loaded: no such row
    full.setText("token", String("secret"));
    const std::string text = textOf(full);
    EXPECT_EQ(text, "Sample{count=-3, total=-9223372036854775808, flag=true, owner=4-5, other=-1-2, label=\"L\", "
                    "name=\"N\", inner=Entry{n=9}, entries=[Entry{n=1}, Entry{n=2}, ], values=[7, -8, ], "
                    "place=null, placeKey=null, token=<hidden>}");
    EXPECT_EQ(text.find("secret"), std::string::npos);

    // An empty list that travels is framed with nothing inside.
    FieldRecord none(kSample);
    none.at("entries").present = true;
    // Without the present flag the same empty list renders as null, as in the first record above.
    none.at("values").present = true;
    EXPECT_NE(textOf(none).find("entries=[], values=[]"), std::string::npos);
}

TEST(FieldTextTest, RowsShowTheirNameOrTextKey) {
    registerAllDataClasses();
    ASSERT_TRUE(loadDataSet(String(test::sourcePath("content").c_str()), 0).ok());
    const GameData* shown = DataTables::getRow(63, 0);
    ASSERT_NE(shown, nullptr);
    FieldRecord record(kSample);
    record.setNumber("place", shown->getGlobalId());
    record.setNumber("placeKey", shown->getGlobalId());
    const std::string text = textOf(record);
    const std::string name(shown->getName().c_str());
    const std::string key(shown->getTextKey().c_str());
    // The comma pins the end of the value, so a longer name that merely begins the same way does
    // not match.
    EXPECT_NE(text.find("place=" + name + ","), std::string::npos) << text;
    EXPECT_NE(text.find("placeKey=" + key + ","), std::string::npos) << text;
    // The tables are reached through static calls and outlive this test, and the place=null
    // expected for 123456 above holds while no data is loaded.
    DataTables::unloadAll();
}

} // namespace
} // namespace ql
