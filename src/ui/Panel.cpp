#include "ui/Panel.h"

#include <cmath>
#include <numbers>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "ui/MovieClip.h"

namespace ql {

Panel::~Panel() {
    if (updating_) {
        reportError("a panel was deleted while it ran its own update", true);
    }
}

void Panel::setAnimationState(int state) {
    state_ = state;
    timer_ = 0.0f;
}

void Panel::update(float dt) {
    if (state_ == kCreated) {
        if (animatesOpen_) {
            setAnimationState(kOpening);
        } else {
            setAnimationState(kOpen);
            scale_ = 1.0f;
        }
    }
    timer_ = timer_ + dt < 0.0f ? 0.0f : timer_ + dt;
    if (state_ == kOpening) {
        if (timer_ < kOpenSeconds) {
            const float t = timer_ / kOpenSeconds;
            scale_ = 1.0f + 0.025f * (1.0f - t) * std::sin(2.0f * std::numbers::pi_v<float> * t);
        } else {
            scale_ = 1.0f;
            setAnimationState(kOpen);
        }
        setScale(scale_);
    } else if (state_ == kClosing && timer_ >= kCloseSeconds) {
        setAnimationState(kClosed);
    }
}

void Panel::close() {
    if (state_ < kClosing) {
        setAnimationState(kClosing);
    }
}

bool Panel::runUpdate(float dt) {
    updating_ = true;
    update(dt);
    updating_ = false;
    return isFinished();
}

bool Panel::setTitleText(const String& text) {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return false;
    }
    TextField* field = clip->findTextField(kTitleField);
    if (field == nullptr) {
        field = clip->findTextField(kSecondTitleField);
    }
    if (field == nullptr) {
        return false;
    }
    field->setText(text);
    return true;
}

bool Panel::setTitle(const String& key) {
    const String* text = localize(key); // may point at `key`
    return setTitleText(text != nullptr ? String(*text) : key);
}

GameButton* Panel::adoptGameButton(MovieClip& clip, const char* childName) {
    DisplayObject* child = clip.getChildByName(childName);
    if (child == nullptr || child->getParent() == nullptr || !child->getParent()->isMovieClip()) {
        reportError(String::format("no child %s to make a button of", childName != nullptr ? childName : "(null)"));
        return nullptr;
    }
    auto* owner = static_cast<MovieClip*>(child->getParent());
    auto button = std::make_unique<GameButton>();
    GameButton* raw = button.get();
    std::unique_ptr<DisplayObject> shown = owner->replaceChild(child, std::move(button));
    if (shown == nullptr) {
        reportError(String::format("child %s is not an instance of its clip", childName));
        return nullptr;
    }
    shown->setMatrix(Matrix2x3());
    shown->setColorTransform(ColorTransform());
    raw->setName(childName);
    raw->setup(std::move(shown));
    adopted_.push_back(raw);
    return raw;
}

bool Panel::onTouchBegin(const TouchEvent& event) {
    Sprite::onTouchBegin(event);
    return true;
}

bool Panel::onTouchEnd(const TouchEvent& event) {
    Sprite::onTouchEnd(event);
    return true;
}

Panel* PanelList::add(std::unique_ptr<Panel> panel) {
    if (panel == nullptr) {
        return nullptr;
    }
    panels_.push_back(std::move(panel));
    return panels_.back().get();
}

void PanelList::update(float dt) {
    // Panels added during the pass are updated from the next frame.
    const size_t count = panels_.size();
    for (size_t i = 0; i < count && i < panels_.size(); ++i) {
        panels_[i]->runUpdate(dt);
    }
    for (size_t i = panels_.size(); i-- > 0;) {
        if (panels_[i]->isFinished()) {
            std::unique_ptr<Panel> done = std::move(panels_[i]);
            panels_.erase(panels_.begin() + static_cast<std::ptrdiff_t>(i));
            done->removeFromParent();
        }
    }
}

} // namespace ql
