#include "port/keychain/FileKeychain.h"
#include "port/keychain/Keychain.h"
#include "port/keychain/MemoryKeychain.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "TestSupport.h"

namespace ql {
namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

mode_t modeOf(const std::string& path) {
    struct stat st{};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

TEST(KeychainTest, DefaultIsAMemoryStoreAndAnInstalledStoreReplacesIt) {
    IKeychain& original = getKeychain();
    MemoryKeychain mine;
    setKeychain(&mine);
    EXPECT_EQ(&getKeychain(), &mine);
    ASSERT_TRUE(getKeychain().write("a", "1"));
    std::string value;
    EXPECT_TRUE(mine.read("a", value));
    EXPECT_EQ(value, "1");
    setKeychain(nullptr);
    EXPECT_EQ(&getKeychain(), &original);
}

TEST(KeychainTest, MemoryStoreReadsWritesAndRemoves) {
    MemoryKeychain store;
    std::string value = "stale";
    EXPECT_FALSE(store.read("missing", value));
    EXPECT_TRUE(value.empty());
    EXPECT_TRUE(store.write("k", "v"));
    EXPECT_TRUE(store.write("k", "w"));
    EXPECT_TRUE(store.contains("k"));
    EXPECT_TRUE(store.read("k", value));
    EXPECT_EQ(value, "w");
    EXPECT_TRUE(store.remove("k"));
    EXPECT_FALSE(store.remove("k"));
    EXPECT_FALSE(store.contains("k"));
}

TEST(FileKeychainTest, StoresAcrossInstancesInAPrivateFile) {
    test::TempDir dir;
    const std::string path = dir.file("data/program/keychain");
    {
        FileKeychain store(path);
        EXPECT_TRUE(store.write("language", "DE"));
        EXPECT_TRUE(store.write(std::string("bin\0ary", 7), std::string("x\ny\0z", 5)));
        // A value of a few megabytes (a purchase record with a large receipt) is kept like any other.
        EXPECT_TRUE(store.write("large", std::string(3 * 1024 * 1024, 'L')));
        EXPECT_TRUE(store.lastError().empty());
    }
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(dir.file("data/program")), 0700u);
    FileKeychain again(path);
    std::string value;
    EXPECT_TRUE(again.read("language", value));
    EXPECT_EQ(value, "DE");
    EXPECT_TRUE(again.read(std::string("bin\0ary", 7), value));
    EXPECT_EQ(value, std::string("x\ny\0z", 5));
    EXPECT_TRUE(again.read("large", value));
    EXPECT_EQ(value, std::string(3 * 1024 * 1024, 'L'));
    EXPECT_TRUE(again.remove("language"));
    FileKeychain third(path);
    EXPECT_FALSE(third.contains("language"));
    EXPECT_TRUE(third.contains(std::string("bin\0ary", 7)));
}

TEST(FileKeychainTest, ReplacesTheFileWholeAndLeavesNoTemporaryFiles) {
    test::TempDir dir;
    const std::string path = dir.file("keychain");
    FileKeychain store(path);
    for (int i = 0; i < 5; ++i) {
        std::string name = "k";
        name += static_cast<char>('0' + i);
        ASSERT_TRUE(store.write(name, std::string(100, static_cast<char>('a' + i))));
    }
    std::map<std::string, std::string> entries;
    ASSERT_TRUE(FileKeychain::parse(slurp(path), entries));
    EXPECT_EQ(entries.size(), 5u);
    // mkstemp names are path + six characters; none may remain.
    std::set<std::string> names;
    if (DIR* folder = ::opendir(dir.path().c_str())) {
        while (const dirent* entry = ::readdir(folder)) {
            names.insert(entry->d_name);
        }
        ::closedir(folder);
    }
    EXPECT_EQ(names, (std::set<std::string>{".", "..", "keychain"}));
}

TEST(FileKeychainTest, NarrowsTheModeOfAStoreOthersCouldRead) {
    test::TempDir dir;
    const std::string path = dir.file("keychain");
    ASSERT_TRUE(test::writeFile(path, FileKeychain::serialize({{"a", "b"}})));
    ::chmod(path.c_str(), 0644);
    FileKeychain store(path);
    EXPECT_TRUE(store.contains("a"));
    EXPECT_EQ(modeOf(path), 0600u);
}

TEST(FileKeychainTest, ParseRefusesBrokenFiles) {
    const std::string good = FileKeychain::serialize({{"name", "value"}, {"", ""}});
    std::map<std::string, std::string> entries;
    ASSERT_TRUE(FileKeychain::parse(good, entries));
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries["name"], "value");

    const std::string header = "QLKEYCHAIN 1\n";
    const std::string cases[] = {
        "",                                   // no header
        "QLKEYCHAIN 2\n",                     // other version
        header + "4:5\nnamevalu",             // cut short
        header + "4:5\nnamevalueX",           // no line end after the value
        header + "x:5\nnamevalue\n",          // not a number
        header + ":5\nnamevalue\n",           // no digits
        header + "4:999999999\nname",         // value above the cap
        header + "4:18446744073709551620\n",  // far too long a number
        header + "4",                         // no separator
    };
    for (const std::string& text : cases) {
        EXPECT_FALSE(FileKeychain::parse(text, entries)) << text;
        EXPECT_TRUE(entries.empty());
    }
}

TEST(FileKeychainTest, ABrokenFileIsMovedAsideAndTheStoreStartsEmpty) {
    test::TempDir dir;
    const std::string path = dir.file("keychain");
    ASSERT_TRUE(test::writeFile(path, "not a keychain"));
    FileKeychain store(path);
    EXPECT_FALSE(store.contains("a"));
    EXPECT_NE(store.lastError().find(".corrupt"), std::string::npos);
    EXPECT_EQ(slurp(path + ".corrupt"), "not a keychain");
    EXPECT_TRUE(store.write("a", "b"));
    FileKeychain again(path);
    EXPECT_TRUE(again.contains("a"));
}

TEST(FileKeychainTest, RefusesOversizedEntriesAndKeepsTheStore) {
    test::TempDir dir;
    FileKeychain store(dir.file("keychain"));
    ASSERT_TRUE(store.write("a", "b"));
    EXPECT_FALSE(store.write("big", std::string(FileKeychain::kMaxValueBytes + 1, 'x')));
    EXPECT_FALSE(store.write(std::string(FileKeychain::kMaxNameBytes + 1, 'n'), "v"));
    EXPECT_FALSE(store.lastError().empty());
    FileKeychain again(dir.file("keychain"));
    std::string value;
    EXPECT_TRUE(again.read("a", value));
    EXPECT_FALSE(again.contains("big"));
}

TEST(FileKeychainTest, AWriteThatCannotBeStoredChangesNothing) {
    test::TempDir dir;
    // The store's folder cannot be made: a plain file is in the way.
    ASSERT_TRUE(test::writeFile(dir.file("blocked"), "a file"));
    FileKeychain store(dir.file("blocked/keychain"));
    EXPECT_FALSE(store.write("a", "b"));
    EXPECT_FALSE(store.contains("a"));
    EXPECT_NE(store.lastError().find("cannot"), std::string::npos);
    // The error names the path, never the value.
    EXPECT_EQ(store.lastError().find("\"b\""), std::string::npos);
}

} // namespace
} // namespace ql
