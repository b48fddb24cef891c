#include "app/DocumentPreloader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "LogCapture.h"
#include "HeldWorkerPool.h"
#include "TestSupport.h"
#include "assets/JsonDocuments.h"
#include "files/StandardDirectories.h"
#include "files/VirtualFileSystem.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "core/String.h"
#include "core/Task.h"

#include <memory>
#include <string>
#include <vector>

namespace ql {
namespace {

bool waitForJobs(const DocumentPreloader& preloader) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (preloader.completed() < preloader.requested()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(DocumentPreloaderTest, ScansParsesAndHandsEachDocumentOutOnce) {
    test::TempDir dir;
    ASSERT_TRUE(test::writeFile(dir.file("a.json"), "{\"x\": 1}"));
    ASSERT_TRUE(test::writeFile(dir.file("b.gltf"), "[1, 2]"));
    ASSERT_TRUE(test::writeFile(dir.file("c.txt"), "{}"));
    ASSERT_TRUE(test::writeFile(dir.file("broken.json"), "{\"x\": "));
    VirtualFileSystem::instance()->reset();
    VirtualFileSystem::instance()->setPrimary(dir.path());
    DocumentPreloader* preloader = nullptr;
    test::errorsDuring([&] {
        preloader = startDocumentPreload(""); // the whole primary mount
        ASSERT_TRUE(waitForJobs(*preloader));
    });
    EXPECT_EQ(preloader->requested(), 5); // the resource file (none here), the scan and three document files
    std::unique_ptr<JsonNode> a = preloader->take(dir.file("a.json"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(preloader->take(dir.file("a.json")), nullptr); // taken once
    EXPECT_EQ(preloader->take(dir.file("c.txt")), nullptr);  // not a document file
    EXPECT_EQ(preloader->take(dir.file("broken.json")), nullptr);
    // A loader without a preloaded document parses the file itself.
    EXPECT_NE(takePreloadedOrParse(preloader, dir.file("b.gltf")), nullptr);
    EXPECT_NE(takePreloadedOrParse(preloader, dir.file("a.json")), nullptr);
    EXPECT_EQ(takePreloadedOrParse(nullptr, dir.file("missing.json")), nullptr);
    disposeDocumentPreloader();
    EXPECT_EQ(DocumentPreloader::current(), nullptr);
    disposeDocumentPreloader(); // none: nothing posted
    VirtualFileSystem::instance()->reset();
}

TEST(DocumentPreloaderTest, ASecondParseKeepsTheNewerDocument) {
    DocumentPreloader preloader;
    test::TempDir dir;
    ASSERT_TRUE(test::writeFile(dir.file("d.json"), "{\"v\": 1}"));
    preloader.postParse(dir.file("d.json"));
    preloader.postParse(dir.file("missing.json")); // cannot open: still completes
    ASSERT_TRUE(waitForJobs(preloader));
    EXPECT_EQ(preloader.completed(), 2);
    auto first = preloader.take(dir.file("d.json"));
    ASSERT_NE(first, nullptr);
    preloader.postParse(dir.file("d.json"));
    preloader.postParse(dir.file("d.json"));
    ASSERT_TRUE(waitForJobs(preloader));
    EXPECT_NE(preloader.take(dir.file("d.json")), nullptr);
}

// Keeps the texts of the errors reported through the error hook while it lives.
struct HookedErrors {
    inline static std::vector<std::string> texts;
    ErrorHook previous = errorHook();
    HookedErrors() {
        texts.clear();
        setErrorHook([](const char* text) { texts.emplace_back(text); });
    }
    ~HookedErrors() { setErrorHook(previous); }
};

// Counts the documents handed to the release hook while it lives.
struct ReleasedDocuments {
    inline static std::atomic<int> count{0};
    ReleasedDocuments() {
        count = 0;
        setDocumentReleaseHook([](JsonNode&) { count.fetch_add(1); });
    }
    ~ReleasedDocuments() { setDocumentReleaseHook(nullptr); }
};

bool waitForReleased(int expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ReleasedDocuments::count.load() < expected) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The resource file is parsed before the folder's documents, also when its ending is not one the scan
// picks.
TEST(DocumentPreloaderTest, StartParsesTheResourceFileFirst) {
    test::TempDir dir;
    ASSERT_TRUE(test::writeFile(dir.file("resources.res"), "{\"files\": []}"));
    ASSERT_TRUE(test::writeFile(dir.file("a.json"), "{}"));
    VirtualFileSystem::instance()->reset();
    VirtualFileSystem::instance()->setPrimary(dir.path());
    setResourceFilePath(String("resources.res"));
    DocumentPreloader* preloader = startDocumentPreload("");
    ASSERT_TRUE(waitForJobs(*preloader));
    EXPECT_EQ(preloader->requested(), 3); // the resource file, the scan, a.json
    std::unique_ptr<JsonNode> resources = preloader->take(VirtualFileSystem::instance()->getRealPath("resources.res"));
    ASSERT_NE(resources, nullptr);
    EXPECT_TRUE(resources->isObject());
    EXPECT_NE(preloader->take(dir.file("a.json")), nullptr);
    disposeDocumentPreloader();
    setResourceFilePath(String());
    VirtualFileSystem::instance()->reset();
}

// At destruction every document not taken, and every one a second parse displaced, goes through the
// release hook; a taken document is the loader's and is skipped.
TEST(DocumentPreloaderTest, DestructionHandsTheDocumentsNotTakenToTheReleaseHook) {
    ReleasedDocuments released;
    test::TempDir dir;
    ASSERT_TRUE(test::writeFile(dir.file("a.json"), "{\"v\": 1}"));
    ASSERT_TRUE(test::writeFile(dir.file("b.json"), "{\"v\": 2}"));
    ASSERT_TRUE(test::writeFile(dir.file("c.json"), "{\"v\": 3}"));
    {
        DocumentPreloader preloader;
        for (const char* name : {"a.json", "b.json", "c.json"}) {
            preloader.postParse(dir.file(name));
        }
        ASSERT_TRUE(waitForJobs(preloader));
        preloader.postParse(dir.file("b.json")); // displaces the first b
        ASSERT_TRUE(waitForJobs(preloader));
        std::unique_ptr<JsonNode> taken = preloader.take(dir.file("a.json"));
        ASSERT_NE(taken, nullptr);
        EXPECT_EQ(ReleasedDocuments::count.load(), 0); // the displaced b is kept until destruction
    }
    EXPECT_EQ(ReleasedDocuments::count.load(), 3); // both b documents and c
}

// Creating over an existing preloader reports an empty error through the error hook and only replaces the
// current one: the old one is not disposed of. It keeps its documents (no longer in the process-wide cache,
// which the new one starts empty) until its holder deletes it.
TEST(DocumentPreloaderTest, CreatingOverAnExistingPreloaderKeepsTheOldOneAndItsDocuments) {
    ReleasedDocuments released;
    test::TempDir dir;
    ASSERT_TRUE(test::writeFile(dir.file("a.json"), "{}"));
    ASSERT_TRUE(test::writeFile(dir.file("b.json"), "{}"));
    DocumentPreloader* first = DocumentPreloader::create();
    first->postParse(dir.file("a.json"));
    first->postParse(dir.file("b.json"));
    ASSERT_TRUE(waitForJobs(*first));
    DocumentPreloader* second = nullptr;
    {
        HookedErrors errors;
        EXPECT_EQ(test::errorsDuring([&] { second = DocumentPreloader::create(); }), 1);
        ASSERT_EQ(HookedErrors::texts.size(), 1u);
        EXPECT_EQ(HookedErrors::texts[0], "");
    }
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(DocumentPreloader::current(), second);
    EXPECT_EQ(ReleasedDocuments::count.load(), 0); // nothing of the old one was released
    EXPECT_NE(first->take(dir.file("a.json")), nullptr);
    EXPECT_EQ(second->take(dir.file("b.json")), nullptr); // the new one starts empty
    ASSERT_NE(JsonPreloadCache::instance(), nullptr);
    EXPECT_EQ(JsonPreloadCache::instance()->take(dir.file("b.json")), nullptr);
    delete first; // its holder's to delete
    EXPECT_EQ(ReleasedDocuments::count.load(), 1); // b, never taken
    EXPECT_NE(JsonPreloadCache::instance(), nullptr) << "the old one's deletion left the new one's cache alone";
    disposeDocumentPreloader();
}

TEST(DocumentPreloaderTest, CreatingOverAnExistingPreloaderReportsAndReplacesIt) {
    DocumentPreloader* first = DocumentPreloader::create();
    DocumentPreloader* second = nullptr;
    EXPECT_EQ(test::errorsDuring([&] { second = DocumentPreloader::create(); }), 1);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first); // the first still lives
    EXPECT_EQ(DocumentPreloader::current(), second);
    delete first;
    disposeDocumentPreloader();
}

// Disposal runs on the pool; a preloader created before that job runs is the only current one, so nothing
// is reported, it starts empty, and the disposed one still hands every document it files, also one filed
// meanwhile, to the release hook.
TEST(DocumentPreloaderTest, CreatingBeforeTheDisposalJobRunsKeepsTheTwoApart) {
    ReleasedDocuments released;
    test::TempDir dir;
    ASSERT_TRUE(test::writeFile(dir.file("a.json"), "{}"));
    ASSERT_TRUE(test::writeFile(dir.file("b.json"), "{}"));
    ASSERT_TRUE(test::writeFile(dir.file("c.json"), "{}"));
    DocumentPreloader* first = DocumentPreloader::create();
    first->postParse(dir.file("a.json"));
    first->postParse(dir.file("b.json"));
    ASSERT_TRUE(waitForJobs(*first));
    EXPECT_NE(first->take(dir.file("a.json")), nullptr);

    // Every pool thread is held, so the disposal job stays queued until the checks are done.
    WorkerPool* pool = WorkerPool::getInstance();
    test::HeldWorkerPool held(*pool);
    ASSERT_TRUE(held.allHeld());

    DocumentPreloader* second = nullptr;
    {
        HookedErrors errors;
        disposeDocumentPreloader();
        EXPECT_EQ(test::errorsDuring([&] { second = DocumentPreloader::create(); }), 0);
        EXPECT_TRUE(HookedErrors::texts.empty());
    }
    EXPECT_EQ(DocumentPreloader::current(), second);
    second->addParsed(dir.file("c.json"), std::unique_ptr<JsonNode>(parseJson(String("{}"))));
    ASSERT_NE(JsonPreloadCache::instance(), nullptr);
    EXPECT_EQ(JsonPreloadCache::instance()->take(dir.file("b.json")), nullptr) << "the new one starts empty";
    // A parse of the disposed one that ends now files into its own documents, not the new one's.
    first->addParsed(dir.file("a.json"), std::unique_ptr<JsonNode>(parseJson(String("{}"))));
    EXPECT_EQ(second->take(dir.file("a.json")), nullptr);
    EXPECT_EQ(ReleasedDocuments::count.load(), 0);

    held.letGo();
    EXPECT_TRUE(waitForReleased(2)); // b, never taken, and the late a
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ReleasedDocuments::count.load(), 2);
    ASSERT_NE(JsonPreloadCache::instance(), nullptr) << "the disposal left the new one's cache alone";
    EXPECT_NE(second->take(dir.file("c.json")), nullptr);
    disposeDocumentPreloader();
}

TEST(DocumentPreloaderTest, TheCurrentPreloaderFillsTheCacheTheAssetLoadersRead) {
    test::TempDir dir;
    ASSERT_TRUE(test::writeFile(dir.file("g.graph"), "{\"nodes\": []}"));
    VirtualFileSystem::instance()->reset();
    VirtualFileSystem::instance()->setPrimary(dir.path());
    DocumentPreloader* preloader = startDocumentPreload("");
    ASSERT_TRUE(waitForJobs(*preloader));
    JsonPreloadCache* cache = JsonPreloadCache::instance();
    ASSERT_NE(cache, nullptr);
    EXPECT_NE(cache->take(dir.file("g.graph")), nullptr);
    EXPECT_EQ(cache->taken(), 1);
    EXPECT_EQ(preloader->take(dir.file("g.graph")), nullptr); // one document, handed out once
    disposeDocumentPreloader();
    // After disposal the loaders read their files themselves.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (JsonPreloadCache::instance() != nullptr && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(JsonPreloadCache::instance(), nullptr);
    VirtualFileSystem::instance()->reset();
}

TEST(DocumentPreloaderTest, DestructionCancelsTheQueuedJobsAndWaitsForTheRunningOnes) {
    test::TempDir dir;
    // Enough documents of some size that the jobs are still queued or running when the preloader goes.
    std::string big = "[";
    for (int i = 0; i < 20000; ++i) {
        big += std::to_string(i) + ",";
    }
    big += "0]";
    constexpr int kFiles = 64;
    for (int i = 0; i < kFiles; ++i) {
        ASSERT_TRUE(test::writeFile(dir.file("doc" + std::to_string(i) + ".gltf"), big));
    }
    for (int round = 0; round < 3; ++round) {
        auto preloader = std::make_unique<DocumentPreloader>();
        for (int i = 0; i < kFiles; ++i) {
            preloader->postParse(dir.file("doc" + std::to_string(i) + ".gltf"));
        }
        preloader.reset();
        // Nothing of the preloader reads a file once its destructor returned.
        const int64_t readAtDestruction = DocumentPreloader::filesRead();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (WorkerPool::getInstance()->queuedCount() > 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the last dequeued jobs end
        EXPECT_EQ(DocumentPreloader::filesRead(), readAtDestruction) << round;
    }
}

} // namespace
} // namespace ql
