/*
 * Asks for confirmation by wrapping a ready-made message in a popup button. The builder runs
 * first, its result moves into a PagesMessage held for the confirm button, and the finished popup
 * moves to the popup manager. The network send waits for the press and goes through the sender in
 * PageServices.
 */
#include "screens/home/PlayerActionConfirm.h"

#include <utility>

#include "core/LocalizedText.h"
#include "screens/cards/PageServices.h"
#include "screens/cards/SmallPopups.h"
#include "ui/MovieClip.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"

namespace ql {

namespace pac = player_action_confirm;

namespace {

// The action's message, sent through the pages' sender when the confirm button is pressed (once).
class PagesMessage final : public PopupSendable {
public:
    explicit PagesMessage(std::unique_ptr<CatalogueMessage, MessageDeleter> message) : message_(std::move(message)) {}
    // Releasing the pointer hands the message over and leaves message_ null, so a second call
    // sends nothing. With no sender installed the message stays owned here and its deleter frees
    // it.
    void send() override {
        const PageServices& services = PageServices::instance();
        if (message_ != nullptr && services.send) {
            services.send(MessagePtr(message_.release()));
        }
    }

private:
    std::unique_ptr<CatalogueMessage, MessageDeleter> message_;
};

void hideNamed(MovieClip& clip, const char* name) {
    if (DisplayObject* child = clip.getChildByName(name)) {
        child->setVisible(false);
    }
}

} // namespace

Popup* showConfirmAction(const ConfirmMessageBuilder& builder, const ConfirmActionRecord* record) {
    if (!builder || record == nullptr || record->targetId.isZero() || record->ids.empty() || record->name.isEmpty()) {
        return nullptr;
    }
    // May be null: the popup still shows, and its confirm button then sends nothing.
    auto message = builder(record->ids, record->targetId);
    auto popup = std::make_unique<Popup>(Popup::kDefaultKind, String(pac::kClipFile), String(pac::kExport), PanelLook());
    MovieClip* clip = popup->getClip();
    if (clip == nullptr) {
        return nullptr; // the clip is missing (reported by its load)
    }
    setNamedText(*popup, pac::kTitle, String(pac::kTitleKey), pac::kNameToken, record->name);
    setNamedText(*popup, pac::kText, String(pac::kTextKey), pac::kNameToken, record->name);
    if (Button* confirm = popup->addButtonWithMessage(pac::kConfirmButton, std::make_unique<PagesMessage>(std::move(message)))) {
        confirm->setText(localized(String(pac::kConfirmKey)));
    }
    hideNamed(*clip, pac::kHiddenFirst);
    popup->addLabelledButton(pac::kCancelButton, String(pac::kCancelKey));
    for (const char* name : pac::kHiddenAfter) {
        hideNamed(*clip, name);
    }
    PopupManager* popups = PopupManager::findInstance();
    // Taken before the move empties the unique_ptr; returned only when the manager accepted the
    // popup, as the pointer is of no use otherwise.
    Popup* shown = popup.get();
    return popups != nullptr && popups->showPopup(std::move(popup)) ? shown : nullptr;
}

} // namespace ql
