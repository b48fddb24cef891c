#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "ui/DisplayObject.h"

// Small operations screens hand to their buttons and run themselves: a callable that waits to run once,
// closing a panel only on the first ask, a red notice, a held widget and taking an owned child out of the
// tree.

namespace ql {

class MovieClip;
class Panel;
class TextField;

// The holder's own operation (optional) and a callable waiting to run once.
struct PendingCallback {
    std::function<void(int)> own;
    std::function<void()> pending;
};

// Calls the holder's own operation with value; then, when a callable is pending, takes it out (the holder
// is left without one) and calls it. A callable that sets a new pending one keeps it for the next fire.
void firePendingCallback(PendingCallback& holder, int value);

// The first call only (`closed` false): sets `closed`, closes the panel and fires the callback with value.
// True when this call closed it.
bool closeOnce(Panel& panel, bool& closed, PendingCallback& callback, int value = 0);

// The notice colour of showRedNotice (opaque red, ARGB).
inline constexpr uint32_t kRedNoticeColour = 0xFFFF2222u;
// Shows the localized text of key as a floating text in kRedNoticeColour, at once; false without a popup
// manager.
bool showRedNotice(const char* key);

// A display object a screen shows and the widget that runs with it each frame (often the same object);
// neither is owned. A null part is skipped.
template <typename Widget>
class WidgetHolder {
public:
    WidgetHolder() = default;
    WidgetHolder(DisplayObject* shown, Widget* widget) : shown_(shown), widget_(widget) {}
    void setVisible(bool on) {
        if (shown_ != nullptr) {
            shown_->setVisible(on);
        }
    }
    void update(float dt) {
        if (widget_ != nullptr) {
            widget_->update(dt);
        }
    }

private:
    DisplayObject* shown_ = nullptr;
    Widget* widget_ = nullptr;
};

// Takes the member out of its parent and deletes it; the member is null afterwards (also when it was).
template <typename T>
void removeOwnedChild(std::unique_ptr<T>& member) {
    if (member != nullptr) {
        member->removeFromParent();
        member.reset();
    }
}

// One content at a time, made by index: a tab page, a step of a walk-through. Switching finishes the
// content shown first: it is told to finish and the owner's frame update runs in steps of 0.1 s until the
// content reports that it is done (at most kMaxFinishSteps steps; a content that never ends is dropped
// with a debug line rather than hanging the frame).
class SwitchedContent {
public:
    virtual ~SwitchedContent() = default;
    virtual void finish() = 0;
    virtual bool isDone() const = 0;
};

class ContentSwitcher {
public:
    static constexpr float kFinishStep = 0.1f;
    static constexpr int kMaxFinishSteps = 600; // 60 s of frames

    ContentSwitcher(std::function<std::unique_ptr<SwitchedContent>(int)> create,
                    std::function<void(float)> ownerUpdate)
        : create_(std::move(create)), ownerUpdate_(std::move(ownerUpdate)) {}

    // The index shown again only logs (and stops) unless force; else the current content is finished and
    // the content of index made and stored. True when a content was made.
    bool select(int index, bool force = false);
    // Finishes the current content (see above); nothing without one.
    void finishCurrent();
    // Drops the current content once it is done (the owner calls it from its frame update).
    void dropIfDone();
    int currentIndex() const { return index_; }
    SwitchedContent* current() const { return current_.get(); }

private:
    std::function<std::unique_ptr<SwitchedContent>(int)> create_;
    std::function<void(float)> ownerUpdate_;
    std::unique_ptr<SwitchedContent> current_;
    int index_ = -1;
};

// Two clips that go into their selected state (a pair of tab faces, a toggle and its light): a call with
// `settled` set stops both at kStateSettledLabel and sets `stopped`; otherwise both play from
// kStateStartLabel to kStateSettledLabel. Null clips are skipped.
inline constexpr char kStateStartLabel[] = "unselected";
inline constexpr char kStateSettledLabel[] = "selected";
void playStateFrames(MovieClip* first, MovieClip* second, bool settled, bool& stopped);

// Two tab buttons: refreshes the panel, then the first tab's clip stops at "selected" and the second's at
// "unselected" when firstSelected, the reverse otherwise.
inline constexpr char kTabSelectedLabel[] = "selected";
inline constexpr char kTabUnselectedLabel[] = "unselected";
void showTwoTabSelection(Panel& panel, MovieClip* firstTab, MovieClip* secondTab, bool firstSelected);

// The buffers of a list a screen fills (its ids, values and flags); `filled` says they hold a list.
struct ListBuffers {
    std::unique_ptr<int32_t[]> ids;
    std::unique_ptr<int32_t[]> values;
    std::unique_ptr<uint8_t[]> flags;
    bool filled = false;

    // Frees the three arrays and clears `filled`.
    void clear();
};

// A list's state: its buffers, the count and the state word (kListStateReset after a reset).
inline constexpr uint32_t kListStateReset = 0xD01502F9u;
struct ListState {
    ListBuffers buffers;
    int count = 0;
    uint32_t stateWord = kListStateReset;
};
void resetListState(ListState& state);

// The header clip's child of that name, made visible; the header's text field of that name. Null without a
// header or such a child.
DisplayObject* findHeaderChild(const Panel& panel, const char* name);
TextField* findHeaderTextField(const Panel& panel, const char* name);

// A callable that calls one operation of the owner's screen with the owner, by reference or by address as
// the operation takes it (both outlive the callable).
template <typename Screen, typename Arg, typename Owner>
std::function<void()> makeOwnerHook(Screen& screen, void (Screen::*operation)(Arg), Owner& owner) {
    return [&screen, operation, &owner] {
        if constexpr (std::is_pointer_v<Arg>) {
            (screen.*operation)(&owner);
        } else {
            (screen.*operation)(owner);
        }
    };
}

} // namespace ql
