// The one-line texts of whole messages and of the home records they embed: one set of rules for all.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/String.h"
#include "net/BattleSetup.h"
#include "net/CatalogueMessage.h"
#include "net/CatalogueRecords.h"
#include "net/EmbeddedHomeRecord.h"
#include "net/EmbeddedPlayerState.h"
#include "home/PlayerState.h"

namespace ql {
namespace {

std::string textOf(const String& text) { return std::string(text.c_str(), static_cast<size_t>(text.length())); }

TEST(MessageTextTest, MessagesAndEmbeddedRecordsRenderEveryFieldByTheCommonRules) {
    const struct {
        const char* name;
        std::function<std::string()> render;
        const char* expected;
    } cases[] = {
        {"room mark (22154)",
         [] {
             auto m = makeCatalogueMessage(22154);
             m->fields().setNumber("duration", 3);
             m->fields().setNumber("markedSeat", 2);
             m->fields().setId("player", LongId(7, -8));
             return textOf(m->toString());
         },
         "Message22154{member=null, duration=3, markedSide=-1, markedSeat=2, player=7--8}"},
        {"battle start (20559) with a participant and its profile",
         [] {
             auto m = makeCatalogueMessage(20559);
             BattleSetup& p = appendBattleStartParticipant(*m);
             p.setupId = LongId(1, 2);
             p.flagA = true;
             p.valueE = 5;
             p.players.emplace_back();
             p.players.back().valueI = 4;
             p.players.back().rowTable = std::make_unique<std::vector<int32_t>>(std::vector<int32_t>{});
             p.hasExtra = true;
             p.extraPair[0] = 9;
             p.extraText = std::make_unique<String>("x");
             ProfileSummary* profile = profileSummary(m->fields().record("profile"));
             profile->id = LongId(3, 4);
             profile->name = std::make_unique<String>("Ann");
             profile->ids = std::make_unique<std::vector<LongId>>(std::vector<LongId>{LongId(5, 6)});
             m->fields().setNumber("flag1", 1);
             return textOf(m->toString());
         },
         "Message20559{a1=0, a2=0, a3=0, participants=[BattleParticipant{participant=BattleParticipant{id=1-2, "
         "valueA=-1, valueB=-1, valueC=0, valueD=-1, flagA=true, valueE=5, players=[BattleSetupPlayer{"
         "characterRow=null, rowSet=null, rowList=null, rowTable=[], skinRow=null, rowF=null, valueI=4}, ], "
         "hasExtra=true, textRecord=TextRecord{name=null, value=0, rowA=0, rowB=0, index=0}, extra1=9, extra2=0, "
         "extraText=\"x\", extraRow=null, valueF=0, valueG=0, rowA=null, rowB=null, rowC=null, rowD=null, "
         "valueH=0}}, ], pairs=[], values=[], a4=0, b1=0, b2=0, b3=0, b4=0, flag1=true, b5=0, b6=0, row=null, "
         "profile=ProfileSummary{record=ProfileSummary{id=3-4, name=\"Ann\", value=-1, row=null, longText=null, secondId=0-0, "
         "secondText=null, value2=0, ids=[5-6, ]}}, flag2=false, flag3=false, c1=0, c2=0, c3=0, c4=0, flag4=false}"},
        {"battle result (23456)",
         [] {
             auto m = makeCatalogueMessage(23456);
             m->fields().setNumber("idA", INT64_MIN);
             m->fields().setNumber("value1", -1);
             m->fields().setNumber("flag7", 1);
             return textOf(m->toString());
         },
         "Message23456{idA=-9223372036854775808, idB=0, value1=-1, value2=0, value3=0, value4=0, value5=0, "
         "value6=0, value7=0, value8=0, value9=0, value10=0, value11=0, reward=null, value12=0, value13=0, "
         "flag1=false, flag2=false, value14=0, value15=0, value16=0, value17=0, value18=0, flag3=false, "
         "flag4=false, flag5=false, flag6=false, flag7=true, flag8=false, flag9=false, value19=-1, flag10=false, "
         "players=[], pairs=[], rows=[], triples=[], row=null, idLists=null, track=null, flag11=false, value20=0, "
         "value21=0, progress=null, value22=-1, text=null, value23=0, flag12=false, flag13=false, value24=0, "
         "flag14=false}"},
        {"account offer (23494) with its player record",
         [] {
             auto m = makeCatalogueMessage(23494);
             PlayerState* player = embeddedPlayerState(m->fields(), "player");
             player->playerId = LongId(1, 2);
             player->name = String("Bo");
             player->flag = true;
             player->counterK = 11;
             player->extra = std::make_unique<PlayerExtraRecord>(2);
             return textOf(m->toString());
         },
         "Message23494{text1=null, accountId=null, text2=null, flag=false, player=PlayerState{playerId=1-2, "
         "accountId=0-0, thirdId=0-0, name=\"Bo\", flag=true, option=-1, list0=[], list1=[], list2=[], list3=[], "
         "list4=[], list5=[], list6=[], list7=[], list8=[], list9=[], list10=[], list11=[], list12=[], list13=[], "
         "list14=[], list15=[], list16=[], balance=0, paidBalance=0, counterC=0, counterD=0, grantedTotal=0, "
         "counterE=0, counterF=0, counterG=0, counterH=0, counterI=0, counterJ=0, counterK=11, counterL=0, "
         "extra=2, counterM=0, note=null, counterN=0, lastGrantValue=0, counterO=0}}"},
        {"flagged-id record (group member status)",
         [] {
             FieldRecord holder(records::kGroupMemberStatus);
             GroupMemberStatus* status = groupMemberStatus(holder);
             status->a = 1;
             status->id = LongId(2, 3);
             status->idB = LongId(-4, 5);
             status->flags[1] = true;
             status->lastFlag = true;
             status->members.push_back(std::make_unique<MemberIdentity>());
             status->members.back()->id = std::make_unique<LongId>(6, 7);
             return textOf(holder.toString());
         },
         "GroupMemberStatus{record=GroupMemberStatus{a=1, b=0, id=2-3, c=0, idA=0-0, idB=-4-5, flag1=false, "
         "flag2=true, flag3=false, row=null, d=0, lastFlag=true, members=[MemberIdentity{id=6-7, value1=0, "
         "identity=null, value3=0, value2=0}, ], fromContact=false, score=0}}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.render(), c.expected) << c.name;
    }
}

} // namespace
} // namespace ql
