/*
 * Checks how a content index is filled and searched, using small manifests parsed from text in
 * memory. One route builds the index from a manifest and a list of wanted names; the other adds
 * plain and group entries by hand. The tests read the resulting entries back by reference, so they
 * also pin down which calls return an existing entry and which report an absent one. The last test
 * registers waiters on entries and withdraws them.
 */
#include "files/ContentIndex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ContentTestSupport.h"
#include "files/ContentManifest.h"

namespace ql {
namespace {

using test::ManifestFile;

// Forty hex digits, the length of a SHA-1 digest in text, so the manifest parser takes them as
// well formed.
const std::string kDigestA = std::string(40, 'a');
const std::string kDigestB = std::string(40, 'b');

class CountingWaiter : public ContentWaiter {
public:
    void onContentStarted() override { ++started; }
    // The conditional yields the member itself, not a copy, so the increment lands on arrived for
    // true and on failed for false.
    void onContentFinished(bool success) override { ++(success ? arrived : failed); }
    int started = 0;
    int arrived = 0;
    int failed = 0;
};

ContentManifestPtr parse(const std::string& text) { return ContentManifest::parse(text.data(), text.size(), "test"); }

TEST(ContentIndex, BuildKeepsTheLastListingAndCountsThePhases) {
    // The two flags after the digest are download and first phase. The second "twice" differs from
    // the first in digest, phase and skip, so each check on it shows which listing was used.
    ContentManifestPtr manifest = parse(test::manifestJson(
        "1", {ManifestFile("twice", kDigestA, true, true), ManifestFile("one", kDigestA, true, true),
              ManifestFile("second", kDigestA, true, false), ManifestFile("excluded", kDigestA, false, true),
              ManifestFile("twice", kDigestB, true, false, "\"skip\": true")}));
    std::unique_ptr<ContentIndex> index;
    const int errors = test::errorsDuring([&] {
        // "unknown" is wanted but not listed, while "excluded" is listed but not wanted; neither
        // may end up in the index, which leaves three entries.
        index = ContentIndex::build(*manifest, {String("twice"), String("second"), String("one"), String("unknown")});
    });
    EXPECT_EQ(errors, 1); // "unknown" is not in the manifest
    EXPECT_EQ(index->entries().size(), 3u);
    const ContentEntry& twice = index->find(String("twice"));
    EXPECT_EQ(twice.digest, kDigestB.c_str());
    EXPECT_FALSE(twice.firstPhase);
    EXPECT_TRUE(twice.skip);
    EXPECT_EQ(twice.origin, ContentOrigin::kSecondPhase);
    EXPECT_EQ(twice.state, ContentState::kMissing);
    // Only "one" is left in the first phase; "second" and the later "twice" make two in the
    // second. Counting the replaced listing as well would give 2 and 2.
    EXPECT_EQ(index->firstPhaseCount(), 1);
    EXPECT_EQ(index->secondPhaseCount(), 2);

    // find() returns a reference even for an absent name, and that entry reads as present. Callers
    // must ask isIndexed(), or use findEntry(), which gives null.
    const ContentEntry& absent = index->find(String("excluded"));
    EXPECT_FALSE(absent.isIndexed());
    EXPECT_EQ(absent.state, ContentState::kPresent);
    EXPECT_EQ(index->findEntry(String("excluded")), nullptr);
}

// A listed file without a digest is indexed all the same, with an empty digest.
TEST(ContentIndex, AListedFileWithoutADigestIsIndexed) {
    ContentManifestPtr manifest = parse(
        "{\"sha\": \"1\", \"files\": [{\"name\": \"bare\", \"download\": true, \"first\": false}]}");
    ASSERT_NE(manifest, nullptr);
    ASSERT_EQ(manifest->files().size(), 1u);
    ASSERT_TRUE(manifest->files()[0].include);
    const std::unique_ptr<ContentIndex> index = ContentIndex::build(*manifest, {String("bare")});
    const ContentEntry* bare = index->findEntry(String("bare"));
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->digest.isEmpty());
    EXPECT_EQ(bare->state, ContentState::kMissing);
    EXPECT_EQ(bare->origin, ContentOrigin::kSecondPhase);
    EXPECT_EQ(index->secondPhaseCount(), 1);
}

TEST(ContentIndex, AddedEntriesAreKeptAsTheyWere) {
    ContentIndex index;
    ContentEntry& first = index.addEntry(String("f"), String(kDigestA.c_str()), false);
    EXPECT_TRUE(first.onDemand);
    EXPECT_EQ(first.origin, ContentOrigin::kOnDemand);
    EXPECT_EQ(first.state, ContentState::kMissing);
    // A repeated name returns the existing object, and the new digest is ignored.
    ContentEntry& again = index.addEntry(String("f"), String(kDigestB.c_str()), true);
    EXPECT_EQ(&again, &first);
    EXPECT_EQ(again.digest, kDigestA.c_str());

    ContentEntry& group = index.addGroupEntry(1, String("/g"), String(kDigestA.c_str()), true);
    EXPECT_EQ(group.origin, ContentOrigin::kGroup);
    EXPECT_FALSE(group.onDemand);
    // The repeat passes false, yet the state stays present as set by the first call.
    EXPECT_EQ(&index.addGroupEntry(1, String("/g"), String(kDigestB.c_str()), false), &group);
    EXPECT_EQ(group.state, ContentState::kPresent);
    // Group entries are found only under their own group number: the same name is absent from
    // group 0 and from the plain entries.
    EXPECT_FALSE(index.findInGroup(0, String("/g")).isIndexed());
    EXPECT_FALSE(index.find(String("/g")).isIndexed());
}

TEST(ContentIndex, WaitersAreRegisteredOnceAndCanLeave) {
    ContentIndex index;
    // This reference is still used after "b" is added, so adding entries must not move the
    // existing ones.
    ContentEntry& a = index.addEntry(String("a"), String(kDigestA.c_str()), false);
    ContentEntry& b = index.addEntry(String("b"), String(kDigestA.c_str()), false);
    CountingWaiter waiter;
    index.addWaiter(a, &waiter);
    index.addWaiter(a, &waiter);
    index.addWaiter(b, &waiter);
    EXPECT_EQ(a.waiters.size(), 1u);
    EXPECT_EQ(b.waiters.size(), 1u);
    // One call takes the waiter off both entries. It comes before the end of the test because the
    // waiter, declared after the index, is destroyed first.
    index.removeWaiter(&waiter);
    EXPECT_TRUE(a.waiters.empty());
    EXPECT_TRUE(b.waiters.empty());
}

} // namespace
} // namespace ql
