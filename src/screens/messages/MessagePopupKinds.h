#pragma once

// The message-driven popups of this folder (the group event popup, the entry list popup, the confirmation
// popups) in the popup kind registry; registerScreensLibraryKinds runs it. Main thread only.

namespace ql {

void registerMessagePopupKinds();

} // namespace ql
