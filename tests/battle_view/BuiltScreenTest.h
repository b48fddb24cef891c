#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "SampleDataTest.h"

#include "battle_view/state/BattleScreen.h"
#include "data/ResourceRegistry.h"
#include "ui/ClipFile.h"

namespace ql::test {

// A device battle of the sample data with the battle screen's two layout files loaded; build() makes a
// screen of the entered battle from them (held until the test ends).
class BuiltScreenTest : public PlayerDeviceBattleTest {
protected:
    void SetUp() override {
        PlayerDeviceBattleTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        registerClipFileKind();
        for (const char* file : {BattleScreen::kLayoutFile, BattleScreen::kWarningFile}) {
            ASSERT_TRUE(ResourceRegistry::instance().hasFile(file) || loadResourceFileNow(file)) << file;
        }
        layout = findClipFile(BattleScreen::kLayoutFile);
        warning = findClipFile(BattleScreen::kWarningFile);
        ASSERT_NE(layout, nullptr);
    }
    void TearDown() override {
        screen.reset();
        PlayerDeviceBattleTest::TearDown();
    }
    // A screen of the entered battle built from the layout files.
    BattleScreen& build() {
        screen = std::make_unique<BattleScreen>(*manager);
        EXPECT_TRUE(screen->buildLayout(layout, warning));
        return *screen;
    }

    const ClipFile* layout = nullptr;
    const ClipFile* warning = nullptr;
    std::unique_ptr<BattleScreen> screen;
};

} // namespace ql::test
