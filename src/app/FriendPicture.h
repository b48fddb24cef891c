#pragma once

#include <memory>

#include "core/LongId.h"
#include "core/String.h"
#include "ui/DisplayObject.h"

// A friend's picture as a row shows it, keyed by the friend's player id: once visible, the picture's local
// file is resolved once through the friend list (which queues its download when the platform named an
// address); a friend without a picture file may have one from the platform's friend list (kind 6) by its
// picture key. While visible the view asks the avatar cache for the file every frame and draws what the
// cache holds (or the platform's picture) through its drawing object, a textured square; going invisible
// releases the drawing object. Main thread only.

namespace ql {

class FriendList;
class GpuTexture;
class Shape;

class FriendPicture : public Sprite {
public:
    static constexpr float kDefaultSize = 40.0f;

    explicit FriendPicture(const LongId& playerId, float size = kDefaultSize);
    ~FriendPicture() override;

    // Per frame (visible: the view is shown). Answers whether the view draws its picture this frame.
    bool update(FriendList& list, bool visible);
    // The same with the view's own visibility.
    bool update(FriendList& list) { return update(list, isVisible()); }

    const LongId& playerId() const { return playerId_; }
    const String& path() const { return path_; }
    // The platform picture key (list kind 6) used when there is no file.
    const String& pictureKey() const { return pictureKey_; }
    bool resolved() const { return resolved_; }
    // The local file exists, or the platform holds a picture for the key.
    bool hasPicture() const { return hasPicture_; }
    bool drawing() const { return drawing_; }
    // The drawing object (null while nothing is drawn).
    const Shape* drawingObject() const { return drawingObject_.get(); }

private:
    void draw(const std::shared_ptr<GpuTexture>& texture);
    void releaseDrawing();

    LongId playerId_;
    float size_;
    String path_;
    String pictureKey_;
    bool resolved_ = false;
    bool hasPicture_ = false;
    bool drawing_ = false;
    std::unique_ptr<Shape> drawingObject_;
};

} // namespace ql
