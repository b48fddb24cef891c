#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "CurrentHome.h"
#include "MemoryTexts.h"
#include "app/GameInstance.h"
#include "data/DataClasses.h"
#include "data/DataTables.h"
#include "data/ResourceRegistry.h"
#include "ui/ClipFile.h"

namespace ql::test {

// A started game over the sample content with one clip file loaded and a small text table: the set-up the
// screens' views share. A test's SetUp calls startSampleGame; a fatal failure there skips the test body.
class SampleGameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerAllDataClasses();
        registerClipFileKind();
    }
    static void TearDownTestSuite() { DataTables::unloadAll(); }

    void startSampleGame(int presentTable, const char* clipFile,
                         std::initializer_list<std::pair<const char*, const char*>> entries) {
        clipFile_ = clipFile;
        ASSERT_TRUE(useSampleContent(presentTable));
        ASSERT_TRUE(ResourceRegistry::instance().hasFile(clipFile_) || loadResourceFileNow(clipFile_));
        game.start(nullptr);
        // After the game's start, which installs the data set's tables.
        texts = std::make_unique<MemoryTexts>();
        for (const auto& [key, text] : entries) {
            texts->texts.emplace(key, String(text));
        }
    }
    void TearDown() override {
        texts.reset();
        if (!clipFile_.empty()) {
            unloadResource(clipFile_);
        }
    }

    GameInstance game;
    std::unique_ptr<MemoryTexts> texts;

private:
    std::string clipFile_;
};

} // namespace ql::test
