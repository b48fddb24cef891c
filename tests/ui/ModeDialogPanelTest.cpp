// The mode dialog's buttons: the two dialog buttons reach their handlers, the fourth one its extra
// action only while its option is set.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/Button.h"
#include "ui/ModeDialogPanel.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"

namespace ql {
namespace {

constexpr KeyedTextProvider::ModeTexts kTexts[] = {{0, "Title", "Message", "Yes", "No"}};

class RecordingDialog final : public ModeDialogPanel {
public:
    explicit RecordingDialog(std::vector<std::string>& calls)
        : ModeDialogPanel(300, std::make_unique<KeyedTextProvider>("test.dialog", kTexts, 1), 0), calls_(calls) {}

protected:
    void onFirstButton() override { calls_.push_back("first"); }
    void onSecondButton() override { calls_.push_back("second"); }
    void onExtraAction() override { calls_.push_back("extra"); }

private:
    std::vector<std::string>& calls_;
};

TEST(ModeDialogPanelTest, TheFourthButtonRunsTheExtraActionOnlyWithItsOption) {
    PopupManager::createInstance();
    std::vector<std::string> calls;
    {
        RecordingDialog dialog(calls);
        ASSERT_NE(dialog.getClip(), nullptr);
        EXPECT_EQ(dialog.extraButton(), nullptr) << "the shared question clip has no fourth button";
        // The question clip's hidden info button stands in for a clip with a fourth button.
        ASSERT_TRUE(dialog.attachExtraButton("info_btn"));
        Button* extra = dialog.extraButton();
        ASSERT_NE(extra, nullptr);
        dialog.onButtonPressed(*extra);
        EXPECT_TRUE(calls.empty()) << "no option: nothing";
        dialog.setExtraOption(true);
        dialog.onButtonPressed(*extra);
        dialog.onButtonPressed(*dialog.firstButton());
        dialog.onButtonPressed(*dialog.secondButton());
        EXPECT_EQ(calls, (std::vector<std::string>{"extra", "first", "second"}));
        EXPECT_FALSE(dialog.isClosing() || dialog.isClosed());
    }
    PopupManager::destroyInstance();
}

} // namespace
} // namespace ql
