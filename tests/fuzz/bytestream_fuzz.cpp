// Decodes the input as a byte stream: a selector byte picks the next read, which then takes its bytes from
// the same stream. Everything read before the first failure is written again, into a ByteStream and into a
// ChecksumSink: the two checksums must agree, and reading the new bytes back must give the same values.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "core/ByteStream.h"
#include "core/DataReference.h"

namespace {

using namespace ql;

// Turns the input into a list of Items, writes the list to two outputs and reads one of them back,
// aborting on a difference. A selector byte modulo kKindCount becomes a Kind, so the order of the
// enumerators decides how a saved input is read, and kKindCount has to stay last. readItem and
// writeItem mirror each other case by case, so a new kind needs both. No selectors are written:
// the second reading takes its kinds from the list.
enum Kind : uint8_t {
    kBoolean,
    kBooleanSeparate,
    kInt,
    kInt8,
    kShort,
    kUnsignedShort,
    kInt24,
    kVarInt,
    kVarLong,
    kLong,
    kFloat,
    kByte,
    kUnsignedByte,
    kString,
    kStringPointer,
    kBytes,
    kLongIdBoxed,
    kIntPair,
    kGlobalId,
    kDataReference,
    kSkip,
    kKindCount
};

// One value read from the input. Fields that a kind does not use keep their defaults, which lets
// sameItem compare them all without looking at the kind.
struct Item {
    Kind kind;
    int64_t number = 0;
    LongId id;
    bool present = true; // false for a null text or byte array
    std::vector<char> bytes;
};

// Knows no rows: references resolve to null without reports.
class NoRows : public IDataReferenceResolver {
public:
    const GameData* getRowByGlobalId(int32_t) const override { return nullptr; }
    const GameData* getRowByGlobalIdInTable(int32_t, int32_t) const override { return nullptr; }
    int32_t getGlobalIdOfRow(const GameData&) const override { return 0; }
};

// Returns true if the item holds a value to write again. It does not report a failed read: the
// caller must test hasFailed before keeping the item.
bool readItem(ByteStream& in, Kind kind, uint8_t selector, Item& item) {
    item.kind = kind;
    switch (kind) {
    case kBoolean: item.number = in.readBoolean(); break;
    case kBooleanSeparate: item.number = in.readBooleanSeparate(); break;
    case kInt: item.number = in.readInt(); break;
    case kInt8: item.number = in.readInt8(); break;
    case kShort: item.number = in.readShort(); break;
    case kUnsignedShort: item.number = in.readUnsignedShort(); break;
    case kInt24: item.number = in.readInt24(); break;
    case kVarInt: item.number = in.readVarInt(); break;
    case kVarLong: item.number = in.readVarLong(); break;
    case kLong: item.number = in.readLong(); break;
    // Kept as bits because a NaN is unequal to itself and 0.0 equals -0.0, so comparing floats
    // would reject a right result or miss a wrong one.
    case kFloat: item.number = std::bit_cast<uint32_t>(in.readFloat()); break;
    case kByte: item.number = in.readByte(); break;
    case kUnsignedByte: item.number = in.readUnsignedByte(); break;
    case kString: {
        // The caller passes the selector byte shifted right by 5. Byte 13 picks this case with the
        // limit 64, and byte 34 picks it with bit 0 set and so with kMaxStringLength.
        const String text = in.readString(selector & 1 ? kMaxStringLength : 64);
        item.bytes.assign(text.c_str(), text.c_str() + text.length());
        break;
    }
    case kStringPointer: {
        std::unique_ptr<String> text = in.readStringPointer(selector & 1 ? kMaxStringLength : 16); // what the writer carries
        item.present = text != nullptr;
        if (text != nullptr) {
            item.bytes.assign(text->c_str(), text->c_str() + text->length());
        }
        break;
    }
    case kBytes: {
        const int32_t length = in.readBytesLength();
        std::unique_ptr<char[]> bytes = in.readBytes(length, selector & 1 ? INT32_MAX : 32);
        // The length comes from the input and proves nothing by itself; only a non-null array
        // shows that it can be copied.
        item.present = bytes != nullptr;
        if (bytes != nullptr) {
            item.bytes.assign(bytes.get(), bytes.get() + length);
        }
        break;
    }
    case kLongIdBoxed: item.id = *in.readLongIdBoxed(); break;
    case kIntPair: in.readIntPair(item.id); break;
    case kGlobalId: item.number = in.readGlobalId(); break;
    // With NoRows set the number is 0, which matches the null reference that writeItem writes.
    case kDataReference: item.number = in.readDataReference() != nullptr; break;
    // The byte is taken as signed, so skips run from -32 to 31 and can go backwards. There is no
    // value to write again, hence false.
    case kSkip: in.skip(static_cast<int8_t>(in.readUnsignedByte()) / 4); return false;
    case kKindCount: return false;
    }
    return true;
}

// Takes the base type, so the same sequence of calls serves the ChecksumSink and the ByteStream.
void writeItem(ChecksumSink& out, const Item& item) {
    const auto n = static_cast<int32_t>(item.number);
    switch (item.kind) {
    case kBoolean: out.writeBoolean(item.number != 0); break;
    case kBooleanSeparate: out.writeBooleanSeparate(item.number != 0); break;
    case kInt: out.writeInt(n); break;
    case kInt8: out.writeInt8(n); break;
    case kShort: out.writeShort(n); break;
    // The low 16 bits of 65535 and -1 are the same, so one writer serves both signs; writeByte
    // below does the same for bytes.
    case kUnsignedShort: out.writeShort(n); break;
    case kInt24: out.writeInt24(n); break;
    case kVarInt: out.writeVarInt(n); break;
    case kVarLong: out.writeVarLong(item.number); break;
    case kLong: out.writeLong(item.number); break;
    case kFloat: out.writeFloat(std::bit_cast<float>(static_cast<uint32_t>(item.number))); break;
    case kByte:
    case kUnsignedByte: out.writeByte(n); break;
    case kString: out.writeString(String::fromBytes(item.bytes.data(), static_cast<int>(item.bytes.size()), -1)); break;
    case kStringPointer: {
        const String text = String::fromBytes(item.bytes.data(), static_cast<int>(item.bytes.size()), -1);
        out.writeStringReference(item.present ? &text : nullptr);
        break;
    }
    case kBytes: {
        static const char kEmpty = 0; // an empty vector may have no data pointer; an empty array is not null
        const char* bytes = item.bytes.empty() ? &kEmpty : item.bytes.data();
        out.writeBytes(item.present ? bytes : nullptr, static_cast<int32_t>(item.bytes.size()));
        break;
    }
    case kLongIdBoxed: out.writeLongId(item.id); break;
    case kIntPair: out.writeIntPair(item.id); break;
    case kGlobalId: out.writeGlobalId(n); break;
    case kDataReference: out.writeDataReference(nullptr); break;
    case kSkip:
    case kKindCount: break;
    }
}

bool sameItem(const Item& a, const Item& b) {
    return a.number == b.number && a.id == b.id && a.present == b.present && a.bytes == b.bytes;
}

} // namespace

// Rejected inputs are the normal case: their failure lines go nowhere and carry no backtrace.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Static because the resolver stays registered after this function returns.
    static NoRows noRows;
    setDataReferenceResolver(&noRows);
    // Inputs over 1 MiB are passed over, which also keeps the casts of size to int32_t exact.
    if (size > (1u << 20)) {
        return 0;
    }

    ByteStream in(data, static_cast<int32_t>(size));
    std::vector<Item> items;
    // The step limit is needed because a backward skip can return to bytes already read, so
    // reaching the end is not certain.
    for (int step = 0; step < 4096 && !in.isAtEnd(); ++step) {
        const uint8_t selector = in.readUnsignedByte();
        Item item;
        const bool isValue = readItem(in, static_cast<Kind>(selector % kKindCount), selector >> 5, item);
        // Tested before the item is stored, so a half-read value is dropped while those before it
        // are still written and compared.
        if (in.hasFailed()) {
            break;
        }
        if (isValue) {
            items.push_back(std::move(item));
        }
        // Checked after skips as well as reads, as either can move the position.
        if (in.getPosition() > static_cast<int32_t>(size) || in.getRemainingBytes() < 0) {
            std::abort();
        }
    }

    ByteStream out;
    ChecksumSink sink;
    for (const Item& item : items) {
        writeItem(out, item);
        writeItem(sink, item);
    }
    if (out.getChecksum() != sink.getChecksum()) {
        std::abort();
    }

    ByteStream again(out.getData(), out.getLength());
    for (const Item& expected : items) {
        Item actual;
        readItem(again, expected.kind, 1, actual); // the widest limits: everything written fits them
        if (!sameItem(expected, actual)) {
            std::abort();
        }
    }
    // Matching values are not enough: leftover bytes would mean a writer put out more than its
    // reader takes.
    if (again.hasFailed() || !again.isAtEnd()) {
        std::abort();
    }
    return 0;
}
