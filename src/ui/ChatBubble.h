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
