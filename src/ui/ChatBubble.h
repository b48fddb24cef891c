#pragma once

#include <memory>

#include "core/String.h"
#include "ui/MovieClip.h"

// A chat message in a bubble that grows with its text: the bubble's clip holds the message field
// ("message"), the background ("bg") and two side fields ("name", "time"). A message wider than the
// maximum width, or holding the line-break token, wraps at min(maximum width, max(text width, designed
// width)); the background grows by what the text needs beyond the designed box, and the side fields move
// out of its way (left for the player's own messages, right for the others). A message made only of
// pictographs shows at twice the size.

namespace ql {

class TextField;

// The parts a bubble layout sets and moves: the text field, the bubble behind it, the frame around both
// (grown with the bubble; null: none) and the two side fields beside the text (null: none).
struct BubbleParts {
    TextField* text = nullptr;
    DisplayObject* bubble = nullptr;
    DisplayObject* frame = nullptr;
    DisplayObject* sides[2] = {nullptr, nullptr};
};

// What a bubble layout did: how much wider and taller the text became than its designed box, and whether
// the text is plain (false: pictographs only, shown at twice the size).
struct BubbleGrowth {
    float width = 0.0f;
    float height = 0.0f;
    bool plainText = true;
};

// Sets the text unwrapped; a text wider than maxWidth, or holding the line-break token, is laid out again
// wrapped at min(maxWidth, max(text width, designed width)). The bubble and the frame grow by the growth
// beyond the designed box; for the player's own text the text and the first side field move left by the
// width growth, for another's both side fields move right. With pictographRule a text of pictographs only
// shows at twice the size (plainText false).
BubbleGrowth layoutBubbleText(const BubbleParts& parts, const String& text, float maxWidth, bool own,
                              bool pictographRule);

class ChatBubble : public Sprite {
public:
    static constexpr const char kMessageField[] = "message";
    static constexpr const char kBackground[] = "bg";
    static constexpr const char kNameField[] = "name";
    static constexpr const char kTimeField[] = "time";
    static constexpr const char kLineBreakToken[] = "\n";

    static constexpr const char kClipFile[] = "builtin/chat_bubble.qc";
    static constexpr const char kExport[] = "chat_bubble";

    ChatBubble(std::unique_ptr<MovieClip> clip, float maxWidth, bool ownMessage);
    // A bubble on the built-in bubble clip (a 160 x 44 card, a 140 x 20 message line), its texts in the
    // first font of the font manager.
    static std::unique_ptr<ChatBubble> create(float maxWidth, bool ownMessage);
    ~ChatBubble() override;

    void layoutText(const String& text);
    // Every character a pictograph (U+1F604 or the pictograph ranges of the entry fields); false when
    // empty.
    static bool isPictographOnly(const String& text);

    MovieClip* getClip() const { return clip_.get(); }
    TextField* messageField() const { return message_; }
    bool isPlainText() const { return plainText_; }

private:
    std::unique_ptr<MovieClip> clip_;
    TextField* message_ = nullptr;
    DisplayObject* background_ = nullptr;
    float maxWidth_ = 0.0f;
    bool own_ = false;
    bool plainText_ = true;
};

} // namespace ql
