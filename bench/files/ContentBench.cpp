// The content manifest and update: reading a 10,000-entry manifest, building the content index from it and
// listing the files to download, each against a plain reference (nlohmann-json alone, a std::map fill, the
// listing's decisions by hand with a hash map and stat); and the SHA-1 of a download as it arrives (temporary file, digest,
// move) against the same writes and digest by hand, OpenSSL's one-shot SHA-1 and the `openssl dgst -sha1`
// command on the same file.
//
//   cmake --build build/release --target vfs_bench && build/release/bench/vfs_bench --benchmark_filter=Content

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <malloc.h>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

#include "files/ContentIndex.h"
#include "files/ContentManifest.h"
#include "files/FileOperations.h"
#include "files/StandardDirectories.h"
#include "json/ContentManifestReader.h"
#include "port/http/HttpClient.h"
#include "port/http/RecordingHttpTransport.h"

namespace {

using namespace ql;

// Times manifest parsing, index building, download listing and SHA-1 work on generated data. The
// manifest cases share one Content, made by the first call of content(): two parsed manifests and
// scratch folders that the file system code is pointed at. The digest cases share one
// DownloadBody, made by body(): 64 MiB of repeatable bytes, also written to a file for the command
// line tool. Both are function-local statics fetched before the timed loops, so their set-up stays
// out of the figures, and their destructors remove the folders.
constexpr int kEntries = 10000;
// 67,108,864 bytes, which is exactly 4096 pieces of kChunkBytes.
constexpr size_t kDownloadBytes = 64u << 20;
constexpr size_t kChunkBytes = 16384; // what libcurl hands over at a time

// A made-up digest of the right shape: 40 hex digits and the terminator fill the 41 bytes. The
// product wraps at 32 bits, and as the multiplier is odd, different i still give different
// digests. i = 0 gives forty zeros, i = 1 gives 32 zeros followed by 9e3779b1.
std::string digestOf(int i) {
    char text[41];
    std::snprintf(text, sizeof text, "%040x", i * 2654435761u);
    return text;
}

// Spreads the files over 50 folders: i = 123 gives assets/dir23/file00123.bin. The Content
// constructor creates the same 50 folders, so the two must change together.
std::string nameOf(int i) {
    char text[64];
    std::snprintf(text, sizeof text, "assets/dir%02d/file%05d.bin", i % 50, i);
    return text;
}

// With changedEvery = 7, entries 0, 7, 14 and so on up to 9996 take their successor's digest, 1429
// in all; the others match the text made with 0.
std::string manifestText(int changedEvery) {
    std::string text = "{\"sha\": \"v2\", \"minVersion\": \"1.0.0\", \"files\": [";
    for (int i = 0; i < kEntries; ++i) {
        // The comma goes before each entry but the first, so the list has no trailing comma, which
        // JSON does not allow.
        text += i ? ",\n" : "\n";
        // The test for > 0 comes first and keeps the remainder from dividing by zero when no entry
        // is to change.
        const std::string digest = changedEvery > 0 && i % changedEvery == 0 ? digestOf(i + 1) : digestOf(i);
        text += "{\"name\": \"" + nameOf(i) + "\", \"sha\": \"" + digest + "\", \"download\": true, \"first\": " +
                (i % 3 == 0 ? "true" : "false") + ", \"size\": " + std::to_string(1000 + i) + "}";
    }
    return text + "]}";
}

// Scratch resource and documents folders; half of the files lie in the resource folder.
struct Content {
    std::string root;
    std::string activeText;
    std::string bundleText;
    ContentManifestPtr active;
    ContentManifestPtr bundle;

    Content() {
        installContentManifestReader();
        std::string pattern = (std::filesystem::temp_directory_path() / "ql-content-bench-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the writable buffer of a non-const
        // string.
        root = ::mkdtemp(pattern.data());
        const std::string resources = root + "/content";
        const std::string documents = root + "/documents";
        // The folder numbers are padded to two digits to match nameOf. They must exist before the
        // files are made, as fopen does not create folders.
        for (int d = 0; d < 50; ++d) {
            std::filesystem::create_directories(resources + "/assets/dir" + (d < 10 ? "0" : "") + std::to_string(d));
        }
        std::filesystem::create_directories(documents);
        // Even-numbered entries get a file, 5000 in all. The files are empty: the stat reference
        // asks just whether they exist.
        for (int i = 0; i < kEntries; i += 2) {
            std::FILE* f = std::fopen((resources + "/" + nameOf(i)).c_str(), "wb");
            if (f) {
                std::fclose(f);
            }
        }
        // These overrides act outside this object, so the destructor undoes them. The documents
        // folder stays empty, so no entry counts as already downloaded.
        overrideStandardDirectory(StandardDirectoryKind::kResources, String(resources.c_str()));
        overrideStandardDirectory(StandardDirectoryKind::kDocuments, String(documents.c_str()));
        // The active manifest differs from the bundle's in every seventh digest, while names and
        // order are the same.
        activeText = manifestText(7);
        bundleText = manifestText(0);
        active = ContentManifest::parse(activeText.data(), activeText.size(), "bench");
        bundle = ContentManifest::parse(bundleText.data(), bundleText.size(), "bench");
    }
    ~Content() {
        // Put back before the folders go, so the overrides do not name deleted ones.
        resetStandardDirectories();
        std::error_code ec;
        // The error_code form reports a failed removal through ec, where the other form would
        // throw out of a destructor.
        std::filesystem::remove_all(root, ec);
    }
};

Content& content() {
    static Content c;
    return c;
}

// Bytes in allocated blocks as glibc counts them, the allocator's own overhead included. The
// callers subtract two readings, so what matters is which objects are alive in between.
size_t heapInUse() { return mallinfo2().uordblks; }

void BM_ContentManifestParse(benchmark::State& state) {
    const std::string& text = content().activeText;
    for (auto _ : state) {
        ContentManifestPtr manifest = ContentManifest::parse(text.data(), text.size(), "bench");
        benchmark::DoNotOptimize(manifest.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ContentManifestParse)->Unit(benchmark::kMillisecond);

void BM_ContentManifestParse_NlohmannReference(benchmark::State& state) {
    const std::string& text = content().activeText;
    for (auto _ : state) {
        // The false turns parse exceptions off: bad input would give a discarded value and not a
        // throw. The nullptr means no callback.
        nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ContentManifestParse_NlohmannReference)->Unit(benchmark::kMillisecond);

void BM_ContentIndexBuild(benchmark::State& state) {
    const ContentManifest& manifest = *content().active;
    // Listed once before the loop, so the figure covers the index build alone.
    const std::vector<String> toDownload = listFlaggedFiles(manifest);
    size_t retained = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        std::unique_ptr<ContentIndex> index = ContentIndex::build(manifest, toDownload);
        // Read while the index is still alive, or the difference would miss it. Each iteration
        // overwrites the value, so the last one is reported. The std::map case takes its readings
        // inside the timed loop as well, so both figures carry that cost.
        retained = heapInUse() - before;
        benchmark::DoNotOptimize(index.get());
    }
    state.counters["entries"] = kEntries;
    state.counters["heap_bytes"] = static_cast<double>(retained);
    state.counters["bytes_per_entry"] = static_cast<double>(retained) / kEntries;
}
BENCHMARK(BM_ContentIndexBuild)->Unit(benchmark::kMillisecond);

// The same names and digests into a std::map<std::string, std::string>.
void BM_ContentIndexBuild_StdMapReference(benchmark::State& state) {
    const ContentManifest& manifest = *content().active;
    size_t retained = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        std::map<std::string, std::string> map;
        for (const ContentFileEntry& entry : manifest.files()) {
            // Both strings are copied into the node. Names contain i and so are unique; emplace
            // would otherwise keep the first of two equal names.
            map.emplace(entry.name.c_str(), entry.digest.c_str());
        }
        retained = heapInUse() - before;
        benchmark::DoNotOptimize(map);
    }
    state.counters["heap_bytes"] = static_cast<double>(retained);
    state.counters["bytes_per_entry"] = static_cast<double>(retained) / kEntries;
}
BENCHMARK(BM_ContentIndexBuild_StdMapReference)->Unit(benchmark::kMillisecond);

void BM_ContentListFilesToDownload(benchmark::State& state) {
    Content& c = content();
    size_t listed = 0;
    for (auto _ : state) {
        std::vector<String> names = listFilesToDownload(*c.active, c.bundle.get(), true, false);
        // The count is reported so that it can be held against the stat reference, which works on
        // the same manifests and folders.
        listed = names.size();
        benchmark::DoNotOptimize(names.data());
    }
    state.counters["listed"] = static_cast<double>(listed);
}
BENCHMARK(BM_ContentListFilesToDownload)->Unit(benchmark::kMillisecond);

// The floor of the listing, doing its job by hand: the bundle's digests in a hash map, and for each entry
// the stat calls the same decisions need (a changed file: the documents copy; an unchanged one: the
// resource folder, then the documents folder when it is not there), the same list as the result.
void BM_ContentListFilesToDownload_StatReference(benchmark::State& state) {
    Content& c = content();
    const std::string resources = c.root + "/content/";
    const std::string documents = c.root + "/documents/";
    // Copied into std::string pairs before timing, so the loop does not pay for the conversion.
    std::vector<std::pair<std::string, std::string>> active;
    for (const ContentFileEntry& entry : c.active->files()) {
        active.emplace_back(entry.name.c_str(), entry.digest.c_str());
    }
    std::vector<std::pair<std::string, std::string>> bundle;
    for (const ContentFileEntry& entry : c.bundle->files()) {
        bundle.emplace_back(entry.name.c_str(), entry.digest.c_str());
    }
    auto exists = [](const std::string& path) {
        struct stat info;
        return ::stat(path.c_str(), &info) == 0;
    };
    size_t listed = 0;
    for (auto _ : state) {
        // The views point into the strings of the bundle vector, which must stay unchanged while
        // the map lives. The map is built in each iteration because building it is part of the job
        // being measured.
        std::unordered_map<std::string_view, std::string_view> bundleDigests;
        bundleDigests.reserve(bundle.size());
        for (const auto& [name, digest] : bundle) {
            bundleDigests.emplace(name, digest);
        }
        std::vector<std::string> names;
        for (const auto& [name, digest] : active) {
            const auto found = bundleDigests.find(name);
            // An entry the bundle does not have counts as unchanged and is looked for in both
            // folders.
            const bool changed = found != bundleDigests.end() && found->second != digest;
            // The && binds tighter than the ?:, and it stops at the first file found. Entry 14 is
            // changed, so one stat in documents misses and it is listed; entry 2 is found in
            // resources after one stat; entry 3 misses in both folders and is listed.
            const bool list = changed ? !exists(documents + name) : !exists(resources + name) && !exists(documents + name);
            if (list) {
                names.push_back(name);
            }
        }
        listed = names.size();
        benchmark::DoNotOptimize(names.data());
    }
    // With these folders it comes to 5715: the 5000 odd entries, which have no file, and the 715
    // even ones whose digest changed.
    state.counters["listed"] = static_cast<double>(listed);
}
BENCHMARK(BM_ContentListFilesToDownload_StatReference)->Unit(benchmark::kMillisecond);

// --- SHA-1 of a download ---

struct DownloadBody {
    std::string root;
    std::string bytes;
    std::string file;
    // In units of 2^20 bytes per second. It stays 0 when the tool is not installed or its first
    // run fails.
    double opensslDgstMBps = 0;

    DownloadBody() : bytes(kDownloadBytes, '\0') {
        std::string pattern = (std::filesystem::temp_directory_path() / "ql-sha-bench-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        uint32_t x = 1;
        for (char& b : bytes) {
            // A fixed start value gives the same bytes in each run. The arithmetic wraps at 32
            // bits, and the top byte is taken because the low bits of such a sequence repeat after
            // few steps. The first step gives 1015568748, whose top byte is 60.
            x = x * 1664525u + 1013904223u;
            b = static_cast<char>(x >> 24);
        }
        file = root + "/body.bin";
        std::FILE* f = std::fopen(file.c_str(), "wb");
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        // The command line tool on the same file, when it is installed (best of three runs).
        if (std::system("command -v openssl >/dev/null 2>&1") == 0) {
            const std::string command = "openssl dgst -sha1 " + file + " >/dev/null";
            double best = 0;
            for (int run = 0; run < 3; ++run) {
                const auto begin = std::chrono::steady_clock::now();
                if (std::system(command.c_str()) != 0) {
                    break;
                }
                // Wall time of the whole command, so starting the shell and the tool is included.
                const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
                // The body is 64 units of 2^20 bytes, so a run of 0.1 seconds counts as 640. The
                // fastest run is kept, as it is the one least disturbed by other work.
                best = std::max(best, static_cast<double>(kDownloadBytes) / (1 << 20) / seconds);
            }
            opensslDgstMBps = best;
        }
    }
    ~DownloadBody() {
        std::error_code ec;
        // Also removes the files that the download cases leave beside the body.
        std::filesystem::remove_all(root, ec);
    }
};

DownloadBody& body() {
    static DownloadBody b;
    return b;
}

// The download path without the network: the body arrives in 16 KiB pieces, is written to a temporary
// file and digested as it comes, checked and renamed over its destination.
void BM_ContentDownloadSha1(benchmark::State& state) {
    DownloadBody& b = body();
    const std::string expected = sha1Hex(b.bytes.data(), b.bytes.size());
    // Declared before the client, whose callback holds a reference to it, so it is destroyed after
    // the client.
    std::deque<std::function<void()>> posted;
    auto transport = std::make_unique<RecordingHttpTransport>();
    // Taken before the transport is moved into the client, since the benchmark still has to play
    // the server's side through it.
    RecordingHttpTransport* wire = transport.get();
    // Work the client posts is queued and runs when the loop below drains it, on this same thread.
    HttpClient client([&](std::function<void()> work) { posted.push_back(std::move(work)); }, std::move(transport));
    const std::string destination = b.root + "/downloaded.bin";
    for (auto _ : state) {
        client.download("https://content.invalid/body.bin", destination, expected, kDownloadBytes);
        // The request has to be made first; then the reply hands over the body in kChunkBytes
        // pieces.
        wire->respond(200, b.bytes, -2, kChunkBytes);
        while (!posted.empty()) {
            // Run in place and popped afterwards. Work that posts more work is fine: push_back on
            // a deque leaves references to its elements valid, and the loop goes on until the
            // queue is empty.
            posted.front()();
            posted.pop_front();
        }
        // Stops the case when a download did not finish, so a failed one is not reported as a
        // speed.
        if (client.getStatus() != HttpClient::kDone) {
            state.SkipWithError("download failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kDownloadBytes));
    state.counters["openssl_dgst_MBps"] = b.opensslDgstMBps;
}
BENCHMARK(BM_ContentDownloadSha1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference of the download's own work by hand: the same pieces written to a temporary file and fed to
// the digest as they come, the file closed and moved into place, the digest compared.
void BM_ContentDownloadSha1_WriteAndDigestReference(benchmark::State& state) {
    DownloadBody& b = body();
    const std::string expected = sha1Hex(b.bytes.data(), b.bytes.size());
    const std::string temporary = b.root + "/reference.part";
    const std::string destination = b.root + "/reference.bin";
    // One context serves all iterations; EVP_DigestInit_ex starts it afresh each time.
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        std::FILE* file = std::fopen(temporary.c_str(), "wb");
        if (file == nullptr) {
            state.SkipWithError("no temporary file");
            break;
        }
        EVP_DigestInit_ex(context, EVP_sha1(), nullptr);
        for (size_t at = 0; at < b.bytes.size(); at += kChunkBytes) {
            // Limits the last piece to what is left. With the present sizes all 4096 pieces are
            // full, but another kDownloadBytes need not divide evenly.
            const size_t n = std::min(kChunkBytes, b.bytes.size() - at);
            std::fwrite(b.bytes.data() + at, 1, n, file);
            EVP_DigestUpdate(context, b.bytes.data() + at, n);
        }
        // Closing writes out what stdio still buffers, so the file is complete before it is
        // renamed.
        std::fclose(file);
        EVP_DigestFinal_ex(context, digest, &length);
        char hex[2 * EVP_MAX_MD_SIZE + 1];
        for (unsigned int i = 0; i < length; ++i) {
            // Writes two digits and a terminator, and the next byte's digits overwrite that
            // terminator. The 20 bytes of a SHA-1 thus end as 40 digits and one terminator; a byte
            // of 10 becomes 0a.
            std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
        }
        // The digest is compared first, so a mismatch leaves the destination untouched. Both paths
        // lie in one folder, so the rename stays on one file system, and it replaces the file of
        // the iteration before.
        if (expected != hex || std::rename(temporary.c_str(), destination.c_str()) != 0) {
            state.SkipWithError("reference download failed");
            break;
        }
    }
    EVP_MD_CTX_free(context);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kDownloadBytes));
}
BENCHMARK(BM_ContentDownloadSha1_WriteAndDigestReference)->Unit(benchmark::kMillisecond)->UseRealTime();

// The digest alone, fed in the same pieces.
void BM_ContentSha1Streaming(benchmark::State& state) {
    DownloadBody& b = body();
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        EVP_DigestInit_ex(context, EVP_sha1(), nullptr);
        for (size_t at = 0; at < b.bytes.size(); at += kChunkBytes) {
            // The same 4096 update calls as the reference above but without the file, so the gap
            // between the two figures is the cost of writing, closing and renaming.
            EVP_DigestUpdate(context, b.bytes.data() + at, std::min(kChunkBytes, b.bytes.size() - at));
        }
        EVP_DigestFinal_ex(context, digest, &length);
        benchmark::DoNotOptimize(digest);
    }
    EVP_MD_CTX_free(context);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kDownloadBytes));
}
BENCHMARK(BM_ContentSha1Streaming)->Unit(benchmark::kMillisecond);

void BM_ContentSha1_OneShotReference(benchmark::State& state) {
    DownloadBody& b = body();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        // Digests the body in a single call, so comparing it with the streaming case shows what
        // feeding it in pieces costs.
        EVP_Digest(b.bytes.data(), b.bytes.size(), digest, &length, EVP_sha1(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kDownloadBytes));
    state.counters["openssl_dgst_MBps"] = b.opensslDgstMBps;
}
BENCHMARK(BM_ContentSha1_OneShotReference)->Unit(benchmark::kMillisecond);

} // namespace
