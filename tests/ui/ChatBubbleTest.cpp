/*
 * Checks how a chat bubble fits its box to a message: short text keeps the drawn size, long text
 * widens the field up to a maximum and then wraps, and text made only of pictographs is drawn
 * larger. Most tests use a small clip file built in memory with known sizes, so growth can be
 * measured against its numbers. The fixture provides a real font and a glyph cache, and skips when
 * the font file is not there.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "text/Font.h"
#include "text/GlyphCache.h"
#include "ui/ChatBubble.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

// bubble: a background (0..120 x 0..30), a message field (0..100 x 0..20), name and time fields at 0.
std::shared_ptr<ClipFile> bubbleFile() {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 120, 30, 255, 255, 255, 255}});
    w.addTextField(2, String(), {0, 0, 100, 20});
    w.addTextField(3, String(), {0, 0, 40, 12});
    // Text field 3 is placed twice, as name and as time, so both start at x 0 and a shift shows
    // directly in getX().
    w.addTimeline(10, {{1, "bg"}, {2, "message"}, {3, "name"}, {3, "time"}});
    w.addExport("bubble", 10);
    const auto bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("bubble.qc"));
}

class ChatBubbleTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        if (FILE* f = std::fopen(sans, "rb")) {
            std::fclose(f);
        } else {
            GTEST_SKIP() << "DejaVu Sans is not installed";
        }
        // A cache is created only when none exists, and only one created here is destroyed in
        // TearDown; a cache that belongs to somebody else is left alone.
        ownCache_ = GlyphCache::get() == nullptr && GlyphCache::create(512, 512) != nullptr;
        font_.reset(Font::createFromFile(String(sans), 14));
        ASSERT_NE(font_, nullptr);
    }
    void TearDown() override {
        font_.reset();
        if (ownCache_) {
            GlyphCache::destroy();
        }
    }
    std::unique_ptr<ChatBubble> bubble(float maxWidth, bool own) {
        auto made = std::make_unique<ChatBubble>(file_->instantiateExport("bubble"), maxWidth, own);
        // The font is set before layoutText is called, since the layout depends on the measured
        // text. The fixture keeps ownership of it.
        made->messageField()->setFont(font_.get());
        return made;
    }
    std::shared_ptr<ClipFile> file_ = bubbleFile();
    std::unique_ptr<Font> font_;
    bool ownCache_ = false;
};

TEST_F(ChatBubbleTest, AShortMessageKeepsTheDesignedBox) {
    auto b = bubble(200, false);
    b->layoutText(String("Hi"));
    EXPECT_FLOAT_EQ(b->messageField()->getBoxWidth(), 100.0f);
    EXPECT_FALSE(b->messageField()->isMultiline());
    EXPECT_TRUE(b->isPlainText());
    EXPECT_FLOAT_EQ(b->getClip()->getChildByName("bg")->getBounds().right, 120.0f);
}

TEST_F(ChatBubbleTest, ALongMessageWrapsAtTheMaximumAndTheBubbleGrows) {
    for (bool own : {false, true}) {
        auto b = bubble(160, own);
        b->layoutText(String("This message is a good deal longer than the bubble was drawn for."));
        TextField* message = b->messageField();
        EXPECT_TRUE(message->isMultiline());
        // Growth over the drawn width of 100. With a maximum of 160 it is at most about 60, and
        // the background must widen from 120 by the same amount.
        const float dw = message->getBoxWidth() - 100.0f;
        EXPECT_GT(dw, 0.0f);
        EXPECT_LE(message->getBoxWidth(), 160.0f + 0.5f);
        const QuadRect bg = b->getClip()->getChildByName("bg")->getBounds();
        EXPECT_NEAR(bg.right - bg.left, 120.0f + dw, 0.5f);
        EXPECT_GT(bg.bottom - bg.top, 30.0f) << "wrapped lines make it taller";
        const float time = b->getClip()->getChildByName("time")->getX();
        // An own bubble grows to the left, so its message moves to -dw; another's grows to the
        // right, so its time moves to +dw.
        EXPECT_NEAR(own ? message->getX() : time, own ? -dw : dw, 0.01f) << own;
    }
}

TEST_F(ChatBubbleTest, OnlyPictographsShowAtTwiceTheSize) {
    // Each pictograph here is one UTF-8 character of four bytes. Adding plain letters, giving no
    // text at all or ending after three of the four bytes makes the answer false.
    EXPECT_TRUE(ChatBubble::isPictographOnly(String("\xF0\x9F\x98\x84\xF0\x9F\x98\x84")));
    EXPECT_FALSE(ChatBubble::isPictographOnly(String("\xF0\x9F\x98\x84 ok")));
    EXPECT_FALSE(ChatBubble::isPictographOnly(String("")));
    EXPECT_FALSE(ChatBubble::isPictographOnly(String("\xF0\x9F\x98"))); // cut off
    auto b = bubble(200, false);
    // The field's original size is the base for doubling, not whatever size an earlier layout may
    // have left.
    const int designed = b->messageField()->getOriginalFontSize();
    b->layoutText(String("\xF0\x9F\x98\x84"));
    EXPECT_FALSE(b->isPlainText());
    EXPECT_EQ(b->messageField()->getFontSize(), designed * 2);
}

TEST_F(ChatBubbleTest, TheBuiltInBubbleGrowsWithItsMessage) {
    std::unique_ptr<ChatBubble> made = ChatBubble::create(220.0f, true);
    ASSERT_NE(made->getClip(), nullptr);
    ASSERT_NE(made->messageField(), nullptr);
    made->messageField()->setFont(font_.get());
    made->layoutText(String("Who brings the elixir jars to the board tonight? I can take two."));
    EXPECT_TRUE(made->messageField()->isMultiline());
    // The upper bound is the maximum of 220 with half a unit of tolerance.
    EXPECT_GT(made->messageField()->getBoxWidth(), 140.0f);
    EXPECT_LE(made->messageField()->getBoxWidth(), 220.5f);
}

} // namespace
} // namespace ql::test
