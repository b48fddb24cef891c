#pragma once

#include <memory>

#include "core/String.h"
#include "ui/DisplayObject.h"

// An image slot that shows a placeholder clip until its image file exists (a download that lands in the
// virtual file system), then shows the image and fades from what it showed before to the image over
// kFadeSeconds. A file that never comes keeps the placeholder. Main thread only.

namespace ql {

class MovieClip;

class CrossfadeImage : public Sprite {
public:
    static constexpr float kFadeSeconds = 0.6f;
    static constexpr int kIdle = 0;
    static constexpr int kLoading = 1;
    static constexpr int kFading = 2;

    // `placeholder` (may be null) shows at once; the file is looked for after `delayFrames` updates.
    CrossfadeImage(std::unique_ptr<MovieClip> placeholder, const String& path, int delayFrames = 0);
    ~CrossfadeImage() override;

    // Per frame: the fade's time grows by dt; a fade sets the alphas (previous 1 - t, image t) and ends at
    // t = 1 with the previous image deleted; while loading, the frame countdown runs first, then, once the
    // file exists, the placeholder goes and the image is loaded in place of the previous one.
    void update(float dt);
    // Looks for a new file (the image shown now fades out when it comes).
    void load(const String& path, int delayFrames = 0);

    int state() const { return state_; }
    MovieClip* placeholder() const { return placeholder_.get(); }
    DisplayObject* image() const { return image_.get(); }
    DisplayObject* previousImage() const { return previous_.get(); }
    // Makes the image object of a path (a textured quad of the file's texture by default).
    static std::unique_ptr<DisplayObject> makeImage(const String& path);

private:
    std::unique_ptr<MovieClip> placeholder_;
    std::unique_ptr<DisplayObject> previous_;
    std::unique_ptr<DisplayObject> image_;
    String path_;
    int countdown_ = 0;
    int state_ = kIdle;
    float time_ = 0.0f;
};

} // namespace ql
