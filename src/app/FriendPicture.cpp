/*
 * Each visible update picks a texture for the square from one of two sources: the cached local
 * file or, when the resolved path is empty, the platform's picture. A frame that ends without a
 * texture drops the drawing object. hasPicture_ follows the source while drawing_ follows the
 * screen, so a file that exists but is not in the cache yet gives true and false.
 */
#include "app/FriendPicture.h"

#include <filesystem>
#include <system_error>

#include "app/FriendList.h"
#include "app/PlatformFriendList.h"
#include "render/TextureSlot.h"

namespace ql {

FriendPicture::FriendPicture(const LongId& playerId, float size) : playerId_(playerId), size_(size) {}

FriendPicture::~FriendPicture() { releaseDrawing(); }

void FriendPicture::releaseDrawing() {
    if (drawingObject_ != nullptr) {
        // The child is detached before it is destroyed: addChild was given a raw pointer, and this
        // class owns the object.
        removeChild(drawingObject_.get());
        drawingObject_.reset();
    }
    drawing_ = false;
}

void FriendPicture::draw(const std::shared_ptr<GpuTexture>& texture) {
    if (drawingObject_ == nullptr) {
        drawingObject_ = std::make_unique<Shape>();
        addChild(drawingObject_.get());
    }
    ShapeItem item;
    item.rect = {0, 0, size_, size_};
    item.rgba = {1.0f, 1.0f, 1.0f, 1.0f};
    item.texture = texture;
    drawingObject_->setItems({item});
    drawing_ = true;
}

bool FriendPicture::update(FriendList& list, bool visible) {
    if (!visible) {
        releaseDrawing();
        return false;
    }
    const PlatformFriendList* platform = getPlatformFriendList();
    if (!resolved_) {
        path_ = list.picturePath(playerId_);
        if (path_.isEmpty() && platform != nullptr) {
            // No file: the platform's friends may know a picture for the player.
            pictureKey_ = platform->pictureKeyOf(playerId_);
        }
        // Set even when both lookups came back empty, so neither is repeated later.
        resolved_ = true;
    }
    if (path_.isEmpty()) {
        const TextureSlot* slot = platform != nullptr && !pictureKey_.isEmpty() ? platform->pictureFor(pictureKey_) : nullptr;
        hasPicture_ = slot != nullptr;
        if (slot == nullptr) {
            releaseDrawing();
            return false;
        }
        draw(slot->texture);
        return true;
    }
    std::error_code error;
    // The error_code overload keeps a missing or unreadable path from throwing. The result only
    // feeds hasPicture(); the request below goes out either way.
    hasPicture_ = std::filesystem::is_regular_file(path_.c_str(), error);
    list.avatars.request(path_);
    const AvatarCache::Picture* picture = list.avatars.lookup(path_);
    if (picture == nullptr) {
        releaseDrawing();
        return false;
    }
    draw(picture->texture);
    return true;
}

} // namespace ql
