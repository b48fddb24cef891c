#include "app/ListPopup.h"

namespace ql {

std::unique_ptr<Popup> makeListPopup(int type, const String& title) { return std::make_unique<ListPopup>(type, title); }

void registerListPopupKind() {
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    if (!registry.isRegistered(ListPopup::kKind)) {
        registry.registerKind(ListPopup::kKind, String("list"), [](int) { return makeListPopup(0, String()); });
    }
}

} // namespace ql
