// String search and character-index operations against std::string_view doing the same job.
// On multi-byte text the reference finds character positions by counting the bytes that start a character.

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "core/String.h"

namespace {

// Times six text operations in pairs, one benchmark on ql::String and one on a std::string_view
// reference, each on an ASCII text and on a multi-byte one. The benchmark argument selects the
// text through textFor and the label through labelFor. Setup that belongs to neither side, such as
// building the text or choosing the middle index, runs before the timed loop. String results are
// character indices, so the references walk the bytes to convert between byte and character
// positions on multi-byte text and skip that walk on ASCII.
std::string makeAscii() {
    std::string text;
    // The phrase is 57 bytes, so 72 copies give 4104 bytes and the needle starts at index 4104.
    while (text.size() < 4096) {
        text += "lorem ipsum dolor sit amet, consectetur adipiscing elit; ";
    }
    // Added once, after the loop, so a forward search for "needle" has to pass over all the
    // repeated text.
    text += "needle at the end";
    return text;
}

std::string makeMultiByte() {
    std::string text;
    // One phrase is 36 bytes but 24 characters. After 114 copies the needle starts at byte 4104
    // and character 2736, and the whole text has 4121 bytes and 2753 characters.
    while (text.size() < 4096) {
        text += "h\xC3\xA9llo w\xC3\xB6rld \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xF0\x9F\x98\x80 caf\xC3\xA9; ";
    }
    text += "needle at the end";
    return text;
}

// Built on the first call and kept until the program ends, so the string views taken from it in
// the benchmarks stay valid.
const std::string& asciiText() {
    static const std::string text = makeAscii();
    return text;
}

const std::string& multiByteText() {
    static const std::string text = makeMultiByte();
    return text;
}

// Zero picks ASCII and any other value multi-byte; labelFor and the ascii flags in the benchmarks
// must split the argument the same way.
const std::string& textFor(int which) {
    return which == 0 ? asciiText() : multiByteText();
}

const char* labelFor(int which) {
    return which == 0 ? "ascii" : "multibyte";
}

// UTF-8 continuation bytes have 10 as their top two bits: 0xA9 gives 0x80 and is skipped, while
// 0xC3 gives 0xC0 and counts.
inline bool startsCharacter(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

// Characters in bytes [0, end).
int referenceCharacterIndex(std::string_view text, size_t end) {
    // end must not exceed the text's length, as the loop checks no other bound.
    int count = 0;
    for (size_t i = 0; i < end; ++i) {
        count += startsCharacter(text[i]) ? 1 : 0;
    }
    return count;
}

// Byte offset of character index (the byte length when past the end).
size_t referenceByteOffset(std::string_view text, int index) {
    // Starts at -1 so that the first character gets index 0. For "h\xC3\xA9l" and index 2, seen
    // becomes 0 at byte 0 and 1 at byte 1, stays there on byte 2, and reaches 2 at byte 3, which
    // is returned.
    int seen = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (startsCharacter(text[i]) && ++seen == index) {
            return i;
        }
    }
    return text.size();
}

// Expects at to be inside the text and on the first byte of a character.
int referenceDecode(std::string_view text, size_t at) {
    // Without the unsigned cast, a lead byte would be negative where char is signed and would pass
    // the ASCII test below.
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
        return byte;
    }
    const int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three further
    // bytes. For C3 A9 this leaves 3, and the loop makes it (3 << 6) | 0x29 = 233.
    int codePoint = byte & (0x3F >> extra);
    for (int k = 1; k <= extra && at + static_cast<size_t>(k) < text.size(); ++k) {
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[at + static_cast<size_t>(k)]) & 0x3F);
    }
    return codePoint;
}

// --- search ---------------------------------------------------------------------------------------------

void BM_IndexOf_String(benchmark::State& state) {
    const ql::String text(textFor(static_cast<int>(state.range(0))).c_str());
    const ql::String needle("needle");
    // The result is dropped; the call is here so that any work it causes in the string is done
    // before timing starts.
    text.getCharacterCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(text.indexOf(needle, 0));
    }
    state.SetLabel(labelFor(static_cast<int>(state.range(0))));
}

void BM_IndexOf_StringView(benchmark::State& state) {
    const std::string_view text = textFor(static_cast<int>(state.range(0)));
    const bool ascii = state.range(0) == 0;
    for (auto _ : state) {
        // The needle is in both texts, so hit is never npos, which referenceCharacterIndex could
        // not take as an end.
        const size_t hit = text.find("needle");
        // A character index, as the String gives: the same as the byte index on ASCII text.
        benchmark::DoNotOptimize(ascii ? static_cast<int>(hit) : referenceCharacterIndex(text, hit));
    }
    state.SetLabel(labelFor(static_cast<int>(state.range(0))));
}

void BM_LastIndexOf_String(benchmark::State& state) {
    const ql::String text(textFor(static_cast<int>(state.range(0))).c_str());
    // Each text needs its own word, since "lorem" does not occur in the multi-byte one.
    const ql::String rare(state.range(0) == 0 ? "lorem" : "w\xC3\xB6rld");
    text.getCharacterCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(text.lastIndexOf(rare));
    }
    state.SetLabel(labelFor(static_cast<int>(state.range(0))));
}

void BM_LastIndexOf_StringView(benchmark::State& state) {
    const std::string_view text = textFor(static_cast<int>(state.range(0)));
    const bool ascii = state.range(0) == 0;
    const std::string_view rare = ascii ? "lorem" : "w\xC3\xB6rld";
    for (auto _ : state) {
        // The last match lies near the end, at byte 4047 or 4075, so the backward search is short;
        // on multi-byte text the count of characters before it covers far more bytes.
        const size_t hit = text.rfind(rare);
        benchmark::DoNotOptimize(ascii ? static_cast<int>(hit) : referenceCharacterIndex(text, hit));
    }
    state.SetLabel(labelFor(static_cast<int>(state.range(0))));
}

void BM_Contains_String(benchmark::State& state) {
    const ql::String text(textFor(static_cast<int>(state.range(0))).c_str());
    const ql::String needle("needle");
    for (auto _ : state) {
        benchmark::DoNotOptimize(text.contains(needle));
    }
    state.SetLabel(labelFor(static_cast<int>(state.range(0))));
}

void BM_Contains_StringView(benchmark::State& state) {
    const std::string_view text = textFor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A yes or no needs no character index, so both texts take the same path here.
        benchmark::DoNotOptimize(text.find("needle") != std::string_view::npos);
    }
    state.SetLabel(labelFor(static_cast<int>(state.range(0))));
}

// --- character indices (a character in the middle of the text) ------------------------------------------

void BM_CharAt_String(benchmark::State& state) {
    const ql::String text(textFor(static_cast<int>(state.range(0))).c_str());
    const int index = text.getCharacterCount() / 2;
    for (auto _ : state) {
        benchmark::DoNotOptimize(text.charAt(index));
    }
    state.SetLabel(labelFor(static_cast<int>(state.range(0))));
}

void BM_CharAt_StringView(benchmark::State& state) {
    const std::string_view text = textFor(static_cast<int>(state.range(0)));
    const bool ascii = state.range(0) == 0;
    // Gives 2060 on ASCII and 1376 on multi-byte text. The latter is the "r" at byte 2062, so
    // referenceDecode returns at its one-byte test and the scan to the offset is the main work.
    const int index = referenceCharacterIndex(text, text.size()) / 2;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ascii ? static_cast<int>(text[static_cast<size_t>(index)])
                                       : referenceDecode(text, referenceByteOffset(text, index)));
    }
    state.SetLabel(labelFor(static_cast<int>(state.range(0))));
}

void BM_ByteOffset_String(benchmark::State& state) {
    const ql::String text(textFor(static_cast<int>(state.range(0))).c_str());
    const int index = text.getCharacterCount() / 2;
    for (auto _ : state) {
        benchmark::DoNotOptimize(text.byteOffsetOfCharacter(index));
    }
    state.SetLabel(labelFor(static_cast<int>(state.range(0))));
}

void BM_ByteOffset_StringView(benchmark::State& state) {
    const std::string_view text = textFor(static_cast<int>(state.range(0)));
    const bool ascii = state.range(0) == 0;
    const int index = referenceCharacterIndex(text, text.size()) / 2;
    for (auto _ : state) {
        // On ASCII the offset equals the index, so this side measures little more than the loop
        // itself.
        benchmark::DoNotOptimize(ascii ? static_cast<size_t>(index) : referenceByteOffset(text, index));
    }
    state.SetLabel(labelFor(static_cast<int>(state.range(0))));
}

// 40 characters from the middle, as a new owned text.
void BM_Substring_String(benchmark::State& state) {
    const ql::String text(textFor(static_cast<int>(state.range(0))).c_str());
    const int start = text.getCharacterCount() / 2;
    for (auto _ : state) {
        ql::String part = text.substring(start, start + 40);
        benchmark::DoNotOptimize(part.c_str());
    }
    state.SetLabel(labelFor(static_cast<int>(state.range(0))));
}

void BM_Substring_StringView(benchmark::State& state) {
    const std::string_view text = textFor(static_cast<int>(state.range(0)));
    const bool ascii = state.range(0) == 0;
    const int start = referenceCharacterIndex(text, text.size()) / 2;
    for (auto _ : state) {
        const size_t first = ascii ? static_cast<size_t>(start) : referenceByteOffset(text, start);
        // The multi-byte end is found by a second scan from the start of the text: characters 1376
        // to 1416 become bytes 2062 to 2124, so 62 bytes are copied.
        const size_t last = ascii ? first + 40 : referenceByteOffset(text, start + 40);
        // Copies into a std::string because a bare view would own nothing and leave out the cost
        // being compared.
        std::string part(text.substr(first, last - first));
        benchmark::DoNotOptimize(part.data());
    }
    state.SetLabel(labelFor(static_cast<int>(state.range(0))));
}

// Each benchmark needs an argument because its body reads state.range(0): 0 runs it on ASCII, 1 on
// multi-byte text.
BENCHMARK(BM_IndexOf_String)->Arg(0)->Arg(1);
BENCHMARK(BM_IndexOf_StringView)->Arg(0)->Arg(1);
BENCHMARK(BM_LastIndexOf_String)->Arg(0)->Arg(1);
BENCHMARK(BM_LastIndexOf_StringView)->Arg(0)->Arg(1);
BENCHMARK(BM_Contains_String)->Arg(0)->Arg(1);
BENCHMARK(BM_Contains_StringView)->Arg(0)->Arg(1);
BENCHMARK(BM_CharAt_String)->Arg(0)->Arg(1);
BENCHMARK(BM_CharAt_StringView)->Arg(0)->Arg(1);
BENCHMARK(BM_ByteOffset_String)->Arg(0)->Arg(1);
BENCHMARK(BM_ByteOffset_StringView)->Arg(0)->Arg(1);
BENCHMARK(BM_Substring_String)->Arg(0)->Arg(1);
BENCHMARK(BM_Substring_StringView)->Arg(0)->Arg(1);

} // namespace
