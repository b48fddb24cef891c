#pragma once

#include <functional>

#include "core/String.h"
#include "ui/Popup.h"

// Two small popups of the shared parts.
//
// The confirm popup: a question with two buttons and a description. Its type (1 to 6) picks the clip's
// frame, the two buttons' labels and the description; the description is centred for every type but 5,
// which reads as a left-aligned paragraph. "ok" (id 1) closes and answers yes, "cancel" (id 2) closes and
// answers no.
//
// The titled popup: a title, a body, one game button that closes it and runs its action, and a mark shown
// at one of its looks.

namespace ql {

class Button;
class TextField;

namespace confirm_popup {
inline constexpr int kKind = engine_popup_kinds::kConfirm;
inline constexpr const char kExport[] = "confirm_popup";
inline constexpr int kOkId = 1;
inline constexpr int kCancelId = 2;
inline constexpr int kFirstType = 1;
inline constexpr int kLastType = 6;
// Alignment codes of the description: left for type 5, centred otherwise.
inline constexpr int kParagraphType = 5;
inline constexpr int kParagraphAlign = 0;
inline constexpr int kCentredAlign = 2;
} // namespace confirm_popup

namespace titled_popup {
inline constexpr int kKind = 57;
inline constexpr const char kExport[] = "titled_popup";
inline constexpr const char kButtonName[] = "action_btn";
inline constexpr const char kMarkName[] = "mark";
inline constexpr const char kMarkLabel[] = "marked";
} // namespace titled_popup

class ConfirmPopup : public Popup {
public:
    // answer(yes) runs after the popup closed (null: nothing runs).
    explicit ConfirmPopup(int type, std::function<void(bool)> answer = nullptr);
    ~ConfirmPopup() override;

    // Frame, button labels and description of types 1 to 6; another type is reported and leaves the
    // clip and texts as they were. The description's alignment is set either way.
    void setType(int type);
    int type() const { return type_; }

    void onActionButton(Button* button, int id) override;

    Button* okButton() const { return ok_; }
    Button* cancelButton() const { return cancel_; }
    TextField* description() const { return text_; }

private:
    std::function<void(bool)> answer_;
    Button* ok_ = nullptr;
    Button* cancel_ = nullptr;
    TextField* text_ = nullptr;
    int type_ = 0;
};

class TitledPopup : public Popup {
public:
    // The texts are localisation keys; action runs after the popup closed.
    TitledPopup(const String& titleKey, const String& bodyKey, const String& buttonKey, std::function<void()> action);
    ~TitledPopup() override;

    // The body field's text (false when the popup has no body field).
    bool setBodyText(const String& text);
    TextField* bodyField() const;
    Button* button() const { return button_; }
    // The back button acts as its one button; an outside tap leaves it open.
    void onBackButton(Button& button) override;
    bool closesOnOutsideTap() const override { return false; }

private:
    Button* button_ = nullptr;
};

} // namespace ql
