#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/String.h"
#include "ui/TextField.h"

// A text field with link ranges: a tap that ends on a character of a link reports the link's id to the
// field's listener. Link ranges count the characters the field shows (markup tags take no room; an inline
// object takes one).

namespace ql {

class MovieClip;

struct TextLinkRange {
    int32_t start = 0; // code points, end exclusive
    int32_t end = 0;
    int32_t linkId = 0;
};

class LinkTextField : public TextField {
public:
    using LinkListener = std::function<void(int32_t linkId)>;

    LinkTextField() = default;
    // A link field showing what `source` shows (its text, font, box, colours and layout settings).
    LinkTextField(const TextField& source, LinkListener listener);

    void setLinkListener(LinkListener listener) { listener_ = std::move(listener); }
    // A range of the text that reports `linkId`; an empty or negative range is not kept.
    void addLink(int32_t start, int32_t end, int32_t linkId);
    void addLinkRange(int32_t linkId, int32_t start, int32_t end) { addLink(start, end, linkId); }
    void clearLinks() { links_.clear(); }
    const std::vector<TextLinkRange>& links() const { return links_; }

    // Replaces the first occurrence of `token` by `replacement` and makes the replacement a link of
    // `linkId`; ranges after the occurrence move by the change in shown characters. False (nothing
    // changed) when the token does not occur or is empty.
    bool replaceToken(int32_t linkId, const String& token, const String& replacement);
    // replaceToken over every occurrence, left to right (text a replacement brings in is not searched
    // again); the count.
    int replaceAllTokens(int32_t linkId, const String& token, const String& replacement);
    // The link ranges anew from the style ranges: every range of a style above 0 links with the style as
    // its id (the coloured parts that TextField::replaceAllText put in).
    void linkStyleRanges();
    // The number of shown characters before byte `offset` of the text.
    int shownCharactersBefore(int32_t offset) const;
    // The other way: the byte offset in the text of shown character n (markup tags are passed over, an
    // inline object is one character, an opening '<' without a '>' after it is shown); -1 for n < 0 or
    // n at or past the shown length.
    int textIndexOfCharacter(int n) const;

    // The first link range holding the character under the local point, reported to the listener;
    // false (and nothing reported) when no range holds it.
    bool onTouchEndAt(float x, float y);

    bool onTouchBegin(const TouchEvent& event) override;
    bool onTouchEnd(const TouchEvent& event) override;

private:
    bool replaceTokenFrom(size_t from, int32_t linkId, const String& token, const String& replacement, size_t& next);

    LinkListener listener_;
    std::vector<TextLinkRange> links_;
};

// Puts a link field in the place of the text field named `childName` under `clip` (the clip that holds
// it owns the new field, which takes its matrix, colour and draw order, and shows the same text); taps
// on its links go to `listener`. Null (reported) when there is no such text field.
LinkTextField* createLinkTextField(MovieClip& clip, const char* childName, LinkTextField::LinkListener listener);

// The markup of one coloured link part (colour as 0xAARRGGBB), and of a plain one.
String formatLinkText(const String& text, uint32_t argb);
String formatPlainLinkText(const String& text);

// An information text with up to four link parts: `info` where every occurrence of placeholders[i]
// becomes linkTexts[i] in `argb` with text style and link id i + 1; the field is centred vertically and
// laid out again. Empty placeholders are skipped. The number of parts put in.
int fillLinkParts(LinkTextField& field, const String& info, const String (&placeholders)[4], const String (&linkTexts)[4],
                  uint32_t argb);

} // namespace ql
