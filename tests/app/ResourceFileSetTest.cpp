#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/ResourceFileSet.h"
#include "data/ResourceLoadBatch.h"
#include "data/ResourceRegistry.h"
#include "files/VirtualFileSystem.h"
#include "ui/ClipFile.h"

// Counted users of loaded files: the main clip file of the sample content, acquired and released.

namespace ql::test {
namespace {

constexpr const char kFileSetClip[] = "ui/main.qc";

bool fileSetHolds() {
    return ResourceRegistry::instance().getPayloadObjectQuiet(kFileSetClip) != nullptr;
}

class ResourceFileSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
        registerClipFileKind();
        unloadResource(kFileSetClip);
    }
    void TearDown() override { unloadResource(kFileSetClip); }
};

TEST_F(ResourceFileSetTest, TheLastOfTwoReleasesUnloadsTheFileAndForgetsItsName) {
    ResourceFileSet& set = ResourceFileSet::instance();
    const String name(kFileSetClip);
    ASSERT_TRUE(set.acquire(name));
    ASSERT_TRUE(fileSetHolds());
    ASSERT_TRUE(set.acquire(name));
    EXPECT_EQ(set.count(name), 2);
    set.release(name);
    EXPECT_EQ(set.count(name), 1);
    EXPECT_TRUE(fileSetHolds());
    set.release(name);
    EXPECT_EQ(set.count(name), 0);
    EXPECT_FALSE(fileSetHolds());
    set.release(name); // not in the set any more: left alone
    EXPECT_EQ(set.count(name), 0);
}

TEST_F(ResourceFileSetTest, HeldNamesReleaseWhenReplacedOrDestroyed) {
    ResourceFileSet& set = ResourceFileSet::instance();
    const String name(kFileSetClip);
    {
        HeldName first;
        HeldName empty;
        empty.release(); // an empty held name does nothing
        ASSERT_TRUE(first.acquire(name));
        {
            HeldName second;
            ASSERT_TRUE(second.acquire(name));
            EXPECT_EQ(set.count(name), 2);
        }
        EXPECT_EQ(set.count(name), 1);
        EXPECT_TRUE(fileSetHolds());
        // Replaced by a file that cannot be loaded: the old name is released and nothing is held.
        EXPECT_FALSE(first.acquire(String("ui/no_such_file.qc")));
        EXPECT_TRUE(first.name().isEmpty());
        EXPECT_EQ(set.count(name), 0);
        EXPECT_FALSE(fileSetHolds());
        ASSERT_TRUE(first.acquire(name));
    }
    EXPECT_EQ(set.count(name), 0);
    EXPECT_FALSE(fileSetHolds());
    EXPECT_FALSE(set.acquire(String()));
}

// A holder given another file lets go of the one it held: shared, that file stays with its other holder;
// held alone, it is unloaded and leaves the set.
TEST_F(ResourceFileSetTest, AHolderTakingAnotherFileReleasesTheOneItHeld) {
    ResourceFileSet& set = ResourceFileSet::instance();
    const String first(kFileSetClip);
    const String second("ui/battle_warning.qc");
    unloadResource(std::string(second.c_str()));
    struct Case {
        const char* what;
        bool shared;
        int32_t firstAfter;
        bool firstLoaded;
    };
    for (const Case& c : {Case{"held by another holder too", true, 1, true}, Case{"held alone", false, 0, false}}) {
        SCOPED_TRACE(c.what);
        HeldName other;
        if (c.shared) {
            ASSERT_TRUE(other.acquire(first));
        }
        HeldName held;
        ASSERT_TRUE(set.acquire(first, held, nullptr));
        EXPECT_EQ(set.count(first), c.shared ? 2 : 1);
        ASSERT_TRUE(set.acquire(second, held, nullptr));
        EXPECT_EQ(held.name(), second);
        EXPECT_EQ(set.count(first), c.firstAfter);
        EXPECT_EQ(fileSetHolds(), c.firstLoaded);
        EXPECT_EQ(set.count(second), 1);
        EXPECT_NE(ResourceRegistry::instance().getPayloadObjectQuiet(std::string(second.c_str())), nullptr);
        held.release();
        EXPECT_EQ(set.count(second), 0);
        EXPECT_EQ(ResourceRegistry::instance().getPayloadObjectQuiet(std::string(second.c_str())), nullptr);
    }
}

TEST_F(ResourceFileSetTest, AMapOfHeldNamesAcquiresEachNameOnceAndReleasesAllAsItGoes) {
    ResourceFileSet& set = ResourceFileSet::instance();
    const String name(kFileSetClip);
    const String missing("ui/no_such_file.qc");
    {
        HeldNameMap held;
        ASSERT_TRUE(held.acquireOnce(name));
        EXPECT_TRUE(held.acquireOnce(name));
        EXPECT_EQ(set.count(name), 1);
        // A file that cannot be loaded keeps an empty entry: asking again does not try again.
        EXPECT_FALSE(held.acquireOnce(missing));
        EXPECT_FALSE(held.holds(missing));
        EXPECT_EQ(held.size(), 2u);
        // Released (the file goes with its last reference) and acquired again.
        ASSERT_TRUE(held.reacquire(name));
        EXPECT_EQ(set.count(name), 1);
        EXPECT_TRUE(fileSetHolds());
        // One more user of the loaded file by name alone, released with its held name.
        {
            HeldName extra;
            holdName(extra, name);
            EXPECT_EQ(extra.name(), name);
            EXPECT_EQ(set.count(name), 2);
        }
        EXPECT_EQ(set.count(name), 1);
    }
    EXPECT_EQ(set.count(name), 0);
    EXPECT_FALSE(fileSetHolds());
}

// Holding a name by name alone gives back the name held before (else its file could never unload), and an
// empty name holds nothing (an empty name's count would never be given back).
TEST_F(ResourceFileSetTest, HoldingANameGivesBackTheOneHeldBefore) {
    ResourceFileSet& set = ResourceFileSet::instance();
    const String name(kFileSetClip);
    ASSERT_TRUE(set.acquire(name));
    struct Case {
        const char* what;
        const char* second; // the name then held by the same holder
        int32_t countAfter; // references of the clip after the second hold
        int32_t emptyCount;
    };
    const Case cases[] = {
        {"another name: the clip's reference is given back", "other.qc", 1, 0},
        {"the empty name: given back, nothing held", "", 1, 0},
        {"the same name: one reference of the holder's", kFileSetClip, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            HeldName held;
            holdName(held, name);
            EXPECT_EQ(set.count(name), 2);
            holdName(held, String(c.second));
            EXPECT_EQ(held.name(), String(c.second));
            EXPECT_EQ(set.count(name), c.countAfter);
            EXPECT_EQ(set.count(String()), c.emptyCount);
        }
        EXPECT_EQ(set.count(name), 1);
        EXPECT_EQ(set.count(String("other.qc")), 0);
    }
    set.release(name);
    EXPECT_FALSE(fileSetHolds());
}

// A holder asked again for the name it holds (in any letter case) keeps its one reference, and the file
// stays loaded throughout.
TEST_F(ResourceFileSetTest, AHolderAskedForItsOwnNameAgainKeepsItsOneReference) {
    ResourceFileSet& set = ResourceFileSet::instance();
    const String name(kFileSetClip);
    HeldName held;
    ASSERT_TRUE(held.acquire(name));
    const void* loaded = ResourceRegistry::instance().getPayloadObjectQuiet(kFileSetClip);
    for (const char* again : {kFileSetClip, "UI/Main.QC"}) {
        SCOPED_TRACE(again);
        EXPECT_TRUE(set.acquire(String(again), held, nullptr));
        EXPECT_EQ(held.name(), name);
        EXPECT_EQ(set.count(name), 1);
        EXPECT_EQ(ResourceRegistry::instance().getPayloadObjectQuiet(kFileSetClip), loaded) << "never unloaded";
    }
}

// A plain clip file name takes its sharp edition, or the soft form of that edition, when the set already
// counts one; nothing is loaded then.
TEST_F(ResourceFileSetTest, AHeldEditionOfAClipFileServesItsPlainName) {
    EXPECT_EQ(resourceNameVariant(String("ui/a_hd.qc")), String("ui/a_sd.qc"));
    EXPECT_EQ(resourceNameVariant(String("ui/a.qc")), String("ui/a.qc"));
    ResourceFileSet& set = ResourceFileSet::instance();
    const struct {
        const char* counted;
        const char* asked;
        const char* taken;
    } cases[] = {
        {"ui/edition_hd.qc", "ui/edition.qc", "ui/edition_hd.qc"},
        {"ui/edition_sd.qc", "ui/edition_hd.qc", "ui/edition_sd.qc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        set.addReference(String(c.counted));
        {
            HeldName held;
            ASSERT_TRUE(set.acquire(String(c.asked), held, nullptr));
            EXPECT_EQ(held.name(), String(c.taken));
            EXPECT_EQ(set.count(String(c.counted)), 2);
            EXPECT_EQ(set.count(String(c.asked)), 0);
        }
        EXPECT_EQ(set.count(String(c.counted)), 1);
        set.release(String(c.counted));
    }
}

// With a batch the file is queued rather than loaded, and counted at once.
TEST_F(ResourceFileSetTest, WithABatchTheFileIsQueuedAndCounted) {
    ResourceFileSet& set = ResourceFileSet::instance();
    ResourceLoadBatch batch;
    HeldName held;
    ASSERT_TRUE(set.acquire(String(kFileSetClip), held, &batch));
    EXPECT_TRUE(batch.contains(kFileSetClip));
    EXPECT_FALSE(fileSetHolds()) << "the batch loads it";
    EXPECT_EQ(set.count(String(kFileSetClip)), 1);
    held.release();
    EXPECT_EQ(set.count(String(kFileSetClip)), 0);
}

// A held-name map given a batch queues a new name on it; a name it holds already is not queued again.
TEST_F(ResourceFileSetTest, AMapOfHeldNamesQueuesANewNameOnTheBatchItIsGiven) {
    ResourceFileSet& set = ResourceFileSet::instance();
    {
        HeldNameMap held;
        ResourceLoadBatch first;
        ASSERT_TRUE(held.acquireOnce(String(kFileSetClip), &first));
        EXPECT_TRUE(first.contains(kFileSetClip));
        EXPECT_FALSE(fileSetHolds()) << "the batch loads it";
        EXPECT_EQ(set.count(String(kFileSetClip)), 1);
        ResourceLoadBatch second;
        ASSERT_TRUE(held.acquireOnce(String(kFileSetClip), &second));
        EXPECT_FALSE(second.contains(kFileSetClip));
        EXPECT_EQ(set.count(String(kFileSetClip)), 1);
    }
    EXPECT_EQ(set.count(String(kFileSetClip)), 0);
}

TEST_F(ResourceFileSetTest, AMappedPairGivesAHolderOfItsFile) {
    std::unique_ptr<HeldName> held = acquireMappedResourceFile(String("backdrop"), String("waiting"));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->name(), String(getWaitingBackdropFileName()));
    EXPECT_TRUE(fileSetHolds());
    EXPECT_EQ(acquireMappedResourceFile(String("backdrop"), String()), nullptr);
    EXPECT_EQ(acquireMappedResourceFile(String("backdrop"), String("other")), nullptr);
    held.reset();
    EXPECT_FALSE(fileSetHolds());
}

TEST_F(ResourceFileSetTest, NamesAreComparedByEveryByte) {
    ResourceFileSet& set = ResourceFileSet::instance();
    const String prefix("walk/a");
    const String inner = String::fromBytes("walk/a\0b", 8, -1);
    set.addReference(inner);
    EXPECT_EQ(set.count(inner), 1);
    EXPECT_EQ(set.count(prefix), 0); // not cut short at the inner zero byte
    set.release(inner);
    EXPECT_EQ(set.count(inner), 0);
}

} // namespace
} // namespace ql::test
