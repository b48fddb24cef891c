/*
 * Plays a fixed script against a server that sends group messages in a known order: group data, a
 * result that opens the event popup, one that closes it, ranking lists, a result that opens it
 * again, and group data without a group. Each step waits for its effect in the game state instead
 * of sending anything to the server. Reads of that state go through onMain, and what is needed
 * later is carried out of the call as values.
 */
#include "main/GroupUiTest.h"

#include <utility>

#include "app/GameInstance.h"
#include "app/GroupEntryLists.h"
#include "app/GroupRecords.h"
#include "app/GroupState.h"
#include "app/LazyPanel.h"
#include "app/UiTest.h"
#include "main/HomeUiTestSteps.h"
#include "screens/RankingPanel.h"
#include "screens/home/HomeLayoutNames.h"
#include "ui/Button.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"

namespace {

using ql::String;

constexpr int kEventPopupKind = ql::group_entries::kGroupEventPopupKind;
constexpr int kPagedKind = ql::PopupManager::kPagedPopupKind;
constexpr int kExpectedMembers = 3;  // the server's member list of the own group
// Both ranking lists, the page's own and the unasked one, must be of this kind.
constexpr int kExpectedRankingKind = 3;

class GroupUiTest final : public HomeUiTestSteps {
public:
    GroupUiTest(ql::GameInstance& game, ql::UiTestDone onDone)
        : HomeUiTestSteps(String("group"), game, std::move(onDone)) {
        // The server's group messages come a few seconds apart.
        timeoutMs = 6000;
    }

    String describe() const override {
        return String("group popups: the group event popup opened and closed by the server's group results and by "
                      "its close button, a ranking list reaching the ranking panel under an open paged popup, and "
                      "the member list and the group's stream emptied when the player leaves the group");
    }

    // The first waits end the run when they fail, since the later steps build on them. From the
    // ranking check on, a failed step is reported and the script still goes on to the leaving of
    // the group.
    void run() override {
        if (!enterHome()) {
            return;
        }
        const bool inGroup = pollUntil(
            [this] {
                // All three conditions are tested in one call, so they hold at the same moment;
                // being in a group is not enough while the member list is still missing or of
                // another size.
                return onMain([] {
                    const ql::GroupState* group = ql::GroupState::findInstance();
                    return group != nullptr && group->isInGroup() && group->members() != nullptr &&
                           static_cast<int>(group->members()->size()) == kExpectedMembers;
                });
            },
            String::format("the group data and the own group's details give a group of %d members", kExpectedMembers));
        if (!inGroup) {
            return;
        }
        // 114 opens the event popup; 113 closes it.
        if (!pollUntil([this] { return kindOpen(kEventPopupKind); },
                       String::format("a group result of code 114 opened the group event popup (kind %d)",
                                      kEventPopupKind)) ||
            !waitKindClosed(kEventPopupKind, String::format("a group result of code 113 closed the group event popup"))) {
            return;
        }
        checkRankingUnderPagedPopup();
        // The server opens the event popup once more: the player closes it.
        if (pollUntil([this] { return kindOpen(kEventPopupKind); },
                      String("the group event popup opened again by a group result of code 114"))) {
            // Only a popup that was seen to open is closed; without it the run still waits for the
            // group to be left.
            closeEventPopup();
        }
        const bool left = pollUntil(
            [this] {
                return onMain([] {
                    const ql::GroupState* group = ql::GroupState::findInstance();
                    // A missing group state does not count as having left: the state must be there
                    // and say that there is no group.
                    return group != nullptr && !group->isInGroup();
                });
            },
            String("the group data without a group came"));
        if (left) {
            // Both answers are taken in the same call. A missing panel or list gives -1, which
            // fails the check for 0 below and shows up in its message.
            const auto [membersGone, streamLeft] = onMain([] {
                const ql::GroupState* group = ql::GroupState::findInstance();
                ql::LazyPanel* panel = ql::getLazyPanelA();
                const ql::LazyStreamList* list = panel != nullptr ? panel->getTeamPart() : nullptr;
                return std::make_pair(group != nullptr && group->members() == nullptr,
                                      list != nullptr ? static_cast<int>(list->items.size()) : -1);
            });
            check(membersGone, String("group"), String("leaving the group let the member list go"));
            check(streamLeft == 0, String("group"),
                  String::format("leaving the group emptied the group's stream (%d entries left)", streamLeft));
        }
        // Popups take a while to close, so the last look comes after a pause.
        waitFor(300);
        check(noPopupOpen(), String("popup"), String("no popup is left open over the home"));
    }

private:
    // The season ranking's paged popup opened by its home button: its page asks for its ranking list, and
    // the server sends one more unasked while the popup is open; both reach the ranking panel all the same.
    // Then the popup is closed by its close button.
    void checkRankingUnderPagedPopup() {
        // Read before the tap, because the page's list may arrive as soon as the popup opens; a
        // revision read later could already include it, and the first wait would then miss it.
        int revision = onMain([] { return ql::rankingPanel().revision(); });
        if (!openFromHome(ql::kHomeSeasonRankingButton, kPagedKind)) {
            return;
        }
        // The two lists are told apart only by their order: the first change of the revision is
        // taken as the page's own list.
        const char* const kArrivals[] = {"the season ranking page's own ranking list came",
                                         "the ranking list the server sent unasked came"};
        for (const char* arrival : kArrivals) {
            bool pagedOpen = false;
            int kind = -1;
            const bool arrived = pollUntil(
                [this, &revision, &pagedOpen, &kind] {
                    return onMain([&revision, &pagedOpen, &kind] {
                        const ql::RankingPanel& ranking = ql::rankingPanel();
                        if (ranking.revision() == revision) {
                            return false;
                        }
                        // The new revision becomes the mark for the next round. With 4 before the
                        // tap, the first round ends at 5 and the second waits for something other
                        // than 5.
                        revision = ranking.revision();
                        kind = ranking.listKind();
                        ql::PopupManager* popups = ql::PopupManager::findInstance();
                        // Looked up in the same call that sees the new revision, so it tells
                        // whether the popup was open when the list was noticed, not some time
                        // later.
                        pagedOpen = popups != nullptr && popups->findOpenPopupType4() != nullptr;
                        return true;
                    });
                },
                String(arrival));
            if (!arrived) {
                // Leaves the loop, not the method, so the popup is still closed below and does not
                // cover the later steps.
                break;
            }
            check(pagedOpen && kind == kExpectedRankingKind, String("ranking"),
                  String::format("the ranking panel took the list of kind %d (%d expected) with the paged popup %s",
                                 kind, kExpectedRankingKind, pagedOpen ? "open" : "closed"));
        }
        closeTopPopup(ql::homeName(ql::kHomeSeasonRankingButton), kPagedKind);
    }

    // The event popup closed by the player: a tap on its close button, which must show and take the tap.
    void closeEventPopup() {
        ql::Button* close = onMain([this]() -> ql::Button* {
            ql::PopupManager* popups = ql::PopupManager::findInstance();
            ql::Popup* open = popups != nullptr ? popups->findPopupByType(kEventPopupKind) : nullptr;
            ql::Button* button = open != nullptr ? open->closeButton() : nullptr;
            // A button that is gone, hidden or disabled is treated like a missing one, so the
            // check below fails instead of a tap being sent to nothing.
            return button != nullptr && isLive(button) && button->isVisible() && button->isEnabled() ? button
                                                                                                     : nullptr;
        });
        if (!check(close != nullptr, String("close"),
                   String::format("the group event popup (kind %d) shows its close button", kEventPopupKind))) {
            return;
        }
        quickTap(close);
        waitKindClosed(kEventPopupKind,
                       String::format("the popup of kind %d from a group result of code 114 closed by a tap on its "
                                      "close button",
                                      kEventPopupKind));
    }
};

} // namespace

// The class is local to this source file, so tests of this kind are made through here and handed
// out as the general test type.
std::unique_ptr<ql::UiTest> makeGroupUiTest(ql::GameInstance& game, ql::UiTestDone onDone) {
    return std::make_unique<GroupUiTest>(game, std::move(onDone));
}
