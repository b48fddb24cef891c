#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/Popup.h"

// A two-button question that runs a callback: the first button closes the popup and then runs the
// callback (so that the callback may open another popup of this kind), the second only closes it. Its
// message is one of four stored texts by kind. Popup kind 165. Main thread only.

namespace ql {

class CallbackPopup final : public Popup {
public:
    static constexpr int kKind = 165;
    static constexpr int kMessageKinds = 4;
    static constexpr const char* kMessageKeys[kMessageKinds] = {"TID_CALLBACK_MESSAGE_CONFIRM",
                                                                "TID_CALLBACK_MESSAGE_SPEND",
                                                                "TID_CALLBACK_MESSAGE_LEAVE",
                                                                "TID_CALLBACK_MESSAGE_RETRY"};

    // messageKind outside 0 to 3 takes the first message; the callback may be empty.
    CallbackPopup(const String& titleKey, int messageKind, std::function<void()> callback);

    // The home bar is lifted under it, it shows only side badge 1, and it keeps no home bar visible.
    bool liftsHomeBar() const override { return true; }
    bool homeShowsSideBadge(int kind) const override { return kind == 1; }
    bool keepsHomeBarVisible() const override { return false; }

    // Button 0: close, then the callback; button 1: close; any other: nothing.
    void onDialogButton(int index);

    const String& title() const { return title_; }
    const String& message() const { return message_; }

private:
    String title_;
    String message_;
    std::function<void()> callback_;
};

// Registers kind 165 (a confirmation without a callback when made by kind); once.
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
