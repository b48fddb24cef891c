#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <type_traits>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "TestSupport.h"
#include "data/ResourceFactory.h"
#include "data/ResourceLoadBatch.h"
#include "data/ResourceLoader.h"
#include "data/ResourceRegistry.h"
#include "data/TextUtils.h"
#include "data/StartupChecks.h"
#include "files/PathRedirectHook.h"
#include "files/VirtualFileSystem.h"
#include "ui/ClipExportPool.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"

namespace ql::test {
namespace {

// A small library: a shape, a text field, a button timeline holding both and a panel holding the button.
ClipFileWriter sampleWriter() {
    ClipFileWriter writer;
    writer.addShape(1, {{0, 0, 16, 8, 255, 0, 0, 128}});
    writer.addTextField(2, "Hello");
    writer.addTimeline(3, {{1, ""}, {2, "label"}});
    writer.addTimeline(4, {{3, "button"}}, 12, 30);
    writer.addMaskMarker(5, 39);
    writer.addExport("panel", 4);
    writer.addExport("button", 3);
    writer.addExport("twice", 3);
    writer.addExport("twice", 4);
    return writer;
}

std::unique_ptr<ClipFile> readClip(const std::vector<uint8_t>& bytes, const char* path = "sample.qc") {
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String(path));
}

class ClipFileTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    static void reset() {
        setClipExportFallback(String(), String());
        ResourceRegistry::instance().shutdown();
        ResourceLoader::instance().setWorkerCount(0);
        ResourceFactory::instance().resetKinds();
        VirtualFileSystem::instance()->reset();
    }

    // Writes the files into a scratch folder that becomes the data folder, and loads them.
    void load(const std::vector<std::pair<std::string, ClipFileWriter>>& files) {
        VirtualFileSystem::instance()->setPrimary(dir.path());
        registerClipFileKind();
        for (const auto& [name, writer] : files) {
            ASSERT_TRUE(writer.writeToFile(String(dir.file(name).c_str())));
            ASSERT_TRUE(loadNowAndWait(name));
        }
    }

    TempDir dir;
};

TEST_F(ClipFileTest, ReadsExportsAndBuildsTheirDisplayTrees) {
    std::unique_ptr<ClipFile> file = readClip(sampleWriter().write());
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->getExportCount(), 4);
    EXPECT_STREQ(file->getExportName(0), "panel");
    EXPECT_EQ(file->getExportName(4), nullptr);
    EXPECT_TRUE(file->hasExport("button"));
    EXPECT_FALSE(file->hasExport("butto"));
    EXPECT_EQ(file->getDefinitionCount(ClipDefinitionKind::MaskMarker), 1);

    std::unique_ptr<MovieClip> panel = file->instantiateExport("panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getExportName(), String("panel"));
    EXPECT_EQ(panel->getFrameCount(), 12);
    EXPECT_FLOAT_EQ(panel->getSecondsPerFrame(), 1.0f / 30.0f);
    ASSERT_EQ(panel->getNumChildren(), 1);
    MovieClip* button = panel->findMovieClip("button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getParent(), panel.get());
    ASSERT_EQ(button->getNumChildren(), 2);
    EXPECT_TRUE(button->getChildAt(0)->isShape());
    EXPECT_EQ(button->getInstanceName(0), String(""));
    ASSERT_NE(button->findTextField("label"), nullptr);
    EXPECT_EQ(button->findTextField("label")->getText(), String("Hello"));
    EXPECT_EQ(button->findMovieClip("label"), nullptr); // the wrong kind

    button->setTextFieldText("label", String("Bye"));
    EXPECT_EQ(button->findTextField("label")->getText(), String("Bye"));
}

TEST_F(ClipFileTest, TwoExportsOfOneNameGiveTheLowerIndex) {
    std::unique_ptr<ClipFile> file = readClip(sampleWriter().write());
    ASSERT_NE(file, nullptr);
    std::unique_ptr<MovieClip> clip = file->instantiateExport("twice");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getDefinition().getId(), 3);
}

TEST_F(ClipFileTest, NullAndMissingNamesAreReportedWithoutFallback) {
    std::unique_ptr<ClipFile> file = readClip(sampleWriter().write());
    ASSERT_NE(file, nullptr);
    bool has = true;
    EXPECT_EQ(errorsDuring([&] { has = file->hasExport(static_cast<const char*>(nullptr)); }), 1);
    EXPECT_FALSE(has);
    std::unique_ptr<MovieClip> clip;
    EXPECT_EQ(errorsDuring([&] { clip = file->instantiateExport(static_cast<const char*>(nullptr)); }), 1);
    EXPECT_EQ(clip, nullptr);
    EXPECT_EQ(errorsDuring([&] { clip = file->instantiateExport("nothing"); }), 1);
    EXPECT_EQ(clip, nullptr);
}

TEST_F(ClipFileTest, MissingChildDefinitionLeavesItsSlotEmpty) {
    ClipFileWriter writer;
    writer.addShape(1);
    writer.addTimeline(2, {{99, "ghost"}, {1, "real"}});
    writer.addExport("clip", 2);
    std::unique_ptr<ClipFile> file = readClip(writer.write());
    ASSERT_NE(file, nullptr);
    std::unique_ptr<MovieClip> clip;
    EXPECT_EQ(errorsDuring([&] { clip = file->instantiateExport("clip"); }), 1);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getInstance(0), nullptr);
    EXPECT_EQ(clip->getChildByName("ghost"), nullptr);
    EXPECT_NE(clip->getChildByName("real"), nullptr);
    EXPECT_EQ(clip->getNumChildren(), 1);
    // The children are looked up once per definition: a second clip of it is built without a new report.
    std::unique_ptr<MovieClip> second;
    EXPECT_EQ(errorsDuring([&] { second = file->instantiateExport("clip"); }), 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getInstance(0), nullptr);
    EXPECT_NE(second->getChildByName("real"), nullptr);
}

TEST_F(ClipFileTest, SelfNestingAndExplodingDefinitionsAreRefused) {
    ClipFileWriter selfNesting;
    selfNesting.addTimeline(1, {{1, "me"}});
    selfNesting.addExport("loop", 1);
    std::unique_ptr<ClipFile> file = readClip(selfNesting.write());
    ASSERT_NE(file, nullptr);
    std::unique_ptr<MovieClip> clip;
    EXPECT_EQ(errorsDuring([&] { clip = file->instantiateExport("loop"); }), 1);
    EXPECT_EQ(clip, nullptr);

    // 400 x 400 x 400 instances from a file of a few kilobytes.
    ClipFileWriter wide;
    std::vector<ClipFileChild> ofShape(400, ClipFileChild{1, String()});
    std::vector<ClipFileChild> ofMiddle(400, ClipFileChild{2, String()});
    std::vector<ClipFileChild> ofTop(400, ClipFileChild{3, String()});
    wide.addShape(1);
    wide.addTimeline(2, ofShape);
    wide.addTimeline(3, ofMiddle);
    wide.addTimeline(4, ofTop);
    wide.addExport("wide", 4);
    file = readClip(wide.write());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(errorsDuring([&] { clip = file->instantiateExport("wide"); }), 1);
    EXPECT_EQ(clip, nullptr);
}

// Writes value as a little-endian 32-bit field at offset.
void patch32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    }
}

TEST_F(ClipFileTest, BrokenFilesFailWholeAndReported) {
    const std::vector<uint8_t> good = sampleWriter().write();
    // Header: "QL", version (4), hash length (4); body counts: 6 x u16, 5 unused, export count at 27.
    constexpr size_t kBody = 10;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    {
        auto bytes = good;
        bytes[0] = 'X';
        cases.push_back({"no magic", bytes});
    }
    {
        auto bytes = good;
        bytes[5] = 101;
        cases.push_back({"version above 100", bytes});
    }
    {
        auto bytes = good;
        bytes[5] = 5;
        cases.push_back({"compressed body", bytes});
    }
    {
        auto bytes = good;
        bytes[9] = 129;
        cases.push_back({"hash too long", bytes});
    }
    {
        auto bytes = good;
        bytes[kBody + 17] = 0xFF;
        bytes[kBody + 18] = 0xFF;
        cases.push_back({"export count beyond the file", bytes});
    }
    {
        ClipFileWriter writer;
        writer.addShape(1);
        auto bytes = writer.write();
        patch32(bytes, kBody + 19 + 1, 0x7FFFFFFF); // the shape tag's length
        cases.push_back({"tag longer than the file", bytes});
    }
    {
        ClipFileWriter writer;
        writer.addTimeline(1, {});
        auto bytes = writer.write();
        patch32(bytes, kBody + 19 + 5 + 5, 0x10000000); // the element count
        cases.push_back({"element count beyond the tag", bytes});
    }
    {
        ClipFileWriter writer;
        writer.addMaskMarker(1, 38);
        auto bytes = writer.write();
        bytes[kBody + 19 + 5] = 0; // announce no marker
        cases.push_back({"marker not announced", bytes});
    }
    {
        ClipFileWriter writer; // a current frame is a signed 16-bit value
        writer.addTimeline(1, {}, 32768);
        cases.push_back({"more frames than a current frame counts", writer.write()});
    }
    for (const Case& c : cases) {
        std::unique_ptr<ClipFile> file;
        EXPECT_GE(errorsDuring([&] { file = readClip(c.bytes); }), 1) << c.what;
        EXPECT_EQ(file, nullptr) << c.what;
    }
}

TEST_F(ClipFileTest, EveryTruncationFails) {
    const std::vector<uint8_t> good = sampleWriter().write();
    for (size_t length = 0; length < good.size(); ++length) {
        const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
        std::unique_ptr<ClipFile> file;
        errorsDuring([&] { file = readClip(cut); });
        EXPECT_EQ(file, nullptr) << length;
    }
}

// The current frame is a signed 16-bit value, -1 before a frame is shown; the frame-one test follows it.
TEST_F(ClipFileTest, TheCurrentFrameIsSixteenBitsAndFrameOneIsTold) {
    ClipFileWriter writer;
    writer.addTimeline(1, {}, 32767);
    writer.addExport(String("long"), 1);
    std::unique_ptr<ClipFile> file = readClip(writer.write());
    ASSERT_NE(file, nullptr);
    std::unique_ptr<MovieClip> clip = file->instantiateExport("long");
    ASSERT_NE(clip, nullptr);
    static_assert(std::is_same_v<decltype(clip->getCurrentFrame()), int16_t>);
    const struct {
        int frame;
        bool one;
    } cases[] = {{0, false}, {1, true}, {2, false}, {32766, false}};
    for (const auto& c : cases) {
        clip->gotoAndStop(c.frame);
        EXPECT_EQ(clip->getCurrentFrame(), c.frame);
        EXPECT_EQ(clip->isAtFrameOne(), c.one) << c.frame;
    }
}

TEST_F(ClipFileTest, VersionRedirectIsFollowed) {
    std::vector<uint8_t> bytes = sampleWriter().write();
    // "QL", 4, then the real version 2.
    bytes.insert(bytes.begin() + 2, {0, 0, 0, 4});
    std::unique_ptr<ClipFile> file = readClip(bytes);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getExportCount(), 4);
}

TEST_F(ClipFileTest, LoadedFilesAreFoundWithOrWithoutScheme) {
    load({{"menu.qc", sampleWriter()}});
    ClipFile* plain = findClipFile("menu.qc");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(findClipFile(String("data://menu.qc")), plain);
    EXPECT_EQ(plain->getPath(), String("menu.qc"));

    ClipFile* missing = plain;
    EXPECT_EQ(errorsDuring([&] { missing = findClipFile("other.qc", "button"); }), 1);
    EXPECT_EQ(missing, nullptr);

    std::unique_ptr<MovieClip> clip = createExportedClip(String("data://menu.qc"), "button");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(&clip->getClipFile(), plain);
    EXPECT_EQ(errorsDuring([&] { clip = createExportedClip("other.qc", "button"); }), 1);
    EXPECT_EQ(clip, nullptr);
}

// Screens make their clips by file and export name: a clip handed back to its file comes back on the next
// request for that export; a clip of another file, or of a file that is not loaded, is not kept.
TEST_F(ClipFileTest, ClipsHandedBackByNameComeBackFromTheirFile) {
    load({{"menu.qc", sampleWriter()}});
    ClipFile* file = findClipFile("menu.qc");
    ASSERT_NE(file, nullptr);
    std::unique_ptr<MovieClip> first = instantiateClipExport(String("data://menu.qc"), "button");
    ASSERT_NE(first, nullptr);
    MovieClip* kept = first.get();
    releaseClipToFile(std::move(first));
    ASSERT_NE(file->exportPool(), nullptr);
    EXPECT_EQ(file->exportPool()->keptCount("button"), 1);

    bool created = true;
    std::unique_ptr<MovieClip> again = acquireClipExport(String("menu.qc"), "button", created);
    EXPECT_EQ(again.get(), kept);
    EXPECT_FALSE(created);
    EXPECT_EQ(file->exportPool()->keptCount("button"), 0);

    // Another file's clip handed back under this file's name is deleted, not kept.
    std::unique_ptr<ClipFile> other = readClip(sampleWriter().write(), "other.qc");
    ASSERT_NE(other, nullptr);
    releaseClipExport(String("menu.qc"), "button", other->instantiateExport("button"));
    EXPECT_EQ(file->exportPool()->keptCount("button"), 0);
    // A file that is not loaded: reported, the clip deleted, nothing made.
    EXPECT_EQ(errorsDuring([&] { releaseClipExport(String("gone.qc"), "button", std::move(again)); }), 1);
    EXPECT_EQ(errorsDuring([&] { again = acquireClipExport(String("gone.qc"), "button", created); }), 1);
    EXPECT_EQ(again, nullptr);
    EXPECT_TRUE(created);
}

// A clip names the file (without the scheme) and export it was made from; handed back under a file name
// by its own export name, it comes back on that export's next request.
TEST_F(ClipFileTest, AClipsReferenceNamesItsFileAndExportAndItGoesBackByIt) {
    load({{"menu.qc", sampleWriter()}});
    std::unique_ptr<MovieClip> clip = instantiateClipExport(String("data://menu.qc"), "button");
    ASSERT_NE(clip, nullptr);
    const MovieClip::ClipReference reference = clip->getClipReference();
    EXPECT_EQ(reference.fileName, String("menu.qc"));
    EXPECT_EQ(reference.exportName, String("button"));
    EXPECT_EQ(MovieClip::createEmpty()->getClipReference().exportName, String());

    MovieClip* kept = clip.get();
    releaseClipByExportName(String("data://menu.qc"), std::move(clip));
    bool created = true;
    std::unique_ptr<MovieClip> again = acquireClipExport(reference.fileName, reference.exportName.c_str(), created);
    EXPECT_EQ(again.get(), kept);
    EXPECT_FALSE(created);
    EXPECT_EQ(errorsDuring([&] { releaseClipByExportName(String("gone.qc"), std::move(again)); }), 1);
    releaseClipByExportName(String("menu.qc"), nullptr); // nothing to hand back
}

// While on-demand loading is on, a clip file that is on disk but was never queued is loaded when it is
// asked for; with the alternative-file switch on, the file's alternative wins over it when that one is there.
TEST_F(ClipFileTest, AFileOnDiskIsLoadedOnRequestAndItsAlternativeWinsWhenSwitchedOn) {
    load({});
    setOnDemandResourceLoading(true);
    ClipFileWriter alternativeWriter = sampleWriter();
    alternativeWriter.addExport("only_in_alternative", 3);
    ASSERT_TRUE(sampleWriter().writeToFile(String(dir.file("menu.qc").c_str())));
    ASSERT_TRUE(sampleWriter().writeToFile(String(dir.file("plain.qc").c_str())));
    ASSERT_TRUE(alternativeWriter.writeToFile(String(dir.file("menu_alt.qc").c_str())));
    ASSERT_TRUE(writeFile(dir.file("broken.qc"), "not a clip file"));

    struct Case {
        bool switchOn;
        const char* name;
        const char* expectedPath; // null: not found, with an error report
        bool onlyTheMissIsReported = true; // false: the failed load reports as well
    };
    const Case cases[] = {
        {false, "menu.qc", "menu.qc"},
        {true, "data://menu.qc", "menu_alt.qc"},
        {true, "plain.qc", "plain.qc"},
        {true, "absent.qc", nullptr},
        {false, "absent.qc", nullptr},
        {false, "broken.qc", nullptr, false}, // a load that fails leaves no failed entry registered
    };
    for (const Case& c : cases) {
        setAlternativeFilesEnabled(c.switchOn);
        ClipFile* file = nullptr;
        const int errors = errorsDuring([&] { file = findClipFile(c.name, "button"); });
        if (c.expectedPath == nullptr) {
            EXPECT_EQ(file, nullptr) << c.name;
            if (c.onlyTheMissIsReported) {
                EXPECT_EQ(errors, 1) << c.name;
            } else {
                EXPECT_GE(errors, 1) << c.name;
            }
            EXPECT_FALSE(ResourceRegistry::instance().hasFile(c.name)) << c.name;
        } else {
            ASSERT_NE(file, nullptr) << c.name;
            EXPECT_EQ(file->getPath(), String(c.expectedPath)) << c.name;
            EXPECT_EQ(errors, 0) << c.name;
        }
    }
    setAlternativeFilesEnabled(false);
    ASSERT_TRUE(sampleWriter().writeToFile(String(dir.file("broken.qc").c_str())));
    EXPECT_NE(findClipFile("broken.qc"), nullptr); // mended on disk: found on the next request
    std::unique_ptr<MovieClip> clip = createExportedClip("menu_alt.qc", "only_in_alternative");
    EXPECT_NE(clip, nullptr);
    setOnDemandResourceLoading(false);
}

// A redirect hook's replacement is read in place of the named file when it differs and exists; the
// entry stays under the asked name. A missing or unchanged replacement leaves the named file.
TEST_F(ClipFileTest, AnInstalledRedirectHookChoosesTheFileThatIsRead) {
    struct Hook : PathRedirectHook {
        String redirect(const String& name, bool& redirected) override {
            redirected = true;
            if (name == "menu.qc") return String("patched/menu.qc");
            if (name == "plain.qc") return String("gone.qc");
            return name;
        }
    } hook;
    load({});
    setOnDemandResourceLoading(true);
    ClipFileWriter patched = sampleWriter();
    patched.addExport("only_patched", 3);
    ASSERT_TRUE(sampleWriter().writeToFile(String(dir.file("menu.qc").c_str())));
    ASSERT_TRUE(sampleWriter().writeToFile(String(dir.file("plain.qc").c_str())));
    ASSERT_TRUE(sampleWriter().writeToFile(String(dir.file("same.qc").c_str())));
    std::filesystem::create_directories(dir.file("patched"));
    ASSERT_TRUE(patched.writeToFile(String(dir.file("patched/menu.qc").c_str())));
    setPathRedirectHook(&hook);
    const struct {
        const char* name;
        const char* readFrom;
    } cases[] = {{"menu.qc", "patched/menu.qc"}, {"plain.qc", "plain.qc"}, {"same.qc", "same.qc"}};
    for (const auto& c : cases) {
        ClipFile* file = findClipFile(c.name, "test");
        ASSERT_NE(file, nullptr) << c.name;
        EXPECT_EQ(file->getPath(), String(c.readFrom)) << c.name;
        EXPECT_TRUE(ResourceRegistry::instance().hasFile(c.name)) << c.name;
    }
    EXPECT_NE(createExportedClip("menu.qc", "only_patched"), nullptr);
    setPathRedirectHook(nullptr);
    setOnDemandResourceLoading(false);
}

TEST_F(ClipFileTest, AnUnloadedFileIsLoadedOnDemandOnlyWhileTheSwitchIsOn) {
    load({});
    ASSERT_TRUE(sampleWriter().writeToFile(String(dir.file("late.qc").c_str())));
    ClipFile* found = nullptr;
    EXPECT_EQ(errorsDuring([&] { found = findClipFile("late.qc", "button"); }), 1);
    EXPECT_EQ(found, nullptr);
    setOnDemandResourceLoading(true);
    EXPECT_EQ(errorsDuring([&] { found = findClipFile("data://late.qc", "button"); }), 0);
    setOnDemandResourceLoading(false);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->getPath(), String("late.qc"));
    EXPECT_EQ(findClipFile("late.qc"), found); // registered now: found with the switch off too
}

TEST_F(ClipFileTest, AllClipFilesInPathOrderWhileRegistered) {
    load({{"b.qc", sampleWriter()}, {"a.qc", sampleWriter()}});
    std::vector<std::shared_ptr<ClipFile>> files = getAllClipFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0]->getPath(), String("a.qc"));
    EXPECT_EQ(files[1]->getPath(), String("b.qc"));
    files.clear();

    unloadResource("a.qc");
    files = getAllClipFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0]->getPath(), String("b.qc"));
}

// A clip file a worker is still reading is waited for and listed with the others; the loading screen's
// lookup of one loaded file does not wait for it.
TEST_F(ClipFileTest, AllClipFilesWaitsForAFileStillLoading) {
    struct Gate : PathRedirectHook {
        std::atomic<bool> open{false};
        std::atomic<bool> entered{false};
        String redirect(const String& name, bool& redirected) override {
            redirected = false;
            entered = true;
            while (!open) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return name;
        }
    } gate;
    load({{"a.qc", sampleWriter()}});
    ASSERT_TRUE(sampleWriter().writeToFile(String(dir.file("slow.qc").c_str())));
    setPathRedirectHook(&gate);
    ResourceLoader::instance().setWorkerCount(1);
    ResourceLoadBatch batch;
    batch.add(std::string("slow.qc"));
    batch.start();
    while (!gate.entered) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(loadedClipFileHandle(String("slow.qc")), nullptr); // still loading: not waited for
    EXPECT_NE(loadedClipFileHandle(String("data://a.qc")), nullptr);
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate.open = true;
    });
    const std::vector<std::shared_ptr<ClipFile>> files = getAllClipFiles();
    opener.join();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0]->getPath(), String("a.qc"));
    EXPECT_EQ(files[1]->getPath(), String("slow.qc"));
    EXPECT_TRUE(batch.startAndWait());
    setPathRedirectHook(nullptr);
}

// Releasing the registry's buffers empties every loaded file's pool of kept clips: a request afterwards
// makes a new clip.
TEST_F(ClipFileTest, ReleasingTheRegistryBuffersDropsEveryFilesKeptClips) {
    load({{"b.qc", sampleWriter()}, {"a.qc", sampleWriter()}});
    ClipFile* a = findClipFile("a.qc");
    ClipFile* b = findClipFile("b.qc");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    bool created = false;
    a->releaseExport("button", a->acquireExport("button", created));
    ASSERT_NE(a->exportPool(), nullptr);
    EXPECT_EQ(a->exportPool()->keptCount(), 1);
    EXPECT_EQ(b->exportPool(), nullptr);
    EXPECT_EQ(releaseRegistryBuffers(), 1);
    EXPECT_EQ(a->exportPool(), nullptr);
    std::unique_ptr<MovieClip> again = a->acquireExport("button", created);
    EXPECT_NE(again, nullptr);
    EXPECT_TRUE(created);
    EXPECT_EQ(releaseRegistryBuffers(), 1); // the request made the pool again
    EXPECT_EQ(releaseRegistryBuffers(), 0);
}

TEST_F(ClipFileTest, MissingExportShowsThePlaceholderOnceNamed) {
    ClipFileWriter placeholder;
    placeholder.addTextField(1, "");
    placeholder.addTimeline(2, {{1, "missing"}});
    placeholder.addExport("placeholder", 2);
    load({{"menu.qc", sampleWriter()}, {"fallback.qc", placeholder}});
    ClipFile* menu = findClipFile("menu.qc");
    ASSERT_NE(menu, nullptr);

    setClipExportFallback(String("data://fallback.qc"), String("placeholder"));
    std::unique_ptr<MovieClip> clip;
    EXPECT_EQ(errorsDuring([&] { clip = menu->instantiateExport("nothing"); }), 0);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getExportName(), String("placeholder"));
    ASSERT_NE(clip->findTextField("missing"), nullptr);
    EXPECT_TRUE(clip->findTextField("missing")->getText().contains("menu.qc"));
    EXPECT_TRUE(clip->findTextField("missing")->getText().contains("nothing"));

    // The placeholder missing from its own file: reported once, no endless fallback.
    setClipExportFallback(String("fallback.qc"), String("gone"));
    EXPECT_EQ(errorsDuring([&] { clip = menu->instantiateExport("nothing"); }), 1);
    EXPECT_EQ(clip, nullptr);

    // The fallback file not registered: none, only the debug line.
    setClipExportFallback(String("unknown.qc"), String("placeholder"));
    EXPECT_EQ(errorsDuring([&] { clip = menu->instantiateExport("nothing"); }), 0);
    EXPECT_EQ(clip, nullptr);
}

TEST_F(ClipFileTest, ScriptWritesWhatTheWriterWrites) {
    if (std::system("python3 --version > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "python3 is not available";
    }
    const std::string description = dir.file("clip.json");
    ASSERT_TRUE(writeFile(description, R"({
        "shapes": [{"id": 1, "rects": [[0, 0, 16, 8, "#ff000080"]]}],
        "textFields": [{"id": 2, "text": "Hello"}],
        "timelines": [{"id": 3, "children": [{"id": 1}, {"id": 2, "name": "label"}]},
                      {"id": 4, "frames": 12, "frameRate": 30, "children": [{"id": 3, "name": "button"}]}],
        "markers": [{"id": 5, "code": 39}],
        "exports": [{"name": "panel", "id": 4}, {"name": "button", "id": 3},
                    {"name": "twice", "id": 3}, {"name": "twice", "id": 4}]
    })"));
    const std::string out = dir.file("clip.qc");
    const std::string command =
        "python3 '" + sourcePath("tools/make-clip-file.py") + "' '" + description + "' '" + out + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::vector<uint8_t> expected = sampleWriter().write();
    EXPECT_EQ(readFile(out), std::string(expected.begin(), expected.end()));
}

} // namespace
} // namespace ql::test

#include "ui/Button.h"
#include "ui/CheckButton.h"
#include "ui/ClipWidget.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

// A frame clip whose first child is the slot a button's own clip takes, with the state labels; an icon
// clip with a label field; a panel holding an icon instance.
ClipFileWriter frameWriter() {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 10, 10, 255, 255, 255, 255}});
    w.addShape(2, {{0, 0, 60, 40, 0, 0, 255, 255}});
    w.addShape(3, {{0, 0, 20, 20, 255, 0, 0, 255}});
    w.addTextField(4, String("Label"));
    std::vector<ClipFileFrame> frames(4);
    const char* labels[] = {"up", "down", "release", "disabled"};
    for (size_t i = 0; i < frames.size(); ++i) {
        frames[i] = {{{0, 0xFFFF, 0xFFFF}, {1, 0xFFFF, 0xFFFF}}, labels[i]};
    }
    w.addTimelineFrames(20, {{1, "slot"}, {2, "border"}}, frames);
    w.addTimeline(21, {{3, "face"}, {4, "label"}});
    w.addTimeline(22, {{21, "icon"}});
    w.addExport("button_frame", 20);
    w.addExport("icon", 21);
    w.addExport("panel", 22);
    // A marker whose inner "toggle" clip has the three looks of a toggle, in a holder.
    std::vector<ClipFileFrame> looks(3);
    looks[0] = {{{0, 0xFFFF, 0xFFFF}}, "plain"};
    looks[1] = {{{0, 0xFFFF, 0xFFFF}}, "marked"};
    looks[2] = {{{0, 0xFFFF, 0xFFFF}}, "marked_alt"};
    w.addTimelineFrames(23, {{3, "plain"}}, looks);
    w.addTimeline(24, {{23, "toggle"}, {4, "label"}});
    w.addTimeline(25, {{24, "marker"}});
    w.addExport("toggle_holder", 25);
    return w;
}

TEST_F(ClipFileTest, ButtonsWrapTheirClipInTheDefaultFrameClipWhenItsFileIsLoaded) {
    load({{"frames.qc", frameWriter()}});
    ClipFile* file = findClipFile("frames.qc");
    ASSERT_NE(file, nullptr);
    struct Row {
        const char* frameFile;
        bool framed;
    };
    for (const Row& row : {Row{"data://frames.qc", true}, Row{"absent.qc", false}, Row{"", false}}) {
        SCOPED_TRACE(row.frameFile);
        Button::setDefaultClip(String(row.frameFile), String("button_frame"));
        Button button;
        std::unique_ptr<MovieClip> icon = file->instantiateExport("icon");
        MovieClip* own = icon.get();
        icon->setPosition(30, 5);
        int errors = errorsDuring([&] { button.setupOnChild(std::move(icon), true); });
        EXPECT_EQ(errors, 0); // a frame file that is not loaded is only noted
        EXPECT_EQ(button.getOwnerClip(), own);
        EXPECT_EQ(button.target(), own);
        MovieClip* shown = button.getDisplayClip();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown != own, row.framed);
        EXPECT_FLOAT_EQ(shown->getMatrix().tx, 30); // the frame took the clip's place
        if (row.framed) {
            EXPECT_EQ(own->getParent(), shown);
            EXPECT_EQ(shown->getChildAt(0), own); // in the slot
            EXPECT_FLOAT_EQ(own->getMatrix().tx, 0);
        }
        button.setState(Button::kPressed);
        EXPECT_EQ(shown->getCurrentFrame(), row.framed ? 1 : 0);
        button.setText(String("Buy"));
        EXPECT_EQ(own->findTextField("label")->getText(), String("Buy"));

        // The disabled look's bits follow a change while disabled.
        button.setEnabled(false);
        EXPECT_EQ(shown->getCurrentFrame(), row.framed ? 3 : 0);
        const uint32_t dimmed = button.getDisabledFlagBits();
        EXPECT_EQ(button.getFlags() & dimmed, dimmed);
        button.setDisabledFlagBits(RenderFlag::kDisabled << 1);
        EXPECT_EQ(button.getFlags() & dimmed, 0u);
        EXPECT_NE(button.getFlags() & (RenderFlag::kDisabled << 1), 0u);
        button.setEnabled(true);
        EXPECT_EQ(button.getFlags() & (RenderFlag::kDisabled << 1), 0u);
    }
    Button::setDefaultClip(String(), String());

    // A widget puts a button on a clip child of any clip; the child keeps its colour, not its place.
    std::unique_ptr<MovieClip> panel = file->instantiateExport("panel");
    MovieClip* icon = panel->findMovieClip("icon");
    ASSERT_NE(icon, nullptr);
    icon->setPosition(7, 9);
    icon->setAlpha(0.5f);
    ClipWidget widget;
    Button* button = widget.createButtonOnClip(panel.get(), String("icon"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getParent(), panel.get());
    EXPECT_FLOAT_EQ(button->getMatrix().tx, 7);
    EXPECT_EQ(button->target(), icon);
    EXPECT_FLOAT_EQ(icon->getMatrix().tx, 0);
    EXPECT_NEAR(icon->getAlpha(), 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(button->getAlpha(), 1.0f); // not dimmed twice
    EXPECT_TRUE(widget.buttons().empty());
    EXPECT_EQ(widget.createButtonOnClip(panel.get(), String("missing")), nullptr);
}

// A widget's button on a named child is set up with the default frame clip too: framed while one is set
// and its file is loaded, the child alone otherwise; either way it stands where the child stood.
TEST_F(ClipFileTest, AWidgetsButtonTakesTheDefaultFrameClip) {
    load({{"frames.qc", frameWriter()}});
    ClipFile* file = findClipFile("frames.qc");
    ASSERT_NE(file, nullptr);
    struct Row {
        const char* frameFile;
        bool framed;
    };
    for (const Row& row : {Row{"frames.qc", true}, Row{"", false}}) {
        SCOPED_TRACE(row.frameFile);
        Button::setDefaultClip(String(row.frameFile), String("button_frame"));
        ClipWidget widget;
        widget.setClip(file->instantiateExport("panel"));
        MovieClip* icon = widget.findMovieClip("icon");
        ASSERT_NE(icon, nullptr);
        icon->setPosition(7, 9);
        Button* button = widget.createButton("icon", true);
        Button::setDefaultClip(String(), String());
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getOwnerClip(), icon);
        EXPECT_EQ(button->getDisplayClip() != icon, row.framed);
        EXPECT_FLOAT_EQ(button->getMatrix().tx, 7);
        EXPECT_EQ(widget.getChildByName("icon"), button);
    }
}

TEST_F(ClipFileTest, AButtonLoadsItsFrameClipFileOnlyWhileOnDemandLoadingIsOn) {
    load({{"icons.qc", frameWriter()}});
    ClipFile* icons = findClipFile("icons.qc");
    ASSERT_NE(icons, nullptr);
    ASSERT_TRUE(frameWriter().writeToFile(String(dir.file("late_frames.qc").c_str())));
    Button::setDefaultClip(String("data://late_frames.qc"), String("button_frame"));
    for (const bool onDemand : {false, true}) {
        SCOPED_TRACE(onDemand);
        setOnDemandResourceLoading(onDemand);
        Button button;
        std::unique_ptr<MovieClip> icon = icons->instantiateExport("icon");
        MovieClip* own = icon.get();
        EXPECT_EQ(errorsDuring([&] { button.setupOnChild(std::move(icon), true); }), 0);
        setOnDemandResourceLoading(false);
        ASSERT_NE(button.getDisplayClip(), nullptr);
        EXPECT_EQ(button.getDisplayClip() != own, onDemand);
        EXPECT_EQ(ResourceRegistry::instance().hasFile("late_frames.qc"), onDemand);
    }
    Button::setDefaultClip(String(), String());
}

TEST_F(ClipFileTest, AButtonLoadsTheFrameClipThatWasSetWhenItWasMade) {
    load({{"frames.qc", frameWriter()}});
    ClipFile* file = findClipFile("frames.qc");
    ASSERT_NE(file, nullptr);
    const String frames("frames.qc");
    struct Row {
        const char* name;
        bool game;           // a game button, else a plain one
        bool setBeforeMade;  // the frame clip set before construction (and cleared before setup)
        bool framed;
        uint32_t disabledBits;
    };
    for (const Row& row : {Row{"plain, set then cleared", false, true, true, RenderFlag::kDisabled},
                           Row{"plain, set after it was made", false, false, false, RenderFlag::kDisabled},
                           Row{"game, set then cleared", true, true, true, RenderFlag::kFlag16}}) {
        SCOPED_TRACE(row.name);
        Button::setDefaultClip(row.setBeforeMade ? frames : String(), String("button_frame"));
        std::unique_ptr<Button> button = row.game ? std::make_unique<GameButton>() : std::make_unique<Button>();
        Button::setDefaultClip(row.setBeforeMade ? String() : frames, String("button_frame"));
        std::unique_ptr<MovieClip> icon = file->instantiateExport("icon");
        MovieClip* own = icon.get();
        button->setupOnChild(std::move(icon), true);
        EXPECT_EQ(button->getDisplayClip() != own, row.framed);
        EXPECT_EQ(button->getDisabledFlagBits(), row.disabledBits);
        button->setEnabled(false);
        EXPECT_EQ(button->getFlags() & (RenderFlag::kDisabled | RenderFlag::kFlag16), row.disabledBits);
        button->setEnabled(true);
        EXPECT_EQ(button->getFlags() & (RenderFlag::kDisabled | RenderFlag::kFlag16), 0u);
    }

    // A toggle made on a child inside the frame clip shows its looks on the child's inner clip.
    Button::setDefaultClip(frames, String("button_frame"));
    std::unique_ptr<MovieClip> holder = file->instantiateExport("toggle_holder");
    ToggleWidget* toggle = ToggleWidget::createOnChild(*holder, String("marker"), nullptr);
    Button::setDefaultClip(String(), String());
    ASSERT_NE(toggle, nullptr);
    ASSERT_NE(toggle->getOwnerClip(), nullptr);
    EXPECT_NE(toggle->getDisplayClip(), toggle->getOwnerClip()); // framed
    MovieClip* inner = toggle->getOwnerClip()->findMovieClip("toggle");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(toggle->getCurrentState(), 1);
    EXPECT_EQ(inner->getCurrentFrame(), 1);
    toggle->setState(2);
    EXPECT_EQ(inner->getCurrentFrame(), 2);
    EXPECT_GT(toggle->getLabelScaleX(), 0.0f); // the label's scale was captured
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// The body of a text-field tag in the file's layout: id, pooled name, colour, three flag booleans and an
// unused one, two option bytes, the box, one more flag boolean and the default text; then what the tag adds.
std::vector<uint8_t> textFieldBody(uint16_t id, const std::vector<uint8_t>& booleans, uint8_t alignment,
                                   uint8_t fontSize, bool variant, const std::vector<uint8_t>& extra) {
    std::vector<uint8_t> out = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8)};
    const char name[] = "Main";
    out.push_back(4);
    out.insert(out.end(), name, name + 4);
    for (uint8_t b : {0x00, 0x00, 0xFF, 0xFF}) out.push_back(b); // colour 0xFFFF0000
    out.insert(out.end(), booleans.begin(), booleans.end());
    out.push_back(0); // unused boolean
    out.push_back(alignment);
    out.push_back(fontSize);
    for (int16_t edge : {int16_t{-4}, int16_t{2}, int16_t{120}, int16_t{30}}) {
        out.push_back(static_cast<uint8_t>(edge));
        out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(edge) >> 8));
    }
    out.push_back(variant ? 1 : 0);
    out.push_back(2);
    out.push_back('O');
    out.push_back('K');
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

TEST(ClipFileTextFields, EachTagKeepsItsFlagsOptionsAndValues) {
    struct Case {
        uint8_t tag;
        std::vector<uint8_t> booleans;
        bool variant;
        std::vector<uint8_t> extra; // after the default text
        uint8_t flags;
        uint32_t secondColour;
        uint16_t value;
        int32_t angle;
    };
    const std::vector<uint8_t> colour2 = {0x44, 0x33, 0x22, 0x11}; // 0x11223344
    auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {7, {1, 0, 0}, false, {}, 0x04, 0, 0, 0},
        {7, {0, 1, 1}, true, {}, 0x08 | 0x10 | 0x02, 0, 0, 0},
        {15, {0, 0, 0}, false, {1}, 0x01, 0, 0, 0},
        {25, {0, 0, 1}, false, join({0}, colour2), 0x10, 0x11223344u, 0, 0},
        {21, {0, 0, 0}, false, join({1}, colour2), 0x01 | 0x20, 0x11223344u, 0, 0},
        {20, {1, 1, 0}, false, {0}, 0x04 | 0x08 | 0x20, 0, 0, 0},
        {33, {0, 0, 0}, false, join(join({0}, colour2), {0x34, 0x12, 0xAA, 0xAA}), 0x20, 0x11223344u, 0x1234, 0},
        // 90 degrees: 90 * 32767 / 360 = 8191 (truncated).
        {43, {0, 0, 0}, false, join(join({0}, colour2), {7, 0, 0, 0, 90, 0}), 0x20, 0x11223344u, 7, 8191},
        {44, {0, 0, 0}, false, join(join({0}, colour2), {7, 0, 0, 0, 0x68, 0x01, 1}), 0x20, 0x11223344u, 7, 32767},
    };
    for (const Case& c : cases) {
        ClipFileWriter writer;
        writer.addTextFieldRecord(c.tag, textFieldBody(9, c.booleans, 3, 18, c.variant, c.extra));
        auto file = readClip(writer.write());
        ASSERT_NE(file, nullptr) << int(c.tag);
        ASSERT_EQ(file->getDefinitionCount(ClipDefinitionKind::TextField), 1) << int(c.tag);
        const auto* field =
            static_cast<const TextFieldDefinition*>(file->getDefinition(ClipDefinitionKind::TextField, 0));
        EXPECT_EQ(field->getId(), 9);
        ASSERT_NE(field->name, nullptr);
        EXPECT_EQ(*field->name, String("Main"));
        EXPECT_EQ(field->colour, 0xFFFF0000u);
        EXPECT_EQ(field->box[0], -4);
        EXPECT_EQ(field->box[3], 30);
        EXPECT_EQ(field->defaultText, String("OK"));
        EXPECT_EQ(field->flags, c.flags) << int(c.tag);
        EXPECT_EQ(field->alignment, 3) << int(c.tag);
        EXPECT_EQ(field->fontSize, 18) << int(c.tag);
        EXPECT_EQ(field->secondColour, c.secondColour) << int(c.tag);
        EXPECT_EQ(field->value, c.value) << int(c.tag);
        EXPECT_EQ(field->angle, c.angle) << int(c.tag);
    }
}

// A text field whose tag promises more than its body holds fails the load instead of reading past it.
TEST(ClipFileTextFields, ABodyShortOfItsTagsValuesFailsTheLoad) {
    ClipFileWriter writer;
    writer.addTextFieldRecord(33, textFieldBody(9, {0, 0, 0}, 0, 0, false, {0, 1, 2}));
    int errors = errorsDuring([&] { EXPECT_EQ(readClip(writer.write()), nullptr); });
    EXPECT_GE(errors, 1);
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

std::vector<uint8_t> littleEndianWords(std::initializer_list<int32_t> values) {
    std::vector<uint8_t> out;
    for (int32_t v : values) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    }
    return out;
}

// A timeline's own records besides its frames: record 31 is its scaling grid in twips (a second one is
// reported and replaces the first), 41 sets the low 7 bits of its option byte, 5 and unknown records are
// reported and passed over; an empty grid fails the load.
TEST(ClipFileTimelineRecords, GridOptionsAndReportedRecords) {
    using Records = std::vector<std::pair<uint8_t, std::vector<uint8_t>>>;
    struct Case {
        const char* what;
        Records records;
        bool loads;
        int errors;
        bool hasGrid;
        QuadRect grid;
        uint8_t options;
    };
    const Case cases[] = {
        {"grid", {{31, littleEndianWords({200, 100, 400, 60})}}, true, 0, true, {10, 5, 30, 8}, 0},
        {"second grid",
         {{31, littleEndianWords({200, 100, 400, 60})}, {31, littleEndianWords({0, 0, 20, 40})}},
         true, 1, true, {0, 0, 1, 2}, 0},
        {"options", {{41, {0xFF}}}, true, 0, false, {0, 0, 0, 0}, 0x7F},
        {"obsolete", {{5, {}}}, true, 1, false, {0, 0, 0, 0}, 0},
        {"unknown", {{99, {1, 2, 3}}}, true, 1, false, {0, 0, 0, 0}, 0},
        {"empty grid", {{31, littleEndianWords({200, 100, 0, 60})}}, false, 1, false, {0, 0, 0, 0}, 0},
        {"short grid", {{31, littleEndianWords({200, 100})}}, false, 1, false, {0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        ClipFileWriter writer;
        writer.addShape(1);
        writer.addTimeline(2, {{1, ""}});
        for (const auto& [record, body] : c.records) {
            writer.addTimelineRecord(2, record, body);
        }
        std::unique_ptr<ClipFile> file;
        const int errors = errorsDuring([&] { file = readClip(writer.write()); });
        EXPECT_EQ(errors, c.errors) << c.what;
        ASSERT_EQ(file != nullptr, c.loads) << c.what;
        if (!c.loads) {
            continue;
        }
        const auto* timeline = static_cast<const ClipDefinition*>(file->getDefinition(ClipDefinitionKind::Timeline, 0));
        EXPECT_EQ(timeline->hasGrid, c.hasGrid) << c.what;
        EXPECT_FLOAT_EQ(timeline->grid.left, c.grid.left) << c.what;
        EXPECT_FLOAT_EQ(timeline->grid.top, c.grid.top) << c.what;
        EXPECT_FLOAT_EQ(timeline->grid.right, c.grid.right) << c.what;
        EXPECT_FLOAT_EQ(timeline->grid.bottom, c.grid.bottom) << c.what;
        EXPECT_EQ(timeline->options, c.options) << c.what;
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// An export whose id names no movie clip (nothing, or a shape) is reported once at load and stays
// without a definition; the file still loads and its other exports work.
TEST(ClipFileExports, AnExportNamingNoMovieClipIsReportedAtLoad) {
    struct Case {
        const char* what;
        uint16_t exportedId;
        int loadErrors;
    };
    const Case cases[] = {{"timeline", 2, 0}, {"shape", 1, 1}, {"nothing", 77, 1}};
    for (const Case& c : cases) {
        ClipFileWriter writer;
        writer.addShape(1);
        writer.addTimeline(2, {{1, ""}});
        writer.addExport("main", 2);
        writer.addExport("odd", c.exportedId);
        std::unique_ptr<ClipFile> file;
        EXPECT_EQ(errorsDuring([&] { file = readClip(writer.write()); }), c.loadErrors) << c.what;
        ASSERT_NE(file, nullptr) << c.what;
        EXPECT_NE(file->instantiateExport("main"), nullptr) << c.what;
        std::unique_ptr<MovieClip> odd;
        EXPECT_EQ(errorsDuring([&] { odd = file->instantiateExport("odd"); }), c.loadErrors) << c.what;
        EXPECT_EQ(odd != nullptr, c.loadErrors == 0) << c.what;
    }
}

} // namespace
} // namespace ql::test

#include <memory>

#include "data/CsvSection.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/RowFactory.h"
#include "ui/ClipSlot.h"

namespace ql::test {
namespace {

// A slot made for a data row shows the clip the row names by its clip file and export, the slot's suffix
// after the export; a row missing either name leaves it empty, and a new row drops the clip before.
TEST_F(ClipFileTest, ClipSlotsLoadTheClipTheirDataRowNames) {
    load({{"menu.qc", sampleWriter()}});
    DataTables::unloadAll();
    RowFactory::clearRegistrations();
    const std::string text = "Name,ClipFile,ExportName\nString,String,String\n"
                             "both,menu.qc,button\nnofile,,button\nnoexport,menu.qc,\nstem,menu.qc,pan\n";
    auto payload = std::make_shared<CsvPayload>(
        std::make_unique<CsvSection>(text.data(), static_cast<int>(text.size()), String("slots.csv")));
    DataTables::createTable(payload->section(), 4, payload);
    const DataTable* table = DataTables::getTable(4);
    ASSERT_NE(table, nullptr);

    struct Case {
        int row;
        const char* suffix;
        const char* shownExport; // null: the slot stays empty
    };
    const Case cases[] = {{0, "", "button"}, {1, "", nullptr}, {2, "", nullptr}, {3, "el", "panel"}, {-1, "", nullptr}};
    for (const Case& c : cases) {
        const GameData* row = c.row < 0 ? nullptr : table->rowAt(c.row);
        ASSERT_TRUE(c.row < 0 || row != nullptr) << c.row;
        ClipSlot slot(row, String(c.suffix));
        EXPECT_EQ(slot.getDataRow(), row) << c.row;
        if (c.shownExport == nullptr) {
            EXPECT_EQ(slot.getClip(), nullptr) << c.row;
            EXPECT_EQ(slot.getNumChildren(), 0) << c.row;
            continue;
        }
        ASSERT_NE(slot.getClip(), nullptr) << c.row;
        EXPECT_EQ(slot.getClip()->getExportName(), String(c.shownExport)) << c.row;
        EXPECT_EQ(slot.getChildAt(0), slot.getClip()) << c.row;
    }

    ClipSlot slot(table->rowAt(0));
    ASSERT_NE(slot.getClip(), nullptr);
    slot.setDataRow(table->rowAt(1));
    EXPECT_EQ(slot.getClip(), nullptr);
    EXPECT_EQ(slot.getNumChildren(), 0);
    DataTables::unloadAll();
}

} // namespace
} // namespace ql::test
