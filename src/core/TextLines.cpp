#include "core/TextLines.h"

#include <algorithm>
#include <cstring>

#include "core/StringBuilder.h"
#include "core/TextConstants.h"
#include "core/Utf8.h"

namespace ql {

namespace tc = text_constants;

int longestLineLength(const String& text) {
    // One walk over the characters; a line's length excludes its separator.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.c_str());
    const int length = text.length();
    const int separator = tc::kLineSeparator[0];
    int index = 0;
    int lineStart = 0;
    int longest = 0;
    int position = 0;
    while (position < length && bytes[position] != 0) {
        if (utf8::decodeNext(bytes, length, position) == separator) {
            longest = std::max(longest, index - lineStart);
            lineStart = index + 1;
        }
        ++index;
    }
    return std::max(longest, index - lineStart);
}

String removeMarkedSpans(const String& text) {
    const char* bytes = text.c_str();
    const int length = text.length();
    const int markerLength = static_cast<int>(std::strlen(tc::kSpanMarker));
    const std::string_view view = text.view();
    StringBuilder builder(length);
    int cut = 0; // first byte not yet handled
    size_t marker = view.find(tc::kSpanMarker, 0);
    while (marker != std::string_view::npos) {
        const int markerAt = static_cast<int>(marker);
        const std::string_view segment = view.substr(static_cast<size_t>(cut), static_cast<size_t>(markerAt - cut));
        const size_t open = segment.rfind(tc::kSpanOpen);
        const size_t close = open == std::string_view::npos ? std::string_view::npos : segment.find(tc::kSpanClose, open);
        if (close != std::string_view::npos) {
            builder.append(bytes + cut, static_cast<int>(open));
            const int after = cut + static_cast<int>(close) + 1;
            builder.append(bytes + after, markerAt - after);
        } else {
            builder.append(bytes + cut, markerAt - cut);
        }
        cut = markerAt + markerLength;
        marker = view.find(tc::kSpanMarker, static_cast<size_t>(cut));
    }
    builder.append(bytes + cut, length - cut);
    return builder.toString();
}

String longestTextLine(const String& text) {
    if (!text.contains(tc::kLineBreak) && !text.contains(tc::kHyphenBreak)) {
        return text;
    }
    if (text.contains(tc::kSpanMarker)) {
        const String cleaned = removeMarkedSpans(text);
        if (!cleaned.contains(tc::kSpanMarker)) {
            return longestTextLine(cleaned);
        }
    }
    const String lines = text.replace(String(tc::kAlternativeBreak), String(tc::kLineBreak));
    const int breakLength = static_cast<int>(std::strlen(tc::kLineBreak));
    const int hyphenLength = static_cast<int>(std::strlen(tc::kHyphenBreak));
    const std::string_view view = lines.view();
    int longestStart = 0;
    int longestEnd = 0;
    int longestCount = -1;
    size_t start = 0;
    for (int line = 0; line < tc::kLongestTextLineMaxLines && start <= view.size(); ++line) {
        const size_t atBreak = view.find(tc::kLineBreak, start);
        const size_t atHyphen = view.find(tc::kHyphenBreak, start);
        size_t end;
        size_t next;
        if (atBreak == std::string_view::npos && atHyphen == std::string_view::npos) {
            end = view.size();
            next = view.size() + 1;
        } else if (atHyphen == std::string_view::npos || (atBreak != std::string_view::npos && atBreak < atHyphen)) {
            end = atBreak;
            next = atBreak + static_cast<size_t>(breakLength);
        } else {
            end = atHyphen + static_cast<size_t>(hyphenLength); // the line keeps its hyphen
            next = end;
        }
        const int count = countUtf8Characters(reinterpret_cast<const uint8_t*>(view.data() + start), static_cast<int>(end - start));
        if (count > longestCount) {
            longestCount = count;
            longestStart = static_cast<int>(start);
            longestEnd = static_cast<int>(end);
        }
        start = next;
    }
    return String::fromBytes(lines.c_str() + longestStart, longestEnd - longestStart, -1);
}

String takeSizeTag(int& textSize, const String& text) {
    const std::string_view openTag = tc::kSizeTagOpen;
    const std::string_view closeTag = tc::kSizeTagClose;
    std::string_view rest = text.view();
    bool first = true;
    // Each tag cuts the text: what stands before its closing text, the tag included, is dropped.
    for (int tags = 0; tags < tc::kSizeTagMaxTags; ++tags) {
        const size_t open = rest.find(openTag);
        if (open == std::string_view::npos) {
            break;
        }
        const size_t close = rest.find(closeTag, open + openTag.size());
        if (close == std::string_view::npos) {
            break;
        }
        if (first && open == 0) {
            int value = 0;
            for (size_t i = openTag.size(); i < close && rest[i] >= '0' && rest[i] <= '9' && value < 1000; ++i) {
                value = value * 10 + (rest[i] - '0');
            }
            if (value >= 1 && value <= 199) {
                textSize = value;
            }
        }
        first = false;
        rest.remove_prefix(close + closeTag.size());
    }
    if (rest.size() == static_cast<size_t>(text.length())) {
        return text;
    }
    return String::fromBytes(rest.data(), static_cast<int>(rest.size()), -1);
}

} // namespace ql
