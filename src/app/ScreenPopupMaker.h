#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// What the application asks of the screens library's popups: their kinds in the popup kind registry and,
// for the popups made from what they show, a maker per popup. The screens library fills it and the client
// installs it at start-up (installScreenPopups, screens/ScreenPopups.h); without one those kinds are not
// registered, the popups are not made (null) and the ranking lists that arrive go nowhere. Main thread only.

namespace ql {

class FieldRecord;
class GameData;
class HomeEntry;
class HomeMode;
class Popup;

// The rewarded-rows popup's kind (the offer popup is one of its forms).
inline constexpr int kRowRewardPopupKind = 141;
// The offer popup's slots: the offers it shows at most.
inline constexpr int kOfferPopupSlots = 6;
// The row stage popup's kind: one row of the home's row queue on a full-screen stage.
inline constexpr int kRowStagePopupKind = 160;

// What the row stage popup shows: the row and, opened with the details of the selected cost entry, the
// progress made towards its price, the percent that is and what the rest costs.
struct RowStageValues {
    const GameData* row = nullptr;
    int32_t progress = 0;
    int32_t price = 0;
    int32_t percent = 0;
    int32_t premiumPrice = 0;
};

// The cost target's progress popup's kind: the points gathered towards the target's price and the pool.
inline constexpr int kTargetProgressPopupKind = 161;

// What the progress popup shows, in one of the home's modes (0: the target as it stands, 1: after points
// were added).
struct TargetProgressValues {
    int mode = 0;
    const GameData* row = nullptr;
    int32_t progress = 0;
    int32_t price = 0;
    int32_t pool = 0;
};

// The progress track popup's kind: the home's timed track of steps with their rewards.
inline constexpr int kProgressTrackPopupKind = 128;

struct ScreenPopupMaker {
    // Registers the screens' popup kinds (registerGamePopupKinds runs it after the application's own).
    std::function<void()> registerKinds;
    // The popup of a home entry opened as the kind, when a screens popup shows that entry (null: none does, the
    // application's own entry popup shows it).
    std::function<std::unique_ptr<Popup>(int kind, const HomeEntry& entry, HomeMode* home)> entryPopup;
    // The offer popup (the rewarded-rows kind) over the offer rows, `selected` the marked one (-1: none).
    std::function<std::unique_ptr<Popup>(std::vector<const GameData*> offers, int selected, HomeMode* home)>
        offerPopup;
    // The row stage popup over the values; `extra` is the number its stage shows beside the row's name.
    std::function<std::unique_ptr<Popup>(const RowStageValues& values, int extra, HomeMode* home)> rowStagePopup;
    // The cost target's progress popup over the values, listening to the home's progress record.
    std::function<std::unique_ptr<Popup>(const TargetProgressValues& values, HomeMode* home)> targetProgressPopup;
    // The progress track popup (kind kProgressTrackPopupKind) opened on the tab (null: no screen makes it).
    std::function<std::unique_ptr<Popup>(int tab, HomeMode* home)> progressTrackPopup;
    // A ranking list that arrived (the fields of a 24403): the ranking panel is rebuilt from it.
    std::function<void(FieldRecord& fields)> rankingList;
};

// Puts the maker in place (an empty one takes it away) and hands back the previous one.
ScreenPopupMaker installScreenPopupMaker(ScreenPopupMaker maker);
const ScreenPopupMaker& screenPopupMaker();

} // namespace ql
