#pragma once

#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/DisplayObject.h"

// A stack of notice lines: each new line appears at the stack's origin, the lines before it move up by the
// new line's height + 10, and at most four show (a fifth removes the oldest). Each line lives for the
// seconds of the settings row kLifetimeSetting (kDefaultLifetime without it) and then goes away.

namespace ql {

class MovieClip;

namespace notice_lines {
inline constexpr const char kExport[] = "notice_line";
inline constexpr const char kTextField[] = "line_text";
inline constexpr const char kLifetimeSetting[] = "NoticeLineSeconds";
inline constexpr int kDefaultLifetime = 5;
inline constexpr int kMaxLines = 4;
inline constexpr float kGap = 10.0f;
// The text layout option of a line's field (one line, no wrapping).
inline constexpr uint8_t kLayoutOption = 1;
} // namespace notice_lines

class NoticeLines : public Sprite {
public:
    NoticeLines();
    ~NoticeLines() override;

    // A new line showing `text` (highlighted lines are tinted gold); `value` is kept with it.
    MovieClip* addLine(const String& text, bool highlight, float value);
    // Counts the lines' lifetimes down; a line whose time is up is removed.
    void update(float dt);

    int lineCount() const { return static_cast<int>(lines_.size()); }
    MovieClip* line(int index) const { return lines_[static_cast<size_t>(index)].clip.get(); }
    float lineValue(int index) const { return lines_[static_cast<size_t>(index)].value; }
    float lineLifetime(int index) const { return lines_[static_cast<size_t>(index)].lifetime; }

private:
    struct Line {
        std::unique_ptr<MovieClip> clip;
        float lifetime = 0.0f;
        float value = 0.0f;
    };
    void removeLine(size_t index);
    std::vector<Line> lines_; // oldest first
};

} // namespace ql
