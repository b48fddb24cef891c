#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/ClipWidget.h"
#include "ui/Popup.h"

// Panels stacked and closed like popups that screens build on: a panel hosting a stack of pages (the
// type-the-word confirmation, screens/TextEntryPanels.h, loads its clip from here). Their parts come from one built-in clip file
// (registerPanelScreenParts); their texts are localisation keys.

namespace ql {

class GameButton;
class LimitedInputField;
class TextField;

namespace panel_screens {
inline constexpr const char kClipFile[] = "builtin/panel_screens.qc";
inline constexpr const char kPageStackExport[] = "page_stack_panel";
inline constexpr const char kStackPageExport[] = "stack_page";
inline constexpr const char kConfirmWordExport[] = "confirm_word_panel";
// The page stack's parts.
inline constexpr const char kTitleField[] = "title";
inline constexpr const char kTitleIcon[] = "title_icon"; // hidden: the pages name themselves
inline constexpr const char kCloseName[] = "close_btn";
inline constexpr const char kBackName[] = "page_back_btn";
inline constexpr const char kPageText[] = "page_text"; // the text field of the plain stack page
inline constexpr const char kStackTitleKey[] = "TID_PAGE_STACK_TITLE";
// The type-the-word confirmation's parts and texts. The message's placeholders are replaced in this
// order: the word, the subject's text, the detail.
inline constexpr const char kMessageField[] = "message";
inline constexpr const char kWordField[] = "word";
inline constexpr const char kConfirmName[] = "confirm_btn";
inline constexpr const char kCancelName[] = "cancel_btn";
inline constexpr const char kKeepName[] = "keep_btn";
inline constexpr const char kWordKey[] = "TID_CONFIRM_WORD";
inline constexpr const char kMessageKey[] = "TID_CONFIRM_WORD_MESSAGE";
inline constexpr const char kCancelKey[] = "TID_CONFIRM_WORD_CANCEL";
inline constexpr const char kKeepKey[] = "TID_CONFIRM_WORD_KEEP";
inline constexpr const char kWordPlaceholder[] = "<WORD>";
inline constexpr const char kSubjectPlaceholder[] = "<SUBJECT>";
inline constexpr const char kDetailPlaceholder[] = "<DETAIL>";
// The time left under the word field, and the button over the word field that opens the keyboard.
inline constexpr const char kTimeLeftField[] = "time_left";
inline constexpr const char kEditName[] = "edit_btn";
inline constexpr const char kTimeLeftKey[] = "TID_CONFIRM_WORD_TIME_LEFT";
inline constexpr const char kTimePlaceholder[] = "<TIME>";
} // namespace panel_screens

// Registers the built-in clip file of these panels (again: the same file).
void registerPanelScreenParts();
// The panel's clip from the export of the built-in file, centred on the usable screen.
void loadPanelScreenPart(Popup& panel, const char* exportName);
// Sets a text field's text (with the first font when the field has none); null: nothing.
void showPanelScreenText(TextField* field, const String& text);

// A page of a page stack panel: a widget the panel sets up when it becomes the top page, with the title
// key the panel shows, whether the panel's back button shows over it, a hook run when the panel's close
// button closes the panel, and the per-frame update (ScalableWidget::update) the panel runs on its top page.
class StackPage : public ScalableWidget {
public:
    StackPage() = default;
    // A page on the export of a built-in or loaded clip file.
    StackPage(const String& clipFile, const String& exportName);
    virtual void setUpPage() {}
    virtual bool showsBackButton() const { return true; }
    virtual String pageTitleKey() const { return String(); }
    virtual void onPanelClosing() {}
};

// A plain page of the built-in file: its title key and one text.
class TextStackPage : public StackPage {
public:
    TextStackPage(const String& titleKey, const String& text);
    String pageTitleKey() const override { return titleKey_; }
    const String& text() const { return text_; }

private:
    String titleKey_;
    String text_;
};

// The page stack panel (kind 15): the last page pushed is shown in the page container; its back button
// goes back one page (with one page left it closes the panel when closeOnLastBack, else does nothing); the
// close button first tells the top page, then closes. The title shows the top page's title key.
class PageStackPanel : public Popup {
public:
    static constexpr int kKind = 15;

    PageStackPanel(bool closeOnLastBack, bool closeButtonShown, int kind = kKind);
    ~PageStackPanel() override;

    // Takes the page and shows it on top (null: nothing).
    void pushPage(std::unique_ptr<StackPage> page);
    // Two or more pages: the top page is deleted and the one below it shown; one page: closes the panel
    // when closeOnLastBack. True when a page was dropped or the panel closed.
    bool goBack();
    StackPage* topPage() const { return pages_.empty() ? nullptr : pages_.back().get(); }
    int pageCount() const { return static_cast<int>(pages_.size()); }

    bool reservedFlag() const override { return false; }
    // Back is possible exactly while the back button shows.
    bool canGoBack() const override;
    // The device's back key: goes back while the page container shows.
    void onBackButton(Button& button) override;
    void onButtonPressed(Button& button) override;
    void update(float dt) override;

    GameButton* stackCloseButton() const { return close_; }
    GameButton* stackBackButton() const { return back_; }
    Sprite* pageContainer() const { return container_.get(); }
    TextField* titleField() const { return title_; }
    bool closesOnLastBack() const { return closeOnLastBack_; }

protected:
    // The top page was dropped by goBack (before the next one shows).
    virtual void onPageDropped() {}

private:
    void showTopPage();

    TextField* title_ = nullptr;
    float titleY_ = 0.0f;
    std::unique_ptr<Sprite> container_;
    GameButton* close_ = nullptr;
    GameButton* back_ = nullptr;
    bool closeOnLastBack_ = false;
    std::vector<std::unique_ptr<StackPage>> pages_;
};

} // namespace ql
