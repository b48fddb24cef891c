#include "core/ByteStreamCopy.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/String.h"

namespace ql {
namespace {

// A record of a base and a derived kind, each writing its own fields; the derived kind also writes a list.
struct CopyTestRecord {
    virtual ~CopyTestRecord() = default;
    virtual void encode(ChecksumSink& stream) const {
        stream.writeInt(number);
        stream.writeString(name);
    }
    virtual void decode(ByteStream& stream) {
        number = stream.readInt();
        name = stream.readString(64);
    }
    int32_t number = 0;
    String name;
};

struct CopyTestListRecord : CopyTestRecord {
    void encode(ChecksumSink& stream) const override {
        CopyTestRecord::encode(stream);
        stream.writeInt(static_cast<int32_t>(values.size()));
        for (int32_t value : values) {
            stream.writeInt(value);
        }
    }
    void decode(ByteStream& stream) override {
        CopyTestRecord::decode(stream);
        const int32_t count = stream.readInt();
        for (int32_t i = 0; i < count && !stream.hasFailed(); ++i) {
            values.push_back(stream.readInt());
        }
    }
    std::vector<int32_t> values;
};

TEST(ByteStreamCopy, CopiesFieldsIntoTheRecordTheCallerChose) {
    CopyTestListRecord source;
    source.number = -7;
    source.name = "seven";
    source.values = {1, 2, 3000000};

    std::unique_ptr<CopyTestRecord> copy =
        copyViaByteStream<CopyTestRecord>(source, std::make_unique<CopyTestListRecord>());
    auto* list = dynamic_cast<CopyTestListRecord*>(copy.get());
    ASSERT_NE(list, nullptr);
    EXPECT_NE(list, &source);
    EXPECT_EQ(list->number, -7);
    EXPECT_EQ(list->name, String("seven"));
    EXPECT_EQ(list->values, source.values);

    // Without a record given, one of the source's static class; large payloads grow the stream from empty.
    CopyTestRecord plain;
    plain.number = 12;
    plain.name = String(std::string(60, 'x').c_str());
    std::unique_ptr<CopyTestRecord> plainCopy = copyViaByteStream(plain);
    EXPECT_EQ(plainCopy->number, 12);
    EXPECT_EQ(plainCopy->name, plain.name);
}

TEST(ByteStreamCopy, UsesTheGivenReader) {
    CopyTestRecord source;
    source.number = 5;
    source.name = "five";
    int calls = 0;
    std::unique_ptr<CopyTestRecord> copy =
        copyViaByteStream(source, std::make_unique<CopyTestRecord>(), [&calls](CopyTestRecord& made, ByteStream& stream) {
            ++calls;
            made.number = stream.readInt() * 10; // the reader decides what the bytes become
        });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(copy->number, 50);
    EXPECT_TRUE(copy->name.isEmpty());
}

} // namespace
} // namespace ql
