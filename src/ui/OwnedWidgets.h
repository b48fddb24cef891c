#pragma once

#include <array>
#include <memory>
#include <vector>

#include "ui/Button.h"
#include "ui/ClipWidget.h"
#include "ui/DisplayObject.h"

// Containers that only own what they show.
//
// OwnedListWidget: a widget owning its children, deleted from the last to the first (a child may refer to
// the ones before it). PlainWidget: a widget without behaviour of its own. OwnedClipSprite: a sprite that
// shows one clip at a time of the clips it owns. BufferedSprite: a sprite with two owned records and two
// owned arrays of objects and a scale, released and back to 1 by reset (and when it goes).

namespace ql {

class MovieClip;

class OwnedListWidget : public ScalableWidget {
public:
    OwnedListWidget() = default;
    ~OwnedListWidget() override;
    // Shown as the widget's last child, owned from now on.
    DisplayObject* addOwned(std::unique_ptr<DisplayObject> child);
    int ownedCount() const { return static_cast<int>(owned_.size()); }

private:
    std::vector<std::unique_ptr<DisplayObject>> owned_;
};

class PlainWidget : public ScalableWidget {
public:
    PlainWidget() = default;
    PlainWidget(const String& clipFile, const String& exportName) : ScalableWidget(clipFile, exportName) {}
    // What the widget stands for to the screen that holds it (plain widgets answer -1).
    virtual int plainKind() const { return -1; }
};

// The plain widgets screens tell apart by their kind: A (kind 0) ignores the frame update, B (kind 2) and
// C (kind 5) update as any widget.
class PlainWidgetA : public PlainWidget {
public:
    using PlainWidget::PlainWidget;
    void update(float) override {}
    int plainKind() const override { return 0; }
};

class PlainWidgetB : public PlainWidget {
public:
    using PlainWidget::PlainWidget;
    int plainKind() const override { return 2; }
};

class PlainWidgetC : public PlainWidget {
public:
    using PlainWidget::PlainWidget;
    int plainKind() const override { return 5; }
};

class ClipPair;

// A widget that owns a data row's clip pair (shown in one of the widget's clips) and one more object of its
// own, with a value and an index (-1 until set). Its update advances the clip pair by the frame time.
class ClipPairWidget : public ScalableWidget {
public:
    ClipPairWidget();
    ClipPairWidget(const String& clipFile, const String& exportName);
    ~ClipPairWidget() override;

    // The pair to show (the previous one cleared and deleted; null: none).
    void setClipPair(std::unique_ptr<ClipPair> pair);
    ClipPair* clipPair() const { return pair_.get(); }
    // Shown as the widget's last child, owned (the previous one goes).
    void setExtra(std::unique_ptr<DisplayObject> extra);
    DisplayObject* extra() const { return extra_.get(); }
    void setValue(int value) { value_ = value; }
    int value() const { return value_; }
    void setIndex(int index) { index_ = index; }
    int index() const { return index_; }

    void update(float dt) override;

private:
    std::unique_ptr<ClipPair> pair_;
    std::unique_ptr<DisplayObject> extra_;
    int value_ = 0;
    int index_ = -1;
};

// The root of a tree drawn by a second stage (an off-screen one): every object under it answers that stage
// to getStage, as objects of the main tree answer the main stage. Going, it lets go of its children and of
// the stage.
class SecondaryStageRoot : public Sprite {
public:
    explicit SecondaryStageRoot(Stage* stage) : stage_(stage) {}
    ~SecondaryStageRoot() override;
    Stage* stageOwner() const override { return stage_; }
    void setStage(Stage* stage) { stage_ = stage; }

private:
    Stage* stage_ = nullptr;
};

// A sprite owning eight slots and one more object; each set object is shown as a child and deleted with the
// sprite.
class EightSlotSprite : public Sprite {
public:
    static constexpr int kSlotCount = 8;
    EightSlotSprite() = default;
    ~EightSlotSprite() override;
    // Out of range: nothing (the object is deleted).
    DisplayObject* setSlot(int slot, std::unique_ptr<DisplayObject> object);
    DisplayObject* slot(int slot) const {
        return slot >= 0 && slot < kSlotCount ? slots_[static_cast<size_t>(slot)].get() : nullptr;
    }
    DisplayObject* setExtra(std::unique_ptr<DisplayObject> object);
    DisplayObject* extra() const { return extra_.get(); }

private:
    std::array<std::unique_ptr<DisplayObject>, kSlotCount> slots_;
    std::unique_ptr<DisplayObject> extra_;
};

// A sprite holding one clip (shown as its child) and one object it owns without showing it; going, it
// deletes both. A new clip replaces (and deletes) the one before, as does a new object.
class ClipObjectHolder : public Sprite {
public:
    ClipObjectHolder() = default;
    ~ClipObjectHolder() override;
    MovieClip* setClip(std::unique_ptr<MovieClip> clip);
    MovieClip* clip() const { return clip_.get(); }
    DisplayObject* setObject(std::unique_ptr<DisplayObject> object);
    DisplayObject* object() const { return object_.get(); }

private:
    std::unique_ptr<MovieClip> clip_;
    std::unique_ptr<DisplayObject> object_;
};

// A button that remembers where a screen placed it (none yet: both coordinates kNoPosition) and a note, and
// keeps the process-wide frame clip file it was made with alive.
class ClipFile;
class PositionedButton : public Button {
public:
    static constexpr float kNoPosition = -1e9f;
    PositionedButton();
    ~PositionedButton() override;
    // Moves the button there and remembers it.
    void placeAt(float x, float y);
    bool isPlaced() const { return placedX_ != kNoPosition || placedY_ != kNoPosition; }
    float placedX() const { return placedX_; }
    float placedY() const { return placedY_; }
    void setNote(const String& note) { note_ = note; }
    const String& note() const { return note_; }
    const std::shared_ptr<ClipFile>& frameFile() const { return frameFile_; }

private:
    String note_;
    float placedX_ = kNoPosition;
    float placedY_ = kNoPosition;
    std::shared_ptr<ClipFile> frameFile_;
};

// A game button made from one of two exports of one clip file: the titled style (flag on) shows its title
// field, the plain style hides it; the badge instance is hidden in both. The title's y and box size are
// kept as made. Five further objects may be handed to it; they are released when the button goes.
class TwoStyleGameButton : public GameButton {
public:
    static constexpr const char kTitledExport[] = "button_titled";
    static constexpr const char kPlainExport[] = "button_plain";
    static constexpr const char kTitleName[] = "title";
    static constexpr const char kBadgeName[] = "badge";
    static constexpr int kOwnedCount = 5;

    TwoStyleGameButton(const String& clipFile, bool titled);
    ~TwoStyleGameButton() override;
    bool isTitled() const { return titled_; }
    float titleY() const { return titleY_; }
    float titleWidth() const { return titleWidth_; }
    float titleHeight() const { return titleHeight_; }
    // Kept (not shown) until the button goes; out of range: deleted at once.
    void keep(int slot, std::unique_ptr<DisplayObject> object);
    DisplayObject* kept(int slot) const {
        return slot >= 0 && slot < kOwnedCount ? owned_[static_cast<size_t>(slot)].get() : nullptr;
    }

private:
    bool titled_ = false;
    float titleY_ = 0.0f;
    float titleWidth_ = 0.0f;
    float titleHeight_ = 0.0f;
    std::array<std::unique_ptr<DisplayObject>, kOwnedCount> owned_;
};

class MovieClip;

// A sprite owning two lists of clips (shown as its children in the order added) and a scale its owner
// reads; the clips are deleted and the scale is back to kDefaultScale when it goes (or on clear).
class ClipListSprite : public Sprite {
public:
    static constexpr float kDefaultScale = 1.5f;
    ClipListSprite() = default;
    ~ClipListSprite() override;
    // List 0 or 1 (another list: the clip is deleted, null).
    MovieClip* addClip(int list, std::unique_ptr<MovieClip> clip);
    int clipCount(int list) const { return list == 0 || list == 1 ? static_cast<int>(lists_[list].size()) : 0; }
    void clear();
    float listScale() const { return scale_; }
    void setListScale(float scale) { scale_ = scale; }

private:
    std::vector<std::unique_ptr<MovieClip>> lists_[2];
    float scale_ = kDefaultScale;
};

// A small marker square drawn over its children: its size and colour are read only when it draws; both
// are back to none when it goes.
class MarkerSprite : public Sprite {
public:
    MarkerSprite() = default;
    ~MarkerSprite() override;
    void setMarker(float size, const std::array<float, 4>& rgba) {
        size_ = size;
        rgba_ = rgba;
    }
    float markerSize() const { return size_; }
    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour, uint32_t flags,
              float dt) override;

private:
    float size_ = 0.0f;
    std::array<float, 4> rgba_{0, 0, 0, 0};
};

// A clip of the battle effects' file made for a spot of the arena: created from kExport, rotated by
// `rotation` degrees, shown inside the sprite, the sprite added to `parent` at (x, y - z) and the spot's
// (x, y) kept. A missing file or export leaves the sprite empty (reported by the file).
class RotatedClipSprite : public Sprite {
public:
    static constexpr const char kClipFile[] = "battle/effects.qc";
    static constexpr float kDefaultDepth = 7.0f;
    RotatedClipSprite(int x, int y, int z, float rotation, int count, Sprite* parent, const String& exportName);
    ~RotatedClipSprite() override;
    MovieClip* clip() const { return clip_.get(); }
    int spotX() const { return spot_[0]; }
    int spotY() const { return spot_[1]; }
    int count() const { return count_; }
    float depth() const { return depth_; }

private:
    std::unique_ptr<MovieClip> clip_;
    float depth_ = kDefaultDepth;
    int spot_[2] = {0, 0};
    int count_ = 0;
};

// What an object-list holder tells about its objects.
class IObjectListListener {
public:
    virtual ~IObjectListListener() = default;
    virtual void onObjectListChanged(int count) = 0;
};

// A sprite owning a list of objects (shown as its children) that it listens for. When it goes it deletes
// the objects, has every loaded clip file let go of the clips it keeps for reuse (releaseRegistryBuffers:
// the screen that held the list made most of them) and clears its counters.
class ObjectListHolder : public Sprite, public IObjectListListener {
public:
    ObjectListHolder() = default;
    ~ObjectListHolder() override;
    DisplayObject* addObject(std::unique_ptr<DisplayObject> object);
    int objectCount() const { return static_cast<int>(objects_.size()); }
    void onObjectListChanged(int count) override;
    int changeCount() const { return changes_; }
    int lastCount() const { return lastCount_; }
    // True at once when the holder's own test takes the object; else whether the object is one of the
    // holder's (searched from the last to the first).
    bool containsOrFlag(const DisplayObject* object) const;

protected:
    // The holder's own test of an object (none in the base).
    virtual bool flags(const DisplayObject* /*object*/) const { return false; }

private:
    std::vector<std::unique_ptr<DisplayObject>> objects_;
    int changes_ = 0;
    int lastCount_ = 0;
};

class OwnedClipSprite : public Sprite {
public:
    OwnedClipSprite() = default;
    ~OwnedClipSprite() override;
    // Keeps the clip; the newest is the one shown (the one before leaves the display list).
    MovieClip* addClip(std::unique_ptr<MovieClip> clip);
    int clipCount() const { return static_cast<int>(clips_.size()); }
    MovieClip* shownClip() const { return shown_; }

private:
    std::vector<std::unique_ptr<MovieClip>> clips_;
    MovieClip* shown_ = nullptr; // the end of the owned clips that is shown
};

class BufferedSprite : public Sprite {
public:
    BufferedSprite() = default;
    ~BufferedSprite() override;
    // Releases the two records and the two arrays; the scale is 1 again.
    void reset();
    void setRecord(int slot, std::unique_ptr<DisplayObject> record);
    void addToArray(int slot, std::unique_ptr<DisplayObject> object);
    DisplayObject* record(int slot) const { return slot == 0 || slot == 1 ? records_[slot].get() : nullptr; }
    int arraySize(int slot) const { return slot == 0 || slot == 1 ? static_cast<int>(arrays_[slot].size()) : 0; }
    float bufferScale() const { return scale_; }
    void setBufferScale(float scale) { scale_ = scale; }

private:
    std::unique_ptr<DisplayObject> records_[2];
    std::vector<std::unique_ptr<DisplayObject>> arrays_[2];
    float scale_ = 1.0f;
};

} // namespace ql
