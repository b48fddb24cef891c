// Hashing against libraries doing the same job in the same run: FNV-1a against std::hash of a string_view
// (libstdc++'s byte hash), CRC-32 against zlib's crc32, MD5 against OpenSSL's MD5.

#define OPENSSL_SUPPRESS_DEPRECATED // the one-shot MD5 call: the reference with the least overhead
#include <benchmark/benchmark.h>
#include <openssl/md5.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Hash.h"
#include "core/Md5.h"

namespace {

// Built on the first call and shared by the three ShortNames benchmarks. Lengths run from 1
// character ("x") to 18 ("LeaderboardRowView"), so the cost of a call weighs as much here as the
// cost per byte.
const std::vector<std::string>& shortNames() {
    static const std::vector<std::string> names = {
        "Button",       "TextField",         "DisplayObject", "SpriteSheet",     "HeroCard",
        "BattleUnit",   "ResourceEntry",     "x",             "TweenManager",    "ContentIndex",
        "PlayerAvatar", "AllianceBadgeIcon", "GemPack",       "ShopOfferWindow", "LeaderboardRowView",
    };
    return names;
}

// Hands out one shared buffer that only grows. The result can be longer than n, so callers pass
// their own length to the hash instead of bytes.size(). Growing may move the storage: a data()
// pointer taken earlier must not be used after a call with a larger n.
const std::vector<uint8_t>& bytesOfSize(size_t n) {
    static std::vector<uint8_t> bytes;
    if (bytes.size() < n) {
        bytes.resize(n);
        // Restarting from the same seed and refilling from the front gives a prefix the same bytes
        // whatever size was asked for first.
        uint32_t x = 12345;
        for (auto& b : bytes) {
            x = x * 1103515245u + 12345u;
            // The top byte is taken because the low bits of a generator modulo 2^32 repeat
            // quickly, the lowest eight every 256 steps. The first step gives x = 3554416254, and
            // its top byte is 211.
            b = static_cast<uint8_t>(x >> 24);
        }
    }
    return bytes;
}

// ---- FNV-1a

void BM_Fnv1a32_ShortNames(benchmark::State& state) {
    const auto& names = shortNames();
    for (auto _ : state) {
        for (const auto& name : names) {
            // The hash has no other use, so without DoNotOptimize the compiler could drop the call
            // and time an empty loop.
            benchmark::DoNotOptimize(ql::fnv1a32(name.c_str(), name.size()));
        }
    }
    // One iteration hashes all 15 names, so 1000 iterations count as 15000 items and the rate
    // reads as names per second.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_Fnv1a32_ShortNames);

void BM_Fnv1a64_ShortNames(benchmark::State& state) {
    const auto& names = shortNames();
    for (auto _ : state) {
        for (const auto& name : names) {
            benchmark::DoNotOptimize(ql::fnv1a64(name.data(), name.size()));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_Fnv1a64_ShortNames);

void BM_StdHash_ShortNames(benchmark::State& state) {
    const auto& names = shortNames();
    std::hash<std::string_view> hash;
    for (auto _ : state) {
        for (const auto& name : names) {
            // The view refers to the string's own characters, so no copy is timed with the hash.
            benchmark::DoNotOptimize(hash(std::string_view(name)));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_StdHash_ShortNames);

void BM_Fnv1a32_4K(benchmark::State& state) {
    const auto& bytes = bytesOfSize(4096);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ql::fnv1a32(reinterpret_cast<const char*>(bytes.data()), 4095));
    }
    state.SetBytesProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_Fnv1a32_4K);

void BM_Fnv1a64_4K(benchmark::State& state) {
    const auto& bytes = bytesOfSize(4096);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ql::fnv1a64(bytes.data(), 4096));
    }
    state.SetBytesProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_Fnv1a64_4K);

void BM_StdHash_4K(benchmark::State& state) {
    const auto& bytes = bytesOfSize(4096);
    std::hash<std::string_view> hash;
    // Limits the hash to 4096 bytes even when the shared buffer is larger. It stays valid because
    // nothing grows the buffer during the loop.
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), 4096);
    for (auto _ : state) {
        benchmark::DoNotOptimize(hash(view));
    }
    state.SetBytesProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_StdHash_4K);

// ---- CRC-32

void BM_Crc32_Ours(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    const auto& bytes = bytesOfSize(n);
    for (auto _ : state) {
        // crc32Update works on this value through a pointer, so it starts at 0 in every iteration;
        // that is the start value for which checkAgainstReferences compares the result with zlib.
        uint32_t crc = 0;
        ql::crc32Update(bytes.data(), static_cast<uint32_t>(n), &crc);
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(n));
}
BENCHMARK(BM_Crc32_Ours)->Arg(64)->Arg(4096)->Arg(1 << 20);

void BM_Crc32_Zlib(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    const auto& bytes = bytesOfSize(n);
    for (auto _ : state) {
        benchmark::DoNotOptimize(crc32(0L, bytes.data(), static_cast<uInt>(n)));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(n));
}
BENCHMARK(BM_Crc32_Zlib)->Arg(64)->Arg(4096)->Arg(1 << 20);

// ---- MD5

void BM_Md5_Ours(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    const auto& bytes = bytesOfSize(n);
    for (auto _ : state) {
        // A new object for each message, so its construction is timed too, and the digest is read
        // only after finalize().
        ql::Md5 md5;
        md5.update(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(n));
        md5.finalize();
        benchmark::DoNotOptimize(md5.digest);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(n));
}
BENCHMARK(BM_Md5_Ours)->Arg(64)->Arg(4096)->Arg(1 << 20);

void BM_Md5_OpenSsl(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    const auto& bytes = bytesOfSize(n);
    unsigned char digest[MD5_DIGEST_LENGTH];
    for (auto _ : state) {
        // With a buffer supplied, OpenSSL writes the 16 digest bytes there instead of into its own
        // static array.
        MD5(bytes.data(), n, digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(n));
}
BENCHMARK(BM_Md5_OpenSsl)->Arg(64)->Arg(4096)->Arg(1 << 20);

// Same results as the references, checked once before timing.
int checkAgainstReferences() {
    // 1 MiB is also the largest size the benchmarks ask for, so once this has run their calls to
    // bytesOfSize neither refill nor move the buffer.
    const auto& bytes = bytesOfSize(1 << 20);
    uint32_t ours = 0;
    ql::crc32Update(bytes.data(), 1 << 20, &ours);
    if (ours != crc32(0L, bytes.data(), 1 << 20)) {
        // A mismatch ends the whole program, so no timings are reported for a wrong CRC or, below,
        // a wrong digest.
        std::abort();
    }
    ql::Md5 md5;
    md5.update(reinterpret_cast<const char*>(bytes.data()), 1 << 20);
    md5.finalize();
    unsigned char digest[MD5_DIGEST_LENGTH];
    MD5(bytes.data(), 1 << 20, digest);
    if (std::memcmp(digest, md5.digest, 16) != 0) {
        std::abort();
    }
    return 0;
}
// The constant exists for its initialiser, which runs the check during static initialisation;
// removing it as unused would remove the check.
const int kChecked = checkAgainstReferences();

} // namespace
