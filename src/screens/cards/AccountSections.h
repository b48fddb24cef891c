#pragma once

#include <memory>

#include "core/String.h"
#include "ui/ClipWidget.h"
#include "ui/PagedPopup.h"

// Building blocks of the account pages: the expandable text box (a box sized around a text, with a marker
// child), the code section (the player's stored code with its enter and clear buttons) and the hosted
// content page (a page of the paged popup around a content widget). Main thread only.

namespace ql {

class Button;
class GameButton;
class IButtonListener;
class MovieClip;
class TextField;

namespace account_sections {
inline constexpr char kClipFile[] = "ui/main.qc";
inline constexpr char kBoxExport[] = "expandable_text_box";
inline constexpr char kShortBoxExport[] = "expandable_text_box_short";
inline constexpr char kBox[] = "box";
inline constexpr char kText[] = "text";
inline constexpr char kMarker[] = "marker";
// The code section's children and texts.
inline constexpr char kCodeExport[] = "code_section";
inline constexpr char kEnterButton[] = "enter_btn";
inline constexpr char kClearButton[] = "clear_btn";
inline constexpr char kCodeText[] = "code_text";
inline constexpr char kCodeTitle[] = "code_title";
// Shown with a code, and without one.
inline constexpr char kCodeLabel[] = "code_label";
inline constexpr char kCodeHint[] = "code_hint";
inline constexpr char kCodeTitleKey[] = "TID_CODE_SECTION_TITLE";
inline constexpr char kEnterKey[] = "TID_CODE_SECTION_ENTER";
inline constexpr char kChangeKey[] = "TID_CODE_SECTION_CHANGE";
inline constexpr char kClearKey[] = "TID_CODE_SECTION_CLEAR";
// The enter button's panel, and the clear button's question (the generic dialog in mode 106).
inline constexpr int kCodeEntryKind = 54;
inline constexpr int kClearDialogMode = 106;
inline constexpr char kHostedTitleKey[] = "TID_HOSTED_PAGE_TITLE";
} // namespace account_sections

// A box stretched to its text: made hidden from one of two exports (the short one with `shortVariant`);
// the box is set to its height less the text's box height, which is kept as the room around the text.
class ExpandableTextBox : public ScalableWidget {
public:
    static std::unique_ptr<ExpandableTextBox> create(bool shortVariant) {
        return std::make_unique<ExpandableTextBox>(shortVariant);
    }
    explicit ExpandableTextBox(bool shortVariant);

    MovieClip* box() const { return box_; }
    TextField* text() const { return text_; }
    float boxMargin() const { return margin_; }
    DisplayObject* marker() const { return marker_; }

private:
    MovieClip* box_ = nullptr; // children of the clip
    TextField* text_ = nullptr;
    float margin_ = 0.0f;
    DisplayObject* marker_ = nullptr;
};

// Work the code section waits for: asked each update whether it has finished (then it is deleted).
class PendingSectionWork {
public:
    virtual ~PendingSectionWork() = default;
    virtual bool finished(float dt) = 0;
};

// The player's stored code inside an owner's clip: the enter button (its label says whether a code is
// set), the clear button and the code's text (both only with a code), the two texts that tell either
// case. Presses reach the owner's listener, which hands them to press.
class CodeSection {
public:
    CodeSection() = default;
    virtual ~CodeSection();
    CodeSection(const CodeSection&) = delete;
    CodeSection& operator=(const CodeSection&) = delete;

    // Takes the home context's stored code, makes the two buttons on the owner's clip's named children
    // (heard by `listener`), labels the clear button, finds the code text, titles the section and
    // refreshes. Without a clip nothing is made.
    virtual void build(IButtonListener* listener, ScalableWidget& owner);
    // Shows the case of the stored code (see the header).
    void refresh();
    // The pending work asked whether it is done (deleted when it is).
    virtual void update(float dt);
    virtual int selectedIndex() const { return -1; }
    virtual int itemCount() const { return 0; }
    virtual void onShown() {}
    // The enter button opens the code entry panel (kind 54), the clear button the clear question (the
    // generic dialog in mode 106), both forced over what is open. False for another button.
    virtual bool press(Button& button);
    static const char* staticName() { return "code_section"; }

    void setPending(std::unique_ptr<PendingSectionWork> work) { pending_ = std::move(work); }
    void setStoredCode(const String& code) { code_ = code; }
    const String& storedCode() const { return code_; }
    GameButton* enterButton() const { return enter_; }
    GameButton* clearButton() const { return clear_; }
    TextField* codeText() const { return codeText_; }
    bool hasPending() const { return pending_ != nullptr; }

private:
    IButtonListener* listener_ = nullptr; // not owned
    MovieClip* clip_ = nullptr;           // the owner's
    String code_;
    GameButton* enter_ = nullptr; // owned by the owner's clip
    GameButton* clear_ = nullptr;
    TextField* codeText_ = nullptr;
    std::unique_ptr<PendingSectionWork> pending_;
};

// A page of the paged popup (page id 5) around a content widget it owns: a touch that ends on it
// refreshes the home screen, its update updates the content, its title is a localized text.
class HostedContentPage : public TabPage {
public:
    static constexpr int kPageId = 5;
    static std::unique_ptr<HostedContentPage> create(std::unique_ptr<ScalableWidget> content) {
        return std::make_unique<HostedContentPage>(std::move(content));
    }
    explicit HostedContentPage(std::unique_ptr<ScalableWidget> content);
    ~HostedContentPage() override;

    bool onTouchEnd(const TouchEvent& event) override;
    void update(float dt) override;
    void fillTitle(TextField* title) override { writeTitle(title); }
    static void writeTitle(TextField* title);
    ScalableWidget* content() const { return content_.get(); }

private:
    std::unique_ptr<ScalableWidget> content_;
};

} // namespace ql
