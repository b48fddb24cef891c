// The game's start-up names the placeholder shown for a missing clip export: an export of the shipped clip
// file; the game's end forgets it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestSupport.h"
#include "app/GameInstance.h"
#include "ui/ClipFile.h"

namespace ql {
namespace {

TEST(ClipPlaceholderTest, TheStartNamesAnExportOfTheShippedClipFile) {
    {
        GameInstance game;
        game.start(nullptr);
        ASSERT_FALSE(fallbackClipFile().isEmpty());
        ASSERT_FALSE(fallbackExportName().isEmpty());
        const std::string bytes = test::readFile(test::sourcePath(std::string("content/") + fallbackClipFile().c_str()));
        std::unique_ptr<ClipFile> file = ClipFile::fromBytes(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                             bytes.size(), fallbackClipFile());
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(file->hasExport(fallbackExportName()));
    }
    EXPECT_TRUE(fallbackClipFile().isEmpty());
    EXPECT_TRUE(fallbackExportName().isEmpty());
}

} // namespace
} // namespace ql
