#pragma once

#include "core/String.h"

// The scene a stage's model viewport shows behind its models: one item of a scene file (a model file in
// the scenes folder), the other items hidden. Main thread only.

namespace ql {

class ModelView;
class ModelViewport;

namespace viewport_scene {
inline constexpr const char kDirectory[] = "scenes/";
// The items the reward stages show: the first for layouts 16, 22, 25 and 26, the second for the others.
inline constexpr const char kFirstSelector[] = "stage_a";
inline constexpr const char kSecondSelector[] = "stage_b";
// The model record's column naming its scene file (empty: no scene).
inline constexpr const char kSceneColumn[] = "SceneFile";
} // namespace viewport_scene

// Keeps visible only the parts of the scene's first item named `selector` (the parts of that node and
// below it); false when no part belongs to such an item (every part stays as it was).
bool selectSceneItem(ModelView& scene, const char* selector);
// Replaces the viewport's scene by the item `selector` of the scene file (inside the scenes folder;
// `flag` 2 is the stages' form, the only one there is). An empty name, or a file the models service
// cannot give, leaves no scene; false then.
bool setViewportScene(ModelViewport& viewport, const String& file, const char* selector, int flag);

} // namespace ql
