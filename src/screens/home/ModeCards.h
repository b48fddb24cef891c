#pragma once

#include <cstdint>
#include <memory>

#include "battle_view/view/ModeEntryCard.h"

// The home screen's mode cards: the part of a ModeEntryCard the home does (its new badge, the event entries'
// own texts, the icon of a counted entry) and the making of a card with it.

namespace ql {

class HomeLogic;
class MapSource;
class ProfileEntry;

class HomeModeCardServices final : public ModeEntryCardServices {
public:
    // The badge shows the notices of the entry's kind (EntryButton::noticeCount) as its number, hidden at 0
    // and without an entry.
    void refreshNewBadge(MovieClip& cardClip, const ProfileEntry* entry) const override;
    // The entry's own title and second text in the card clip's "event_extra_title" and "event_extra_text"
    // (each empty when the entry has none).
    void showExtraTexts(MovieClip& cardClip, const ProfileEntry& entry) const override;
    // The export of the file when both are given; else the icon of the game mode (the source's location's
    // mode when it has a location) from the default clip file. Null when none could be made.
    std::unique_ptr<MovieClip> loadIcon(const String& file, const String& exportName, const MapSource& source,
                                        int32_t gameMode) const override;
};

const HomeModeCardServices& homeModeCardServices();

// A card for the home: host, source, entry (null: none), the home logic and the maker's flags, with the
// home's services; built (its clip chosen and filled).
std::unique_ptr<ModeEntryCard> makeHomeModeCard(const ModeEntryCardHost* host, std::unique_ptr<MapSource> source,
                                                const ProfileEntry* entry, const HomeLogic* logic,
                                                bool restrictModes = false, bool makerFlag = false,
                                                int32_t makerValue = 0);

} // namespace ql
