#pragma once

#include <memory>
#include <vector>

#include "ui/Button.h"
#include "ui/Popup.h"

// The row request popup (kind 42): one card per row of data table 14 in a vertical list from the top of the
// usable screen (grown by the extra height, widened by the extra width). Pressing a card asks whether to
// request its row: a plain popup whose send button sends the row's request (12998) to the server, and whose
// other button only closes. Main thread only.

namespace ql {

class GameData;
class ListLayout;

namespace row_request {
inline constexpr const char kClipFile[] = "builtin/row_request.qc";
inline constexpr const char kExport[] = "row_request_popup";
inline constexpr const char kCardExport[] = "row_request_card";
inline constexpr const char kCardTitle[] = "title";
inline constexpr const char kBackground[] = "bg";
inline constexpr const char kTitleKey[] = "TID_ROW_REQUEST_TITLE";
inline constexpr const char kConfirmExport[] = "row_request_confirm";
inline constexpr const char kConfirmTitleKey[] = "TID_ROW_REQUEST_CONFIRM_TITLE";
inline constexpr const char kConfirmText[] = "text";
inline constexpr const char kConfirmTextKey[] = "TID_ROW_REQUEST_CONFIRM_TEXT";
inline constexpr const char kCancelButton[] = "cancel_btn";
inline constexpr const char kSendButton[] = "send_btn";
inline constexpr const char kSendLabelKey[] = "TID_ROW_REQUEST_SEND";
inline constexpr int kTable = 14;
inline constexpr int kColumns = 3;
inline constexpr float kSpacing = 8.0f;
inline constexpr float kTopOffset = 10.0f;
inline constexpr float kDesignHeight = 576.0f;
} // namespace row_request

class RowRequestCard : public GameButton {
public:
    explicit RowRequestCard(const GameData& row);
    const GameData& row() const { return row_; }

private:
    const GameData& row_;
};

// The question a card opens: built and shown (forced, centred); the popup, or null when it could not be
// shown.
Popup* openRowRequestConfirm(const GameData& row);

class RowRequestPopup final : public Popup {
public:
    QL_POPUP_CLASS(RowRequestPopup, Popup, "row_request")
    static constexpr int kKind = 42;

    RowRequestPopup();
    ~RowRequestPopup() override;

    ListLayout* list() const { return list_.get(); }
    const std::vector<std::unique_ptr<RowRequestCard>>& cards() const { return cards_; }
    Button* labelledCloseButton() const { return close_; }

    void update(float dt) override;
    // The close and dialog buttons as any popup's; a card opens its request question.
    void onButtonPressed(Button& button) override;

private:
    std::unique_ptr<ListLayout> list_;
    std::vector<std::unique_ptr<RowRequestCard>> cards_;
    Button* close_ = nullptr;
};

} // namespace ql
