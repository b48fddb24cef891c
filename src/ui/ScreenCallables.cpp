/*
 * Carries out small screen operations: running callables once, closing a panel, showing a notice,
 * swapping contents, and setting clips, tabs and header parts. The state that stops a close or a
 * pending callable from running twice changes before the outside call is made. A content switch is
 * synchronous: the old content is told to finish and the owner's update is stepped until it is
 * done or the steps run out, and only then is the next one created.
 */
#include "ui/ScreenCallables.h"

#include <utility>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "core/String.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"

namespace ql {

void firePendingCallback(PendingCallback& holder, int value) {
    if (holder.own) {
        holder.own(value);
    }
    if (holder.pending) {
        std::function<void()> once = std::move(holder.pending);
        // A moved-from std::function has an unspecified state, so it is emptied explicitly before
        // the call. The holder's own operation ran earlier, so a callable it set is already the
        // one run here.
        holder.pending = nullptr;
        once();
    }
}

bool closeOnce(Panel& panel, bool& closed, PendingCallback& callback, int value) {
    if (closed) {
        return false;
    }
    // Set before the close, so a second ask from inside the close or the callback returns false.
    closed = true;
    panel.close();
    firePendingCallback(callback, value);
    return true;
}

bool showRedNotice(const char* key) {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return false;
    }
    const String name(key);
    const String text = *localize(name);
    popups->showFloatingText(text, kRedNoticeColour, 0.0f);
    return true;
}

bool ContentSwitcher::select(int index, bool force) {
    if (index == index_ && !force) {
        debugLog(String::format("content switcher: content %d is already shown", index));
        return false;
    }
    finishCurrent();
    current_ = create_ ? create_(index) : nullptr;
    // Stored even when nothing was created, so asking for the same index again needs force to
    // retry.
    index_ = index;
    return current_ != nullptr;
}

void ContentSwitcher::finishCurrent() {
    if (current_ == nullptr) {
        return;
    }
    current_->finish();
    for (int step = 0; step < kMaxFinishSteps && !current_->isDone(); ++step) {
        if (ownerUpdate_) {
            ownerUpdate_(kFinishStep);
        }
    }
    if (!current_->isDone()) {
        // index_ still names the old content here, because select assigns the new index only after
        // this returns.
        debugLog(String::format("content switcher: content %d did not finish; dropped", index_));
    }
    current_.reset();
}

void ContentSwitcher::dropIfDone() {
    if (current_ != nullptr && current_->isDone()) {
        current_.reset();
    }
}

void playStateFrames(MovieClip* first, MovieClip* second, bool settled, bool& stopped) {
    for (MovieClip* clip : {first, second}) {
        if (clip == nullptr) {
            continue;
        }
        if (settled) {
            clip->gotoAndStopAtLabel(kStateSettledLabel);
        } else {
            clip->playLabelRange(kStateStartLabel, kStateSettledLabel, false);
        }
    }
    // Only ever set here: a call with settled false leaves the caller's flag as it was.
    if (settled) {
        stopped = true;
    }
}

void showTwoTabSelection(Panel& panel, MovieClip* firstTab, MovieClip* secondTab, bool firstSelected) {
    panel.refresh();
    if (firstTab != nullptr) {
        firstTab->gotoAndStopAtLabel(firstSelected ? kTabSelectedLabel : kTabUnselectedLabel);
    }
    if (secondTab != nullptr) {
        secondTab->gotoAndStopAtLabel(firstSelected ? kTabUnselectedLabel : kTabSelectedLabel);
    }
}

void ListBuffers::clear() {
    ids.reset();
    values.reset();
    flags.reset();
    filled = false;
}

void resetListState(ListState& state) {
    state.buffers.clear();
    state.count = 0;
    state.stateWord = kListStateReset;
}

DisplayObject* findHeaderChild(const Panel& panel, const char* name) {
    MovieClip* header = panel.header();
    DisplayObject* child = header != nullptr && name != nullptr ? header->getChildByName(name) : nullptr;
    if (child != nullptr) {
        child->setVisible(true);
    }
    return child;
}

TextField* findHeaderTextField(const Panel& panel, const char* name) {
    MovieClip* header = panel.header();
    return header != nullptr && name != nullptr ? header->findTextField(name) : nullptr;
}

} // namespace ql
