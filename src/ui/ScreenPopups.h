#pragma once

#include <functional>
#include <memory>

#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/Popup.h"

// Popups of the screens that need only the display tree and the text tables: the message popup, the
// direct-navigation panel and the information popup in four sections. Main thread.

namespace ql {

class GameButton;
class TextField;

// A message with one button: a title and a message on the shared question parts, the button with id 1
// (labelled from a key) and the question's cancel, info, close and back instances hidden. The button with
// id 1 closes it; any other id does nothing; the back button acts as the action with no button and id 0,
// which leaves it open. Kind 124; the same popup with kind 90 is the confirmation of an entry.
class MessagePopup : public Popup {
public:
    static constexpr int kKind = 124;
    static constexpr int kConfirmationKind = 90;
    static constexpr int kButtonId = 1;
    static constexpr const char kDefaultButtonKey[] = "TID_MESSAGE_POPUP_OK";

    MessagePopup(const String& title, const String& message, const String& buttonKey = String(kDefaultButtonKey),
                 int kind = kKind);
    void onBackButton(Button& button) override;
    void onActionButton(Button* button, int id) override;
    // Showing the popup (the popup manager shows what it stacks) keeps its unused parts hidden.
    void setVisible(bool visible) override;
    Button* button() const { return button_; }

private:
    std::vector<DisplayObject*> hidden_;
    Button* button_ = nullptr;
};

// The confirmation of kind 90: a message popup whose button (id 1) first runs the home screen's action and
// opens the follow-up popup the hooks make (through the popup manager); any answer, back's 0 too, then
// closes it. Popups made without hooks (the kind registry's) take the ones the client installed.
class FollowUpPopup : public MessagePopup {
public:
    QL_POPUP_CLASS(FollowUpPopup, MessagePopup, "follow_up")
    static constexpr int kKind = MessagePopup::kConfirmationKind;
    struct Hooks {
        std::function<void()> homeAction;
        std::function<std::unique_ptr<Popup>()> followUp;
    };
    // The hooks of popups made without their own (none by default).
    static void setInstalledHooks(Hooks hooks);

    FollowUpPopup(const String& title, const String& message);
    FollowUpPopup(const String& title, const String& message, Hooks hooks);
    void onActionButton(Button* button, int id) override;

private:
    Hooks hooks_;
};

// A full-screen panel whose header's home button goes home and whose back button closes it; every other
// button behaves as on any popup. It opens without the pop and leaves the home bar down. Kind 78.
class DirectNavPopup : public Popup {
public:
    static constexpr int kKind = 78;
    explicit DirectNavPopup(const String& titleKey);
    void onButtonPressed(Button& button) override;
    void onBackButton(Button&) override { close(); }
    bool animatesOpen() const override { return false; }
    bool liftsHomeBar() const override { return false; }
};

// The information popup: four numbered sections, each a title and a text (keys built from the section's
// number), up to ten numbered rows (keys from the section and row numbers; the rows end at the first key
// without a text; each shrunk to fit its box) and a note (a template with the given value in place of
// kValueToken); a section the clip lacks is written to the debug log by name and skipped. Below them the
// previous, next and ok buttons (required), the "more" button (adopted, with a localised label) and four
// numbered entries. Previous and next show one section at a time (cycling), "more" shows all of them
// again, ok closes. Back closes it; it keeps the home bar up and hides the home's elements; a touch that
// begins on it refreshes the top popup before the panel handles it. Kind 111 (the kind of the server's
// notices, which are text popups of their own).
class TopBarPopup : public Popup {
public:
    static constexpr int kKind = 111;
    static constexpr int kSectionCount = 4;
    static constexpr int kMaxRows = 10;
    static constexpr int kEntryCount = 4;
    static constexpr const char kSectionFormat[] = "section_%d";
    static constexpr const char kValueToken[] = "<VALUE>";

    // `value` is the game value the notes show; `exportName` an export of the screen popups' file.
    explicit TopBarPopup(int32_t value, const char* exportName = nullptr);
    ~TopBarPopup() override;

    void onButtonPressed(Button& button) override;
    void onBackButton(Button&) override { close(); }
    bool keepsHomeBarVisible() const override { return homeContent_; }
    bool keepsHomeElementsVisible() const override { return !homeContent_; }
    // Opened away from the home (the map editor): the home bar stays down and the home's elements are
    // left alone.
    void skipHomeContent() { homeContent_ = false; }
    bool showsHomeContent() const { return homeContent_; }
    bool onTouchBegin(const TouchEvent& event) override;
    // Showing the popup keeps the section shown alone and the rows past the last text hidden.
    void setVisible(bool visible) override;

    // The sections found (1 to 4 in order; 0 for a missing one) and the rows each shows.
    int sectionsFound() const { return sectionsFound_; }
    int rowsShown(int section) const;
    // The section shown alone (0: all of them).
    int currentSection() const { return current_; }
    const String& noteText() const { return note_; }
    int32_t value() const { return value_; }
    GameButton* moreButton() const { return more_; }
    GameButton* previousButton() const { return previous_; }
    GameButton* nextButton() const { return next_; }
    GameButton* okButton() const { return ok_; }

private:
    void showSection(int section);

    MovieClip* sections_[kSectionCount] = {};
    std::vector<DisplayObject*> emptyRows_;
    int rows_[kSectionCount] = {};
    int sectionsFound_ = 0;
    int current_ = 0;
    String note_;
    int32_t value_ = 0;
    bool homeContent_ = true;
    GameButton* previous_ = nullptr;
    GameButton* next_ = nullptr;
    GameButton* ok_ = nullptr;
    GameButton* more_ = nullptr;
};

// The localised text of a key; `fallback` when the text tables have none (an empty fallback: empty).
String screenPopupText(const String& key, const char* fallback = "");
// The popup's "title" field (its own clip's, else its content's) shows the localised text of the key (the
// fallback without one); false when the popup has no such field.
bool setScreenPopupTitle(const Popup& popup, const String& key, const char* fallback);

} // namespace ql
