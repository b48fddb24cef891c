/*
 * Keeps displayed children in two places: a unique_ptr member owns the object, and the display
 * list points at it without owning it. The add methods link the child first and then move the
 * pointer into its member; replacing or destroying unlinks the old child before the pointer frees
 * it, so the list is not left with a dead entry. An add method refuses null, while a set method
 * that takes an object treats null as emptying the place. MarkerSprite owns no objects and draws
 * its own square, and RotatedClipSprite also links itself into a parent.
 */
#include "ui/OwnedWidgets.h"

#include <cmath>

#include "ui/ClipFile.h"
#include "ui/ClipPair.h"
#include "ui/DrawContext.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/TextField.h"

namespace ql {

OwnedListWidget::~OwnedListWidget() {
    while (!owned_.empty()) {
        owned_.back()->removeFromParent();
        owned_.pop_back(); // the last first
    }
}

DisplayObject* OwnedListWidget::addOwned(std::unique_ptr<DisplayObject> child) {
    if (child == nullptr) {
        return nullptr;
    }
    // The raw pointer has to be read before the move, which leaves child empty.
    addChild(child.get());
    owned_.push_back(std::move(child));
    return owned_.back().get();
}

// Only the shown clip is on the display list, so the other owned clips need no unlinking before
// the vector frees them.
OwnedClipSprite::~OwnedClipSprite() {
    if (shown_ != nullptr) {
        shown_->removeFromParent();
    }
    shown_ = nullptr;
}

// Earlier clips stay owned in clips_ until the sprite goes, so pointers returned before remain
// valid. Growth of the vector moves the unique_ptrs and not the clips, which keeps shown_ valid
// too.
MovieClip* OwnedClipSprite::addClip(std::unique_ptr<MovieClip> clip) {
    if (clip == nullptr) {
        return nullptr;
    }
    if (shown_ != nullptr) {
        shown_->removeFromParent();
    }
    shown_ = clip.get();
    addChild(shown_);
    clips_.push_back(std::move(clip));
    return shown_;
}

BufferedSprite::~BufferedSprite() {
    reset();
}

void BufferedSprite::reset() {
    for (int slot = 0; slot < 2; ++slot) {
        if (records_[slot] != nullptr) {
            records_[slot]->removeFromParent();
            records_[slot].reset();
        }
        for (auto& object : arrays_[slot]) {
            object->removeFromParent();
        }
        arrays_[slot].clear();
    }
    scale_ = 1.0f;
}

void BufferedSprite::setRecord(int slot, std::unique_ptr<DisplayObject> record) {
    // For any other slot the record is still held by the parameter and is deleted on return.
    if (slot != 0 && slot != 1) {
        return;
    }
    if (records_[slot] != nullptr) {
        records_[slot]->removeFromParent();
    }
    // The assignment deletes the previous record, which is why it was unlinked above.
    records_[slot] = std::move(record);
    if (records_[slot] != nullptr) {
        addChild(records_[slot].get());
    }
}

void BufferedSprite::addToArray(int slot, std::unique_ptr<DisplayObject> object) {
    if ((slot != 0 && slot != 1) || object == nullptr) {
        return;
    }
    addChild(object.get());
    arrays_[slot].push_back(std::move(object));
}

} // namespace ql

// ---- the widget and sprite subclasses screens build on ----

namespace ql {

ClipPairWidget::ClipPairWidget() = default;
ClipPairWidget::ClipPairWidget(const String& clipFile, const String& exportName) : ScalableWidget(clipFile, exportName) {}

ClipPairWidget::~ClipPairWidget() {
    pair_.reset(); // takes the row's clip out of the widget's clips while they still stand
    if (extra_ != nullptr) {
        extra_->removeFromParent();
    }
}

void ClipPairWidget::setClipPair(std::unique_ptr<ClipPair> pair) {
    pair_ = std::move(pair);
}

void ClipPairWidget::setExtra(std::unique_ptr<DisplayObject> extra) {
    if (extra_ != nullptr) {
        extra_->removeFromParent();
    }
    extra_ = std::move(extra);
    if (extra_ != nullptr) {
        addChild(extra_.get());
    }
}

void ClipPairWidget::update(float dt) {
    // The widget's own update runs first, then the pair advances by the same frame time.
    ScalableWidget::update(dt);
    if (pair_ != nullptr) {
        pair_->update(dt);
    }
}

SecondaryStageRoot::~SecondaryStageRoot() {
    // The children leave while stageOwner still answers the stage; the pointer is cleared only
    // afterwards.
    removeAllChildren();
    stage_ = nullptr;
}

EightSlotSprite::~EightSlotSprite() {
    // The slots and the extra object are members, freed after this body has run, so the child list
    // is already empty by then.
    removeAllChildren();
}

ClipObjectHolder::~ClipObjectHolder() {
    removeAllChildren();
}

MovieClip* ClipObjectHolder::setClip(std::unique_ptr<MovieClip> clip) {
    if (clip_ != nullptr) {
        clip_->removeFromParent();
    }
    clip_ = std::move(clip);
    if (clip_ != nullptr) {
        addChild(clip_.get());
    }
    return clip_.get();
}

DisplayObject* ClipObjectHolder::setObject(std::unique_ptr<DisplayObject> object) {
    // The object is never added as a child here, so the old one can be deleted without unlinking.
    object_ = std::move(object);
    return object_.get();
}

DisplayObject* EightSlotSprite::setSlot(int slot, std::unique_ptr<DisplayObject> object) {
    if (slot < 0 || slot >= kSlotCount) {
        return nullptr;
    }
    // A reference to the slot itself, so the assignment below replaces what the array holds.
    std::unique_ptr<DisplayObject>& held = slots_[static_cast<size_t>(slot)];
    if (held != nullptr) {
        held->removeFromParent();
    }
    held = std::move(object);
    if (held != nullptr) {
        // A replacement joins the end of the child list: refilling slot 0 after slot 7 puts it
        // behind slot 7 in child order. The slot number does not set that order.
        addChild(held.get());
    }
    return held.get();
}

DisplayObject* EightSlotSprite::setExtra(std::unique_ptr<DisplayObject> object) {
    if (extra_ != nullptr) {
        extra_->removeFromParent();
    }
    extra_ = std::move(object);
    if (extra_ != nullptr) {
        addChild(extra_.get());
    }
    return extra_.get();
}

PositionedButton::PositionedButton() : frameFile_(loadedClipFileHandle(Button::defaultClipFile())) {}
PositionedButton::~PositionedButton() = default;

// The remembered place changes only here; a later setPosition moves the button but leaves placedX
// and placedY as they were.
void PositionedButton::placeAt(float x, float y) {
    placedX_ = x;
    placedY_ = y;
    setPosition(x, y);
}

TwoStyleGameButton::TwoStyleGameButton(const String& clipFile, bool titled) : titled_(titled) {
    std::unique_ptr<MovieClip> clip = instantiatePanelPart(clipFile, String(titled ? kTitledExport : kPlainExport));
    if (clip == nullptr) {
        // Without a clip the button keeps its style flag, and the title's y and box size stay 0.
        return;
    }
    // Taken before the move into setup, since clip is empty afterwards and the named children are
    // still to be looked up.
    MovieClip* shown = clip.get();
    setup(std::move(clip));
    DisplayObject* titleObject = shown->getChildByName(kTitleName);
    // The type test guards the cast: an instance with the title's name may be something other than
    // a text field.
    if (titleObject != nullptr && titleObject->isTextField()) {
        auto* title = static_cast<TextField*>(titleObject);
        // Measured for both styles, so the plain one has these values too although its title is
        // hidden.
        titleY_ = title->getY();
        titleWidth_ = title->getBoxWidth();
        titleHeight_ = title->getBoxHeight();
        if (!titled) {
            title->setVisible(false);
        }
    }
    if (DisplayObject* badge = shown->getChildByName(kBadgeName)) {
        badge->setVisible(false);
    }
}

TwoStyleGameButton::~TwoStyleGameButton() {
    // Releases the slots from 0 to 4; left to the array, they would go in the reverse order.
    for (auto& object : owned_) {
        object.reset();
    }
}

void TwoStyleGameButton::keep(int slot, std::unique_ptr<DisplayObject> object) {
    if (slot >= 0 && slot < kOwnedCount) {
        owned_[static_cast<size_t>(slot)] = std::move(object);
    }
}

ClipListSprite::~ClipListSprite() {
    clear();
}

MovieClip* ClipListSprite::addClip(int list, std::unique_ptr<MovieClip> clip) {
    if ((list != 0 && list != 1) || clip == nullptr) {
        return nullptr;
    }
    addChild(clip.get());
    lists_[list].push_back(std::move(clip));
    return lists_[list].back().get();
}

void ClipListSprite::clear() {
    for (auto& list : lists_) {
        for (auto& clip : list) {
            clip->removeFromParent();
        }
        list.clear();
    }
    scale_ = kDefaultScale;
}

MarkerSprite::~MarkerSprite() {
    size_ = 0.0f;
    rgba_ = {0, 0, 0, 0};
}

bool MarkerSprite::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                        uint32_t flags, float dt) {
    // The children are drawn first so that the square lies over them.
    bool drew = Sprite::draw(context, parentMatrix, parentColour, flags, dt);
    // Written as a negated comparison so that a NaN size is turned away along with zero and
    // negative ones.
    if (!isVisible() || !(size_ > 0.0f) || rgba_[3] <= 0.0f) {
        return drew;
    }
    const Matrix2x3 matrix = Matrix2x3::concat(parentMatrix, getMatrix());
    ColorTransform colour;
    uint32_t ownFlags = (flags | (getFlags() & RenderFlag::kLowBits)) & RenderFlag::kLowBits;
    ColorTransform::concat(colour, getColorTransform(), parentColour, ownFlags);
    // The square is centred on the sprite's origin: size 10 spans -5 to 5 on both axes.
    const float half = size_ / 2.0f;
    // addQuad stands on the left of the or, so it runs even when the children have already drawn
    // something.
    drew = context.addQuad(matrix, {-half, -half, half, half}, nullptr, 0, rgba_, colour) || drew;
    return drew;
}

RotatedClipSprite::RotatedClipSprite(int x, int y, int z, float rotation, int count, Sprite* parent,
                                     const String& exportName)
    : count_(count) {
    spot_[0] = x;
    spot_[1] = y;
    clip_ = instantiatePanelPart(String(kClipFile), exportName);
    if (clip_ != nullptr) {
        // The angle arrives in degrees while cos and sin take radians. A rotation of 90 gives a
        // and d near 0, b near 1 and c near -1.
        const float radians = rotation * 3.14159265f / 180.0f;
        Matrix2x3 turn;
        turn.a = std::cos(radians);
        turn.b = std::sin(radians);
        turn.c = -turn.b;
        turn.d = turn.a;
        clip_->setMatrix(turn);
        addChild(clip_.get());
    }
    if (parent != nullptr) {
        parent->addChild(this);
    }
    // The height z is taken off y for display only: x 100, y 200, z 30 places the sprite at (100,
    // 170), while spotY still answers 200.
    setPosition(static_cast<float>(x), static_cast<float>(y - z));
}

RotatedClipSprite::~RotatedClipSprite() {
    // The constructor gave the parent a bare pointer to this sprite, so it has to leave that list
    // itself.
    removeFromParent();
    if (clip_ != nullptr) {
        clip_->removeFromParent();
    }
}

// Objects go from first to last without a call to onObjectListChanged; the counters are simply
// zeroed.
ObjectListHolder::~ObjectListHolder() {
    for (auto& object : objects_) {
        object->removeFromParent();
        object.reset();
    }
    objects_.clear();
    releaseRegistryBuffers();
    changes_ = 0;
    lastCount_ = 0;
    objects_.shrink_to_fit();
}

DisplayObject* ObjectListHolder::addObject(std::unique_ptr<DisplayObject> object) {
    if (object == nullptr) {
        return nullptr;
    }
    addChild(object.get());
    objects_.push_back(std::move(object));
    // Reported after the push, so the count includes the new object: the first one reports 1.
    onObjectListChanged(objectCount());
    return objects_.back().get();
}

// The overridable test runs first and can accept an object that is not in the list. With the base
// test, null gives false, because addObject lets no null in.
bool ObjectListHolder::containsOrFlag(const DisplayObject* object) const {
    if (flags(object)) {
        return true;
    }
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
        if (it->get() == object) {
            return true;
        }
    }
    return false;
}

void ObjectListHolder::onObjectListChanged(int count) {
    ++changes_;
    lastCount_ = count;
}

} // namespace ql
