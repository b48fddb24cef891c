// The home's gated list popup: type 9, opened unless bit 9 of the home's configuration value 28 is set.
#include "app/ListPopup.h"

#include <gtest/gtest.h>

#include <memory>

#include "home/HomeContext.h"
#include "home/HomeSettings.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "TestPopupManager.h"

namespace ql {
namespace {

// Calls openListPopupKind9 for one configuration value after another, checking its result against
// the popup on top, then once without a context and once without a popup manager.
TEST(ListPopupGateTest, TheTypeNineListOpensUnlessItsConfigurationBitIsSet) {
    Stage stage;
    setMainStage(&stage);
    stage.setViewport(400, 300);
    PopupManager* popups = ql::test::testPopupManager();
    // 256 and 1024 set the neighbours of bit 9 and still open; 515 is bit 9 plus two low bits, so
    // the gate must test the bit, not compare with 512.
    const struct {
        int32_t value28; // -1: no value
        bool opened;
    } cases[] = {{-1, true}, {0, true}, {1 << 8, true}, {1 << 10, true}, {1 << 9, false}, {(1 << 9) | 3, false}};
    for (const auto& c : cases) {
        HomeContext context;
        auto settings = std::make_unique<HomeSettings>();
        if (c.value28 >= 0) {
            settings->addConfigValue(28, c.value28);
        }
        context.setSettings(std::move(settings));
        EXPECT_EQ(openListPopupKind9(&context), c.opened) << c.value28;
        const auto* list = dynamic_cast<const ListPopup*>(popups->getTopPopup());
        if (c.opened) {
            ASSERT_NE(list, nullptr) << c.value28;
            EXPECT_EQ(list->listType(), kGatedListType);
            EXPECT_TRUE(list->title().isEmpty());
        } else {
            EXPECT_EQ(list, nullptr) << c.value28;
        }
        // A list left on top would fail the next case that expects none.
        popups->closeAll();
        popups->update(1.0f);
    }
    EXPECT_FALSE(openListPopupKind9(nullptr)) << "no home context";
    PopupManager::destroyInstance();
    setMainStage(nullptr);
    // No value 28 here, which opened the list above, so false comes from the missing manager.
    HomeContext context;
    context.setSettings(std::make_unique<HomeSettings>());
    EXPECT_FALSE(openListPopupKind9(&context)) << "no popup manager";
}

} // namespace
} // namespace ql
