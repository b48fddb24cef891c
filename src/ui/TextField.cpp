#include "ui/TextField.h"

#include <string_view>

namespace ql {

void TextField::setText(const String& text) {
    if (!(text == text_)) {
        text_ = text;
        dirty_ = true;
    }
}

bool TextField::replaceFrom(int32_t from, int32_t style, const String& search, const String& replacement,
                            int32_t& next) {
    const std::string_view text = text_.view();
    const std::string_view needle = search.view();
    if (needle.empty() || from < 0 || static_cast<size_t>(from) > text.size()) {
        return false;
    }
    const size_t at = text.find(needle, static_cast<size_t>(from));
    if (at == std::string_view::npos) {
        return false;
    }
    std::string joined;
    joined.reserve(text.size() - needle.size() + static_cast<size_t>(replacement.length()));
    joined.append(text.substr(0, at));
    joined.append(replacement.view());
    joined.append(text.substr(at + needle.size()));
    const int32_t start = static_cast<int32_t>(at);
    const int32_t delta = replacement.length() - search.length();
    for (StyleRange& range : styleRanges_) {
        if (range.start >= start + search.length()) {
            range.start += delta;
            range.end += delta;
        }
    }
    styleRanges_.push_back({style, start, start + replacement.length()});
    next = start + replacement.length();
    setText(String(joined.data(), static_cast<int>(joined.size())));
    return true;
}

bool TextField::replaceText(int32_t style, const String& search, const String& replacement) {
    int32_t next = 0;
    return replaceFrom(0, style, search, replacement, next);
}

int TextField::replaceAllText(int32_t style, const String& search, const String& replacement) {
    int count = 0;
    int32_t from = 0;
    while (replaceFrom(from, style, search, replacement, from)) {
        ++count;
    }
    return count;
}

bool TextField::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                     uint32_t flags, float dt) {
    bool any = Sprite::draw(context, parentMatrix, parentColour, flags, dt);
    if (background_[3] > 0.0f && box_.right > box_.left && box_.bottom > box_.top) {
        const Matrix2x3 matrix = Matrix2x3::concat(parentMatrix, matrix_);
        ColorTransform colour;
        uint32_t ownFlags = flags;
        ColorTransform::concat(colour, colour_, parentColour, ownFlags);
        if (context.addQuad(matrix, box_, nullptr, 0, background_, colour)) {
            any = true;
            if (!context.measuring) {
                flags_ = (flags_ & RenderFlag::kLowBits) | (context.pass & ~RenderFlag::kLowBits);
            }
        }
    }
    return any;
}

} // namespace ql
