#include "home/PlayerInfo.h"

#include "core/ByteStream.h"
#include "core/ByteStreamCopy.h"
#include "core/ChecksumSink.h"
#include "core/Log.h"
#include "home/HomeWire.h"

namespace ql {

using home_wire::kMaxText;
using home_wire::ok;

namespace {

constexpr int32_t kCharacterTable = 16;

// A present attachment: its form is not known here, so the rest of the bytes cannot be read in step.
void refuseAttachment(ByteStream& stream, const char* where) {
    home_wire::refuse(stream, String::format("%s: an attached record of unknown form", where).c_str());
}

void readCharacterRows(ByteStream& stream, std::vector<const GameData*>& out) {
    const int32_t count = home_wire::readListCount(stream);
    for (int32_t i = 0; i < count && ok(stream); ++i) {
        if (const GameData* row = stream.readDataReferenceOfTable(kCharacterTable)) {
            out.push_back(row);
        }
    }
}

std::unique_ptr<std::vector<const GameData*>> readOptionalCharacterRows(ByteStream& stream) {
    const int32_t count = home_wire::readCount(stream);
    if (count < 0) {
        return nullptr;
    }
    auto rows = std::make_unique<std::vector<const GameData*>>();
    for (int32_t i = 0; i < count && ok(stream); ++i) {
        if (const GameData* row = stream.readDataReferenceOfTable(kCharacterTable)) {
            rows->push_back(row);
        }
    }
    return rows;
}

template <typename T>
std::unique_ptr<std::vector<std::unique_ptr<T>>> readOptionalReadables(ByteStream& stream) {
    const int32_t count = home_wire::readCount(stream);
    if (count < 0) {
        return nullptr;
    }
    auto list = std::make_unique<std::vector<std::unique_ptr<T>>>();
    list->reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count && ok(stream); ++i) {
        list->push_back(std::make_unique<T>());
        list->back()->read(stream);
    }
    return list;
}

template <typename T>
void readReadables(ByteStream& stream, std::vector<std::unique_ptr<T>>& out) {
    const int32_t count = home_wire::readListCount(stream);
    out.reserve(out.size() + static_cast<size_t>(count));
    for (int32_t i = 0; i < count && ok(stream); ++i) {
        out.push_back(std::make_unique<T>());
        out.back()->read(stream);
    }
}

} // namespace

// ---- PlayerInfo ----

void PlayerInfo::encode(ChecksumSink& stream) const {
    stream.writeLongId(id != nullptr ? *id : LongId());
    for (const auto& text : texts) {
        stream.writeStringReference(text.get());
    }
    for (int32_t value : values) {
        stream.writeInt(value);
    }
    stream.writeBoolean(groupId != nullptr);
    if (groupId != nullptr) {
        stream.writeLongId(*groupId);
        stream.writeInt(groupValue1);
        stream.writeStringReference(groupName.get());
        stream.writeInt(groupValue2);
        stream.writeInt(groupValue3);
    }
    stream.writeStringReference(text7.get());
    stream.writeInt(moreValues[0]);
    stream.writeInt(moreValues[1]);
    stream.writeBoolean(rowRefs != nullptr);
    if (rowRefs != nullptr) {
        rowRefs->encode(stream);
    }
    stream.writeInt(moreValues[2]);
    stream.writeInt(moreValues[3]);
}

void PlayerInfo::read(ByteStream& stream) {
    id = stream.readLongIdBoxed();
    for (auto& text : texts) {
        text = stream.readStringPointer(kMaxText);
    }
    for (int32_t& value : values) {
        value = stream.readInt();
    }
    if (stream.readBoolean() && ok(stream)) {
        groupId = stream.readLongIdBoxed();
        groupValue1 = stream.readInt();
        groupName = stream.readStringPointer(kMaxText);
        groupValue2 = stream.readInt();
        groupValue3 = stream.readInt();
    }
    text7 = stream.readStringPointer(kMaxText);
    moreValues[0] = stream.readInt();
    moreValues[1] = stream.readInt();
    if (stream.readBoolean() && ok(stream)) {
        rowRefs = std::make_unique<NamedRowRefs>();
        rowRefs->decode(stream);
    }
    moreValues[2] = stream.readInt();
    moreValues[3] = stream.readInt();
}

void PlayerInfo::clear() {
    *this = PlayerInfo();
}

void Message20199Data::read(ByteStream& stream) {
    value = stream.readInt();
    info = std::make_unique<PlayerInfo>();
    info->read(stream);
}

void Message24589Data::read(ByteStream& stream) {
    id = stream.readLongIdBoxed();
    info = std::make_unique<PlayerInfo>();
    info->read(stream);
}

// ---- message 24124 ----

void Message24124Entry::read(ByteStream& stream) {
    flag = stream.readBoolean();
    id = stream.readLongIdBoxed();
    row1 = stream.readDataReference();
    row2 = stream.readDataReference();
    for (int32_t& number : numbers) {
        number = stream.readVarInt();
    }
    flag2 = stream.readBoolean();
    for (int32_t& number : moreNumbers) {
        number = stream.readVarInt();
    }
    refs.decode(stream);
    for (const GameData*& each : rows) {
        each = stream.readDataReference();
    }
    number13 = stream.readVarInt();
}

void Message24124Request::read(ByteStream& stream) {
    id1 = stream.readLongIdBoxed();
    id2 = stream.readLongIdBoxed();
    text = stream.readStringPointer(kMaxText);
    number1 = stream.readVarInt();
    number2 = stream.readVarInt();
}

void Message24124Member::read(ByteStream& stream) {
    id1 = stream.readLongIdBoxed();
    id2 = stream.readLongIdBoxed();
    info = std::make_unique<PlayerInfo>();
    info->read(stream);
}

void Message24124Data::read(ByteStream& stream) {
    a1 = stream.readVarInt();
    b1 = stream.readBoolean();
    a2 = stream.readVarInt();
    id = stream.readLongIdBoxed();
    a3 = stream.readVarInt();
    b2 = stream.readBoolean();
    b3 = stream.readBoolean();
    a4 = stream.readVarInt();
    a5 = stream.readVarInt();
    a6 = stream.readVarInt();
    row = stream.readDataReference();
    if (stream.readBoolean() && ok(stream)) {
        refuseAttachment(stream, "Message 24124");
        return;
    }
    readReadables(stream, entries);
    readReadables(stream, requests);
    readReadables(stream, members);
    home_wire::readIntList(stream, values);
    for (bool& flag : flags) {
        flag = stream.readBoolean();
    }
    extraValues = readBoundedIntArray(stream, 0);
    a4Copy = a4;
    a5Copy = a5;
    rowCopy = row;
}

// ---- character roster ----

void CharacterEntryPart::encode(ChecksumSink& stream) const {
    stream.writeVarInt(value);
    stream.writeBoolean(false); // no attached record
}

void CharacterEntryPart::read(ByteStream& stream) {
    value = stream.readVarInt();
    if (stream.readBoolean() && ok(stream)) {
        refuseAttachment(stream, "Character entry part");
    }
}

void CharacterEntry::encode(ChecksumSink& stream) const {
    stream.writeDataReference(character);
    if (character == nullptr) {
        stream.writeVarInt(number1);
    }
    stream.writeVarInt(number2);
    stream.writeVarInt(number3);
    stream.writeVarInt(static_cast<int32_t>(parts.size()));
    for (const auto& part : parts) {
        part->encode(stream);
    }
    if (character != nullptr) {
        stream.writeVarInt(number4);
    }
    stream.writeVarInt(number5);
    if (character != nullptr) {
        home_wire::writeRowList(stream, rows);
    }
}

void CharacterEntry::read(ByteStream& stream) {
    character = stream.readDataReferenceOfTable(kCharacterTable);
    if (character == nullptr) {
        number1 = stream.readVarInt();
    }
    number2 = stream.readVarInt();
    number3 = stream.readVarInt();
    readReadables(stream, parts);
    if (character != nullptr) {
        number4 = stream.readVarInt();
    }
    number5 = stream.readVarInt();
    if (character != nullptr) {
        readCharacterRows(stream, rows);
    }
}

std::unique_ptr<CharacterEntry> CharacterEntry::clone() const {
    return copyViaByteStream(*this, std::make_unique<CharacterEntry>(),
                             [](CharacterEntry& made, ByteStream& stream) { made.read(stream); });
}

void CharacterRoster::read(ByteStream& stream) {
    rows1 = readOptionalCharacterRows(stream);
    rows2 = readOptionalCharacterRows(stream);
    selected = stream.readDataReferenceOfTable(kCharacterTable);
    entries1 = readOptionalReadables<CharacterEntry>(stream);
    entries2 = readOptionalReadables<CharacterEntry>(stream);
    const int32_t count = home_wire::readCount(stream);
    ids.reset();
    if (count >= 0) {
        ids = std::make_unique<std::vector<LongId>>();
        ids->reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count && ok(stream); ++i) {
            ids->push_back(home_wire::readCompactLongId(stream));
        }
    }
    value = stream.readVarInt();
}

// ---- bounded arrays ----

std::unique_ptr<std::vector<int32_t>> readBoundedIntArray(ByteStream& stream, int32_t maximum) {
    const int32_t count = home_wire::readCount(stream);
    if (count < 0) {
        return nullptr;
    }
    auto values = std::make_unique<std::vector<int32_t>>();
    if (maximum > 0 && count > maximum) {
        reportError(String::format("Bounded int array: %d values, at most %d", count, maximum).c_str(), true);
        for (int32_t i = 0; i < count && ok(stream); ++i) {
            stream.readVarInt(); // read past them: what follows stays in step
        }
        return values;
    }
    values->reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count && ok(stream); ++i) {
        values->push_back(stream.readVarInt());
    }
    return values;
}

std::unique_ptr<std::vector<LongId>> readBoundedIdArray(ByteStream& stream, int32_t maximum) {
    const int32_t count = home_wire::readCount(stream);
    if (count < 0) {
        return nullptr;
    }
    if (maximum > 0 && count > maximum) {
        reportError(String::format("Bounded id array: %d ids, at most %d", count, maximum).c_str(), true);
        for (int32_t i = 0; i < count && ok(stream); ++i) {
            home_wire::readCompactLongId(stream); // read past them: what follows stays in step
        }
        return nullptr;
    }
    auto ids = std::make_unique<std::vector<LongId>>();
    ids->reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count && ok(stream); ++i) {
        ids->push_back(home_wire::readCompactLongId(stream));
    }
    return ids;
}

} // namespace ql
