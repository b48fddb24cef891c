/*
 * Shows an image that may arrive late and fades it in over whatever was shown before. A load
 * stores the path and moves to the loading state; each update then runs down the countdown, polls
 * for the file and, once it exists, swaps the images and starts the fade. The objects are owned
 * here while the sprite's child list gets raw pointers, so each is removed as a child before it is
 * deleted.
 */
#include "ui/CrossfadeImage.h"

#include <algorithm>

#include "files/VirtualFileSystem.h"
#include "ui/MovieClip.h"
#include "ui/ShapeKinds.h"

namespace ql {

CrossfadeImage::CrossfadeImage(std::unique_ptr<MovieClip> placeholder, const String& path, int delayFrames)
    : placeholder_(std::move(placeholder)) {
    if (placeholder_ != nullptr) {
        addChild(placeholder_.get());
    }
    load(path, delayFrames);
}

// Members are destroyed before the base sprite, so the children are taken out first, while their
// pointers are still valid.
CrossfadeImage::~CrossfadeImage() { removeAllChildren(); }

void CrossfadeImage::load(const String& path, int delayFrames) {
    path_ = path;
    countdown_ = std::max(delayFrames, 0);
    state_ = path.isEmpty() ? kIdle : kLoading;
}

std::unique_ptr<DisplayObject> CrossfadeImage::makeImage(const String& path) {
    auto quad = std::make_unique<TexturedQuadShape>();
    quad->loadTexture(path); // a texture not made yet draws the quad flat (reported there)
    return quad;
}

void CrossfadeImage::update(float dt) {
    time_ += dt;
    if (state_ == kFading) {
        const float t = std::min(time_ / kFadeSeconds, 1.0f);
        if (previous_ != nullptr) {
            previous_->setAlpha(1.0f - t);
        }
        if (image_ != nullptr) {
            image_->setAlpha(t);
        }
        if (t >= 1.0f) {
            if (previous_ != nullptr) {
                removeChild(previous_.get());
                previous_.reset();
            }
            state_ = kIdle;
        }
        return;
    }
    if (state_ != kLoading) {
        return;
    }
    // With a delay of 2, the first two updates just count down and the third looks for the file.
    if (countdown_ > 0) {
        --countdown_;
        return;
    }
    if (!fileExists(path_.c_str())) {
        return; // not there yet: the placeholder stays
    }
    if (placeholder_ != nullptr) {
        removeChild(placeholder_.get());
        placeholder_.reset();
    }
    if (previous_ != nullptr) { // a fade cut short: its old image goes now
        removeChild(previous_.get());
    }
    // On the first load image_ is null, so previous_ becomes null too and the new image fades in
    // alone.
    previous_ = std::move(image_);
    image_ = makeImage(path_);
    image_->setAlpha(0.0f);
    addChild(image_.get());
    // The time also grows while waiting for the file; without this reset a long wait would end the
    // fade on its first step.
    time_ = 0.0f;
    state_ = kFading;
}

} // namespace ql
