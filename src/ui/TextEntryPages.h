#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/InputField.h"
#include "ui/MessageDrivenWidget.h"
#include "ui/Popup.h"

// The paged popup of kind 16 and the two pages that ask the player for a text twice.
//
// PageStackPopup keeps a stack of page widgets in a page container of its clip and shows only the top
// one. TextEntryPage takes the first text: in the new-text mode the text typed is taken as it is, in the
// expected-text mode only the text the popup expects is taken. Once taken, a TextConfirmPage with the
// text is pushed on the same popup; typing the same text again there sends it to the server (the
// confirmed text-entry request) and closes the popup. A different second text shows a notice until the
// entry changes.

namespace ql {

class Button;
class PopupManager;
class TextField;

namespace text_pages {
inline constexpr int kPopupKind = 16;
inline constexpr const char kPopupExport[] = "page_stack_popup";
inline constexpr const char kPageExport[] = "text_entry_page";
inline constexpr const char kAcceptButton[] = "ok_btn"; // the entry page's accept, the confirm page's send
inline constexpr const char kEditButton[] = "edit_btn";
inline constexpr const char kCancelButton[] = "cancel_btn";
inline constexpr const char kEntryField[] = "entry_text";
inline constexpr const char kHintField[] = "hint";
// The notice of an entry page whose text is not the expected one, and that of a second text that differs.
inline constexpr const char kWrongTextKey[] = "TID_TEXT_ENTRY_WRONG";
inline constexpr const char kMismatchKey[] = "TID_TEXT_CONFIRM_MISMATCH";
inline constexpr int kAcceptOpenFrame = 0;
inline constexpr int kAcceptLockedFrame = 1;
} // namespace text_pages

// What the confirm page hands on when both texts agree. The display layer does not send messages: the
// game installs the services (none installed: nothing is sent, the popup still closes).
struct TextPageServices {
    std::function<bool(const String& text)> sendConfirmed; // the text-entry request with its confirmed flag
    std::function<void()> markSent;                        // the home's flag that a text went out
};
// Installs the services; returns the ones they replace.
TextPageServices setTextPageServices(TextPageServices services);
const TextPageServices& textPageServices();

// The paged popup of kind 16. Pages belong to it from their push until it is deleted; a page under the
// top one is kept off the container (not drawn, not touched) until the pages above it leave.
class PageStackPopup : public Popup {
public:
    QL_POPUP_CLASS(PageStackPopup, Popup, "page_stack")
    static constexpr int kKind = text_pages::kPopupKind;
    PageStackPopup();
    ~PageStackPopup() override;

    // With a page: the container shows, the old top page leaves the container, the page goes on the stack
    // with the popup's content scale applied to its texts and is shown. In every case the popup's buttons
    // go back to state 0.
    void pushPage(std::unique_ptr<NamedWidget> page);
    // The top page on the container, visible (nothing without pages).
    void showTopPage();
    NamedWidget* topPage() const { return pages_.empty() ? nullptr : pages_.back().get(); }
    int pageCount() const { return static_cast<int>(pages_.size()); }
    Sprite* pageContainer() const { return container_.get(); }
    // The popup's own update, then the top page's.
    void update(float dt) override;

private:
    std::unique_ptr<Sprite> container_;
    std::vector<std::unique_ptr<NamedWidget>> pages_;
};

// The open page-stack popup of the manager (the kind-16 popup when it is one), or null.
PageStackPopup* findPageStackPopup(const PopupManager* popups);
// Closes the open popup of kind 16, shows a new page-stack popup on the manager (null: the process's) and
// pushes the page on it. The popup shown, or null (the page deleted) without a manager or when refused.
PageStackPopup* openPageStackPopup(PopupManager* popups, std::unique_ptr<NamedWidget> page);

// The page that takes the first text.
class TextEntryPage : public NamedWidget {
public:
    static constexpr int kNewTextMode = 0;
    // `mode` non-zero: only `expected` is taken; zero: whatever is typed is taken. `manager` is where the
    // kind-16 popup is looked for (null: the process's popup manager).
    TextEntryPage(int mode, const String& expected, PopupManager* manager = nullptr);
    ~TextEntryPage() override;

    void onButtonPressed(Button& button) override;
    void update(float dt) override;
    void activate() override;
    // The page's kind of entry: its mode.
    virtual int entryMode() const { return mode_; }
    // The text the entry submitted (its own submit, the accept button in the new-text mode).
    virtual void submit(const String& text);
    // The notice in the hint field (fitted to its box height).
    virtual void showMessage(const String& key);
    // A text the server sends for the entry, shown in the hint field as it is (fitted).
    virtual void showText(const String& text);

    SubmitInputField* entry() const { return entry_.get(); }
    Button* acceptButton() const { return accept_; }
    Button* editButton() const { return edit_; }
    TextField* hintField() const { return hint_; }
    const String& enteredText() const { return entered_; }
    const String& expectedText() const { return expected_; }

private:
    Button* accept_ = nullptr;
    Button* edit_ = nullptr;
    int mode_ = 0;
    String expected_;
    String entered_;
    TextField* hint_ = nullptr;
    std::unique_ptr<SubmitInputField> entry_;
    PopupManager* manager_ = nullptr;
};

// The page that takes the text again and sends it when it agrees with the first.
class TextConfirmPage : public NamedWidget {
public:
    TextConfirmPage(const String& firstText, PopupManager* manager = nullptr);
    ~TextConfirmPage() override;

    void onButtonPressed(Button& button) override;
    void update(float dt) override;
    void activate() override;
    virtual int entryMode() const { return 1; }
    virtual void submit(const String& text);
    virtual void showMessage(const String& key);

    SubmitInputField* entry() const { return entry_.get(); }
    Button* sendButton() const { return send_; }
    Button* editButton() const { return edit_; }
    TextField* messageField() const { return message_; }
    const String& firstText() const { return first_; }
    const String& comparedText() const { return compared_; }
    bool hasSent() const { return sent_; }

private:
    void closePopup();

    Button* send_ = nullptr;
    Button* edit_ = nullptr;
    String first_;
    String compared_;
    TextField* message_ = nullptr;
    std::unique_ptr<SubmitInputField> entry_;
    PopupManager* manager_ = nullptr;
    bool sent_ = false; // a second agreeing submit sends nothing more
};

} // namespace ql
