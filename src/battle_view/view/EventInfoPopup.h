#pragma once

#include <cstdint>
#include <vector>

#include "core/String.h"
#include "ui/Popup.h"

// The event info popup: one event of table 49 explained to the player — its title, a text assembled from
// the row's template and the player's progress in the event, and the event's artwork with its item icon.

namespace ql {

class HomeModel;
class MovieClip;
class ProfileEntry;
class Table49Data;

namespace event_info {
inline constexpr int kKind = 69;
inline constexpr int32_t kEventEntryId = 20;
// The template's placeholders, in the order they are filled.
inline constexpr const char kCountPlaceholder[] = "<count>";
inline constexpr const char kHoursPlaceholder[] = "<hours>";
inline constexpr const char kEventPlaceholder[] = "<event>";
inline constexpr const char kSecondPlaceholder[] = "<second>";
inline constexpr const char kRewardPlaceholder[] = "<reward>";
inline constexpr const char kArtPlace[] = "art_place";
inline constexpr const char kIconChild[] = "icon";
} // namespace event_info

// The event's progress as the home model holds it: the counts of every entry of types 20 to 29 added up,
// and the seconds between the two time values (its two counts) of the first of them.
struct EventProgress {
    int64_t countSum = 0;
    int64_t secondsLeft = 0;
};
EventProgress eventProgressOf(const HomeModel* model);

// The description: the row's template (localized; its Text3) with the progress, the row's own text (Text2,
// localized, resolved through the event entry's text reference when it has one, without markup), the
// second row's text and the event entry's reward filled in; a placeholder whose value is missing stays.
String eventInfoText(const Table49Data& row, const EventProgress& progress, const ProfileEntry* eventEntry = nullptr);
// The event entry: the entry itself when it is entry 20, else the model's entry 20 (null: none).
const ProfileEntry* eventEntryOf(const ProfileEntry* entry, const HomeModel* model);

// Puts the row's artwork (the event entry's downloaded file when the download directory has it, else the
// row's clip file Text1; export Text4) into the clip's art place, with the icon of the item of the row its
// id names in the artwork's icon child. A downloaded artwork's name is added to `nameList` once the
// download directory has it (the row's own file is not listed). False when nothing could be shown.
bool showEventArtwork(MovieClip& clip, const Table49Data& eventRow, std::vector<String>& nameList,
                      const ProfileEntry* eventEntry = nullptr);

class EventInfoPopup : public Popup {
public:
    // The entry's event row is the table-49 row of the entry's id.
    EventInfoPopup(const ProfileEntry& entry, const HomeModel* model);

    int getPopupKind() const override { return event_info::kKind; }
    void onCloseButton(Button&) override { close(); }

    const Table49Data* eventRow() const { return row_; }
    const String& description() const { return description_; }
    const std::vector<String>& artworkNames() const { return artworkNames_; }
    bool artworkShown() const { return artworkShown_; }

private:
    const Table49Data* row_ = nullptr;
    String description_;
    std::vector<String> artworkNames_;
    bool artworkShown_ = false;
};

} // namespace ql
