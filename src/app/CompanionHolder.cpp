/*
 * Keeps one process-wide holder and one event hook as function-local statics, built on first use;
 * an event that finds no hook is dropped.
 */
#include "app/CompanionHolder.h"

namespace ql {

CompanionHolder& CompanionHolder::instance() {
    static CompanionHolder holder;
    return holder;
}

namespace {
NamedEventHook& namedEventHook() {
    static NamedEventHook hook;
    return hook;
}
} // namespace

void setNamedEventHook(NamedEventHook hook) { namedEventHook() = std::move(hook); }

void onNamedEvent(const String& name, int32_t flag) {
    if (namedEventHook()) {
        namedEventHook()(name, flag);
    }
}

} // namespace ql
