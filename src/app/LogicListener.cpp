/*
 * Unsubscribes an owner from the multicast lists and manages which listener a logic object
 * notifies. The slot points at either a borrowed outside listener or the default it owns, so there
 * is a target from construction on.
 */
#include "app/LogicListener.h"

namespace ql {

// The lists know nothing of each other, so a list added to the class needs its line here too, or a
// departed owner's entries would stay in it.
void LogicListener::removeOwnerEverywhere(const void* owner) {
    list1.removeOwner(owner);
    list2.removeOwner(owner);
    list3.removeOwner(owner);
    list4.removeOwner(owner);
    list5.removeOwner(owner);
    list6.removeOwner(owner);
    list7.removeOwner(owner);
    list8.removeOwner(owner);
    list9.removeOwner(owner);
    list10.removeOwner(owner);
    list11.removeOwner(owner);
    list12.removeOwner(owner);
    list13.removeOwner(owner);
    list14.removeOwner(owner);
    list15.removeOwner(owner);
    list16.removeOwner(owner);
    list17.removeOwner(owner);
    list18.removeOwner(owner);
    list19.removeOwner(owner);
    list20.removeOwner(owner);
    list21.removeOwner(owner);
    list22.removeOwner(owner);
    list23.removeOwner(owner);
    list24.removeOwner(owner);
    list25.removeOwner(owner);
    list26.removeOwner(owner);
    list27.removeOwner(owner);
    list28.removeOwner(owner);
    list29.removeOwner(owner);
    list30.removeOwner(owner);
    list31.removeOwner(owner);
    list32.removeOwner(owner);
}

LogicListenerSlot::LogicListenerSlot() : default_(std::make_unique<LogicListener>()) { current_ = default_.get(); }

// Only the owned default is disposed; an outside listener belongs to someone else. The default's
// memory is freed after this body, when the unique_ptr member is destroyed.
LogicListenerSlot::~LogicListenerSlot() {
    current_ = nullptr;
    outside_ = nullptr;
    if (default_ != nullptr) {
        default_->dispose();
    }
}

void LogicListenerSlot::setListener(LogicListener* listener) {
    outside_ = listener;
    current_ = listener != nullptr ? listener : default_.get();
}

} // namespace ql
