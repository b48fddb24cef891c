/*
 * Checks how the registry turns an id and a name into a path, first by joining alone and then
 * through an injected presence test. The registry is one shared instance, so the tests use a few
 * ids of their own and the fixture takes those and the presence test away again after each test.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "files/DirectoryRegistry.h"

// Names joined to registered directories: one separator between them, names that would leave the
// directory refused, unregistered ids empty, and the presence test behind pathIfPresent.

namespace ql {
namespace {

class DirectoryRegistryTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (int32_t id : {41, 42, 43}) {
            registry_.removeDirectory(id);
        }
        // The presence test may hold references to locals of the test body, which are gone by now,
        // so it must not outlive the test.
        registry_.setPresenceTest(nullptr);
    }
    DirectoryRegistry& registry_ = DirectoryRegistry::instance();
};

TEST_F(DirectoryRegistryTest, NamesJoinTheirDirectoryByOneSeparator) {
    registry_.setDirectory(41, String("themes"));
    registry_.setDirectory(42, String("themes/"));
    registry_.setDirectory(43, String());
    // The dots in "a..qc" are part of a name and pass, while ".." as a whole path segment is
    // refused, even behind "sub/". An empty directory adds no separator, so id 43 gives "a.qc" and
    // not "/a.qc".
    const struct {
        int32_t id;
        const char* name;
        const char* path;
    } cases[] = {
        {41, "a.qc", "themes/a.qc"},      {42, "a.qc", "themes/a.qc"},   {41, "/a.qc", "themes/a.qc"},
        {43, "a.qc", "a.qc"},             {41, "sub/a.qc", "themes/sub/a.qc"}, {41, "a..qc", "themes/a..qc"},
        // Names that would leave the directory give nothing.
        {41, "../a.qc", ""},              {41, "sub/../../a.qc", ""},    {41, "..", ""},
        {41, "sub\\a.qc", ""},            {41, "c:a.qc", ""},            {41, "a\nb", ""},
        {40, "a.qc", ""}, // no directory for the id
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(registry_.filePath(c.id, String(c.name)).c_str()), c.path) << c.id << " " << c.name;
    }
}

TEST_F(DirectoryRegistryTest, APathIsGivenOnlyForANameTheDirectoryHolds) {
    registry_.setDirectory(41, String("themes"));
    // Records each path the registry asks about, so the last check can tell a name refused
    // beforehand from one looked for and not found.
    std::set<std::string> asked;
    registry_.setPresenceTest([&asked](const String& path) {
        asked.insert(path.c_str());
        return std::string(path.c_str()) == "themes/held.qc";
    });
    EXPECT_EQ(std::string(registry_.pathIfPresent(41, String("held.qc")).c_str()), "themes/held.qc");
    EXPECT_TRUE(registry_.pathIfPresent(41, String("missing.qc")).isEmpty());
    EXPECT_TRUE(registry_.pathIfPresent(41, String()).isEmpty());
    EXPECT_TRUE(registry_.pathIfPresent(41, String("../held.qc")).isEmpty());
    EXPECT_EQ(asked, (std::set<std::string>{"themes/held.qc", "themes/missing.qc"}))
        << "neither an empty nor a refused name is looked for";
}

} // namespace
} // namespace ql
