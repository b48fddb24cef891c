#include "battle_view/hud/HudControls.h"

#include <algorithm>
#include <cmath>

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
    const float reach = controlsScale * 130.0f;
    float ox = dx;
    float oy = dy;
    float ux = 0.0f;
    float uy = 0.0f;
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
    return table != nullptr ? table->rowAt(mapData->locationIndex) : nullptr;
}

} // namespace ql
