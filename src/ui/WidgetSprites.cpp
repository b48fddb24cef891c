#include "ui/WidgetSprites.h"

#include <map>
#include <utility>
#include <vector>

#include "ui/ClipFile.h"

namespace ql {

ClipHolderSprite::ClipHolderSprite(std::shared_ptr<ClipFile> file, const String& exportName)
    : file_(std::move(file)), text_(exportName) {
    if (file_ != nullptr) {
        setClip(file_->instantiateExport(exportName));
    }
}

ClipHolderSprite::~ClipHolderSprite() {
    setClip(nullptr);
    file_.reset();
    text_ = String();
    box_ = QuadRect{0, 0, 0, 0};
}

void ClipHolderSprite::setClip(std::unique_ptr<MovieClip> clip) {
    if (clip_ != nullptr) {
        clip_->removeFromParent();
    }
    clip_ = std::move(clip);
    if (clip_ != nullptr) {
        addChild(clip_.get());
    }
}

namespace {

struct PoolKey {
    const ClipFile* file;
    std::string exportName;
    bool operator<(const PoolKey& o) const {
        return file != o.file ? std::less<const ClipFile*>()(file, o.file) : exportName < o.exportName;
    }
};

struct PoolEntry {
    std::shared_ptr<ClipFile> file;
    std::vector<std::unique_ptr<MovieClip>> clips;
};

struct Pool {
    std::map<PoolKey, PoolEntry> entries;
    int total = 0;
};

Pool& pool() {
    static Pool p;
    return p;
}

} // namespace

std::unique_ptr<MovieClip> ClipInstancePool::borrow(const std::shared_ptr<ClipFile>& file, const String& exportName,
                                                    bool* created) {
    if (created != nullptr) {
        *created = true;
    }
    if (file == nullptr) {
        return nullptr;
    }
    Pool& p = pool();
    auto it = p.entries.find(PoolKey{file.get(), std::string(exportName.view())});
    if (it != p.entries.end() && !it->second.clips.empty()) {
        std::unique_ptr<MovieClip> clip = std::move(it->second.clips.back());
        it->second.clips.pop_back();
        --p.total;
        clip->resetShownToFirstFrame();
        clip->play();
        // A kept clip comes back where a new one would start: the owner before may have moved, tinted or
        // hidden it.
        clip->setMatrix(Matrix2x3::identity());
        clip->setColorTransform(ColorTransform{});
        clip->setVisible(true);
        if (created != nullptr) {
            *created = false;
        }
        return clip;
    }
    return file->instantiateExport(exportName);
}

void ClipInstancePool::releaseToClipFile(const std::shared_ptr<ClipFile>& file, std::unique_ptr<MovieClip> clip) {
    if (clip == nullptr) {
        return;
    }
    clip->removeFromParent();
    if (file == nullptr) {
        return; // deleted
    }
    Pool& p = pool();
    PoolEntry& entry = p.entries[PoolKey{file.get(), std::string(clip->getExportName().view())}];
    if (p.total >= kTotal || static_cast<int>(entry.clips.size()) >= kPerExport) {
        return; // deleted
    }
    clip->stop();
    entry.file = file;
    entry.clips.push_back(std::move(clip));
    ++p.total;
}

int ClipInstancePool::keptCount() {
    return pool().total;
}

int ClipInstancePool::keptCount(const ClipFile* file, const String& exportName) {
    const Pool& p = pool();
    auto it = p.entries.find(PoolKey{file, std::string(exportName.view())});
    return it == p.entries.end() ? 0 : static_cast<int>(it->second.clips.size());
}

void ClipInstancePool::clear() {
    Pool& p = pool();
    p.entries.clear();
    p.total = 0;
}

PooledClipSprite::PooledClipSprite(std::shared_ptr<ClipFile> file, const String& exportName) : file_(std::move(file)) {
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
