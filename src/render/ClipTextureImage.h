#pragma once

// An image drawn from a 2-D movie clip that a 3-D material shows as one of its textures. The model view
// whose materials show it moves the clip along with its own play time (the image lives in the display
// layer; the 3-D layers only hold it by this interface, never own it).

#include <vector>

namespace ql {

class ClipTextureImage {
public:
    virtual ~ClipTextureImage() = default;
    // Shows the clip's frame for the model time `seconds`: frame int(min(max(n - 2, 0), seconds)) of its n
    // frames, held there for at least one frame time, and the image drawn from it at its next draw.
    virtual void followTime(float seconds) = 0;
    // Readies the image for being drawn by a world that keeps it (once, when its model is placed): its
    // texture is drawn from the clip again at its next draw.
    virtual void prepareForDrawing() = 0;
};

// What a draw item's material shows of such images: the material that made the item's draw state adds
// the images its texture slots hold (in slot order; an image may come more than once).
class ClipImageSource {
public:
    virtual ~ClipImageSource() = default;
    virtual void addClipImages(std::vector<ClipTextureImage*>& images) const = 0;
};

} // namespace ql
