/*
 * Checks when an overlay is put on a stage and when it comes off again, first directly with a
 * recorder as its content, then through the text entry host that an active input field drives.
 * Between the two, a table checks the ancestry test that tells whether an object hangs under a
 * given stage. The stages and sprites are locals, so the tests take objects off, or clear the main
 * stage, before returning.
 */
#include <gtest/gtest.h>

#include "ui/InputField.h"
#include "ui/ShellOverlay.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

namespace ql {
namespace {

// Counts the calls as well as keeping the last text, so that writing the same text twice would
// still show.
struct RecordingContent : ShellOverlayContent {
    void setOverlayText(const String& text) override {
        last = text;
        ++calls;
    }
    String last;
    int calls = 0;
};

TEST(ShellOverlay, ShowAttachesOnceAndKeepsTheMode) {
    Stage stage;
    RecordingContent content;
    ShellOverlay overlay(&content, &stage);
    overlay.show(1);
    overlay.show(0); // already shown: nothing
    EXPECT_EQ(stage.root().getNumChildren(), 1);
    EXPECT_EQ(content.calls, 1);
    EXPECT_EQ(content.last, String(ShellOverlay::kShowText));
    // Still 1, although the second show passed 0: the mode is taken when the overlay goes up, so
    // it changes after a hide.
    EXPECT_EQ(overlay.mode(), 1);
    EXPECT_FLOAT_EQ(overlay.showValue(), 0.2f);
    EXPECT_TRUE(isOnStage(overlay));
    overlay.hide();
    EXPECT_EQ(stage.root().getNumChildren(), 0);
    overlay.show(0);
    EXPECT_EQ(overlay.mode(), 0);
    EXPECT_EQ(stage.root().getNumChildren(), 1);
    overlay.hide();
}

TEST(ShellOverlay, DescendantOfTheGivenStageOnly) {
    Stage stage;
    Stage other;
    Sprite detachedTop;
    Sprite onStage;
    Sprite underDetached;
    stage.root().addChild(&onStage);
    detachedTop.addChild(&underDetached);
    struct Case {
        Stage* stage;
        const DisplayObject* object;
        bool expected;
    };
    // Being under some stage is not enough, as the second row shows, and a null on either side
    // gives false.
    const Case cases[] = {
        {&stage, &onStage, true},
        {&other, &onStage, false},
        {&stage, &underDetached, false},
        {&stage, nullptr, false},
        {nullptr, &onStage, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isDescendantOfStage(c.stage, c.object), c.expected);
    }
    EXPECT_FALSE(isOnStage(underDetached)); // its topmost ancestor is no stage
    EXPECT_FALSE(isOnStage(detachedTop));   // no parent
    detachedTop.removeChild(&underDetached);
    stage.root().removeChild(&onStage);
}

// Editing an entry puts the shell's overlay on the main stage; it goes when no entry is edited.
TEST(ShellOverlay, EntriesBeingEditedShowTheHostsOverlay) {
    Stage stage;
    setMainStage(&stage);
    TextField field;
    InputField input(&field);
    input.setActive(true);
    ShellOverlay& overlay = shellTextEntryHost().overlay();
    EXPECT_TRUE(overlay.isShown());
    EXPECT_TRUE(isDescendantOfStage(&stage, &overlay));
    EXPECT_EQ(shellTextEntryHost().overlayText(), String(ShellOverlay::kShowText));
    input.setActive(false);
    EXPECT_FALSE(overlay.isShown());
    EXPECT_EQ(overlay.getParent(), nullptr);
    // The main stage was set to the address of a local, so it is cleared before that local is
    // destroyed.
    setMainStage(nullptr);
}

} // namespace
} // namespace ql
