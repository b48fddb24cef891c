#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/Popup.h"

// The top-up question: the player lacks part of a price, and the popup names the premium amount that
// covers the shortfall (worked out by the caller) with one of four explanations; confirming closes the
// popup and then runs the caller's action (so that the action may open another popup of this kind),
// cancelling only closes it. Popup kind 165. Main thread only.
//
// Its clip (a built-in file, top_up_confirm): the title and message fields, the cancel button and the
// confirm button, which carries a price tag's main amount child (icon and text) showing the amount.

namespace ql {

class TextField;

namespace top_up_confirm {
inline constexpr const char kClipFile[] = "builtin/top_up_confirm.qc";
inline constexpr const char kExport[] = "top_up_confirm";
inline constexpr const char kTitle[] = "title";
inline constexpr const char kMessage[] = "message";
inline constexpr const char kCancelButton[] = "cancel_btn";
inline constexpr const char kConfirmButton[] = "confirm_btn";
inline constexpr const char kLabel[] = "label"; // in the cancel button
inline constexpr int kConfirmId = 0;
inline constexpr int kCancelId = 1;
// The explanations by text type: an item (other than gear), a gear item (parameter 4), no item, and a
// character upgrade.
inline constexpr int kTextTypes = 4;
inline constexpr const char* kMessageKeys[kTextTypes] = {"TID_TOP_UP_ITEM", "TID_TOP_UP_GEAR", "TID_TOP_UP_PLAIN",
                                                         "TID_TOP_UP_UPGRADE"};
inline constexpr const char* kMessageFallbacks[kTextTypes] = {
    "You need more gems for this item. Top up?", "You need more gems for this gear. Top up?",
    "You need more gems. Top up?", "You need more gems for this upgrade. Top up?"};
inline constexpr const char kTitleKey[] = "TID_TOP_UP_TITLE";
inline constexpr const char kTitleFallback[] = "Not enough gems";
inline constexpr const char kCancelKey[] = "TID_TOP_UP_CANCEL";
inline constexpr const char kCancelFallback[] = "Cancel";
} // namespace top_up_confirm

class CallbackPopup final : public Popup {
public:
    QL_POPUP_CLASS(CallbackPopup, Popup, "top_up_confirm")
    static constexpr int kKind = 165;

    // The popup built on its clip and centred on the usable screen: the title, the message of the text
    // type (a type outside 0 to 3 leaves the clip's text), the cancel button (id 1) and the amount button
    // (id 0) showing the amount (0 too). The callback may be empty: a confirm then only closes.
    static std::unique_ptr<CallbackPopup> create(int amount, int textType, std::function<void()> callback);
    ~CallbackPopup() override;

    // Under it the home shows its counters (badge 1 only) and no side menu; the home bar is lifted and not
    // kept visible.
    bool homeShowsBadges() const override { return true; }
    bool homeShowsSideBadge(int kind) const override { return kind == 1; }
    bool homeShowsMenu() const override { return false; }
    bool liftsHomeBar() const override { return true; }
    bool keepsHomeBarVisible() const override { return false; }

    // Id 0: close, then the callback; id 1: close; any other: nothing.
    void onActionButton(Button* button, int id) override;
    void onDialogButton(int index) { onActionButton(nullptr, index); }

    // The confirm button (id 0) on the named child: its price-tag children hidden, then the amount shown in
    // its main amount child.
    Button* addAmountButton(const char* name, int amount);

    TextField* titleField() const;
    TextField* messageField() const;
    Button* confirmButton() const { return confirm_; }
    Button* cancelButton() const { return cancel_; }

private:
    CallbackPopup();

    std::function<void()> callback_;
    Button* confirm_ = nullptr;
    Button* cancel_ = nullptr;
};

// Makes the top-up question and shows it (not centred by the manager, not forced, with its backing);
// the popup, or null when the manager is missing or refused it.
CallbackPopup* showTopUpConfirm(int amount, int textType, std::function<void()> callback);

// Registers kind 165 (a question for the amount 0 without a callback when made by kind); once.
void registerCallbackPopupKind();

// Per-frame actions of a screen: each answers whether it is finished and whether it handles a value.
class FrameAction {
public:
    virtual ~FrameAction() = default;
    virtual bool update(float dt) = 0;
    virtual bool handles(int value) = 0;
};

// A group of per-frame actions: a finished action is removed (the later ones move down) and deleted; the
// group is finished when no action is left.
class ActionGroup {
public:
    virtual ~ActionGroup();
    void add(std::unique_ptr<FrameAction> action);
    // True when the group is empty after the walk.
    virtual bool update(float dt);
    // Whether any action handles the value (every action is asked).
    virtual bool handles(int value);
    size_t size() const { return actions_.size(); }

private:
    std::vector<std::unique_ptr<FrameAction>> actions_;
};

// A one-shot task: run calls the callback when the task is armed, then the task is gone.
class CallbackTask {
public:
    explicit CallbackTask(std::function<void()> callback, bool armed = true)
        : armed_(armed), callback_(std::move(callback)) {}
    // Runs and deletes the task (which must have been made with new).
    static void run(CallbackTask* task);

private:
    bool armed_;
    std::function<void()> callback_;
};

} // namespace ql
