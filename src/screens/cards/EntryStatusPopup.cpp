/*
 * Resolves a role number to a localized name and fills the popup's clip with it once, during
 * construction. The factory hands the entry's value to the constructor, which asks roleNameKey for
 * a text key using the running home's model, or null when no home runs. Button presses come back
 * later through onActionButton.
 */
#include "screens/cards/EntryStatusPopup.h"

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "core/LocalizedText.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/PayloadRecords.h"
#include "screens/cards/CardPageClips.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"

namespace ql {

namespace {

// Evaluated as an argument of the base class constructor, so the clips are registered before Popup
// receives the file name.
String statusClipFile() {
    registerCardPageClips();
    return String(entry_status::kClipFile);
}

const HomeModel* runningHomeModel() {
    HomeMode* home = runningHomeMode();
    const HomeContext* context = home != nullptr ? home->logic().getHomeContext() : nullptr;
    return context != nullptr ? context->getModel() : nullptr;
}

} // namespace

String roleNameKey(int32_t role, const HomeModel* model) {
    namespace s = entry_status;
    // Keeps the table index within 0 to 7; the constructor shows an empty status text for the
    // empty key.
    if (role < 1 || role > 8) {
        return String();
    }
    const String key(s::kRoleKeys[role - 1]);
    if (model != nullptr && model->getValueOrDefault(s::kAltRoleModelValue) == 1) {
        const String alt = String::format(s::kAltRoleFormat, key.c_str());
        const String text = localized(alt);
        // A text equal to its own key counts as missing. Role 3 gives TID_ROLE_3_ALT if that has a
        // real text, else TID_ROLE_3.
        if (!text.isEmpty() && !(text == alt)) {
            return alt;
        }
    }
    return key;
}

std::unique_ptr<EntryStatusPopup> EntryStatusPopup::create(const ProfileSummary& entry) {
    return std::make_unique<EntryStatusPopup>(entry.value);
}

EntryStatusPopup::EntryStatusPopup(int32_t role)
    : Popup(kKind, statusClipFile(), String(entry_status::kExport), PanelLook()), role_(role) {
    namespace s = entry_status;
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return; // the clip is missing (reported by its load): an empty popup
    }
    clip->setTextFieldText(s::kHeading, localized(s::kHeadingKey));
    const String key = roleNameKey(role, runningHomeModel());
    clip->setTextFieldText(s::kStatusText, key.isEmpty() ? String() : localized(key));
    if (auto* ok = dynamic_cast<GameButton*>(addButtonWithId(s::kOkButton, s::kOkId))) {
        ok->setLabel(localized(s::kOkLabelKey), true);
    }
    addLabelledButton(s::kCloseButton, String());
    for (const char* name : s::kHiddenChildren) {
        clip->setChildVisible(name, false);
    }
}

void EntryStatusPopup::onActionButton(Button*, int id) {
    // While canClose() refuses, the press does nothing and the popup stays open.
    if (id == entry_status::kOkId && canClose()) {
        close();
    }
}

} // namespace ql
