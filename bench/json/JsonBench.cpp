// JSON reading and writing against nlohmann-json, RapidJSON and simdjson in the same run, on documents
// made here: a server-like document of about 2 MB (nested objects, strings, integers and floats), a
// float-heavy document and one object of 10,000 keys. Also the shortest float text against
// std::to_chars(float).
//
//   cmake --build build/release --target json_bench && build/release/bench/json_bench
//
// Compare the bytes_per_second of the ql rows with the reference rows of the same document.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#if defined(QL_HAVE_RAPIDJSON)
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#endif
#if defined(QL_HAVE_SIMDJSON)
#include <simdjson.h>
#endif

#include "core/FloatText.h"
#include "core/StringBuilder.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"

namespace {

using namespace ql;

// to_chars without a precision gives the shortest text that reads back as the same float, so the
// documents carry no padding digits. A whole value loses its fraction (2.0f becomes "2") and a
// small one may take an exponent (0.0001f becomes "1e-04"). No terminating zero is written, hence
// the append up to end.
void appendFloat(std::string& out, float value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

// Player records as a game server sends them: ids, names with escapes and non-ASCII letters, nested
// stats, positions, item lists.
std::string serverDocument(size_t targetBytes) {
    // The fixed seed makes the document the same in each run. Adding, removing or reordering a
    // random() call changes everything after it, so earlier timings no longer compare.
    std::mt19937 random(1);
    // These strings go between quotes as they are, so each must already be valid inside a JSON
    // string: a quote carries its backslash here. A C++ hex escape swallows any hex digit behind
    // it, so a letter a to f right after one needs a split literal. The index in the loop is taken
    // modulo 8, the length of this list.
    static const char* const names[] = {"Aurora", "Bj\xC3\xB6rn", "Chlo\xC3\xA9", "Dmitri", "\xE6\x9D\x8E\xE5\x9B\x9B",
                                        "Eve \\\"the quick\\\"", "Farid", "Gr\xC3\xA9goire"};
    // Picked with random() % 6, so the modulus must follow the length of this list.
    static const char* const tags[] = {"ranked", "season-12", "founder", "beta", "clan-leader", "streamer"};
    const auto number = [&](uint32_t modulo) { return std::to_string(random() % modulo); };
    std::string out = "{\"server\":\"eu-west-3\",\"version\":4182,\"players\":[";
    // The size is tested before each player, so the text ends up to one record past targetBytes,
    // plus the closing brackets.
    for (int i = 0; out.size() < targetBytes; ++i) {
        // The sum lies between 100000000 and 999999999, so each id has nine digits.
        out.append(i > 0 ? ",{\"id\":" : "{\"id\":").append(std::to_string(100000000 + random() % 900000000));
        out.append(",\"name\":\"").append(names[random() % 8]).append(" ").append(std::to_string(i)).append("\"");
        out.append(",\"level\":").append(number(300));
        out.append(",\"online\":").append(random() % 2 ? "true" : "false");
        if (random() % 3 == 0) {
            out.append(",\"clan\":null");
        } else {
            out.append(",\"clan\":\"clan-").append(number(5000)).append("\"");
        }
        out.append(",\"tags\":[");
        // Counting down to 0 gives one to four tags, and t > 0 tells whether a comma must follow.
        // With random() % 4 == 2, t runs 2, 1, 0: three tags, with commas after the first two.
        for (int t = static_cast<int>(random() % 4); t >= 0; --t) {
            out.append("\"").append(tags[random() % 6]).append(t > 0 ? "\"," : "\"");
        }
        out.append("],\"stats\":{\"hp\":").append(number(10000)).append(",\"attack\":").append(number(900));
        out.append(",\"defense\":").append(number(900)).append(",\"speed\":");
        // A multiple of 7 divides evenly and is written as an integer: 14 / 7 gives "2". The speed
        // field therefore mixes integers and fractions.
        appendFloat(out, static_cast<float>(random() % 1000) / 7.0f);
        out.append(",\"winRate\":");
        appendFloat(out, static_cast<float>(random() % 10000) / 10000.0f);
        out.append("},\"position\":{\"x\":");
        // The offset brings in negative numbers: x runs from -3000 to about 4692.
        appendFloat(out, static_cast<float>(random() % 100000) / 13.0f - 3000.0f);
        out.append(",\"y\":");
        appendFloat(out, static_cast<float>(random() % 100000) / 17.0f);
        out.append("},\"items\":[");
        // One to six items, with the same countdown and comma rule as the tags.
        for (int k = static_cast<int>(random() % 6); k >= 0; --k) {
            out.append("{\"item\":").append(number(100000)).append(",\"count\":").append(std::to_string(random() % 99 + 1));
            out.append(",\"rare\":").append(random() % 5 == 0 ? "true}" : "false}").append(k > 0 ? "," : "");
        }
        out.append("],\"motto\":\"Line one\\nline two with a \\t tab and a \\u00e9 escape\"}");
    }
    out.append("]}");
    return out;
}

// count triples of coordinates, so 60000 gives 180,000 numbers with hardly any other text. The
// generator's sequence is fixed by the standard, but the distribution's arithmetic is not, so
// another standard library may produce other digits.
std::string floatDocument(int count) {
    std::mt19937 random(2);
    std::uniform_real_distribution<float> coordinate(-5000.0f, 5000.0f);
    std::string out = "{\"vertices\":[";
    for (int i = 0; i < count; ++i) {
        out += i > 0 ? ",[" : "[";
        for (int k = 0; k < 3; ++k) {
            if (k > 0) {
                out += ',';
            }
            appendFloat(out, coordinate(random));
        }
        out += ']';
    }
    out += "]}";
    return out;
}

// Multiplying by 7919 modulo 100003 scatters the keys, so they are neither sorted nor consecutive:
// i = 13 gives 102947 % 100003, so "key_2944" with value 13. The two numbers share no factor, so
// keys stay distinct up to 100003 of them. The product also has to fit an int, which it does for
// that range.
std::string manyKeysDocument(int keys) {
    std::string out = "{";
    for (int i = 0; i < keys; ++i) {
        out.append(i > 0 ? ",\"key_" : "\"key_").append(std::to_string(i * 7919 % 100003)).append("\":").append(std::to_string(i));
    }
    out += "}";
    return out;
}

// The three texts are built together on the first call and live until the program ends, so the
// references stay valid. Callers fetch their text before the timing loop, which keeps the building
// out of the figures. which must be 0, 1 or 2.
const std::string& document(int which) {
    static const std::string documents[] = {serverDocument(2 * 1024 * 1024), floatDocument(60000), manyKeysDocument(10000)};
    return documents[which];
}

// Same order as the array in document(), since one index selects from both.
const char* const kDocumentNames[] = {"server_2MB", "floats", "keys_10000"};

// Call it after the loop, when the iteration count is complete. Writers are also rated by the size
// of the source document, not of their own output, so rows for one document share the same byte
// count.
void setLabel(benchmark::State& state, int which) {
    state.SetLabel(kDocumentNames[which]);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(document(which).size()));
}

// --- parse -------------------------------------------------------------------------------------------

int countNodes(const JsonNode* node) {
    // Counts the node itself and everything below it; keys are not counted. {"a":[1,2]} gives 4:
    // the object, the array and two numbers. node must not be null.
    int n = 1;
    if (const JsonArray* array = node->asArray()) {
        for (int i = 0; i < array->size(); ++i) {
            n += countNodes(array->get(i));
        }
    } else if (const JsonObject* object = node->asObject()) {
        for (int i = 0; i < object->size(); ++i) {
            n += countNodes(object->childAt(i));
        }
    }
    return n;
}

// The same count for nlohmann's tree: iterating an object yields its values, so keys stay out here
// too. The is_structured test also ends the recursion, because iterating a plain number or string
// in this library yields that value itself.
int countNodes(const nlohmann::json& value) {
    int n = 1;
    if (value.is_structured()) {
        for (const auto& child : value) {
            n += countNodes(child);
        }
    }
    return n;
}

// The reader must give the whole tree, or the timings mean nothing.
bool checkParse(benchmark::State& state, const std::string& text) {
    std::unique_ptr<JsonNode> node(parseJsonBytes(text.data(), text.size()));
    // The null test must come first, since countNodes dereferences its argument. This compares the
    // number of nodes, not their contents; sameValues compares those.
    if (node == nullptr || countNodes(node.get()) != countNodes(nlohmann::json::parse(text))) {
        // SkipWithError does not leave the benchmark function, so the false result tells the
        // caller to return before its loop.
        state.SkipWithError("the ql tree differs from nlohmann's");
        return false;
    }
    return true;
}

void BM_Parse_ql(benchmark::State& state) {
    const std::string& text = document(static_cast<int>(state.range(0)));
    if (!checkParse(state, text)) {
        return;
    }
    for (auto _ : state) {
        // The tree is deleted at the end of each loop body, so the time covers parsing and
        // deletion.
        std::unique_ptr<JsonNode> node(parseJsonBytes(text.data(), text.size()));
        benchmark::DoNotOptimize(node.get());
    }
    setLabel(state, static_cast<int>(state.range(0)));
}

// The parse alone: the tree of each iteration is deleted outside the timing (the difference to
// BM_Parse_ql is the deletion's share).
void BM_ParseNoDelete_ql(benchmark::State& state) {
    const std::string& text = document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<JsonNode> node(parseJsonBytes(text.data(), text.size()));
        benchmark::DoNotOptimize(node.get());
        // The clock must stop before reset() and restart after it. reset() leaves the pointer
        // empty, so nothing remains to delete when the timed body ends.
        state.PauseTiming();
        node.reset();
        state.ResumeTiming();
    }
    setLabel(state, static_cast<int>(state.range(0)));
}

// The value is destroyed inside the loop, so its release is timed as in BM_Parse_ql.
void BM_Parse_nlohmann(benchmark::State& state) {
    const std::string& text = document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        nlohmann::json value = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(value);
    }
    setLabel(state, static_cast<int>(state.range(0)));
}

#if defined(QL_HAVE_RAPIDJSON)
// What each side keeps: our tree keeps integers as 64-bit integers and other numbers as 32-bit floats;
// RapidJSON with its default flags (no kParseFullPrecisionFlag) keeps integers as 32/64-bit integers and
// other numbers as doubles from its fast conversion (not always the nearest double). The documents'
// numbers are integers and shortest float texts, so both give the same values: every float of our tree
// equals RapidJSON's double narrowed to float, which sameValues checks before any timing.
bool sameValues(const JsonNode* ours, const rapidjson::Value& theirs) {
    if (const JsonObject* object = ours->asObject()) {
        if (!theirs.IsObject() || static_cast<int>(theirs.MemberCount()) != object->size()) {
            return false;
        }
        // Members are paired by position, so both trees must keep the same key order; equal
        // members in another order count as a difference.
        int i = 0;
        for (auto member = theirs.MemberBegin(); member != theirs.MemberEnd(); ++member, ++i) {
            const std::string_view key(member->name.GetString(), member->name.GetStringLength());
            if (object->keyAt(i).view() != key || !sameValues(object->childAt(i), member->value)) {
                return false;
            }
        }
        return true;
    }
    if (const JsonArray* array = ours->asArray()) {
        if (!theirs.IsArray() || static_cast<int>(theirs.Size()) != array->size()) {
            return false;
        }
        for (int i = 0; i < array->size(); ++i) {
            if (!sameValues(array->get(i), theirs[static_cast<rapidjson::SizeType>(i)])) {
                return false;
            }
        }
        return true;
    }
    if (const JsonNumber* number = ours->asNumber()) {
        if (number->isFloat()) {
            // The double is narrowed before comparing, because the double read from "0.1" differs
            // from 0.1f until it is rounded to float. IsDouble also demands that both sides agree
            // on what is an integer: "2" must not be a float in our tree.
            return theirs.IsDouble() && static_cast<float>(theirs.GetDouble()) == number->getFloat();
        }
        return theirs.IsInt64() && theirs.GetInt64() == number->getInt64();
    }
    if (const JsonString* text = ours->asString()) {
        return theirs.IsString() &&
               text->text().view() == std::string_view(theirs.GetString(), theirs.GetStringLength());
    }
    if (const JsonBoolean* flag = ours->asBoolean()) {
        return theirs.IsBool() && theirs.GetBool() == flag->getValue();
    }
    // Reached when ours is none of the kinds tested above; the values then match if both are null.
    return ours->isNull() && theirs.IsNull();
}

// Like BM_Parse_ql, the parse and the deletion of the document: the Document and its memory pool are made
// and destroyed in each iteration. Default flags; both trees are checked to hold the same values first.
void BM_Parse_rapidjson(benchmark::State& state) {
    const std::string& text = document(static_cast<int>(state.range(0)));
    {
        // The inner block frees both trees before the timing starts.
        std::unique_ptr<JsonNode> ours(parseJsonBytes(text.data(), text.size()));
        rapidjson::Document theirs;
        theirs.Parse(text.data(), text.size());
        if (ours == nullptr || theirs.HasParseError() || !sameValues(ours.get(), theirs)) {
            state.SkipWithError("RapidJSON's values differ from the ql tree's");
            return;
        }
    }
    for (auto _ : state) {
        rapidjson::Document value;
        value.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(value.HasParseError());
    }
    setLabel(state, static_cast<int>(state.range(0)));
}
#endif

#if defined(QL_HAVE_SIMDJSON)
// simdjson needs readable padding behind its input, so the padded copy is made once, outside the
// timing. The parser owns the parsed document and is reused, so unlike the other parse rows this
// one does not build and free its memory in each iteration.
void BM_Parse_simdjson(benchmark::State& state) {
    const std::string& text = document(static_cast<int>(state.range(0)));
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(text);
    for (auto _ : state) {
        simdjson::dom::element value;
        auto error = parser.parse(padded).get(value);
        benchmark::DoNotOptimize(error);
    }
    setLabel(state, static_cast<int>(state.range(0)));
}
#endif

// --- write -------------------------------------------------------------------------------------------

void BM_Write_ql(benchmark::State& state) {
    const std::string& text = document(static_cast<int>(state.range(0)));
    std::unique_ptr<JsonNode> node(parseJsonBytes(text.data(), text.size()));
    for (auto _ : state) {
        // A new builder in each iteration, so its setup and release are timed, like the string
        // returned by dump() in the nlohmann row.
        StringBuilder out(static_cast<int>(text.size()));
        node->writeTo(out);
        benchmark::DoNotOptimize(out.c_str());
    }
    setLabel(state, static_cast<int>(state.range(0)));
}

// dump() writes without indentation. nlohmann's default object is sorted by key, so members may
// come out in another order than in the source.
void BM_Write_nlohmann(benchmark::State& state) {
    const std::string& text = document(static_cast<int>(state.range(0)));
    const nlohmann::json value = nlohmann::json::parse(text);
    for (auto _ : state) {
        std::string out = value.dump();
        benchmark::DoNotOptimize(out.data());
    }
    setLabel(state, static_cast<int>(state.range(0)));
}

#if defined(QL_HAVE_RAPIDJSON)
void BM_Write_rapidjson(benchmark::State& state) {
    const std::string& text = document(static_cast<int>(state.range(0)));
    rapidjson::Document value;
    // Full precision matters for the writing: a double that is one step off the nearest prints
    // with many more digits than the source text had, which would give the writer extra work. The
    // parse itself is not timed.
    value.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        value.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
    }
    setLabel(state, static_cast<int>(state.range(0)));
}
#endif

#if defined(QL_HAVE_SIMDJSON)
void BM_Write_simdjson(benchmark::State& state) {
    const std::string& text = document(static_cast<int>(state.range(0)));
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(text);
    // value refers into the parser's document, so parser must outlive the loop and must not parse
    // again before it.
    simdjson::dom::element value = parser.parse(padded).value();
    for (auto _ : state) {
        std::string out = simdjson::minify(value);
        benchmark::DoNotOptimize(out.data());
    }
    setLabel(state, static_cast<int>(state.range(0)));
}
#endif

// --- key lookups in the 10,000-key object ------------------------------------------------------------

void BM_Lookup_ql(benchmark::State& state) {
    const std::string& text = document(2);
    std::unique_ptr<JsonNode> node(parseJsonBytes(text.data(), text.size()));
    const JsonObject* object = node->asObject();
    std::vector<std::string> keys;
    // Every tenth key, 1000 in all, using the formula of manyKeysDocument; the two must change
    // together. i = 20 gives 158380 % 100003, so "key_58377". Building the strings here keeps
    // their formatting out of the timing.
    for (int i = 0; i < 10000; i += 10) {
        keys.push_back("key_" + std::to_string(i * 7919 % 100003));
    }
    for (auto _ : state) {
        int64_t sum = 0;
        for (const std::string& key : keys) {
            // The values found are the indices 0, 10, ... 9990, which add up to 4,995,000 per
            // iteration.
            sum += object->getInt(std::string_view(key), 0);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(keys.size()));
}

void BM_Lookup_nlohmann(benchmark::State& state) {
    const nlohmann::json value = nlohmann::json::parse(document(2));
    std::vector<std::string> keys;
    for (int i = 0; i < 10000; i += 10) {
        keys.push_back("key_" + std::to_string(i * 7919 % 100003));
    }
    for (auto _ : state) {
        int64_t sum = 0;
        for (const std::string& key : keys) {
            // value is const, so this operator[] cannot insert and requires the key to exist; the
            // shared key formula ensures that.
            sum += value[key].get<int64_t>();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(keys.size()));
}

// --- shortest float text -----------------------------------------------------------------------------

const std::vector<float>& sampleFloats() {
    static const std::vector<float> values = [] {
        std::mt19937 random(3);
        std::vector<float> out;
        while (out.size() < 100000) {
            // Random bit patterns spread the samples over signs and exponents, from tiny to huge,
            // where a uniform range would favour large values. The cast is needed because the
            // generator's result type may be wider than 32 bits and bit_cast demands equal sizes.
            const float f = std::bit_cast<float>(static_cast<uint32_t>(random()));
            // Infinities and NaNs, about one pattern in 256, are dropped: 0x7F800000 is infinity,
            // while 0x3F800000 is 1 and stays.
            if (std::isfinite(f)) {
                out.push_back(f);
            }
        }
        return out;
    }();
    return values;
}

// Each call overwrites the buffer; summing the results keeps the calls from being optimized away.
void BM_FloatText_ql(benchmark::State& state) {
    const std::vector<float>& values = sampleFloats();
    char buffer[kFloatTextCapacity];
    for (auto _ : state) {
        int total = 0;
        for (float v : values) {
            total += writeFloatShortest(v, buffer);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(values.size()));
}

void BM_FloatText_to_chars(benchmark::State& state) {
    const std::vector<float>& values = sampleFloats();
    char buffer[64];
    for (auto _ : state) {
        long total = 0;
        for (float v : values) {
            // ptr points just past the last character written, so the difference is the text's
            // length.
            total += std::to_chars(buffer, buffer + sizeof buffer, v).ptr - buffer;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(values.size()));
}

} // namespace

// The arguments are the indices for document(), read back through state.range(0). A further
// document needs an Arg here as well as an entry in both arrays.
#define QL_JSON_DOCUMENTS(bm) BENCHMARK(bm)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)

QL_JSON_DOCUMENTS(BM_Parse_ql);
QL_JSON_DOCUMENTS(BM_ParseNoDelete_ql);
QL_JSON_DOCUMENTS(BM_Parse_nlohmann);
#if defined(QL_HAVE_RAPIDJSON)
// Registered under the same condition as its definition, since the function does not exist without
// the library.
QL_JSON_DOCUMENTS(BM_Parse_rapidjson);
#endif
#if defined(QL_HAVE_SIMDJSON)
QL_JSON_DOCUMENTS(BM_Parse_simdjson);
#endif
QL_JSON_DOCUMENTS(BM_Write_ql);
QL_JSON_DOCUMENTS(BM_Write_nlohmann);
#if defined(QL_HAVE_RAPIDJSON)
QL_JSON_DOCUMENTS(BM_Write_rapidjson);
#endif
#if defined(QL_HAVE_SIMDJSON)
QL_JSON_DOCUMENTS(BM_Write_simdjson);
#endif
// No Arg here: the lookup rows use document 2 and the float rows use sampleFloats().
BENCHMARK(BM_Lookup_ql);
BENCHMARK(BM_Lookup_nlohmann);
BENCHMARK(BM_FloatText_ql);
BENCHMARK(BM_FloatText_to_chars);
