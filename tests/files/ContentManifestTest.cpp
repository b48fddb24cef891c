/*
 * Covers the life of a content manifest: parsing it from strict JSON, looking up digests and
 * versions, and comparing two manifests to decide which files to fetch or delete. The parsing
 * tests work purely in memory, and a refused document shows up as a null manifest while a refused
 * entry merely loses its name. The tests on the ContentManifestFiles fixture put small files into
 * scratch folders and then check the returned lists or what is left on disk. Parsing depends on a
 * reader installed for the whole process, which one test takes out and must put back.
 */
#include "files/ContentManifest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ContentTestSupport.h"
#include "core/Hash.h"
#include "json/ContentManifestReader.h"

namespace ql {
namespace {

using test::ManifestFile;
using test::manifestJson;

const std::string kManifestDigestA = std::string(40, 'a');
const std::string kManifestDigestB = std::string(40, 'b');
const std::string kDigestC = std::string(40, 'c');

// Runs the parse inside errorsDuring and drops the count, since a refusal already shows as a null
// pointer. Tests that care about the reports call errorsDuring themselves.
ContentManifestPtr parseManifest(const std::string& text) {
    ContentManifestPtr manifest;
    test::errorsDuring([&] { manifest = ContentManifest::parse(text.data(), text.size(), "test"); });
    return manifest;
}

// Keeps the order of the list, so comparisons with the result check the order as well as the
// names.
std::vector<std::string> names(const std::vector<String>& list) {
    std::vector<std::string> out;
    for (const String& name : list) {
        out.push_back(name.c_str());
    }
    return out;
}

TEST(ContentManifest, ReadsVersionsEntriesAndFlags) {
    // The last two elements are an object without a name and a bare number. Neither spoils the
    // document.
    const std::string text = R"({"sha": "v42", "minVersion": "2.3.4", "files": [
        {"name": "a/one.png", "sha": ")" + kManifestDigestA + R"(", "download": true, "first": true, "size": 12},
        {"name": "two.bin", "sha": ")" + test::upper(kManifestDigestB) + R"(", "skip": true, "always": 1},
        {"sha": ")" + kDigestC + R"("},
        7]})";
    ContentManifestPtr manifest = parseManifest(text);
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->version(), "v42");
    EXPECT_EQ(manifest->minimumVersion(), "2.3.4");
    // The text is kept byte for byte; reconcileManifests and removeUnflaggedFiles are later
    // expected to store exactly this text.
    EXPECT_EQ(manifest->text(), text);
    ASSERT_EQ(manifest->files().size(), 4u);
    const ContentFileEntry& one = manifest->files()[0];
    EXPECT_EQ(one.name, "a/one.png");
    EXPECT_TRUE(one.downloadable && one.firstPhase && one.include);
    EXPECT_FALSE(one.skip || one.always);
    EXPECT_EQ(one.size, 12);
    const ContentFileEntry& two = manifest->files()[1];
    EXPECT_TRUE(two.skip);
    EXPECT_FALSE(two.always); // not a boolean: false
    EXPECT_FALSE(two.downloadable);
    // The entry has no size key, and -1 stands for an unknown size.
    EXPECT_EQ(two.size, -1);
    // Unusable elements keep their place with an empty name, so positions in files() match the
    // listing and loops over it must expect nameless entries.
    EXPECT_TRUE(manifest->files()[2].name.isEmpty());
    EXPECT_TRUE(manifest->files()[3].name.isEmpty());
    // The digest comes back in the letter case of the manifest, here upper case; it is not
    // normalised.
    EXPECT_EQ(getManifestDigest(String("two.bin"), *manifest), test::upper(kManifestDigestB).c_str());
    EXPECT_TRUE(getManifestDigest(String("three"), *manifest).isEmpty());
}

TEST(ContentManifest, RefusesDocumentsThatAreNotManifests) {
    const char* refused[] = {
        "", "[]", "\"text\"", "{\"sha\": \"1\"}", "{\"files\": {}}", "{\"files\": [1,", "{\"files\": [] trailing",
    };
    for (const char* text : refused) {
        EXPECT_FALSE(parseManifest(text)) << text;
    }
    const std::string huge(contenttexts::kMaxManifestBytes + 1, ' ');
    EXPECT_FALSE(parseManifest(huge));
    // The smallest accepted document: an empty files array is enough, and the version may be
    // absent.
    EXPECT_TRUE(parseManifest("{\"files\": []}"));
}

// Texts that are not strict JSON are refused as a whole, whatever the reader would tolerate elsewhere.
TEST(ContentManifest, RefusesLooseJson) {
    // Each text breaks strict JSON in one way: trailing commas, a comment, single quotes, a bare
    // key, NaN, a second document, an unknown escape, and a byte that can never occur in UTF-8.
    const char* refused[] = {
        "{\"files\": [],}",          "{\"files\": [1,]}",          "// note\n{\"files\": []}",
        "{'files': []}",              "{files: []}",                "{\"files\": [NaN]}",
        "{\"files\": []} {}",        "{\"files\": [\"\\q\"]}",     "{\"files\": [\"\xff\"]}",
    };
    for (const char* text : refused) {
        EXPECT_FALSE(parseManifest(text)) << text;
    }
}

// Sizes are whole byte counts within the download limit; anything else leaves the size unknown.
TEST(ContentManifest, ReadsOnlyWholeSizes) {
    const struct {
        const char* size;
        int64_t expected;
    } cases[] = {
        {"0", 0}, {"12", 12}, {"-1", -1}, {"1.5", -1}, {"1e3", -1}, {"\"12\"", -1},
        {"99999999999999999999999", -1}, {"536870912", 536870912}, {"536870913", -1},
    };
    for (const auto& c : cases) {
        const std::string text = std::string(R"({"files": [{"name": "a", "size": )") + c.size + "}]}";
        ContentManifestPtr manifest = parseManifest(text);
        ASSERT_TRUE(manifest) << c.size;
        EXPECT_EQ(manifest->files()[0].size, c.expected) << c.size;
    }
}

// The file layer reads the text through the reader the JSON library installs; without one the manifest
// is refused with a report rather than read wrongly.
TEST(ContentManifest, WithoutAReaderTheManifestIsRefused) {
    setContentManifestReader(nullptr);
    ContentManifestPtr manifest;
    // Calls parse directly because the number of reports matters here; 13 is the length of the
    // text in bytes.
    const int errors = test::errorsDuring([&] { manifest = ContentManifest::parse("{\"files\": []}", 13, "test"); });
    // The reader is shared by the whole process, so it goes back before anything is checked; every
    // later parse needs it.
    installContentManifestReader();
    EXPECT_FALSE(manifest);
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(parseManifest("{\"files\": []}"));
}

// Names and digests from outside must stay inside their folder and be checkable; refused ones leave the
// entry without a name.
TEST(ContentManifest, RefusesUnsafeNamesAndDigests) {
    struct Case {
        std::string nameJson;
        std::string digest;
        bool accepted;
    } cases[] = {
        {"\"ok/name.png\"", kManifestDigestA, true},
        {"\"../escape\"", kManifestDigestA, false},
        {"\"a/../../b\"", kManifestDigestA, false},
        {"\"/etc/passwd\"", kManifestDigestA, false},
        {"\"a//b\"", kManifestDigestA, false},
        {"\"a/\"", kManifestDigestA, false},
        {"\"a\\\\b\"", kManifestDigestA, false},
        {"\"a\\u0000b\"", kManifestDigestA, false},
        {"\".\"", kManifestDigestA, false},
        {"\"\"", kManifestDigestA, false},
        {"\"caches:/x\"", kManifestDigestA, false},
        {"\"" + std::string(contenttexts::kMaxNameBytes + 1, 'n') + "\"", kManifestDigestA, false},
        {"\"ok.png\"", "abc", false},
        {"\"ok.png\"", std::string(39, 'a') + "g", false},
    };
    for (const Case& c : cases) {
        const std::string text = "{\"sha\": \"1\", \"files\": [{\"name\": " + c.nameJson + ", \"sha\": \"" + c.digest +
                                 "\", \"download\": true}]}";
        ContentManifestPtr manifest = parseManifest(text);
        // One bad entry does not sink the manifest; it is still returned.
        ASSERT_TRUE(manifest) << c.nameJson;
        EXPECT_EQ(!manifest->files()[0].name.isEmpty(), c.accepted) << c.nameJson;
        EXPECT_EQ(manifest->refusedCount(), c.accepted ? 0u : 1u) << c.nameJson;
        // Name and digest stand or fall together: a bad digest also clears a good name, and a bad
        // name also clears a good digest.
        EXPECT_EQ(manifest->files()[0].digest.isEmpty(), !c.accepted) << c.nameJson;
    }
    // A version goes into addresses: only a plain token is taken.
    EXPECT_FALSE(parseManifest("{\"sha\": \"1/../x\", \"files\": []}")->hasVersion());
}

TEST(ContentManifest, HashMapAndVersionNumbers) {
    // FNV-1a starts from the offset basis and folds in one byte at a time, so an empty string
    // leaves the basis unchanged.
    EXPECT_EQ(hashString(String()), kFnv1a64OffsetBasis);
    EXPECT_EQ(hashString(String("a")), 0xAF63DC4C8601EC8Cull); // published FNV-1a 64 of "a"

    ContentManifestPtr manifest = parseManifest(manifestJson("1", {{"x", kManifestDigestA}, {"y", kManifestDigestB}, {"x", kDigestC}}));
    ManifestMap map;
    ASSERT_TRUE(buildManifestMap(*manifest, map));
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(findManifestDigest(String("x"), map), kDigestC.c_str()); // the later listing wins
    EXPECT_TRUE(findManifestDigest(String("z"), map).isEmpty());
    // The refused name sits in the middle on purpose. Building stops there and returns false with
    // only "x" in the map; skipping it would have given two entries. After false the map must not
    // be taken as complete.
    ContentManifestPtr gap = parseManifest(manifestJson("1", {{"x", kManifestDigestA}, {"../bad", kManifestDigestA}, {"y", kManifestDigestB}}));
    ManifestMap partial;
    EXPECT_FALSE(buildManifestMap(*gap, partial));
    EXPECT_EQ(partial.size(), 1u);

    // Each part takes 21 bits, major highest, so comparing the integers compares the versions.
    // Comparing text would put 1.10.0 before 1.9.9.
    EXPECT_EQ(contentVersionNumber(String("1.2.3")), (int64_t{1} << 42) | (int64_t{2} << 21) | 3);
    EXPECT_LT(contentVersionNumber(String("1.9.9")), contentVersionNumber(String("1.10.0")));
    // Missing parts count as zero, so "2" equals 2.0.0.
    EXPECT_EQ(contentVersionNumber(String("2")), int64_t{2} << 42);
    // A part that is too large is clamped to 2097151, the most 21 bits hold. It cannot spill into
    // its neighbour, and three parts fill 63 bits, which keeps the number positive.
    EXPECT_EQ(contentVersionNumber(String("99999999999.0.0")), ((int64_t{1} << 21) - 1) << 42);
    EXPECT_TRUE(checkManifestVersion(String("1.0.0"), nullptr));
    bool ok = true;
    EXPECT_EQ(test::errorsDuring([&] { ok = checkManifestVersion(String("0.9.9"), manifest.get()); }), 1);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(checkManifestVersion(String("1.0.0"), manifest.get()));
    // A null manifest yields the default version and one report; the inner check tests the value
    // while the outer one counts the report.
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_EQ(getManifestVersion(nullptr), contenttexts::kDefaultVersion); }), 1);
}

// GoogleTest creates a new fixture object for each test, so each one gets its own
// ScratchDirectories.
class ContentManifestFiles : public ::testing::Test {
protected:
    // The content is always the single byte "x", which matches none of the made-up digests; tests
    // that need a matching file write it themselves.
    void put(const std::string& folder, const std::string& name) { test::putFile(folder + "/" + name, "x"); }

    test::ScratchDirectories dirs;
};

TEST_F(ContentManifestFiles, ListsTheFilesToDownload) {
    ContentManifestPtr bundle = parseManifest(manifestJson("1", {{"same-in-bundle", kManifestDigestA},
                                                         {"same-nowhere", kManifestDigestA},
                                                         {"changed-missing", kManifestDigestA},
                                                         {"changed-present", kManifestDigestA}}));
    // Compared with the bundle, the first two files are unchanged, the next two have a new digest
    // and "new-file" is not in the bundle. "not-downloadable" has its download flag off and must
    // not appear in any of the lists below.
    ContentManifestPtr active = parseManifest(manifestJson("2", {{"same-in-bundle", kManifestDigestA},
                                                         {"same-nowhere", kManifestDigestA},
                                                         {"changed-missing", kManifestDigestB},
                                                         {"changed-present", kManifestDigestB},
                                                         {"new-file", kDigestC},
                                                         {"not-downloadable", kDigestC, false}}));
    put(dirs.resources, "same-in-bundle");
    put(dirs.documents, "changed-present");
    // With both flags off, files already on disk make no difference and all five downloadable
    // names are listed.
    EXPECT_EQ(names(listFilesToDownload(*active, bundle.get(), false, false)),
              (std::vector<std::string>{"same-in-bundle", "same-nowhere", "changed-missing", "changed-present", "new-file"}));
    // The first flag drops names that are already there: one copy lies in the resources folder,
    // the other in the documents folder.
    EXPECT_EQ(names(listFilesToDownload(*active, bundle.get(), true, false)),
              (std::vector<std::string>{"same-nowhere", "changed-missing", "new-file"}));
    // The second flag brings back "changed-present", whose digest differs between bundle and
    // active manifest. "same-in-bundle" has the same digest in both and stays out.
    EXPECT_EQ(names(listFilesToDownload(*active, bundle.get(), true, true)),
              (std::vector<std::string>{"same-nowhere", "changed-missing", "changed-present", "new-file"}));
    EXPECT_EQ(names(listFlaggedFiles(*active)),
              (std::vector<std::string>{"same-in-bundle", "same-nowhere", "changed-missing", "changed-present", "new-file"}));
}

TEST_F(ContentManifestFiles, ReconcileRemovesChangedFilesOnlyWhenContentIsDownloaded) {
    ContentManifestPtr oldManifest = parseManifest(manifestJson("1", {{"kept", kManifestDigestA}, {"changed", kManifestDigestA}, {"dropped", kManifestDigestA}}));
    ContentManifestPtr newManifest = parseManifest(manifestJson("2", {{"kept", kManifestDigestA}, {"changed", kManifestDigestB}, {"added", kDigestC}}));
    const std::string stored = dirs.documents + "/" + filetexts::kContentManifestName;
    // "kept", the only name with the same digest in both manifests, is left out for the first
    // call.
    for (const char* name : {"changed", "dropped", "added"}) {
        put(dirs.documents, name);
    }
    // No unchanged file in the documents folder: nothing happens.
    EXPECT_FALSE(reconcileManifests(*oldManifest, *newManifest));
    EXPECT_TRUE(pathIsFileOrDirectory(dirs.documents + "/changed"));
    EXPECT_FALSE(pathIsFileOrDirectory(stored));

    // This one file is all that differs between the two calls: an unchanged file in the documents
    // folder is what lets the clean-up go ahead.
    put(dirs.documents, "kept");
    EXPECT_TRUE(reconcileManifests(*oldManifest, *newManifest));
    // The three cases are a digest that differs, a name only in the old manifest and a name only
    // in the new one. Even the last is removed, since a file already lying there under a new name
    // cannot be relied on.
    for (const char* name : {"changed", "dropped", "added"}) {
        EXPECT_FALSE(pathIsFileOrDirectory(dirs.documents + "/" + name)) << name;
    }
    EXPECT_TRUE(pathIsFileOrDirectory(dirs.documents + "/kept"));
    EXPECT_EQ(test::readFile(stored), newManifest->text());
}

TEST_F(ContentManifestFiles, ChangedFilesSkipThoseAlreadyUpdated) {
    const std::string updated = "updated bytes";
    ContentManifestPtr active = parseManifest(manifestJson("1", {{"a", kManifestDigestA}, {"b", kManifestDigestA}, {"flag", kManifestDigestA}}));
    // "a" keeps its digest, "b" changes but the documents folder already holds bytes with the new
    // digest, and "c" is new. "flag" changes too, but with download on it goes to the separate
    // flagged list. That leaves only "c" in the returned list.
    ContentManifestPtr next = parseManifest(manifestJson("2", {{"a", kManifestDigestA, false},
                                                       {"b", test::sha1Of(updated), false},
                                                       {"c", kDigestC, false},
                                                       {"flag", kManifestDigestB, true}}));
    test::putFile(dirs.documents + "/b", updated);
    std::vector<String> flagged;
    EXPECT_EQ(names(listChangedFiles(active.get(), *next, &flagged)), (std::vector<std::string>{"c"}));
    EXPECT_EQ(names(flagged), (std::vector<std::string>{"flag"}));
    EXPECT_TRUE(listChangedFiles(active.get(), *active, &flagged).empty()); // same version
}

TEST_F(ContentManifestFiles, RemovesUnflaggedFilesAndStoresTheManifest) {
    ContentManifestPtr manifest = parseManifest(manifestJson("1", {{"keep", kManifestDigestA}, {"drop", kManifestDigestA, false}}));
    put(dirs.documents, "keep");
    put(dirs.documents, "drop");
    // Deletes files whose download flag is off, then stores the manifest text beside those that
    // remain.
    removeUnflaggedFiles(*manifest);
    EXPECT_TRUE(pathIsFileOrDirectory(dirs.documents + "/keep"));
    EXPECT_FALSE(pathIsFileOrDirectory(dirs.documents + "/drop"));
    EXPECT_EQ(test::readFile(dirs.documents + "/" + filetexts::kContentManifestName), manifest->text());
    // Unlike the call above, this ignores the download flag: "keep" is flagged and still goes.
    removeManifestFiles(*manifest);
    EXPECT_FALSE(pathIsFileOrDirectory(dirs.documents + "/keep"));
}

} // namespace
} // namespace ql
