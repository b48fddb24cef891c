#pragma once

#include <cstdint>

#include "core/String.h"
#include "ui/TransientPopup.h"

// The text popup: a transient bubble that shows a title and a body beside an anchor (info buttons, help
// texts). Showing the popup of an id while it is the one shown closes it instead: a second tap on the same
// info button toggles its text away.

namespace ql {

class DisplayObject;
class Shape;
class TextField;

class TextBubble : public TransientPopup {
public:
    static constexpr int kKind = 1;
    static constexpr float kDefaultWidth = 240.0f;
    static constexpr float kPadding = 8.0f;
    static constexpr char kTitleSeparator[] = "\n";

    explicit TextBubble(int id);
    TextField* textField() const { return field_; }
    // Sizes the backdrop to the field's box (after the field's text and box were set).
    void fitBackdrop();

private:
    TextField* field_ = nullptr;
    Shape* back_ = nullptr;
};

// Anchor alignment bits: (anchorAlign & 0xD) 8 puts the popup at the anchor's right edge, 1 at its middle;
// (anchorAlign & 0x32) 0x20 at its bottom, 2 at its middle; anything else keeps the top-left corner.
// `width` above 0 sets the text box's width (else kDefaultWidth); `centreText` centres the lines;
// `fitToText` with a width of -1 (or `forceFitWidth` non-zero) narrows the box to the text (+4). Returns
// the popup shown, or null when the call closed the shown popup of the same id (an id of -1 never matches)
// or there is no popup manager.
TransientPopup* showTextPopup(const String& title, const String& body, DisplayObject* anchor, int anchorAlign,
                              int popupId, int showFlags, bool centreText, bool fitToText, float width,
                              uint8_t forceFitWidth);

// The same without a title. The popup of the id already shown (and not closing) is kept as it is and
// returned, instead of being toggled away; a width of -1 fits the box to the text.
TransientPopup* showTextPopupUntitled(const String& text, DisplayObject* anchor, int anchorAlign, int popupId,
                                      int showFlags, bool centreText, bool fitToText, float width);

} // namespace ql
