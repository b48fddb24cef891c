#pragma once

#include <cstdint>
#include <functional>
#include <memory>

// The home's popups over the combined reward ladder, the introduction and its follow-up page, reward
// conversions and row choices: how each is opened and what its confirmation queues. They read the running
// home mode (or the one given) and change the model only by queuing commands with it. Main thread only.

namespace ql {

class HomeLogic;
class HomeMode;
class Popup;
class RewardViewRecord;
class RowChoicePopup;
struct RewardEntry;

// The entry popup of the ladder tier at listIndex, linked to the home's model (null without a ladder tier
// there), and its opener: shown centred with a backing; false without the tier or when one is open.
std::unique_ptr<Popup> makeCombinedEntryPopup(int32_t listIndex, HomeMode* home = nullptr);
bool openCombinedEntryPopup(int32_t listIndex, HomeMode* home = nullptr);
// The ladder overview with its rows (null without a ladder), and its opener: shown as it is (not centred,
// no backing); false without a ladder.
std::unique_ptr<Popup> makeCombinedChoicePopup(HomeMode* home = nullptr);
bool openCombinedChoicePopup(HomeMode* home = nullptr);
// The follow-up popup on the page in the mode.
bool openKind153Popup(int32_t page, int32_t mode);
// For the introduction (kind 20): closes it, then opens the follow-up popup on page 2 in mode 1. False for
// any other popup.
bool closeAndOpenKind153(Popup& popup);
// The logic's objection to showing a reward's conversion: 1 without a player, 2 when the conversion gives
// nothing, else 0.
int conversionObjection(const HomeLogic& logic, const RewardEntry& entry);
// When the view's reward is convertible and the logic does not object, the conversion popup opens (true);
// else the fallback runs (when given) and the answer is false.
bool openConversionPopup(const RewardViewRecord& view, const std::function<void()>& fallback,
                         const HomeMode* home = nullptr);
// The row choice popup's confirmation: when the model marks the popup's row unavailable, a floating text
// and nothing else (false); otherwise a sound, the command for the second row (when there is one), then
// the command for the first row, and the popup closes (true).
bool confirmRowChoice(RowChoicePopup& popup, HomeMode* home = nullptr);
// Kinds 20, 132, 153, 162, 163 and 164 in the popup kind registry.
void registerHomeActionPopupKinds();

} // namespace ql
