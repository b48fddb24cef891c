/*
 * Reads big-endian values from a ByteStream that is filled completely at construction, from a file
 * or from memory. The multi-byte short reads are assembled here from single signed bytes, while
 * integers come straight from the stream. Every read advances the same stream, so calls have to
 * follow the order of the data, and a file-based reader should be asked for ready() first.
 */
#include "assets/DataInputReader.h"

#include <bit>
#include <cstring>

#include "stream/OpenStream.h"

namespace ql {

namespace {

// Files larger than a ByteStream can address are not read.
constexpr uint64_t kMaxInputBytes = 0x7FFFFFFEu;

} // namespace

// Each early return leaves ready_ false and the stream as an empty one, so the object can still be
// called after a failure.
DataInputReader::DataInputReader(const char* path) : stream_(std::make_unique<ByteStream>()) {
    StreamPtr file = openStream(path ? path : "", 0);
    if (!Stream::isOpen(file)) {
        return;
    }
    const uint64_t size = file->size();
    if (size > kMaxInputBytes) {
        return;
    }
    std::unique_ptr<char[]> bytes(new (std::nothrow) char[static_cast<size_t>(size) + 1]);
    if (!bytes) {
        return;
    }
    // A short read is refused as a whole; a partial file never reaches the stream.
    if (file->readItems(bytes.get(), 1, size) != size) {
        return;
    }
    stream_->setBuffer(std::move(bytes), static_cast<int32_t>(size));
    ready_ = true;
}

DataInputReader::DataInputReader(const void* data, int32_t length)
    : stream_(std::make_unique<ByteStream>(data, length < 0 ? 0 : length)), ready_(true) {}

DataInputReader::~DataInputReader() = default;

void DataInputReader::readFully(uint8_t* buffer, int32_t offset, int32_t count) {
    if (!buffer || offset < 0) {
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        buffer[offset + i] = static_cast<uint8_t>(stream_->readByte());
    }
}

bool DataInputReader::readBoolean() { return stream_->readBoolean(); }

int32_t DataInputReader::readByte() { return stream_->readByte(); }

int32_t DataInputReader::readUnsignedByte() {
    int32_t v = stream_->readByte();
    // readByte is signed: the byte 0xFF arrives as -1 and becomes 255.
    return v < 0 ? v + 256 : v;
}

int32_t DataInputReader::readShort() {
    int32_t first = stream_->readByte();
    int32_t second = stream_->readByte();
    // Only the low byte is masked, so the sign of the first survives: FF FE gives -256 | 254 = -2.
    // The shift is done unsigned to keep a negative value well defined.
    return static_cast<int32_t>(static_cast<uint32_t>(first) << 8) | (second & 0xFF);
}

int32_t DataInputReader::readUnsignedShort() {
    int32_t first = stream_->readByte();
    int32_t second = stream_->readByte();
    return ((first & 0xFF) << 8) | (second & 0xFF);
}

int32_t DataInputReader::readInt() { return stream_->readInt(); }

int32_t DataInputReader::readUnsignedInt() { return stream_->readInt(); }

// Reinterprets the bits without converting the number: 0x3F800000 becomes 1.0.
float DataInputReader::readFloat() { return std::bit_cast<float>(stream_->readInt()); }

String DataInputReader::readUTF() { return readString(readUnsignedShort()); }

String DataInputReader::readString(int32_t length) {
    // Refused before anything is consumed, so the stream position does not move.
    if (length < 0 || length > kMaxStringLength) {
        return String();
    }
    std::unique_ptr<char[]> block = stream_->readBytes(length, kMaxStringLength);
    if (!block) {
        return String();
    }
    return String(block.get(), length);
}

int32_t DataInputReader::readUTFInto(char* buffer, int32_t bufferSize) {
    const int32_t length = readUnsignedShort();
    if (length == 0) {
        return 0;
    }
    // The text is taken from the stream before the fit is tested, so the next read starts after it
    // even when nothing is copied.
    String text = readString(length);
    const int32_t characters = text.countCharacters();
    // Characters and bytes are compared separately because a character may take several bytes.
    // With >=, room for the terminator is kept: 4 bytes of text need a bufferSize of at least 5.
    if (!buffer || characters >= bufferSize || text.length() >= bufferSize) {
        return 0;
    }
    std::memcpy(buffer, text.c_str(), static_cast<size_t>(text.length()));
    buffer[text.length()] = '\0';
    return characters;
}

} // namespace ql
