/*
 * Shows an image file as one textured quad, at once if the file exists or later through
 * fileArrived. The constructor settles fullPath_ and either loads or sets pending_; both routes
 * meet in loadAndTell, which loads the texture and reports the size to the listener.
 */
#include "ui/ImageShape.h"

#include <utility>
#include <vector>

#include "core/Log.h"
#include "files/DirectoryRegistry.h"
#include "files/VirtualFileSystem.h"
#include "render/TextureSlot.h"
#include "ui/TextureResources.h"

namespace ql {

String joinImagePath(const String& first, const String& second) {
    if (first.isEmpty()) {
        return second;
    }
    const std::string_view view = first.view();
    if (view.back() == image_shape::kSeparator) {
        return first + second;
    }
    return first + String(std::string(1, image_shape::kSeparator).c_str()) + second;
}

ImageShape::ImageShape(const String& pathPart, IImageShapeListener* listener, bool downloaded, int downloadId,
                       const String* file, int value)
    : listener_(listener), value_(value) {
    ShapeItem item; // one quad, drawn once its image is there
    item.rect = {0, 0, 0, 0};
    // loadTexture writes into the front item, so one empty item has to be there from the start.
    setItems({item});
    if (downloaded) {
        if (downloadId == -1) {
            // fullPath_ stays empty here, so the shape stays pending and fileArrived keeps
            // returning false.
            reportError(String("image shape: downloaded content without a download id"));
        } else {
            // Downloaded content lives in the directory registered for its download id.
            fullPath_ = DirectoryRegistry::instance().filePath(downloadId, file != nullptr ? *file : pathPart);
        }
    } else {
        fullPath_ = joinImagePath(joinImagePath(String(image_shape::kRoot), String(image_shape::kFolder)), pathPart);
    }
    if (!fullPath_.isEmpty() && VirtualFileSystem::instance()->exists(fullPath_.c_str())) {
        // The listener may be called from inside the constructor, before the caller has the new
        // shape in hand.
        loadAndTell();
    } else {
        pending_ = true; // loaded once the file has arrived
    }
}

bool ImageShape::loadTexture(const String& path) {
    TextureList list;
    // These checks come before the first change, so a failure keeps the old size and quad.
    if (!list.addFromFile(path) || list.entries.empty() || list.entries.front().slot == nullptr) {
        reportError(String::format("image shape: %s could not be loaded", path.c_str()));
        return false;
    }
    const TextureSlot& slot = *list.entries.front().slot;
    width_ = slot.width;
    height_ = slot.height;
    std::vector<ShapeItem> items = this->items();
    items.front().rect = {0, 0, static_cast<float>(width_), static_cast<float>(height_)};
    items.front().texture = slot.texture;
    setItems(std::move(items));
    return true;
}

void ImageShape::loadAndTell() {
    // Cleared before the load, so a file that fails to load is not tried again by fileArrived,
    // which returns true for it all the same.
    pending_ = false;
    if (loadTexture(fullPath_) && listener_ != nullptr) {
        listener_->onImageReady(*this, width_, height_);
    }
}

bool ImageShape::fileArrived() {
    if (!pending_ || fullPath_.isEmpty() || !VirtualFileSystem::instance()->exists(fullPath_.c_str())) {
        return false;
    }
    loadAndTell();
    return true;
}

} // namespace ql
