#pragma once

#include <functional>
#include <memory>

#include "core/String.h"
#include "ui/DisplayObject.h"

// Placeholder instances in clips that stand for effects: an instance named "fx_<effect>" is replaced by
// the effect's display object, made by the factory the program installs (the effect library lives above
// the display layer). "fx_<effect>_loop" asks for the effect in its looping mode.

namespace ql {

inline constexpr const char* kEffectPlaceholderPrefix = "fx_";
inline constexpr const char* kEffectLoopSuffix = "_loop";

// Makes the display object of the named effect (null: no such effect).
using PlaceholderEffectFactory = std::function<std::unique_ptr<DisplayObject>(const String& effectName, bool loop)>;
void setPlaceholderEffectFactory(PlaceholderEffectFactory factory);

// Walks the sprite tree (a clip's named instances, a plain sprite's sprite children): with `load`, each
// placeholder is replaced by its effect (an unknown effect, or no factory, is noted in the debug log and
// the placeholder stays); without, placeholders are only hidden. Returns the number replaced.
int replacePlaceholdersWithEffects(Sprite& sprite, bool load);

} // namespace ql
