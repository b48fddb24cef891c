/*
 * Calls the helpers that screens use for their popups, tabs and events, one small scenario per
 * function, and prints what each left behind. The entry point checks for a home mode and a popup
 * manager first, and the functions rely on that. A popup goes to the manager as a unique_ptr while
 * a raw pointer to it is kept for use until it is closed. State that the callbacks write to lives
 * in locals, so a callback must be removed or done with before its function returns.
 */
#include "main/HomeTourScreenHooks.h"

#include <memory>
#include <string>
#include <vector>

#include "screens/CollectionScreen.h"
#include "app/HomeMode.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeShortcuts.h"
#include "app/ListPopup.h"
#include "app/PlatformTexts.h"
#include "screens/RowCheckView.h"
#include "screens/RowQueuePopups.h"
#include "app/ScreenHooks.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "home/HomeLogic.h"
#include "home/PlayerState.h"
#include "home/ProgressRecord.h"
#include "main/HomeTourLine.h"
#include "main/HomeTourPopup.h"
#include "ui/Button.h"
#include "ui/DisplayObject.h"
#include "ui/Panel.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/ScreenCallables.h"

namespace {

void tourHooksListPopup(double seconds) {
    ql::PopupManager* popups = ql::getPopupManager();
    auto made = std::make_unique<ql::ListPopup>(ql::ListPopup::kRewardListType, ql::String());
    ql::ListPopup* list = made.get();
    // The raw pointer is touched only after showPopup has accepted the popup, as a refused one may
    // already be gone.
    if (!popups->showPopup(std::move(made))) {
        printHomeTourLine(seconds, "list entries: popup not opened");
        return;
    }
    list->addEntry(1, ql::String("first"), true);
    list->addEntry(2, ql::String("second"), true);
    list->addEntry(3, ql::String("third"));
    // The target is set first because the request callable takes no arguments and has only stored
    // state to go by.
    list->setRemovalTarget(2);
    const bool requested = list->removalRequest()();
    list->entryReset()(0);
    std::string left;
    int marked = 0;
    for (const ql::ListPopupEntry& entry : list->entries()) {
        if (!left.empty()) {
            left.push_back(',');
        }
        left.append(entry.text.c_str());
        marked += entry.marked ? 1 : 0;
    }
    list->raisePendingFlag();
    const auto test = list->pendingFlagTest();
    // Two statements rather than two calls inside the print, because the order in which arguments
    // are evaluated is not fixed. The second answer shows whether the first test used the flag up.
    const bool first = test();
    const bool second = test();
    const int type = list->listTypeQuery()();
    // The list's buffers as a screen keeps them, then reset.
    ql::ListState buffers;
    // Ids and flags are parallel arrays of this one length, so the count has to be set before they
    // are allocated and filled.
    buffers.count = static_cast<int>(list->entries().size());
    buffers.buffers.ids = std::make_unique<int32_t[]>(static_cast<size_t>(buffers.count));
    buffers.buffers.flags = std::make_unique<uint8_t[]>(static_cast<size_t>(buffers.count));
    for (int i = 0; i < buffers.count; ++i) {
        buffers.buffers.ids[static_cast<size_t>(i)] = list->entries()[static_cast<size_t>(i)].id;
        buffers.buffers.flags[static_cast<size_t>(i)] = list->entries()[static_cast<size_t>(i)].marked ? 1 : 0;
    }
    buffers.buffers.filled = true;
    ql::resetListState(buffers);
    list->close();
    const bool screenList = ql::openScreenListPopup();
    // openScreenListPopup returns only whether it worked, so the popup itself is found by its
    // kind.
    const auto* opened = findHomeTourPopup<ql::ListPopup>(ql::ListPopup::kKind);
    printHomeTourLine(seconds,
                      "list entries: removal %s, left %s with %d mark(s); pending flag %s then %s; type %d; "
                      "screen list %s (type %d); buffers reset to %d entries, word %08x",
                      requested ? "requested" : "refused", left.c_str(), marked, first ? "yes" : "no",
                      second ? "yes" : "no", type, screenList ? "open" : "not open",
                      opened != nullptr ? opened->listType() : -1, buffers.count, buffers.stateWord);
    if (opened != nullptr) {
        const_cast<ql::ListPopup*>(opened)->close();
    }
}

void tourHooksPlatformTexts(double seconds) {
    ql::PlatformTextTable table;
    table.set("greeting", "Welcome back", "Hi");
    ql::PlatformTextRequest found;
    ql::PlatformTextRequest missing;
    ql::PlatformTextRequest failed;
    ql::requestPlatformText(table, ql::String("greeting"), found);
    ql::requestPlatformText(table, ql::String("farewell"), missing);
    // The same absent key goes through both request functions: the plain one reports through the
    // request alone, this one also returns an error text.
    const ql::String error = ql::requestPlatformTextOrError(table, ql::String("farewell"), failed);
    printHomeTourLine(seconds, "platform texts: \"%s\" state %d; missing state %d, %d delivered; error \"%s\"",
                      found.text.c_str(), found.state, missing.state, missing.deliveries, error.c_str());
}

void tourHooksShellEvents(ql::HomeMode& home, double seconds) {
    int notices = 0;
    int offerStates = 0;
    // Only the address of this local matters: it is the key under which the listener is added and
    // later removed.
    const int owner = 0;
    // The listener writes to locals of this function, so removeOwner has to run before it returns;
    // an early return added in between would leave the listener with dead references.
    home.progressRecord().add(&owner, [&](ql::ProgressChange change, int32_t, int32_t) {
        ++notices;
        offerStates += change == ql::ProgressChange::kOfferState ? 1 : 0;
    });
    const ql::PlayerState* player = home.logic().getPlayerState();
    const std::vector<const ql::GameData*> characters =
        player != nullptr ? player->collectDerivedList(0) : std::vector<const ql::GameData*>();
    ql::RowCheckView view(characters.empty() ? nullptr : characters.front(), home);
    ql::HomeShellEventState state;
    const bool listOpened = ql::onHomeShellEvent(home, state, ql::kShellEventList);
    const int afterList = notices;
    ql::onHomeShellEvent(home, state, ql::kShellEventOffers);
    // Each count is the rise since the step before: totals of 2, 5 and 6 give 2, 3 and 1.
    const int afterOffers = notices - afterList;
    ql::resumeAndRefresh(home);
    const int afterResume = notices - afterList - afterOffers;
    home.progressRecord().removeOwner(&owner);
    const auto* list = findHomeTourPopup<ql::ListPopup>(ql::ListPopup::kKind);
    printHomeTourLine(seconds,
                      "shell events: 87 sent %d notice(s), list %s (type %d); 12 sent %d with %d offer state(s); "
                      "resume sent %d; row check %s",
                      afterList, listOpened ? "opened" : "not opened", list != nullptr ? list->listType() : -1,
                      afterOffers, offerStates, afterResume, view.check().isChecked() ? "checked" : "unchecked");
    if (list != nullptr) {
        const_cast<ql::ListPopup*>(list)->close();
    }
}

void tourHooksQueuePanel(ql::HomeMode& home, double seconds) {
    ql::RowQueuePanel* panel = openHomeTourPopup(std::make_unique<ql::RowQueuePanel>(
        ql::popup_parts::kQuestionKind, ql::String(ql::popup_parts::kQuestionExport), &home));
    if (panel == nullptr || panel->closeButton() == nullptr) {
        printHomeTourLine(seconds, "queue panel: not opened");
        return;
    }
    // Calls the handler directly with the panel's own button, as a press would. A panel still on
    // its way out and one already closed are both reported as closing.
    panel->onButtonPressed(*panel->closeButton());
    printHomeTourLine(seconds, "queue panel: close pressed, panel %s, head popup %s",
                      panel->isClosing() || panel->isClosed() ? "closing" : "open",
                      panel->openedHead() ? "opened" : "not opened");
}

// A content that takes three frames to end once told to finish.
class TourHooksContent final : public ql::SwitchedContent {
public:
    // Three step() calls bring the content to done: 3, 2, 1, 0. Before finish() the value is -1,
    // so isDone() is false and step() changes nothing.
    void finish() override { left_ = 3; }
    bool isDone() const override { return left_ == 0; }
    void step() {
        if (left_ > 0) {
            --left_;
        }
    }

private:
    int left_ = -1; // not finishing
};

void tourHooksTabsAndContents(ql::HomeMode& home, double seconds) {
    ql::PopupManager* popups = ql::getPopupManager();
    const ql::PlayerState* player = home.logic().getPlayerState();
    const std::vector<const ql::GameData*> characters =
        player != nullptr ? player->collectDerivedList(0) : std::vector<const ql::GameData*>();
    if (characters.empty()) {
        printHomeTourLine(seconds, "two tabs: no character");
        return;
    }
    auto made = std::make_unique<ql::CollectionScreen>(characters.front(), &home, 400.0f, 240.0f);
    ql::CollectionScreen* screen = made.get();
    // The order of the two tests matters: the screen is asked for its second tab only once
    // showPopup has accepted it.
    if (!popups->showPopup(std::move(made), true, true) || screen->tabButton(1) == nullptr) {
        printHomeTourLine(seconds, "two tabs: screen not opened");
        return;
    }
    ql::MovieClip* first = screen->tabButton(0)->getOwnerClip();
    ql::MovieClip* second = screen->tabButton(1)->getOwnerClip();
    // A face counts as selected when it stands on the frame with the selected label; another frame
    // reads as unselected.
    auto shows = [](const ql::MovieClip* face) {
        if (face == nullptr) {
            return "none";
        }
        return face->getCurrentFrame() == face->getFrameIndexByLabel(ql::kTabSelectedLabel) ? "selected"
                                                                                          : "unselected";
    };
    ql::showTwoTabSelection(*screen, first, second, false);
    // Noted as text at once, because playStateFrames works on the same two clips next. The
    // std::string is needed since the helper returns plain char pointers, which cannot be joined
    // with +.
    const std::string afterTabs = std::string(shows(first)) + "/" + shows(second);
    bool stopped = false;
    ql::playStateFrames(first, second, true, stopped);
    const std::string afterState = std::string(shows(first)) + "/" + shows(second);
    // The two faces come from the screen's tab buttons, so nothing below this close may use them.
    screen->close();

    TourHooksContent* shown = nullptr;
    int steps = 0;
    // The factory notes each content it makes, and the step callback moves the latest one on. This
    // works only while the old content finishes before the next is made; otherwise the steps would
    // go to the new one and the old would never be done.
    ql::ContentSwitcher switcher(
        [&shown](int) {
            auto content = std::make_unique<TourHooksContent>();
            shown = content.get();
            return content;
        },
        [&](float) {
            ++steps;
            shown->step();
        });
    switcher.select(0);
    // Content 0 has to wind down before content 1 shows, which takes it three steps.
    switcher.select(1);
    // The answer tells whether a repeated index makes a new content: false is printed as "kept".
    const bool again = switcher.select(1);
    printHomeTourLine(seconds,
                      "two tabs: %s; settled %s (%s); contents: %d showing after %d finishing step(s), the same "
                      "index again %s",
                      afterTabs.c_str(), afterState.c_str(), stopped ? "stopped" : "playing", switcher.currentIndex(),
                      steps, again ? "remade" : "kept");
}

void tourHooksEvents(ql::HomeMode& home, double seconds) {
    // Starts as true so that a "no" in the print can only come from reportChoiceEvent.
    bool pending = true;
    int refreshes = 0;
    const bool choice = ql::reportChoiceEvent(2, nullptr, pending, [&refreshes] { ++refreshes; });
    const ql::PlayerState* player = home.logic().getPlayerState();
    const std::vector<const ql::GameData*> characters =
        player != nullptr ? player->collectDerivedList(0) : std::vector<const ql::GameData*>();
    const bool link = ql::sendLinkEvent(characters.empty() ? nullptr : characters.front(), ql::String("collection"));
    // Compared by address with the home's logic below, to see that the global accessor leads to
    // this very object.
    const ql::HomeLogic* accessor = ql::getModelAccessor();
    printHomeTourLine(seconds, "screen events: choice %s (pending %s, %d refresh), link %s; model accessor %s",
                      choice ? "sent" : "dropped", pending ? "yes" : "no", refreshes, link ? "sent" : "dropped",
                      accessor == &home.logic() ? "the home's logic" : "missing");
}

void tourHooksRefreshAndForward(ql::HomeMode& home, double seconds) {
    ql::PopupManager* popups = ql::getPopupManager();
    auto made = std::make_unique<ql::ListPopup>(ql::ListPopup::kRewardListType, ql::String());
    ql::ListPopup* list = made.get();
    if (!popups->showPopup(std::move(made))) {
        printHomeTourLine(seconds, "forwarders: popup not opened");
        return;
    }
    ql::refreshTopAndHome(*list, &home);
    // Taken before the owner hook runs, so a refresh by the hook is not in the printed count.
    const int refreshes = list->refreshes();
    // The holder's refresh of the top popup, run as the list's owner hook.
    int hooked = 0;
    // A home without a controller skips the hook, and the print then shows 0 runs.
    if (ql::HomeScreenHolder* holder = home.controller()) {
        const auto hook = ql::makeOwnerHook(*holder, &ql::HomeScreenHolder::refreshTopPopupA, *list);
        hook();
        ++hooked;
    }
    list->close();

    ql::PanelLook look;
    look.fullScreen = true;
    look.headerExport = ql::String(ql::Panel::kDefaultHeader);
    ql::Popup* framed = openHomeTourPopup(std::make_unique<ql::Popup>(
        ql::popup_parts::kQuestionKind, ql::String(ql::popup_parts::kQuestionExport), look));
    const ql::DisplayObject* homeButton =
        framed != nullptr ? ql::findHeaderChild(*framed, ql::Panel::kHeaderHomeName) : nullptr;
    const ql::HomeServiceCallables forwarders = ql::makeHomeServiceCallables(home);
    // The item is asked for on the framed popup's clip, so without that popup the forwarder is not
    // called and null is reported as "not added".
    const ql::FlyingItem* flying =
        framed != nullptr ? forwarders.flyingItem(4, framed->getClip()) : nullptr;
    printHomeTourLine(seconds, "forwarders: top and home refreshed (%d refresh(es)), owner hook run %d; header %s, %s; "
                      "flying item %s",
                      refreshes, hooked, framed != nullptr && framed->header() != nullptr ? "shown" : "none",
                      homeButton != nullptr && homeButton->isVisible() ? "home button visible" : "no home button",
                      flying != nullptr ? "added" : "not added");
    // Closed only after the print, which still looks at the popup's header and home button.
    if (framed != nullptr) {
        framed->close();
    }
}

void tourHooksVariantSwitch(ql::HomeMode& home, double seconds) {
    const ql::GameData* bow = ql::DataTables::findInTable(ql::String("bow"), 29, nullptr);
    ql::RowVariantView view(bow, home);
    auto name = [](const ql::GameData* row) { return row != nullptr ? row->getName().c_str() : "none"; };
    const std::string first = name(view.shownVariant());
    view.refreshVariantSwitch(1);
    const std::string forward = name(view.shownVariant());
    // A second step of 1 in the same direction: with two variants, a switch that goes round shows
    // the first one again.
    view.refreshVariantSwitch(1);
    const std::string wrapped = name(view.shownVariant());
    home.progressRecord().notify(ql::ProgressChange::kChanged);
    // A row panel over the player's first character.
    const ql::PlayerState* player = home.logic().getPlayerState();
    const std::vector<const ql::GameData*> characters =
        player != nullptr ? player->collectDerivedList(0) : std::vector<const ql::GameData*>();
    ql::RowPanel* panel = openHomeTourPopup(std::make_unique<ql::RowPanel>(
        ql::popup_parts::kQuestionKind, ql::String(ql::popup_parts::kQuestionExport),
        characters.empty() ? nullptr : characters.front(), home));
    // Sent again now that the panel is open. The variant printed as "after a change" is read
    // below, after both notices.
    home.progressRecord().notify(ql::ProgressChange::kChanged);
    printHomeTourLine(seconds, "variant switch of %s: switch %s, companion %s; %s, forward %s, forward again %s, "
                      "after a change %s; row panel \"%s\"",
                      name(bow), view.switchWidget().isVisible() ? "shown" : "hidden",
                      view.companion().isVisible() ? "shown" : "hidden", first.c_str(), forward.c_str(),
                      wrapped.c_str(), name(view.shownVariant()), panel != nullptr ? panel->rowDisplay().c_str() : "-");
    if (panel != nullptr) {
        panel->close();
    }
}

} // namespace

void runHomeTourScreenHooks(double seconds) {
    ql::HomeMode* home = ql::runningHomeMode();
    // Tested once for all the functions below, which use the home and the manager without checking
    // again.
    if (home == nullptr || ql::getPopupManager() == nullptr) {
        printHomeTourLine(seconds, "screen hooks: no home");
        return;
    }
    tourHooksListPopup(seconds);
    tourHooksPlatformTexts(seconds);
    tourHooksShellEvents(*home, seconds);
    tourHooksQueuePanel(*home, seconds);
    tourHooksTabsAndContents(*home, seconds);
    tourHooksEvents(*home, seconds);
    tourHooksRefreshAndForward(*home, seconds);
    tourHooksVariantSwitch(*home, seconds);
}
