#include "main/HomeTourScreenPopups.h"

#include "main/HomeTourLine.h"
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/HomeMode.h"
#include "app/HomeScreenActions.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeShortcuts.h"
#include "screens/HomeWatchPopups.h"
#include "screens/ItemCapturePopup.h"
#include "screens/LinkPopup.h"
#include "app/ModelEntryPopups.h"
#include "screens/OfferPopup.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "home/HomeEntry.h"
#include "home/PayloadRecords.h"
#include "ui/Button.h"
#include "ui/CapturePopup.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/ScreenPopups.h"
#include "ui/TextField.h"

namespace {

template <typename T>
T* screenTourShow(std::unique_ptr<T> popup) {
    T* raw = popup.get();
    ql::PopupManager* popups = ql::getPopupManager();
    return popups != nullptr && popups->showPopup(std::move(popup), true, true) ? raw : nullptr;
}

const char* screenTourState(const ql::Popup* popup) {
    return popup->isClosing() || popup->isClosed() ? "closed" : "open";
}

ql::String screenTourField(const ql::Popup& popup, const char* name) {
    const ql::TextField* field = ql::findPopupField(popup, name);
    return field != nullptr ? field->getText() : ql::String("(none)");
}

void screenTourMessages(double seconds) {
    for (int kind : {ql::MessagePopup::kKind, ql::MessagePopup::kConfirmationKind}) {
        ql::MessagePopup* popup = screenTourShow(std::make_unique<ql::MessagePopup>(
            ql::String("Maintenance"), ql::String("The shop opens again soon."), ql::String(ql::MessagePopup::kDefaultButtonKey), kind));
        if (popup == nullptr || popup->button() == nullptr) {
            printHomeTourLine(seconds, "message popup of kind %d not opened", kind);
            continue;
        }
        popup->onBackButton(*popup->button());
        const char* afterBack = screenTourState(popup);
        popup->onButtonPressed(*popup->button());
        printHomeTourLine(seconds, "message popup of kind %d: \"%s\" / \"%s\", back leaves it %s, its button: %s", kind,
                       screenTourField(*popup, "title").c_str(), screenTourField(*popup, "message").c_str(), afterBack,
                       screenTourState(popup));
        popup->close();
    }
}

void screenTourDirectNav(double seconds) {
    ql::DirectNavPopup* popup = screenTourShow(std::make_unique<ql::DirectNavPopup>(ql::String("TID_DIRECT_NAV_TITLE")));
    if (popup == nullptr || popup->backButton() == nullptr) {
        printHomeTourLine(seconds, "direct navigation panel not opened");
        return;
    }
    const bool pops = popup->animatesOpen();
    popup->onButtonPressed(*popup->backButton());
    printHomeTourLine(seconds, "direct navigation panel: opens with the pop %s, home bar lifted %s, back: %s",
                   pops ? "yes" : "no", popup->liftsHomeBar() ? "yes" : "no", screenTourState(popup));
    popup->close();
}

void screenTourInfo(double seconds) {
    ql::TopBarPopup* popup = screenTourShow(std::make_unique<ql::TopBarPopup>(3));
    if (popup == nullptr || popup->nextButton() == nullptr || popup->okButton() == nullptr) {
        printHomeTourLine(seconds, "information popup not opened");
        return;
    }
    popup->onButtonPressed(*popup->nextButton());
    popup->onButtonPressed(*popup->nextButton());
    const int shown = popup->currentSection();
    popup->onButtonPressed(*popup->okButton());
    printHomeTourLine(seconds, "information popup: %d section(s), rows %d/%d/%d/%d, note \"%s\", next twice shows section %d, ok: %s",
                   popup->sectionsFound(), popup->rowsShown(1), popup->rowsShown(2), popup->rowsShown(3),
                   popup->rowsShown(4), popup->noteText().c_str(), shown, screenTourState(popup));
    popup->close();
}

void screenTourWatch(double seconds, ql::HomeMode& home) {
    ql::WatchPopup* popup = screenTourShow(std::make_unique<ql::WatchPopup>(&home));
    if (popup == nullptr) {
        printHomeTourLine(seconds, "watch popup not opened");
        return;
    }
    constexpr float kFrame = 0.25f;
    for (int frame = 0; frame < 8 && !popup->isClosing() && !popup->isClosed(); ++frame) {
        popup->update(kFrame);
    }
    printHomeTourLine(seconds, "watch popup: value %d set %s, %d test(s) in 2 s, %s",
                   ql::WatchPopup::kWatchedKey, ql::isHomeModelValueSet(&home, ql::WatchPopup::kWatchedKey) ? "yes" : "no",
                   popup->tests(), screenTourState(popup));
    popup->close();
}

void screenTourTwoTabs(double seconds, ql::HomeMode& home) {
    const ql::GameData* row = ql::DataTables::getRow(16, 0);
    ql::TwoTabRowPopup* popup = screenTourShow(std::make_unique<ql::TwoTabRowPopup>(row, 7, &home));
    if (popup == nullptr) {
        printHomeTourLine(seconds, "two-tab row popup not opened");
        return;
    }
    int afterTab = -1;
    if (popup->secondTab() != nullptr) {
        popup->onButtonPressed(*popup->secondTab());
        afterTab = popup->shownTab();
    }
    popup->update(0.25f);
    // Its close button refreshes the home screen on the way out.
    ql::HomeScreenHolder* holder = home.controller();
    const int32_t refreshesBefore = holder != nullptr ? holder->screenRefreshes : 0;
    if (popup->closeButton() != nullptr) {
        popup->onButtonPressed(*popup->closeButton());
    }
    const bool refreshed = holder != nullptr && holder->screenRefreshes > refreshesBefore;
    printHomeTourLine(seconds, "two-tab row popup over %s: cached rows %s, tabs %s, second tab shows content %d, "
                   "its close button refreshed the home %s and %s it",
                   row != nullptr ? row->getNameString().c_str() : "none", popup->hasCachedRows() ? "yes" : "no",
                   popup->tabBar() != nullptr && popup->tabBar()->isVisible() ? "shown" : "hidden", afterTab,
                   refreshed ? "yes" : "no", popup->isClosing() || popup->isClosed() ? "closed" : "left open");
    popup->close();
}

void screenTourLink(double seconds, ql::HomeMode& home) {
    std::unique_ptr<ql::HomeEntry> entry = ql::createHomeEntry(83);
    if (entry == nullptr) {
        return;
    }
    entry->number = 9083;
    const char* const texts[3] = {"News", "A new arena opens.", ""};
    for (int i = 0; i < 3; ++i) {
        entry->field(i)->own().localized = std::make_unique<ql::LocalizedText>(0, ql::String(texts[i]));
    }
    auto pair = std::make_unique<ql::StringPair>();
    pair->first = ql::String("https://news.example/arena?player=tour");
    pair->second = ql::String("arena_news");
    entry->field(3)->own().pair = std::move(pair);
    const ql::String clip("reward_item");
    entry->setText(4, &clip);
    entry->setInt(5, 2);
    ql::Popup* shown = nullptr;
    if (ql::PopupManager* popups = ql::getPopupManager(); popups->showPopup(ql::createEntryPopup(45, *entry, &home), true, true)) {
        shown = popups->findPopupByType(ql::LinkPopup::kKind);
    }
    auto* popup = dynamic_cast<ql::LinkPopup*>(shown);
    if (popup == nullptr || popup->linkButton() == nullptr) {
        printHomeTourLine(seconds, "link popup not opened");
        return;
    }
    popup->onButtonPressed(*popup->linkButton());
    printHomeTourLine(seconds, "link popup of entry %d: item %s, link \"%s\" opened %s, %s",
                   popup->entryNumber(), popup->item() != nullptr ? "shown" : "none", popup->link().label.c_str(),
                   popup->hasOpened() ? "yes" : "no", screenTourState(popup));
    popup->close();
}

void screenTourOffers(double seconds, ql::HomeMode& home) {
    std::vector<const ql::GameData*> rows;
    for (int i = 0; i < 3; ++i) {
        if (const ql::GameData* row = ql::DataTables::getRow(2, i)) {
            rows.push_back(row);
        }
    }
    ql::OfferPopup* popup = screenTourShow(std::make_unique<ql::OfferPopup>(rows, 1, &home));
    if (popup == nullptr || popup->refreshButton() == nullptr) {
        printHomeTourLine(seconds, "offer popup not opened");
        return;
    }
    popup->onButtonPressed(*popup->refreshButton());
    int shown = 0;
    for (int i = 0; i < ql::OfferPopup::kMaxOffers; ++i) {
        shown += popup->item(i) != nullptr && popup->item(i)->getParent()->isVisible() ? 1 : 0;
    }
    const ql::GameData* marked = popup->selectedIndex() >= 0 && popup->selectedIndex() < static_cast<int>(rows.size())
                                     ? rows[static_cast<size_t>(popup->selectedIndex())]
                                     : nullptr;
    if (popup->item(0) != nullptr) {
        popup->onButtonPressed(*popup->item(0));
    }
    printHomeTourLine(seconds, "offer popup: %d of 6 slots shown after %d layout(s), %s marked, first item bought %d time(s), %s",
                   shown, popup->refreshes(), marked != nullptr ? marked->getNameString().c_str() : "none",
                   popup->purchasesStarted(), screenTourState(popup));
    popup->close();
}

void screenTourCapture(double seconds) {
    ql::CapturePopup* popup = screenTourShow(ql::createItemCapturePopup(3, 4));
    if (popup == nullptr || popup->captureButton() == nullptr) {
        printHomeTourLine(seconds, "item capture popup not opened");
        return;
    }
    // Pressed, then two updates without a draw: the popup goes without a picture.
    popup->onButtonPressed(*popup->captureButton());
    const bool asked = popup->isCapturePending();
    popup->update(0.0f);
    popup->update(0.0f);
    printHomeTourLine(seconds, "item capture popup of (%d, %d): item %s, ui event %s, capture asked %s, %s",
                   popup->firstValue(), popup->secondValue(), popup->item() != nullptr ? "shown" : "none",
                   popup->sentUiEvent() ? "sent" : "not sent", asked ? "yes" : "no", screenTourState(popup));
    popup->close();
}

} // namespace

void runHomeTourScreenPopups(double seconds) {
    ql::HomeMode* home = ql::runningHomeMode();
    if (home == nullptr || ql::getPopupManager() == nullptr) {
        return;
    }
    screenTourMessages(seconds);
    screenTourDirectNav(seconds);
    screenTourInfo(seconds);
    screenTourWatch(seconds, *home);
    screenTourTwoTabs(seconds, *home);
    screenTourLink(seconds, *home);
    screenTourOffers(seconds, *home);
    screenTourCapture(seconds);
}
