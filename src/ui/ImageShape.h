#pragma once

#include <functional>

#include "core/String.h"
#include "ui/DisplayObject.h"

// A shape that shows an image file: one textured quad the image's size. The file is the shipped image
// folder's one, or a file of downloaded content (by its download id); a file that is not there yet leaves
// the shape pending until it arrives. The listener hears the image's size once it is shown.

namespace ql {

class ImageShape;

namespace image_shape {
// The two fixed parts before a shipped image's name, joined by the separator.
inline constexpr const char kRoot[] = "";
inline constexpr const char kFolder[] = "textures";
inline constexpr char kSeparator = '/';
} // namespace image_shape

class IImageShapeListener {
public:
    virtual ~IImageShapeListener() = default;
    virtual void onImageReady(ImageShape& shape, int width, int height) = 0;
};

// `first` and `second` joined by the separator; an empty first part, or one already ending with the
// separator, takes no other.
String joinImagePath(const String& first, const String& second);


class ImageShape : public Shape {
public:
    // `file` (may be null) names the downloaded file; without it the path part does.
    ImageShape(const String& pathPart, IImageShapeListener* listener, bool downloaded, int downloadId,
               const String* file, int value);

    // Loads the image file into the quad; false (the quad left as it was) when it cannot be read or decoded.
    bool loadTexture(const String& path);
    // A file has arrived: a pending shape whose file is now there loads it (true then).
    bool fileArrived();

    const String& fullPath() const { return fullPath_; }
    bool isPending() const { return pending_; }
    int value() const { return value_; }
    int imageWidth() const { return width_; }
    int imageHeight() const { return height_; }

private:
    void loadAndTell();

    String fullPath_;
    IImageShapeListener* listener_ = nullptr;
    int value_ = 0;
    bool pending_ = false;
    int width_ = 0;
    int height_ = 0;
};

} // namespace ql
