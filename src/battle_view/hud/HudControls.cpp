/*
 * Does the arithmetic and lookups behind the battle controls and the arena preview, keeping no
 * state between calls. Stick placement returns plain numbers for the caller to apply, while the
 * rotation helper writes straight into a sprite's matrix. The preset step builds its objects from
 * data rows and uses the id lookup to decide between replacing and appending. Missing tables, rows
 * or ids end in null, -1 or a skipped entry.
 */
#include "battle_view/hud/HudControls.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "ui/DisplayObject.h"

namespace ql {

namespace {

constexpr float kHudControlsPi = 3.14159265358979f;

} // namespace

StickKnobPlacement placeStickKnob(float controlsScale, float baseX, float baseY, float fingerX, float fingerY) {
    StickKnobPlacement placed;
    const float dx = fingerX - baseX;
    const float dy = fingerY - baseY;
    const float squared = dx * dx + dy * dy;
    const float length = std::sqrt(squared);
    // At scale 1 the reach is 130: a finger 200 to the right puts the knob at baseX + 130, one 65
    // away leaves it under the finger.
    const float reach = controlsScale * 130.0f;
    float ox = dx;
    float oy = dy;
    float ux = 0.0f;
    float uy = 0.0f;
    // A finger practically on the base has no direction; dividing by its length could give NaN, so
    // the unit vector stays 0 and the arrow is not turned.
    if (squared > 1e-10f) {
        ux = dx / length;
        uy = dy / length;
    }
    if (length > reach) {
        ox = ux * reach;
        oy = uy * reach;
    }
    placed.knobX = baseX + ox;
    placed.knobY = baseY + oy;
    // The arrow is full from half the reach on: with reach 130, a distance of 32.5 gives a = 0.5
    // and an offset of 25, and 65 or more gives 50. A zero reach would divide by zero.
    const float a = reach > 0.0f ? std::min(length / reach * 2.0f, 1.0f) : 0.0f;
    placed.arrowX = a * 50.0f * ux;
    placed.arrowY = a * 50.0f * uy;
    placed.arrowTurned = placed.arrowX != 0.0f || placed.arrowY != 0.0f;
    if (placed.arrowTurned) {
        placed.arrowDegrees = std::atan2(placed.arrowY, placed.arrowX) * 180.0f / kHudControlsPi;
    }
    return placed;
}

void setRotationDegrees(DisplayObject& sprite, float degrees) {
    const double radians = static_cast<double>(degrees) * kHudControlsPi / 180.0;
    // Starting from the current matrix keeps the translation; any earlier scale or mirroring is
    // overwritten.
    Matrix2x3 m = sprite.getMatrix();
    m.a = static_cast<float>(std::cos(radians));
    m.b = static_cast<float>(std::sin(radians));
    m.c = -m.b;
    m.d = m.a;
    sprite.setMatrix(m);
}

int32_t indexOfObject(const ObjectSet& set, int32_t id) {
    for (size_t i = 0; i < set.objects.size(); ++i) {
        if (set.objects[i] != nullptr && set.objects[i]->id == id) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

const GameData* mapDataRow(const BattleMapData* mapData) {
    if (mapData == nullptr) {
        return nullptr;
    }
    const DataTable* table = DataTables::getTable(mapData->locationTable);
    return table != nullptr && mapData->locationIndex >= 0 && mapData->locationIndex < table->rowCount()
               ? table->rowAt(mapData->locationIndex)
               : nullptr;
}

int32_t addPresetModeObjects(ObjectSet& preview, int32_t gameMode, int32_t widthTiles, int32_t heightTiles) {
    struct Preset {
        const char* row;
        int32_t x, y;
    };
    // Multiplying before halving keeps odd sizes exact: 17 tiles give 2550. Negative sizes count
    // as 0.
    const int32_t cx = std::max(widthTiles, 0) * 300 / 2;
    const int32_t cy = std::max(heightTiles, 0) * 300 / 2;
    std::vector<Preset> presets;
    if (gameMode == 3 || gameMode == 15) {
        presets.push_back({kPresetCentreRow, cx, cy});
    } else if (gameMode == 0) {
        presets.push_back({kPresetMode0Row, cx, cy});
    }
    if (gameMode == 11) {
        presets.push_back({kPresetMode11Row, 4050, 1050});
        presets.push_back({kPresetMode11Row, 4050, 10650});
    }
    DataTable* rows = DataTables::getTable(18);
    int32_t added = 0;
    for (size_t i = 0; i < presets.size(); ++i) {
        const GameData* row = rows != nullptr ? rows->findByNameSilent(String(presets[i].row)) : nullptr;
        std::unique_ptr<ClientBattleObject> object = row != nullptr ? createClientBattleObject(row) : nullptr;
        if (object == nullptr) {
            continue;
        }
        // The id comes from the preset's position in the list, so a skipped row does not shift the
        // ids after it: -1, then -2.
        object->id = -1 - static_cast<int32_t>(i);
        object->setPosition(presets[i].x, presets[i].y, 0);
        const int32_t at = indexOfObject(preview, object->id);
        if (at >= 0) {
            // Replacing in the same slot leaves the other objects' indices unchanged.
            preview.objects[static_cast<size_t>(at)] = std::move(object);
        } else {
            preview.objects.push_back(std::move(object));
        }
        ++added;
    }
    return added;
}

} // namespace ql
