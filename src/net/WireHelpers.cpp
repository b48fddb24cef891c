/*
 * Writes and reads field shapes shared by message bodies: blocks, text lists, optional values and
 * compressed text. Each reader consumes fields in the order its writer put them, so the two must
 * change together. For blocks and lists absent and empty stay distinct, as -1 against 0.
 */
#include "net/WireHelpers.h"

#include <cstring>

namespace ql::wire {

void ByteBlock::assign(const void* data, int32_t n) {
    // data must not point into this block's own bytes, which reset() frees first. Null data or a
    // negative n leaves the block absent; an n of 0 leaves it present and empty.
    reset();
    if (data == nullptr || n < 0) {
        return;
    }
    bytes.reset(new char[n > 0 ? static_cast<size_t>(n) : 1]);
    if (n > 0) {
        std::memcpy(bytes.get(), data, static_cast<size_t>(n));
    }
    length = n;
}

void writeBlock(ByteStream& stream, const ByteBlock& block) {
    stream.writeBytes(block.present() ? block.bytes.get() : nullptr, block.present() ? block.length : -1);
}

void readBlock(ByteStream& stream, ByteBlock& block, int32_t maxLength) {
    block.reset();
    const int32_t n = stream.readBytesLength();
    if (stream.hasFailed() || n == -1) {
        return;
    }
    if (n == 0) {
        // assign() needs a non-null pointer to make the block present, so that a written 0 does
        // not come back as absent.
        block.assign("", 0);
        return;
    }
    block.bytes = stream.readBytes(n, maxLength);
    block.length = block.bytes != nullptr ? n : -1;
}

void failStream(ByteStream& stream) {
    if (!stream.hasFailed()) {
        stream.skip(-stream.getPosition() - 1); // a seek before the start: the sticky failure
    }
}

int32_t checkedCount(ByteStream& stream, int32_t count, int32_t minBytes) {
    // A negative count gives 0 without failing the stream, so callers must test for it, as
    // readTextList() does.
    if (stream.hasFailed() || count < 0) {
        return 0;
    }
    // Widened to 64 bits because 1,000,000,000 elements of 4 bytes would overflow 32.
    if (static_cast<int64_t>(count) * minBytes > stream.getRemainingBytes()) {
        failStream(stream);
        return 0;
    }
    return count;
}

void writeTextList(ByteStream& stream, const std::vector<TextPtr>* list) {
    if (list == nullptr) {
        stream.writeInt(-1);
        return;
    }
    stream.writeInt(static_cast<int32_t>(list->size()));
    for (const TextPtr& text : *list) {
        stream.writeStringReference(text.get());
    }
}

TextList readTextList(ByteStream& stream) {
    const int32_t count = stream.readInt();
    if (stream.hasFailed() || count == -1) {
        return nullptr;
    }
    // Each text takes at least its 4-byte length.
    const int32_t n = checkedCount(stream, count, 4);
    if (stream.hasFailed() || count < 0) {
        if (count < 0) {
            failStream(stream);
        }
        return nullptr;
    }
    auto list = std::make_unique<std::vector<TextPtr>>();
    list->reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n && !stream.hasFailed(); ++i) {
        list->push_back(stream.readStringPointer(kMaxStringLength));
    }
    // A list that fails midway is dropped whole.
    return stream.hasFailed() ? nullptr : std::move(list);
}

void writeOptionalText(ByteStream& stream, const String* text) {
    stream.writeBoolean(text != nullptr);
    if (text != nullptr) {
        stream.writeStringReference(text);
    }
}

TextPtr readOptionalText(ByteStream& stream) {
    return stream.readBoolean() ? stream.readStringPointer(kMaxStringLength) : nullptr;
}

void writeOptionalLongId(ByteStream& stream, const LongId* id) {
    stream.writeBoolean(id != nullptr);
    if (id != nullptr) {
        stream.writeLongId(*id);
    }
}

std::unique_ptr<LongId> readOptionalLongId(ByteStream& stream) {
    return stream.readBoolean() ? stream.readLongIdBoxed() : nullptr;
}

void writeCompressed(ByteStream& stream, const CompressedString* text) {
    // An object without a block is written like null, so readCompressed() gives null for both.
    if (text == nullptr || !text->hasBlock()) {
        stream.writeBytes(nullptr, -1);
        return;
    }
    stream.writeBytes(text->getData(), text->getLength());
}

std::unique_ptr<CompressedString> readCompressed(ByteStream& stream) {
    ByteBlock block;
    readBlock(stream, block, CompressedString::kMaxBlockLength);
    if (!block.present()) {
        return nullptr;
    }
    auto text = std::make_unique<CompressedString>();
    const int32_t n = block.length;
    // Ownership of the bytes moves to text.
    text->adoptBlock(std::move(block.bytes), n);
    return text;
}

} // namespace ql::wire
