/*
 * Fills the popup kind registry with one factory for each popup of this folder, so that the code
 * opening one needs only its kind or its name. A template adapts a maker without arguments to the
 * registry's factory form, and the public function calls it once per popup class.
 */
#include "screens/messages/MessagePopupKinds.h"

#include <memory>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"
#include "screens/messages/ConfirmationPopups.h"
#include "screens/messages/EntryActionPopup.h"
#include "screens/messages/EntryListPopup.h"
#include "screens/messages/GroupEventPopup.h"
#include "ui/Popup.h"

namespace ql {

namespace {

// The maker is captured by copy, since the registry keeps the factory after this call has
// returned. The int handed to the factory is ignored, so a popup made here starts the same
// whatever that value is.
template <class T, class Make>
void addMessageKind(int kind, const char* name, Make make) {
    PopupKindRegistry::instance().registerKind<T>(kind, String(name),
                                                  [make](int) -> std::unique_ptr<Popup> { return make(); });
}

} // namespace

void registerMessagePopupKinds() {
    addMessageKind<GroupEventPopup>(group_event_popup::kKind, "group_event", [] { return std::make_unique<GroupEventPopup>(); });
    // The entry browser's panel 8016 makes it by kind and gives it the player (takePlayer).
    addMessageKind<PlayerActionPanel>(player_action_panel::kKind, "player_action_panel",
                                      [] { return std::make_unique<PlayerActionPanel>(LongId(), String()); });
    // Of a kind shared with the event info popup: made by name.
    addMessageKind<RecordListPopup>(record_list_popup::kKind, "record_list",
                                    [] { return std::make_unique<RecordListPopup>(std::vector<ListedRecord>{}); });
    // These two are default-constructed, like the group event popup, and need no placeholder
    // arguments.
    addMessageKind<EntryActionPopup>(entry_action_popup::kKind, "entry_action", [] { return std::make_unique<EntryActionPopup>(); });
    addMessageKind<EntryListPopup>(entry_list_popup::kKind, "entry_list_requests", [] { return std::make_unique<EntryListPopup>(); });
}

} // namespace ql
