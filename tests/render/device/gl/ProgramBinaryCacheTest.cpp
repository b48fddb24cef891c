/*
 * Tests a store of linked GL program binaries, from plain lookups up to pipelines built by a real
 * driver. The first tests need no device: they add entries under made-up keys, turn the cache into
 * a file image (a 12-byte header and a FlatBuffers body) and load it into a second cache. The
 * device tests take an image or a key from one device and plant it in the cache of the next, then
 * ask whether the pipeline came from the binary. Those run with the process-wide switches on,
 * except where the switched-off state is the subject.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <flatbuffers/flatbuffers.h>

#include "GlTestSupport.h"
#include "core/Task.h"
#include "render/device/gl/GlContext.h"
#include "render/device/gl/ProgramBinaryCache.h"
#include "render/device/gl/ProgramBinaryCacheFile_generated.h"

namespace ql {
namespace {

// Bytes count up from the seed and wrap past 255, so two different seeds differ at every position.
// key(10) starts its first 16-byte quarter at 10 and its second at 26.
ProgramBinaryCache::Key key(uint8_t seed) {
    ProgramBinaryCache::Key k{};
    for (size_t i = 0; i < k.size(); ++i) k[i] = static_cast<uint8_t>(seed + i);
    return k;
}

// A key is four identities of 16 bytes in a row; index runs from 0 to 3. Quarter 0 belongs to the
// vertex shader and quarter 1 to the fragment shader.
ProgramBinaryCache::Identity quarterOf(const ProgramBinaryCache::Key& k, int index) {
    ProgramBinaryCache::Identity identity{};
    std::memcpy(identity.data(), k.data() + 16 * index, 16);
    return identity;
}

// The header is the magic at byte 0, the version at byte 4 and four bytes left zero, 12 in all.
// The defaults give a header that is accepted, so a test can vary the body alone.
std::vector<uint8_t> withHeader(const uint8_t* body, size_t length, uint32_t magic = ProgramBinaryCache::kMagic,
                                uint32_t version = ProgramBinaryCache::kVersion) {
    std::vector<uint8_t> image(12);
    std::memcpy(image.data(), &magic, 4);
    std::memcpy(image.data() + 4, &version, 4);
    image.insert(image.end(), body, body + length);
    return image;
}

// A file made by hand: one entry whose key vectors have the given lengths (bytes 1, 2, 3 ...), no texts.
std::vector<uint8_t> handMadeFile(uint32_t schemaVersion, size_t keyLength) {
    flatbuffers::FlatBufferBuilder builder;
    std::vector<uint8_t> bytes(keyLength);
    for (size_t i = 0; i < keyLength; ++i) bytes[i] = static_cast<uint8_t>(i + 1);
    const auto quarter = [&] { return builder.CreateVector(bytes); };
    // A FlatBuffer is built from the inside out: vectors first, then the key, the record and the
    // file, because a nested object can't be started while a table is open. Each call of quarter
    // writes its own copy of the bytes.
    const auto a = quarter(), b = quarter(), c = quarter(), d = quarter();
    const auto binary = builder.CreateVector(std::vector<uint8_t>{5, 6});
    const auto k = fb::CreateProgramKeyRecord(builder, a, b, c, d);
    // The two zero offsets leave the text fields out of the record altogether, which is not the
    // same as storing empty strings.
    const auto record = fb::CreateProgramBinaryRecord(builder, k, 0x8741, 0, 0, binary);
    builder.Finish(fb::CreateProgramBinaryCacheFile(builder, schemaVersion, builder.CreateVector(&record, 1)));
    return withHeader(builder.GetBufferPointer(), builder.GetSize());
}

TEST(ProgramBinaryCacheTest, FindsTheOldestEntryAndTracksChanges) {
    ProgramBinaryCache cache;
    uint64_t format = 0;
    std::vector<uint8_t> binary;
    EXPECT_FALSE(cache.find(key(1), &format, &binary));
    EXPECT_FALSE(cache.isDirty());
    EXPECT_TRUE(cache.serialize().empty()); // never loaded or changed: nothing to write
    cache.add(key(1), 7, {1, 2, 3}, "vs", "fs");
    // A second add under the same key doesn't replace the first: the lookup below still gives
    // format 7 and its three bytes.
    cache.add(key(1), 8, {9});
    std::string vs;
    ASSERT_TRUE(cache.find(key(1), &format, &binary, &vs));
    EXPECT_EQ(format, 7u);
    EXPECT_EQ(binary, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(vs, "vs");
    EXPECT_TRUE(cache.isDirty());
    // Clearing counts as a change, so the next save replaces an old file with an empty one and
    // doesn't leave stale entries on disk.
    cache.clear();
    EXPECT_FALSE(cache.find(key(1), &format, &binary));
    EXPECT_TRUE(cache.isDirty());
    // A cleared cache still writes a file, with no entries in it.
    const std::vector<uint8_t> image = cache.fileImage();
    ProgramBinaryCache loaded;
    // The entry held beforehand shows that loading replaces the contents: it would still be there
    // if the file's entries were added to them.
    loaded.add(key(4), 1, {1});
    ASSERT_TRUE(loaded.deserialize(image.data(), image.size()));
    EXPECT_EQ(loaded.size(), 0u);
}

TEST(ProgramBinaryCacheTest, FilesRoundTripAndSaveOnlyWhenChanged) {
    const auto folder = std::filesystem::temp_directory_path() / "ql_program_cache_test";
    std::filesystem::remove_all(folder);
    const std::string path = (folder / "programs.bin").string(); // the folder is made by the save
    ProgramBinaryCache cache;
    // This format needs more than 32 bits. Cut to 32 on the way through the file it would come
    // back as 7.
    cache.add(key(1), 0x100000007ull, {1, 2, 3}, "vs", "fs");
    cache.add(key(2), 9, std::vector<uint8_t>(100, 0xAB));
    EXPECT_TRUE(cache.saveIfDirty(path));
    EXPECT_FALSE(cache.isDirty());
    // The return value tells whether a file was written, so false here means there was nothing to
    // do; it is not an error.
    EXPECT_FALSE(cache.saveIfDirty(path)); // nothing changed
    ProgramBinaryCache loaded;
    ASSERT_TRUE(loaded.load(path));
    EXPECT_EQ(loaded.size(), 2u);
    // Loaded entries match the file, so they don't mark the cache dirty. Otherwise each start
    // would write the same file again.
    EXPECT_FALSE(loaded.isDirty());
    uint64_t format = 0;
    std::vector<uint8_t> binary;
    std::string text1, text2;
    ASSERT_TRUE(loaded.find(key(1), &format, &binary, &text1, &text2));
    EXPECT_EQ(format, 0x100000007ull);
    EXPECT_EQ(text2, "fs");
    ASSERT_TRUE(loaded.find(key(2), &format, &binary));
    EXPECT_EQ(binary.size(), 100u);
    EXPECT_FALSE(loaded.load(path + ".missing"));
    std::filesystem::remove_all(folder);
}

// Follows one save from request to file. The pool has no threads, so nothing runs between the
// calls until runPendingTasks is asked to, and the states in between can be checked without a
// race.
TEST(ProgramBinaryCacheTest, OneSaveIsPendingAtATimeOnTheWorkerPool) {
    const std::string path = (std::filesystem::temp_directory_path() / "ql_program_cache_pending.bin").string();
    std::remove(path.c_str());
    auto cache = std::make_shared<ProgramBinaryCache>();
    WorkerPool pool(0, "cache-test"); // tasks run only when asked
    EXPECT_FALSE(ProgramBinaryCache::scheduleSave(cache, path, {}, &pool)); // clean: nothing to save
    cache->add(key(1), 1, {1});
    EXPECT_TRUE(ProgramBinaryCache::scheduleSave(cache, path, {}, &pool));
    // The queued task writes what the cache holds when it runs, not when it was scheduled. The
    // second schedule is therefore refused, yet both entries reach the file.
    cache->add(key(2), 1, {2}); // joins the pending save
    EXPECT_FALSE(ProgramBinaryCache::scheduleSave(cache, path, {}, &pool));
    EXPECT_TRUE(cache->isSavePending());
    // Exactly one task ran, so the refused request queued nothing.
    EXPECT_EQ(pool.runPendingTasks(), 1);
    EXPECT_FALSE(cache->isSavePending());
    EXPECT_FALSE(cache->isDirty());
    ProgramBinaryCache loaded;
    ASSERT_TRUE(loaded.load(path));
    EXPECT_EQ(loaded.size(), 2u);
    // A file that cannot be written clears the flags too: the next change schedules again.
    cache->add(key(3), 1, {3});
    EXPECT_FALSE(cache->saveIfDirty("/proc/ql-no-such-folder/programs.bin"));
    EXPECT_FALSE(cache->isDirty());
    std::remove(path.c_str());
}

// An entry is written if both its vertex and its fragment identity are recognised. Keys 40 and 70
// each miss one of the two, so a test of a single half would let one of them through.
TEST(ProgramBinaryCacheTest, OnlyProgramsOfRecognisedLibrariesAreWritten) {
    ProgramBinaryCache cache;
    cache.add(key(10), 1, {1});
    cache.add(key(40), 1, {2});
    cache.add(key(70), 1, {3});
    // Key 40's fragment identity is unknown; key 70's vertex identity is unknown.
    const std::vector<ProgramBinaryCache::Identity> known = {quarterOf(key(10), 0), quarterOf(key(10), 1),
                                                             quarterOf(key(40), 0), quarterOf(key(70), 1)};
    const auto recognizes = [&](const ProgramBinaryCache::Identity& identity) {
        return std::find(known.begin(), known.end(), identity) != known.end();
    };
    const std::vector<uint8_t> image = cache.fileImage(recognizes);
    ProgramBinaryCache loaded;
    ASSERT_TRUE(loaded.deserialize(image.data(), image.size()));
    EXPECT_EQ(loaded.size(), 1u);
    // The output pointers may be null when the question is just whether an entry exists.
    EXPECT_TRUE(loaded.find(key(10), nullptr, nullptr));
    EXPECT_EQ(cache.size(), 3u); // left out of the file, kept in memory
}

// The limit is 2048 KiB and is compared with what has been written so far, so a file can go past
// it by part of its last entry. Entries go out in the order they were added: key 2 is in, key 3 is
// not.
TEST(ProgramBinaryCacheTest, SavingStopsOnceTwoMebibytesOfBinariesAreWritten) {
    ProgramBinaryCache cache;
    for (uint8_t i = 0; i < 5; ++i) cache.add(key(i), 1, std::vector<uint8_t>(900 * 1024, i));
    const std::vector<uint8_t> image = cache.fileImage();
    ProgramBinaryCache loaded;
    ASSERT_TRUE(loaded.deserialize(image.data(), image.size()));
    // 900 KiB, 1800 KiB (below the limit: one more), 2700 KiB: three entries written.
    EXPECT_EQ(loaded.size(), 3u);
    EXPECT_TRUE(loaded.find(key(2), nullptr, nullptr));
    EXPECT_FALSE(loaded.find(key(3), nullptr, nullptr));
}

// A key vector of any length has to fill its own 16-byte quarter and leave the next one alone.
// Length 3 gives 1, 2, 3 and thirteen zeros; length 20 gives 1 to 16 and drops 17 to 20.
TEST(ProgramBinaryCacheTest, KeyVectorsArePaddedOrCutToSixteenBytes) {
    for (size_t length : {size_t{3}, size_t{20}}) {
        // 4 is the schema version the loader takes; the test below sees 3 and 0 refused.
        const std::vector<uint8_t> image = handMadeFile(4, length);
        ProgramBinaryCache cache;
        ASSERT_TRUE(cache.deserialize(image.data(), image.size())) << length;
        ProgramBinaryCache::Key expected{};
        for (int quarter = 0; quarter < 4; ++quarter) {
            for (size_t i = 0; i < std::min<size_t>(length, 16); ++i) expected[16 * quarter + i] = static_cast<uint8_t>(i + 1);
        }
        uint64_t format = 0;
        std::vector<uint8_t> binary;
        // A preset value tells "left alone" from "set to an empty string".
        std::string text = "unchanged";
        ASSERT_TRUE(cache.find(expected, &format, &binary, &text)) << length;
        EXPECT_EQ(format, 0x8741u);
        EXPECT_EQ(binary, (std::vector<uint8_t>{5, 6}));
        EXPECT_EQ(text, "unchanged"); // the entry has no text
    }
}

// Each case damages one thing in an otherwise good image, so a refusal points to one check: the
// size, the magic, the version, the structure of the body or its schema version.
TEST(ProgramBinaryCacheTest, DamagedOrForeignFilesAreRefusedWhole) {
    ProgramBinaryCache good;
    good.add(key(3), 5, {4, 5, 6, 7}, "a", "b");
    const std::vector<uint8_t> image = good.fileImage();
    std::vector<uint8_t> wrongMagic = image;
    wrongMagic[0] ^= 1;
    std::vector<uint8_t> versionOne = image;
    // Byte 4 is the low byte of the version on a little-endian host.
    versionOne[4] = 1;
    std::vector<uint8_t> rootPastEnd = image;
    // The body starts at byte 12 with its 32-bit little-endian root offset. Byte 3 is the highest
    // of the four, so 0x7F moves the root out by about 2 GiB.
    rootPastEnd[12 + 3] = 0x7F; // the root offset points far beyond the body
    std::vector<uint8_t> garbage(64, 0xEE);
    // The good header gets this case past the magic and version, so the body has to be what is
    // refused.
    std::memcpy(garbage.data(), image.data(), 12);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {{"empty", {}},
                 {"header only", std::vector<uint8_t>(image.begin(), image.begin() + 12)},
                 {"cut short", std::vector<uint8_t>(image.begin(), image.end() - 9)},
                 {"wrong magic", wrongMagic},
                 {"version 1", versionOne},
                 {"root offset past the end", rootPastEnd},
                 {"garbage body", garbage},
                 {"schema version 3", handMadeFile(3, 16)},
                 {"no schema version", handMadeFile(0, 16)}};
    for (const auto& c : cases) {
        ProgramBinaryCache cache;
        // An entry held beforehand shows whether a refused file has already emptied the cache.
        cache.add(key(9), 1, {1});
        EXPECT_FALSE(cache.deserialize(c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_EQ(cache.size(), 1u) << c.what << ": what was held stays";
    }
    ProgramBinaryCache cache;
    // The undamaged image loads, so the refusals above come from the damage and not from a bad
    // starting image.
    EXPECT_TRUE(cache.deserialize(image.data(), image.size()));
}

// Turns the process-wide cache switches on for one test and off again after it.
// Skips a test whose driver keeps no linked program binaries, shutting its device down first.
#define QL_REQUIRE_PROGRAM_BINARY(device)                                                                      \
    if (!(device)->capabilities().hasProgramBinary) {                                                         \
        (device)->shutdown();                                                                                  \
        GTEST_SKIP() << "the driver reports no program binary formats";                                       \
    }

// A destructor does the switching off because a failed assertion or a skip returns from the test
// early. Left on, the switches would carry over into later tests, one of which asserts that they
// are off. Declare it before the device, so that the device goes first.
struct ProgramBinaryCacheSwitchedOn {
    ProgramBinaryCacheSwitchedOn() { setProgramBinaryCacheSwitches(true, true); }
    ~ProgramBinaryCacheSwitchedOn() { setProgramBinaryCacheSwitches(false, false); }
};

TEST(ProgramBinaryCacheTest, ALinkedProgramComesBackFromItsBinary) {
    const ProgramBinaryCacheSwitchedOn switchedOn;
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    QL_REQUIRE_PROGRAM_BINARY(device);
    auto pipeline = std::static_pointer_cast<GlRenderPipeline>(device->createRenderPipeline(test::colorPipelineDesc(*device)));
    ASSERT_NE(pipeline, nullptr);
    EXPECT_FALSE(pipeline->fromBinary());
    ASSERT_EQ(device->programBinaryCache().size(), 1u);
    // The image has to be taken while the first device is up; it is a plain copy of bytes and
    // outlives the shutdown below.
    const std::vector<uint8_t> image = device->programBinaryCache().fileImage();
    device->shutdown();

    auto next = test::makeGlDevice();
    ASSERT_NE(next, nullptr);
    // The binary has to be in the cache before the pipeline is created, since creation is when it
    // is looked up.
    ASSERT_TRUE(next->programBinaryCache().deserialize(image.data(), image.size()));
    auto again = std::static_pointer_cast<GlRenderPipeline>(next->createRenderPipeline(test::colorPipelineDesc(*next)));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->fromBinary());
    // A pipeline built from a binary adds no entry of its own: the one that was loaded is still
    // the only one.
    EXPECT_EQ(next->programBinaryCache().size(), 1u); // nothing new to keep
    next->shutdown();
}

// A stored binary in a format the driver does not take (a GL error) is passed over: the program links from
// its sources and the other entries are kept; one that loads but does not link clears the whole cache.
TEST(ProgramBinaryCacheTest, ABinaryTheDriverRefusesIsPassedOverAndOneThatDoesNotLinkClearsTheCache) {
    const ProgramBinaryCacheSwitchedOn switchedOn;
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    QL_REQUIRE_PROGRAM_BINARY(device);
    auto first = std::static_pointer_cast<GlRenderPipeline>(device->createRenderPipeline(test::colorPipelineDesc(*device)));
    ASSERT_NE(first, nullptr);
    // The key is read from a real program, so that the bad binaries below sit exactly where the
    // next device will look.
    const ProgramBinaryCache::Key pairKey = first->sharedProgram()->binaryKey();
    uint64_t format = 0;
    std::vector<uint8_t> good;
    ASSERT_TRUE(device->programBinaryCache().find(pairKey, &format, &good));
    // The pipeline is let go before the shutdown, while the device that owns its GL program is
    // still there.
    first.reset();
    device->shutdown();

    // Both cases start with two entries: an unrelated one under key 200 and the bad one under the
    // pair's key. An unknown format keeps both and adds the fresh binary, 2 + 1 = 3. A failed link
    // empties the cache before the fresh one is stored, 0 + 1 = 1.
    const struct {
        const char* what;
        uint64_t format;
        std::vector<uint8_t> binary;
        size_t entriesAfter; // the other entry, the stale one when kept, the fresh binary
    } cases[] = {
        {"unknown format", 0xDEADu, good, 3},
        {"known format, bytes that do not link", format, std::vector<uint8_t>(good.size(), 0x5A), 1},
    };
    for (const auto& c : cases) {
        auto next = test::makeGlDevice();
        ASSERT_NE(next, nullptr);
        next->programBinaryCache().add(key(200), 1, {1});
        next->programBinaryCache().add(pairKey, c.format, c.binary);
        auto pipeline = std::static_pointer_cast<GlRenderPipeline>(next->createRenderPipeline(test::colorPipelineDesc(*next)));
        ASSERT_NE(pipeline, nullptr) << c.what;
        EXPECT_FALSE(pipeline->fromBinary()) << c.what;
        // The refusal must not cost the caller the pipeline: a program exists, linked from its
        // sources.
        EXPECT_NE(pipeline->program(), 0u) << c.what;
        EXPECT_EQ(next->programBinaryCache().size(), c.entriesAfter) << c.what;
        pipeline.reset();
        next->shutdown();
    }
}

// With the process-wide switch off (before the game's default settings turn it on) a device neither keeps
// nor uses linked binaries, and loads no cache file.
TEST(ProgramBinaryCacheTest, NothingIsKeptOrUsedWhileTheSwitchIsOff) {
    std::vector<uint8_t> image;
    {
        // The switch is on just for this block, which makes a real image to offer to the second
        // device. At the closing brace it goes off again.
        const ProgramBinaryCacheSwitchedOn switchedOn;
        auto device = test::makeGlDevice();
        QL_REQUIRE_GL(device);
        QL_REQUIRE_PROGRAM_BINARY(device);
        ASSERT_NE(device->createRenderPipeline(test::colorPipelineDesc(*device)), nullptr);
        image = device->programBinaryCache().fileImage();
        device->shutdown();
    }
    // Both are preconditions: with an empty image, or with the switch still on, the checks below
    // would say nothing about the switch.
    ASSERT_FALSE(image.empty());
    ASSERT_FALSE(programBinaryCacheEnabled());
    auto device = test::makeGlDevice();
    ASSERT_NE(device, nullptr);
    const std::string path = ::testing::TempDir() + "program_switch_off.bin";
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(image.data(), 1, image.size(), file);
        std::fclose(file);
    }
    // The path is set before the libraries load, the step at which a cache file would be picked
    // up. The file there is valid, so a size of 0 comes from the switch.
    device->setProgramCachePath(path);
    device->loadShaderLibraries();
    EXPECT_EQ(device->programBinaryCache().size(), 0u) << "no file loaded";
    // Loading by hand still works with the switch off. It puts a matching entry in place, so a
    // pipeline that doesn't come from a binary shows that the lookup was skipped, not that it
    // missed.
    ASSERT_TRUE(device->programBinaryCache().deserialize(image.data(), image.size()));
    auto pipeline = std::static_pointer_cast<GlRenderPipeline>(device->createRenderPipeline(test::colorPipelineDesc(*device)));
    ASSERT_NE(pipeline, nullptr);
    EXPECT_FALSE(pipeline->fromBinary()) << "the entry there is not used";
    EXPECT_EQ(device->programBinaryCache().size(), 1u) << "nothing new stored";
    device->shutdown();
    std::remove(path.c_str());
}

// Lengths the driver call cannot carry, or bytes missing, are refused before anything reaches the driver
// (so no context is needed to see them refused).
TEST(ProgramBinaryUpload, LengthsTheCallCannotCarryAreRefused) {
    struct Case {
        const void* data;
        size_t length;
    };
    // One byte is enough behind the huge lengths, because the length is refused before the data is
    // read.
    static const unsigned char kByte = 0;
    const Case cases[] = {
        {nullptr, 16},                          // bytes missing
        {&kByte, size_t{0x80000000u}},          // past the largest signed 32-bit length
        {&kByte, static_cast<size_t>(-1)},
    };
    // GL takes the length as a signed 32-bit number, at most 2147483647. 0x80000000 is one more
    // and would turn negative, as would the largest size_t, which would become -1.
    for (const Case& c : cases) EXPECT_FALSE(uploadProgramBinary(1, 0x8741, c.data, c.length)) << c.length;
}

} // namespace
} // namespace ql
