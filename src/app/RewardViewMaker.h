#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"

// What the application's popups ask of the reward screens: a reward entry's view, a bundle's views and the
// reward popups. The screens library makes them and the client installs its maker at start-up
// (installRewardViewMaker); without one the views are not made (null) and the popups are not shown
// (false). Also small helpers of the home's card views: a clip's frame by view mode, a grid of cards, a
// debug line for a list of rows. Main thread only.

namespace ql {

class DisplayObject;
class GameData;
class HomeMode;
class MovieClip;
class Popup;
class RewardBundle;
class RewardSlot;
class Sprite;
struct RewardEntry;

struct RewardViewMaker {
    // The view of one reward entry in a layout code (its amount is the entry's value).
    std::function<std::unique_ptr<DisplayObject>(const RewardEntry& reward, int32_t layout)> entryView;
    // A bundle's reward views in their popup clip (list mode -1: the clip decides), under a title.
    std::function<std::unique_ptr<DisplayObject>(const RewardBundle& bundle, int32_t listMode, const String& title)>
        bundleView;
    // Shows the bundle's confirm popup; with followUp its state moves on to shown through a home command.
    std::function<bool(const RewardBundle* bundle, int displayMode, bool followUp, HomeMode* home)> showBundlePopup;
    // The claim popups of an item row and of a reward slot, for the caller to show.
    std::function<std::unique_ptr<Popup>(const GameData* item, int32_t entryId, int32_t second, bool secondArea,
                                         HomeMode* home)>
        itemRewardPopup;
    std::function<std::unique_ptr<Popup>(const RewardSlot& slot, int32_t entryId, int32_t second, HomeMode* home)>
        slotRewardPopup;
    // The reward grid popup (kind 87) of a batch of reward groups: numbered index + 1, or under its fixed
    // title; the caller shows it and then fills it (IRewardGridPopup, app/RewardGroupPopups.h).
    std::function<std::unique_ptr<Popup>(int32_t index, bool fixedTitle)> rewardGridPopup;
};

// Puts the maker in place (an empty one takes it away) and hands back the previous one.
RewardViewMaker installRewardViewMaker(RewardViewMaker maker);
const RewardViewMaker& rewardViewMaker();

// The maker's operations; null / false while no maker (or no such operation) is installed.
std::unique_ptr<DisplayObject> makeRewardEntryView(const RewardEntry& reward, int32_t layout);
std::unique_ptr<DisplayObject> makeRewardBundleView(const RewardBundle& bundle, int32_t listMode,
                                                    const String& title = String());
bool showRewardBundlePopup(const RewardBundle* bundle, int displayMode, bool followUp, HomeMode* home = nullptr);
std::unique_ptr<Popup> makeItemRewardPopup(const GameData* item, int32_t entryId, int32_t second,
                                           bool secondArea = true, HomeMode* home = nullptr);
std::unique_ptr<Popup> makeSlotRewardPopup(const RewardSlot& slot, int32_t entryId, int32_t second,
                                           HomeMode* home = nullptr);
std::unique_ptr<Popup> makeRewardGridPopup(int32_t index, bool fixedTitle);

// The text a reward is shown with: the model's name of the reward (rewardDisplayName of home/RewardLists.h:
// its row's, item's, variant's or type's localized text); when that is empty, the row's localized name
// (its text key, else its name) when it names a row; else "type N".
String rewardDisplayName(const RewardEntry* reward);
// A row's localized name (its text key's text), else its name; empty for null.
String localizedRowName(const GameData* row);

// Modes 1 and 0 show the labels "mode_1" and "mode_0"; any other mode the frame (1000 - 4n) modulo the
// clip's frame count (never negative). A clip without frames, or missing the label, is left as it is.
// Returns the frame shown, or -1 when the clip did not change.
int setClipFrameForMode(MovieClip* clip, int32_t mode, int32_t n);

// Places the sprite's children in rows of `count`, each row centred on x = 0 and below the previous one;
// a cell is as wide and tall as the largest child. Nothing for a count below 1 (reported).
void layoutGrid(Sprite& sprite, int count);

// "name, name, ... (number)" for a debug line: at most 32 names, then "…".
String describeRows(const std::vector<const GameData*>& rows, int32_t number);

} // namespace ql
