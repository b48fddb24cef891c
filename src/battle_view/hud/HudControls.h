#pragma once

#include <cstdint>

// Small operations of the battle view's controls and screen: where the movement stick's knob and its
// direction arrow go for a finger, a sprite turned by degrees, the object index of an id in a decoded set,
// and the row a map given by value names. Main thread only.

namespace ql {

class DisplayObject;
class GameData;
class ObjectSet;
struct BattleMapData;

struct StickKnobPlacement {
    float knobX = 0.0f;
    float knobY = 0.0f;
    // The direction arrow's offset from its object (up to 50 units; 0 on the base) and its turn.
    float arrowX = 0.0f;
    float arrowY = 0.0f;
    bool arrowTurned = false;
    float arrowDegrees = 0.0f;
};

// The knob follows the finger, at most the controls' scale x 130 from the base; the arrow grows to 50
// units at twice that distance's half (L / R x 2, at most 1) and points along the finger.
StickKnobPlacement placeStickKnob(float controlsScale, float baseX, float baseY, float fingerX, float fingerY);
// The object's 2-D matrix becomes the rotation by `degrees` at scale 1 (its position kept).
void setRotationDegrees(DisplayObject& sprite, float degrees);
// The index of the first object of the set with the id, or -1.
int32_t indexOfObject(const ObjectSet& set, int32_t id);
// The row the map data names by table and index, or null.
const GameData* mapDataRow(const BattleMapData* mapData);

// The objects a game mode always has, added to an arena preview's object list (made from table-18 rows by
// name): game modes 3 and 15 the throne at the map's centre, game mode 0 the mine at the centre, game mode
// 11 two gates at (4050, 1050) and (4050, 10650); no other mode has any. The map is `widthTiles` x
// `heightTiles` tiles of 300 logic units. Each preset object has its own fixed id (below 0, apart from the
// battle's ids): one the preview already lists is made anew in its place, so a preview refreshed keeps one
// of each. A row the data lacks gives no object. Returns the objects added or made anew.
static constexpr const char* kPresetCentreRow = "Throne";
static constexpr const char* kPresetMode0Row = "Mine";
static constexpr const char* kPresetMode11Row = "Gate";
int32_t addPresetModeObjects(ObjectSet& preview, int32_t gameMode, int32_t widthTiles, int32_t heightTiles);

} // namespace ql
