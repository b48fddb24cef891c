#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/String.h"
#include "ui/MovieClip.h"

// Small sprites that screens build their parts from: a holder of one clip made from a clip file, a
// sprite showing a clip borrowed from the per-export clip pool, and a sprite that relays its touches to
// another object.

namespace ql {

class ClipFile;

// A sprite that shows one clip of its own, made from an export of a clip file that it keeps alive. A box
// (in the sprite's space) and a text travel with it for the screen that made it.
class ClipHolderSprite : public Sprite {
public:
    ClipHolderSprite() = default;
    // The export of the file (a missing export leaves the holder empty, reported by the file).
    ClipHolderSprite(std::shared_ptr<ClipFile> file, const String& exportName);
    ~ClipHolderSprite() override;

    // Shows the clip (the previous one is detached and deleted; null leaves the holder empty).
    void setClip(std::unique_ptr<MovieClip> clip);
    MovieClip* getClip() const { return clip_.get(); }
    const std::shared_ptr<ClipFile>& getFile() const { return file_; }
    void setBox(const QuadRect& box) { box_ = box; }
    const QuadRect& getBox() const { return box_; }
    void setText(const String& text) { text_ = text; }
    const String& getText() const { return text_; }

private:
    std::unique_ptr<MovieClip> clip_;
    std::shared_ptr<ClipFile> file_;
    QuadRect box_{0, 0, 0, 0};
    String text_;
};

// The widget sprites' use of the clip files' pools (ui/ClipExportPool.h): a clip given back is stopped,
// detached and kept by its file (at most kPerExport per export, so that one burst of rows does not stay
// in memory for the file's lifetime; beyond that it is deleted); borrowing takes a kept one (rewound) before
// making a new one. Main thread only.
class ClipInstancePool {
public:
    static constexpr int kPerExport = 8;

    // A kept clip is rewound, at the identity transform, with a neutral colour transform and visible (created
    // false); else a new instance of the export (created true; null when the file lacks it).
    static std::unique_ptr<MovieClip> borrow(const std::shared_ptr<ClipFile>& file, const String& exportName,
                                             bool* created = nullptr);
    // Gives the clip back to the pool of its file and export (null: nothing).
    static void releaseToClipFile(const std::shared_ptr<ClipFile>& file, std::unique_ptr<MovieClip> clip);
    static int keptCount();
    static int keptCount(const ClipFile* file, const String& exportName);
    // Deletes every clip the files keep.
    static void clear();
};

// A sprite that shows a clip borrowed from the pool and gives it back when it is destroyed. A few state
// bytes are free for the screen that uses it.
class PooledClipSprite : public Sprite {
public:
    PooledClipSprite(std::shared_ptr<ClipFile> file, const String& exportName);
    ~PooledClipSprite() override;

    MovieClip* getClip() const { return clip_.get(); }
    uint8_t state[4] = {0, 0, 0, 0};

private:
    std::shared_ptr<ClipFile> file_;
    std::unique_ptr<MovieClip> clip_;
};

// A pooled clip that waits hidden for its moment: the export's clip is rewound to its first frame, stopped
// there and added hidden; the screen that made it shows it (playing) when it is wanted. It keeps the
// screen's callback until it goes, then gives the clip back to its file.
class AnimatedClipHolder : public PooledClipSprite {
public:
    AnimatedClipHolder(std::shared_ptr<ClipFile> file, const String& exportName, std::function<void()> callback = {});
    ~AnimatedClipHolder() override;

    // The clip shows and plays from its first frame (hidden and stopped again with false).
    void showClip(bool shown);
    bool isClipShown() const { return getClip() != nullptr && getClip()->isVisible(); }
    // Runs the kept callback (nothing without one).
    void runCallback() const {
        if (callback_) callback_();
    }

private:
    std::function<void()> callback_;
};

// What receives the touches of a TouchRelaySprite: begin, move, end and cancel.
class ITouchRelayTarget {
public:
    virtual ~ITouchRelayTarget() = default;
    virtual bool relayTouchBegin(const TouchEvent& event) = 0;
    virtual bool relayTouchMove(const TouchEvent& event) = 0;
    virtual bool relayTouchEnd(const TouchEvent& event) = 0;
    virtual void relayTouchCancel(int touchId) = 0;
};

// A sprite whose touches go on to a target (not owned; none: the sprite keeps the sprite behaviour).
// Its scale-pass mark is 1003, so that text-scaling walks leave it alone.
class TouchRelaySprite : public Sprite {
public:
    static constexpr int kScalePassMark = 1003;

    explicit TouchRelaySprite(ITouchRelayTarget* target = nullptr);
    void setTarget(ITouchRelayTarget* target) { target_ = target; }
    ITouchRelayTarget* getTarget() const { return target_; }

    bool onTouchBegin(const TouchEvent& event) override;
    bool onTouchMove(const TouchEvent& event) override;
    bool onTouchEnd(const TouchEvent& event) override;
    // A touch taken away (the cancel of the touch protocol): the sprite's, then the target's.
    void releaseTouch(int touchId) override;
    void cancelTouch(int touchId) { releaseTouch(touchId); }

private:
    ITouchRelayTarget* target_ = nullptr;
};

} // namespace ql
