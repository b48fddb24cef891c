#include "main/HomeTourPopupKinds.h"

#include <memory>
#include <string>

#include "screens/BattleLog.h"
#include "app/HomeMode.h"
#include "app/HomeScreenActions.h"
#include "screens/RowRewardPopup.h"
#include "home/PlayerState.h"
#include "app/RowTextSupport.h"
#include "screens/RowCheckView.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "ui/CheckButton.h"
#include "data/DataTables.h"
#include "main/HomeTourLine.h"
#include "main/HomeTourPopup.h"
#include "ui/Button.h"
#include "ui/ModePopup.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace {

// The platform text named by a row of table 13, shown in a field of the question popup.
void popupKindsPlatformTexts(double seconds) {
    ql::Popup* popup = openHomeTourPopup(
        std::make_unique<ql::Popup>(ql::popup_parts::kQuestionKind, ql::String(ql::popup_parts::kQuestionExport)));
    if (popup == nullptr) {
        printHomeTourLine(seconds, "platform texts: popup not opened");
        return;
    }
    ql::TextField* message = ql::findPopupField(*popup, "message");
    ql::TextField* title = ql::findPopupField(*popup, "title");
    const ql::GameData* store = ql::DataTables::findInTableView("platform_store", 13, nullptr);
    const ql::GameData* plain = ql::DataTables::findInTableView("value_a", 13, nullptr);
    const bool storeFound = ql::setTextFromPlatformTable(message, store);
    const bool plainFound = ql::setTextFromPlatformTable(title, plain);
    printHomeTourLine(seconds, "platform texts: platform_store shows \"%s\" (%s), value_a shows \"%s\" (%s)",
                      message != nullptr ? message->getText().c_str() : "", storeFound ? "found" : "not found",
                      title != nullptr ? title->getText().c_str() : "", plainFound ? "found" : "not found");
    popup->close();
}

std::string popupKindsField(const ql::Popup& popup, const char* name) {
    const ql::TextField* field = ql::findPopupField(popup, name);
    return field != nullptr ? field->getText().c_str() : "";
}

// The arena review question, once for an arena already sent: its second text says so; its two labelled
// buttons are the only ones shown, and the second closes it.
void popupKindsMapEdit(double seconds) {
    ql::MapEditSubmission submission;
    submission.hasMap = [] { return false; }; // the home holds no arena: a press sends nothing
    ql::MapEditPopup* popup = openHomeTourPopup(std::make_unique<ql::MapEditPopup>(std::move(submission), true));
    if (popup == nullptr) {
        printHomeTourLine(seconds, "arena review popup: not opened");
        return;
    }
    ql::MovieClip* content = popup->content() != nullptr ? popup->content()->getClip() : nullptr;
    const ql::DisplayObject* close = content != nullptr ? content->getChildByName("close_btn") : nullptr;
    const std::string message = popupKindsField(*popup, "message");
    const ql::TextField* send = ql::findButtonField(popup->mainButton(), "ok_label");
    const ql::TextField* later = ql::findButtonField(popup->laterButton(), "cancel_label");
    const std::string labels = std::string(send != nullptr ? send->getText().c_str() : "") + "/" +
                               (later != nullptr ? later->getText().c_str() : "");
    const int kind = popup->getPopupKind();
    const bool hidden = close != nullptr && !close->isVisible();
    if (ql::Button* later = popup->laterButton()) {
        popup->onButtonPressed(*later);
    }
    const bool closed = !popup->isOpenOrIdle();
    printHomeTourLine(seconds, "arena review popup (kind %d): \"%s\", buttons %s, close button %s; closed %s",
                      kind, message.c_str(), labels.c_str(), hidden ? "hidden" : "shown", closed ? "yes" : "no");
}

// The battle log's lists over a player met twice: once as a team mate, once as an opponent in a party
// battle (agreed), once as an opponent in a ranked one; the party list is of the second special group.
void popupKindsBattleLists(ql::HomeMode& home, double seconds) {
    const ql::PlayerState* player = home.player();
    const ql::LongId me = player != nullptr ? player->playerId : ql::LongId(0, 1);
    const ql::LongId other(0, me.getLow() + 1000);
    auto participant = [](int32_t team, const ql::LongId& id) {
        ql::BattleLogParticipant p;
        p.team = team;
        p.id = id;
        return p;
    };
    std::vector<ql::BattleRecord> records(3);
    records[0].participants = {participant(0, me), participant(0, other)};
    records[1].participants = {participant(0, me), participant(1, other)};
    records[1].agreed = true;
    records[1].listKind = 16;
    records[2].participants = {participant(0, me), participant(1, other)};
    int second = 0;
    for (const ql::BattleRecord& record : records) {
        second += ql::isSecondGroupList(record) ? 1 : 0;
    }
    printHomeTourLine(seconds, "battle lists: the other player agrees in %d of %zu, %d of the second group",
                      ql::countAgreeing(&records, other, me), records.size(), second);
}

// The row reward of a value: the offer covering 120 (of the sample's 50 and 500) is its item; collecting
// flies the offer's amount and closes it.
void popupKindsValueReward(ql::HomeMode& home, double seconds) {
    ql::PopupManager* popups = ql::getPopupManager();
    ql::RowRewardPopup* popup = openHomeTourPopup(std::make_unique<ql::RowRewardPopup>(120, &home));
    if (popups == nullptr || popup == nullptr) {
        printHomeTourLine(seconds, "value reward popup: not opened");
        return;
    }
    const std::string offer = popup->offerRow() != nullptr ? popup->offerRow()->getName().c_str() : "none";
    const std::string title = popupKindsField(*popup, "title");
    const int before = popups->flyingItemCount();
    if (popup->collectButton() != nullptr) {
        popup->onButtonPressed(*popup->collectButton());
    }
    printHomeTourLine(seconds, "value reward popup (kind %d): \"%s\" shows %s; collect flew %d item(s), closed %s",
                      popup->getPopupKind(), title.c_str(), offer.c_str(), popups->flyingItemCount() - before,
                      popup->isOpenOrIdle() ? "no" : "yes");
}

// The row views of the first character: its check follows the player's state flag, its variant switch
// shows for several usable variants with the companion beside it.
void popupKindsRowViews(ql::HomeMode& home, double seconds) {
    const ql::GameData* row = ql::DataTables::getRow(16, 0);
    ql::RowCheckView checkView(row, home);
    checkView.refreshRowCheck();
    ql::RowVariantView variantView(row, home);
    variantView.refreshVariantSwitch(-1);
    const ql::GameData* shown = variantView.shownVariant();
    printHomeTourLine(seconds, "row views of %s: check %s, variant %s, switch %s, companion %s",
                      row != nullptr ? row->getName().c_str() : "none", checkView.check().isChecked() ? "on" : "off",
                      shown != nullptr ? shown->getName().c_str() : "none",
                      variantView.switchWidget().isVisible() ? "shown" : "hidden",
                      variantView.companion().isVisible() ? "shown" : "hidden");
}

} // namespace

void runHomeTourPopupKinds(ql::HomeMode& home, double seconds) {
    popupKindsPlatformTexts(seconds);
    popupKindsBattleLists(home, seconds);
    popupKindsMapEdit(seconds);
    popupKindsValueReward(home, seconds);
    popupKindsRowViews(home, seconds);
}
