/*
 * Finds effect placeholders by name in a sprite tree and swaps them for objects from an installed
 * factory, or just hides them. walk recurses through clips by named instance and through plain
 * sprites by child, adding up the replacements. The factory must be set before a loading walk, or
 * the placeholders stay.
 */
#include "ui/ClipPlaceholders.h"

#include "core/Log.h"
#include "ui/MovieClip.h"

namespace ql {
namespace {

PlaceholderEffectFactory& factory() {
    // Built on first use, so it exists however early the setter is called; it starts empty.
    static PlaceholderEffectFactory f;
    return f;
}

int walk(Sprite& sprite, bool load, int depth) {
    if (depth > 64) { // clip files are outside input: a tree this deep is not walked further
        return 0;
    }
    int replaced = 0;
    if (!sprite.isMovieClip()) {
        for (int i = 0; i < sprite.getNumChildren(); ++i) {
            DisplayObject* child = sprite.getChildAt(i);
            if (child != nullptr && child->isSprite()) {
                replaced += walk(*static_cast<Sprite*>(child), load, depth + 1);
            }
        }
        return replaced;
    }
    MovieClip& clip = static_cast<MovieClip&>(sprite);
    const String prefix(kEffectPlaceholderPrefix);
    for (int i = 0; i < clip.getInstanceCount(); ++i) {
        DisplayObject* instance = clip.getInstance(i);
        if (instance == nullptr) {
            continue;
        }
        const String& name = clip.getInstanceName(i);
        if (!name.isEmpty() && name.startsWith(prefix)) {
            if (!load) {
                instance->setVisible(false);
                continue;
            }
            // "fx_spark_loop" becomes "spark_loop", then loop is true and the suffix is cut: 10 -
            // 5 leaves "spark".
            String effect = name.substring(prefix.countCharacters());
            const bool loop = effect.endsWith(kEffectLoopSuffix);
            if (loop) {
                effect = effect.substring(0, effect.countCharacters() - String(kEffectLoopSuffix).countCharacters());
            }
            // Calling an empty std::function throws, so its presence is tested first.
            std::unique_ptr<DisplayObject> made = factory() ? factory()(effect, loop) : nullptr;
            if (made == nullptr) {
                debugLog(String("no effect for the placeholder ") + name);
                continue;
            }
            // The returned former instance is deleted at the end of this condition, so instance
            // must not be used afterwards.
            if (clip.replaceChild(instance, std::move(made)) != nullptr) {
                ++replaced;
            }
            continue;
        }
        // Reached only by instances without the prefix; a placeholder's own content is never
        // searched.
        if (instance->isSprite()) {
            replaced += walk(*static_cast<Sprite*>(instance), load, depth + 1);
        }
    }
    return replaced;
}

} // namespace

void setPlaceholderEffectFactory(PlaceholderEffectFactory f) {
    factory() = std::move(f);
}

int replacePlaceholdersWithEffects(Sprite& sprite, bool load) {
    return walk(sprite, load, 0);
}

} // namespace ql
