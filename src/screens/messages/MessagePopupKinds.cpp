#include "screens/messages/MessagePopupKinds.h"

#include <memory>

#include "core/String.h"
#include "screens/messages/EntryListPopup.h"
#include "screens/messages/GroupEventPopup.h"
#include "ui/Popup.h"

namespace ql {

namespace {

template <class T, class Make>
void addMessageKind(int kind, const char* name, Make make) {
    PopupKindRegistry::instance().registerKind<T>(kind, String(name),
                                                  [make](int) -> std::unique_ptr<Popup> { return make(); });
}

} // namespace

void registerMessagePopupKinds() {
    addMessageKind<GroupEventPopup>(group_event_popup::kKind, "group_event", [] { return std::make_unique<GroupEventPopup>(); });
    addMessageKind<EntryListPopup>(entry_list_popup::kKind, "entry_list_requests", [] { return std::make_unique<EntryListPopup>(); });
}

} // namespace ql
