#include "files/PathRedirectHook.h"

#include <atomic>

#include "files/VirtualFileSystem.h"

namespace ql {

namespace {

std::atomic<PathRedirectHook*> installedPathRedirectHook{nullptr};

} // namespace

void setPathRedirectHook(PathRedirectHook* hook) {
    installedPathRedirectHook.store(hook, std::memory_order_release);
}

PathRedirectHook* pathRedirectHook() {
    return installedPathRedirectHook.load(std::memory_order_acquire);
}

String redirectedPath(const String& name, bool& redirected) {
    redirected = false;
    PathRedirectHook* hook = pathRedirectHook();
    if (hook == nullptr) {
        return name;
    }
    String replacement = hook->redirect(name, redirected);
    if (replacement.isEmpty() || replacement == name || !VirtualFileSystem::instance()->exists(replacement.c_str())) {
        return name;
    }
    return replacement;
}

} // namespace ql
