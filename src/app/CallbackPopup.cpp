#include "app/CallbackPopup.h"

#include "core/LocalizedText.h"

namespace ql {

namespace {

constexpr const char* kCallbackPopupDefaultTitle = "TID_CALLBACK_TITLE";

} // namespace

CallbackPopup::CallbackPopup(const String& titleKey, int messageKind, std::function<void()> callback)
    : Popup(kKind), callback_(std::move(callback)) {
    title_ = *localize(titleKey);
    const int kind = messageKind >= 0 && messageKind < kMessageKinds ? messageKind : 0;
    message_ = localized(String(kMessageKeys[kind]));
}

void CallbackPopup::onDialogButton(int index) {
    if (index == 0) {
        // Closed first: the callback may open the next popup of this kind.
        std::function<void()> callback = callback_;
        close();
        if (callback) {
            callback();
        }
    } else if (index == 1) {
        close();
    }
}

void registerCallbackPopupKind() {
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    if (!registry.isRegistered(CallbackPopup::kKind)) {
        registry.registerKind<CallbackPopup>(CallbackPopup::kKind, String("callback_question"), [](int) -> std::unique_ptr<Popup> {
            return std::make_unique<CallbackPopup>(String(kCallbackPopupDefaultTitle), 0, nullptr);
        });
    }
}

ActionGroup::~ActionGroup() {
    while (!actions_.empty()) {
        actions_.pop_back(); // the last first
    }
}

void ActionGroup::add(std::unique_ptr<FrameAction> action) {
    if (action) {
        actions_.push_back(std::move(action));
    }
}

bool ActionGroup::update(float dt) {
    for (size_t i = 0; i < actions_.size();) {
        if (actions_[i]->update(dt)) {
            actions_.erase(actions_.begin() + static_cast<std::ptrdiff_t>(i)); // the next one takes its place
        } else {
            ++i;
        }
    }
    return actions_.empty();
}

bool ActionGroup::handles(int value) {
    bool any = false;
    for (const std::unique_ptr<FrameAction>& action : actions_) {
        any = action->handles(value) || any; // every action is asked
    }
    return any;
}

void CallbackTask::run(CallbackTask* task) {
    if (task == nullptr) {
        return;
    }
    if (task->armed_ && task->callback_) {
        task->callback_();
    }
    delete task;
}

} // namespace ql
