// Encoding and decoding of message-shaped mixes (varints, fixed ints, strings, booleans) through ByteStream,
// the checksum-only ChecksumSink, and, as the reference in the same run, protobuf's CodedOutputStream /
// CodedInputStream doing the same varint, fixed-int and string work over a flat buffer.
//
// What the reference leaves out: every ByteStream write also folds its value into the running checksum
// (one rotate and two adds per field, a boolean's constant, the UTF-16 length of each text), and
// BM_ProtobufEncode computes no checksum. BM_ProtobufEncodeChecksummed is the same encode with that fold
// beside it, the like-for-like reference; BM_ChecksumSinkFold is the fold alone. (The other differences are
// the formats': protobuf writes four bytes for four flags where we pack them into one, and one-byte
// text lengths where we write four.)
//
// Run: build/release/bench/core_bench --benchmark_filter=ByteStream

#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "core/ByteStream.h"

#ifdef QL_HAVE_PROTOBUF
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#endif

namespace {

using ql::ByteStream;
using ql::ChecksumSink;
using ql::String;

// One message: six varints (ids, counts, one negative delta), two fixed ints, four flags and two texts.
struct Message {
    int32_t varints[6];
    int32_t fixed[2];
    bool flags[4];
    String name;
    String text;
    std::string nameStd;
    std::string textStd;
};

constexpr int kMessagesPerBatch = 1000;
// A stream per batch, as a stream per message in the program; the buffer holds the whole batch (below the
// allocator's mapping threshold, so that it is reused from one iteration to the next).
constexpr int32_t kBatchCapacity = 100 * 1024;

const std::vector<Message>& batch() {
    static const std::vector<Message> messages = [] {
        std::vector<Message> out(kMessagesPerBatch);
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        };
        for (int i = 0; i < kMessagesPerBatch; ++i) {
            Message& m = out[static_cast<size_t>(i)];
            m.varints[0] = static_cast<int32_t>(next() % 60);          // a type or a small count
            m.varints[1] = static_cast<int32_t>(next() % 8000);        // an index
            m.varints[2] = static_cast<int32_t>(next() % 1'000'000);   // a row id
            m.varints[3] = -static_cast<int32_t>(next() % 500);        // a signed delta
            m.varints[4] = static_cast<int32_t>(next() % 100'000'000); // a large amount
            m.varints[5] = static_cast<int32_t>(next() % 2);
            m.fixed[0] = static_cast<int32_t>(next());
            m.fixed[1] = static_cast<int32_t>(next());
            for (bool& flag : m.flags) {
                flag = (next() & 1) != 0;
            }
            m.nameStd = "Player_" + std::to_string(next() % 100000);
            m.textStd = "A chat line of moderate length #" + std::to_string(i) + " with some words";
            m.name = String(m.nameStd.c_str());
            m.text = String(m.textStd.c_str());
        }
        return out;
    }();
    return messages;
}

// Written once against the sink interface, as engine encoders are; the template lets the concrete type
// (devirtualised, inlined writes) or the base interface (virtual calls) be measured.
template <class Sink>
void encodeFields(Sink& out, const Message& m) {
    for (int32_t v : m.varints) {
        out.writeVarInt(v);
    }
    out.writeInt(m.fixed[0]);
    out.writeInt(m.fixed[1]);
    for (bool flag : m.flags) {
        out.writeBoolean(flag);
    }
    out.writeString(m.name);
    out.writeString(m.text);
}

// The fixed-width fields of a message at their widest: six varints, two ints, four flags.
constexpr int32_t kMessageFixedBytes = 6 * 5 + 2 * 4 + 4;

// Into a ByteStream through a record writer, as the program's hot encoders write; into anything else
// through its own writes.
template <class Sink>
void encodeMessage(Sink& out, const Message& m) {
    if constexpr (std::is_same_v<Sink, ByteStream>) {
        out.writeRecord(kMessageFixedBytes, [&m](auto& record) { encodeFields(record, m); });
    } else {
        encodeFields(out, m);
    }
}

[[gnu::noinline]] void encodeThroughInterface(ChecksumSink& out, const Message& m) {
    encodeMessage<ChecksumSink>(out, m);
}

int64_t decodeMessage(ByteStream& in) {
    int64_t sum = 0;
    for (int i = 0; i < 6; ++i) {
        sum += in.readVarInt();
    }
    sum += in.readInt();
    sum += in.readInt();
    for (int i = 0; i < 4; ++i) {
        sum += in.readBoolean();
    }
    sum += in.readString(ql::kMaxStringLength).length();
    sum += in.readString(ql::kMaxStringLength).length();
    return sum;
}

int32_t encodedBatchSize() {
    ByteStream stream(1 << 16);
    for (const Message& m : batch()) {
        encodeMessage(stream, m);
    }
    return stream.getLength();
}

uint32_t batchChecksum() {
    static const uint32_t checksum = [] {
        ByteStream stream(1 << 16);
        for (const Message& m : batch()) {
            encodeMessage(stream, m);
        }
        return stream.getChecksum();
    }();
    return checksum;
}

void BM_ByteStreamEncode(benchmark::State& state) {
    const auto& messages = batch();
    for (auto _ : state) {
        ByteStream stream(kBatchCapacity);
        for (const Message& m : messages) {
            encodeMessage(stream, m);
        }
        benchmark::DoNotOptimize(stream.getData());
        benchmark::DoNotOptimize(stream.getChecksum());
    }
    state.SetBytesProcessed(state.iterations() * encodedBatchSize());
    state.SetItemsProcessed(state.iterations() * kMessagesPerBatch);
}
BENCHMARK(BM_ByteStreamEncode);

// The same message through the stream's own writes, one call per field.
void BM_ByteStreamEncodePerCall(benchmark::State& state) {
    const auto& messages = batch();
    for (auto _ : state) {
        ByteStream stream(kBatchCapacity);
        for (const Message& m : messages) {
            encodeFields(stream, m);
        }
        benchmark::DoNotOptimize(stream.getData());
        benchmark::DoNotOptimize(stream.getChecksum());
    }
    state.SetBytesProcessed(state.iterations() * encodedBatchSize());
    state.SetItemsProcessed(state.iterations() * kMessagesPerBatch);
}
BENCHMARK(BM_ByteStreamEncodePerCall);

void BM_ByteStreamEncodeThroughSinkInterface(benchmark::State& state) {
    const auto& messages = batch();
    for (auto _ : state) {
        ByteStream stream(kBatchCapacity);
        for (const Message& m : messages) {
            encodeThroughInterface(stream, m);
        }
        benchmark::DoNotOptimize(stream.getData());
    }
    state.SetBytesProcessed(state.iterations() * encodedBatchSize());
    state.SetItemsProcessed(state.iterations() * kMessagesPerBatch);
}
BENCHMARK(BM_ByteStreamEncodeThroughSinkInterface);

void BM_ChecksumSinkFold(benchmark::State& state) {
    const auto& messages = batch();
    for (auto _ : state) {
        ChecksumSink sink;
        for (const Message& m : messages) {
            encodeMessage(sink, m);
        }
        benchmark::DoNotOptimize(sink.getChecksum());
    }
    state.SetItemsProcessed(state.iterations() * kMessagesPerBatch);
}
BENCHMARK(BM_ChecksumSinkFold);

void BM_ChecksumSinkFoldThroughInterface(benchmark::State& state) {
    const auto& messages = batch();
    for (auto _ : state) {
        ChecksumSink sink;
        for (const Message& m : messages) {
            encodeThroughInterface(sink, m);
        }
        benchmark::DoNotOptimize(sink.getChecksum());
    }
    state.SetItemsProcessed(state.iterations() * kMessagesPerBatch);
}
BENCHMARK(BM_ChecksumSinkFoldThroughInterface);

void BM_ByteStreamDecode(benchmark::State& state) {
    ByteStream encoded(1 << 16);
    for (const Message& m : batch()) {
        encodeMessage(encoded, m);
    }
    ByteStream stream(encoded.getData(), encoded.getLength());
    for (auto _ : state) {
        stream.resetRead();
        int64_t sum = 0;
        for (int i = 0; i < kMessagesPerBatch; ++i) {
            sum += decodeMessage(stream);
        }
        benchmark::DoNotOptimize(sum);
        if (stream.hasFailed()) {
            state.SkipWithError("decode failed");
        }
    }
    state.SetBytesProcessed(state.iterations() * encoded.getLength());
    state.SetItemsProcessed(state.iterations() * kMessagesPerBatch);
}
BENCHMARK(BM_ByteStreamDecode);

#ifdef QL_HAVE_PROTOBUF

using google::protobuf::io::ArrayInputStream;
using google::protobuf::io::ArrayOutputStream;
using google::protobuf::io::CodedInputStream;
using google::protobuf::io::CodedOutputStream;

uint32_t zigZag(int32_t v) { return (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31); }
int32_t unZigZag(uint32_t v) { return static_cast<int32_t>((v >> 1) ^ (0u - (v & 1))); }

// The same fields as protobuf writes them: sint32 varints, fixed32, bools as varints, length-delimited strings.
void encodeMessageProto(CodedOutputStream& out, const Message& m) {
    for (int32_t v : m.varints) {
        out.WriteVarint32(zigZag(v));
    }
    out.WriteLittleEndian32(static_cast<uint32_t>(m.fixed[0]));
    out.WriteLittleEndian32(static_cast<uint32_t>(m.fixed[1]));
    for (bool flag : m.flags) {
        out.WriteVarint32(flag ? 1 : 0);
    }
    out.WriteVarint32(static_cast<uint32_t>(m.nameStd.size()));
    out.WriteString(m.nameStd);
    out.WriteVarint32(static_cast<uint32_t>(m.textStd.size()));
    out.WriteString(m.textStd);
}

int64_t decodeMessageProto(CodedInputStream& in) {
    int64_t sum = 0;
    uint32_t v = 0;
    for (int i = 0; i < 6; ++i) {
        in.ReadVarint32(&v);
        sum += unZigZag(v);
    }
    for (int i = 0; i < 2; ++i) {
        in.ReadLittleEndian32(&v);
        sum += static_cast<int32_t>(v);
    }
    for (int i = 0; i < 4; ++i) {
        in.ReadVarint32(&v);
        sum += v;
    }
    for (int i = 0; i < 2; ++i) {
        std::string text;
        in.ReadVarint32(&v);
        in.ReadString(&text, static_cast<int>(v));
        sum += static_cast<int64_t>(text.size());
    }
    return sum;
}

std::vector<uint8_t> encodedProtoBatch() {
    std::vector<uint8_t> buffer(1 << 17);
    int64_t used = 0;
    {
        ArrayOutputStream array(buffer.data(), static_cast<int>(buffer.size()));
        CodedOutputStream out(&array);
        for (const Message& m : batch()) {
            encodeMessageProto(out, m);
        }
        out.Trim();
        used = out.ByteCount();
    }
    buffer.resize(static_cast<size_t>(used));
    return buffer;
}

// The running checksum every ByteStream write folds in (ChecksumSink.h), computed beside protobuf's writes
// so that the reference does the same work as ours: one fold per field, of the same value with the same
// constant, and the UTF-16 length of each text (a word-at-a-time ASCII check, the full count otherwise).
struct ReferenceChecksum {
    uint32_t running = 0;
    void fold(uint32_t contribution, uint32_t constant) { running = std::rotl(running, 1) + contribution + constant; }
    static uint32_t utf16Length(const std::string& text) {
        uint64_t highBits = 0;
        size_t i = 0;
        for (; i + 8 <= text.size(); i += 8) {
            uint64_t word;
            std::memcpy(&word, text.data() + i, 8);
            highBits |= word;
        }
        for (; i < text.size(); ++i) {
            highBits |= static_cast<unsigned char>(text[i]);
        }
        if ((highBits & 0x8080808080808080u) == 0) {
            return static_cast<uint32_t>(text.size());
        }
        return static_cast<uint32_t>(String(text.c_str()).utf16Length());
    }
};

void encodeMessageProtoChecksummed(CodedOutputStream& out, ReferenceChecksum& sum, const Message& m) {
    namespace mix = ql::checksum_mix;
    for (int32_t v : m.varints) {
        sum.fold(static_cast<uint32_t>(v), mix::kVarInt);
    }
    sum.fold(static_cast<uint32_t>(m.fixed[0]), mix::kInt);
    sum.fold(static_cast<uint32_t>(m.fixed[1]), mix::kInt);
    for (bool flag : m.flags) {
        sum.fold(0, flag ? mix::kBooleanTrue : mix::kBooleanFalse);
    }
    sum.fold(ReferenceChecksum::utf16Length(m.nameStd), mix::kString);
    sum.fold(ReferenceChecksum::utf16Length(m.textStd), mix::kString);
    encodeMessageProto(out, m);
}

// Protobuf's writes of the batch; `kChecksummed`: with the checksum ByteStream folds beside them.
template <bool kChecksummed>
void protobufEncode(benchmark::State& state) {
    const auto& messages = batch();
    std::vector<uint8_t> buffer(kBatchCapacity);
    int64_t used = 0;
    for (auto _ : state) {
        ArrayOutputStream array(buffer.data(), static_cast<int>(buffer.size()));
        CodedOutputStream out(&array);
        ReferenceChecksum sum;
        for (const Message& m : messages) {
            if constexpr (kChecksummed) {
                encodeMessageProtoChecksummed(out, sum, m);
            } else {
                encodeMessageProto(out, m);
            }
        }
        out.Trim();
        used = out.ByteCount();
        benchmark::DoNotOptimize(buffer.data());
        if constexpr (kChecksummed) {
            benchmark::DoNotOptimize(sum.running);
            if (sum.running != batchChecksum()) {
                state.SkipWithError("the reference's checksum differs from the stream's");
            }
        }
    }
    state.SetBytesProcessed(state.iterations() * used);
    state.SetItemsProcessed(state.iterations() * kMessagesPerBatch);
}

void BM_ProtobufEncode(benchmark::State& state) { protobufEncode<false>(state); }
BENCHMARK(BM_ProtobufEncode);

// The reference doing our work: protobuf's writes and, beside them, the checksum ByteStream folds (which
// BM_ProtobufEncode leaves out).
void BM_ProtobufEncodeChecksummed(benchmark::State& state) { protobufEncode<true>(state); }
BENCHMARK(BM_ProtobufEncodeChecksummed);

void BM_ProtobufDecode(benchmark::State& state) {
    const std::vector<uint8_t> encoded = encodedProtoBatch();
    for (auto _ : state) {
        CodedInputStream in(encoded.data(), static_cast<int>(encoded.size()));
        int64_t sum = 0;
        for (int i = 0; i < kMessagesPerBatch; ++i) {
            sum += decodeMessageProto(in);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(encoded.size()));
    state.SetItemsProcessed(state.iterations() * kMessagesPerBatch);
}
BENCHMARK(BM_ProtobufDecode);

#endif // QL_HAVE_PROTOBUF

} // namespace
