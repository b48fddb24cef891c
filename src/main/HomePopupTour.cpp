/*
 * Plays through the running home's popups by script, opening them and pressing their buttons, and
 * prints a stamped line for what came of it. The caller runs runHomePopupTour again and again with
 * the current time until it answers true. The first call opens and presses nearly everything, then
 * closes all popups but the target popup. Later calls wait until the queued commands have run, or
 * a time limit passes, before the second half looks at what those commands changed. Popups are
 * found again by their kind, and a stage counter and a time limit carry the state from one call to
 * the next.
 */
#include "main/HomePopupTour.h"
#include "main/HomeTourPopup.h"
#include "main/HomeTourPanelScreens.h"
#include "main/HomeTourEditingKeys.h"
#include "main/HomeTourKeyboardBar.h"
#include "main/HomeTourTextEntryWidget.h"
#include "main/HomeTourHolderEvents.h"
#include "main/HomeTourHolderReactions.h"
#include "main/HomeTourSelection.h"
#include "main/HomeTourInfoPages.h"
#include "main/HomeTourListPopup.h"
#include "main/HomeTourRecordRow.h"
#include "main/HomeTourTextPages.h"
#include "main/HomeTourTextLines.h"
#include "main/HomeTourPriceIcon.h"
#include "main/HomeTourTypesetText.h"
#include "main/HomeTourConfirmation.h"
#include "main/HomeTourContentPopup.h"
#include "main/HomeTourCardMessage.h"
#include "main/HomeTourTextDialogs.h"
#include "main/HomeTourKeyedLists.h"
#include "main/HomeTourQuickMessages.h"
#include "main/HomeTourRowValues.h"
#include "main/HomeTourGameCenter.h"
#include "main/HomeTourNativeUi.h"
#include "main/HomeTourSystemQueries.h"
#include "main/HomeTourAccountPages.h"
#include "main/HomeTourWebBack.h"
#include "main/HomeTourPlatformAccounts.h"
#include "main/HomeTourRowFields.h"
#include "main/HomeTourTextSupport.h"
#include "main/HomeTourSmallPanels.h"
#include "main/HomeTourTheme.h"
#include "main/HomeTourBattleMode.h"
#include "main/HomeTourButtonSounds.h"
#include "main/HomeTourCharacterStats.h"
#include "main/HomeTourEntryDetails.h"
#include "main/HomeTourOffscreenFrame.h"
#include "main/HomeTourLookups.h"
#include "main/HomeTourSharedOperations.h"
#include "main/HomeTourMaterialRecords.h"
#include "main/HomeTourModelUtilities.h"
#include "main/HomeTourNumberGrouping.h"
#include "main/HomeTourNoticeAddresses.h"
#include "main/HomeTourItemList.h"
#include "main/HomeTourModelReferences.h"
#include "main/HomeTourDisplayRows.h"
#include "main/HomeTourViewHelpers.h"
#include "main/HomeTourPartHelpers.h"
#include "main/HomeTourCardVisual.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ConversionPopup.h"
#include "app/CostTargetActions.h"
#include "app/OfferChoicePopup.h"
#include "app/GroupState.h"
#include "app/HomeCardActions.h"
#include "app/HomeMode.h"
#include "app/HomePopupActions.h"
#include "app/IntroPopup.h"
#include "app/LogicListener.h"
#include "app/PendingLinkRequests.h"
#include "app/HomeUiContext.h"
#include "app/PlayerTagEntryPopup.h"
#include "ui/InputField.h"
#include "app/ProgressTrackViews.h"
#include "app/RowChoicePopup.h"
#include "app/HomeScreenActions.h"
#include "screens/RowStagePopup.h"
#include "app/TargetPopup.h"
#include "screens/TargetProgressPopup.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/RewardEntry.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeSettings.h"
#include "home/PayloadRecords.h"
#include "home/PlayerInfo.h"
#include "home/PlayerState.h"
#include "app/HomeShortcuts.h"
#include "core/Task.h"
#include "main/HomeTourCollection.h"
#include "main/HomeTourScreenHooks.h"
#include "main/HomeTourItemSlots.h"
#include "main/HomeTourSlotCards.h"
#include "main/HomeTourPointBounds.h"
#include "main/HomeTourClipHandBack.h"
#include "main/HomeTourRecentChoices.h"
#include "main/HomeTourAnimatedViews.h"
#include "main/HomeTourModelPreviews.h"
#include "main/HomeTourProjectedPolygons.h"
#include "main/HomeTourResourceLoaders.h"
#include "main/HomeTourSceneNodes.h"
#include "main/HomeTourRowPopups.h"
#include "main/HomeTourPanels.h"
#include "main/HomeTourRemoveTarget.h"
#include "main/HomeTourScreenPopups.h"
#include "main/HomeTourScreenParts.h"
#include "main/HomeTourPopupKinds.h"
#include "main/HomeTourArenaScene.h"
#include "main/HomeTourWorldObjects.h"
#include "main/HomeTourClipHotspots.h"
#include "main/HomeTourNameAccount.h"
#include "main/HomeTourRibbon.h"
#include "main/HomeTourShapes.h"
#include "main/HomeTourDownloadPanel.h"
#include "main/HomeTourRowModel.h"
#include "main/HomeTourShellHelpers.h"
#include "main/HomeTourMapServices.h"
#include "main/HomeTourScreenTaps.h"
#include "main/HomeTourMapScreens.h"
#include "ui/PopupManager.h"

namespace {

// The stamp tourLine prints. runHomePopupTour sets it at the start of a call, so the helpers here
// need no time argument; the tours in other files are handed the seconds instead.
double gTourSeconds = 0.0;

// The format goes straight to printf together with the values, so the two must match in count and
// type, and a ql::String has to be passed as c_str(). Flushing after the line keeps the output
// complete up to the last step if the program stops in the middle of the tour.
void tourLine(const char* format, auto... values) {
    std::printf("[%7.3f] home popups: ", gTourSeconds);
    std::printf(format, values...);
    std::printf("\n");
    std::fflush(stdout);
}

// Returns a string by value, so callers take c_str() inside the tourLine call itself: the
// temporary lives until that call ends, and a pointer kept longer would dangle. A null row gives
// "none", so callers need no check of their own.
ql::String tourRowName(const ql::GameData* row) {
    return row != nullptr ? row->getNameString() : ql::String("none");
}

// How many commands pressing the button queued with the home.
int tourPress(ql::HomeMode& home, const std::function<bool()>& press) {
    // The result is the growth of the home's pending queue, and the press's own answer is dropped.
    // With 3 commands waiting before and 5 after, the answer is 2. It holds only while nothing
    // else changes the queue during the press.
    const size_t before = home.pendingCount();
    press();
    return static_cast<int>(home.pendingCount() - before);
}

// First half of the target tour: opens the target popup, goes from it to the details and progress
// popups, and queues the spending. The target popup is left open on purpose, because
// tourCostTargetLater picks it up once the commands have run.
void tourCostTarget(ql::HomeMode& home) {
    const bool opened = ql::openTargetPopup(&home);
    ql::TargetPopup* view = findHomeTourPopup<ql::TargetPopup>(ql::TargetPopup::kKind);
    if (!opened || view == nullptr) {
        tourLine("target popup not opened (no cost entry list)");
        return;
    }
    // Used only for the line below. The refresh that follows may rebuild the list, so the items
    // are read afresh from the view after it.
    const ql::TargetPopup::Item* current = view->currentItem();
    tourLine("target popup: %zu entries of group %d, current %s", view->items().size(), view->group(),
             tourRowName(current != nullptr ? current->row : nullptr).c_str());
    // True means the shown list was updated as it stood, false that it was built anew. The
    // percentage is printed after both this and the milestone check, so it is the starting value
    // to compare with the one tourCostTargetLater prints.
    const bool inPlace = ql::refreshTargetList(*view, &home);
    ql::checkMilestone(*view, &home);
    tourLine("target list refreshed %s; the target shows %d%%", inPlace ? "in place" : "by a rebuild",
             view->storedPercent());
    // Selects the first entry that has a row, since the details popup needs one. With a null row
    // at index 0 and a row at index 1, index 1 is selected; when no entry has a row the selection
    // is left alone and the line for a details popup that did not open explains it.
    for (int i = 0; i < static_cast<int>(view->items().size()); ++i) {
        if (view->items()[static_cast<size_t>(i)].row != nullptr) {
            view->selectIndex(i);
            break;
        }
    }
    view->press(ql::TargetPopup::kDetailsButton);
    if (ql::RowStagePopup* details = findHomeTourPopup<ql::RowStagePopup>(ql::RowStagePopup::kKind)) {
        tourLine("details popup: %s, %d of %d (%d%%)", tourRowName(details->values().row).c_str(),
                 details->values().progress, details->values().price, details->values().percent);
        tourLine("details popup preview: %d command(s) queued",
                 tourPress(home, [details] { return details->press(ql::RowStagePopup::kPreviewButton); }));
        // Closed before going on, because tourCostTargetLater takes an open popup of this kind as
        // the milestone announcement.
        details->close();
    } else {
        tourLine("details popup not opened (no selected entry with a row)");
    }
    view->press(ql::TargetPopup::kProgressButton);
    if (ql::TargetProgressPopup* progress = findHomeTourPopup<ql::TargetProgressPopup>(ql::TargetProgressPopup::kKind)) {
        tourLine("progress popup: mode %d, %d of %d, pool %d", progress->mode(), progress->progress(),
                 progress->price(), progress->pool());
        // This press queues the spending whose effect the second half reports. The progress popup
        // stays open here and is closed with the others at the end of the first stage.
        tourLine("progress popup spend: %d command(s) queued",
                 tourPress(home, [progress] { return progress->press(ql::TargetProgressPopup::kSpendButton); }));
    }
}

// Once the spent pool has moved the target on: the milestone it passed (announced by the home screen),
// then another entry made the target.
void tourCostTargetLater(ql::HomeMode& home) {
    // The popup comes from the first half. If it was never opened or is gone by now, this part is
    // skipped without a line.
    ql::TargetPopup* view = findHomeTourPopup<ql::TargetPopup>(ql::TargetPopup::kKind);
    if (view == nullptr) {
        return;
    }
    // The home screen refreshed the open target popup when the spending ran.
    ql::RowStagePopup* announced = findHomeTourPopup<ql::RowStagePopup>(ql::RowStagePopup::kKind);
    tourLine("milestone: the target shows %d%%, %s", view->storedPercent(),
             announced != nullptr ? "the details popup announces it" : "nothing announced");
    if (announced != nullptr) {
        announced->close();
    }
    // The row choice made the chosen character the player's own entry (the progress's first row).
    if (const ql::HomeSettings* progress = home.logic().getProgress()) {
        for (int i = 0; i < 2; ++i) {
            // A fresh card for each of the two rows, with only its row set, so nothing from the
            // first comparison carries over into the second.
            ql::RowOfferCard card;
            card.row = ql::DataTables::getRow(16, i);
            tourLine("the card of %s is the player's own entry: %s", tourRowName(card.row).c_str(),
                     ql::isGroupCardOwned(card, progress->headRowA) ? "yes" : "no");
        }
    }
    const ql::TargetPopup::Item* current = view->currentItem();
    tourLine("target popup select %s: %d command(s) queued",
             tourRowName(current != nullptr ? current->row : nullptr).c_str(),
             tourPress(home, [view] { return view->press(ql::TargetPopup::kSelectButton); }));
    // Only an entry with a row can name a group to show, so an empty selection ends the target
    // tour here.
    if (current != nullptr && current->row != nullptr) {
        tourLine("group of %s shown: %s", tourRowName(current->row).c_str(),
                 ql::showTargetGroup(current->row, &home) ? "yes" : "no");
    }
}

// Shows the smaller popups one after another and then runs the card, summary and ranking helpers,
// which need no popup. Popups still open at the end are left to the closing loop of the first
// stage.
void tourSmallPopups(ql::HomeMode& home) {
    ql::PopupManager* popups = ql::getPopupManager();
    // The manager takes over the popup with the unique_ptr, so the tour looks it up again by kind
    // and does nothing more when it was not shown.
    popups->showPopup(std::make_unique<ql::IntroPopup>(), true);
    if (ql::IntroPopup* intro = findHomeTourPopup<ql::IntroPopup>(ql::IntroPopup::kKind)) {
        intro->press(ql::IntroPopup::kContinueButton);
    }
    // Continuing should lead to an offer choice, so that popup is what proves the press worked.
    // The introduction counts as closed when a search by its kind no longer finds it.
    if (const ql::OfferChoicePopup* follow = findHomeTourPopup<ql::OfferChoicePopup>(ql::OfferChoicePopup::kKind)) {
        tourLine("introduction continued: follow-up page %d in mode %d, introduction %s", follow->page(),
                 follow->mode(), findHomeTourPopup<ql::IntroPopup>(ql::IntroPopup::kKind) == nullptr ? "closed" : "open");
    }

    ql::RewardEntry points(41, 25, nullptr, -1);
    ql::RewardViewRecord view(&points, 0);
    bool fellBack = false;
    // The callback stands for the reward's own view and only notes that it ran. The line reports a
    // conversion when the call answered true and the popup is really there; otherwise fellBack
    // tells whether the callback was used.
    const bool converted = ql::openConversionPopup(
        view, [&fellBack] { fellBack = true; }, &home);
    if (const ql::ConversionPopup* popup = findHomeTourPopup<ql::ConversionPopup>(ql::ConversionPopup::kKind);
        converted && popup) {
        tourLine("conversion popup: %d x type %d becomes %d x type %d", popup->offered().amount, popup->offered().type,
                 popup->converted().amount, popup->converted().type);
    } else {
        tourLine("conversion: not convertible now, %s", fellBack ? "the reward's own view instead" : "nothing");
    }

    // The first character row the model lets the player choose (the first row when none), with the next.
    const ql::GameData* character = ql::DataTables::getRow(16, 0);
    // Starts at row 0 so that there is a fallback. If rows 0 and 1 are unavailable and row 2 is
    // free, row 2 is chosen with row 3 as the next; if none of the first eight is free, row 0 is
    // offered with row 1, and the line below says the row is unavailable.
    const ql::GameData* chosen = character;
    for (int i = 0; i < 8; ++i) {
        if (const ql::GameData* row = ql::DataTables::getRow(16, i);
            row != nullptr && !home.logic().isRowMarkedUnavailable(row)) {
            chosen = row;
            break;
        }
    }
    const ql::GameData* next = chosen != nullptr ? ql::DataTables::getRow(16, chosen->getRowIndex() + 1) : nullptr;
    popups->showPopup(std::make_unique<ql::RowChoicePopup>(chosen, next), true);
    if (ql::RowChoicePopup* choice = findHomeTourPopup<ql::RowChoicePopup>(ql::RowChoicePopup::kKind)) {
        // The popup is built from the two rows alone, so it is given the home before the confirm
        // press, which has to queue its command there.
        choice->setHome(&home);
        // Asked before the press, so the line tells the state the press met and explains a count
        // of 0 commands.
        const bool unavailable = home.logic().isRowMarkedUnavailable(chosen);
        const int queued = tourPress(home, [choice] { return choice->press(ql::RowChoicePopup::kConfirmButton); });
        tourLine("row choice of %s confirmed: %s, %d command(s) queued", tourRowName(chosen).c_str(),
                 unavailable ? "the row is unavailable now" : "chosen", queued);
    }

    ql::RowOfferCard card;
    card.row = character;
    card.hasTimer = true;
    // Fills in the price and the timer of a card that so far has only a row and the timer flag;
    // the line below reads both.
    ql::updateOfferPrice(card, &home);
    ql::selectStateLabel(card, 0);
    // The cached row buys a table-68 row at a position of the row set: the first one the player may place.
    ql::RowOfferCard placed;
    // The loop stops at the first row whose check answers 0, meaning it may be placed. The same 1
    // is passed to this check and to the purchase below, so both speak of the same request. If
    // none of the eight rows passes, the card goes on without a row.
    for (int i = 0; i < 8 && placed.row == nullptr; ++i) {
        if (const ql::GameData* row = ql::DataTables::getRow(68, i);
            row != nullptr && home.logic().checkPlaceTable68Row(row, 1) == 0) {
            placed.row = row;
        }
    }
    // A negative regularPrice or timerSeconds means there is none, and its part is left out: price
    // 50 with regular price 80 prints "price 50 (from 80)", while price 50 with -1 prints "price
    // 50". The purchase is made while the arguments are worked out, so the line already carries
    // its result code.
    tourLine("offer card of %s: price %d%s%s, label %s; bought with the cached row: code %d",
             tourRowName(character).c_str(), card.price,
             card.regularPrice >= 0 ? ql::String::format(" (from %d)", card.regularPrice).c_str() : "",
             card.timerSeconds >= 0 ? (ql::String(", ") + card.timerText + " left").c_str() : "",
             card.shownLabel == 0 ? ql::kCardFirstLabel : ql::kCardSecondLabel, ql::buyWithCachedRow(placed, 1, &home));

    ql::PlayerSummary summary;
    ql::fillPlayerSummary(summary, false, 1, &home);
    // The summary may come without a text source, which prints as "none". The own delta is read
    // from the shared group state and not from the summary.
    tourLine("player summary: %s, score %d, counters %d/%d, group entries %d (own delta %d)",
             summary.textSource != nullptr ? summary.textSource->name.c_str() : "none", summary.score, summary.counterA,
             summary.counterB, summary.groupEntries, ql::GroupState::getInstance().getOwnGroupEntryDelta());

    std::vector<std::unique_ptr<ql::PlayerInfo>> players = ql::buildPlayerInfoList({}, home.player());
    // Sorted before the front is read, since the line names the first player by rank. An empty
    // list, or a first player without an id, prints nothing.
    ql::sortByRank(players);
    if (!players.empty() && players.front()->id != nullptr) {
        tourLine("ranked players: %zu, first %d-%d with %d", players.size(), players.front()->id->high,
                 players.front()->id->low, players.front()->values[0]);
    }
}

} // namespace

namespace {

// There is no default case, so a compiler that warns about unhandled enum values can point out a
// newly added result. The "?" after the switch covers a value outside the listed ones.
const char* tourSubmitName(ql::PlayerTagSubmit result) {
    switch (result) {
    case ql::PlayerTagSubmit::kAccountReset: return "account reset";
    case ql::PlayerTagSubmit::kEmpty: return "empty, text shown";
    case ql::PlayerTagSubmit::kInvalid: return "invalid, text shown";
    case ql::PlayerTagSubmit::kSent: return "sent";
    case ql::PlayerTagSubmit::kNotSent: return "not sent";
    }
    return "?";
}

// The player-tag entry as the player uses it: an empty submit, a valid tag, then the same tag again in a
// second entry while the first request is in flight.
void tourTagEntry() {
    ql::PopupManager* popups = ql::getPopupManager();
    std::string results;
    bool inputClosedAfterSend = false;
    bool openAfterSend = false;
    const char* const typed[] = {"", "#py28", "#PY28"};
    for (int i = 0; i < 3; ++i) {
        // Pass 0 opens an entry and submits nothing, so it stays open and pass 1 types the valid
        // tag into the same one. Pass 1 closes it, and pass 2 opens a second entry for the repeat.
        // Opening a popup in pass 1 as well would lose the case of correcting an empty submit.
        if (i != 1) {
            auto made = std::make_unique<ql::PlayerTagEntryPopup>();
            if (!popups->showPopup(std::move(made))) {
                tourLine("tag entry not opened");
                return;
            }
        }
        // The search can still return a popup that has been closed, so finding one is not enough;
        // typing into it would test nothing.
        auto* entry = dynamic_cast<ql::PlayerTagEntryPopup*>(popups->findPopupByType(ql::PlayerTagEntryPopup::kKind));
        if (entry == nullptr || entry->isClosed()) {
            tourLine("tag entry not open");
            return;
        }
        // The events follow the order of real typing: editing starts, the text arrives, then the
        // submit reads it. lastSubmit is therefore read only after the third step.
        entry->onInputEvent(ql::PlayerTagEntryPopup::kEditingStartsEvent);
        entry->typeText(ql::String(typed[i]));
        entry->onInputEvent(ql::PlayerTagEntryPopup::kSubmitEvent);
        results += std::string(i == 0 ? "" : "; ") + "\"" + typed[i] + "\" " + tourSubmitName(entry->lastSubmit());
        // Looked at before the close below, which would make the entry count as closed whatever
        // the send did. If more than one pass is sent, the last one decides both values; if none
        // is, both stay "no".
        if (entry->lastSubmit() == ql::PlayerTagSubmit::kSent) {
            inputClosedAfterSend = entry->input() != nullptr && !entry->input()->isShown();
            openAfterSend = !entry->isClosed() && !entry->isClosing();
        }
        if (i >= 1) {
            entry->close(); // the player closes it
        }
    }
    tourLine("tag entry: %s; after the send: input closed %s, entry open %s; requests in flight %d", results.c_str(),
             inputClosedAfterSend ? "yes" : "no", openAfterSend ? "yes" : "no",
             ql::HomeUiContext::getInstance().homeRequestCounter);
}

} // namespace

// Call repeatedly with a time that does not run backwards, and stop at the first true. The stage
// never returns to 0, so the first half runs once per process, but a call after the final true
// would run the second half again.
bool runHomePopupTour(double seconds) {
    // 0 means the first half has not run, 1 that its commands are still pending, 2 that the queue
    // was seen empty. The second half can also start from 1, when the time limit passes first.
    static int stage = 0;
    static double laterAt = 0.0;

    // Set before the check for a home, so the "no home" line has the right time too.
    gTourSeconds = seconds;
    ql::HomeMode* home = ql::runningHomeMode();
    if (home == nullptr || ql::getPopupManager() == nullptr) {
        tourLine("no home");
        return true;
    }
    if (stage == 0) {
        // Counted before anything is pressed, so the numbers show the home as the tour found it.
        tourLine("attention marks %d and %d", home->logic().countAttentionMarks(0),
                 home->logic().countAttentionMarks(1));
        tourCostTarget(*home);
        tourSmallPopups(*home);
        tourTagEntry();
        runHomeTourPanels(seconds);
        runHomeTourTextPages(seconds);
        runHomeTourTextDialogs(seconds);
        runHomeTourTextLines(seconds);
        runHomeTourTypesetText(seconds);
        runHomeTourTextSupport(*home, seconds);
        runHomeTourRowFields(seconds);
        runHomeTourConfirmation(*home, seconds);
        runHomeTourContentPopup(*home, seconds);
        runHomeTourCardMessage(seconds);
        runHomeTourKeyedLists(seconds);
        runHomeTourQuickMessages(seconds);
        runHomeTourRowValues(seconds);
        runHomeTourPlatformAccounts(seconds);
        runHomeTourAccountPages(seconds);
        runHomeTourWebBack(seconds);
        runHomeTourGameCenter(seconds);
        runHomeTourNativeUi(seconds);
        runHomeTourSystemQueries(seconds);
        runHomeTourListPopup(seconds);
        runHomeTourInfoPages(seconds);
        runHomeTourScreenReport(seconds);
        runHomeTourRecordRow(*home, seconds);
        runHomeTourEntryDetails(*home, seconds);
        runHomeTourBattleMode(seconds);
        runHomeTourOffscreenFrame(seconds);
        runHomeTourCharacterStats(*home, seconds);
        runHomeTourLookups(*home, seconds);
        runHomeTourSharedOperations(seconds);
        runHomeTourModelUtilities(seconds);
        runHomeTourNumberGrouping(seconds);
        runHomeTourPriceIcon(seconds);
        runHomeTourNoticeAddresses(seconds);
        runHomeTourItemList(seconds);
        runHomeTourModelReferences(seconds);
        runHomeTourMaterialRecords(seconds);
        runHomeTourDisplayRows(seconds);
        runHomeTourViewHelpers(seconds);
        runHomeTourCardVisual(seconds);
        runHomeTourScreenParts(seconds);
        runHomeTourSmallPanels(seconds);
        runHomeTourHolderEvents(seconds);
        runHomeTourHolderReactions(*home, seconds);
        runHomeTourButtonSounds(seconds);
        runHomeTourPopupKinds(*home, seconds);
        runHomeTourShapes(seconds);
        runHomeTourRibbon(seconds);
        runHomeTourClipHotspots(seconds);
        runHomeTourNameAccount(seconds);
        runHomeTourDownloadPanel(seconds);
        runHomeTourArenaScene(seconds);
        runHomeTourWorldObjects(seconds);
        runHomeTourRowModel(seconds);
        runHomeTourShellHelpers(seconds);
        runHomeTourMapServices(seconds);
        runHomeTourScreenTaps(seconds);
        runHomeTourTheme(*home, seconds);
        runHomeTourMapScreens(*home, seconds);
        // Only the target popup stays open for the milestone check.
        ql::PopupManager* popups = ql::getPopupManager();
        // The second half finds the target popup by its kind and reads any details popup as the
        // milestone announcement, so one left over from the first half would be reported as a
        // milestone that never happened.
        for (int i = 0; i < popups->getPopupCount(); ++i) {
            if (ql::Popup* popup = popups->getPopupAt(i);
                popup != nullptr && popup->getKind() != ql::TargetPopup::kKind) {
                popup->close();
            }
        }
        stage = 1;
        // Gives the commands at most a second and a half. Returning false here also means the
        // queue is first checked on a later call, after the home has had a chance to work on it.
        laterAt = seconds + 1.5; // at the latest
        return false;
    }
    if (stage == 1 && home->pendingCount() == 0) {
        // The commands ran: the home screen sees the change on its next frame.
        stage = 2;
        // The short extra wait can only bring the time forward. If the first half ended at 10.0
        // the limit is 11.5; a queue empty at 10.4 moves it to 10.5, while one empty at 11.45
        // leaves it at 11.5.
        laterAt = std::min(laterAt, seconds + 0.1);
    }
    if (seconds < laterAt) {
        return false;
    }
    // Comes first in the second half, because it needs the target popup and the announcement as
    // the commands left them, before the tours below open anything and closeAll clears the screen.
    tourCostTargetLater(*home);
    runHomeTourSelection(seconds);
    runHomeTourPanelScreens(seconds);
    runHomeTourKeyboardBar(seconds);
    runHomeTourTextEntryWidget(seconds);
    runHomeTourEditingKeys(seconds);
    runHomeTourScreenPopups(seconds);
    runHomeTourCollection(seconds);
    runHomeTourScreenHooks(seconds);
    runHomeTourResourceLoaders(seconds);
    runHomeTourSceneNodes(seconds);
    runHomeTourItemSlots(seconds);
    runHomeTourSlotCards(seconds);
    runHomeTourPointBounds(seconds);
    runHomeTourClipHandBack(seconds);
    runHomeTourRecentChoices(seconds);
    runHomeTourProjectedPolygons(seconds);
    runHomeTourModelPreviews(seconds);
    runHomeTourAnimatedViews(seconds);
    runHomeTourPartHelpers(seconds);
    // Clears what the second half left open, the target popup included, so the removal and the row
    // popups start from an empty screen.
    ql::getPopupManager()->closeAll();
    // The removal of the target first (once the commands before it ran), then the row popups over what
    // the queue holds after it (their own send would otherwise take the target away first).
    tourRemoveTarget(*home, seconds);
    // The step is put off until the queue is empty, which cannot happen inside this call. Without
    // a task queue there is nothing to wait with, so the other branch runs the step at once.
    if (ql::MainTaskQueue* queue = ql::mainTaskQueue()) {
        queue->pushDeferred(
            [] {
                // The home is looked up again at each check, because the one of this call may be
                // gone by then. No home also counts as ready, so the task does not wait forever;
                // it then finds no home itself and does nothing.
                const ql::HomeMode* running = ql::runningHomeMode();
                return running == nullptr || running->pendingCount() == 0;
            },
            std::make_shared<ql::Task>([seconds] {
                // Only the seconds are captured, by value, so the step is handed the time of this
                // call and not the moment it finally runs.
                if (ql::HomeMode* running = ql::runningHomeMode()) {
                    runHomeRowPopupsStep(*running, seconds);
                }
            }));
    } else {
        runHomeRowPopupsStep(*home, seconds);
    }
    // True ends the calls from outside, but the deferred step may still be waiting, so the main
    // task queue has to keep running for the row popups to appear.
    return true;
}
