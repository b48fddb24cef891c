/*
 * Builds two message popups: one names a player and, on confirm, sends that player's stored id;
 * the other lists record texts and closes on a button. Both constructors store their data first
 * and then fill the clip. Without a clip they return early, so the text stays unset and the button
 * pointers stay null.
 */
#include "screens/messages/ConfirmationPopups.h"

#include <utility>

#include "app/PlayerRequests.h"
#include "core/LocalizedText.h"
#include "screens/messages/MessagePopupParts.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"

namespace ql {

namespace pap = player_action_panel;
namespace rlp = record_list_popup;

// ---- the player action panel

PlayerActionPanel::PlayerActionPanel(const LongId& player, const String& playerName)
    : Popup(pap::kKind, String(pap::kClipFile), String(pap::kExport), PanelLook()),
      player_(std::make_unique<LongId>(player)) {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    setMessagePopupText(*this, pap::kTitleField, localized(String(pap::kTitleKey)));
    showName(playerName);
    for (const char* name : pap::kHidden) {
        if (DisplayObject* hidden = clip->getChildByName(name)) {
            hidden->setVisible(false);
        }
    }
    confirm_ = createGameButton(pap::kConfirmButton);
    cancel_ = createGameButton(pap::kCancelButton);
    if (confirm_ != nullptr) {
        confirm_->setLabel(localized(String(pap::kConfirmKey)), true);
    }
    if (cancel_ != nullptr) {
        cancel_->setLabel(localized(String(pap::kCancelKey)), true);
    }
    clip->playAllOnce();
}

PlayerActionPanel::~PlayerActionPanel() { player_.reset(); }

// Starts from the localized text on each call, so a later name replaces the earlier one.
void PlayerActionPanel::showName(const String& name) {
    setMessagePopupText(*this, pap::kTextField,
                        localized(String(pap::kTextKey)).replace(String(pap::kNameToken), name));
}

// Changes id and shown name together, so that confirm sends the player whose name is on screen.
bool PlayerActionPanel::takePlayer(const LongId& id, const String& name) {
    player_ = std::make_unique<LongId>(id);
    showName(name);
    return true;
}

void PlayerActionPanel::onButtonPressed(Button& button) {
    // Confirm returns before close(), so sending does not itself close the panel; any other button
    // does.
    if (confirm_ != nullptr && &button == confirm_) {
        if (player_ != nullptr) {
            sendOpenedPlayer(*player_);
        }
        return;
    }
    close();
}

// ---- the record list popup

RecordListPopup::RecordListPopup(std::vector<ListedRecord> records)
    : Popup(rlp::kKind, String(rlp::kClipFile), String(rlp::kExport), PanelLook()) {
    records_.reserve(records.size());
    for (ListedRecord& record : records) {
        // The vector was taken by value, so moving its elements out leaves the caller's own vector
        // alone.
        records_.push_back(std::make_unique<ListedRecord>(std::move(record)));
    }
    MovieClip* clip = messagePopupClip(*this);
    if (clip == nullptr) {
        return;
    }
    setMessagePopupText(*this, rlp::kTitleField, localized(String(rlp::kTitleKey)));
    String list;
    for (const auto& record : records_) {
        // The line break goes in only once the list has text: "A", "B" gives "A\nB", while an
        // empty first text adds no blank line.
        list = list.isEmpty() ? record->text : list + String("\n") + record->text;
    }
    setMessagePopupText(*this, rlp::kListField, list);
    if ((ok_ = adoptGameButtonWithId(rlp::kOkButton, rlp::kOkId, *clip)) != nullptr) {
        ok_->setLabel(localized(String(rlp::kOkKey)), true);
    }
}

RecordListPopup::~RecordListPopup() = default;

// The id is not checked, so any button reported here closes the popup.
void RecordListPopup::onActionButton(Button* /*button*/, int /*id*/) { close(); }

} // namespace ql
