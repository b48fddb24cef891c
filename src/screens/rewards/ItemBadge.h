#pragma once

#include <memory>

#include "app/ResourceFileSet.h"
#include "core/String.h"
#include "ui/DisplayObject.h"
#include "ui/DisplayObjectWatch.h"

// The small badge on an item's info button: a clip chosen by the item's kind (a pack, a series or a price
// mark) fitted into the space the info clip keeps for it with its badge text field. Main thread only.

namespace ql {

class GameData;
class MovieClip;

namespace item_badge {
inline constexpr const char kClipFile[] = "ui/item_badges.qc";
inline constexpr const char kTextField[] = "badge_text"; // the place the badge takes (hidden)
inline constexpr const char kPackExport[] = "badge_pack";     // rows of variant kind 1
inline constexpr const char kLinkedExport[] = "badge_linked"; // rows of variant kind 2
inline constexpr const char kPriceExport[] = "badge_price";   // rows with a price
// The countdown of a timed item on the info clip: the counter child (counter mode), the timer child and its
// frame (time mode); the counter and the timer write the time left into their countdown text field.
inline constexpr const char kCountdownCounter[] = "countdown_counter";
inline constexpr const char kCountdownTimer[] = "countdown_timer";
inline constexpr const char kCountdownFrame[] = "countdown_frame";
inline constexpr const char kCountdownText[] = "countdown_text";
} // namespace item_badge

class ItemBadge : public Sprite {
public:
    // A badge inserted into `clip` where its badge text field stands (the field hidden); without the field
    // the badge stays empty and out of the clip (a debug line says so).
    static std::unique_ptr<ItemBadge> create(MovieClip* clip);
    ~ItemBadge() override;

    // The export the badge shows for the row (and a badge row; null: the row's first listed row); empty
    // for none.
    static String exportNameFor(const GameData* row, const GameData* badgeRow);
    // Shows the row's badge (an unchanged export is kept as it is); false when it shows none. The badge clip
    // file is loaded with the first badge (a file not in the content: no badge, a debug line says so) and
    // held while a badge shows.
    bool setItem(const GameData* row, const GameData* badgeRow);
    bool showsClip() const { return clip_ != nullptr; }
    // The countdown children of an info clip: the counter shows when on in counter mode, the timer and its
    // frame when on in time mode. When on, the shown child's text field receives the time left: `seconds`
    // less the whole seconds since the home data's reference time (MessageManager::homeTimestamps[0]; none
    // without a message manager or a stamp), never below 0. Missing children are skipped.
    static void showBadgeCountdown(MovieClip* infoClip, bool on, bool counterMode, int32_t seconds);
    // Hides the three countdown children.
    static void hideBadgeCountdown(MovieClip* infoClip) { showBadgeCountdown(infoClip, false, false, 0); }
    // Hides the badge text field again (showing the clip around it shows every child).
    void hidePlaceField();
    MovieClip* badgeClip() const { return clip_.get(); }
    const String& exportName() const { return exportName_; }
    const QuadRect& target() const { return target_; }

private:
    ItemBadge() = default;
    std::unique_ptr<MovieClip> clip_;
    QuadRect target_{0, 0, 0, 0};
    String exportName_;
    DisplayObjectWatch field_; // the badge text field, held by its clip
    HeldName file_;            // the badge clip file, while the badge shows a clip loaded from it
};

} // namespace ql
