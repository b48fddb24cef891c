/*
 * Builds the panel once, in its constructor: texts, buttons and an input wrapped around the clip's
 * entry field. The input reports submitting and the end of editing back to the panel through
 * callbacks.
 */
#include "screens/messages/TextEntryPanel.h"

#include "core/LocalizedText.h"
#include "ui/Button.h"
#include "ui/InputField.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

namespace tep = text_entry_panel;

TextEntryPanel::TextEntryPanel(int number, const String& initialText)
    : ScalableWidget(String(tep::kClipFile), String(tep::kExport)), name_(tep::kName), initialText_(initialText) {
    MovieClip* clip = getClip();
    // Without a clip only the name and the initial text are set; the buttons and the entry stay
    // null, so users of the accessors must check.
    if (clip == nullptr) {
        return;
    }
    if (TextField* title = clip->findTextField(tep::kTitleField)) {
        title->setText(String::format(tep::kTitleFormat, number));
    }
    if (TextField* text = clip->findTextField(tep::kTextField)) {
        text->setText(initialText_);
    }
    if ((confirm_ = createGameButton(tep::kConfirmButton)) != nullptr) {
        confirm_->setLabel(localized(String(tep::kConfirmKey)), true);
    }
    if (TextField* field = clip->findTextField(tep::kEntryField)) {
        // The field is emptied before the input takes it over, so placeholder text from the clip
        // is not taken as typed.
        field->setText(String());
        entry_ = std::make_unique<PanelInputField>(field);
        entry_->setMaxTextLength(tep::kMaxLength);
        // Both callbacks hold a plain pointer to this panel, so the input must not outlive it; the
        // panel owns it for that reason.
        entry_->setOnSubmit([this](PanelInputField& input) { onTextEntrySubmit(&input); });
        entry_->setOnEditingEnded([this](PanelInputField& input) { onTextEntryEnded(&input); });
    }
    extra_ = createGameButton(tep::kExtraButton);
    if (entry_ != nullptr) {
        // This adds to the texts the input refuses, not to the text it shows.
        for (const char* refused : tep::kRefusedTexts) {
            entry_->appendString(String(refused));
        }
        entry_->setAutoFit(true);
    }
    refreshTextFieldsRecursive(clip, false, false, false);
    if (DisplayObject* hidden = clip->getChildByName(tep::kHiddenChild)) {
        hidden->setVisible(false);
    }
}

// The input is freed first, while the clip field it wraps still exists in the base widget.
TextEntryPanel::~TextEntryPanel() { entry_.reset(); }

} // namespace ql
