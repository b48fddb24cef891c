#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "TablesTestSupport.h"
#include "core/Log.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "data/ResourceFactory.h"
#include "json/JsonNode.h"
#include "data/ResourceLoadBatch.h"
#include "data/ResourceRegistry.h"
#include "reflection/ResourceLoadQueue.h"

namespace ql::test {
namespace {

// Each creator marks its entries with its own flag byte, so that a test sees which rule made an entry.
template <uint8_t Tag>
std::shared_ptr<ResourceEntry> taggedEntry(const ResourcePathRecord& record) {
    return std::make_shared<BytesResourceEntry>(record.path, Tag);
}

constexpr uint8_t kNoEntry = 0xFF;

class ResourceFactoryDispatchTest : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        ResourceFactory& factory = ResourceFactory::instance();
        ResourceKindRule sheet;
        sheet.creator = &taggedEntry<1>;
        sheet.suffixedCreator = &taggedEntry<2>;
        ASSERT_TRUE(factory.registerKind(".sheet", sheet));
        ResourceKindRule document;
        document.creator = &taggedEntry<3>;
        document.requestedKind = ResourceFactory::kDocumentRequestKind;
        ASSERT_TRUE(factory.registerKind(".model", document));
        ASSERT_TRUE(factory.registerKind(".model", &taggedEntry<4>));
        ResourceKindRule outdated;
        outdated.creator = &taggedEntry<5>;
        outdated.warning = "Resources: '%s' has an outdated suffix";
        ASSERT_TRUE(factory.registerKind(".oldsound", outdated));
    }

    static uint8_t made(const char* path, int32_t requestedKind = -1) {
        auto entry = ResourceFactory::instance().createEntry(ResourcePathRecord(path), requestedKind);
        return entry ? entry->flags() : kNoEntry;
    }
};

TEST_F(ResourceFactoryDispatchTest, NamesSelectTheirRule) {
    struct Case {
        const char* path;
        int32_t requestedKind;
        uint8_t expected;
    };
    const Case cases[] = {
        {"ui/tiles.sheet", -1, 1},
        {"ui/TILES.Sheet", -1, 1},          // the suffix ignores letter case
        {"ui/tiles.sheet+mask", -1, 2},     // a '+' suffix picks the suffixed class
        {"ui/tiles.sheet+mask.png", -1, 2}, // the '+' suffix runs to the end of the name
        {"ui/tiles.sheet?v=3", -1, 1},      // the query part is not matched
        {"ui/tiles.sheet+a?b.png", -1, 2},
        {"hero.model", ResourceFactory::kDocumentRequestKind, 3},
        {"hero.model", -1, 4},
        {"hero.model", 7, 4},
        {"ui/tiles.", -1, kNoEntry},        // ends in the extension separator
        {"ui/tiles", -1, kNoEntry},         // no extension
        {"ui/tiles?x.sheet", -1, kNoEntry}, // the extension is in the query part
        {"ui/tiles.unknown", -1, kNoEntry},
        {"", -1, kNoEntry},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(made(c.path, c.requestedKind), c.expected) << c.path << " kind " << c.requestedKind;
    }
}

TEST_F(ResourceFactoryDispatchTest, AnOutdatedSuffixWarnsAndStillLoads) {
    ErrorCounter errors;
    const int warningsBefore = getWarningCount();
    EXPECT_EQ(made("sfx/hit.oldsound"), 5);
    EXPECT_EQ(getWarningCount() - warningsBefore, 1);
    EXPECT_EQ(errors.count(), 0);
}

TEST_F(ResourceFactoryDispatchTest, SuffixesAreTakenOncePerRequestedKind) {
    ResourceFactory& factory = ResourceFactory::instance();
    ErrorCounter errors;
    ResourceKindRule again;
    again.creator = &taggedEntry<9>;
    again.requestedKind = ResourceFactory::kDocumentRequestKind;
    EXPECT_FALSE(factory.registerKind(".model", again));
    EXPECT_FALSE(factory.registerKind(".MODEL", &taggedEntry<9>));
    EXPECT_EQ(errors.count(), 2);
    // Forgetting a suffix forgets both of its rules.
    EXPECT_TRUE(factory.unregisterKind(".model"));
    EXPECT_EQ(made("hero.model", ResourceFactory::kDocumentRequestKind), kNoEntry);
    EXPECT_EQ(made("hero.model"), kNoEntry);
}

TEST_F(ResourceFactoryDispatchTest, ThePlainFactoryHandsOnlySuffixedNamesToTheChoiceByExtension) {
    constexpr uint8_t kPlain = 0x40; // the record's flag byte, which only the plain class keeps
    struct Case {
        const char* path;
        int32_t requestedKind;
        uint8_t expected;
    };
    const Case cases[] = {
        {"ui/tiles.sheet", -1, kPlain},     // a registered extension without '+' is still a plain file
        {"ui/tiles", -1, kPlain},           // no extension needed
        {"ui/tiles.unknown", -1, kPlain},
        {"ui/tiles.", -1, kPlain},
        {"ui/tiles.sheet+mask", -1, 2},     // '+': the suffixed class of the extension's rule
        {"hero.model+lod", ResourceFactory::kDocumentRequestKind, 3}, // the requested kind goes along
        {"hero.model+lod", -1, 4},
        {"ui/tiles+mask", -1, kNoEntry},    // '+' without an extension before it
        {"ui/tiles.unknown+mask", -1, kNoEntry},
    };
    for (const Case& c : cases) {
        ResourcePathRecord record(c.path);
        record.flags = kPlain;
        const std::shared_ptr<ResourceEntry> entry = PlainResourceFactory::createEntry(record, c.requestedKind);
        EXPECT_EQ(entry ? entry->flags() : kNoEntry, c.expected) << c.path;
        EXPECT_EQ(dynamic_cast<PlainFileResourceEntry*>(entry.get()) != nullptr, c.expected == kPlain) << c.path;
    }
}

TEST_F(ResourceFactoryDispatchTest, EveryLoaderAnswersItsKindNumberAndPlainFilesLoadWhole) {
    TempDir dir;
    ASSERT_TRUE(writeFile(dir.file("notes"), "no extension"));
    struct Case {
        std::string path;
        bool plain;
        int kind;
        const char* bytes; // null: the load fails
    };
    const Case cases[] = {
        {dir.file("t.csv"), false, ResourceLoaderKind::kDataTable, nullptr},
        {dir.file("t.json"), false, ResourceLoaderKind::kJsonDocument, nullptr},
        {dir.file("t.txt"), false, ResourceLoaderKind::kFileBytes, nullptr},
        {dir.file("notes"), true, ResourceLoaderKind::kFileBytes, "no extension"},
        {dir.file("missing"), true, ResourceLoaderKind::kFileBytes, nullptr},
    };
    for (const Case& c : cases) {
        const ResourcePathRecord record(c.path);
        const std::shared_ptr<ResourceEntry> entry =
            c.plain ? PlainResourceFactory::createEntry(record) : ResourceFactory::instance().createEntry(record);
        ASSERT_NE(entry, nullptr) << c.path;
        EXPECT_EQ(entry->resourceKind(), c.kind) << c.path;
        if (!c.plain) continue;
        entry->complete();
        const auto* payload = dynamic_cast<const BytesPayload*>(entry->payload().get());
        EXPECT_EQ(payload != nullptr, c.bytes != nullptr) << c.path;
        EXPECT_EQ(entry->hasFailed(), c.bytes == nullptr) << c.path;
        if (payload != nullptr) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(payload->bytes().data()), payload->bytes().length()), c.bytes);
        }
    }
}

// A text document entry parses its file with its class's parser and keeps the text's character count; its
// payload answers the entry's kind. The object parser refuses a document that is not an object, the value
// parser takes any value after a leading byte-order mark.
TEST_F(ResourceFactoryDispatchTest, DocumentEntriesParseWithTheirClassesParserAndCountCharacters) {
    TempDir dir;
    ASSERT_TRUE(writeFile(dir.file("o.json"), "{\"n\": \"\xC3\xA9t\xC3\xA9\"}")); // 14 bytes, 12 characters
    ASSERT_TRUE(writeFile(dir.file("a.json"), "[1, 2]"));
    ASSERT_TRUE(writeFile(dir.file("bom.doc"), "\xEF\xBB\xBF[1, 2]"));
    ASSERT_TRUE(writeFile(dir.file("bad.doc"), "{\"n\": "));
    struct Case {
        std::shared_ptr<JsonDocumentEntry> entry;
        bool parses;
        int characters; // 0: nothing was read
    };
    const Case cases[] = {
        {std::make_shared<JsonObjectDocumentEntry>(dir.file("o.json"), 0), true, 12},
        {std::make_shared<JsonObjectDocumentEntry>(dir.file("a.json"), 0), false, 6},
        {std::make_shared<JsonValueDocumentEntry>(dir.file("a.json"), 0), true, 6},
        {std::make_shared<JsonValueDocumentEntry>(dir.file("bom.doc"), 0), true, 7},
        {std::make_shared<JsonValueDocumentEntry>(dir.file("bad.doc"), 0), false, 6},
        {std::make_shared<JsonValueDocumentEntry>(dir.file("missing.doc"), 0), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry->path());
        EXPECT_EQ(c.entry->characterCount(), 0);
        EXPECT_EQ(c.entry->resourceKind(), ResourceLoaderKind::kJsonDocument);
        const String failure = c.entry->complete();
        EXPECT_EQ(failure.isEmpty(), c.parses);
        EXPECT_EQ(c.entry->characterCount(), c.characters);
        const auto* payload = dynamic_cast<const JsonDocumentPayload*>(c.entry->payload().get());
        ASSERT_EQ(payload != nullptr, c.parses);
        if (payload != nullptr) {
            EXPECT_EQ(payload->payloadKind(), c.entry->resourceKind());
            EXPECT_NE(payload->document(), nullptr);
        }
    }
    // A reader that holds the payload keeps the tree after the entry is gone.
    auto entry = std::make_shared<JsonObjectDocumentEntry>(dir.file("o.json"), 0);
    entry->complete();
    std::shared_ptr<ResourcePayload> held = entry->payload();
    entry.reset();
    ASSERT_NE(held, nullptr);
    EXPECT_NE(static_cast<const JsonDocumentPayload&>(*held).document(), nullptr);

    // A ".json" file the factory registers is a document of the value parser: its readers take the tree.
    const std::shared_ptr<ResourceEntry> registered =
        ResourceFactory::instance().createEntry(ResourcePathRecord(dir.file("a.json")));
    ASSERT_NE(dynamic_cast<JsonValueDocumentEntry*>(registered.get()), nullptr);
    EXPECT_TRUE(registered->complete().isEmpty());
    const auto* tree = dynamic_cast<const JsonDocumentPayload*>(registered->payload().get());
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(tree->document(), nullptr);
    EXPECT_EQ(tree->document()->getType(), kJsonArray);
}

// Records the CSV files it is told of, with their tables' row counts, and the threads it was told on.
class RecordingParsedListener : public ICsvParsedListener {
public:
    void onCsvParsed(const std::string& path, const std::shared_ptr<CsvPayload>& payload) override {
        const CsvTable* table = payload->section() != nullptr ? payload->section()->getTable() : nullptr;
        seen.push_back(path + ":" + (table != nullptr ? std::to_string(table->getRowCount()) : "none"));
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> seen;
    std::vector<std::thread::id> threads;
};

TEST_F(ResourceFactoryDispatchTest, TheParsedListenerHearsOfEachCsvFileParsedWhileItIsSet) {
    TempDir dir;
    ASSERT_TRUE(writeFile(dir.file("a.csv"), "Name,Amount\nString,Int\ngems,5\ngold,7\n"));
    ASSERT_TRUE(writeFile(dir.file("b.json"), "{}"));
    ASSERT_TRUE(writeFile(dir.file("c.csv"), "\"unclosed\n"));
    RecordingParsedListener listener;
    setCsvParsedListener(&listener);
    const auto load = [](const std::string& path) {
        const std::shared_ptr<ResourceEntry> entry = ResourceFactory::instance().createEntry(ResourcePathRecord(path));
        ASSERT_NE(entry, nullptr);
        entry->complete();
    };
    std::thread worker([&] { load(dir.file("a.csv")); });
    worker.join();
    load(dir.file("b.json"));   // not a CSV file
    load(dir.file("c.csv"));    // parses to no table: told all the same
    load(dir.file("none.csv")); // missing: no payload to tell of
    setCsvParsedListener(nullptr);
    load(dir.file("a.csv"));
    const std::vector<std::string> seen = {dir.file("a.csv") + ":2", dir.file("c.csv") + ":none"};
    EXPECT_EQ(listener.seen, seen);
    ASSERT_EQ(listener.threads.size(), 2u);
    EXPECT_NE(listener.threads[0], std::this_thread::get_id()); // on the thread that parsed it
    EXPECT_EQ(listener.threads[1], std::this_thread::get_id());
}

TEST_F(ResourceFactoryDispatchTest, AScopeCollectsTheWalkedPathsOnItsThreadOnly) {
    EXPECT_EQ(currentResourceQueue(), nullptr);
    ResourceLoadBatch batch;
    {
        ActiveLoadBatchScope scope(&batch);
        EXPECT_EQ(getCollectingBatch(), &batch);
        ResourceLoadQueue* queue = currentResourceQueue();
        ASSERT_NE(queue, nullptr);
        queue->add("a.csv", -1, -1, -1, -1, false);
        queue->addPath(String("b.csv"), -1, -1, -1, -1, false);
        queue->add("a.csv", -1, -1, -1, -1, false); // already queued
        ResourceLoadQueue* elsewhere = reinterpret_cast<ResourceLoadQueue*>(1);
        std::thread([&] { elsewhere = currentResourceQueue(); }).join();
        EXPECT_EQ(elsewhere, nullptr);
    }
    EXPECT_EQ(getCollectingBatch(), nullptr);
    EXPECT_EQ(currentResourceQueue(), nullptr);
    EXPECT_EQ(batch.getPathCount(), 2);
    EXPECT_TRUE(batch.contains("a.csv"));
    EXPECT_TRUE(batch.contains("b.csv"));
}

TEST_F(ResourceFactoryDispatchTest, ScopesDoNotNest) {
    ResourceLoadBatch outer;
    ResourceLoadBatch inner;
    ActiveLoadBatchScope first(&outer);
    {
        ActiveLoadBatchScope second(&inner);
        EXPECT_EQ(getCollectingBatch(), &inner);
    }
    EXPECT_EQ(getCollectingBatch(), nullptr);
}

} // namespace
} // namespace ql::test
