#pragma once

#include "core/String.h"

namespace ql {

// A process-wide hook that may send a load of a named file to another file (a patched or localised copy
// of it). Loaders ask it before they open the name; a replacement is taken only when it differs from the
// name and exists as a file.
class PathRedirectHook {
public:
    virtual ~PathRedirectHook() = default;
    // The name to load in place of `name` (`name` itself when nothing replaces it); `redirected` is set
    // when the hook wants the load treated as a redirected one.
    virtual String redirect(const String& name, bool& redirected) = 0;
};

// Installs the hook (not owned; null removes it). Set at start-up, before loads run on worker threads.
void setPathRedirectHook(PathRedirectHook* hook);
PathRedirectHook* pathRedirectHook();

// The file to open for `name`: the installed hook's replacement when it differs from `name` and exists
// in the virtual file system, else `name`. `redirected` receives the hook's flag (false without a hook).
String redirectedPath(const String& name, bool& redirected);

} // namespace ql
