/*
 * Builds the sprite tree of a play mode's screen and offers touches to a handler before the
 * sprites. The handler is looked up at each touch, so controllers can come and go while the root
 * stays. With battle layers there is also one slot for work on another thread, which the
 * destructor waits for.
 */
#include "app/ModeScreenRoot.h"

#include <utility>

#include "app/ModeController.h"
#include "ui/TouchDispatcher.h"

namespace ql {

ModeScreenRoot::ModeScreenRoot(bool battleLayers) : Sprite(kChildCapacity) {
    tint_[0] = tint_[1] = tint_[2] = kTintChannel;
    tintAlpha_ = kTintAlpha;
    spacing_[0] = kFirstSpacing;
    spacing_[1] = kSecondSpacing;
    // The root takes part in the touch pass so that what stands below it can be touched.
    interactive_ = true;
    if (battleLayers) {
        backLayer_ = std::make_unique<Sprite>();
        backLayer_->setInteractive(false);
        frontLayer_ = std::make_unique<Sprite>();
        frontLayer_->setInteractive(true);
        addChild(backLayer_.get());
        addChild(frontLayer_.get());
        hasTaskSlot_ = true;
    }
    attachment_ = std::make_unique<Sprite>();
    overlay_ = std::make_unique<Sprite>();
    overlay_->setInteractive(false);
    addChild(overlay_.get());
}

std::unique_ptr<ModeScreenRoot> ModeScreenRoot::create(bool battleLayers) {
    return std::make_unique<ModeScreenRoot>(battleLayers);
}

ModeScreenRoot::~ModeScreenRoot() {
    // The work must end before the layers go. valid() is checked because waiting on an empty
    // future is undefined.
    if (pending_.has_value() && pending_->valid()) {
        pending_->wait();
    }
    pending_.reset();
    overlay_.reset();
    attachment_.reset();
    for (std::unique_ptr<Sprite>* layer : {&backLayer_, &frontLayer_}) {
        if (*layer != nullptr) {
            (*layer)->removeAllChildren();
            layer->reset();
        }
    }
    records_.clear();
    buffer_.clear();
    frozen_ = false;
    testHandler_ = nullptr;
}

bool ModeScreenRoot::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                          uint32_t flags, float dt) {
    // A frozen root is still drawn; its children just get a frame time of 0.
    return Sprite::draw(context, parentMatrix, parentColour, flags, frozen_ ? 0.0f : dt);
}

// With routing off the sprites alone get the touches. Otherwise the test handler comes first, and
// a battle controller wins over the map editor's.
ITouchReceiver* ModeScreenRoot::touchHandler() const {
    if (!routesTouches_) {
        return nullptr;
    }
    if (testHandler_ != nullptr) {
        return testHandler_;
    }
    if (ModeController* battle = battleController()) {
        return battle;
    }
    return mapEditController();
}

bool ModeScreenRoot::onTouchBegin(const TouchEvent& event) {
    if (ITouchReceiver* handler = touchHandler(); handler != nullptr && handler->offerTouchBegan(event)) {
        return true;
    }
    return Sprite::onTouchBegin(event);
}

bool ModeScreenRoot::onTouchMove(const TouchEvent& event) {
    if (ITouchReceiver* handler = touchHandler(); handler != nullptr && handler->offerTouchMoved(event)) {
        return true;
    }
    return Sprite::onTouchMove(event);
}

bool ModeScreenRoot::onTouchEnd(const TouchEvent& event) {
    if (ITouchReceiver* handler = touchHandler(); handler != nullptr && handler->offerTouchEnded(event)) {
        return true;
    }
    return Sprite::onTouchEnd(event);
}

// Both sides are told, since either may have claimed the touch when it began.
void ModeScreenRoot::releaseTouch(int touchId) {
    if (ITouchReceiver* handler = touchHandler()) {
        handler->onTouchCancelled(touchId);
    }
    Sprite::releaseTouch(touchId);
}

// On false the work is not run. Overwriting the future of an unfinished std::async task would
// block the caller until it ended, hence one task at a time.
bool ModeScreenRoot::runInBackground(std::function<void()> work) {
    if (!hasTaskSlot_ || !work || hasPendingTask()) {
        return false;
    }
    pending_ = std::async(std::launch::async, std::move(work));
    return true;
}

} // namespace ql
