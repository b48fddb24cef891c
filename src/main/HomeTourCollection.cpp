/*
 * Opens the collection screen for the player's first character, presses through its tabs and one
 * row cell, and then tries the gated list popup. The popup manager owns the screen once it is
 * shown, while this code keeps a plain pointer to press buttons and read results. What a press did
 * is measured by comparing the home's pending command count before and after it. Missing
 * preconditions print a line and end the step early.
 */
#include "main/HomeTourCollection.h"

#include <cstdio>
#include <memory>

#include "screens/CollectionScreen.h"
#include "app/HomeMode.h"
#include "app/HomeScreen.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeShortcuts.h"
#include "app/ListPopup.h"
#include "data/GameData.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/PlayerState.h"
#include "main/HomeTourLine.h"
#include "ui/PopupManager.h"

void runHomeTourCollection(double seconds) {
    auto line = [seconds](const char* format, auto... values) { printHomeTourLine(seconds, format, values...); };
    ql::HomeMode* home = ql::runningHomeMode();
    ql::PopupManager* popups = ql::getPopupManager();
    // A null home gives a null player here, so the check below covers both.
    const ql::PlayerState* player = home != nullptr ? home->logic().getPlayerState() : nullptr;
    if (player == nullptr || popups == nullptr) {
        line("collection screen: no home");
        return;
    }
    const auto characters = player->collectDerivedList(0);
    const ql::GameData* subject = characters.empty() ? nullptr : characters.front();
    if (subject == nullptr) {
        line("collection screen: the player has no character");
        return;
    }
    auto made = std::make_unique<ql::CollectionScreen>(subject, home, 400.0f, 240.0f);
    ql::CollectionScreen* screen = made.get();
    // The order of the test matters: if the popup is refused, the short circuit keeps the screen
    // pointer from being used after its ownership was given away.
    if (!popups->showPopup(std::move(made), true, true) || screen->tabButton(0) == nullptr) {
        line("collection screen of %s not opened", subject->getNameString().c_str());
        return;
    }
    // A screen of the player's belongings: the home bar with the counters stands in front of it.
    const ql::HomeScreenHolder* holder = home->controller();
    ql::HomeScreen* homeScreen = holder != nullptr ? holder->homeScreen.get() : nullptr;
    // Being in front is judged by the bar's parent: it must currently hang in the popup manager's
    // layer 2.
    const bool barInFront = homeScreen != nullptr && homeScreen->homeBar().getParent() == &popups->layer(2);
    const int screenKind = screen->kindValue();
    const bool ownsKind = screen->isKindValue145();
    int counts[ql::CollectionScreen::kTabCount] = {};
    bool titlesEmpty = false;
    // Runs downwards so that tab 0 is pressed last and its cells are the ones left showing for the
    // row press below.
    for (int tab = ql::CollectionScreen::kTabCount - 1; tab >= 0; --tab) {
        screen->tabButton(tab)->press();
        counts[tab] = screen->cellCount();
        // The empty notice is noted just for tab 3, and the flag then stays set while the lower
        // tabs are pressed.
        titlesEmpty = titlesEmpty || (tab == 3 && screen->isEmptyListShown());
    }
    const ql::String selected = screen->selectedText();
    // The main tab is the last pressed: its first row cell (the empty choice comes first).
    ql::CollectionCell* cell = screen->cellCount() > 1 ? screen->cell(1) : nullptr;
    // Taken after the tabs, so the difference printed below counts the row press alone.
    const size_t before = home->pendingCount();
    if (cell != nullptr) {
        cell->press();
    }
    line("collection screen of %s: tabs of %d, %d, %d, %d cells (titles empty: %s), choice \"%s\"; pressed %s: "
         "%zu command(s) queued (slot %d), closed %s",
         subject->getNameString().c_str(), counts[0], counts[1], counts[2], counts[3], titlesEmpty ? "yes" : "no",
         selected.c_str(), cell != nullptr && cell->row() != nullptr ? cell->row()->getNameString().c_str() : "none",
         home->pendingCount() - before, screen->modeValue(), screen->isClosing() || screen->isClosed() ? "yes" : "no");
    // Closed here as well, for the case that no cell was there to press.
    screen->close();
    line("collection screen kind %d: belongings %s, home bar kept up %s, in front %s", screenKind,
         ownsKind ? "yes" : "no", screen->keepsHomeBarVisible() ? "yes" : "no", barInFront ? "yes" : "no");

    // The home's gated list: type 9, unless bit 9 of the home's configuration value 28 is set.
    const ql::HomeContext* context = home->context();
    const bool gated = context != nullptr && context->isConfigValueBitSet(ql::kGatedListConfigBit);
    const bool opened = ql::openListPopupKind9(context);
    // The cast gives null when the top popup is of another type; the type is then printed as -1.
    const auto* list = dynamic_cast<const ql::ListPopup*>(popups->getTopPopup());
    line("gated list popup: bit %d %s, opened %s (type %d)", ql::kGatedListConfigBit, gated ? "set" : "clear",
         opened ? "yes" : "no", opened && list != nullptr ? list->listType() : -1);
    // Testing `opened` too keeps a list popup that was already on top from being closed by this
    // step.
    if (opened && list != nullptr) {
        popups->getTopPopup()->close();
    }
}
