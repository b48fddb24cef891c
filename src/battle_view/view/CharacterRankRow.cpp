// The rank row of a player's main character: the five rank stars in a row over the character's bar, in the
// battle view's overlay layer (screen pixels). As the owner's kill streak reaches a rank, that rank's star
// shows for a while, then shrinks away.

#include <algorithm>
#include <cmath>

#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/view/BattleViewLayers.h"
#include "battle_view/view/CharacterVisual.h"
#include "data/rows/Table03Data.h"
#include "data/rows/Table58Data.h"
#include "ui/ClipFile.h"
#include "ui/ClipSlot.h"
#include "ui/MovieClip.h"
#include "ui/WidgetScreens.h"

namespace ql {

CharacterVisual::Activity& characterVisualActivity();

namespace {
// The star of a rank icon (the clip its row names), null while the row names none.
MovieClip* starClip(const RowClipSprite* icon) {
    return icon != nullptr && icon->slot() != nullptr ? icon->slot()->getClip() : nullptr;
}
} // namespace

int32_t CharacterVisual::rankRowRemaining(int32_t starTick, float starSeconds, int32_t now) {
    // A star reached after `now` (the battle was sought back) is not shown yet.
    if (now < starTick) return 0;
    const float seconds = std::isfinite(starSeconds) ? std::clamp(starSeconds, 0.0f, 3600.0f) : 0.0f;
    const int32_t shown = std::max(kRankShowSeconds * kTicksPerSecond, static_cast<int32_t>(seconds * kTicksPerSecond));
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{shown} + starTick - now, INT32_MIN, INT32_MAX));
}

int32_t CharacterVisual::visualLevelOfRank(int32_t rank) {
    if (rank < 1 || rank > BattlePlayerEntry::kRankStars) return kDefaultVisualLevel;
    const Table03Data* levels = Table03Data::findInTable3(kRankVisualLevelsRow);
    if (levels == nullptr || rank > levels->intValues.count()) return kDefaultVisualLevel;
    const int32_t level = levels->intValues[rank - 1];
    return level >= 1 ? std::min(level, kMostVisualLevel) : kDefaultVisualLevel;
}

void CharacterVisual::buildRankRow(const ClientBattleObject& object, const ClientBattleState& state) {
    const BattlePlayerEntry* owner = state.player(object.ownerIndex);
    if (object.rowKind() != 0 || owner == nullptr) return;
    if (!isClipFileRegistered(String(kRankRowFile))) return;
    rankRow = createExportedClip(kRankRowFile, kRankRowExport);
    if (rankRow == nullptr) return;
    // A display object's visibility reaches all of its children, and the overlay layer sets its own every
    // frame: the row is hidden by standing outside the layer, a star by standing outside the row.
    rankRow->setVisible(false);
    for (int32_t i = 1; i <= BattlePlayerEntry::kRankStars; ++i) {
        // The owner's own rank row of the rank, or the default one.
        const auto* own = dynamic_cast<const Table58Data*>(owner->ownRankRow(i));
        const Table58Data* row = own != nullptr ? own : findTable58RowByKey(i);
        auto icon = std::make_unique<RowClipSprite>(String::format("rank_%d", i), row);
        icon->setFlagRecursive(1);
        if (MovieClip* place = rankRow->findMovieClip(String::format("rank_%d", i).c_str())) {
            icon->setPosition(place->getX(), place->getY());
            icon->setScaleX(place->getScaleX());
            // The template gives way to its star.
            rankRow->removeChildInstance(place).reset();
        }
        rankIcons.push_back(std::move(icon));
    }
    ++characterVisualActivity().rankRowsMade;
}

void CharacterVisual::updateRankRow(const ClientCharacterObject& character, const ClientBattleState& state, float dt) {
    if (rankRow == nullptr) return;
    const BattlePlayerEntry* owner = state.player(character.ownerIndex);
    if (owner != nullptr && owner->starTick >= 0) {
        starTick = owner->starTick;
        starCount = owner->starCount;
    }
    RowClipSprite* current = starCount >= 1 && starCount <= static_cast<int32_t>(rankIcons.size())
                                 ? rankIcons[static_cast<size_t>(starCount - 1)].get()
                                 : nullptr;
    MovieClip* star = starClip(current);
    const int32_t now = character.set != nullptr ? character.set->tick : state.tick;
    const int32_t remaining = rankRowRemaining(starTick, star != nullptr ? star->getDuration() : 0.0f, now);
    ClientBattleManager* manager = getClientBattleManager();
    // The battle screen hides the rows while its result takes the screen (the end banner, or skipped
    // through it) and while the player edits the controls' layout.
    const BattleScreen* screen = manager != nullptr ? manager->battleScreen.get() : nullptr;
    const bool screenHides = screen != nullptr && (screen->isEndDisplayActive() || screen->isLayoutEditing());
    const bool visible = remaining > 0 && starTick >= 0 && !screenHides;
    // The row stands in the overlay layer while it shows (only over a bar).
    Sprite* layer = manager != nullptr && manager->view != nullptr && barClip != nullptr ? &manager->view->overlayLayer : nullptr;
    if (visible && layer != nullptr && rankRow->getParent() != layer) {
        rankRow->removeFromParent();
        layer->addChild(rankRow.get());
    } else if (!visible && rankRow->getParent() != nullptr) {
        rankRow->removeFromParent();
    }
    rankRow->setVisible(visible);
    float screenX = 0.0f, screenY = 0.0f;
    if (manager != nullptr) manager->projectToScreen(character.x, character.y, screenX, screenY);
    const float barWidth = barClip != nullptr ? barClip->getWidth() : 0.0f;
    const float barY = barClip != nullptr ? barClip->getY() : 0.0f;
    rankRow->setPosition(barWidth * 0.35f + screenX, barY + 8.0f + screenY);
    // Only the star reached stands in the row.
    for (auto& icon : rankIcons) {
        const bool shownIcon = visible && icon.get() == current;
        if (shownIcon && icon->getParent() != rankRow.get()) {
            rankRow->addChild(icon.get());
        } else if (!shownIcon && icon->getParent() != nullptr) {
            icon->removeFromParent();
        }
        icon->setVisible(shownIcon);
    }
    // The star plays its show animation as the row comes up.
    if (visible && !rankRowShown && manager != nullptr && manager->battleScreen != nullptr && star != nullptr) {
        star->play();
        ++characterVisualActivity().rankStarShows;
    }
    rankRowShown = visible;
    // A higher rank's star stands larger, by its visual level, over the row's base scale (percent).
    const int32_t level = visualLevelOfRank(starCount);
    const float size = starScaleBase / 100.0f * 0.85f * static_cast<float>(level) / static_cast<float>(kDefaultVisualLevel);
    if (remaining > 1) {
        rankRow->setScale(size);
        shown.starScale = 1.0f;
    } else {
        shown.starScale = std::max(0.0f, shown.starScale - dt / 0.13f);
        rankRow->setScale(shown.starScale * shown.starScale * size);
    }
    if (visible) {
        ++characterVisualActivity().rankRowFrames;
        characterVisualActivity().rankVisualLevel = level;
    }
}

} // namespace ql
