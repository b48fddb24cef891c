#include "battle_view/state/BattleViewPopupKinds.h"

#include "battle_view/hud/CharacterStatsPopup.h"
#include "battle_view/mapedit/NewMapPopup.h"
#include "battle_view/state/GuideHintPopup.h"
#include "battle_view/theme/ThemeRewardPopup.h"
#include "battle_view/theme/ThemeTrackPopup.h"
#include "battle_view/view/EventInfoPopup.h"
#include "battle_view/view/MapInfoPopup.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/SmallPanels.h"

namespace ql {

void registerBattleViewPopupKinds() {
    static_assert(CharacterPopup::kKind == PopupManager::kCharacterPopupKind);
    static_assert(CharacterStatsPopup::kKind == PopupManager::kCharacterUpgradePopupKind);
    static_assert(new_map::kKind == small_panels::kMapNamePopupKind);
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    registry.registerOpenedKind<CharacterPopup>(CharacterPopup::kKind, "character");
    registry.registerOpenedKind<CharacterStatsPopup>(CharacterStatsPopup::kKind, "character_stats");
    registry.registerOpenedKind<MapInfoPopup>(map_info::kKind, "map_info");
    registry.registerOpenedKind<ThemeRewardPopup>(theme_reward::kKind, "theme_reward");
    // The track popup reads the running home's theme entry itself (the home's delivery event opens it by kind).
    registry.registerKind<ThemeTrackPopup>(theme_track::kKind, "theme_track",
                                           [](int) -> std::unique_ptr<Popup> { return ThemeTrackPopup::create(); });
    registry.registerOpenedKind<EventInfoPopup>(event_info::kKind, "event_info");
    registry.registerOpenedKind<GuideHintPopup>(GuideHintPopup::kKind, "guide_hint");
    // The map-name popup reads the game modes itself; the home's openers make it by kind.
    registry.registerKind<NewMapPopup>(new_map::kKind, "new_map",
                                       [](int) -> std::unique_ptr<Popup> { return std::make_unique<NewMapPopup>(); });
}

} // namespace ql
