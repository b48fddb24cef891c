/*
 * Offers units of the home's limited event and turns a press of the action button into a purchase
 * command, a shop popup or a refusal text. The constructor fills in the texts that stay fixed,
 * while update refreshes the units left and the lock each frame. Both reach the data through
 * home(), model() and event(), any of which may give null, so each reader has its own fallback.
 */
#include "screens/messages/EntryActionPopup.h"

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "core/LocalizedText.h"
#include "data/rows/Table49Data.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "screens/messages/MessagePopupParts.h"
#include "screens/rewards/ConfirmAction.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/PriceText.h"
#include "ui/TextField.h"

namespace ql {

namespace eap = entry_action_popup;

EntryActionPopup::EntryActionPopup(HomeMode* home)
    : Popup(eap::kKind, String(eap::kClipFile), String(eap::kExport), PanelLook()), home_(home) {
    // Without a clip the constructor stops here, so action_ and info_ stay null and update does no
    // more than the base step.
    MovieClip* clip = messagePopupClip(*this);
    if (clip == nullptr) {
        return;
    }
    // Only the buttons take touches: the texts and the status below them do not.
    for (int i = 0; i < clip->getNumChildren(); ++i) {
        if (DisplayObject* child = clip->getChildAt(i); child != nullptr && child->isTextField()) {
            child->setInteractive(false);
        }
    }
    const HomeModel* shown = model();
    const HomeModelItem* entry = event();
    // With no event the id looked up is -1, and a null row merely leaves the items text unset
    // further down.
    const Table49Data* row = findTable49RowById(entry != nullptr ? entry->getEventId() : -1);
    const int32_t unit = shown != nullptr ? shown->getValueOrDefault(eap::kUnitValue) : 0;
    setMessagePopupText(*this, eap::kTitleField,
                        localized(String(eap::kTitleKey)).replace(String(eap::kCountToken), String::valueOf(unit)));
    // Table 49's rows carry no level: the level line stays hidden.
    if (DisplayObject* level = clip->getChildByName(eap::kLevelField)) {
        level->setVisible(false);
    }
    // Zero stands for both no units left and no event, so a missing event reads as sold out.
    const int32_t left = shown != nullptr && entry != nullptr ? shown->getLimitedEventRemaining(*entry) : 0;
    setMessagePopupText(*this, eap::kCountField,
                        localized(String(eap::kCountKey)).replace(String(eap::kCountToken), String::valueOf(left)));
    if (MovieClip* status = clip->findMovieClip(eap::kStatusChild)) {
        const bool on = shown != nullptr && shown->getValueOrDefault(eap::kStatusValue) == eap::kStatusOnValue;
        status->gotoAndStopAtLabel(on ? eap::kStatusOn : eap::kStatusOff);
    }
    if ((info_ = adoptGameButtonWithId(eap::kInfoButton, eap::kInfoId, *clip)) != nullptr) {
        info_->setLabel(localized(String(eap::kInfoKey)), true);
    }
    if ((action_ = adoptGameButtonWithId(eap::kActionButton, eap::kActionId, *clip)) != nullptr) {
        // The price depends on how many units were already bought and is read once here; update
        // does not renew it.
        const int32_t price = shown != nullptr && entry != nullptr ? shown->limitedEventPrice(entry->getBoughtCount()) : 0;
        setAmountText(action_->clip(), price, String());
        action_->setLabel(String::valueOf(price), true);
    }
    if (row != nullptr) {
        String listed;
        // Each text is copied into items_ and joined with line breaks between them: "A" and "B"
        // give "A\nB". The separator is added only once something is listed, so the text does not
        // start with a break.
        for (int i = 0; i < row->texts1.count(); ++i) {
            items_.push_back(std::make_unique<String>(row->texts1[i]));
            listed = listed.isEmpty() ? row->texts1[i] : listed + String("\n") + row->texts1[i];
        }
        setMessagePopupText(*this, eap::kItemsField, listed);
    }
}

EntryActionPopup::~EntryActionPopup() = default;

// The running home is looked up on each call when none was given, so a popup built with null
// follows whichever home is running at that time.
HomeMode* EntryActionPopup::home() const { return home_ != nullptr ? home_ : runningHomeMode(); }

const HomeModel* EntryActionPopup::model() const {
    const HomeMode* shown = home();
    const HomeContext* context = shown != nullptr ? shown->context() : nullptr;
    return context != nullptr ? context->getModel() : nullptr;
}

const HomeModelItem* EntryActionPopup::event() const {
    const HomeModel* shown = model();
    return shown != nullptr ? shown->findLimitedEvent() : nullptr;
}

// A null home is answered with kNoModel before logic() is reached, so callers may pass the result
// of home() unchecked.
int EntryActionPopup::check(const HomeMode* home) {
    if (home == nullptr) {
        return eap::kNoModel;
    }
    return home->logic().checkLimitedEventPurchase();
}

void EntryActionPopup::update(float dt) {
    Popup::update(dt);
    if (action_ == nullptr) {
        return;
    }
    const HomeModel* shown = model();
    const HomeModelItem* entry = event();
    const int32_t left = shown != nullptr && entry != nullptr ? shown->getLimitedEventRemaining(*entry) : 0;
    setMessagePopupText(*this, eap::kTimeField, String::valueOf(left));
    const bool locked = left <= 0;
    // The lock is set only when it changes, not each frame. At the step from 1 unit to 0 the
    // button gets the locked text once; when units return it is unlocked with an empty text.
    if (locked != action_->isLocked()) {
        action_->setLocked(locked, locked ? localized(String(eap::kLockedKey)) : String());
    }
}

void EntryActionPopup::onActionButton(Button* /*button*/, int id) {
    // Any other id, the info button's included, returns before close() and leaves the popup open.
    if (id != eap::kActionId) {
        return;
    }
    HomeMode* shown = home();
    const int code = check(shown);
    if (code == eap::kNotEnough) {
        openShopPopup();
    } else if (code != eap::kAllowed) {
        if (PopupManager* popups = PopupManager::findInstance()) {
            // The code picks the text: code 1, for instance, looks up TID_ENTRY_ACTION_REFUSED_1.
            // It floats on its own through the popup manager, so it does not depend on this popup,
            // which closes right after.
            const String text = localized(String::format(eap::kRefusalKeyFormat, code))
                                    .replace(String(eap::kResultWord), localized(String(eap::kResultKey)));
            popups->showFloatingTextCentred(text, PopupManager::kWhite, 0.0f);
        }
    } else if (shown != nullptr) {
        shown->addCommand(std::make_unique<BuyLimitedEventCommand>());
    }
    close();
}

} // namespace ql
