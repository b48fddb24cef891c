/*
 * Checks a message stack on its own and then as part of a loading screen. The first test works
 * with relative positions: it notes each child's y before a line is added and compares afterwards,
 * so shifting, dropping and the fixed bottom position are covered together. The second builds its
 * clip file in memory through loadingFile, then takes one stack through being created, covered,
 * brought forward and detached, each step relying on the one before.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/LoadingScreen.h"
#include "ui/MessageStack.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

TEST(MessageStack, KeepsTheLastFourLinesNewestAtTheBottom) {
    auto stack = MessageStack::create();
    EXPECT_EQ(stack->getLineClipFile(), message_stack::kLineClipFile);
    EXPECT_EQ(stack->getLineExport(), message_stack::kLineExport);
    const char* texts[] = {"one", "two", "three", "four", "five", "six"};
    for (const char* text : texts) {
        // Noted before the call, since addMessage moves the lines it keeps.
        std::vector<float> before;
        for (int i = 0; i < stack->getNumChildren(); ++i) {
            before.push_back(stack->getChildAt(i)->getY());
        }
        stack->addMessage(String(text), false);
        // The lines kept move up by the new line's height plus the gap.
        const int count = stack->getNumChildren();
        DisplayObject* added = stack->getChildAt(count - 1);
        const float step = added->getHeight() + MessageStack::kLineGap;
        // Old lines that fell out at the top, which maps a new index to its old one. Third
        // message: 2 + 1 - 3 = 0, so child i was child i. Fifth message: 4 + 1 - 4 = 1, so child 0
        // was child 1 before.
        const size_t dropped = before.size() + 1 - static_cast<size_t>(count);
        for (int i = 0; i + 1 < count; ++i) {
            EXPECT_FLOAT_EQ(stack->getChildAt(i)->getY(), before[static_cast<size_t>(i) + dropped] - step) << text;
        }
        EXPECT_FLOAT_EQ(added->getY(), 0.0f);
    }
    ASSERT_EQ(stack->getLineCount(), MessageStack::kMaxLines);
    EXPECT_EQ(stack->getNumChildren(), MessageStack::kMaxLines);
    EXPECT_EQ(stack->getLineText(0), "three");
    EXPECT_EQ(stack->getLineText(3), "six");
    // An index past the last line reads as empty text.
    EXPECT_EQ(stack->getLineText(4), "");
    stack->addMessage(String("alert"), true);
    EXPECT_EQ(static_cast<TextField*>(stack->getChildAt(3))->getDrawMode(), MessageStack::kFlaggedDrawMode);
    EXPECT_EQ(static_cast<TextField*>(stack->getChildAt(2))->getDrawMode(), 0);
    stack->clear();
    EXPECT_EQ(stack->getLineCount(), 0);
    EXPECT_EQ(stack->getNumChildren(), 0);
}

std::shared_ptr<ClipFile> loadingFile() {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 100, 100, 30, 30, 60, 255}});
    w.addTimeline(10, {{1, "background"}});
    w.addExport("loading_screen", 10);
    const auto bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String("loading.qc")));
}

TEST(MessageStack, TheLoadingScreenShowsMessagesInFrontUntilTheStackIsTakenOff) {
    auto screen = LoadingScreen::fromFile(loadingFile(), "loading_screen");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->messageStack(), nullptr);
    screen->showMessage(String("Connecting"), false);
    MessageStack* stack = screen->messageStack();
    ASSERT_NE(stack, nullptr);
    Sprite* holder = stack->getParent();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->getChildAt(holder->getNumChildren() - 1), stack);
    // Something put in front later: the next message brings the stack forward again.
    Sprite cover;
    holder->addChild(&cover);
    screen->showMessage(String("Still connecting"), false);
    EXPECT_EQ(holder->getChildAt(holder->getNumChildren() - 1), stack);
    EXPECT_EQ(stack->getLineCount(), 2);
    // cover is a local destroyed before screen, so it leaves the holder while both exist.
    holder->removeChild(&cover);
    // Taken off the screen: messages are dropped.
    stack->removeFromParent();
    screen->showMessage(String("Lost"), false);
    // Read after the detach, so the stack has to outlive its removal from the holder.
    EXPECT_EQ(stack->getLineCount(), 2);
    EXPECT_EQ(stack->getParent(), nullptr);
}

} // namespace
} // namespace ql::test
