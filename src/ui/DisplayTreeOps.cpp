/*
 * Walks a display tree to dim it, to measure its texts or to make its shapes touchable. A clip
 * holds objects in two ways: as children, and as instances that need not have the clip as their
 * parent at the moment. The disabling and text walks cover both and pass over instances whose
 * parent is the clip, since those are met as children. setShapesTouchable goes through the
 * instances alone.
 */
#include "ui/DisplayTreeOps.h"

#include "ui/DisplayObject.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

void setDisabledRecursive(DisplayObject* object, bool on) {
    if (object == nullptr) {
        return;
    }
    object->setDisabledFlag(on);
    ColorTransform& colour = object->colorTransform();
    const int sum = colour.addRed + colour.addGreen + colour.addBlue;
    // The division drops the remainder, so 3 is the smallest sum that gives a grey above 0. Terms
    // of 200, 50 and 50 sum to 300 and all become 100.
    if (on && sum > 2) {
        const uint8_t grey = static_cast<uint8_t>(sum / 3);
        colour.addRed = grey;
        colour.addGreen = grey;
        colour.addBlue = grey;
    }
    if (object->isMovieClip()) {
        auto* clip = static_cast<MovieClip*>(object);
        for (int i = 0; i < clip->getInstanceCount(); ++i) {
            DisplayObject* instance = clip->getInstance(i);
            if (instance != nullptr && instance->getParent() != clip) {
                setDisabledRecursive(instance, on); // not shown now: visited all the same
            }
        }
    }
    // Not an else of the clip branch: a clip needs both, because its own children were passed over
    // above by the parent test and are reached here.
    if (object->isSprite()) {
        auto* sprite = static_cast<Sprite*>(object);
        for (int i = 0; i < sprite->getNumChildren(); ++i) {
            setDisabledRecursive(sprite->getChildAt(i), on);
        }
    }
}

void MovieClip::layoutTexts(Sprite& sprite) {
    for (int i = 0; i < sprite.getNumChildren(); ++i) {
        DisplayObject* child = sprite.getChildAt(i);
        if (child->isTextField()) {
            static_cast<TextField*>(child)->measureTextWidth();
        } else if (child->isSprite()) {
            layoutTexts(*static_cast<Sprite*>(child));
        }
    }
    if (sprite.isMovieClip()) {
        auto& clip = static_cast<MovieClip&>(sprite);
        for (int i = 0; i < clip.getInstanceCount(); ++i) {
            DisplayObject* instance = clip.getInstance(i);
            if (instance == nullptr || instance->getParent() == &clip) {
                continue; // null, or a child already walked
            }
            if (instance->isTextField()) {
                static_cast<TextField*>(instance)->measureTextWidth();
            } else if (instance->isSprite()) {
                layoutTexts(*static_cast<Sprite*>(instance));
            }
        }
    }
}

void MovieClip::setShapesTouchable(bool precise) {
    for (int i = 0; i < getInstanceCount(); ++i) {
        DisplayObject* instance = getInstance(i);
        if (instance == nullptr) {
            continue;
        }
        if (instance->isShape()) {
            // Mesh sprites answer isShape too, but are sprites: they keep their own touch test.
            if (!instance->isSprite()) {
                static_cast<Shape*>(instance)->setPreciseHitTest(precise);
            }
            instance->setInteractive(true);
            Sprite::setInteractive(true); // the shape's parent, this clip, alone (not its other instances)
        } else if (instance->isMovieClip()) {
            // The setting goes down through nested clips; a plain sprite among the instances is
            // not searched.
            static_cast<MovieClip*>(instance)->setShapesTouchable(precise);
        }
    }
}

} // namespace ql
