/*
 * Gives a mode card the home screen's way of doing its badge, extra texts and icon. One service
 * object without state of its own is shared by the cards made here, and each card holds a plain
 * pointer to it. The maker fills in the card's settings first and builds it last.
 */
#include "screens/home/ModeCards.h"

#include "battle_view/theme/ThemeArt.h"
#include "battle_view/view/MapSource.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table48Data.h"
#include "home/HomeModel.h"
#include "screens/home/EntryButton.h"
#include "screens/home/HomeBadges.h"
#include "ui/MovieClip.h"

namespace ql {

void HomeModeCardServices::refreshNewBadge(MovieClip& cardClip, const ProfileEntry* entry) const {
    MovieClip* badge = cardClip.findMovieClip("new_badge");
    if (badge == nullptr) return;
    // A missing entry counts as 0 and still goes through the badge call, so a number left by an
    // earlier entry does not stay.
    const int count = entry != nullptr ? EntryButton::noticeCount(entry->getId()) : 0;
    showCountBadge(badge, count, 0);
}

void HomeModeCardServices::showExtraTexts(MovieClip& cardClip, const ProfileEntry& entry) const {
    cardClip.setTextFieldText("event_extra_title", entry.title);
    cardClip.setTextFieldText("event_extra_text", entry.detail);
}

std::unique_ptr<MovieClip> HomeModeCardServices::loadIcon(const String& file, const String& exportName,
                                                          const MapSource& source, int32_t gameMode) const {
    if (!file.isEmpty() && !exportName.isEmpty()) return createExportedClipChecked(file, exportName);
    // A location's mode wins even when it is negative: with location mode -1 and gameMode 5 the
    // result is null, not icon 5.
    const int32_t mode = source.location() != nullptr ? source.location()->getReferencedGameMode() : gameMode;
    if (mode < 0) return nullptr;
    return createExportedClipChecked(String(theme_art::kDefaultClipFile), getModeExportName(mode));
}

const HomeModeCardServices& homeModeCardServices() {
    // Created at the first call and kept until the program ends, so the pointers stored in cards
    // stay valid.
    static const HomeModeCardServices services;
    return services;
}

std::unique_ptr<ModeEntryCard> makeHomeModeCard(const ModeEntryCardHost* host, std::unique_ptr<MapSource> source,
                                                const ProfileEntry* entry, const HomeLogic* logic, bool restrictModes,
                                                bool makerFlag, int32_t makerValue) {
    auto card = std::make_unique<ModeEntryCard>(host, std::move(source), entry, logic);
    card->restrictModes = restrictModes;
    card->makerFlag = makerFlag;
    card->makerValue = makerValue;
    card->services = &homeModeCardServices();
    // build() chooses and fills the clip, so flags or services set after it would miss that pass.
    card->build();
    return card;
}

} // namespace ql
