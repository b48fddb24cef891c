/*
 * Turns a few numbers into the text of a statistics line, and a thumb dragged along a track into
 * an integer in a range. The slider's value is the shared state: setters and touches change it,
 * and the thumb's place, the label text and the change hook follow from it. A slider gets its
 * parts either from its own exported clip or from parts of a screen clip moved into it, and both
 * ways end in the same set-up step, which must run before a touch can move the thumb. During a
 * drag the thumb follows the finger freely while the value moves in whole steps; the per-frame
 * update then settles it on the step.
 */
#include "ui/StatWidgets.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "data/DataTables.h"
#include "data/StatText.h"
#include "text/Font.h"
#include "ui/Panel.h"
#include "ui/Popup.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// Null for a null clip, a missing name or an object of another type, so callers need a single
// test; the type check is what makes the cast valid.
TextField* fieldOf(MovieClip* clip, const char* name) {
    DisplayObject* object = clip != nullptr ? clip->findDescendantByName(String(name)) : nullptr;
    return object != nullptr && object->isTextField() ? static_cast<TextField*>(object) : nullptr;
}

// Static, so that getters returning a reference have something that outlives the call when the
// field is missing.
const String& emptyText() {
    static const String empty;
    return empty;
}


} // namespace

// The clip must be set before the texts, because they are written into fields looked up in it.
StatLabel::StatLabel(const String& name, const String& value) {
    setExportName(String(kExport));
    setClip(instantiatePopupPart(kExport));
    setTwoTexts(name, value);
}

// The two fields are looked up independently: when one is missing its text is dropped and the
// other is still set.
void StatLabel::setTwoTexts(const String& name, const String& value) {
    if (TextField* field = fieldOf(getClip(), "stat_name")) {
        field->setText(name);
    }
    if (TextField* field = fieldOf(getClip(), "stat_value")) {
        field->setText(value);
    }
}

const String& StatLabel::nameText() const {
    const TextField* field = fieldOf(getClip(), "stat_name");
    return field != nullptr ? field->getText() : emptyText();
}

const String& StatLabel::valueText() const {
    const TextField* field = fieldOf(getClip(), "stat_value");
    return field != nullptr ? field->getText() : emptyText();
}

// Value 5 with count 3 gives "5 x3", with count 0 just "5".
std::unique_ptr<StatLabel> StatLabel::fromFormat(const String& name, int value, int count) {
    return std::make_unique<StatLabel>(name, count != 0 ? String::format("%d x%d", value, count) : String::format("%d", value));
}

// An upper end of exactly 0 counts as absent, so -5 and 0 show only the first number.
std::unique_ptr<StatLabel> StatLabel::fromRange(const String& name, float a, float b) {
    String value = formatStatValue(2, a);
    if (b != 0.0f) {
        value = value + String(kRangeSeparator) + formatStatValue(2, b);
    }
    return std::make_unique<StatLabel>(name, value);
}

std::unique_ptr<StatLabel> StatLabel::fromValue(const String& name, const String& text, float x) {
    String value = formatStatValue(2, x);
    if (!text.isEmpty()) {
        value = value + String(kAside) + text + String(kAside);
    }
    return std::make_unique<StatLabel>(name, value);
}

// When the clip or a needed part is missing, thumb_ stays null; placing, dragging and thumbX()
// test for that, so such a slider ignores touches and still keeps a value.
ValueSlider::ValueSlider(int mode) : sound_(getGameButtonSound()), mode_(mode) {
    setExportName(String(kExport));
    setClip(instantiatePopupPart(kExport));
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    clip->stop();
    DisplayObject* track = clip->getChildByName("track");
    DisplayObject* thumb = clip->getChildByName("thumb");
    DisplayObject* label = clip->getChildByName("value_label");
    if (track == nullptr || thumb == nullptr) {
        reportError("the value slider has no track or thumb");
        return;
    }
    // The export's parts stay in its clip: they are listed, the clip owns them.
    parts_ = {track, thumb};
    if (label != nullptr) {
        parts_.push_back(label);
    }
    // A label that is no movie clip stays listed among the parts but is passed on as null: it
    // neither follows the thumb nor gets text.
    setUpParts(track, thumb, label != nullptr && label->isMovieClip() ? static_cast<MovieClip*>(label) : nullptr,
               track->getBounds());
}

ValueSlider::ValueSlider(OnTrack, int mode) : sound_(getGameButtonSound()), mode_(mode) {}

ValueSlider* ValueSlider::createOnTrack(DisplayObject* trackObject, DisplayObject* thumb, MovieClip* label, int mode) {
    Sprite* parent = trackObject != nullptr ? trackObject->getParent() : nullptr;
    if (parent == nullptr || !parent->isMovieClip() || !static_cast<MovieClip*>(parent)->isInstance(trackObject) ||
        thumb == nullptr || thumb == trackObject) {
        reportError("a value slider needs a track in a clip and a thumb");
        return nullptr;
    }
    auto* owner = static_cast<MovieClip*>(parent);
    std::unique_ptr<ValueSlider> made(new ValueSlider(OnTrack{}, mode));
    // The raw pointer is taken first because ownership of the slider passes to the parent clip in
    // the swap below.
    ValueSlider* slider = made.get();
    // Read before the swap, so the track gets exactly this matrix back whatever the replacement
    // does to it.
    const Matrix2x3 trackMatrix = trackObject->getMatrix();
    // The widget stands where the track stood, at the parent's origin, so every part keeps its place.
    std::unique_ptr<DisplayObject> track = owner->replaceChild(trackObject, std::move(made));
    slider->setMatrix(Matrix2x3());
    track->setMatrix(trackMatrix);
    if (track->isMovieClip()) {
        static_cast<MovieClip*>(track.get())->stop();
    }
    slider->addPart(std::move(track));
    // A direct child of the track has come along with it already and must not be taken out.
    for (DisplayObject* part : {thumb, static_cast<DisplayObject*>(label)}) {
        if (part == nullptr || part->getParent() == trackObject) {
            continue;
        }
        Sprite* holder = part->getParent();
        // A clip that owns the part hands over ownership here; null means the part is owned
        // elsewhere or its holder is no clip.
        std::unique_ptr<DisplayObject> taken =
            holder != nullptr && holder->isMovieClip() ? static_cast<MovieClip*>(holder)->removeChildInstance(part)
                                                       : nullptr;
        if (taken != nullptr) {
            slider->addPart(std::move(taken));
        } else if (holder == nullptr || holder->removeChild(part)) {
            slider->addChild(part); // a part the caller owns is only shown here
            slider->parts_.push_back(part);
        }
    }
    slider->setUpParts(trackObject, thumb, label, trackObject->getBounds());
    return slider;
}

// Owned parts leave the child list before they are freed, so the base class is not left with
// pointers to dead objects.
ValueSlider::~ValueSlider() {
    for (auto& part : ownedParts_) {
        removeChild(part.get());
    }
    ownedParts_.clear();
}

void ValueSlider::addPart(std::unique_ptr<DisplayObject> part) {
    if (part == nullptr) {
        return;
    }
    addChild(part.get());
    parts_.push_back(part.get());
    ownedParts_.push_back(std::move(part));
}

void ValueSlider::setUpParts(DisplayObject* track, DisplayObject* thumb, MovieClip* label, const QuadRect& hitRect) {
    thumb_ = thumb;
    label_ = label;
    thumb_->setInteractive(true);
    const QuadRect travel = track->getBounds();
    DisplayObject* grip = thumb_->isMovieClip() ? static_cast<MovieClip*>(thumb_)->getChildByName("grip") : nullptr;
    const QuadRect thumbBox = thumb_->getBounds();
    const QuadRect gripBox = grip != nullptr ? grip->getBounds() : thumbBox;
    // The travel is shortened at both ends: a track from 0 to 200, a thumb 20 wide and a grip 10
    // wide give 10 to 195. The right end is never below the left, which the clamp in moveThumbTo
    // requires.
    trackLeft_ = travel.left + (thumbBox.right - thumbBox.left) * 0.5f;
    trackRight_ = std::max(trackLeft_, travel.right - (gripBox.right - gripBox.left) * 0.5f);
    soundRow_ = DataTables::findInTable4(String(kSoundRow));
    // Both widths are measured before the first updateLabel, which may stretch the background;
    // they are the base for later stretching. If either part is missing they stay 0 and no
    // stretching happens.
    if (label_ != nullptr) {
        const TextField* text = fieldOf(label_, "value_text");
        DisplayObject* back = label_->getChildByName("value_back");
        if (text != nullptr && back != nullptr) {
            labelTextWidth_ = text->getBox().right - text->getBox().left;
            const QuadRect box = back->getBounds();
            labelBackWidth_ = box.right - box.left;
        }
    }
    setHitRect(hitRect);
    placeThumb();
    updateLabel();
}

DisplayObject* ValueSlider::thumbSpace() const {
    return thumb_ != nullptr ? thumb_->getParent() : nullptr;
}

// A maximum below the minimum is raised to it. A value pulled into the new range does not call the
// change hook: 80 becomes 50 in 0 to 50 silently.
void ValueSlider::setRange(int32_t minValue, int32_t maxValue) {
    minValue_ = minValue;
    maxValue_ = std::max(minValue, maxValue);
    if (value_ != kNone) {
        value_ = std::clamp(value_, minValue_, maxValue_);
    }
    placeThumb();
    updateLabel();
}

void ValueSlider::setValue(int32_t value) {
    const int32_t before = value_;
    value_ = value == kNone ? kNone : std::clamp(value, minValue_, maxValue_);
    placeThumb();
    updateLabel();
    // Compared after clamping, so setting 150 at a value of 100 in 0 to 100 is no change. Clearing
    // to kNone is not reported either. The thumb and label are already up to date when the hook
    // runs.
    if (value_ != before && value_ != kNone) {
        invokeStoredCallback();
    }
}

float ValueSlider::thumbX() const {
    return thumb_ != nullptr ? thumb_->getX() : 0.0f;
}

void ValueSlider::placeThumb() {
    if (thumb_ == nullptr) {
        return;
    }
    const float span = static_cast<float>(maxValue_ - minValue_);
    // No value, or a range of a single number, puts the thumb at the left end and avoids a
    // division by zero. With travel 10 to 195, value 50 of 0 to 100 stands at 102.5.
    const float t = value_ == kNone || span <= 0.0f ? 0.0f : static_cast<float>(value_ - minValue_) / span;
    thumb_->setPosition(trackLeft_ + (trackRight_ - trackLeft_) * t, thumb_->getY());
    if (label_ != nullptr) {
        label_->setPosition(thumb_->getX(), label_->getY()); // the label rides above the thumb
    }
}

// x is in the space of the thumb's parent. With travel 10 to 210 and a range of 0 to 4, x = 159
// gives 2.98 steps and so value 2; the maximum is reached only at the right end.
void ValueSlider::moveThumbTo(float x) {
    if (thumb_ == nullptr) {
        return;
    }
    const float clamped = std::clamp(x, trackLeft_, trackRight_);
    const float width = trackRight_ - trackLeft_;
    const float t = width > 0.0f ? (clamped - trackLeft_) / width : 0.0f;
    // The whole steps of the range the thumb has passed; an unset value stays unset at the minimum.
    int32_t value = static_cast<int32_t>(static_cast<double>(minValue_) +
                                         std::floor(t * static_cast<double>(maxValue_ - minValue_)));
    if (value_ == kNone && value == minValue_) {
        value = kNone;
    }
    thumb_->setPosition(clamped, thumb_->getY());
    if (label_ != nullptr) {
        label_->setPosition(clamped, label_->getY());
    }
    // Sound and hook fire once per step, not per touch move. The value is stored first, so a hook
    // that reads getValue() sees the new one.
    if (value != value_) {
        value_ = value;
        updateLabel();
        playButtonSound(soundRow_ != nullptr ? soundRow_->getName() : sound_);
        invokeStoredCallback();
    }
}

void ValueSlider::invokeStoredCallback() {
    if (onChange_) {
        onChange_(value_);
    }
}

const String& ValueSlider::labelText() const {
    const TextField* field = fieldOf(label_, "value_text");
    return field != nullptr ? field->getText() : emptyText();
}

float ValueSlider::labelBackWidth() const {
    DisplayObject* back = label_ != nullptr ? label_->getChildByName("value_back") : nullptr;
    if (back == nullptr) {
        return 0.0f;
    }
    const QuadRect box = back->getBounds();
    return box.right - box.left;
}

void ValueSlider::updateLabel() {
    TextField* field = fieldOf(label_, "value_text");
    if (field == nullptr) {
        return;
    }
    // The order decides ties: when minimum and maximum are equal and both have texts, the
    // minimum's text shows.
    if (value_ == kNone) {
        field->setText(noneText_);
    } else if (value_ <= minValue_ && !minText_.isEmpty()) {
        field->setText(minText_);
    } else if (value_ >= maxValue_ && !maxText_.isEmpty()) {
        field->setText(maxText_);
    } else {
        field->setText(String::format("%d", value_));
    }
    DisplayObject* back = label_->getChildByName("value_back");
    if (labelTextWidth_ > 0.0f && labelBackWidth_ > 0.0f && back != nullptr) {
        Font* font = field->getFont();
        const float w = font != nullptr ? static_cast<float>(font->measureTextWidth(field->getText())) : 0.0f;
        // The background grows by the excess and never gets narrower than measured: with text 40
        // and back 60, a text of 55 gives 75 and one of 30 gives 60.
        back->stretchToWidth(w > labelTextWidth_ ? labelBackWidth_ + (w - labelTextWidth_) : labelBackWidth_);
    }
}

bool ValueSlider::onTouchBegin(const TouchEvent& event) {
    Sprite::onTouchBegin(event);
    // A second touch cannot take over a running drag. The null test also covers thumb_, which is
    // used below.
    if (dragging_ || thumbSpace() == nullptr) {
        return false;
    }
    float x = 0, y = 0;
    if (!thumbSpace()->globalToLocal(event.x, event.y, x, y)) {
        return false;
    }
    if (mode_ == 0) {
        const QuadRect box = thumb_->getBounds();
        if (x < box.left || x > box.right || y < box.top || y > box.bottom) {
            return false;
        }
        dragStartX_ = thumb_->getX();
        // Keeps the thumb from jumping to the finger: grabbed at 104 with the thumb at 100, a move
        // to 120 puts it at 116.
        dragOffset_ = x - thumb_->getX();
    } else {
        dragStartX_ = x;
        dragOffset_ = 0.0f;
        // This runs before dragging_ is set, so a hook called from here still sees isDragging()
        // false.
        moveThumbTo(x);
    }
    dragging_ = true;
    touchId_ = event.touchId;
    return false; // the touch goes on to what lies below
}

bool ValueSlider::onTouchMove(const TouchEvent& event) {
    Sprite::onTouchMove(event);
    if (!dragging_ || event.touchId != touchId_ || thumbSpace() == nullptr) {
        return false;
    }
    float x = 0, y = 0;
    if (thumbSpace()->globalToLocal(event.x, event.y, x, y)) {
        moveThumbTo(x - dragOffset_);
    }
    return false; // the drag does not consume the touch
}

bool ValueSlider::onTouchEnd(const TouchEvent& event) {
    Sprite::onTouchEnd(event);
    // Only the touch that began the drag ends it; another finger lifting changes nothing.
    if (event.touchId == touchId_) {
        touchId_ = -1;
        dragging_ = false;
    }
    return false;
}

void ValueSlider::update(float) {
    // Placing the thumb during a drag would snap it back to the last whole step under the finger.
    if (!dragging_) {
        placeThumb();
    }
}

void ValueSlider::updateWithFade(float dt, float fade) {
    update(dt);
    // A NaN would pass through clamp unchanged, hence the finite test first.
    setAlpha(std::isfinite(fade) ? std::clamp(fade, 0.0f, 1.0f) : 1.0f);
}

// Ends the drag as onTouchEnd does. If dragging_ stayed set, new touches would be refused and the
// thumb would no longer settle on its value.
void ValueSlider::releaseTouch(int touchId) {
    Sprite::releaseTouch(touchId);
    if (touchId == touchId_) {
        touchId_ = -1;
        dragging_ = false;
    }
}

} // namespace ql
