#pragma once

#include <gtest/gtest.h>

#include "UiTestFont.h"
#include "text/FontManager.h"
#include "text/GlyphCache.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"

namespace ql::test {

// A test that lays out text: the UI test font installed and the test's own stage (1024 x 576) the main one.
// Skipped where the font is not installed; the TearDown ends the popup manager, the fonts and the glyph cache.
class FontStageTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveUiTestFont()) {
            GTEST_SKIP() << "DejaVu Sans is not installed";
        }
        ASSERT_TRUE(installUiTestFont());
        setMainStage(&stage);
        stage.setViewport(1024, 576);
        ready = true;
    }
    void TearDown() override {
        if (ready) {
            PopupManager::destroyInstance();
            setMainStage(nullptr);
            FontManager::destroy();
            GlyphCache::destroy();
        }
    }

    Stage stage;
    bool ready = false;
};

} // namespace ql::test
