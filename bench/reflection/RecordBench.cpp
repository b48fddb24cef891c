// Encoding and decoding a typical described record (mixed scalars, strings and a list of 100 sub-records)
// through the record visitors, in each byte form and in JSON, against hand-written code for the same record
// in the same run: ByteStream calls field by field for the byte forms, JsonObject building and lookups for
// JSON.
//
//   cmake --build build/release --target record_bench && build/release/bench/record_bench
//
// Compare the time of each Visitor row with the Reference row of its form (the byte forms aim at 2x at
// most). The references write and read exactly the bytes of their form (checked before measuring). Visitor
// rows use the stream visitors' own record path (writeFields / readFields), which the record codecs use;
// VisitorWalk rows go through the generic walk (FieldWalker) for comparison.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/ByteStream.h"
#include "core/String.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "reflection/CompactStreamReader.h"
#include "reflection/CompactStreamWriter.h"
#include "reflection/FieldWalker.h"
#include "reflection/JsonRecordReader.h"
#include "reflection/JsonRecordWriter.h"
#include "reflection/MarkedStreamReader.h"
#include "reflection/MarkedStreamWriter.h"
#include "reflection/StreamRecordReader.h"
#include "reflection/StreamRecordWriter.h"
#include "reflection/TypeDescriptor.h"

namespace {

using namespace ql;

// A field added or moved here must also be carried into the ByHand functions, because
// checkSameBytes aborts the program when the visitor's bytes differ from the hand-written ones.
struct BenchItem {
    int32_t id = 0;
    int32_t count = 0;
    float weight = 0.0f;
    String name;
    bool active = false;

    static const TypeDescriptor* getTypeDescriptor() { return describeType<BenchItem>("Bench.Item"); }
    static void describeFields(FieldListBuilder<BenchItem>& fields) {
        fields.add("id", &BenchItem::id)
            .add("count", &BenchItem::count)
            .add("weight", &BenchItem::weight)
            .add("name", &BenchItem::name)
            .add("active", &BenchItem::active);
    }
};

struct BenchRecord {
    int32_t level = 0;
    int64_t score = 0;
    float speed = 0.0f;
    bool active = false;
    String name;
    String title;
    int32_t gold = 0;
    int32_t gems = 0;
    std::vector<BenchItem> items;

    static const TypeDescriptor* getTypeDescriptor() { return describeType<BenchRecord>("Bench.Record"); }
    // The hand-written byte functions go through the fields in this same order, with the item list
    // last.
    static void describeFields(FieldListBuilder<BenchRecord>& fields) {
        fields.add("level", &BenchRecord::level)
            .add("score", &BenchRecord::score)
            .add("speed", &BenchRecord::speed)
            .add("active", &BenchRecord::active)
            .add("name", &BenchRecord::name)
            .add("title", &BenchRecord::title)
            .add("gold", &BenchRecord::gold)
            .add("gems", &BenchRecord::gems)
            .add("items", &BenchRecord::items);
    }
};

// Builds the same record on each call, so encoders and decoders in separate benchmarks work on
// equal data.
BenchRecord makeRecord() {
    BenchRecord record;
    record.level = 87;
    record.score = 123'456'789'012LL;
    record.speed = 1.75f;
    record.active = true;
    record.name = "Commander Aurora";
    record.title = "Keeper of the northern gate";
    record.gold = 250'000;
    record.gems = 1'400;
    for (int i = 0; i < 100; ++i) {
        BenchItem item;
        item.id = 4'000'000 + i * 37;
        // Every seventh item has count 0 (15 of the 100), so the compact and marked forms also
        // take their path for absent values. Item 0 has weight 0 as well.
        item.count = i % 7 == 0 ? 0 : i * 3;
        // Steps of one half are exact in a float, so the values carry no rounding.
        item.weight = static_cast<float>(i) * 0.5f;
        item.name = String("item ") + i;
        item.active = i % 3 == 0;
        record.items.push_back(item);
    }
    return record;
}

// --- the references: the same record written and read field by field, in the same bytes ---

// The plain form: every value, booleans packed.
void writeByHand(const BenchRecord& record, ByteStream& stream) {
    stream.writeVarInt(record.level);
    stream.writeVarLong(record.score);
    stream.writeFloat(record.speed);
    stream.writeBoolean(record.active);
    stream.writeString(record.name);
    stream.writeString(record.title);
    stream.writeVarInt(record.gold);
    stream.writeVarInt(record.gems);
    // The count goes before the items because the reader sizes its vector from it.
    stream.writeVarInt(static_cast<int32_t>(record.items.size()));
    for (const BenchItem& item : record.items) {
        stream.writeVarInt(item.id);
        stream.writeVarInt(item.count);
        stream.writeFloat(item.weight);
        stream.writeString(item.name);
        stream.writeBoolean(item.active);
    }
}

// Reads in exactly the order of writeByHand; the bytes carry no field names or tags, so one read
// out of place shifts everything after it.
bool readByHand(BenchRecord& record, ByteStream& stream) {
    record.level = stream.readVarInt();
    record.score = stream.readVarLong();
    record.speed = stream.readFloat();
    record.active = stream.readBoolean();
    record.name = stream.readString(kMaxStringLength);
    record.title = stream.readString(kMaxStringLength);
    record.gold = stream.readVarInt();
    record.gems = stream.readVarInt();
    const int32_t count = stream.readVarInt();
    // Each item takes at least one byte, so a count above the remaining bytes cannot be genuine.
    // Checking before the resize keeps a damaged count from causing a huge allocation.
    if (count < 0 || count > stream.getRemainingBytes()) {
        return false;
    }
    // When the record is reused, resize keeps the items already there, and the loop below
    // overwrites each of their fields.
    record.items.resize(static_cast<size_t>(count));
    for (BenchItem& item : record.items) {
        item.id = stream.readVarInt();
        item.count = stream.readVarInt();
        item.weight = stream.readFloat();
        item.name = stream.readString(kMaxStringLength);
        item.active = stream.readBoolean();
    }
    // Single reads are not checked; the stream's failure state is asked once, after the last
    // field. On false the record may be partly filled.
    return !stream.hasFailed();
}

// The compact form: a presence bit (separate bit state) before each value that differs from 0.
void writeByHandCompact(const BenchRecord& record, ByteStream& stream) {
    // A zero costs only its presence bit. The value must follow its own bit directly, because the
    // reader decides from that bit whether to read anything.
    const auto intField = [&](int32_t value) {
        stream.writeBooleanSeparate(value != 0);
        if (value != 0) {
            stream.writeVarInt(value);
        }
    };
    const auto floatField = [&](float value) {
        // Negative zero compares equal to 0.0f, so it is written as absent and comes back as
        // positive zero. A NaN differs from 0 and is written in full.
        stream.writeBooleanSeparate(value != 0.0f);
        if (value != 0.0f) {
            stream.writeFloat(value);
        }
    };
    const auto stringField = [&](const String& value) {
        stream.writeBooleanSeparate(!value.isEmpty());
        if (!value.isEmpty()) {
            stream.writeString(value);
        }
    };
    intField(record.level);
    stream.writeBooleanSeparate(record.score != 0);
    if (record.score != 0) {
        stream.writeVarLong(record.score);
    }
    floatField(record.speed);
    // A boolean is its own presence bit: the single bit is the value, and nothing follows it.
    stream.writeBooleanSeparate(record.active);
    stringField(record.name);
    stringField(record.title);
    intField(record.gold);
    intField(record.gems);
    // The item count has no presence bit, so an empty list still writes a 0.
    stream.writeVarInt(static_cast<int32_t>(record.items.size()));
    for (const BenchItem& item : record.items) {
        intField(item.id);
        intField(item.count);
        floatField(item.weight);
        stringField(item.name);
        stream.writeBooleanSeparate(item.active);
    }
}

bool readByHandCompact(BenchRecord& record, ByteStream& stream) {
    // The condition is evaluated first, so the bit is taken from the stream before the value, and
    // an absent value yields 0 without reading further.
    const auto intField = [&] { return stream.readBooleanSeparate() ? stream.readVarInt() : 0; };
    const auto floatField = [&] { return stream.readBooleanSeparate() ? stream.readFloat() : 0.0f; };
    // Works on the target in place because the record is reused: an absent string must clear what
    // the previous decode left, while an already empty one is left alone.
    const auto stringField = [&](String& value) {
        if (stream.readBooleanSeparate()) {
            value = stream.readString(kMaxStringLength);
        } else if (!value.isEmpty()) {
            value = String();
        }
    };
    record.level = intField();
    record.score = stream.readBooleanSeparate() ? stream.readVarLong() : 0;
    record.speed = floatField();
    record.active = stream.readBooleanSeparate();
    stringField(record.name);
    stringField(record.title);
    record.gold = intField();
    record.gems = intField();
    const int32_t count = stream.readVarInt();
    // An item with only default values takes five bits here, so a limit in bytes would reject
    // valid data: ten such items fit in 7 bytes. The limit is therefore counted in bits, and the
    // extra 8 allows for bits in a byte that has already been read.
    if (count < 0 || count > stream.getRemainingBytes() * 8 + 8) {
        return false;
    }
    record.items.resize(static_cast<size_t>(count));
    for (BenchItem& item : record.items) {
        item.id = intField();
        item.count = intField();
        item.weight = floatField();
        stringField(item.name);
        item.active = stream.readBooleanSeparate();
    }
    return !stream.hasFailed();
}

// The marked form: presence bits packed in the main bit state, 64-bit values as 8 bytes, markers.
void writeByHandMarked(const BenchRecord& record, ByteStream& stream) {
    // Same scheme as the compact writer, but through writeBoolean, so presence bits and the
    // booleans of the record share one bit state.
    const auto intField = [&](int32_t value) {
        stream.writeBoolean(value != 0);
        if (value != 0) {
            stream.writeVarInt(value);
        }
    };
    const auto floatField = [&](float value) {
        stream.writeBoolean(value != 0.0f);
        if (value != 0.0f) {
            stream.writeFloat(value);
        }
    };
    const auto stringField = [&](const String& value) {
        stream.writeBoolean(!value.isEmpty());
        if (!value.isEmpty()) {
            stream.writeString(value);
        }
    };
    intField(record.level);
    stream.writeBoolean(record.score != 0);
    if (record.score != 0) {
        stream.writeLong(record.score);
    }
    floatField(record.speed);
    stream.writeBoolean(record.active);
    stringField(record.name);
    stringField(record.title);
    intField(record.gold);
    intField(record.gems);
    // The list is enclosed by 104 and 105, and each item by 102 and 103. readByHandMarked expects
    // the same four values in the same places.
    stream.writeInt8(104);
    stream.writeVarInt(static_cast<int32_t>(record.items.size()));
    for (const BenchItem& item : record.items) {
        stream.writeInt8(102);
        intField(item.id);
        intField(item.count);
        floatField(item.weight);
        stringField(item.name);
        stream.writeBoolean(item.active);
        stream.writeInt8(103);
    }
    stream.writeInt8(105);
}

bool readByHandMarked(BenchRecord& record, ByteStream& stream) {
    bool ok = true;
    // After the first mismatch the && stops reading marker bytes, so later fields are read out of
    // step. That does not change the outcome, as ok stays false and the function returns false.
    const auto marker = [&](int32_t expected) { ok = ok && stream.readUnsignedByte() == expected; };
    const auto intField = [&] { return stream.readBoolean() ? stream.readVarInt() : 0; };
    const auto floatField = [&] { return stream.readBoolean() ? stream.readFloat() : 0.0f; };
    const auto stringField = [&](String& value) {
        if (stream.readBoolean()) {
            value = stream.readString(kMaxStringLength);
        } else if (!value.isEmpty()) {
            value = String();
        }
    };
    record.level = intField();
    // The score is read with readLong, to match the writeLong of the marked writer; the other two
    // forms use the variable-length call.
    record.score = stream.readBoolean() ? stream.readLong() : 0;
    record.speed = floatField();
    record.active = stream.readBoolean();
    stringField(record.name);
    stringField(record.title);
    record.gold = intField();
    record.gems = intField();
    marker(104);
    const int32_t count = stream.readVarInt();
    // Two marker bytes per item mean that a valid count cannot exceed the remaining bytes, even
    // when all fields are absent.
    if (count < 0 || count > stream.getRemainingBytes()) {
        return false;
    }
    record.items.resize(static_cast<size_t>(count));
    for (BenchItem& item : record.items) {
        marker(102);
        item.id = intField();
        item.count = intField();
        item.weight = floatField();
        stringField(item.name);
        item.active = stream.readBoolean();
        marker(103);
    }
    marker(105);
    return ok && !stream.hasFailed();
}

// Returns a raw pointer that the caller has to delete; each caller here puts it into a unique_ptr
// at once.
JsonObject* jsonByHand(const BenchRecord& record) {
    auto* object = new JsonObject();
    object->addInt("level", record.level);
    object->addInt64("score", record.score);
    object->addFloat("speed", record.speed);
    object->addBool("active", record.active);
    object->addString("name", record.name);
    object->addString("title", record.title);
    object->addInt("gold", record.gold);
    object->addInt("gems", record.gems);
    auto* items = new JsonArray(static_cast<int>(record.items.size()));
    for (const BenchItem& item : record.items) {
        JsonObject* element = items->addNewObject();
        element->addInt("id", item.id);
        element->addInt("count", item.count);
        element->addFloat("weight", item.weight);
        element->addString("name", item.name);
        element->addBool("active", item.active);
    }
    // The array is attached only after it has been filled, and is not deleted here: from this
    // point it belongs to the object.
    object->add("items", items);
    return object;
}

// Missing keys take the same defaults as a new BenchRecord, so a reused record keeps nothing from
// an earlier decode.
void readJsonByHand(BenchRecord& record, const JsonObject& object) {
    record.level = object.getInt("level", 0);
    record.score = object.getInt64("score", 0);
    record.speed = object.getFloatOr("speed", 0.0f);
    record.active = object.getBoolOr("active", false);
    record.name = object.getStringOr("name", String());
    record.title = object.getStringOr("title", String());
    record.gold = object.getInt("gold", 0);
    record.gems = object.getInt("gems", 0);
    const JsonArray* items = object.getArray("items");
    // Without an "items" array the list becomes empty, and the loop below, which dereferences
    // items, does not run.
    record.items.resize(items != nullptr ? static_cast<size_t>(items->size()) : 0);
    for (size_t i = 0; i < record.items.size(); ++i) {
        const JsonObject* element = items->getObject(static_cast<int>(i));
        BenchItem& item = record.items[i];
        // An element that is not an object resets its item, which may still hold values from the
        // previous decode.
        if (element == nullptr) {
            item = BenchItem();
            continue;
        }
        item.id = element->getInt("id", 0);
        item.count = element->getInt("count", 0);
        item.weight = element->getFloatOr("weight", 0.0f);
        item.name = element->getStringOr("name", String());
        item.active = element->getBoolOr("active", false);
    }
}

// --- byte forms ---

// Each form: the hand-written writer and reader of the same bytes.
struct HandWritten {
    // Both functions of a pair must belong to the same form, since the decode benchmarks feed the
    // output of write to read.
    void (*write)(const BenchRecord&, ByteStream&);
    bool (*read)(BenchRecord&, ByteStream&);
};

template <typename Writer>
constexpr HandWritten handWritten() {
    // The form is picked at compile time from the writer's kForm. Whatever is neither Compact nor
    // Marked gets the plain pair, so a further form would need its own branch.
    if constexpr (Writer::kForm == StreamForm::Compact) {
        return HandWritten{&writeByHandCompact, &readByHandCompact};
    } else if constexpr (Writer::kForm == StreamForm::Marked) {
        return HandWritten{&writeByHandMarked, &readByHandMarked};
    } else {
        return HandWritten{&writeByHand, &readByHand};
    }
}

// The visitor writes exactly the hand-written bytes (checked once before measuring).
template <typename Writer>
void checkSameBytes(BenchRecord& record) {
    ByteStream byHand(4096);
    handWritten<Writer>().write(record, byHand);
    ByteStream byVisitor(4096);
    Writer writer(&byVisitor);
    writer.writeFields(&record, BenchRecord::getTypeDescriptor());
    // Lengths are compared first, so memcmp runs only over bytes that both streams have.
    if (byHand.getLength() != byVisitor.getLength() ||
        std::memcmp(byHand.getData(), byVisitor.getData(), static_cast<size_t>(byHand.getLength())) != 0) {
        std::fprintf(stderr, "the hand-written bytes differ from the visitor's\n");
        // Ends the whole program and not just this benchmark, because timings of two different
        // encodings would say nothing about each other.
        std::abort();
    }
}

template <typename Writer>
void BM_EncodeReference(benchmark::State& state) {
    BenchRecord record = makeRecord();
    // Runs before the timed loop, so its cost is not in the result. The other benchmarks do not
    // repeat the comparison.
    checkSameBytes<Writer>(record);
    ByteStream stream(4096);
    for (auto _ : state) {
        // Empties the stream for each iteration, so the length put in the label after the loop is
        // that of one record.
        stream.reset();
        handWritten<Writer>().write(record, stream);
        benchmark::DoNotOptimize(stream.getData());
    }
    state.SetLabel(std::to_string(stream.getLength()) + " bytes");
}

// Through the generic walk (FieldWalker).
template <typename Writer>
void BM_EncodeWalk(benchmark::State& state) {
    // Not const, because walk() takes the plain address of the record; the decode benchmarks pass
    // theirs through the same call to have it filled.
    BenchRecord record = makeRecord();
    const TypeDescriptor* type = BenchRecord::getTypeDescriptor();
    ByteStream stream(4096);
    for (auto _ : state) {
        stream.reset();
        // The writer is made anew for each record, so its construction is part of the measured
        // time here and in BM_Encode.
        Writer writer(&stream);
        FieldWalker(type).walk(&record, writer);
        benchmark::DoNotOptimize(stream.getData());
    }
    state.SetLabel(std::to_string(stream.getLength()) + " bytes");
}

// Through the writers' own record path (writeFields), which the record codecs use.
template <typename Writer>
void BM_Encode(benchmark::State& state) {
    BenchRecord record = makeRecord();
    const TypeDescriptor* type = BenchRecord::getTypeDescriptor();
    ByteStream stream(4096);
    for (auto _ : state) {
        stream.reset();
        Writer writer(&stream);
        writer.writeFields(&record, type);
        benchmark::DoNotOptimize(stream.getData());
    }
    state.SetLabel(std::to_string(stream.getLength()) + " bytes");
}

template <typename Writer>
void BM_DecodeReference(benchmark::State& state) {
    BenchRecord source = makeRecord();
    ByteStream written(4096);
    // The input comes from the hand-written writer in all three decode benchmarks, so the rows of
    // a form read identical bytes.
    handWritten<Writer>().write(source, written);
    ByteStream stream(written.getData(), written.getLength());
    // Declared outside the loop: from the second iteration on, the vector already has its 100
    // items, and the time is mostly decoding rather than first allocation.
    BenchRecord record;
    for (auto _ : state) {
        stream.resetRead();
        benchmark::DoNotOptimize(handWritten<Writer>().read(record, stream));
    }
}

template <typename Writer, typename Reader>
void BM_DecodeWalk(benchmark::State& state) {
    BenchRecord source = makeRecord();
    const TypeDescriptor* type = BenchRecord::getTypeDescriptor();
    ByteStream written(4096);
    handWritten<Writer>().write(source, written);
    ByteStream stream(written.getData(), written.getLength());
    BenchRecord record;
    for (auto _ : state) {
        stream.resetRead();
        // A new reader per iteration starts without any state from the previous record; only the
        // stream is reused, rewound by resetRead().
        Reader reader(&stream);
        FieldWalker(type).walk(&record, reader);
        benchmark::DoNotOptimize(reader.hasFailed());
    }
}

template <typename Writer, typename Reader>
void BM_Decode(benchmark::State& state) {
    BenchRecord source = makeRecord();
    const TypeDescriptor* type = BenchRecord::getTypeDescriptor();
    ByteStream written(4096);
    handWritten<Writer>().write(source, written);
    ByteStream stream(written.getData(), written.getLength());
    BenchRecord record;
    for (auto _ : state) {
        stream.resetRead();
        Reader reader(&stream);
        reader.readFields(&record, type);
        benchmark::DoNotOptimize(reader.hasFailed());
    }
}

// Names follow form/direction/path, so a benchmark filter such as Compact/Encode selects the rows
// to be compared.
BENCHMARK(BM_EncodeReference<CompactStreamWriter>)->Name("Compact/Encode/Reference");
BENCHMARK(BM_Encode<CompactStreamWriter>)->Name("Compact/Encode/Visitor");
BENCHMARK(BM_EncodeWalk<CompactStreamWriter>)->Name("Compact/Encode/VisitorWalk");
BENCHMARK(BM_DecodeReference<CompactStreamWriter>)->Name("Compact/Decode/Reference");
// Writer and reader must be of the same form: the writer type is used only to choose the
// hand-written bytes that the reader then decodes.
BENCHMARK(BM_Decode<CompactStreamWriter, CompactStreamReader>)->Name("Compact/Decode/Visitor");
BENCHMARK(BM_DecodeWalk<CompactStreamWriter, CompactStreamReader>)->Name("Compact/Decode/VisitorWalk");
BENCHMARK(BM_EncodeReference<StreamRecordWriter>)->Name("Plain/Encode/Reference");
BENCHMARK(BM_Encode<StreamRecordWriter>)->Name("Plain/Encode/Visitor");
BENCHMARK(BM_EncodeWalk<StreamRecordWriter>)->Name("Plain/Encode/VisitorWalk");
BENCHMARK(BM_DecodeReference<StreamRecordWriter>)->Name("Plain/Decode/Reference");
BENCHMARK(BM_Decode<StreamRecordWriter, StreamRecordReader>)->Name("Plain/Decode/Visitor");
BENCHMARK(BM_DecodeWalk<StreamRecordWriter, StreamRecordReader>)->Name("Plain/Decode/VisitorWalk");
BENCHMARK(BM_EncodeReference<MarkedStreamWriter>)->Name("Marked/Encode/Reference");
BENCHMARK(BM_Encode<MarkedStreamWriter>)->Name("Marked/Encode/Visitor");
BENCHMARK(BM_EncodeWalk<MarkedStreamWriter>)->Name("Marked/Encode/VisitorWalk");
BENCHMARK(BM_DecodeReference<MarkedStreamWriter>)->Name("Marked/Decode/Reference");
BENCHMARK(BM_Decode<MarkedStreamWriter, MarkedStreamReader>)->Name("Marked/Decode/Visitor");
BENCHMARK(BM_DecodeWalk<MarkedStreamWriter, MarkedStreamReader>)->Name("Marked/Decode/VisitorWalk");

// --- JSON ---

void BM_JsonEncodeReference(benchmark::State& state) {
    const BenchRecord record = makeRecord();
    for (auto _ : state) {
        // Building the tree, turning it into text and freeing the tree all fall inside the timed
        // loop; BM_JsonEncode covers the same three steps.
        const std::unique_ptr<JsonObject> json(jsonByHand(record));
        benchmark::DoNotOptimize(JsonNode::toText(json.get()));
    }
}
BENCHMARK(BM_JsonEncodeReference)->Name("Json/Encode/Reference");

void BM_JsonEncode(benchmark::State& state) {
    BenchRecord record = makeRecord();
    const TypeDescriptor* type = BenchRecord::getTypeDescriptor();
    for (auto _ : state) {
        JsonObject json;
        JsonRecordWriter writer(&json);
        FieldWalker(type).walk(&record, writer);
        benchmark::DoNotOptimize(JsonNode::toText(&json));
    }
}
BENCHMARK(BM_JsonEncode)->Name("Json/Encode/Visitor");

void BM_JsonDecodeReference(benchmark::State& state) {
    // Both JSON decode benchmarks parse text produced from the hand-built tree, so they start from
    // the same input.
    const std::unique_ptr<JsonObject> source(jsonByHand(makeRecord()));
    const String text = JsonNode::toText(source.get());
    BenchRecord record;
    for (auto _ : state) {
        // Parsing is timed along with the lookups, and the unique_ptr frees the tree at the end of
        // each iteration.
        const std::unique_ptr<JsonNode> tree(parseJson(text));
        // The result of asObject() is dereferenced without a check; the text was made from a
        // JsonObject a few lines above.
        readJsonByHand(record, *tree->asObject());
        benchmark::DoNotOptimize(record.level);
    }
}
BENCHMARK(BM_JsonDecodeReference)->Name("Json/Decode/Reference");

void BM_JsonDecode(benchmark::State& state) {
    const std::unique_ptr<JsonObject> source(jsonByHand(makeRecord()));
    const String text = JsonNode::toText(source.get());
    const TypeDescriptor* type = BenchRecord::getTypeDescriptor();
    BenchRecord record;
    for (auto _ : state) {
        const std::unique_ptr<JsonNode> tree(parseJson(text));
        // The reader works on a tree it does not own. Being declared after the tree, it is
        // destroyed before it.
        JsonRecordReader reader(tree.get());
        FieldWalker(type).walk(&record, reader);
        benchmark::DoNotOptimize(reader.hasFailed());
    }
}
BENCHMARK(BM_JsonDecode)->Name("Json/Decode/Visitor");

} // namespace
