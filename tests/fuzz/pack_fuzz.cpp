// The pack reader over arbitrary bytes, read both ways (deciphered into copies and in place): no crash, no
// read or write outside the pack's bytes, every entry stream bounded by its size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "stream/MemoryStream.h"
#include "stream/PackReader.h"

namespace {

// A stream over writable bytes that reports the mode packs are mounted with, so that entries are
// deciphered in place.
class WritableStream final : public ql::Stream {
public:
    WritableStream(ql::MappedBuffer buffer, unsigned mode) : Stream("fuzz.qlp", mode), buffer_(std::move(buffer)) {}
    uint64_t position() const override { return 0; }
    uint64_t size() const override { return buffer_.length(); }
    bool isOpen() const override { return buffer_.data() != nullptr; }
    bool atEnd() const override { return true; }
    uint64_t seek(uint64_t) override { return 0; }
    uint64_t read(void*, uint64_t) override { return 0; }
    bool isInMemory() const override { return true; }
    const ql::MappedBuffer& contents() override { return buffer_; }

private:
    ql::MappedBuffer buffer_;
};

const std::shared_ptr<ql::DigestRecordStore>& fuzzKeys() {
    static const std::shared_ptr<ql::DigestRecordStore> keys = [] {
        auto store = std::make_shared<ql::DigestRecordStore>();
        ql::DigestRecordStore::Record record{};
        for (size_t i = 0; i < record.size(); ++i) {
            record[i] = static_cast<uint8_t>(5 + i); // the key of the seed packs
        }
        store->insert(record.data());
        return store;
    }();
    return keys;
}

void readEntries(ql::PackReader& reader, unsigned mode) {
    std::vector<uint8_t> buffer(4096);
    for (const ql::PackEntry& entry : reader.entries()) {
        std::unique_ptr<ql::Stream> stream(reader.openEntry(entry.name.c_str(), mode));
        if (!stream || !stream->isOpen()) {
            continue;
        }
        if (stream->size() <= buffer.size()) {
            // Whole reads take the direct path for compressed entries.
            if (stream->read(buffer.data(), buffer.size()) > stream->size()) {
                std::abort();
            }
        }
        stream->seek(stream->size() / 2);
        while (stream->read(buffer.data(), 100) > 0) {
        }
        const ql::MappedBuffer& contents = stream->contents();
        if (stream->isOpen() && contents.length() != stream->size()) {
            std::abort();
        }
    }
}

} // namespace

// Rejected inputs are the normal case: their failure lines go nowhere and carry no backtrace.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    {
        std::unique_ptr<ql::Stream> stream = std::make_unique<ql::MemoryStream>(ql::copyToMappedBuffer(data, size));
        if (auto reader = ql::PackReader::create(*stream, fuzzKeys())) {
            readEntries(*reader, 0);
        }
    }
    {
        ql::MappedBuffer writable = ql::copyToMappedBuffer(data, size);
        WritableStream stream(writable, ql::StreamMode::kWritableMapping);
        if (auto reader = ql::PackReader::create(stream, fuzzKeys())) {
            readEntries(*reader, 0);
            readEntries(*reader, 0); // the second time the entries are plain already
        }
    }
    return 0;
}
