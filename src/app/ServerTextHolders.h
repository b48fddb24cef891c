#pragma once

#include <cstdint>
#include <vector>

#include "core/String.h"

// The two process-wide keepers of the text the server sends with 23774 (made by the game's start, gone
// with it). The notice text is shown by two popups: each new text raises its revision, which the popups
// compare with the one they last drew. The line text keeps its text and the lines it is made of (split at
// '\n', a trailing '\r' cut), rebuilt on every new text. An empty text replaces the kept one like any
// other. Main thread only.

namespace ql {

inline constexpr int32_t kServerTextType = 23774;

class ServerNoticeText {
public:
    void setText(const String& text);
    const String& text() const { return text_; }
    // Raised on every setText, so that the popups showing the text redraw it.
    int32_t revision() const { return revision_; }

private:
    String text_;
    int32_t revision_ = 0;
};

class ServerLineText {
public:
    void setText(const String& text);
    const String& text() const { return text_; }
    const std::vector<String>& lines() const { return lines_; }

private:
    String text_;
    std::vector<String> lines_;
};

ServerNoticeText* getServerNoticeText();
ServerLineText* getServerLineText();
void createServerTexts();
void destroyServerTexts();

// The dispatcher's step for 23774: each keeper that exists takes the text.
void applyServerText(const String& text);

} // namespace ql
