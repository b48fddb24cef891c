#pragma once

#include "ui/InputField.h"

// The entry field of a popup that hands its results to the popup: a submit keeps the text, raises the
// field's submitted flag and tells the popup through its id hook (Popup::onActionButton with no button and
// the field's tag), where the popup reads the text from the field. Main thread only.

namespace ql {

class Popup;

class PopupInputField : public InputField {
public:
    PopupInputField(TextField* field, Popup* popup, int tag);

    void onSubmit() override;

    Popup* popup() const { return popup_; }
    int tag() const { return tag_; }
    bool isSubmitted() const { return submitted_; }
    void clearSubmitted() { submitted_ = false; }

private:
    Popup* popup_ = nullptr; // borrowed: the popup owns the field
    int tag_ = 0;
    bool submitted_ = false;
};

} // namespace ql
