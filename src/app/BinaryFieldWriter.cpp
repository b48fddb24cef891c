/*
 * Turns a described record into bytes in two layers. The buffer appends primitive encodings and
 * grows its storage on demand; the writer picks one encoding for each kind of field and hands the
 * value back unchanged. The output carries no field names, only values with their presence flags,
 * counts, lengths and some type ids, so a reader has to visit the same fields in the same order
 * with the same encodings. The writer's flags all go through the separate boolean run, so a flag's
 * bit can sit in a byte placed well before the values next to it.
 */
#include "app/BinaryFieldWriter.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/ByteArray.h"
#include "core/ByteStream.h"
#include "core/ChecksumSink.h"
#include "core/DataReference.h"
#include "core/Log.h"
#include "core/LongId.h"
#include "core/StringBuilder.h"
#include "data/GameData.h"
#include "json/JsonNode.h"
#include "reflection/IdRef.h"
#include "reflection/PolymorphicObject.h"

namespace ql {

namespace {

constexpr const char* kTooLong = "BinaryFieldBuffer: text of %d bytes is too long; written as none";
constexpr const char* kFull = "BinaryFieldBuffer: the buffer cannot grow further; the write is dropped";
constexpr const char* kInvalidRow = "BinaryFieldWriter: field %s holds a row of id %d, which names no row";
constexpr const char* kTypeMismatch = "BinaryFieldWriter: element of type %d where type %d is expected";
// Lengths and offsets are int32_t, so the buffer may not outgrow what that type can count.
constexpr int64_t kMaxCapacity = INT32_MAX;

// Copies the bit pattern instead of converting the number: 1.0f gives 0x3F800000, which writeFloat
// sends as 3F 80 00 00.
uint32_t floatBits(float x) {
    uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

} // namespace

// ---- BinaryFieldBuffer

bool BinaryFieldBuffer::ensure(int64_t n) {
    // failed_ is never cleared, so after one refused growth every later request for room is
    // refused too, even a small one that would fit. Nothing is appended behind the gap.
    if (n < 0 || failed_) {
        return false;
    }
    if (static_cast<int64_t>(capacity_) >= static_cast<int64_t>(length_) + n) {
        return true;
    }
    // Summed in 64 bits because the int32_t sum could overflow near the limit. A first writeInt
    // asks for 4 bytes and gets 0 + 4 + 100 = 104; with 102 bytes used, the next one needs 106 and
    // the capacity becomes 104 + 4 + 100 = 208.
    const int64_t grown = static_cast<int64_t>(capacity_) + n + 100;
    if (static_cast<int64_t>(length_) + n > kMaxCapacity) {
        failed_ = true;
        reportError(kFull, false);
        return false;
    }
    // Clamping still leaves enough room, since length_ + n has just been checked against the same
    // limit.
    const int32_t capacity = static_cast<int32_t>(grown > kMaxCapacity ? kMaxCapacity : grown);
    std::unique_ptr<uint8_t[]> storage(new uint8_t[static_cast<size_t>(capacity)]);
    if (length_ > 0) {
        std::memcpy(storage.get(), storage_.get(), static_cast<size_t>(length_));
    }
    // The old block is freed here, so a pointer from at() does not survive ensure. The writes
    // therefore call ensure first and at() afterwards.
    storage_ = std::move(storage);
    capacity_ = capacity;
    return true;
}

void BinaryFieldBuffer::writeInt(int32_t v) {
    // Without this reset the next writeBoolean would take the last byte of this int for its flag
    // byte and set a bit in it.
    bitIndex_ = 0;
    if (!ensure(4)) return;
    const uint32_t u = static_cast<uint32_t>(v);
    uint8_t* out = at(length_);
    out[0] = static_cast<uint8_t>(u >> 24);
    out[1] = static_cast<uint8_t>(u >> 16);
    out[2] = static_cast<uint8_t>(u >> 8);
    out[3] = static_cast<uint8_t>(u);
    length_ += 4;
}

// Keeps the low 24 bits: 0x12345678 goes out as 34 56 78.
void BinaryFieldBuffer::writeInt24(int32_t v) {
    bitIndex_ = 0;
    if (!ensure(3)) return;
    const uint32_t u = static_cast<uint32_t>(v);
    uint8_t* out = at(length_);
    out[0] = static_cast<uint8_t>(u >> 16);
    out[1] = static_cast<uint8_t>(u >> 8);
    out[2] = static_cast<uint8_t>(u);
    length_ += 3;
}

// Keeps the low 16 bits: 70000 (0x11170) goes out as 11 70, which is 4464.
void BinaryFieldBuffer::writeShort(int32_t v) {
    bitIndex_ = 0;
    if (!ensure(2)) return;
    const uint32_t u = static_cast<uint32_t>(v);
    uint8_t* out = at(length_);
    out[0] = static_cast<uint8_t>(u >> 8);
    out[1] = static_cast<uint8_t>(u);
    length_ += 2;
}

void BinaryFieldBuffer::writeByte(int32_t v) {
    bitIndex_ = 0;
    if (!ensure(1)) return;
    *at(length_) = static_cast<uint8_t>(v);
    length_ += 1;
}

void BinaryFieldBuffer::writeRaw(const void* data, int32_t n) {
    if (data == nullptr || n <= 0 || !ensure(n)) return;
    std::memcpy(at(length_), data, static_cast<size_t>(n));
    length_ += n;
}

void BinaryFieldBuffer::writeBytes(const void* data, int32_t n) {
    // A length of -1 keeps null apart from an empty block, which is written as length 0 with no
    // bytes after it.
    if (data == nullptr || n < 0) {
        writeInt(-1);
        return;
    }
    writeInt(n);
    writeRaw(data, n);
}

void BinaryFieldBuffer::writeString(const String& text) {
    const std::string_view bytes = text.view();
    if (bytes.size() > static_cast<size_t>(kMaxStringLength)) {
        char line[96];
        std::snprintf(line, sizeof line, kTooLong, static_cast<int>(bytes.size()));
        debugLog(line);
        // The same mark writeStringPointer uses for null, so a reader cannot tell the two cases
        // apart, but the fields that follow stay aligned.
        writeInt(-1);
        return;
    }
    writeInt(static_cast<int32_t>(bytes.size()));
    writeRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
}

void BinaryFieldBuffer::writeStringPointer(const String* text) {
    if (text == nullptr) {
        writeInt(-1);
        return;
    }
    writeString(*text);
}

void BinaryFieldBuffer::writeFloat(float x) {
    writeInt(static_cast<int32_t>(floatBits(x)));
}

void BinaryFieldBuffer::writeLong(int64_t v) {
    writeInt(static_cast<int32_t>(static_cast<uint64_t>(v) >> 32));
    writeInt(static_cast<int32_t>(static_cast<uint64_t>(v)));
}

void BinaryFieldBuffer::writeIntPair(int32_t a, int32_t b) {
    writeInt(a);
    writeInt(b);
}

void BinaryFieldBuffer::writeVarInt(int32_t v) {
    bitIndex_ = 0;
    // The encoder writes straight into the storage and reports its size only afterwards, so room
    // for five bytes is reserved up front. length_ advances by the bytes really used.
    if (!ensure(5)) return;
    length_ += ByteStream::encodeVarInt(at(length_), v);
}

void BinaryFieldBuffer::writeVarLong(int64_t v) {
    bitIndex_ = 0;
    if (!ensure(10)) return;
    length_ += ByteStream::encodeVarLong(at(length_), v);
}

// Fills a byte from its lowest bit: true, false, true give 0x05. The ninth boolean in a row opens
// a new byte.
void BinaryFieldBuffer::writeBoolean(bool b) {
    if (bitIndex_ == 0) {
        if (!ensure(1)) return;
        *at(length_) = 0;
        length_ += 1;
    }
    if (b) {
        *at(length_ - 1) |= static_cast<uint8_t>(1u << bitIndex_);
    }
    bitIndex_ = (bitIndex_ + 1) % 8;
}

void BinaryFieldBuffer::writeBooleanSeparate(bool b) {
    // Like every write but the packed booleans and raw bytes, it ends a run of packed booleans.
    bitIndex_ = 0;
    if (separateBitIndex_ == 0) {
        if (!ensure(1)) return;
        // Kept as an offset because growth can move the storage before the next flag arrives. The
        // flag true, a varint and another true give the flag byte 0x03 followed by the varint.
        separateBitPos_ = length_;
        *at(length_) = 0;
        length_ += 1;
    }
    if (b) {
        *at(separateBitPos_) |= static_cast<uint8_t>(1u << separateBitIndex_);
    }
    // Nothing else moves this counter, so a run carries on across objects and arrays until eight
    // flags fill its byte. One flag more or less shifts every later one for the reader.
    separateBitIndex_ = (separateBitIndex_ + 1) % 8;
}

// ---- BinaryFieldWriter

BinaryFieldWriter::BinaryFieldWriter(BinaryFieldBuffer* buffer, IdResolver* resolver)
    : buffer_(buffer), resolver_(resolver != nullptr ? resolver : &getGlobalIdResolver()) {}

// A nested object adds no bytes of its own; its fields simply follow inline.
bool BinaryFieldWriter::beginObject(const char*, const TypeDescriptor*) {
    return true;
}

bool BinaryFieldWriter::beginOptionalObject(const char*, bool present) {
    if (buffer_) buffer_->writeBooleanSeparate(present);
    return present;
}

int32_t BinaryFieldWriter::visitInt(int32_t value, const char*, int32_t) {
    if (buffer_) buffer_->writeVarInt(value);
    return value;
}

void BinaryFieldWriter::visitIntPointer(int32_t* value, const char*) {
    if (buffer_) buffer_->writeInt(value != nullptr ? *value : 0);
}

bool BinaryFieldWriter::visitBool(bool value, const char*, bool) {
    if (buffer_) buffer_->writeBooleanSeparate(value);
    return value;
}

int64_t BinaryFieldWriter::visitInt64(int64_t value, const char*, int64_t) {
    if (buffer_) buffer_->writeVarLong(value);
    return value;
}

float BinaryFieldWriter::visitFloat(float value, const char*, float) {
    if (buffer_) buffer_->writeFloat(value);
    return value;
}

String BinaryFieldWriter::visitString(const String& value, const char*, const String&) {
    if (buffer_) buffer_->writeString(value);
    return value;
}

String* BinaryFieldWriter::visitOptionalString(String* value, const char*) {
    if (buffer_) buffer_->writeStringPointer(value);
    return value;
}

void BinaryFieldWriter::visitBytes(ByteArray& value, const char*) {
    if (buffer_) buffer_->writeBytes(value.data(), value.data() != nullptr ? value.length() : -1);
}

void BinaryFieldWriter::visitStringBuilder(StringBuilder& value, const char*) {
    if (buffer_) buffer_->writeString(value.toString());
}

JsonNode* BinaryFieldWriter::visitJson(JsonNode* value, const char*) {
    if (!buffer_) return value;
    // Three outcomes: a clear flag alone for no node, a set flag with length -1 when no text could
    // be made, or a set flag with the length and text. The length limit of writeString does not
    // apply here.
    buffer_->writeBooleanSeparate(value != nullptr);
    if (value != nullptr) {
        const std::unique_ptr<String> text(JsonNode::toJsonString(value, 1024));
        if (text) {
            const std::string_view bytes = text->view();
            buffer_->writeBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
        } else {
            buffer_->writeBytes(nullptr, -1);
        }
    }
    return value;
}

// The low half passes through uint32_t so that a negative one is not sign-extended over the high
// half: high 1 and low -1 give 0x00000001FFFFFFFF.
void BinaryFieldWriter::visitLongId(LongId& value, const char*) {
    // One 64-bit value: high half, then low half.
    const int64_t combined = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(value.high)) << 32) |
                                                  static_cast<uint32_t>(value.low));
    if (buffer_) buffer_->writeVarLong(combined);
}

void BinaryFieldWriter::visitIntArray(Array<int32_t>& values, const char*) {
    if (!buffer_) return;
    buffer_->writeVarInt(values.count());
    for (const int32_t v : values) buffer_->writeVarInt(v);
}

// Elements take eight bytes each, unlike the varint of a single visitInt64: two values are the
// count followed by 16 bytes.
void BinaryFieldWriter::visitInt64Array(Array<int64_t>& values, const char*) {
    if (!buffer_) return;
    buffer_->writeVarInt(values.count());
    for (const int64_t v : values) buffer_->writeLong(v);
}

void BinaryFieldWriter::visitIdArray(Array<int64_t>& ids, const char* name) {
    visitInt64Array(ids, name);
}

// No count is written, so the reader must already know it; the same holds for the two fixed-size
// visits below.
void BinaryFieldWriter::visitFixedBytes(uint8_t* values, int32_t count, const char*, uint8_t) {
    if (!buffer_ || values == nullptr) return;
    for (int32_t i = 0; i < count; ++i) buffer_->writeByte(values[i]);
}

void BinaryFieldWriter::visitFixedInts(int32_t* values, int32_t count, const char*, int32_t) {
    if (!buffer_ || values == nullptr) return;
    for (int32_t i = 0; i < count; ++i) buffer_->writeVarInt(values[i]);
}

void BinaryFieldWriter::visitFixedInt64s(int64_t* values, int32_t count, const char*, int64_t) {
    if (!buffer_ || values == nullptr) return;
    for (int32_t i = 0; i < count; ++i) buffer_->writeVarLong(values[i]);
}

GameData* BinaryFieldWriter::visitDataRow(GameData* row, const char* name, int32_t) {
    if (!buffer_) return row;
    // A row whose own id names no row of a table is reported; its id is written all the same.
    if (row != nullptr && !isValidGlobalId(row->getGlobalId())) {
        reportError(String::format(kInvalidRow, name != nullptr ? name : "", row->getGlobalId()).c_str(), true);
    }
    // An id of 0 stands for no row.
    buffer_->writeVarLong(row != nullptr ? resolver_->idOfRow(row) : 0);
    return row;
}

int32_t BinaryFieldWriter::beginArray(int32_t count, const char*) {
    if (buffer_) buffer_->writeVarInt(count);
    return count;
}

bool BinaryFieldWriter::beginFixedArray(int32_t, const char*) {
    return true;
}

bool BinaryFieldWriter::beginOptionalElementObject() {
    return optionalElementObject(true);
}

bool BinaryFieldWriter::beginAbsentElementObject() {
    return optionalElementObject(false);
}

// An absent element costs one bit of the separate run and nothing more.
bool BinaryFieldWriter::optionalElementObject(bool present) {
    if (buffer_) buffer_->writeBooleanSeparate(present);
    return present;
}

int32_t BinaryFieldWriter::visitIntElement(int32_t value) {
    if (buffer_) buffer_->writeVarInt(value);
    return value;
}

bool BinaryFieldWriter::visitBoolElement(bool value) {
    if (buffer_) buffer_->writeBooleanSeparate(value);
    return value;
}

// Fixed width, so beginArray followed by these elements gives the same bytes as visitInt64Array.
int64_t BinaryFieldWriter::visitInt64Element(int64_t value) {
    if (buffer_) buffer_->writeLong(value);
    return value;
}

float BinaryFieldWriter::visitFloatElement(float value) {
    if (buffer_) buffer_->writeFloat(value);
    return value;
}

String BinaryFieldWriter::visitStringElement(const String& value) {
    if (buffer_) buffer_->writeString(value);
    return value;
}

// Encoded like visitDataRow, but without its check and report of the row's own id.
GameData* BinaryFieldWriter::visitDataRowElement(GameData* row, int32_t) {
    if (buffer_) buffer_->writeVarLong(row != nullptr ? resolver_->idOfRow(row) : 0);
    return row;
}

void BinaryFieldWriter::visitIdRefElement(IdRef& ref, int32_t kind) {
    visitIdRef(ref, nullptr, kind);
}

void BinaryFieldWriter::visitIdRef(IdRef& ref, const char*, int32_t) {
    if (!buffer_) return;
    // An invalid reference leaves only its clear flag; its id is not written.
    const bool present = ref.isValid();
    buffer_->writeBooleanSeparate(present);
    if (present) {
        buffer_->writeVarLong(ref.id);
    }
}

PolymorphicObject* BinaryFieldWriter::visitPolymorphicElement(PolymorphicObject* value, int32_t typeId) {
    if (!buffer_) return value;
    buffer_->writeBooleanSeparate(value != nullptr);
    if (value == nullptr) {
        return nullptr;
    }
    // With -1 the caller expects no particular type, so the object's own id goes ahead of its
    // fields. Otherwise the id is left out, and a mismatch is reported while the object is still
    // written.
    if (typeId == -1) {
        buffer_->writeVarInt(value->getTypeId());
    } else if (value->getTypeId() != typeId) {
        char line[96];
        std::snprintf(line, sizeof line, kTypeMismatch, value->getTypeId(), typeId);
        reportError(line, true);
    }
    value->visit(*this);
    return value;
}

// Only the ids are written; the resolved targets are left untouched.
void BinaryFieldWriter::visitIdRefArray(Array<int64_t>& ids, Array<void*>&, const char* name, int32_t) {
    visitIdArray(ids, name);
}

} // namespace ql
