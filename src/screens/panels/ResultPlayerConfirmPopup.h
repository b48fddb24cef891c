#pragma once

#include "ui/Popup.h"

// The confirmation about another player of the battle result (kind 147), opened from the player's row in
// the result popup's details mode: it names the player; confirming sends the player and the battle to the
// server (14598) once per row and marks the row, whose details button then keeps its second label. Either
// button closes it, and so does a row marked meanwhile. Main thread only.

namespace ql {

class CompositePanel;
class ResultPlayerRow;

class ResultPlayerConfirmPopup final : public Popup {
public:
    static constexpr int kKind = 147;
    static constexpr int32_t kMessageType = 14598;
    static constexpr int kConfirmId = 0;
    static constexpr int kCancelId = 1;
    static constexpr const char* kConfirmButton = "ok_btn";
    static constexpr const char* kCancelButton = "cancel_btn";
    static constexpr const char* kTitleKey = "TID_RESULT_PLAYER_CONFIRM_TITLE";
    static constexpr const char* kTextKey = "TID_RESULT_PLAYER_CONFIRM_TEXT";
    static constexpr const char* kConfirmKey = "TID_RESULT_PLAYER_CONFIRM_OK";
    static constexpr const char* kCancelKey = "TID_RESULT_PLAYER_CONFIRM_CANCEL";
    static constexpr const char* kNameToken = "<NAME>";

    ResultPlayerConfirmPopup(CompositePanel* panel, ResultPlayerRow* row);
    ~ResultPlayerConfirmPopup() override;

    int getPopupKind() const override { return kKind; }
    void update(float dt) override;
    void onActionButton(Button* button, int id) override;
    // The result popup or its row goes first: the popup forgets both (and only closes).
    void detach();

    ResultPlayerRow* row() const { return row_; }
    Button* confirmButton() const { return confirm_; }
    Button* cancelButton() const { return cancel_; }
    int32_t messagesSent() const { return sent_; }

private:
    CompositePanel* panel_;
    ResultPlayerRow* row_;
    Button* confirm_ = nullptr;
    Button* cancel_ = nullptr;
    int32_t sent_ = 0;
};

} // namespace ql
