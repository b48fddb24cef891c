#include "core/LzhamDecoder.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#endif

namespace ql {

namespace {

// ---- Fixed parameters of the streams we read ----

constexpr uint32_t kMaxSymbols = 522;     // the main table's alphabet at the largest dictionary
constexpr uint32_t kMaxCodeLength = 16;
constexpr uint32_t kFastBits = 11;        // first-level lookup of the Huffman decoder
constexpr uint32_t kUpdateInterval = 64;  // default table update rate: largest rebuild interval factor
constexpr uint32_t kSlowRate = 64;        // and the growth of the rebuild interval (doubling)
constexpr uint32_t kMaxFrequencyTotal = 32768;
constexpr uint32_t kInsertionSortLimit = 32; // code-length rebuild: fewer keys to sort than this are insertion-sorted
constexpr uint32_t kLzStates = 12;
constexpr uint32_t kFirstMatchState = 7;  // states below this follow a literal
constexpr uint16_t kInitialProbability = 1024;
constexpr uint32_t kProbabilityBits = 11;
constexpr uint32_t kAdaptShift = 5;
constexpr uint32_t kTopValue = 1u << 24;
constexpr uint32_t kRepLengthEscape = 258;
constexpr uint32_t kMaxSlots = 66;

// New LZ state after a literal.
constexpr uint8_t kAfterLiteral[kLzStates] = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 4, 5};

struct DistanceSlots {
    uint32_t base[kMaxSlots];
    uint8_t extra[kMaxSlots];
};

constexpr DistanceSlots makeDistanceSlots() {
    DistanceSlots slots{};
    uint32_t base = 0;
    for (uint32_t i = 0; i < kMaxSlots; ++i) {
        const uint32_t extra = i < 4 ? 0 : std::min<uint32_t>(i / 2 - 1, 25);
        slots.base[i] = base;
        slots.extra[i] = static_cast<uint8_t>(extra);
        base += 1u << extra;
    }
    return slots;
}
constexpr DistanceSlots kSlots = makeDistanceSlots();
static_assert(kSlots.base[22] == 2048 && kSlots.extra[22] == 10 && kSlots.base[58] == 268435456u &&
              kSlots.base[65] + (1u << 25) - 1 == (1u << 29) - 1);

uint32_t slotCount(int dictionaryLog2) {
    if (dictionaryLog2 <= 26) {
        return 30 + 2 * static_cast<uint32_t>(dictionaryLog2 - 15);
    }
    return dictionaryLog2 == 27 ? 54 : dictionaryLog2 == 28 ? 58 : 66;
}

// Huge lengths (after the length escape): prefix of up to three 1 bits, then this many raw bits.
constexpr uint32_t kHugeLengthBits[4] = {8, 10, 12, 16};
constexpr uint32_t kHugeLengthBase[4] = {258, 514, 1538, 5634};

inline uint64_t loadBigEndian64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::little) {
        v = __builtin_bswap64(v);
    }
    return v;
}

// ---- Bit reader (most significant bit first) with the arithmetic decoder's registers ----

struct Cursor {
    const uint8_t* input = nullptr;
    size_t size = 0;
    size_t next = 0;     // next input byte to load; beyond `size` zero bytes are supplied (and detected)
    uint64_t bits = 0;   // left-aligned; the top `count` bits are the next stream bits
    uint32_t count = 0;
    uint32_t value = 0;  // arithmetic decoder
    uint32_t length = 0;

    [[gnu::noinline]] void refillSlow() {
        while (count <= 56) {
            const uint64_t byte = next < size ? input[next] : 0;
            bits |= byte << (56 - count);
            ++next;
            count += 8;
        }
    }
    [[gnu::always_inline]] void refill() {
        if (next + 8 <= size) {
            // Loads whole bytes after the valid bits; the partly loaded byte below is loaded again next time.
            bits |= loadBigEndian64(input + next) >> count;
            next += (63 - count) >> 3;
            count |= 56;
        } else {
            refillSlow();
        }
    }
    // n in 1..32.
    [[gnu::always_inline]] uint32_t get(uint32_t n) {
        if (count < n) {
            refill();
        }
        const uint32_t v = static_cast<uint32_t>(bits >> (64 - n));
        bits <<= n;
        count -= n;
        return v;
    }
    // n in 0..32.
    uint32_t getOrZero(uint32_t n) { return n == 0 ? 0 : get(n); }
    [[gnu::always_inline]] uint32_t peek16() {
        if (count < 16) {
            refill();
        }
        return static_cast<uint32_t>(bits >> 48);
    }
    [[gnu::always_inline]] void skip(uint32_t n) {
        bits <<= n;
        count -= n;
    }
    void alignToByte() { skip(count & 7); }
    uint64_t consumedBits() const { return static_cast<uint64_t>(next) * 8 - count; }
    bool overran() const { return next > size && consumedBits() > static_cast<uint64_t>(size) * 8; }
    // Byte position of the next unread bit; only meaningful when aligned.
    size_t bytePosition() const { return next - count / 8; }
    void restartAt(size_t position) {
        next = position;
        bits = 0;
        count = 0;
    }

    [[gnu::always_inline]] uint32_t bit(uint16_t& probability) {
        while (length < kTopValue) {
            value = (value << 8) | get(8);
            length <<= 8;
        }
        const uint32_t split = probability * (length >> kProbabilityBits);
        if (value < split) {
            length = split;
            probability = static_cast<uint16_t>(probability + (((1u << kProbabilityBits) - probability) >> kAdaptShift));
            return 0;
        }
        value -= split;
        length -= split;
        probability = static_cast<uint16_t>(probability - (probability >> kAdaptShift));
        return 1;
    }
};

// ---- Adaptive Huffman table ----

struct HuffmanTable {
    uint32_t n = 0;
    uint32_t maxCycle = 0;
    uint32_t cycle = 0;
    uint32_t remaining = 0;
    uint32_t total = 0;                       // sum of freq
    uint16_t fast[1u << kFastBits];           // symbol << 4 | length for codes up to kFastBits; 0: longer
    uint32_t limit[kMaxCodeLength + 1];       // left-aligned 16-bit end of the codes of each length
    int32_t offset[kMaxCodeLength + 1];       // code of length L -> index in `sorted` minus the first code
    uint16_t freq[kMaxSymbols];
    uint8_t length[kMaxSymbols];
    uint16_t sorted[kMaxSymbols];             // symbols by (code length, index)

    void init(uint32_t symbols) {
        n = symbols;
        maxCycle = std::min<uint32_t>(32767, (std::max<uint32_t>(24, n) + 6) * kUpdateInterval);
        reset();
    }

    void reset() {
        for (uint32_t i = 0; i < n; ++i) {
            freq[i] = 1;
        }
        total = n;
        // Flat code: the first k symbols one bit longer than the rest.
        const uint32_t b = 31 - static_cast<uint32_t>(__builtin_clz(n));
        const uint32_t k = std::min(n, 2 * (n - (1u << b)));
        for (uint32_t i = 0; i < n; ++i) {
            length[i] = static_cast<uint8_t>(i < k ? b + 1 : b);
        }
        buildCode();
        cycle = remaining = std::min<uint32_t>(maxCycle, 16);
    }

    void halve() {
        total = 0;
        for (uint32_t i = 0; i < n; ++i) {
            freq[i] = static_cast<uint16_t>((freq[i] + 1u) >> 1);
            total += freq[i];
        }
    }

    void resetUpdateRate() {
        if (total > n) {
            halve();
        }
        cycle = remaining = std::min<uint32_t>(8, cycle);
    }

    void rebuild() {
        while (total >= kMaxFrequencyTotal) {
            halve();
        }
        computeLengths();
        buildCode();
        cycle = std::min(maxCycle, (31 + cycle * std::max<uint32_t>(32, kSlowRate)) >> 5);
        remaining = cycle;
    }

    void count(uint32_t symbol) {
        ++freq[symbol];
        ++total;
        if (--remaining == 0) {
            rebuild();
        }
    }

    void computeLengths();
    void buildCode();
};

// Huffman code lengths from freq: two-queue construction over the symbols sorted by (frequency, index),
// then limited to 16 bits.
void HuffmanTable::computeLengths() {
    // Keys (frequency << 16 | index) in ascending order. Frequency 1 (the least there is, and most symbols'
    // until they are seen) needs no sorting: those keys go first in index order. The others follow,
    // insertion-sorted when they are few; otherwise by a stable counting pass over the frequency's low
    // byte and a second over its high byte when a frequency reaches 256, starting from index order, so
    // that equal frequencies stay in index order. Each pass counts and places the two halves of its input
    // side by side (a run of equal frequencies then waits on two counters' stores, not one).
    uint32_t keys[kMaxSymbols];
    uint32_t maxFrequency = 0;
    for (uint32_t i = 0; i < n; ++i) {
        maxFrequency = std::max<uint32_t>(maxFrequency, freq[i]);
    }
    uint32_t rest[kMaxSymbols];
    uint32_t ones = 0;
    uint32_t others = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t key = static_cast<uint32_t>(freq[i]) << 16 | i;
        keys[ones] = key;
        rest[others] = key;
        ones += freq[i] == 1;
        others += freq[i] != 1;
    }
    uint32_t* const sortedRest = keys + ones;
    if (others <= kInsertionSortLimit) {
        for (uint32_t i = 0; i < others; ++i) {
            const uint32_t key = rest[i];
            uint32_t j = i;
            for (; j > 0 && sortedRest[j - 1] > key; --j) {
                sortedRest[j] = sortedRest[j - 1];
            }
            sortedRest[j] = key;
        }
    } else {
        const uint32_t half = others / 2;
        auto pass = [half, others](const uint32_t* from, uint32_t* to, uint32_t shift) {
            uint32_t start[2][256] = {};
            for (uint32_t j = 0; j < half; ++j) {
                ++start[0][(from[j] >> shift) & 0xFF];
                ++start[1][(from[half + j] >> shift) & 0xFF];
            }
            if (others & 1) {
                ++start[1][(from[others - 1] >> shift) & 0xFF];
            }
            uint32_t at = 0;
            for (uint32_t b = 0; b < 256; ++b) {
                const uint32_t a0 = start[0][b];
                const uint32_t a1 = start[1][b];
                start[0][b] = at;
                start[1][b] = at + a0;
                at += a0 + a1;
            }
            for (uint32_t j = 0; j < half; ++j) {
                const uint32_t k0 = from[j];
                const uint32_t k1 = from[half + j];
                to[start[0][(k0 >> shift) & 0xFF]++] = k0;
                to[start[1][(k1 >> shift) & 0xFF]++] = k1;
            }
            if (others & 1) {
                to[start[1][(from[others - 1] >> shift) & 0xFF]++] = from[others - 1];
            }
        };
        if (maxFrequency < 256) {
            pass(rest, sortedRest, 16);
        } else {
            uint32_t byLow[kMaxSymbols];
            pass(rest, byLow, 16);
            pass(byLow, sortedRest, 24);
        }
    }

    uint32_t leafWeight[kMaxSymbols];
    uint16_t leafParent[kMaxSymbols];
    uint32_t nodeWeight[kMaxSymbols];
    uint16_t nodeParent[kMaxSymbols];
    uint16_t nodeDepth[kMaxSymbols];
    for (uint32_t i = 0; i < n; ++i) {
        leafWeight[i] = keys[i] >> 16;
    }
    // The leaves of frequency 1 pair off first: a node of two of them (2) never comes before a leaf of 1.
    const uint32_t nodes = n - 1;
    const uint32_t pairs = ones / 2;
    for (uint32_t k = 0; k < pairs; ++k) {
        leafParent[2 * k] = leafParent[2 * k + 1] = static_cast<uint16_t>(k);
        nodeWeight[k] = 2;
    }
    uint32_t leaf = 2 * pairs;
    uint32_t nodeFront = 0;
    for (uint32_t k = pairs; k < nodes; ++k) {
        uint32_t weight = 0;
        for (int take = 0; take < 2; ++take) {
            if (nodeFront < k && (leaf == n || nodeWeight[nodeFront] < leafWeight[leaf])) {
                weight += nodeWeight[nodeFront];
                nodeParent[nodeFront++] = static_cast<uint16_t>(k);
            } else {
                weight += leafWeight[leaf];
                leafParent[leaf++] = static_cast<uint16_t>(k);
            }
        }
        nodeWeight[k] = weight;
    }
    nodeDepth[nodes - 1] = 0;
    for (uint32_t k = nodes - 1; k-- > 0;) {
        nodeDepth[k] = static_cast<uint16_t>(nodeDepth[nodeParent[k]] + 1);
    }
    // A leaf merged earlier has a parent made earlier, never shallower: depths fall along the sorted keys,
    // so the lightest leaf is the deepest.
    const uint32_t maxDepth = nodeDepth[leafParent[0]] + 1u;
    if (maxDepth <= kMaxCodeLength) {
        for (uint32_t i = 0; i < n; ++i) {
            length[keys[i] & 0xFFFF] = static_cast<uint8_t>(nodeDepth[leafParent[i]] + 1);
        }
        return;
    }
    uint32_t depthCount[kMaxSymbols + 1] = {};
    uint16_t depthOf[kMaxSymbols];
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t d = nodeDepth[leafParent[i]] + 1u;
        ++depthCount[d];
        depthOf[keys[i] & 0xFFFF] = static_cast<uint16_t>(d);
    }
    // Length limit: fold the deeper counts into 16 and repair the Kraft sum one unit at a time.
    uint32_t count[kMaxCodeLength + 2] = {};
    for (uint32_t d = 1; d <= maxDepth; ++d) {
        count[std::min(d, kMaxCodeLength)] += depthCount[d];
    }
    uint32_t kraft = 0;
    for (uint32_t l = 1; l <= kMaxCodeLength; ++l) {
        kraft += count[l] << (kMaxCodeLength - l);
    }
    while (kraft > (1u << kMaxCodeLength) && count[kMaxCodeLength] > 0) {
        --count[kMaxCodeLength];
        for (uint32_t l = kMaxCodeLength - 1; l >= 1; --l) {
            if (count[l] > 0) {
                --count[l];
                count[l + 1] += 2;
                break;
            }
        }
        --kraft;
    }
    // Symbols by (unclipped depth, index) take the new lengths in ascending order.
    uint32_t start[kMaxSymbols + 2] = {};
    for (uint32_t d = 1; d <= maxDepth; ++d) {
        start[d + 1] = start[d] + depthCount[d];
    }
    uint16_t order[kMaxSymbols];
    for (uint32_t i = 0; i < n; ++i) {
        order[start[depthOf[i]]++] = static_cast<uint16_t>(i);
    }
    uint32_t l = 1;
    uint32_t left = count[1];
    for (uint32_t i = 0; i < n; ++i) {
        while (left == 0 && l < kMaxCodeLength) {
            left = count[++l];
        }
        length[order[i]] = static_cast<uint8_t>(l);
        if (left > 0) {
            --left;
        }
    }
}

void HuffmanTable::buildCode() {
    // Code-length histograms of four runs of the symbols, counted side by side (a run of equal lengths
    // then waits on four counters' stores, not one), and placed side by side below.
    const uint32_t quarter = n / 4;
    uint32_t counts[4][kMaxCodeLength + 1] = {};
    for (uint32_t j = 0; j < quarter; ++j) {
        ++counts[0][length[j]];
        ++counts[1][length[quarter + j]];
        ++counts[2][length[2 * quarter + j]];
        ++counts[3][length[3 * quarter + j]];
    }
    for (uint32_t i = 4 * quarter; i < n; ++i) {
        ++counts[3][length[i]];
    }
    uint32_t next[4][kMaxCodeLength + 1];
    uint32_t code = 0;
    uint32_t index = 0;
    for (uint32_t l = 1; l <= kMaxCodeLength; ++l) {
        const uint32_t count = counts[0][l] + counts[1][l] + counts[2][l] + counts[3][l];
        offset[l] = static_cast<int32_t>(index) - static_cast<int32_t>(code);
        limit[l] = (code + count) << (kMaxCodeLength - l);
        for (uint32_t q = 0; q < 4; ++q) {
            next[q][l] = index;
            index += counts[q][l];
        }
        code = (code + count) << 1;
    }
    // Symbols without a code go after the others (they are never looked up there).
    for (uint32_t q = 0; q < 4; ++q) {
        next[q][0] = index;
        index += counts[q][0];
    }
    for (uint32_t j = 0; j < quarter; ++j) {
        sorted[next[0][length[j]]++] = static_cast<uint16_t>(j);
        sorted[next[1][length[quarter + j]]++] = static_cast<uint16_t>(quarter + j);
        sorted[next[2][length[2 * quarter + j]]++] = static_cast<uint16_t>(2 * quarter + j);
        sorted[next[3][length[3 * quarter + j]]++] = static_cast<uint16_t>(3 * quarter + j);
    }
    for (uint32_t i = 4 * quarter; i < n; ++i) {
        sorted[next[3][length[i]]++] = static_cast<uint16_t>(i);
    }
    // The codes up to kFastBits long fill the fast table from its start (canonical codes grow with their
    // length); each fills 2^(kFastBits - length) entries, written a word at a time.
    const uint32_t filled = std::min<uint32_t>(limit[kFastBits] >> (kMaxCodeLength - kFastBits), 1u << kFastBits);
    uint32_t position = 0;
    uint32_t at = 0;
    for (uint32_t l = 1; l <= kFastBits; ++l) {
        const uint32_t span = 1u << (kFastBits - l);
        const uint32_t end = std::min(limit[l] >> (kMaxCodeLength - kFastBits), filled);
        for (; at < end; at += span, ++position) {
            const uint64_t entry = static_cast<uint64_t>(sorted[position] << 4 | l) * 0x0001000100010001ull;
            uint16_t* to = fast + at;
            if (span >= 4) {
                for (uint32_t k = 0; k < span; k += 4) {
                    std::memcpy(to + k, &entry, 8);
                }
            } else if (span == 2) {
                const uint32_t pair = static_cast<uint32_t>(entry);
                std::memcpy(to, &pair, 4);
            } else {
                *to = static_cast<uint16_t>(entry);
            }
        }
    }
    std::memset(fast + filled, 0, ((1u << kFastBits) - filled) * sizeof(uint16_t));
}

[[gnu::always_inline]] inline uint32_t decodeSymbol(Cursor& c, HuffmanTable& table) {
    const uint32_t peek = c.peek16();
    const uint32_t entry = table.fast[peek >> (kMaxCodeLength - kFastBits)];
    uint32_t symbol;
    uint32_t length;
    if (entry != 0) {
        length = entry & 15;
        symbol = entry >> 4;
    } else {
        length = kFastBits + 1;
        while (length < kMaxCodeLength && peek >= table.limit[length]) {
            ++length;
        }
        const int32_t index = table.offset[length] + static_cast<int32_t>(peek >> (kMaxCodeLength - length));
        symbol = index >= 0 && static_cast<uint32_t>(index) < table.n ? table.sorted[index] : 0;
    }
    c.skip(length);
    table.count(symbol);
    return symbol;
}

uint32_t decodeHugeLength(Cursor& c) {
    uint32_t k = 0;
    while (k < 3 && c.get(1) == 1) {
        ++k;
    }
    return kHugeLengthBase[k] + c.get(kHugeLengthBits[k]);
}

struct FreeWindow {
    void operator()(uint8_t* window) const { std::free(window); }
};

// Copies 16 to a few hundred bytes between places that do not overlap, 16 at a time, the last 16 taken
// again from the end: for the lengths most matches have, cheaper than a call of the library's copy.
constexpr size_t kInlineCopyMax = 512;
inline void copyChunks(uint8_t* to, const uint8_t* from, size_t n) {
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        uint8_t chunk[16];
        std::memcpy(chunk, from + i, 16);
        std::memcpy(to + i, chunk, 16);
    }
    if (i < n) {
        uint8_t chunk[16];
        std::memcpy(chunk, from + n - 16, 16);
        std::memcpy(to + n - 16, chunk, 16);
    }
}

// Copies n bytes to `to` from `distance` back (at or after the ring's start).
inline void copyBehind(uint8_t* to, uint32_t distance, size_t n) {
    const uint8_t* from = to - distance;
    if (distance >= n) {
        if (n >= 16 && n <= kInlineCopyMax) {
            copyChunks(to, from, n);
        } else {
            std::memcpy(to, from, n);
        }
    } else if (distance >= 8) {
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::memcpy(to + i, from + i, 8);
        }
        for (; i < n; ++i) {
            to[i] = from[i];
        }
    } else if (distance == 1) {
        std::memset(to, *from, n);
    } else {
        for (size_t i = 0; i < n; ++i) {
            to[i] = from[i];
        }
    }
}

// Copies n bytes from `distance` back into the ring at `pos` (n fits before the ring's end; the source may
// lie across the wrap).
inline void copyMatch(uint8_t* window, size_t capacity, size_t pos, uint32_t distance, size_t n) {
    uint8_t* to = window + pos;
    if (distance <= pos) {
        copyBehind(to, distance, n);
        return;
    }
    // The source starts in the ring's previous lap, ahead of the destination: its part up to the ring's end
    // is read before anything of it is written (a forward copy, which memmove makes), and the rest starts at
    // the ring's start, `distance` behind the destination, as an ordinary match.
    const size_t from = pos + capacity - distance;
    const size_t first = std::min(n, capacity - from);
    if (capacity - distance >= first && first >= 16 && first <= kInlineCopyMax) {
        copyChunks(to, window + from, first); // source and destination apart
    } else {
        std::memmove(to, window + from, first);
    }
    if (first < n) {
        copyBehind(window + pos + first, distance, n - first); // now `distance` from the ring's start
    }
}

#if defined(__x86_64__)
// Adler-32 with AVX2, 64 bytes a step as two vectors of 32 (the same sums as below, twice as wide): returns
// the sum of the whole multiple of 64 bytes at the front and leaves the rest to the caller. The two
// vectors' position-weighted byte pairs are added in 16 bits (each at most 255 * (32 + 31), so the sum
// fits) and widened once. With kCopy the bytes are also stored to `to` as they are summed (and `to`
// advances with `bytes`).
template <bool kCopy>
__attribute__((target("avx2"))) uint32_t adler32Avx2(uint32_t adler, const uint8_t*& bytes, size_t& n, uint8_t*& to) {
    constexpr uint32_t kModulus = 65521;
    constexpr size_t kMaxBlock = 5552 / 64 * 64;
    uint32_t s1 = adler & 0xFFFF;
    uint32_t s2 = adler >> 16;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i weights = _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15,
                                             14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    const __m256i ones = _mm256_set1_epi16(1);
    while (n >= 64) {
        const size_t block = std::min(n, kMaxBlock) & ~size_t{63};
        __m256i byteSums = zero;
        __m256i prefixSums = zero; // byte sums before each vector of 32
        __m256i weighted = zero;
        for (size_t i = 0; i < block; i += 64) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i + 32));
            if constexpr (kCopy) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), a);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i + 32), b);
            }
            prefixSums = _mm256_add_epi64(prefixSums, byteSums);
            byteSums = _mm256_add_epi64(byteSums, _mm256_sad_epu8(a, zero));
            prefixSums = _mm256_add_epi64(prefixSums, byteSums);
            byteSums = _mm256_add_epi64(byteSums, _mm256_sad_epu8(b, zero));
            const __m256i pairs = _mm256_add_epi16(_mm256_maddubs_epi16(a, weights), _mm256_maddubs_epi16(b, weights));
            weighted = _mm256_add_epi32(weighted, _mm256_madd_epi16(pairs, ones));
        }
        alignas(32) uint64_t sums[4];
        alignas(32) uint64_t prefixes[4];
        alignas(32) uint32_t weights32[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(sums), byteSums);
        _mm256_store_si256(reinterpret_cast<__m256i*>(prefixes), prefixSums);
        _mm256_store_si256(reinterpret_cast<__m256i*>(weights32), weighted);
        const uint64_t sum = sums[0] + sums[1] + sums[2] + sums[3];
        const uint64_t prefix = prefixes[0] + prefixes[1] + prefixes[2] + prefixes[3];
        uint64_t weight = 0;
        for (uint32_t lane : weights32) {
            weight += lane;
        }
        s2 = static_cast<uint32_t>((s2 + uint64_t{s1} * block + 32 * prefix + weight) % kModulus);
        s1 = static_cast<uint32_t>((s1 + sum) % kModulus);
        bytes += block;
        n -= block;
        if constexpr (kCopy) {
            to += block;
        }
    }
    return s2 << 16 | s1;
}

bool haveAvx2() {
    static const bool have = __builtin_cpu_supports("avx2") != 0;
    return have;
}
#endif

// Adler-32 (as zlib defines it) of more bytes; with kCopy the bytes are also copied to `to` in the same
// pass (so that handing them out costs no second read). With SSE2, 16 bytes at a time: per block, the byte
// sums, the sums of the running byte sums before each 16 bytes, and the position-weighted sums within the
// 16.
template <bool kCopy>
uint32_t adler32(uint32_t adler, const uint8_t* bytes, size_t n, uint8_t* to) {
#if defined(__x86_64__)
    if (n >= 64 && haveAvx2()) {
        adler = adler32Avx2<kCopy>(adler, bytes, n, to);
    }
#endif
    constexpr uint32_t kModulus = 65521;
    constexpr size_t kMaxBlock = 5552 / 16 * 16; // the 32-bit lane sums cannot overflow within one block
    uint32_t s1 = adler & 0xFFFF;
    uint32_t s2 = adler >> 16;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i weightsLow = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i weightsHigh = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    while (n >= 16) {
        const size_t block = std::min(n, kMaxBlock) & ~size_t{15};
        __m128i byteSums = zero;
        __m128i prefixSums = zero;
        __m128i weighted = zero;
        for (size_t i = 0; i < block; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            if constexpr (kCopy) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), v);
            }
            prefixSums = _mm_add_epi32(prefixSums, byteSums);
            byteSums = _mm_add_epi32(byteSums, _mm_sad_epu8(v, zero));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), weightsLow));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), weightsHigh));
        }
        alignas(16) uint32_t lanes[3][4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes[0]), byteSums);
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes[1]), prefixSums);
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes[2]), weighted);
        const uint64_t sum = uint64_t{lanes[0][0]} + lanes[0][1] + lanes[0][2] + lanes[0][3];
        const uint64_t prefix = uint64_t{lanes[1][0]} + lanes[1][1] + lanes[1][2] + lanes[1][3];
        const uint64_t weight = uint64_t{lanes[2][0]} + lanes[2][1] + lanes[2][2] + lanes[2][3];
        s2 = static_cast<uint32_t>((s2 + uint64_t{s1} * block + 16 * prefix + weight) % kModulus);
        s1 = static_cast<uint32_t>((s1 + sum) % kModulus);
        bytes += block;
        n -= block;
        if constexpr (kCopy) {
            to += block;
        }
    }
#endif
    while (n > 0) {
        const size_t block = std::min(n, kMaxBlock);
        for (size_t i = 0; i < block; ++i) {
            s1 += bytes[i];
            s2 += s1;
            if constexpr (kCopy) {
                to[i] = bytes[i];
            }
        }
        s1 %= kModulus;
        s2 %= kModulus;
        bytes += block;
        n -= block;
        if constexpr (kCopy) {
            to += block;
        }
    }
    return s2 << 16 | s1;
}

enum class Phase : uint8_t { BlockStart, Compressed, Ended };

enum Table : uint8_t { Literal, DeltaLiteral, Main, RepLength0, RepLength1, LargeLength0, LargeLength1, DistanceLow, TableCount };

} // namespace

struct LzhamDecoder::State {
    const uint8_t* input = nullptr;
    size_t inputSize = 0;
    uint32_t expected = 0;
    uint64_t produced = 0;   // handed out (and counted in the checksum)

    // malloc'd, so that growing it can move the pages rather than copy the history (realloc).
    std::unique_ptr<uint8_t, FreeWindow> ownWindow;
    uint8_t* window = nullptr;
    size_t capacity = 0;
    size_t limit = 0;        // the most the window may grow to
    size_t pos = 0;          // write position in the ring
    uint64_t ringBase = 0;   // output bytes before ring position 0
    bool growable = false;

    Cursor cursor;
    Phase phase = Phase::BlockStart;
    uint32_t lzState = 0;
    uint32_t rep[4] = {1, 1, 1, 1};
    uint32_t pendingLength = 0; // rest of a match cut by the end of a piece
    uint32_t pendingDistance = 0;
    size_t rawLeft = 0;         // rest of a stored block
    size_t rawAt = 0;

    uint16_t isMatch[kLzStates];
    uint16_t isRep[kLzStates];
    uint16_t isRep0[kLzStates];
    uint16_t isRep0Single[kLzStates];
    uint16_t isRep1[kLzStates];
    uint16_t isRep2[kLzStates];
    HuffmanTable tables[TableCount];

    uint32_t adler = 1;
    uint32_t storedAdler = 0;
    size_t reportedInput = 0;
    size_t streamEnd = 0;
    bool finished = false;
    Status failure = Status::Ok;

    State() = default;

    void resetModels() {
        for (uint16_t* models : {isMatch, isRep, isRep0, isRep0Single, isRep1, isRep2}) {
            std::fill(models, models + kLzStates, kInitialProbability);
        }
    }

    void applyFlush(uint32_t kind) {
        if (kind == 1) {
            for (HuffmanTable& table : tables) {
                table.resetUpdateRate();
            }
        } else if (kind == 2) {
            for (HuffmanTable& table : tables) {
                table.reset();
            }
            resetModels();
        }
    }

    uint64_t total() const { return ringBase + pos; }

    bool fail(Status status) {
        failure = status;
        return false;
    }

    bool readBlock();
    bool decodeItems(size_t end, bool finishing);
    bool run(size_t end, bool finishing);
};

// Reads the next block header (and the body of a sync or end block). False on failure.
bool LzhamDecoder::State::readBlock() {
    Cursor& c = cursor;
    const uint32_t type = c.get(2);
    switch (type) {
    case 0: { // sync / flush
        applyFlush(c.get(2));
        c.alignToByte();
        const uint32_t zeros = c.get(16);
        const uint32_t ones = c.get(16);
        if (c.overran()) {
            return fail(Status::Truncated);
        }
        if (zeros != 0 || ones != 0xFFFF) {
            return fail(Status::Corrupt);
        }
        break;
    }
    case 1: { // compressed
        c.value = c.get(32);
        c.length = 0xFFFFFFFFu;
        applyFlush(c.get(2));
        lzState = 0;
        rep[0] = rep[1] = rep[2] = rep[3] = 1;
        phase = Phase::Compressed;
        break;
    }
    case 2: { // stored
        const uint32_t lengthMinus1 = c.get(24);
        const uint32_t check = c.get(8);
        if (c.overran()) {
            return fail(Status::Truncated);
        }
        if (check != ((lengthMinus1 ^ (lengthMinus1 >> 8) ^ (lengthMinus1 >> 16)) & 0xFF)) {
            return fail(Status::Corrupt);
        }
        c.alignToByte();
        const size_t at = c.bytePosition();
        const size_t n = static_cast<size_t>(lengthMinus1) + 1;
        if (n > inputSize - at) {
            return fail(Status::Truncated);
        }
        rawAt = at;
        rawLeft = n;
        c.restartAt(at + n);
        break;
    }
    default: { // end of stream
        c.alignToByte();
        storedAdler = c.get(32);
        phase = Phase::Ended;
        streamEnd = static_cast<size_t>(c.consumedBits() / 8);
        break;
    }
    }
    if (c.overran()) {
        return fail(Status::Truncated);
    }
    return true;
}

// Decodes LZ items of the current compressed block into the ring up to `end`. Stops at the end of the block
// (phase BlockStart), when the ring is full up to `end` (a cut match is kept pending), or on a failure.
// With `finishing` (the declared size is reached) any item that produces output fails the stream.
bool LzhamDecoder::State::decodeItems(size_t end, bool finishing) {
    Cursor c = cursor;
    uint8_t* const w = window;
    size_t p = pos;
    uint32_t s = lzState;
    uint32_t r0 = rep[0], r1 = rep[1], r2 = rep[2], r3 = rep[3];
    HuffmanTable& lit = tables[Literal];
    HuffmanTable& deltaLit = tables[DeltaLiteral];
    HuffmanTable& mainTable = tables[Main];
    HuffmanTable& lowBits = tables[DistanceLow];
    Status result = Status::Ok;
    for (;;) {
        if (p == end && !finishing) {
            break;
        }
        if (c.next > inputSize && c.overran()) {
            result = Status::Truncated;
            break;
        }
        if (c.bit(isMatch[s]) == 0) {
            uint32_t byte;
            if (s < kFirstMatchState) {
                byte = decodeSymbol(c, lit);
            } else {
                if (r0 > ringBase + p) {
                    result = Status::Corrupt;
                    break;
                }
                const size_t from = r0 <= p ? p - r0 : p + capacity - r0;
                byte = decodeSymbol(c, deltaLit) ^ w[from];
            }
            if (p == end) {
                result = Status::TooLong;
                break;
            }
            w[p++] = static_cast<uint8_t>(byte);
            s = kAfterLiteral[s];
            continue;
        }
        const bool afterMatch = s >= kFirstMatchState;
        uint32_t length;
        if (c.bit(isRep[s]) != 0) {
            if (c.bit(isRep0[s]) != 0) {
                if (c.bit(isRep0Single[s]) != 0) {
                    length = 1;
                    s = afterMatch ? 11 : 9;
                } else {
                    length = decodeSymbol(c, tables[RepLength0 + afterMatch]) + 2;
                    if (length == kRepLengthEscape) {
                        length = decodeHugeLength(c);
                    }
                    s = afterMatch ? 11 : 8;
                }
            } else {
                length = decodeSymbol(c, tables[RepLength0 + afterMatch]) + 2;
                if (length == kRepLengthEscape) {
                    length = decodeHugeLength(c);
                }
                if (c.bit(isRep1[s]) != 0) {
                    std::swap(r0, r1);
                } else if (c.bit(isRep2[s]) != 0) {
                    const uint32_t t = r2;
                    r2 = r1;
                    r1 = r0;
                    r0 = t;
                } else {
                    const uint32_t t = r3;
                    r3 = r2;
                    r2 = r1;
                    r1 = r0;
                    r0 = t;
                }
                s = afterMatch ? 11 : 8;
            }
        } else {
            const uint32_t x = decodeSymbol(c, mainTable);
            if (x < 2) {
                if (x == 0) { // end of block
                    c.alignToByte();
                    phase = Phase::BlockStart;
                    break;
                }
                r0 = r1 = r2 = r3 = 1; // partial state reset
                s = 0;
                continue;
            }
            const uint32_t y = x - 2;
            const uint32_t lengthCode = y & 7;
            const uint32_t slot = (y >> 3) + 1;
            if (lengthCode < 7) {
                length = lengthCode + 2;
            } else {
                length = 9 + decodeSymbol(c, tables[LargeLength0 + afterMatch]);
                if (length == kRepLengthEscape) {
                    length = decodeHugeLength(c);
                }
            }
            const uint32_t extraBits = kSlots.extra[slot];
            uint32_t extra;
            if (extraBits < 3) {
                extra = c.getOrZero(extraBits);
            } else {
                extra = extraBits > 4 ? c.get(extraBits - 4) << 4 : 0;
                const uint32_t low = decodeSymbol(c, lowBits);
                if (extraBits == 3 && low >= 8) {
                    result = Status::Corrupt;
                    break;
                }
                extra += low;
            }
            r3 = r2;
            r2 = r1;
            r1 = r0;
            r0 = kSlots.base[slot] + extra;
            s = afterMatch ? 10 : 7;
        }
        if (r0 > ringBase + p) {
            result = Status::Corrupt;
            break;
        }
        if (finishing) {
            result = Status::TooLong;
            break;
        }
        const size_t n = std::min<size_t>(length, end - p);
        copyMatch(w, capacity, p, r0, n);
        p += n;
        if (n < length) {
            pendingLength = static_cast<uint32_t>(length - n);
            pendingDistance = r0;
            break;
        }
    }
    cursor = c;
    pos = p;
    lzState = s;
    rep[0] = r0;
    rep[1] = r1;
    rep[2] = r2;
    rep[3] = r3;
    return result == Status::Ok ? true : fail(result);
}

// Decodes into the ring up to `end`. Returns with the ring full up to `end`, at the end block, or on a
// failure (false). With `finishing`, parses the rest of the stream, which must produce nothing.
bool LzhamDecoder::State::run(size_t end, bool finishing) {
    for (;;) {
        if (pendingLength != 0) {
            if (pos == end) {
                return finishing ? fail(Status::TooLong) : true;
            }
            const size_t n = std::min<size_t>(pendingLength, end - pos);
            copyMatch(window, capacity, pos, pendingDistance, n);
            pos += n;
            pendingLength -= static_cast<uint32_t>(n);
            continue;
        }
        if (rawLeft != 0) {
            if (pos == end) {
                return finishing ? fail(Status::TooLong) : true;
            }
            const size_t n = std::min(rawLeft, end - pos);
            std::memcpy(window + pos, input + rawAt, n);
            pos += n;
            rawAt += n;
            rawLeft -= n;
            continue;
        }
        switch (phase) {
        case Phase::Ended:
            return true;
        case Phase::Compressed:
            if (!decodeItems(end, finishing)) {
                return false;
            }
            if (phase == Phase::Compressed && pendingLength == 0) {
                return true; // the ring is full up to `end`
            }
            break;
        case Phase::BlockStart:
            if (pos == end && !finishing) {
                return true;
            }
            if (!readBlock()) {
                return false;
            }
            break;
        }
    }
}

const char* LzhamDecoder::describe(Status status) {
    switch (status) {
    case Status::Ok: return "no failure";
    case Status::End: return "the stream is complete";
    case Status::Truncated: return "the compressed stream is truncated";
    case Status::EndedEarly: return "the compressed stream ends before its declared size";
    case Status::TooLong: return "the compressed stream holds more than its declared size";
    case Status::Corrupt: return "the compressed stream is corrupt";
    case Status::ChecksumMismatch: return "the checksum of the decompressed content does not match";
    case Status::NoMemory: return "no memory for the decompression window";
    case Status::NotReady: return "the decoder was not started";
    }
    return "unknown failure";
}

LzhamDecoder::LzhamDecoder() = default;
LzhamDecoder::~LzhamDecoder() = default;

bool LzhamDecoder::start(const uint8_t* input, size_t inputSize, int dictionaryLog2, uint32_t uncompressedSize) {
    release();
    if (!isSupportedDictionaryLog2(dictionaryLog2)) {
        return false;
    }
    std::unique_ptr<State> state(new (std::nothrow) State());
    if (state == nullptr) {
        return false;
    }
    State& s = *state;
    s.input = input;
    s.inputSize = input != nullptr ? inputSize : 0;
    s.cursor.input = s.input;
    s.cursor.size = s.inputSize;
    s.expected = uncompressedSize;
    s.limit = std::max<size_t>(1, std::min<size_t>(size_t{1} << dictionaryLog2, uncompressedSize));
    s.capacity = std::min(s.limit, kInitialWindow);
    s.ownWindow.reset(static_cast<uint8_t*>(std::malloc(s.capacity)));
    if (s.ownWindow == nullptr) {
        return false;
    }
    s.window = s.ownWindow.get();
    s.growable = true;
    const uint32_t mainSymbols = 2 + 8 * (slotCount(dictionaryLog2) - 1);
    const uint32_t sizes[TableCount] = {256, 256, mainSymbols, 257, 257, 250, 250, 16};
    for (int i = 0; i < TableCount; ++i) {
        s.tables[i].init(sizes[i]);
    }
    s.resetModels();
    state_ = std::move(state);
    return true;
}

void LzhamDecoder::release() {
    state_.reset();
}

uint32_t LzhamDecoder::remaining() const {
    return state_ != nullptr ? static_cast<uint32_t>(state_->expected - state_->produced) : 0;
}

size_t LzhamDecoder::trailingBytes() const {
    return state_ != nullptr && state_->finished ? state_->inputSize - state_->streamEnd : 0;
}

size_t LzhamDecoder::windowCapacity() const {
    return state_ != nullptr && state_->growable ? state_->capacity : 0;
}

LzhamDecoder::Piece LzhamDecoder::decode(size_t maxBytes) {
    return decodePiece(maxBytes, nullptr);
}

LzhamDecoder::Piece LzhamDecoder::decodeInto(uint8_t* out, size_t maxBytes) {
    return decodePiece(out != nullptr ? maxBytes : 0, out);
}

LzhamDecoder::Piece LzhamDecoder::decodePiece(size_t maxBytes, uint8_t* copyTo) {
    Piece piece;
    if (state_ == nullptr) {
        return piece; // NotReady
    }
    State& s = *state_;
    if (s.failure != Status::Ok) {
        piece.status = s.failure;
        return piece;
    }
    if (s.finished) {
        piece.status = Status::End;
        return piece;
    }
    if (s.pos == s.capacity && s.produced < s.expected) {
        if (s.growable && s.capacity < s.limit) {
            // The ring only wraps at its limit, so the history is [0, pos).
            const size_t grown = std::min(s.limit, s.capacity * 2);
            // Large blocks are remapped by realloc, not copied: the history stays where the pages are.
            auto* bigger = static_cast<uint8_t*>(std::realloc(s.ownWindow.get(), grown));
            if (bigger == nullptr) {
                s.failure = piece.status = Status::NoMemory;
                return piece;
            }
            (void)s.ownWindow.release();
            s.ownWindow.reset(bigger);
            s.window = bigger;
            s.capacity = grown;
        } else {
            s.ringBase += s.capacity;
            s.pos = 0;
        }
    }
    const size_t start = s.pos;
    const size_t room = std::min({maxBytes, static_cast<size_t>(s.expected - s.produced), s.capacity - start});
    bool ok = s.run(start + room, false);
    const size_t produced = s.pos - start;
    const bool copied = ok && copyTo != nullptr;
    if (ok) {
        s.adler = copyTo != nullptr ? adler32<true>(s.adler, s.window + start, produced, copyTo)
                                    : adler32<false>(s.adler, s.window + start, produced, nullptr);
        s.produced += produced;
        if (s.produced == s.expected && s.phase != Phase::Ended) {
            ok = s.run(s.pos, true);
        }
    }
    if (ok && s.phase == Phase::Ended) {
        if (s.produced != s.expected) {
            ok = s.fail(Status::EndedEarly);
        } else if (s.storedAdler != s.adler) {
            ok = s.fail(Status::ChecksumMismatch);
        } else {
            s.finished = true;
        }
    }
    const size_t consumed = static_cast<size_t>(std::min<uint64_t>((s.cursor.consumedBits() + 7) / 8, s.inputSize));
    const size_t inputUsed = std::max(consumed, s.finished ? s.streamEnd : size_t{0});
    if (inputUsed > s.reportedInput) {
        piece.consumed = inputUsed - s.reportedInput;
        s.reportedInput = inputUsed;
    }
    if (!ok) {
        if (copied) {
            std::memset(copyTo, 0, produced); // copied before the rest of the stream failed its checks
        }
        piece.status = s.failure;
        return piece;
    }
    if (produced == 0 && s.finished) {
        piece.status = Status::End;
        return piece;
    }
    piece.status = Status::Ok;
    piece.bytes = copyTo != nullptr ? copyTo : s.window + start;
    piece.produced = produced;
    return piece;
}

void LzhamDecoder::codeLengths(const uint16_t* frequencies, uint32_t n, uint8_t* lengths) {
    if (frequencies == nullptr || lengths == nullptr || n < 2 || n > kMaxSymbols) {
        return;
    }
    auto table = std::make_unique<HuffmanTable>();
    table->n = n;
    std::copy(frequencies, frequencies + n, table->freq);
    table->computeLengths();
    std::copy(table->length, table->length + n, lengths);
}

LzhamDecoder::Status LzhamDecoder::decodeBuffer(const uint8_t* input, size_t inputSize, int dictionaryLog2,
                                                uint8_t* out, size_t outSize) {
    if (outSize > 0xFFFFFFFFu || (out == nullptr && outSize != 0)) {
        return Status::TooLong;
    }
    LzhamDecoder decoder;
    if (!decoder.start(input, inputSize, dictionaryLog2, 0)) {
        return isSupportedDictionaryLog2(dictionaryLog2) ? Status::NoMemory : Status::NotReady;
    }
    // Decode straight into the caller's buffer: it holds the whole output, so it never wraps.
    State& s = *decoder.state_;
    s.ownWindow.reset();
    s.window = out;
    s.capacity = s.limit = outSize;
    s.growable = false;
    s.expected = static_cast<uint32_t>(outSize);
    const Piece piece = decoder.decode(outSize);
    if (piece.status != Status::Ok && piece.status != Status::End) {
        return piece.status;
    }
    return s.finished ? Status::Ok : Status::EndedEarly;
}

} // namespace ql
