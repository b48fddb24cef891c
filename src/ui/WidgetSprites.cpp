/*
 * Sprites that wrap a single clip, plus one that forwards touches. A holder owns its clip outright
 * and deletes it, while a pooled sprite borrows one through the shared borrow and release
 * functions and hands it back in its destructor. The clips are children of the sprite but owned by
 * its unique_ptr, so each is detached before it is deleted or kept.
 */
#include "ui/WidgetSprites.h"

#include <map>
#include <utility>
#include <vector>

#include "ui/ClipExportPool.h"
#include "ui/ClipFile.h"

namespace ql {

ClipHolderSprite::ClipHolderSprite(std::shared_ptr<ClipFile> file, const String& exportName)
    : file_(std::move(file)), text_(exportName) {
    if (file_ != nullptr) {
        setClip(file_->instantiateExport(exportName));
    }
}

ClipHolderSprite::~ClipHolderSprite() {
    // The clip goes first, while its file is still held; the members' own destruction order would
    // let go of the file before the clip.
    setClip(nullptr);
    file_.reset();
    text_ = String();
    box_ = QuadRect{0, 0, 0, 0};
}

void ClipHolderSprite::setClip(std::unique_ptr<MovieClip> clip) {
    // Detached before the assignment below deletes it, so that the child list never points to a
    // deleted clip.
    if (clip_ != nullptr) {
        clip_->removeFromParent();
    }
    clip_ = std::move(clip);
    if (clip_ != nullptr) {
        addChild(clip_.get());
    }
}

std::unique_ptr<MovieClip> ClipInstancePool::borrow(const std::shared_ptr<ClipFile>& file, const String& exportName,
                                                    bool* created) {
    // Stays true for a null file, so created can be true while the result is null.
    bool made = true;
    std::unique_ptr<MovieClip> clip = file != nullptr ? file->acquireExport(exportName.c_str(), made) : nullptr;
    if (created != nullptr) {
        *created = made;
    }
    return clip;
}

void ClipInstancePool::releaseToClipFile(const std::shared_ptr<ClipFile>& file, std::unique_ptr<MovieClip> clip) {
    if (clip == nullptr) {
        return;
    }
    clip->removeFromParent();
    // With 8 clips of this export already kept, a ninth is deleted as the parameter goes out of
    // scope.
    if (file == nullptr || keptCount(file.get(), clip->getExportName()) >= kPerExport) {
        return; // deleted
    }
    clip->stop();
    // Copied out first, because the call below also moves the clip the name is read from.
    const String exportName = clip->getExportName();
    file->releaseExport(exportName, std::move(clip));
}

int ClipInstancePool::keptCount() {
    return ClipExportPool::keptInAllPools();
}

int ClipInstancePool::keptCount(const ClipFile* file, const String& exportName) {
    const ClipExportPool* pool = file != nullptr ? file->exportPool() : nullptr;
    return pool != nullptr ? pool->keptCount(exportName.c_str()) : 0;
}

void ClipInstancePool::clear() {
    ClipExportPool::discardAllPools();
}

PooledClipSprite::PooledClipSprite(std::shared_ptr<ClipFile> file, const String& exportName) : file_(std::move(file)) {
    // Reads the member, since the parameter has already been moved from.
    clip_ = ClipInstancePool::borrow(file_, exportName);
    if (clip_ != nullptr) {
        addChild(clip_.get());
    }
}

PooledClipSprite::~PooledClipSprite() {
    ClipInstancePool::releaseToClipFile(file_, std::move(clip_));
    for (uint8_t& b : state) {
        b = 0;
    }
}

AnimatedClipHolder::AnimatedClipHolder(std::shared_ptr<ClipFile> file, const String& exportName,
                                       std::function<void()> callback)
    : PooledClipSprite(std::move(file), exportName), callback_(std::move(callback)) {
    if (MovieClip* clip = getClip()) {
        clip->gotoAndStop(0);
        clip->setVisible(false);
    }
}

AnimatedClipHolder::~AnimatedClipHolder() {
    callback_ = nullptr; // before the base gives the clip back to its file
}

void AnimatedClipHolder::showClip(bool shown) {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    // Rewinds in both cases, so showing a clip that is already playing restarts it.
    clip->gotoAndStop(0);
    clip->setVisible(shown);
    if (shown) {
        clip->play();
    }
}

TouchRelaySprite::TouchRelaySprite(ITouchRelayTarget* target) : target_(target) {
    walkMark = kScalePassMark;
    interactive_ = true;
}

bool TouchRelaySprite::onTouchBegin(const TouchEvent& event) {
    // The sprite's own handling runs even with a target, but the target's answer then replaces its
    // result.
    const bool taken = Sprite::onTouchBegin(event);
    return target_ != nullptr ? target_->relayTouchBegin(event) : taken;
}

bool TouchRelaySprite::onTouchMove(const TouchEvent& event) {
    const bool taken = Sprite::onTouchMove(event);
    return target_ != nullptr ? target_->relayTouchMove(event) : taken;
}

bool TouchRelaySprite::onTouchEnd(const TouchEvent& event) {
    const bool taken = Sprite::onTouchEnd(event);
    return target_ != nullptr ? target_->relayTouchEnd(event) : taken;
}

void TouchRelaySprite::releaseTouch(int touchId) {
    Sprite::releaseTouch(touchId);
    if (target_ != nullptr) {
        target_->relayTouchCancel(touchId);
    }
}

} // namespace ql
