/*
 * Writes the clip parts of the code popup and runs two popups: one takes a text for an id and
 * hands both to a callback, the other either collects digits on a keypad or shows a code in
 * groups. Both build their buttons and fields once in the constructor, then react to presses. The
 * id entry also works per frame: it keeps its confirm button in step with the field and closes
 * itself after a fixed wait once the text is sent. The code popup closes first and reports the
 * typed digits afterwards. Its instruction holds two links, set in a row with the text or shown
 * apart from it.
 */
#include "ui/CodeEntryPopup.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/rows/Table01Data.h"
#include "text/Font.h"
#include "text/FontManager.h"
#include "ui/Button.h"
#include "ui/ClipFileWriter.h"
#include "ui/EntryPopups.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/SmallPanels.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// Called from the base class initialisers, so the parts are registered before the popup looks for
// its export.
String codeEntryExport(const char* name) {
    registerPopupParts();
    return String(name);
}

// Null for a null clip, a missing child and a child that is no text field alike, so callers need
// one test and the cast stays valid.
TextField* codeEntryField(MovieClip* clip, const char* name) {
    DisplayObject* object = clip != nullptr ? clip->getChildByName(name) : nullptr;
    return object != nullptr && object->isTextField() ? static_cast<TextField*>(object) : nullptr;
}

// A text field counts by the width of its text and not of its box, so a row closes up around short
// texts. Anything else counts by its drawn bounds, and a missing object takes no room.
float codeEntryWidth(DisplayObject* object) {
    if (object == nullptr) {
        return 0.0f;
    }
    if (object->isTextField()) {
        return static_cast<TextField*>(object)->measureTextWidth();
    }
    const QuadRect box = object->getBounds();
    return box.right - box.left;
}

} // namespace

// The child names come from the same constants the popup looks them up by, so the two sides agree.
// Ten digit buttons and the delete button are instances of one timeline, 3102, told apart by name;
// likewise the four link buttons all use 3105.
void addCodeEntryParts(ClipFileWriter& w) {
    // Ids from 3100. A small button: a face and its label.
    w.addShape(3100, {{-22, -16, 22, 16, 60, 110, 200, 255}});
    w.addTextField(3101, String(), {-20, -12, 20, 12});
    w.addTimeline(3102, {{3100, "face"}, {3101, "label"}});
    w.addShape(3103, {{0, -10, 70, 10, 120, 160, 220, 255}});
    w.addTextField(3104, String(), {2, -10, 68, 10});
    w.addTimeline(3105, {{3103, "face"}, {3104, "label"}});
    w.addTextField(3106, String(), {0, -10, 90, 10});
    w.addTextField(3107, String(), {-170, -40, 170, -20});
    w.addTextField(3108, String(), {-100, -72, 100, -50});
    w.addTextField(3109, String(), {-30, -12, 30, 12});
    std::vector<ClipFileChild> keypad = {{34, "content"},
                                         {3106, code_entry::kInstructionFields[0]},
                                         {3106, code_entry::kInstructionFields[1]},
                                         {3106, code_entry::kInstructionFields[2]},
                                         {3105, code_entry::kInlineLinkNames[0]},
                                         {3105, code_entry::kInlineLinkNames[1]},
                                         {3105, code_entry::kSeparateLinkNames[0]},
                                         {3105, code_entry::kSeparateLinkNames[1]},
                                         {3107, code_entry::kWholeInstructionField},
                                         {30, "ok_btn"},
                                         {789, small_panels::kHelpSlot}};
    // Copied at this point so that both exports share the instruction, links, ok and help parts.
    // What is pushed to the keypad list below stays out of the display, which gets the code parts
    // instead.
    std::vector<ClipFileChild> display = keypad;
    keypad.push_back({3108, "code_text"});
    keypad.push_back({3102, "delete_btn"});
    for (int d = 0; d < 10; ++d) {
        keypad.push_back({3102, String::format(code_entry::kDigitNameFormat, d)});
    }
    w.addTimeline(3110, keypad);
    w.addExport(code_entry::kKeypadExport, 3110);
    for (const char* part : code_entry::kCodeParts) {
        display.push_back({3109, part});
    }
    w.addTimeline(3111, display);
    w.addExport(code_entry::kDisplayExport, 3111);
}

// Cuts the text around two markers that may come in either order. Were the markers "{a}" and
// "{b}", "See {b} or {a}." would give a = 4 and b = 11, the segments "See ", " or " and ".", and
// the order {1, 0}, because the second link is read first. On false the outputs are left as they
// were.
bool splitAtLinkMarkers(const String& text, std::array<String, 3>& segments, std::array<int, 2>& order) {
    const int first = text.indexOf(code_entry::kFirstLinkMarker);
    const int second = text.indexOf(code_entry::kSecondLinkMarker);
    if (first < 0 || second < 0) {
        return false;
    }
    const bool firstLeads = first < second;
    const int a = firstLeads ? first : second;
    const int b = firstLeads ? second : first;
    const int aLength = static_cast<int>(std::string(firstLeads ? code_entry::kFirstLinkMarker : code_entry::kSecondLinkMarker).size());
    const int bLength = static_cast<int>(std::string(firstLeads ? code_entry::kSecondLinkMarker : code_entry::kFirstLinkMarker).size());
    // Markers that touch are accepted and give an empty middle segment.
    if (a + aLength > b) {
        return false; // overlapping markers: not a text with two links
    }
    const std::string bytes(text.c_str());
    segments[0] = String(bytes.substr(0, static_cast<size_t>(a)).c_str());
    segments[1] = String(bytes.substr(static_cast<size_t>(a + aLength), static_cast<size_t>(b - a - aLength)).c_str());
    segments[2] = String(bytes.substr(static_cast<size_t>(b + bLength)).c_str());
    order = firstLeads ? std::array<int, 2>{0, 1} : std::array<int, 2>{1, 0};
    return true;
}

// ---- the id entry ----

IdEntryPopup::IdEntryPopup(const LongId& id, const String& initialText,
                           std::function<void(const LongId&, const String&)> send)
    : Popup(Popup::kDefaultKind, codeEntryExport(popup_parts::kEntryExport)), id_(id), send_(std::move(send)) {
    // The two early returns below leave a popup without input or confirm button, which is why the
    // other methods test both for null.
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    smallPanelSetUp(*this);
    setTitle(String(code_entry::kIdEntryTitleKey));
    if (TextField* hint = codeEntryField(clip, "hint")) {
        hint->setText(smallPanelKey(code_entry::kIdEntryHintKey));
    }
    field_ = codeEntryField(clip, "entry_text");
    if (field_ == nullptr) {
        reportError("the id entry has no entry field");
        return;
    }
    boxWidth_ = field_->getBox().right - field_->getBox().left;
    colour_ = field_->getTextColour();
    field_->setLayoutOption(0);
    field_->setNoticeLatch(true); // its font is known: no missing-font notice
    input_ = createPopupTextInput(field_, this);
    input_->setMaxTextLength(code_entry::kIdEntryMaxLength);
    input_->addStoredCharacters();
    input_->blockEmoji();
    input_->setText(initialText);
    if (!initialText.isEmpty()) {
        placeholderShown_ = false;
    }
    if ((confirm_ = createGameButton("ok_btn", 1)) != nullptr) {
        confirm_->setListener(this);
    }
    if (Button* edit = clip->getChildByName("edit_btn") != nullptr ? createGameButton("edit_btn", 0) : nullptr) {
        edit->setListener(this);
    }
    if (Button* close = closeButton()) {
        close->setText(smallPanelKey(code_entry::kIdEntryCloseKey));
    }
    help_ = std::make_unique<EntryHelpPart>(*this);
    // Comes after the initial text is set, so a prefilled field is left alone. The confirm button
    // is then refreshed from the final text.
    fillEmptyInput();
    refreshConfirm();
}

// Does nothing once there is text, so a call cannot wipe what the player typed.
void IdEntryPopup::fillEmptyInput() {
    if (input_ == nullptr || !input_->text().isEmpty()) {
        return;
    }
    placeholderShown_ = true;
    input_->setAutoFit(true);
    input_->setText(String());
}

// Needs three things at once: no answer awaited, something other than blanks in the field, and a
// font that passes fieldFontShows for the text. It is called every frame from update, so the
// button follows the typing without a change event.
void IdEntryPopup::refreshConfirm() {
    if (confirm_ == nullptr) {
        return;
    }
    const String text = input_ != nullptr ? input_->text() : String();
    confirm_->setEnabled(!waiting_ && !text.trim().isEmpty() && fieldFontShows(field_, text));
}

// The pending flag is cleared first, so a refused submit is not tried again each frame. The button
// is then refreshed, as the text may have changed since the last frame, and its enabled state is
// the one gate for the rest.
void IdEntryPopup::submit() {
    submitPending_ = false;
    refreshConfirm();
    if (input_ == nullptr || confirm_ == nullptr || !confirm_->isEnabled()) {
        return;
    }
    input_->setActive(false);
    entered_ = input_->text().trim();
    // Set before the callback runs: a second submit, even from inside the callback, finds the
    // button disabled and returns. The popup is still used after the callback, which therefore
    // must not destroy it.
    waiting_ = true;
    waitTimer_ = entry_popups::kNameWaitSeconds;
    if (Button* close = closeButton()) {
        close->setVisible(false);
    }
    if (send_) {
        send_(id_, entered_);
    }
    refreshConfirm();
}

void IdEntryPopup::update(float dt) {
    Popup::update(dt);
    if (submitPending_) {
        submit();
    }
    // A negative timer means that no wait is running. With a wait of 2 seconds and steps of 0.5
    // the timer reads 1.5, 1, 0.5 and 0, and the fifth update takes it below zero and closes. A
    // submit made in this same update already loses one step.
    if (waitTimer_ >= 0.0f) {
        waitTimer_ -= dt;
        if (waitTimer_ < 0.0f) { // the answer is the caller's: the popup closes once it has waited
            waiting_ = false;
            close();
            return;
        }
    }
    refreshConfirm();
}

void IdEntryPopup::onButtonPressed(Button& button) {
    if (help_ != nullptr && help_->handlesPress(button)) {
        return;
    }
    if (&button == confirm_) {
        submit();
    } else if (input_ != nullptr && button.getOwnerClip() != nullptr && getClip() != nullptr &&
               button.getOwnerClip() == getClip()->getChildByName("edit_btn")) {
        // Editing is refused during the wait and while the input is already shown. The field is
        // emptied just when the placeholder flag is set, so a prefilled or already edited text
        // survives another press.
        if (!waiting_ && !input_->isShown()) {
            if (placeholderShown_) {
                placeholderShown_ = false;
                input_->setText(String());
            }
            input_->setActive(true);
        }
    } else {
        Popup::onButtonPressed(button);
    }
}

// ---- the code display ----

CodeGroupsDisplay::CodeGroupsDisplay(MovieClip* clip, int groups, float spacing) : groups_(groups), spacing_(spacing) {
    // Parts the clip lacks are skipped, and the row is spaced by the number found, so no gap is
    // left for them.
    for (const char* name : code_entry::kCodeParts) {
        if (TextField* part = codeEntryField(clip, name)) {
            parts_.push_back(part);
        }
    }
    // The parts in a row, `spacing` apart, centred on the clip.
    const float span = spacing_ * static_cast<float>(std::max(0, partCount() - 1));
    // Three parts 60 apart span 120 and land at -60, 0 and 60; a single part lands at 0.
    for (int i = 0; i < partCount(); ++i) {
        parts_[static_cast<size_t>(i)]->setX(-span * 0.5f + spacing_ * static_cast<float>(i));
    }
}

// The group size is the length divided by the group count, rounded up. Ten characters in three
// groups give size 4 and the ranges 0-4, 4-8 and 8-10. Five in four groups give size 2, so the
// last part starts and ends at 5 and is emptied. The count is at least 1, which keeps the division
// valid when no part was found.
void CodeGroupsDisplay::setText(const String& code) {
    text_ = code;
    const int length = code.getCharacterCount();
    const int count = std::max(1, std::min(groups_, partCount()));
    const int size = (length + count - 1) / count;
    for (int i = 0; i < partCount(); ++i) {
        const int start = std::min(length, i * size);
        const int end = i + 1 == count ? length : std::min(length, start + size);
        parts_[static_cast<size_t>(i)]->setText(i < count && end > start ? code.substring(start, end) : String());
    }
}

// ---- kind 73 ----

CodeEntryPopup::CodeEntryPopup(int mode, std::function<void(const String&)> confirm, std::function<void(int)> openLink)
    : Popup(code_entry::kCodeEntryKind,
            codeEntryExport(mode == code_entry::kDisplayMode ? code_entry::kDisplayExport : code_entry::kKeypadExport)),
      mode_(mode == code_entry::kDisplayMode ? code_entry::kDisplayMode : code_entry::kKeypadMode),
      onConfirm_(std::move(confirm)),
      onLink_(std::move(openLink)) {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    smallPanelSetUp(*this);
    const bool display = mode_ == code_entry::kDisplayMode;
    setTitle(String(display ? code_entry::kDisplayTitleKey : code_entry::kKeypadTitleKey));
    if (display) {
        setPopupTexts(*this, smallPanelKey(code_entry::kDisplayTitleKey), smallPanelKey(code_entry::kDisplayTextKey));
    }
    // Chooses the instruction's layout and just collects the parts it leaves over; they are hidden
    // by the last step of the constructor.
    layOutInstruction();
    if ((confirm_ = createGameButton("ok_btn", 1)) != nullptr) {
        confirm_->setListener(this);
        confirm_->setLabel(smallPanelKey(code_entry::kConfirmKey), true);
    }
    // In display mode the confirm button is locked, and an explaining text stands in the code
    // parts until setCodeText replaces it.
    if (display) {
        if (confirm_ != nullptr) {
            confirm_->setLocked(true, smallPanelKey(code_entry::kLockedKey));
        }
        display_ = std::make_unique<CodeGroupsDisplay>(clip, code_entry::kCodeGroups, code_entry::kCodePartSpacing);
        display_->setText(smallPanelKey(code_entry::kDisplayTextKey));
    } else {
        for (int d = 0; d < 10; ++d) {
            GameButton* digit = createGameButton(String::format(code_entry::kDigitNameFormat, d).c_str(), 1);
            if (digit != nullptr) {
                digit->setListener(this);
                digit->setLabel(String::format(code_entry::kDigitLabelFormat, d));
            }
            // A digit missing from the clip is stored as null, which no pressed button's address
            // can equal.
            digits_[static_cast<size_t>(d)] = digit;
        }
        if ((delete_ = createGameButton("delete_btn", 1)) != nullptr) {
            delete_->setListener(this);
            delete_->setLabel(smallPanelKey(code_entry::kDeleteKey), true);
        }
        if (TextField* title = findPopupField(*this, "title")) {
            title->fitText(true, false, true, false);
        }
        // Shows the typed digits and disables the confirm button as long as there are none.
        refreshTyped();
    }
    help_ = std::make_unique<EntryHelpPart>(*this);
    hideUnusedParts();
}

// Sets the instruction in one of two ways: as a row of three text segments with two link buttons
// between them, or as one whole text with separate link buttons. The row needs both markers in the
// text and a language that does not swap sides.
void CodeEntryPopup::layOutInstruction() {
    MovieClip* clip = getClip();
    const String text = smallPanelKey(code_entry::kInstructionKey);
    const String linkTexts[2] = {smallPanelKey(code_entry::kHelpLinkKey), smallPanelKey(code_entry::kTermsLinkKey)};
    std::array<String, 3> segments;
    std::array<int, 2> order{};
    // A right-to-left language reads the row the other way round: the text is shown whole there, with
    // the two links as buttons of their own.
    const Table01Data* language = getCurrentLanguage();
    const bool rightToLeft = language != nullptr && language->swapSides;
    inline_ = splitAtLinkMarkers(text, segments, order) && !rightToLeft;
    for (int slot = 0; slot < 2; ++slot) {
        const char* shown = inline_ ? code_entry::kInlineLinkNames[slot] : code_entry::kSeparateLinkNames[slot];
        const char* hidden = inline_ ? code_entry::kSeparateLinkNames[slot] : code_entry::kInlineLinkNames[slot];
        if (DisplayObject* unused = clip->getChildByName(hidden)) {
            hidden_.push_back(unused);
        }
        // Inline, slot 0 is the link whose marker comes first in the text.
        const int link = inline_ ? order[static_cast<size_t>(slot)] : slot;
        GameButton* button = createGameButton(shown, 0);
        if (button != nullptr) {
            button->setListener(this);
            button->setLabel(linkTexts[link]);
        }
        // The slot is a place on screen, the link is what a press reports. If the second marker
        // leads the text, order is {1, 0}: slot 0 gets the second link's label, and linkOf_ keeps
        // 1 for it.
        links_[static_cast<size_t>(slot)] = button;
        linkOf_[static_cast<size_t>(slot)] = link;
    }
    TextField* whole = codeEntryField(clip, code_entry::kWholeInstructionField);
    // The markers give way to the link texts, so the whole sentence still reads complete although
    // the buttons stand elsewhere.
    if (!inline_) {
        for (const char* name : code_entry::kInstructionFields) {
            if (DisplayObject* segment = clip->getChildByName(name)) {
                hidden_.push_back(segment);
            }
        }
        if (whole != nullptr) {
            whole->setText(text.replace(String(code_entry::kFirstLinkMarker), linkTexts[0])
                               .replace(String(code_entry::kSecondLinkMarker), linkTexts[1]));
        }
        return;
    }
    if (whole != nullptr) {
        hidden_.push_back(whole);
    }
    // One centred row: segment, link, segment, link, segment.
    DisplayObject* row[5] = {codeEntryField(clip, code_entry::kInstructionFields[0]), clip->getChildByName(code_entry::kInlineLinkNames[0]),
                             codeEntryField(clip, code_entry::kInstructionFields[1]), clip->getChildByName(code_entry::kInlineLinkNames[1]),
                             codeEntryField(clip, code_entry::kInstructionFields[2])};
    // The row is looked up after the buttons were made, so its entries 1 and 3 are the buttons,
    // which took over the names of the children they replaced. The texts have to be set before the
    // widths are measured below.
    for (int i = 0; i < 3; ++i) {
        if (auto* field = static_cast<TextField*>(row[i * 2])) {
            field->setText(segments[static_cast<size_t>(i)]);
        }
    }
    float widths[5] = {};
    float total = 0.0f;
    for (int i = 0; i < 5; ++i) {
        widths[i] = codeEntryWidth(row[i]);
        total += widths[i];
    }
    // Widths of 40, 70, 30, 70 and 50 total 260, so the pieces start at -130, -90, -20, 10 and 80
    // and the row ends at 130. A missing piece has width 0 and the others close up.
    float x = -total * 0.5f;
    for (int i = 0; i < 5; ++i) {
        if (row[i] != nullptr) {
            // The distance from the object's origin to its drawn left edge. A button at x 100
            // whose bounds begin at 95 has -5 here and is set 5 further right, so its edge meets
            // the row position. Rounding affects just the placed object; x keeps its fraction, so
            // errors do not add up along the row.
            const float left = row[i]->isTextField() ? 0.0f : row[i]->getBounds().left - row[i]->getX();
            row[i]->setX(std::floor(x - left));
        }
        x += widths[i];
    }
}

void CodeEntryPopup::hideUnusedParts() {
    for (DisplayObject* part : hidden_) {
        part->setVisible(false);
    }
}

bool CodeEntryPopup::canGoBack() const {
    const Button* back = backButton();
    return back != nullptr && back->isVisible();
}

GameButton* CodeEntryPopup::digitButton(int digit) const {
    return digit >= 0 && digit < 10 ? digits_[static_cast<size_t>(digit)] : nullptr;
}

// Has no effect in keypad mode, where no display is made.
void CodeEntryPopup::setCodeText(const String& code) {
    if (display_ != nullptr) {
        display_->setText(code);
    }
}

void CodeEntryPopup::refreshTyped() {
    if (TextField* shown = codeEntryField(getClip(), "code_text")) {
        shown->setText(typed_);
    }
    // The display mode's confirm button is left out, so its locked state is not disturbed.
    if (confirm_ != nullptr && mode_ == code_entry::kKeypadMode) {
        confirm_->setEnabled(!typed_.isEmpty());
    }
}

void CodeEntryPopup::onButtonPressed(Button& button) {
    for (int d = 0; d < 10; ++d) {
        if (&button == digits_[static_cast<size_t>(d)]) {
            // Digits past the limit are dropped, though the field is still refreshed. The code is
            // kept as text, so leading zeros count: 0, 0, 7 stays "007".
            if (typed_.getCharacterCount() < code_entry::kMaxCodeDigits) {
                typed_ = typed_ + String::format("%d", d);
            }
            refreshTyped();
            return;
        }
    }
    if (&button == delete_) {
        // Takes off the last digit, "120" becoming "12"; an empty code stays empty.
        const int length = typed_.getCharacterCount();
        typed_ = length > 0 ? typed_.substring(0, length - 1) : typed_;
        refreshTyped();
    } else if (&button == confirm_) {
        if (mode_ == code_entry::kKeypadMode && !typed_.isEmpty()) {
            // The code is copied and the popup closed before the callback runs, so the callback
            // meets a popup that is already closed. The callback member is read after close(),
            // which must therefore leave this object alive. In display mode a press ends here
            // without effect.
            const String code = typed_;
            close();
            if (onConfirm_) {
                onConfirm_(code);
            }
        }
    } else if (help_ != nullptr && help_->handlesPress(button)) {
        return;
    } else if (&button == links_[0] || &button == links_[1]) {
        if (onLink_) {
            // Reports the link and not the slot, so the caller gets the same number for a link
            // whichever layout or word order is shown.
            onLink_(linkOf_[&button == links_[0] ? 0 : 1]);
        }
    } else {
        Popup::onButtonPressed(button);
    }
}

} // namespace ql
