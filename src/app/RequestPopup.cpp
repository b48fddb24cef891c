#include "app/RequestPopup.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <vector>

#include "app/HomeSharedQueries.h"
#include "app/HomeUiContext.h"
#include "app/SoundManager.h"
#include "app/SystemAlerts.h"
#include "core/LocalizedText.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table36Data.h"
#include "home/HomeModel.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "ui/Button.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"

namespace ql {

using namespace matchmaking_wait;

namespace {

constexpr int kTipTable = 36;

// The key's text; a plain English line when the loaded texts lack it.
String localizedText(const char* key) {
    static constexpr struct {
        const char* key;
        const char* english;
    } kEnglish[] = {
        {kCancelLabel, "Cancel"},
        {kSinglePlayerText, "Searching for a battle"},
        {kPartyText, "Party <A> of <B>"},
        {kSearchText, "Finding a match"},
        {kCountsText, "<FOUND> / <NEEDED>"},
        {kTipTitle, "Tip"},
    };
    for (const auto& each : kEnglish) {
        if (std::string_view(each.key) == key) {
            return localizedTextOr(key, each.english);
        }
    }
    return localizedTextOr(key, key);
}

String withNumbers(const char* key, const char* first, int32_t a, const char* second, int32_t b) {
    return localizedText(key)
        .replace(String(first), String::format("%d", a))
        .replace(String(second), String::format("%d", b));
}

} // namespace

RequestPopup::RequestPopup(bool withBackground, bool showCounts, int32_t countA, int32_t countB, bool noHint)
    : Popup(kKind, String((registerPopupParts(), popup_parts::kQuestionExport))), withBackground_(withBackground),
      showCounts_(showCounts) {
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->removeFlyingItems(-1);
    }
    if (getClip() != nullptr) {
        centrePopupOfParts(*this);
        hideUnusedQuestionButtons(*this, true);
        if (DisplayObject* ok = getClip()->getChildByName("ok_btn")) {
            ok->setVisible(false);
        }
        if (Button* close = closeButton()) {
            close->setVisible(false);
        }
        cancel_ = addButtonWithIdAndLabel("cancel_btn", kCancelButtonId, String(kCancelLabel));
        setPopupButtonLabel(cancel_, "cancel_label", localizedText(kCancelLabel));
    }
    refreshCancelButton();
    if (showCounts_) {
        partyLine_ = countB < 2 ? localizedText(kSinglePlayerText)
                                : withNumbers(kPartyText, kFirstPlaceholder, countA, kSecondPlaceholder, countB);
    } else if (!noHint) {
        partyLine_ = localizedText(kSearchText);
    }
    setIdleTimerDisabled(true);
    showTexts();
}

RequestPopup::~RequestPopup() { setIdleTimerDisabled(false); }

bool RequestPopup::cancelShown() const { return cancel_ != nullptr && cancel_->isVisible(); }

void RequestPopup::refreshCancelButton() {
    cancelUsable_ = state_ == kUpdated && playersFound_ < playersNeeded_;
    if (cancel_ != nullptr) {
        cancel_->setEnabled(cancelUsable_);
        cancel_->setDimmed(!cancelUsable_);
    }
}

bool RequestPopup::raiseState(int s) {
    if (state_ >= s) {
        return false;
    }
    state_ = s;
    refreshCancelButton();
    return true;
}

void RequestPopup::onServerUpdate(const MatchmakingProgress& progress) {
    if (state_ == kCreated) {
        raiseState(kUpdated);
    }
    countdownOn_ = progress.seconds >= 0 && progress.countdown;
    secondsLeft_ = static_cast<float>(progress.seconds) + 1.0f;
    playersFound_ = progress.found;
    playersNeeded_ = progress.needed;
    if (showCounts_ && progress.rangeHigh > 0) {
        partyLine_ = withNumbers(kPartyText, kFirstPlaceholder, progress.rangeLow, kSecondPlaceholder, progress.rangeHigh);
    }
    refreshCancelButton();
    showTexts();
}

void RequestPopup::cancel() {
    // A room's start request sent before does not stand for the cancel: the search is still on.
    if (state_ == kCancelled) {
        return;
    }
    state_ = kCancelled;
    requestSent = true;
    refreshCancelButton();
    sendCatalogueMessage(kCancelType);
}

void RequestPopup::onButtonPressed(Button& button) {
    if (&button == closeButton()) {
        return;
    }
    Popup::onButtonPressed(button);
}

void RequestPopup::onActionButton(Button* button, int id) {
    if (button != nullptr && button == cancel_ && id == kCancelButtonId) {
        cancel();
    }
}

void RequestPopup::chooseTip() {
    const MessageManager* messages = MessageManager::global();
    const int32_t progress = messages != nullptr ? messages->playerValue : 0;
    const DataTable* table = DataTables::getTable(kTipTable);
    if (progress <= 1 || table == nullptr) {
        return;
    }
    const HomeModel* model = currentHomeModelOfContext();
    std::vector<const Table36Data*> rows;
    for (int i = 0; i < table->rowCount(); ++i) {
        const auto* row = rowCast<Table36Data>(table->rowAt(i));
        if (row == nullptr || row->getFlag1() || progress < row->getInt1() || progress > row->getInt2()) {
            continue;
        }
        // A restricted tip needs the account service's word, which this client never gives.
        if (row->getFlag2()) {
            continue;
        }
        if (const CharacterData* character = row->character.get(); character != nullptr && character->getFlag1() && model != nullptr) {
            const RowIntPair* entry = model->findEntryForRow(character);
            if (entry == nullptr || entry->value >= 1) {
                continue;
            }
        }
        rows.push_back(row);
    }
    if (rows.empty()) {
        return;
    }
    tipTitle_ = localizedText(kTipTitle);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    const auto index = static_cast<size_t>(std::rand()) % rows.size();
    statusText_ = localizedText(rows[index]->getText1().c_str());
}

void RequestPopup::update(float dt) {
    Popup::update(dt);
    elapsed_ += dt;
    if (countdownOn_) {
        secondsLeft_ = std::max(0.0f, secondsLeft_ - dt);
        statusText_ = formatTimeSpan(static_cast<int>(secondsLeft_), 1, 0);
    } else if (statusText_.isEmpty() && !tipChosen_) {
        tipChosen_ = true;
        chooseTip();
    }
    if (playersNeeded_ < 1) {
        if (cancel_ != nullptr) {
            cancel_->setVisible(true);
        }
    } else {
        countsText_ = withNumbers(kCountsText, kFoundPlaceholder, playersFound_, kNeededPlaceholder, playersNeeded_);
        const bool usable = state_ == kUpdated && playersFound_ < playersNeeded_;
        if (usable != cancelUsable_) {
            refreshCancelButton();
        }
    }
    showTexts();
    requestCheck();
}

void RequestPopup::showTexts() {
    message_ = countsText_.isEmpty() ? statusText_ : statusText_.isEmpty() ? countsText_ : statusText_ + String("\n") + countsText_;
    setPopupTexts(*this, partyLine_, message_);
}

bool RequestPopup::requestCheck() {
    const HomeUiContext* context = HomeUiContext::findInstance();
    if (requestSent || context == nullptr || context->teamRoom == nullptr) {
        return false;
    }
    const TeamRoom& room = *context->teamRoom;
    const size_t members = room.members.size();
    if (!(members > 2 || (members == 2 && room.getModeKind() == kDuoModeKind))) {
        return false;
    }
    requestSent = true;
    sendCatalogueMessage(kCancelType);
    return true;
}

RequestPopup* findMatchmakingWait() {
    PopupManager* popups = PopupManager::findInstance();
    return popups != nullptr ? queryPopupInterface<RequestPopup>(popups->findPopupByType(RequestPopup::kKind)) : nullptr;
}

} // namespace ql
