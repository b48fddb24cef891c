#pragma once

#include <cstdint>

#include "core/LongId.h"
#include "core/String.h"
#include "ui/Popup.h"

// The item list screens' small popups: the notice popup (kind 43), made from a notice record, and the
// confirmation about a listed player (the base kind), which asks the server to act on the player (10506)
// when its first button is pressed. And the two operations these popups share with other plain popups:
// hiding a popup's optional extras and filling a named text from a template. Main thread only.

namespace ql {

namespace small_popups {
inline constexpr const char kClipFile[] = "ui/main.qc";
// The notice popup: its export, title, button (id 0), body text and the body's two tokens.
inline constexpr const char kNoticeExport[] = "notice_popup";
inline constexpr const char kNoticeTitleKey[] = "TID_NOTICE_POPUP_TITLE";
inline constexpr const char kNoticeButton[] = "ok_btn";
inline constexpr const char kNoticeButtonKey[] = "TID_NOTICE_POPUP_OK";
inline constexpr const char kNoticeBody[] = "body";
inline constexpr const char kNoticeBodyKey[] = "TID_NOTICE_POPUP_BODY";
inline constexpr const char kCountToken[] = "<COUNT>";
inline constexpr const char kNameToken[] = "<NAME>";
// The confirmation about a listed player: its export, the two id buttons and the third, labelled one, the
// title and the named text whose placeholder takes the player's name.
inline constexpr const char kEntryConfirmExport[] = "entry_confirm_popup";
inline constexpr const char kConfirmButton[] = "yes_btn";
inline constexpr const char kConfirmKey[] = "TID_ENTRY_CONFIRM_YES";
inline constexpr const char kCancelButton[] = "no_btn";
inline constexpr const char kCancelKey[] = "TID_ENTRY_CONFIRM_NO";
inline constexpr const char kThirdButton[] = "later_btn";
inline constexpr const char kThirdKey[] = "TID_ENTRY_CONFIRM_LATER";
inline constexpr const char kEntryConfirmTitleKey[] = "TID_ENTRY_CONFIRM_TITLE";
inline constexpr const char kEntryConfirmText[] = "text";
inline constexpr const char kEntryConfirmTextKey[] = "TID_ENTRY_CONFIRM_TEXT";
inline constexpr int kConfirmId = 1;
inline constexpr int kCancelId = 2;
// What the confirmation sends about the player.
inline constexpr int32_t kEntryRequestType = 10506;
} // namespace small_popups

// The named text field of the popup's clip takes the shrink-to-fit alignment and shows the localized
// template with its placeholder replaced by `value`; false when the clip has no such field.
bool setNamedText(Popup& popup, const char* field, const String& templateKey, const char* placeholder,
                  const String& value);

// What a notice popup is made from.
struct NoticeRecord {
    char code = 0;
    bool flag = false;
    int32_t count = 0;
    String name;
};

class NoticePopup final : public Popup {
public:
    QL_POPUP_CLASS(NoticePopup, Popup, "notice")
    static constexpr int kKind = 43;

    // The title, the button with id 0 and the body: its count token replaced by the record's count, its
    // name token by the record's name.
    explicit NoticePopup(const NoticeRecord& record);
    ~NoticePopup() override;

    char code() const { return code_; }
    bool flag() const { return flag_; }
    Button* button() const { return button_; }

    // The button (id 0) and the back key close the popup.
    void onActionButton(Button* button, int id) override;
    void onBackButton(Button& button) override;

private:
    char code_ = 0;
    bool flag_ = false;
    Button* button_ = nullptr;
};

// The confirmation about a listed player (the base kind): its first button sends 10506 about the player and
// closes, its second only closes; the third closes. The extras are hidden.
class EntryConfirmPopup final : public Popup {
public:
    QL_POPUP_CLASS(EntryConfirmPopup, Popup, "entry_confirm")

    EntryConfirmPopup(const LongId& id, const String& name);
    ~EntryConfirmPopup() override;

    const LongId& entryId() const { return id_; }
    void onActionButton(Button* button, int id) override;

private:
    LongId id_;
};

} // namespace ql
