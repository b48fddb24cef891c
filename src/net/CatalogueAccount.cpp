/*
 * Describes purchase, account, device and notice messages as constant tables, with no stream code
 * of its own. A field array lists one message body in wire order, and a kShapes row ties such an
 * array to a message type, a service and a name. The catalogue in CatalogueMessage.cpp fetches the
 * rows through the function at the end, keeps pointers to them and pairs them with creators, after
 * which CatalogueMessage decodes a body from its listed fields. Field names double as lookup keys
 * for the code that fills a record, so renaming one breaks callers at run time, not at compile
 * time.
 */
#include "net/CatalogueMessage.h"
#include "net/CatalogueRecords.h"
#include "net/EmbeddedPlayerState.h"

// Service 1 beyond the session: purchases, account and device reports, uploads, notices and the answers
// of the account flow. Receipts, tokens and pass tokens are secret fields (never printed).

namespace ql {

namespace {

using namespace ql::fields;
using namespace ql::records;

// Shared by 10150 and 10157, so a change here alters both bodies. The receipt needs its secret
// kind because a message's text can be stored: sendTracedCatalogueMessage keeps toString output in
// a trace.
constexpr Field fPurchase[] = {string("transaction"), string("productId"), string("storeText1"),
                               string("storeText2"), secretBytes("receipt")};
// Body of both 10151 and 10153.
constexpr Field fSixTexts[] = {string("text1"), string("text2"), string("text3"),
                               string("text4"), string("text5"), string("text6")};
constexpr Field fFourTexts[] = {string("text1"), string("text2"), string("text3"), string("text4")};
// One layout for six answers: 20151 to 20154, 20156 and 20157. 20173 has a table of its own
// because its value comes first and three texts follow.
constexpr Field fCompleted[] = {string("textA"), string("textB"), int32("value", -1)};
constexpr Field f20173[] = {varInt("value", -1), string("textA"), string("textB"), string("textC")};
// This and the other names here sit in an unnamed namespace, so the battle and group catalogues
// can declare their own fInt32Value and kShapes without a clash.
constexpr Field fInt32Value[] = {int32("value")};
constexpr Field f20121[] = {int32("value1"), text("text"), int32("value2")};
constexpr Field f20523[] = {list("texts", kStringItem, false)};

constexpr Field fFiveTexts[] = {text("text1"), text("text2"), text("text3"), text("text4"), text("text5")};
constexpr Field f10111[] = {text("advertisingId")};
// The device report: device, system, language, application, advertising and install-attribution values.
constexpr Field f30000[] = {
    text("webEngineText"), text("osVersion"),   text("language"),   text("bundleValue"),
    text("advertisingId"), text("hardwareModel"), text("spareA"),   text("spareB"),
    text("spareC"),        text("spareD"),      text("globalText"), text("spareE"),
    varInt("number"),      int64("stampA"),     int64("stampB"),    boolean("trackingEnabled"),
    boolean("spareFlagA"), boolean("spareFlagB"), boolean("attributionPresent"),
    text("attribution1"),  text("attribution2"),  text("attribution3"),  text("attribution4"),
    text("attribution5"),  text("attribution6"),  text("attribution7"),  text("attribution8"),
    text("attribution9"),  text("attribution10"), text("attribution11"), text("attribution12"),
    text("attribution13"), text("attribution14"), text("attribution15"), text("attribution16"),
    text("vendorId"),      text("attribution17"), text("spareF")};
constexpr Field f10113[] = {secretBytes("deviceToken"), int32("value")};
constexpr Field f10117[] = {int32("value"), id("id")};
constexpr Field f10118[] = {id("id"), boolean("flag1"), boolean("flag2"), text("text")};
constexpr Field f10121[] = {id("accountId"), secretText("passToken"), text("enteredText"), text("serviceText")};
// Two independent lists, each behind its own int count, so their lengths may differ.
constexpr Field f10503[] = {list32("texts1", kTextItem), list32("texts2", kTextItem)};
constexpr Field fString[] = {string("text")};
constexpr Field f10636[] = {bytes("data1"), bytes("data2")};
constexpr Field f11736[] = {bytes("data")};
constexpr Field f12469[] = {string("key"), string("value")};
// Shared by 14201, 14202, 14203 and 14262; a field that one of them alone needs calls for a
// separate table.
constexpr Field fLink[] = {boolean("flag"), text("text1"), text("text2")};
constexpr Field f14212[] = {boolean("flag"),       text("playerId"),    text("publicKeyUrl"), text("bundleId"),
                            bytes("signature"),    bytes("salt"),       bytes("timestamp")};
constexpr Field f14266[] = {text("text1"), text("text2"), varInt("value")};
// makePlatformTextMessage in CatalogueMessage.cpp fills this body by the names `text` and `texts`,
// so both names must change together with it.
constexpr Field f14267[] = {string("text"), list("texts", kTextItem)};
// A varint, where fInt32Value holds an int32. Both call their field `value`, but their bytes
// differ, so one cannot stand in for the other.
constexpr Field fVarValue[] = {varInt("value")};
constexpr Field f16003[] = {string("text1"), string("text2"), string("hostName"), id("id")};

constexpr Field f20112[] = {int32("reason")};
constexpr Field fKindValue[] = {int32("kind"), int32("value")};
// Here `kind` is a varint and comes second, unlike the int32 `kind` that opens fKindValue.
constexpr Field f20118[] = {int32("seconds"), varInt("kind")};
constexpr Field f20545[] = {string("text"), varInt("value")};
constexpr Field f22879[] = {string("text"), string("key"), int32("status", -1)};
constexpr Field f23067[] = {varInt("value", -1)};
// Body of both 26002 and 27002.
constexpr Field fPage[] = {string("text"), int32("result"), int32("value")};
constexpr Field f26005[] = {string("code"),    string("name"),   int32("valueA"),  int32("valueB"),
                            int32("result"),   string("textC"),  id("accountId")};
// The pass token is a secretString here but a secretText in 10121: the two messages use different
// string kinds, and both keep the value out of printed text.
constexpr Field f26007[] = {id("accountId"), secretString("passToken")};
constexpr Field f26008[] = {boolean("flag"), int32("kind")};
constexpr Field fDebugEntry[] = {varInt("first"), string("textA"), string("textB"),
                                 string("textC"), varInt("second"), string("textD")};
// The element shape of the list below. It is declared first because a constant table can refer
// only to what is already defined.
constexpr FieldShape kDebugListEntry{"DebugListEntry", fDebugEntry};
constexpr Field fDebugList[] = {string("text"), list("entries", kDebugListEntry)};

// Account offers: another account's summary and its player record, for a confirmation popup.
constexpr Field f22687[] = {text("text1"), optId("accountId"), text("text2"), boolean("flag"),
                            embedded("player", kPlayerStateCodec), text("text3")};
// The offer tables differ in two optional extras around the same core: 22687 has both `flag` and
// `text3`, this one has `flag` alone, 28689 has `text3` alone and fOffer has neither. With no
// marker for a missing field, a message given the wrong table would be read out of step from that
// point on.
constexpr Field f23494[] = {text("text1"), optId("accountId"), text("text2"), boolean("flag"),
                            embedded("player", kPlayerStateCodec)};
// Shared by 24202, 24204, 24205 and 24221. The player is an embedded field, so its bytes are read
// and written by kPlayerStateCodec and not by a nested field table.
constexpr Field fOffer[] = {text("text1"), optId("accountId"), text("text2"), embedded("player", kPlayerStateCodec)};
constexpr Field f28689[] = {text("text1"), optId("accountId"), text("text2"), embedded("player", kPlayerStateCodec),
                            text("text3")};

// Each row gives type, service, then name and fields; `{}` marks a message without a body. A type
// must be unique across all the catalogue's families, since a repeated one is reported and
// skipped. 30000 is the one row here on service 9.
constexpr MessageShape kShapes[] = {
    // Purchases.
    {10150, 1, {"Message10150", fPurchase}},
    {10157, 1, {"Message10157", fPurchase}},
    {10151, 1, {"Message10151", fSixTexts}},
    {10153, 1, {"Message10153", fSixTexts}},
    {10152, 1, {"Message10152", fFourTexts}},
    {10159, 1, {"Message10159", fFourTexts}},
    {20151, 1, {"Message20151", fCompleted}},
    {20152, 1, {"Message20152", fCompleted}},
    {20153, 1, {"Message20153", fCompleted}},
    {20154, 1, {"Message20154", fCompleted}},
    {20156, 1, {"Message20156", fCompleted}},
    {20157, 1, {"Message20157", fCompleted}},
    {20173, 1, {"Message20173", f20173}},
    {20161, 1, {"Message20161", fInt32Value}},
    {20121, 1, {"Message20121", f20121}},
    {20523, 1, {"Message20523", f20523}},
    // Client requests.
    {10103, 1, {"Message10103", fFiveTexts}},
    {10109, 1, {"Message10109", {}}},
    {10111, 1, {"Message10111", f10111}},
    {30000, 9, {"Message30000", f30000}},
    {10112, 1, {"Message10112", {}}},
    {10113, 1, {"Message10113", f10113}},
    {10117, 1, {"Message10117", f10117}},
    {10118, 1, {"Message10118", f10118}},
    {10121, 1, {"Message10121", f10121}},
    {10503, 1, {"Message10503", f10503}},
    {10523, 1, {"Message10523", fString}},
    {10636, 1, {"Message10636", f10636}},
    {11736, 1, {"Message11736", f11736}},
    {12469, 1, {"Message12469", f12469}},
    {14201, 1, {"Message14201", fLink}},
    {14202, 1, {"Message14202", fLink}},
    {14203, 1, {"Message14203", fLink}},
    {14262, 1, {"Message14262", fLink}},
    {14212, 1, {"Message14212", f14212}},
    {14266, 1, {"Message14266", f14266}},
    {14267, 1, {"Message14267", f14267}},
    {14268, 1, {"Message14268", fVarValue}},
    {16001, 1, {"Message16001", {}}},
    {16003, 1, {"Message16003", f16003}},
    // Notices and the account flow.
    {20112, 1, {"Message20112", f20112}},
    {20117, 1, {"Message20117", fKindValue}},
    {20118, 1, {"Message20118", f20118}},
    {20545, 1, {"Message20545", f20545}},
    {20931, 1, {"Message20931", fKindValue}},
    {22879, 1, {"Message22879", f22879}},
    {23067, 1, {"Message23067", f23067}},
    {25892, 1, {"Message25892", fInt32Value}},
    {40000, 1, {"Message40000", fInt32Value}},
    {26002, 1, {"Message26002", fPage}},
    {26003, 1, {"Message26003", fString}},
    {26004, 1, {"Message26004", {}}},
    {26005, 1, {"Message26005", f26005}},
    {26007, 1, {"Message26007", f26007}},
    {26008, 1, {"Message26008", f26008}},
    {27002, 1, {"Message27002", fPage}},
    {24222, 1, {"Message24222", fDebugList}},
    {24223, 1, {"Message24223", fDebugList}},
    {22687, 1, {"Message22687", f22687}},
    {23494, 1, {"Message23494", f23494}},
    {24202, 1, {"Message24202", fOffer}},
    {24204, 1, {"Message24204", fOffer}},
    {24205, 1, {"Message24205", fOffer}},
    {24221, 1, {"Message24221", fOffer}},
    {28689, 1, {"Message28689", f28689}},
};

} // namespace

// The span and the row addresses taken from it stay valid for the whole run, because kShapes has
// static storage. The catalogue relies on this: it stores pointers to the rows, not copies.
std::span<const MessageShape> catalogueAccountShapes() { return kShapes; }

} // namespace ql
