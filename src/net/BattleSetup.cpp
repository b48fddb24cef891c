#include "net/BattleSetup.h"

#include <algorithm>

#include "core/ByteStream.h"

namespace ql {

namespace {

constexpr int32_t kGlobalIdFactor = 1000000;

void writeReference(ByteStream& s, int32_t id) {
    if (id <= 0) {
        s.writeVarInt(0);
        return;
    }
    s.writeVarInt(id / kGlobalIdFactor);
    s.writeVarInt(id % kGlobalIdFactor);
}

} // namespace

BattleSetupPlayer& BattleSetupPlayer::operator=(const BattleSetupPlayer& other) {
    if (this == &other) {
        return *this;
    }
    characterRow = other.characterRow;
    rowSet = other.rowSet != nullptr ? std::make_unique<RowSet>(*other.rowSet) : nullptr;
    rowList = other.rowList != nullptr ? std::make_unique<RowList>(*other.rowList) : nullptr;
    rowTable = other.rowTable != nullptr ? std::make_unique<std::vector<int32_t>>(*other.rowTable) : nullptr;
    rowE = other.rowE;
    rowF = other.rowF;
    valueI = other.valueI;
    return *this;
}

void BattleSetup::encode(ByteStream& s) const {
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
            const auto c = static_cast<int32_t>(std::min<size_t>(p.rowList->rows.size(), kMaxRows));
            s.writeVarInt(c);
            for (int32_t k = 0; k < c; ++k) {
                writeReference(s, p.rowList->rows[static_cast<size_t>(k)]);
            }
            s.writeVarInt(p.rowList->value);
        }
        s.writeBoolean(p.rowTable != nullptr);
        if (p.rowTable != nullptr) {
            const auto c = static_cast<int32_t>(std::min<size_t>(p.rowTable->size(), kMaxRows));
            s.writeVarInt(c);
            for (int32_t k = 0; k < c; ++k) {
                writeReference(s, (*p.rowTable)[static_cast<size_t>(k)]);
            }
        }
        writeReference(s, p.rowE);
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
    reset();
    const int32_t high = s.readInt();
    const int32_t low = s.readInt();
    setupId = LongId(high, low);
    valueA = s.readVarInt();
    valueB = s.readVarInt();
    valueC = s.readVarInt();
    valueD = s.readInt();
    const int32_t n = s.readByte();
    if (s.hasFailed() || n < 0 || n > kMaxPlayers) {
        reset();
        return false;
    }
    players.resize(static_cast<size_t>(n));
    for (BattleSetupPlayer& p : players) {
        p.characterRow = s.readGlobalId();
        if (s.readBoolean()) {
            p.rowSet = std::make_unique<BattleSetupPlayer::RowSet>();
            p.rowSet->value = s.readVarInt();
            for (int32_t& row : p.rowSet->rows) {
                row = s.readGlobalId();
            }
        }
        if (s.readBoolean()) {
            p.rowList = std::make_unique<BattleSetupPlayer::RowList>();
            const int32_t c = s.readVarInt();
            if (c < 0 || c > kMaxRows) {
                reset();
                return false;
            }
            p.rowList->rows.reserve(5);
            for (int32_t k = 0; k < c && !s.hasFailed(); ++k) {
                p.rowList->rows.push_back(s.readGlobalId());
            }
            p.rowList->value = s.readVarInt();
        }
        if (s.readBoolean()) {
            p.rowTable = std::make_unique<std::vector<int32_t>>();
            const int32_t c = s.readVarInt();
            if (c < 0 || c > kMaxRows) {
                reset();
                return false;
            }
            for (int32_t k = 0; k < c && !s.hasFailed(); ++k) {
                p.rowTable->push_back(s.readGlobalId());
            }
        }
        p.rowE = s.readGlobalId();
        p.rowF = s.readGlobalId();
        p.valueI = s.readVarInt();
        if (s.hasFailed()) {
            reset();
            return false;
        }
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
        reset();
        return false;
    }
    return true;
}

void BattleSetup::reset() {
    setupId = LongId();
    valueA = valueB = valueC = valueD = 0;
    players.clear();
    textRecord = TextRecord{};
    flagA = hasExtra = false;
    extraPair[0] = extraPair[1] = 0;
    extraText.reset();
    extraRow = 0;
    valueE = valueF = valueG = 0;
    rowA = rowB = rowC = rowD = 0;
    valueH = 0;
}

void Message20559::encode() { setup.encode(stream()); }

bool Message20559::decode() { return setup.decode(stream()); }

void Message20559::clear() {
    setup.reset();
    Message::clear();
}

} // namespace ql
