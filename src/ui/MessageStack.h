#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/DisplayObject.h"

// Short message lines stacked upwards (start-up and loading screens, before the popup manager exists): the
// newest line at the stack's origin, older ones pushed up by its height plus kLineGap, at most kMaxLines
// kept. A line is
// the line clip's export with its text field when the clip file is loaded, else a plain text field of the
// first registered font.

namespace ql {

class TextField;

namespace message_stack {
inline constexpr const char kLineClipFile[] = "ui/main.qc"; // messageLineClipFile
inline constexpr const char kLineExport[] = "message_line";  // messageLineExport
inline constexpr const char kLineTextField[] = "text";
} // namespace message_stack

class MessageStack : public Sprite {
public:
    static constexpr int kMaxLines = 4;
    static constexpr float kLineHeight = 30.0f; // the plain line's box
    static constexpr float kLineGap = 10.0f;
    static constexpr int16_t kFlaggedDrawMode = 6425;
    static constexpr float kLineWidth = 520.0f;

    static std::unique_ptr<MessageStack> create();
    ~MessageStack() override;

    // A new line with the text (shrunk to fit) at the bottom; `flagged` gives its text field the draw mode
    // kFlaggedDrawMode.
    void addMessage(const String& text, bool flagged);
    // Every line deleted.
    void clear();
    int getLineCount() const { return static_cast<int>(lines_.size()); }
    // The text of line i (0 the oldest); empty outside.
    String getLineText(int i) const;
    const String& getLineClipFile() const { return lineClipFile_; }
    const String& getLineExport() const { return lineExport_; }

private:
    MessageStack();
    struct Line {
        std::unique_ptr<Sprite> object;
        TextField* text = nullptr;
    };
    Line makeLine(const String& text, bool flagged) const;

    String lineClipFile_;
    String lineExport_;
    std::vector<Line> lines_;
};

} // namespace ql
