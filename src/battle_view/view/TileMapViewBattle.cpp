#include <algorithm>
#include <cmath>

#include "battle_view/view/TileMapView.h"

#include "battle/ObjectRow.h"
#include "battle/TileCell.h"
#include "battle/TileMap.h"
#include "battle_view/state/BattleAim.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table27Data.h"
#include "data/rows/Table29Data.h"

namespace ql {

namespace {

// The eased value of one colour term: within 0.01 of the target it snaps; with c >= 1 (c the time
// constant in frames times the frames this step lasts) it moves a 1/c share of the way; else it stays.
float tileViewEase(float value, float target, float c) {
    if (std::fabs(value - target) < 0.01f) {
        return target;
    }
    return c >= 1.0f ? ((c - 1.0f) * value + target) / c : value;
}

// The table-27 flags of a kind that only the presentation reads.
const Table27Data* tileKindRow(const TileKind* kind) {
    return kind != nullptr ? static_cast<const Table27Data*>(kind->row) : nullptr;
}

uint8_t tileViewByte(float value) {
    return static_cast<uint8_t>(std::clamp(std::isfinite(value) ? value : 0.0f, 0.0f, 255.0f));
}

} // namespace

int32_t TileMapView::cyclePhaseAt(int32_t tick) {
    const int32_t t = std::max(0, tick);
    if (t / 20 - (t / 120) * 6 == 5) {
        return 1;
    }
    return (t / 60) % 2 == 0 ? 2 : 0;
}

void TileMapView::startShake(float strength, float seconds) {
    if (!std::isfinite(strength) || !std::isfinite(seconds) || !(strength > 0.0f) || !(seconds > 0.0f)) {
        return;
    }
    shakeStrength = std::max(shakeTimer > 0.0f ? shakeStrength : 0.0f, std::min(strength, 10.0f));
    shakeTimer = std::max(shakeTimer, std::min(seconds, 10.0f));
}

void TileMapView::updateShake(float dt, int (*random)()) {
    const float step = std::isfinite(dt) ? std::max(dt, 0.0f) : 0.0f;
    if (step <= 0.0f) {
        return; // a held frame keeps its offset
    }
    shakeTimer = std::max(shakeTimer - step, 0.0f);
    if (shakeTimer <= 0.0f || random == nullptr) {
        shakeOffset[0] = shakeOffset[1] = 0.0f;
        shakeTimer = 0.0f;
        return;
    }
    const float angle = static_cast<float>(random() % 360) * 3.14159265f / 180.0f;
    shakeOffset[0] = std::cos(angle) * 18.0f * shakeStrength;
    shakeOffset[1] = std::sin(angle) * 18.0f * shakeStrength;
}

void TileMapView::updateBattleTiles(bool playing, bool darkened, int32_t tick, float pulse, float dt,
                                    int (*random)()) {
    const float step = std::isfinite(dt) ? std::max(dt, 0.0f) : 0.0f;
    if (++sparkleCounter >= sparklePeriod) {
        sparkleCounter = 0;
        sparklePeriod = (random != nullptr ? (random() & 0x7fffffff) % 300 : 0) + 200;
    }
    std::array<float, 3> target{140.0f, 140.0f, 255.0f};
    easeFrames = 10.0f;
    if (darkened) {
        target = {55.0f, 55.0f, 85.0f};
        easeFrames = 6.0f;
    } else if (playing) {
        target = {255.0f, 255.0f, 255.0f};
        easeFrames = 40.0f;
    }
    // c is the time constant in frames scaled by this frame's length in 60ths of a second; a bad frame
    // time counts as 0 (the colour holds).
    const float c = step * easeFrames * 60.0f;
    for (int i = 0; i < 3; ++i) {
        layerAdd[i] = tileViewEase(layerAdd[i], 0.0f, c);
        layerMultiply[i] = tileViewEase(layerMultiply[i], target[i], c);
    }
    sparkleSoundTimer = std::max(0.0f, sparkleSoundTimer - step);
    highlightTimer = std::max(0.0f, highlightTimer - step);
    const int32_t phase = cyclePhaseAt(tick);
    if (phase != cyclePhase) {
        cyclePhase = phase;
        ++cyclePhaseChanges;
        cycleRestartPending = true;
    }
    float red = std::trunc(layerAdd[0]);
    if (pulse > 0.0f && std::isfinite(pulse)) {
        red = std::min(255.0f, red + std::trunc(pulse * 0.1f * 255.0f * 1.3f));
    }
    layerColour = {tileViewByte(red),
                   tileViewByte(layerAdd[1]),
                   tileViewByte(layerAdd[2]),
                   tileViewByte(layerMultiply[0]),
                   tileViewByte(layerMultiply[1]),
                   tileViewByte(layerMultiply[2])};
    // The layer's colour transform takes them: the tiles and the cell visuals under it draw with it.
    ColorTransform& colour = colorTransform();
    colour.addRed = layerColour[0];
    colour.addGreen = layerColour[1];
    colour.addBlue = layerColour[2];
    colour.multiplyRed = layerColour[3];
    colour.multiplyGreen = layerColour[4];
    colour.multiplyBlue = layerColour[5];
}

void TileMapView::restartCyclingVisual(TileMapVisual& visual, int32_t phase) {
    // Phase 2 rests (frames 10 to 12 once), phase 1 runs its loop (0 to 10), phase 0 goes back (12 to 20
    // once); each starts from its first frame.
    float first = 12.0f, last = 20.0f;
    bool once = true;
    if (phase == 2) {
        first = 10.0f;
        last = 12.0f;
    } else if (phase == 1) {
        first = 0.0f;
        last = 10.0f;
        once = false;
    }
    visual.loopStart = first;
    visual.loopEnd = last;
    visual.time = first;
    visual.playsOnce = once;
    visual.playing = true;
    visual.held = false;
}

int32_t TileMapView::windowLeft() const {
    return map_ != nullptr ? map_->viewExtentLeftUnits(viewerPoint.x) / kUnitsPerTile + 1 : 0;
}

int32_t TileMapView::windowRight() const {
    return map_ != nullptr ? map_->viewExtentRightUnits(viewerPoint.x) / kUnitsPerTile + 1 : 0;
}

int32_t TileMapView::windowUp(bool mirrored) const {
    if (map_ == nullptr) {
        return 0;
    }
    const int32_t extra = tallScreen ? (mirrored ? 3 : 5) : 1;
    return map_->viewExtentTopUnits(viewerPoint.y, mirrored) / kUnitsPerTile + extra;
}

int32_t TileMapView::windowDown(bool mirrored) const {
    if (map_ == nullptr) {
        return 0;
    }
    const int32_t extra = tallScreen ? (mirrored ? 5 : 3) : 1;
    return map_->viewExtentBottomUnits(viewerPoint.y, mirrored) / kUnitsPerTile + extra;
}

namespace {

// A sight source's reach in tiles and shape; radius 0 or below reveals nothing.
struct SightSource {
    int32_t column = 0, row = 0;
    float radius = 0.0f;
    bool round = false;
};

// The gadget kind that widens its owner's sight while it runs (its row's mode says how).
constexpr int32_t kLookoutGadgetKind = 12;
// With modifier 117 above 0 a lookout of mode 1 reveals as far as this character row reaches (table 16)
// instead of the character's linked row.
constexpr int32_t kWideLookoutModifier = 117;
constexpr const char kWideLookoutRow[] = "lookout_sight";

// Whether a character of the viewer's side reveals the overlays around it: either sight flag of its row,
// row kind 7 or character kind 5.
bool revealsOverlays(const ClientCharacterObject& c) {
    const auto* data = dynamic_cast<const CharacterData*>(c.row);
    return (data != nullptr && (data->getSightFlag1() || data->getSightFlag2())) || c.rowKind() == 7 ||
           c.characterClass() == 5;
}

// The reach a character reveals with (2 tiles, a diamond), changed for a main character by its player
// entry, first match: modifier 11; while the character is moved by the battle modifier 10, else 2; with
// modifier 135 below 1, the entry's lookout gadget (kind 12) of mode 0 reveals 100 tiles, of mode 1 the
// radius of the character's linked row (with modifier 117 above 0, of the row kWideLookoutRow) / 300 in a
// circle, any other 2; modifier 135 (1 or more) while its
// current attack flies in kind 15, else 2.
void characterSight(const ClientCharacterObject& c, const BattlePlayerEntry* entry, ObjectRowCache* rows,
                    SightSource& source) {
    source.radius = 2.0f;
    source.round = false;
    if (entry == nullptr || c.rowKind() != 0) {
        return;
    }
    if (const int32_t v = entry->stat(11); v != -1) {
        source.radius = static_cast<float>(v);
        return;
    }
    if (c.specialMove) {
        const int32_t v = entry->stat(10);
        source.radius = v != -1 ? static_cast<float>(v) : 2.0f;
        return;
    }
    if (const int32_t v = entry->stat(135); v >= 1) {
        const AbilityRowInfo* attack = c.activeAttack();
        const ObjectRow* projectile =
            attack != nullptr && rows != nullptr && attack->projectileId != 0 ? rows->find(attack->projectileId) : nullptr;
        const bool kind15 = attack != nullptr && attack->present() && AimRules::fromRows(attack, projectile).flightKind == 15;
        source.radius = kind15 ? static_cast<float>(v) : 2.0f;
        return;
    }
    const auto* lookout = entry->gadgetKind == kLookoutGadgetKind
                              ? dynamic_cast<const Table23Data*>(entry->gadgetRow)
                              : nullptr;
    if (lookout == nullptr) {
        return;
    }
    if (lookout->getGadgetMode() == 0) {
        source.radius = 100.0f;
    } else if (lookout->getGadgetMode() == 1) {
        const auto* data = dynamic_cast<const CharacterData*>(c.row);
        const GameData* linked = entry->stat(kWideLookoutModifier) > 0
                                     ? DataTables::findInTable(String(kWideLookoutRow), 16, c.row)
                                     : data != nullptr ? data->getLinkedCharacter() : nullptr;
        const ObjectRow* linkedRow = linked != nullptr && rows != nullptr ? rows->fromData(linked) : nullptr;
        source.radius = linkedRow != nullptr ? static_cast<float>(linkedRow->radius) / 300.0f : 0.0f;
        source.round = true;
    }
}

} // namespace

void TileMapView::refreshOverlayTiles(const OverlaySight& sight, float dt) {
    overlayTilesRefreshed = overlayTilesLit = 0;
    const ClientBattleState* state = sight.state;
    if (map_ == nullptr || state == nullptr || map_->width() <= 0 || map_->height() <= 0) {
        return;
    }
    const float step = std::isfinite(dt) ? std::clamp(dt, 0.0f, 1.0f) : 0.0f;
    const int32_t width = map_->width(), height = map_->height();
    const ObjectSet* set = state->currentSet.get();
    // The viewer: the own object while it is in the set, else the watched object (its team counts).
    viewerTeam = state->getLocalTeam();
    if (!sight.playing && set != nullptr) {
        const ClientBattleObject* own = state->ownObjectId > 0 ? set->find(state->ownObjectId) : nullptr;
        if (own != nullptr && own->x != ClientBattleObject::kNotPlaced) {
            viewerPoint = {own->x, own->y};
        } else if (sight.watched != nullptr && sight.watched->x != ClientBattleObject::kNotPlaced) {
            viewerPoint = {sight.watched->x, sight.watched->y};
            viewerTeam = sight.watched->team;
        }
    }
    // A player whose running modifier is an item of table 29 tints the overlays for a second (red for the
    // viewer's team, blue for the others); the next one starts when that second is over.
    if (highlightTimer <= 0.0f) {
        for (const auto& entry : state->players) {
            if (entry != nullptr && dynamic_cast<const Table29Data*>(entry->gadgetRow) != nullptr) {
                highlightTimer = 1.0f;
                highlightOwn = entry->team == viewerTeam;
                ++highlightsStarted;
            }
        }
    }
    const int32_t g = sight.playing || sight.wholeMap ? 999 : 0;
    int32_t cx = 0, cy = 0;
    cellOf(viewerPoint.x, viewerPoint.y, cx, cy);
    const int32_t firstColumn = std::clamp(cx - g - windowLeft(), 0, width - 1);
    const int32_t lastColumn = std::clamp(cx + g + windowRight(), 0, width - 1);
    const int32_t firstRow = std::clamp(cy - g - windowUp(sight.mirrored), 0, height - 1);
    const int32_t lastRow = std::clamp(cy + g + windowDown(sight.mirrored), 0, height - 1);
    litTiles.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    const auto tint = [this](TileMapVisual& v) {
        if (highlightTimer > 0.0f) {
            const float h = highlightTimer * 0.5f;
            const int32_t up = static_cast<int32_t>(h * 255.0f);
            const int32_t down = static_cast<int32_t>((1.0f - h * 0.5f) * 255.0f);
            if (highlightOwn) {
                v.setTint({255, down, down}, {up, 0, 0});
            } else {
                v.setTint({down, down, 255}, {0, 0, up});
            }
        } else {
            v.setTint({255, 255, 255}, {0, 0, 0});
        }
    };
    const auto overlayVisual = [this](int32_t column, int32_t row) -> TileMapVisual* {
        const TileCell* cell = map_->getCell(column, row);
        return cell != nullptr && cell->hides ? layers_.cellVisual(column, row) : nullptr;
    };
    const bool restartCycles = cycleRestartPending;
    cycleRestartPending = false;
    const bool sparkleWaves = battleGameMode != 0 && sparklePeriod > 0;
    for (int32_t row = firstRow; row <= lastRow; ++row) {
        for (int32_t column = firstColumn; column <= lastColumn; ++column) {
            if (TileMapVisual* v = overlayVisual(column, row)) {
                v->alpha = std::min(1.0f, v->alpha + 2.0f * step);
                tint(*v);
                ++overlayTilesRefreshed;
            }
            const TileCell* cell = map_->getCell(column, row);
            const Table27Data* kindRow = tileKindRow(cell != nullptr ? cell->tile : nullptr);
            if (kindRow == nullptr) {
                continue;
            }
            if (sparkleWaves && kindRow->getSparkle()) {
                const int32_t i = sight.mirrored ? row * 5 + column * 3 + sparkleCounter
                                                 : (width - column) * 3 + sparkleCounter + (height - row) * 5;
                if (i % sparklePeriod == 0) {
                    highlightCell(column, row, false, true);
                    ++tileSparkles;
                    if (sparkleSoundTimer <= 0.0f) {
                        if (sparkleSound) {
                            sparkleSound();
                        }
                        ++sparkleSounds;
                        sparkleSoundTimer = 2.0f;
                    }
                }
            }
            if (restartCycles && kindRow->getCycling()) {
                if (TileMapVisual* v = layers_.cellVisual(column, row)) {
                    restartCyclingVisual(*v, cyclePhase);
                    ++cyclingRestarts;
                }
            }
        }
    }
    if (set == nullptr) {
        return;
    }
    // The friendly sight sources reveal the overlays around them, each overlay once a frame.
    std::vector<SightSource> sources;
    for (const auto& object : set->objects) {
        if (object->x == ClientBattleObject::kNotPlaced || !object->isAlive()) {
            continue;
        }
        SightSource source;
        cellOf(object->x, object->y, source.column, source.row);
        if (const ClientCharacterObject* c = asCharacter(object.get())) {
            const BattlePlayerEntry* entry = state->player(c->ownerIndex);
            const bool friendly = sight.playing || c->team == viewerTeam || (entry != nullptr && entry->team == viewerTeam);
            if (!friendly || !revealsOverlays(*c)) {
                continue;
            }
            characterSight(*c, entry, sight.rows, source);
        } else if (object->kind() == ClientBattleObject::kAreaEffect &&
                   (object->rowKind() == 29 || object->rowKind() == 30) &&
                   (sight.playing || object->team == viewerTeam) && object->objectRow != nullptr) {
            source.radius = static_cast<float>(object->objectRow->radius) / 300.0f;
            source.round = true;
        } else {
            continue;
        }
        if (source.radius > 0.0f && std::isfinite(source.radius)) {
            sources.push_back(source);
        }
    }
    for (const SightSource& source : sources) {
        // The diamond reaches 2r - 1 tiles along an axis, the circle r.
        const float extent = source.round ? source.radius : 2.0f * source.radius;
        const int32_t reach = static_cast<int32_t>(std::min(std::ceil(extent), 256.0f));
        for (int32_t row = std::max(0, source.row - reach); row <= std::min(height - 1, source.row + reach); ++row) {
            for (int32_t column = std::max(0, source.column - reach);
                 column <= std::min(width - 1, source.column + reach); ++column) {
                const float dx = static_cast<float>(column - source.column);
                const float dy = static_cast<float>(row - source.row);
                const bool inside = source.round ? dx * dx + dy * dy <= source.radius * source.radius
                                                 : std::fabs(dx) + std::fabs(dy) < 2.0f * source.radius;
                uint8_t& lit = litTiles[static_cast<size_t>(column + row * width)];
                TileMapVisual* v = inside && lit == 0 ? overlayVisual(column, row) : nullptr;
                if (v == nullptr) {
                    continue;
                }
                v->alpha = std::max(0.3f, v->alpha - 4.0f * step);
                lit = 1;
                tint(*v);
                ++overlayTilesLit;
                ++overlayReveals;
            }
        }
    }
}

} // namespace ql
