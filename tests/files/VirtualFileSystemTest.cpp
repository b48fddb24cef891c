/*
 * Checks a virtual file system against real files in temporary folders: which mount answers a
 * path, what real path it maps to, what is listed, and how packs get their keys. The fixtures put
 * one name in several places with different text, so the text read back tells which mount
 * answered. Lookups pass from added mounts to the secondary folder, then the primary, then the
 * plain file system, while a path with a mount key such as "res:" stays within that mount. The
 * pack fixture extends the folder fixture, so the base setup has to run before packs are written.
 * The last test uses the shared instance through the free functions for opening, testing and
 * writing files.
 */
#include "files/VirtualFileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "FilesTestSupport.h"
#include "PackBuilder.h"
#include "stream/OpenStream.h"
#include "files/ArchiveMount.h"
#include "files/DirectoryMount.h"
#include "files/FileTexts.h"
#include "files/Paths.h"

namespace ql {
namespace {

using test::putFile;
using test::TempDir;

using test::contentsOf;

// Copies each mount point into a string, so the pointer passed in need not stay valid after the
// call.
class VfsRecordingListener : public MountListener {
public:
    void onMounted(const char* point) override { mounted.push_back(point); }
    void onUnmounted(const char* point) override { unmounted.push_back(point); }
    std::vector<std::string> mounted, unmounted;
};

// A file system with a primary (bundle) and a secondary (documents) folder.
class VfsTest : public ::testing::Test {
protected:
    void SetUp() override {
        bundle = dir.file("bundle");
        documents = dir.file("documents");
        putFile(bundle + "/both.txt", "bundle");
        putFile(bundle + "/bundle-only.txt", "B");
        putFile(documents + "/both.txt", "documents");
        vfs.setPrimary(bundle);
        vfs.setSecondary(documents);
    }
    // Members are destroyed in reverse order, so vfs goes before the folder object its mounts
    // point into.
    TempDir dir;
    std::string bundle, documents;
    VirtualFileSystem vfs;
};

TEST_F(VfsTest, DefaultMountsAndThePlainFileSystem) {
    EXPECT_EQ(vfs.workingDirectory(), bundle);
    // Both folders hold this name; the answer "documents" shows that the secondary folder is asked
    // before the primary.
    EXPECT_EQ(contentsOf(vfs.open("both.txt", 0)), "documents");
    EXPECT_EQ(contentsOf(vfs.open("bundle-only.txt", 0)), "B");
    EXPECT_EQ(vfs.open("missing.txt", 0), nullptr);
    putFile(dir.file("elsewhere.txt"), "E");
    // No mount holds this absolute path, so the search ends at the plain file system.
    EXPECT_EQ(contentsOf(vfs.open(dir.file("elsewhere.txt"), 0)), "E");
    EXPECT_TRUE(vfs.exists("both.txt"));
    EXPECT_TRUE(vfs.exists(dir.file("elsewhere.txt")));
    EXPECT_FALSE(vfs.exists("missing.txt"));
    EXPECT_EQ(vfs.getRealPath("both.txt"), documents + "/both.txt");
    // A path that maps to nothing comes back unchanged, not empty, so the result alone does not
    // prove that a file exists.
    EXPECT_EQ(vfs.getRealPath("missing.txt"), "missing.txt");
    EXPECT_EQ(vfs.getRealPath("docs:/both.txt"), documents + "/both.txt");
    EXPECT_EQ(contentsOf(vfs.open("res:/both.txt", 0)), "bundle");
    EXPECT_EQ(vfs.open("res:/missing.txt", 0), nullptr); // a named mount ends the search
}

TEST_F(VfsTest, ExcludeSecondaryHidesTheDocuments) {
    // The flag takes effect at each lookup: setting or clearing it needs no new mount, as the
    // second listing below shows.
    vfs.excludeSecondary = true;
    EXPECT_EQ(contentsOf(vfs.open("both.txt", 0)), "bundle");
    EXPECT_EQ(vfs.getRealPath("both.txt"), bundle + "/both.txt");
    // Naming the mount by its key does not get round the exclusion.
    EXPECT_EQ(vfs.findArchive("docs:/both.txt"), nullptr);
    std::vector<std::string> listed = vfs.list(nullptr);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), documents + "/both.txt"), 0);
    vfs.excludeSecondary = false;
    listed = vfs.list(nullptr);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), documents + "/both.txt"), 1);
}

TEST_F(VfsTest, LastMountedWinsOpenFirstMountedWinsRealPath) {
    putFile(dir.file("a/f.txt"), "A");
    putFile(dir.file("b/f.txt"), "B");
    VfsRecordingListener listener;
    vfs.addListener(&listener);
    vfs.addDirectory(dir.file("a"), "A");
    vfs.addDirectory(dir.file("b"), "B");
    // The two searches run in opposite directions. With A mounted before B, open takes the latest
    // and reads "B", while getRealPath takes the earliest and gives a/f.txt, so the real path need
    // not be the file that open reads.
    EXPECT_EQ(contentsOf(vfs.open("f.txt", 0)), "B");
    EXPECT_EQ(vfs.getRealPath("f.txt"), dir.file("a/f.txt"));
    // Listeners are told the folder path, not the mount name, in mounting order.
    EXPECT_EQ(listener.mounted, (std::vector<std::string>{dir.file("a"), dir.file("b")}));

    // The same name again replaces the mount and moves it to the end.
    vfs.addDirectory(dir.file("a"), "A");
    // Only added mounts are counted: the primary and secondary folders are set here too, yet the
    // count is 2.
    EXPECT_EQ(vfs.mountCount(), 2u);
    EXPECT_EQ(contentsOf(vfs.open("f.txt", 0)), "A");
}

// What changes before an open is seen by the open; a stream keeps the length its file had when it was
// opened (a file that grows afterwards is served as it was).
TEST_F(VfsTest, FilesChangedAroundTheirOpen) {
    putFile(dir.file("a/f.bin"), "0123456789");
    vfs.addDirectory(dir.file("a"), "A");
    for (const char* path : {"f.bin", "bundle-only.txt"}) {
        SCOPED_TRACE(path);
        // Both paths are opened once before anything changes, so the later checks would also catch
        // a mount answering from a remembered result.
        EXPECT_EQ(contentsOf(vfs.open(path, 0)), path == std::string("f.bin") ? "0123456789" : "B");
    }

    StreamPtr stream(vfs.open("f.bin", 0));
    ASSERT_TRUE(Stream::isOpen(stream));
    putFile(dir.file("a/f.bin"), "0123456789abcdef");
    char bytes[16];
    // The buffer has room for all 16 bytes of the grown file, so a result of 10 comes from the
    // length held by the stream, not from the buffer.
    EXPECT_EQ(stream->read(bytes, sizeof bytes), 10u);
    EXPECT_EQ(std::string(bytes, 10), "0123456789");
    EXPECT_TRUE(stream->atEnd());
    EXPECT_EQ(contentsOf(vfs.open("f.bin", 0)), "0123456789abcdef");

    // A file replaced by a folder no longer opens from that mount; one removed opens from the next.
    std::filesystem::remove(dir.file("a/f.bin"));
    std::filesystem::create_directories(dir.file("a/f.bin"));
    EXPECT_EQ(vfs.open("f.bin", 0), nullptr);
    std::filesystem::remove(bundle + "/bundle-only.txt");
    EXPECT_EQ(vfs.open("bundle-only.txt", 0), nullptr);
    // An earlier miss must not stick: the name was just refused and has to open again once the
    // file is back.
    putFile(bundle + "/bundle-only.txt", "again");
    EXPECT_EQ(contentsOf(vfs.open("bundle-only.txt", 0)), "again");
}

TEST_F(VfsTest, NamedMountsAndOverlays) {
    putFile(dir.file("cache/c.bin"), "C");
    putFile(dir.file("low/x"), "low");
    putFile(dir.file("high/x"), "high");
    vfs.addNamedDirectory(dir.file("cache"), "caches:");
    vfs.addNamedDirectory(dir.file("low"), "caches:"); // an existing key keeps its mount
    vfs.addOverlay(dir.file("low"), dir.file("high"), "both:");
    // c.bin lies only in the first folder, so reading it proves the second call with this key was
    // ignored. addDirectory does the opposite and replaces a mount of the same name.
    EXPECT_EQ(contentsOf(vfs.open("caches:/c.bin", 0)), "C");
    EXPECT_TRUE(vfs.exists("caches:/c.bin"));
    // Both layers hold x; the second folder given to addOverlay wins.
    EXPECT_EQ(contentsOf(vfs.open("both:/x", 0)), "high");
    EXPECT_EQ(vfs.getRealPath("caches:/c.bin"), dir.file("cache/c.bin"));
    EXPECT_EQ(vfs.listArchive("caches:/"), std::vector<std::string>{dir.file("cache/c.bin")});
    vfs.removeNamed("caches:");
    EXPECT_EQ(vfs.findArchive("caches:/c.bin"), nullptr);
    // An archive path whose key names no mount counts as absolute for exists.
    EXPECT_FALSE(vfs.exists("caches:/c.bin"));
}

TEST_F(VfsTest, EnumerateReportsEachRealFileOnce) {
    putFile(dir.file("extra/more.txt"), "M");
    vfs.addDirectory(dir.file("extra"), "extra");
    std::vector<std::string> seen;
    // Files are told apart by real path, so both.txt is reported twice, once per folder. Sorting
    // removes the dependence on visiting order but keeps duplicates, which would make the
    // comparison fail.
    vfs.forEachFile([&](const std::string& real, const std::string&) { seen.push_back(real); }, nullptr);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{bundle + "/both.txt", bundle + "/bundle-only.txt",
                                              documents + "/both.txt", dir.file("extra/more.txt")}));
}

TEST(VirtualFileSystem, WithoutAPrimaryMountOnlyPlainFilesAnswer) {
    TempDir dir;
    putFile(dir.file("a.txt"), "plain");
    VirtualFileSystem vfs;
    EXPECT_EQ(contentsOf(vfs.open(dir.file("a.txt"), 0)), "plain");
    EXPECT_EQ(vfs.open(dir.file("none.txt"), 0), nullptr);
    EXPECT_EQ(vfs.workingDirectory(), "");
    EXPECT_FALSE(vfs.exists("relative-and-missing"));
}

// Packs mounted from the default mounts, with and without keys.
class VfsPackTest : public VfsTest {
protected:
    void SetUp() override {
        VfsTest::SetUp();
        context = test::testKeyContext(21);
        test::PackBuilderOptions options;
        options.keyContext = context.data();
        options.encipherDirectory = true;
        putFile(bundle + "/packs/base.qlp", test::buildPack({{"ui/button.png", "PNG"}, {"both.txt", "pack"}}));
        putFile(documents + "/dlc.qlp",
                test::buildPack({{"dlc/level.json", "LEVEL", false, true, true}}, options));
    }
    // The side file sits beside the pack, named by adding the suffix to the pack's full file name.
    // The values go in unescaped, so they must not hold quotes or backslashes.
    void writeSideFile(const std::string& key, const std::string& nonce) {
        putFile(documents + "/dlc.qlp" + filetexts::kPackSideFileSuffix,
                R"({"key": ")" + key + R"(", "nonce": ")" + nonce + R"("})");
    }
    // Writes two digits per byte, high half first: 0xAB gives 10 and 11, so "ab". 32 bytes thus
    // become 64 digits.
    static std::string hex(const uint8_t* bytes, size_t n) {
        static const char* digits = "0123456789abcdef";
        std::string out;
        for (size_t i = 0; i < n; ++i) {
            out += digits[bytes[i] >> 4];
            out += digits[bytes[i] & 15];
        }
        return out;
    }
    // Bytes 0 to 31 are the key and 32 to 47 the nonce, as the slices passed to hex show.
    DigestRecordStore::Record context{};
    DigestRecordStore keys;
};

TEST_F(VfsPackTest, MountsPacksAndReadsTheirKeys) {
    // The nonce of a side file gives 16 bytes; the test context must match it, with zeros after.
    std::fill(context.begin() + 48, context.end(), 0);
    test::PackBuilderOptions options;
    options.keyContext = context.data();
    options.encipherDirectory = true;
    // Replaces the pack from SetUp, which was enciphered before the tail of the context was zeroed
    // and would not match the key rebuilt from the side file.
    putFile(documents + "/dlc.qlp", test::buildPack({{"dlc/level.json", "LEVEL", false, true, true}}, options));
    writeSideFile(hex(context.data(), 32), hex(context.data() + 32, 16));

    // Pack mounts read with the default key store, so that is where the key must go.
    DigestRecordStore* store = DigestRecordStore::defaultStore().get();
    // The default store is shared with other code in the process, so only the growth is checked.
    // It is one, since the plain pack brings no key.
    const size_t before = store->size();
    vfs.mountArchivesInDefaults(store);
    EXPECT_EQ(vfs.mountCount(), 2u);
    EXPECT_EQ(store->size(), before + 1);
    EXPECT_EQ(contentsOf(vfs.open("ui/button.png", 0)), "PNG");
    EXPECT_EQ(contentsOf(vfs.open("both.txt", 0)), "pack"); // listed mounts come before the defaults
    EXPECT_EQ(contentsOf(vfs.open("dlc/level.json", 0)), "LEVEL");
    EXPECT_TRUE(vfs.anyMountHas("ui/button.png", false));
    EXPECT_FALSE(vfs.anyMountHas("bundle-only.txt", false)); // only packs are asked
    EXPECT_TRUE(vfs.anyMountHas("dlc/level.json", false));
    EXPECT_FALSE(vfs.anyMountHas("dlc/level.json", true)); // mounted from the secondary mount
    EXPECT_TRUE(vfs.isArchiveOpened("res:/packs/base.qlp"));

    // A second pass mounts nothing twice.
    vfs.mountArchivesInDefaults(store);
    EXPECT_EQ(vfs.mountCount(), 2u);

    vfs.excludeSecondary = true;
    // A pack found in the secondary folder is hidden along with it, while the one from the primary
    // still answers.
    EXPECT_EQ(vfs.open("dlc/level.json", 0), nullptr);
    EXPECT_TRUE(contentsOf(vfs.open("ui/button.png", 0)) == "PNG");
    vfs.excludeSecondary = false;

    vfs.unmountArchive("res:/packs/base.qlp");
    EXPECT_EQ(vfs.mountCount(), 1u);
    EXPECT_EQ(vfs.open("ui/button.png", 0), nullptr);
    EXPECT_FALSE(vfs.isArchiveOpened("res:/packs/base.qlp"));
}

TEST_F(VfsPackTest, RefusesMissingOrMalformedKeyFiles) {
    const std::string key = hex(context.data(), 32);
    const std::string nonce = hex(context.data() + 32, 16);
    struct Case {
        const char* what;
        std::string key, nonce;
    };
    // Each case breaks one rule: 62 digits make 31 bytes, 66 make 33, and 30 make a 15-byte nonce.
    // The "zz" case keeps the full length, so only the digit check can refuse it.
    const Case cases[] = {
        {"short key", key.substr(0, 62), nonce},
        {"long key", key + "00", nonce},
        {"short nonce", key, nonce.substr(0, 30)},
        {"not hexadecimal", "zz" + key.substr(2), nonce},
    };
    for (const Case& c : cases) {
        writeSideFile(c.key, c.nonce);
        // Each pass rewrites the same side file and must report exactly one error. The plain pack
        // adds none, whether newly mounted or already there.
        int errors = test::errorsDuring([&] { vfs.mountArchivesInDefaults(&keys); });
        EXPECT_EQ(errors, 1) << c.what;
        EXPECT_EQ(keys.size(), 0u) << c.what;
    }
    putFile(documents + "/dlc.qlp" + filetexts::kPackSideFileSuffix, "[\"not an object\"]");
    EXPECT_EQ(test::errorsDuring([&] { vfs.mountArchivesInDefaults(&keys); }), 1);
    ::unlink((documents + "/dlc.qlp" + filetexts::kPackSideFileSuffix).c_str());
    EXPECT_EQ(test::errorsDuring([&] { vfs.mountArchivesInDefaults(&keys); }), 0); // no key file: not mounted, no error
    EXPECT_EQ(vfs.open("dlc/level.json", 0), nullptr);
    EXPECT_EQ(vfs.mountCount(), 1u); // the plain pack is mounted all the same
}

TEST(HexKeyRecord, TakesExactlyTheDigitsItNeeds) {
    DigestRecordStore::Record record{};
    const std::string key(64, 'A');
    const std::string nonce = "0123456789abcdefFEDCBA9876543210";
    // Upper and mixed case digits are accepted. The nonce starts at byte 32 with "01" and ends at
    // byte 47 with "10"; the bytes after it are zero.
    ASSERT_TRUE(hexKeyRecord(key, nonce, record));
    EXPECT_EQ(record[0], 0xAA);
    EXPECT_EQ(record[32], 0x01);
    EXPECT_EQ(record[47], 0x10);
    EXPECT_EQ(record[48], 0);
    EXPECT_FALSE(hexKeyRecord(key, nonce + "00", record));
    // The record held 0xAA from the successful call, so a zero here shows that old key bytes do
    // not survive a refusal.
    EXPECT_EQ(record[0], 0); // zeroed on refusal
    EXPECT_FALSE(hexKeyRecord(std::string(63, 'a'), nonce, record));
}

TEST(VirtualFileSystem, InstanceServesOpenStreamAndFileExists) {
    test::ScratchDirectories dirs;
    VirtualFileSystem* vfs = VirtualFileSystem::instance();
    EXPECT_NE(streamSource(), nullptr);
    putFile(dirs.resources + "/data/t.txt", "T");
    vfs->setPrimary(dirs.resources);
    vfs->setSecondary(dirs.documents);
    setWritableRoot(String(dirs.resources.c_str()));

    StreamPtr stream = openStream("data/t.txt");
    ASSERT_TRUE(Stream::isOpen(stream));
    EXPECT_EQ(stream->size(), 1u);
    EXPECT_FALSE(openStream("data/none.txt"));

    EXPECT_TRUE(fileExists(String("data/t.txt"), false));
    EXPECT_FALSE(fileExists(String("data/none.txt"), true));
    EXPECT_TRUE(fileExists("data/t.txt"));
    EXPECT_TRUE(realFileExists("data/t.txt"));
    int before = getDebugLogCount();
    ::testing::internal::CaptureStdout();
    // An empty name is refused and logged once; standard output is captured to keep that line out
    // of the test's own output.
    EXPECT_FALSE(fileExists(String(), true));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(getDebugLogCount(), before + 1);
    EXPECT_EQ(test::errorsDuring([] { EXPECT_FALSE(checkFileExistsReported("data/none.txt")); }), 1);

    // Writes go to the real path the virtual path maps to.
    StreamPtr out;
    openStreamInto(out, "data/t.txt", StreamMode::kWrite, 0);
    ASSERT_TRUE(Stream::isOpen(out));
    out->write("new", 3);
    // The stream is released before the file is read back, so no written bytes can still be
    // waiting in it.
    out.reset();
    EXPECT_EQ(test::readFile(dirs.resources + "/data/t.txt"), "new");

    // The ".." is resolved before folders are made: made/here/../there becomes made/there under
    // the documents folder.
    createDirectoryForNormalized("docs:/made/here/../there");
    EXPECT_TRUE(pathIsFileOrDirectory(dirs.documents + "/made/there"));

    // Turning downloaded content off shows up as excludeSecondary on the shared instance.
    setUseDownloadedContent(false);
    EXPECT_TRUE(vfs->excludeSecondary.load());
    EXPECT_FALSE(useDownloadedContent());
}

} // namespace
} // namespace ql
