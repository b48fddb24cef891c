#pragma once

#include <functional>

#include "core/String.h"
#include "ui/Popup.h"

// The count popup: a title, a body naming two numbers of its record ("12 of 30") and one button. Pressing
// the button (id 1) closes the popup and, unless the record says the count is only shown, queues the home
// command that takes the record's target value (log value 15); a button of another id does nothing.

namespace ql {

struct CountRecord {
    int targetValue = 0;
    bool showOnly = false; // picks the button's "OK" label and queues no command
    int first = 0;
    int second = 0;
};

namespace count_popup {
inline constexpr int kKind = 55;
inline constexpr const char kExport[] = "count_popup";
inline constexpr int kButtonId = 1;
inline constexpr int kCommandLogValue = 15;
inline constexpr const char kTitleKey[] = "popup.count.title";
inline constexpr const char kBodyKey[] = "popup.count.body";
inline constexpr const char kTakeLabelKey[] = "popup.count.take";
inline constexpr const char kOkLabelKey[] = "popup.count.ok";
// The body when its key has no text: the two tokens stand for the record's numbers.
inline constexpr const char kDefaultBody[] = "%1 of %2";
inline constexpr const char kNumberFormat[] = "%d";
inline constexpr const char kHiddenPart[] = "count_mark";
} // namespace count_popup

class CountPopup : public Popup {
public:
    // queue(target value, log value) hands the command on (null: nothing is queued).
    CountPopup(const CountRecord& record, std::function<void(int, int)> queue);
    ~CountPopup() override;

    void onActionButton(Button* button, int id) override;
    // The screen below is not shaded (and an outside tap leaves the popup open).
    bool closesOnOutsideTap() const override { return false; }

    // The body text of a template: "%1" and "%2" become the two numbers.
    static String bodyText(const String& pattern, int first, int second);
    TextField* bodyField() const;
    Button* button() const { return button_; }
    int queuedCount() const { return queued_; }

private:
    CountRecord record_;
    std::function<void(int, int)> queue_;
    Button* button_ = nullptr;
    int queued_ = 0;
};

// The command popup: a question whose close button, unless the popup is only shown, queues the home
// command that takes its target value (log value 12). The screen below is not shaded.
namespace command_popup {
inline constexpr int kCommandLogValue = 12;
inline constexpr int kConfirmLogValue = 14; // the confirm-command popup, any of its buttons
inline constexpr int kCloseLogValue = 18;   // the close-command popup, however it closes

// What the running home gives the command popups made without their own: the queue of its mode
// (target value, log value) and the refresh of its screen. Installed by the home as it is entered,
// emptied as it leaves.
struct HomeHooks {
    std::function<void(int, int)> queue;
    std::function<void()> refreshHome;
};
void setInstalledHomeHooks(HomeHooks hooks);
const HomeHooks& installedHomeHooks();
} // namespace command_popup

class CommandPopup : public Popup {
public:
    QL_POPUP_CLASS(CommandPopup, Popup, "command")
    // queue(target value, log value) hands the command on (null: nothing is queued).
    CommandPopup(const String& title, const String& message, int targetValue, bool showOnly,
                 std::function<void(int, int)> queue);
    ~CommandPopup() override;

    void onCloseButton(Button& button) override;
    bool closesOnOutsideTap() const override { return false; }
    int queuedCount() const { return queued_; }
    // An opener of a popup made by its kind names the target: the popup then sends its command.
    void setTarget(int targetValue);

protected:
    // The same popup whose command carries `logValue`; `buttons` keeps its ok and cancel buttons shown.
    CommandPopup(const String& title, const String& message, int targetValue, bool showOnly,
                 std::function<void(int, int)> queue, int logValue, bool buttons);
    // Queues the command once while the popup is open (not when only shown).
    void queueCommand();

private:
    int targetValue_ = 0;
    bool showOnly_ = false;
    std::function<void(int, int)> queue_;
    int logValue_ = command_popup::kCommandLogValue;
    int queued_ = 0;
};

// The confirm-command popup: its ok (id 1) and cancel (id 2) buttons both close it and, unless it is only
// shown, queue its target's command (log value 14); then the home is asked to refresh.
class ConfirmCommandPopup : public CommandPopup {
public:
    ConfirmCommandPopup(const String& title, const String& message, int targetValue, bool showOnly,
                        std::function<void(int, int)> queue, std::function<void()> refreshHome);
    ~ConfirmCommandPopup() override;
    void onActionButton(Button* button, int id) override;
    void onCloseButton(Button&) override {}
    Button* okButton() const { return ok_; }

private:
    std::function<void()> refreshHome_;
    Button* ok_ = nullptr;
};

// The close-command popup: however it closes (its close button, the back key, an outside request), unless
// it is only shown, it queues its target's command (log value 18) once.
class CloseCommandPopup : public CommandPopup {
public:
    QL_POPUP_CLASS(CloseCommandPopup, CommandPopup, "close_command")
    CloseCommandPopup(const String& title, const String& message, int targetValue, bool showOnly,
                      std::function<void(int, int)> queue);
    ~CloseCommandPopup() override;
    void onCloseButton(Button&) override {}
    void close() override;
};

} // namespace ql
