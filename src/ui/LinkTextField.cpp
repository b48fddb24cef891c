/*
 * Keeps link ranges over a text field and turns the end of a tap into a link id for the listener.
 * Two kinds of position run through the code: byte offsets into the stored text, markup included,
 * and shown characters, in which the links are kept and taps are answered. Links are made either
 * while a token is replaced or afterwards from the style ranges, and the second way discards the
 * links made before. Changing the text by other means leaves the links as they are, so they have
 * to be rebuilt after it.
 */
#include "ui/LinkTextField.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/Log.h"
#include "text/MarkupParser.h"
#include "ui/MovieClip.h"
#include "ui/TouchDispatcher.h"

namespace ql {

namespace {

int codePointsIn(std::string_view bytes) {
    int count = 0;
    for (const char c : bytes) {
        // In UTF-8 each byte after the first of a character has the top bits 10, so counting the
        // other bytes counts characters: C3 A9 is one.
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

} // namespace

LinkTextField::LinkTextField(const TextField& source, LinkListener listener) : listener_(std::move(listener)) {
    // Only the TextField side is copied; the new field starts with no links, even when the source
    // is a link field itself.
    copyTextSettings(source);
    if (!listener_) {
        reportError("a link text field without a listener: its links report to no one");
    }
}

void LinkTextField::addLink(int32_t start, int32_t end, int32_t linkId) {
    if (start >= 0 && end > start) {
        links_.push_back({start, end, linkId});
    }
}

int LinkTextField::shownCharactersBefore(int32_t offset) const {
    const std::string_view text = getText().view();
    // The offset is clamped to the text at both ends, so a negative one counts 0 characters and
    // one past the end counts them all.
    const size_t cut = std::min(static_cast<size_t>(std::max(offset, 0)), text.size());
    if (!isMarkup()) {
        return codePointsIn(text.substr(0, cut));
    }
    // The shown characters of the markup before the cut, parsed the way the field parses its text (a cut
    // inside a tag counts up to the tag).
    const String prefix(text.data(), static_cast<int>(cut));
    // Only the length of the parsed document matters, so a plain default style and a stand-alone 1
    // by 1 object are enough; each inline object still counts as one character.
    const RichTextDocument document = parseMarkup(prefix, TextStyleTable(TextStyle{}), [](std::string_view) {
        return InlineObject{InlineObjectMetrics{1.0f, 1.0f, 0.0f}, -1};
    });
    return document.length();
}

int LinkTextField::textIndexOfCharacter(int n) const {
    if (n < 0) {
        return -1;
    }
    const std::string_view text = getText().view();
    const bool markup = isMarkup();
    int shown = 0;
    size_t i = 0;
    // Walks the bytes with `shown` as the number of characters already passed. For "<cFF>ab</c>"
    // and n = 1 the tag moves i to 5, 'a' raises shown to 1, and 'b' at byte 6 is the answer.
    while (i < text.size()) {
        if (markup && text[i] == '<') {
            const size_t close = text.find('>', i + 1);
            // A tag shows nothing, except an inline object, which takes one character; an opening
            // without '>' is shown as it stands.
            if (close != std::string_view::npos && text.compare(i, 3, "<i:") != 0) {
                i = close + 1;
                continue;
            }
            if (close != std::string_view::npos) {
                // The answer for an inline object is the byte of its '<', not of anything inside
                // the tag.
                if (shown == n) {
                    return static_cast<int>(i);
                }
                ++shown;
                i = close + 1;
                continue;
            }
        }
        if (shown == n) {
            return static_cast<int>(i);
        }
        ++shown;
        // Steps over the whole character, so that i never rests on a continuation byte and the
        // returned offset can be used to cut the text.
        do {
            ++i;
        } while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80);
    }
    return -1;
}

bool LinkTextField::replaceToken(int32_t linkId, const String& token, const String& replacement) {
    size_t next = 0;
    return replaceTokenFrom(0, linkId, token, replacement, next);
}

// Replaces one token at or after byte `from`. `next` is written only on success and is then the
// byte just after the replacement, which is why replaceAllTokens can pass the same variable for
// both. Everything is measured in shown characters, since token and replacement may hold markup
// that takes up bytes but no room.
bool LinkTextField::replaceTokenFrom(size_t from, int32_t linkId, const String& token, const String& replacement,
                                     size_t& next) {
    const std::string_view text = getText().view();
    const std::string_view needle = token.view();
    if (needle.empty() || from > text.size()) {
        return false;
    }
    const size_t at = text.find(needle, from);
    if (at == std::string_view::npos) {
        return false;
    }
    // Both ends are measured in the old text, so they must be taken before setText. The start
    // holds for the new text too, because nothing before the token changes.
    const int32_t start = shownCharactersBefore(static_cast<int32_t>(at));
    const int32_t oldEnd = shownCharactersBefore(static_cast<int32_t>(at + needle.size()));
    std::string joined;
    joined.reserve(text.size() - needle.size() + replacement.view().size());
    joined.append(text.substr(0, at));
    joined.append(replacement.view());
    joined.append(text.substr(at + needle.size()));
    setText(String(joined.data(), static_cast<int>(joined.size())));
    const int32_t newEnd = shownCharactersBefore(static_cast<int32_t>(at + replacement.view().size()));
    // For "Hi %1 you" with "%1" replaced by "Bob", start is 3, oldEnd 5 and newEnd 6, so delta is
    // 1: a link at 6 to 9 moves to 7 to 10, and the new link covers 3 to 6.
    const int32_t delta = newEnd - oldEnd;
    for (TextLinkRange& link : links_) {
        if (link.start >= oldEnd) {
            link.start += delta;
            link.end += delta;
        }
    }
    // Added after the loop: a token that shows no characters has start equal to oldEnd, and its
    // own link would otherwise be moved along with the later ones.
    addLink(start, newEnd, linkId);
    next = at + replacement.view().size();
    return true;
}

int LinkTextField::replaceAllTokens(int32_t linkId, const String& token, const String& replacement) {
    // Left to right, searching after each replacement: a replacement that holds the token is not
    // searched again (it would be replaced for ever).
    int count = 0;
    size_t from = 0;
    while (replaceTokenFrom(from, linkId, token, replacement, from)) {
        ++count;
    }
    return count;
}

void LinkTextField::linkStyleRanges() {
    links_.clear();
    // Style ranges are in bytes of the text as it stands now, so this has to run after the last
    // replacement. Style 0 and below make no link.
    for (const StyleRange& range : styleRanges()) {
        if (range.style > 0) {
            addLink(shownCharactersBefore(range.start), shownCharactersBefore(range.end), range.style);
        }
    }
    // onTouchEndAt takes the first range that holds the character, so the order decides which link
    // wins where ranges overlap.
    std::sort(links_.begin(), links_.end(), [](const TextLinkRange& a, const TextLinkRange& b) { return a.start < b.start; });
}

bool LinkTextField::onTouchEndAt(float x, float y) {
    const int index = characterAtPoint(x, y);
    if (index < 0) {
        return false;
    }
    for (const TextLinkRange& link : links_) {
        if (index >= link.start && index < link.end) {
            if (listener_) {
                listener_(link.linkId);
            }
            // A hit counts as handled even without a listener.
            return true;
        }
    }
    return false;
}

bool LinkTextField::onTouchBegin(const TouchEvent& event) {
    TextField::onTouchBegin(event);
    return true; // the tap's end is ours
}

bool LinkTextField::onTouchEnd(const TouchEvent& event) {
    TextField::onTouchEnd(event);
    float x = 0.0f;
    float y = 0.0f;
    if (globalToLocal(event.x, event.y, x, y)) {
        onTouchEndAt(x, y);
    }
    return true;
}

LinkTextField* createLinkTextField(MovieClip& clip, const char* childName, LinkTextField::LinkListener listener) {
    DisplayObject* child = childName != nullptr ? clip.findDescendantByName(String(childName)) : nullptr;
    if (child == nullptr || !child->isTextField() || child->getParent() == nullptr || !child->getParent()->isMovieClip()) {
        reportError(String::format("no text field %s to show links in", childName != nullptr ? childName : "(null)"));
        return nullptr;
    }
    auto* owner = static_cast<MovieClip*>(child->getParent());
    // The new field copies the old one, so it is made while the child is still in the clip; the
    // raw pointer is kept because ownership then passes to the owner clip.
    auto field = std::make_unique<LinkTextField>(*static_cast<TextField*>(child), std::move(listener));
    LinkTextField* raw = field.get();
    field->setInteractive(true);
    if (owner->replaceChild(child, std::move(field)) == nullptr) {
        // childName cannot be null here, since a null name finds no child and has returned above.
        reportError(String::format("text field %s is not an instance of its clip", childName));
        return nullptr;
    }
    return raw;
}

String formatLinkText(const String& text, uint32_t argb) {
    return String::format("<c%08X>%s</c>", static_cast<unsigned>(argb), text.c_str());
}

String formatPlainLinkText(const String& text) {
    return String::format("%s", text.c_str());
}

int fillLinkParts(LinkTextField& field, const String& info, const String (&placeholders)[4], const String (&linkTexts)[4],
                  uint32_t argb) {
    // Styles of an earlier fill have to go first, or linkStyleRanges would turn them into links
    // again.
    field.clearStyleRanges();
    field.clearLinks();
    field.setMarkup(true); // the parts are coloured through markup
    field.setText(info);
    int parts = 0;
    for (int i = 0; i < 4; ++i) {
        if (!placeholders[i].isEmpty()) {
            // The style is i + 1 because linkStyleRanges skips style 0; the listener therefore
            // gets ids 1 to 4, and a skipped placeholder leaves its number unused.
            parts += field.replaceAllText(i + 1, placeholders[i], formatLinkText(linkTexts[i], argb));
        }
    }
    field.linkStyleRanges();
    field.setAlignShrink();
    field.restoreFontSize();
    return parts;
}

} // namespace ql
