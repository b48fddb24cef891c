// The rule over table 53's battle emotes and pins: rows that name half a clip, a character's own emote
// without its character, and panel slots without a default row.

#include <string>
#include <vector>

#include "DataCheckerRulesTestSupport.h"
#include "data/rows/Table53Data.h"

namespace ql::test {
namespace {

using DataCheckerEmoteRulesTest = RulesTest;

constexpr const char kEmoteHead[] =
    "Name,Flag1,Flag2,Table52Row,Table52Rows,Character,EmoteSlot,EmoteDefault,ClipFile,ExportName\n"
    "String,Boolean,Boolean,String,String,String,Int,Boolean,String,String\n";

TEST_F(DataCheckerEmoteRulesTest, EmoteRowsNameWholeClipsTheirCharacterAndEverySlotsDefault) {
    makeTable(16, "Name,TypeKeyword,Kind\nString,String,Int\narcher,Troop,0\n");
    makeTable(53, std::string(kEmoteHead) +
                      "reward_row,TRUE,,,,,,,,\n"                          // no clip: not an emote
                      "own_archer,,,,,archer,0,,ui/battle.qc,own\n"
                      "own_nobody,,,,,,0,,ui/battle.qc,own\n"            // slot 0 without its character
                      "happy,,,,,,2,TRUE,ui/battle.qc,happy\n"
                      "sad,,,,,,3,TRUE,,sad\n"                            // an export and no file
                      "cheer,,,,,,4,,ui/battle.qc,cheer\n"                // slot 4 has no default
                      "pin,,,,,,-1,,ui/battle.qc,\n");                    // a file and no export
    resolve();
    ASSERT_NE(DataTables::findInTable(String("archer"), 16, nullptr), nullptr);
    ASSERT_NE(row(53, "own_archer"), nullptr);
    EXPECT_TRUE(static_cast<const Table53Data*>(row(53, "own_archer"))->character.isSet());
    DataChecker checker;
    checkEmoteRows(checker);
    expectRows(checker, {
        {53, "reward_row", {}},
        {53, "own_archer", {}},
        {53, "own_nobody", {"a character's own emote (slot 0) names no character"}},
        {53, "happy", {}},
        {53, "sad", {"names a clip file and no export, or an export and no file"}},
        {53, "cheer", {}},
        {53, "pin", {"names a clip file and no export, or an export and no file"}},
    });
    EXPECT_EQ(messagesOf(checker, 0), (std::vector<std::string>{"Table 53: emote slot 4 has no default row",
                                                                 "Table 53: emote slot 5 has no default row"}));
}

TEST_F(DataCheckerEmoteRulesTest, ATableWithoutEmotesAsksForNoDefaults) {
    makeTable(53, std::string(kEmoteHead) + "reward_row,TRUE,,,,,,,,\nplain,,TRUE,,,,,,,\n");
    resolve();
    DataChecker checker;
    checkEmoteRows(checker);
    EXPECT_TRUE(messagesOf(checker, 0).empty());
    expectRows(checker, {{53, "reward_row", {}}, {53, "plain", {}}});
}

} // namespace
} // namespace ql::test
