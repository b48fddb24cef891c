#include "net/BattleSetup.h"

#include <algorithm>

#include "core/ByteStream.h"
#include "core/DataReference.h"
#include "net/CatalogueMessage.h"
#include "net/FieldTable.h"

namespace ql {

namespace {

// A data reference as the reader takes it back: none is 0, a negative id keeps its sign, an id without a
// table is reported and written as none (a stray row varint would put every later field out of step).
void writeReference(ChecksumSink& s, int32_t id) { s.writeGlobalId(id); }

// The bytes a reader has not reached yet.
int32_t bytesLeft(const ByteStream& s) { return s.getLength() - s.getPosition(); }

// A count of data references followed by that many references into rows. A negative count reads none; a
// count above the bytes left (each reference takes one at least) fails the stream's read.
bool readReferences(ByteStream& s, std::vector<int32_t>& rows) {
    const int32_t c = s.readVarInt();
    if (s.hasFailed() || c > bytesLeft(s)) {
        return false;
    }
    for (int32_t k = 0; k < c && !s.hasFailed(); ++k) {
        rows.push_back(s.readGlobalId());
    }
    return !s.hasFailed();
}

} // namespace

bool BattleSetupPlayer::decode(ByteStream& s) {
    *this = BattleSetupPlayer();
    characterRow = s.readGlobalId();
    if (s.readBoolean()) {
        rowSet = std::make_unique<RowSet>();
        rowSet->value = s.readVarInt();
        for (int32_t& row : rowSet->rows) {
            row = s.readGlobalId();
        }
    }
    if (s.readBoolean()) {
        rowList = std::make_unique<RowList>();
        rowList->rows.reserve(kRowListSlots);
        if (!readReferences(s, rowList->rows)) {
            return false;
        }
        rowList->value = s.readVarInt();
    }
    if (s.readBoolean()) {
        rowTable = std::make_unique<std::vector<int32_t>>();
        if (!readReferences(s, *rowTable)) {
            return false;
        }
    }
    skinRow = s.readGlobalId();
    rowF = s.readGlobalId();
    valueI = s.readVarInt();
    return !s.hasFailed();
}

BattleSetupPlayer& BattleSetupPlayer::operator=(const BattleSetupPlayer& other) {
    if (this == &other) {
        return *this;
    }
    characterRow = other.characterRow;
    rowSet = other.rowSet != nullptr ? std::make_unique<RowSet>(*other.rowSet) : nullptr;
    rowList = other.rowList != nullptr ? std::make_unique<RowList>(*other.rowList) : nullptr;
    rowTable = other.rowTable != nullptr ? std::make_unique<std::vector<int32_t>>(*other.rowTable) : nullptr;
    skinRow = other.skinRow;
    rowF = other.rowF;
    valueI = other.valueI;
    return *this;
}

void BattleSetup::encode(ChecksumSink& s) const {
    s.writeInt(setupId.getHigh());
    s.writeInt(setupId.getLow());
    s.writeVarInt(valueA);
    s.writeVarInt(valueB);
    s.writeVarInt(valueC);
    s.writeInt(valueD);
    const auto n = static_cast<int32_t>(std::min<size_t>(players.size(), kMaxPlayers));
    s.writeByte(n);
    for (int32_t i = 0; i < n; ++i) {
        const BattleSetupPlayer& p = players[static_cast<size_t>(i)];
        writeReference(s, p.characterRow);
        s.writeBoolean(p.rowSet != nullptr);
        if (p.rowSet != nullptr) {
            s.writeVarInt(p.rowSet->value);
            for (int32_t row : p.rowSet->rows) {
                writeReference(s, row);
            }
        }
        s.writeBoolean(p.rowList != nullptr);
        if (p.rowList != nullptr) {
            s.writeVarInt(static_cast<int32_t>(p.rowList->rows.size()));
            for (int32_t row : p.rowList->rows) {
                writeReference(s, row);
            }
            s.writeVarInt(p.rowList->value);
        }
        s.writeBoolean(p.rowTable != nullptr);
        if (p.rowTable != nullptr) {
            s.writeVarInt(static_cast<int32_t>(p.rowTable->size()));
            for (int32_t row : *p.rowTable) {
                writeReference(s, row);
            }
        }
        writeReference(s, p.skinRow);
        writeReference(s, p.rowF);
        s.writeVarInt(p.valueI);
    }
    s.writeStringReference(textRecord.name.get());
    s.writeVarInt(textRecord.value);
    s.writeVarInt(textRecord.rowA);
    s.writeVarInt(textRecord.rowB);
    s.writeVarInt(textRecord.index);
    s.writeBoolean(flagA);
    s.writeBoolean(hasExtra);
    if (hasExtra) {
        s.writeVarInt(extraPair[0]);
        s.writeVarInt(extraPair[1]);
        s.writeStringReference(extraText.get());
        writeReference(s, extraRow);
    }
    s.writeByte(valueE);
    s.writeVarInt(valueF);
    s.writeVarInt(valueG);
    writeReference(s, rowA);
    writeReference(s, rowB);
    writeReference(s, rowC);
    writeReference(s, rowD);
    s.writeVarInt(valueH);
}

bool BattleSetup::decode(ByteStream& s) {
    clear();
    const int32_t high = s.readInt();
    const int32_t low = s.readInt();
    setupId = LongId(high, low);
    valueA = s.readVarInt();
    valueB = s.readVarInt();
    valueC = s.readVarInt();
    valueD = s.readInt();
    const int32_t n = s.readByte();
    // Every entry takes at least one byte, so a count the bytes left cannot hold is a broken record.
    if (s.hasFailed() || n > bytesLeft(s)) {
        clear();
        return false;
    }
    for (int32_t i = 0; i < n; ++i) {
        BattleSetupPlayer p;
        if (!p.decode(s)) {
            clear();
            return false;
        }
        players.push_back(std::move(p));
    }
    textRecord.name = s.readStringPointer(kMaxText);
    textRecord.value = s.readVarInt();
    textRecord.rowA = s.readVarInt();
    textRecord.rowB = s.readVarInt();
    textRecord.index = s.readVarInt();
    flagA = s.readBoolean();
    hasExtra = s.readBoolean();
    if (hasExtra) {
        extraPair[0] = s.readVarInt();
        extraPair[1] = s.readVarInt();
        extraText = s.readStringPointer(kMaxText);
        extraRow = s.readGlobalId();
    }
    valueE = s.readByte();
    valueF = s.readVarInt();
    valueG = s.readVarInt();
    rowA = s.readGlobalId();
    rowB = s.readGlobalId();
    rowC = s.readGlobalId();
    rowD = s.readGlobalId();
    valueH = s.readVarInt();
    if (s.hasFailed()) {
        clear();
        return false;
    }
    return true;
}

void BattleSetup::reset() {
    setupId = LongId();
    valueA = valueB = valueD = -1;
    valueC = 0;
    textRecord = TextRecord{};
    flagA = hasExtra = false;
    extraPair[0] = extraPair[1] = 0;
    extraText.reset();
    extraRow = 0;
    valueE = valueF = valueG = 0;
    rowA = rowB = rowC = rowD = 0;
    valueH = 0;
    linkedIds[0] = linkedIds[1] = linkedIds[2] = -1;
    limitValue = 4000;
    enabledFlag = true;
    tableRecord.clear();
    valuePairs.clear();
}

void BattleSetup::clear() {
    players.clear();
    reset();
}

const GameData* BattleSetup::rowInTable(int32_t globalId, int32_t table) {
    const IDataReferenceResolver* resolver = getDataReferenceResolver();
    return globalId != 0 && resolver != nullptr ? resolver->getRowByGlobalIdInTable(globalId, table) : nullptr;
}

bool KindRowRef::decodeRow(ByteStream& s) {
    kind = 0;
    row = s.readGlobalId();
    if (s.hasFailed()) {
        row = 0;
        return false;
    }
    return true;
}

bool KindRowRef::decodeKindAndRow(ByteStream& s) {
    kind = s.readVarInt();
    row = s.readGlobalId();
    if (s.hasFailed()) {
        kind = row = 0;
        return false;
    }
    return true;
}

BattleSetup& BattleSetup::operator=(const BattleSetup& other) {
    if (this == &other) {
        return *this;
    }
    setupId = other.setupId;
    valueA = other.valueA;
    valueB = other.valueB;
    valueC = other.valueC;
    valueD = other.valueD;
    players = other.players;
    textRecord.name = other.textRecord.name != nullptr ? std::make_unique<String>(*other.textRecord.name) : nullptr;
    textRecord.value = other.textRecord.value;
    textRecord.rowA = other.textRecord.rowA;
    textRecord.rowB = other.textRecord.rowB;
    textRecord.index = other.textRecord.index;
    flagA = other.flagA;
    hasExtra = other.hasExtra;
    extraPair[0] = other.extraPair[0];
    extraPair[1] = other.extraPair[1];
    extraText = other.extraText != nullptr ? std::make_unique<String>(*other.extraText) : nullptr;
    extraRow = other.extraRow;
    valueE = other.valueE;
    valueF = other.valueF;
    valueG = other.valueG;
    rowA = other.rowA;
    rowB = other.rowB;
    rowC = other.rowC;
    rowD = other.rowD;
    valueH = other.valueH;
    std::copy(std::begin(other.linkedIds), std::end(other.linkedIds), std::begin(linkedIds));
    limitValue = other.limitValue;
    enabledFlag = other.enabledFlag;
    tableRecord = other.tableRecord;
    valuePairs = other.valuePairs;
    return *this;
}

namespace {

using field_text::RecordText;

String describePlayer(const BattleSetupPlayer& p) {
    RecordText out("BattleSetupPlayer");
    out.rowRef("characterRow", p.characterRow);
    if (p.rowSet != nullptr) {
        out.nested("rowSet",
                   RecordText("RowSet").integer("value", p.rowSet->value).ints("rows", p.rowSet->rows).finish());
    } else {
        out.null("rowSet");
    }
    if (p.rowList != nullptr) {
        out.nested("rowList",
                   RecordText("RowList").ints("rows", p.rowList->rows).integer("value", p.rowList->value).finish());
    } else {
        out.null("rowList");
    }
    if (p.rowTable != nullptr) {
        out.ints("rowTable", *p.rowTable);
    } else {
        out.null("rowTable");
    }
    return out.rowRef("skinRow", p.skinRow).rowRef("rowF", p.rowF).integer("valueI", p.valueI).finish();
}

// The participant: its id, the four values, the mute flag, the first value after the extra block, the
// player entries, and whether the extra block is set; then the rest of what travels, in wire order.
String describeParticipant(const BattleSetup& b) {
    RecordText out("BattleParticipant");
    out.id("id", b.setupId)
        .integer("valueA", b.valueA)
        .integer("valueB", b.valueB)
        .integer("valueC", b.valueC)
        .integer("valueD", b.valueD)
        .flag("flagA", b.flagA)
        .integer("valueE", b.valueE)
        .list("players", b.players, &describePlayer)
        .flag("hasExtra", b.hasExtra)
        .nested("textRecord", RecordText("TextRecord")
                                  .text("name", b.textRecord.name.get())
                                  .integer("value", b.textRecord.value)
                                  .integer("rowA", b.textRecord.rowA)
                                  .integer("rowB", b.textRecord.rowB)
                                  .integer("index", b.textRecord.index)
                                  .finish());
    if (b.hasExtra) {
        out.integer("extra1", b.extraPair[0])
            .integer("extra2", b.extraPair[1])
            .text("extraText", b.extraText.get())
            .rowRef("extraRow", b.extraRow);
    }
    return out.integer("valueF", b.valueF)
        .integer("valueG", b.valueG)
        .rowRef("rowA", b.rowA)
        .rowRef("rowB", b.rowB)
        .rowRef("rowC", b.rowC)
        .rowRef("rowD", b.rowD)
        .integer("valueH", b.valueH)
        .finish();
}

// A participant inside the battle start's field table.
class BattleParticipantRecord final : public EmbeddedRecord {
public:
    std::unique_ptr<EmbeddedRecord> clone() const override { return std::make_unique<BattleParticipantRecord>(*this); }
    void encode(ChecksumSink& stream) const override { value.encode(stream); }
    bool decode(ByteStream& stream) override { return value.decode(stream); }
    String toString() const override { return describeParticipant(value); }

    BattleSetup value;
};

std::unique_ptr<EmbeddedRecord> createBattleParticipantRecord() { return std::make_unique<BattleParticipantRecord>(); }

} // namespace

// The id, three varints, an int, the item count, a text's length, four varints, a byte, two varints, four
// references and a varint (the booleans may share bytes with earlier ones).
const EmbeddedCodec kBattleParticipantCodec{"BattleParticipant", &createBattleParticipantRecord, 8 + 3 + 4 + 1 + 4 + 4 + 1 + 2 + 4 + 1};

std::vector<const BattleSetup*> battleStartParticipants(const CatalogueMessage& start) {
    std::vector<const BattleSetup*> out;
    if (start.messageType() != kBattleStartType) {
        return out;
    }
    for (const FieldRecord& holder : start.fields().at("participants").records) {
        const FieldValue& slot = holder.at("participant");
        if (auto* record = dynamic_cast<const BattleParticipantRecord*>(slot.embedded.get())) {
            out.push_back(&record->value);
        }
    }
    return out;
}

BattleSetup& appendBattleStartParticipant(CatalogueMessage& start) {
    FieldValue& list = start.fields().at("participants");
    list.present = true;
    FieldRecord& holder = start.fields().append("participants");
    return static_cast<BattleParticipantRecord*>(holder.at("participant").embedded.get())->value;
}

} // namespace ql
