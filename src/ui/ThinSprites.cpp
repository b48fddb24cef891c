/*
 * Builds small display-list parts: sprites that hold a value, a text pair or a clip, a spawner of
 * moving clips, several buttons, and a source for rendered pictures. The display list gets raw
 * pointers while unique_ptr members keep ownership, so destructors detach children before freeing
 * them. Clips made with instantiateExport die with their sprite, while those tied to
 * ClipInstancePool are handed back to it. The fade and the spawner advance by dt inside draw,
 * before Sprite::draw shows the result; the pulse advances through its own update call.
 */
#include "ui/ThinSprites.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "text/FontManager.h"
#include "ui/ClipFile.h"
#include "ui/ConnectionPopup.h"
#include "ui/DisplayListHelpers.h"
#include "ui/TextField.h"
#include "ui/WidgetSprites.h"

namespace ql {

TaggedSprite::TaggedSprite(int32_t value, uint8_t byteValue) : value_(value), byteValue_(byteValue) {
    setInteractive(true);
}

TaggedSprite::~TaggedSprite() {
    releaseAllTouches();
    value_ = 0;
    byteValue_ = 0;
    flag = 0;
    extra = 0;
}

FreeShapeSprite::~FreeShapeSprite() {
    shapeKind = 0;
    shapeCount = 0;
    first = second = 0;
    colour = 0;
}

TwoTextSprite::TwoTextSprite() : first_(kDefaultFirst), second_(kDefaultSecond) {}

TwoTextSprite::~TwoTextSprite() {
    clear();
    first_ = String();
    second_ = String();
}

void TwoTextSprite::clear() {
    // Detach before emptying the vector: fields_ owns these objects, and the display list would
    // otherwise keep pointers to freed ones.
    removeItemsFromParents(fields_);
    fields_.clear();
}

void TwoTextSprite::setTexts(const String& first, const String& second, float size) {
    clear();
    first_ = first;
    second_ = second;
    const String* texts[2] = {&first_, &second_};
    // The size is floored at 1 for the width only: size 18 gives a box 216 wide and 36 high, size
    // 0 one 12 wide with no height.
    const float width = std::max(size, 1.0f) * 12.0f;
    // A dim backdrop the size of both lines: the pair measures as its box whatever its texts.
    auto backdrop = std::make_unique<Shape>();
    ShapeItem item;
    item.rect = {0, 0, width, 2.0f * size};
    item.rgba = {0.12f, 0.12f, 0.16f, 1.0f};
    backdrop->setItems({item});
    addChild(backdrop.get());
    fields_.push_back(std::move(backdrop));
    Font* font = FontManager::firstFont();
    for (int i = 0; i < 2; ++i) {
        auto field = std::make_unique<TextField>();
        // With no font registered the fields are still created and keep the font they start with.
        if (font != nullptr) {
            field->setFont(font);
        }
        field->setBox({0, 0, width, size});
        field->setPosition(0.0f, static_cast<float>(i) * size);
        field->setText(*texts[i]);
        addChild(field.get());
        // Moving the unique_ptr leaves the object where it is, so the pointer given to addChild
        // stays valid.
        fields_.push_back(std::move(field));
    }
}

FadeInClipSprite::FadeInClipSprite(const std::shared_ptr<ClipFile>& file, const String& exportName, float fadeSeconds)
    : fadeSeconds_(fadeSeconds) {
    if (file != nullptr) {
        clip_ = file->instantiateExport(exportName);
    }
    if (clip_ != nullptr) {
        clip_->resetToFirstFrame();
        addChild(clip_.get());
    }
    // Invisible until the first draw with a positive dt, or the first draw of any kind when the
    // fade time is zero or less.
    setAlpha(0.0f);
}

// Members are destroyed before the Sprite base, so the clip has to leave the child list here,
// while it still exists.
FadeInClipSprite::~FadeInClipSprite() {
    if (clip_ != nullptr) {
        clip_->removeFromParent();
    }
}

// Raises the alpha before drawing, so the current frame already shows it. With a 0.3 second fade,
// a first dt of 0.1 gives alpha 1/3. The min makes the last step land on exactly 1; after that the
// alpha is left alone. A draw with dt 0 does not advance the fade.
bool FadeInClipSprite::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                            uint32_t flags, float dt) {
    if (dt > 0.0f && shown_ < fadeSeconds_) {
        shown_ = std::min(shown_ + dt, fadeSeconds_);
        setAlpha(fadeSeconds_ > 0.0f ? shown_ / fadeSeconds_ : 1.0f);
    } else if (fadeSeconds_ <= 0.0f) {
        setAlpha(1.0f);
    }
    return Sprite::draw(context, parentMatrix, parentColour, flags, dt);
}

LinkedClipSprite::LinkedClipSprite(std::shared_ptr<ClipFile> file, const String& exportName) : file_(std::move(file)) {
    // The parameter was moved from in the initialiser list, so the pool must be asked with file_.
    // Holding file_ also keeps the file alive until the clip is returned.
    clip_ = ClipInstancePool::borrow(file_, exportName);
    if (clip_ != nullptr) {
        addChild(clip_.get());
    }
}

LinkedClipSprite::~LinkedClipSprite() {
    if (clip_ != nullptr) {
        clip_->removeFromParent();
        ClipInstancePool::releaseToClipFile(file_, std::move(clip_));
    }
    counters[0] = counters[1] = 0;
    speed = kDefaultSpeed;
}

// Compares two values through untyped pointers, so both must really point to the type that `kind`
// stands for; nothing here can check it.
bool ValueClipSprite::differ(Compare kind, const void* a, const void* b) {
    // Tested before the null check, so under kNever even null against non-null counts as equal.
    if (kind == Compare::kNever) {
        return false;
    }
    if (a == nullptr || b == nullptr) {
        return a != b;
    }
    switch (kind) {
    case Compare::kFloat:
        // Exact comparison without a tolerance; a NaN differs even from itself.
        return *static_cast<const float*>(a) != *static_cast<const float*>(b);
    case Compare::kString: {
        const String& x = *static_cast<const String*>(a);
        const String& y = *static_cast<const String*>(b);
        // The length test comes first so that memcmp reads only bytes both strings have.
        return x.length() != y.length() || std::memcmp(x.c_str(), y.c_str(), static_cast<size_t>(x.length())) != 0;
    }
    case Compare::kFirstField:
        return static_cast<const Record*>(a)->id != static_cast<const Record*>(b)->id;
    case Compare::kRecordTexts: {
        const Record& x = *static_cast<const Record*>(a);
        const Record& y = *static_cast<const Record*>(b);
        // The id plays no part here: records with equal texts but different ids count as the same.
        return differ(Compare::kString, &x.name, &y.name) || differ(Compare::kString, &x.detail, &y.detail);
    }
    case Compare::kNever:
        break;
    }
    return false;
}

ValueClipSprite::ValueClipSprite(const std::shared_ptr<ClipFile>& file, const String& exportName, Compare kind)
    : kind_(kind) {
    // The sprite's own flags first: both pass down to the children there are.
    setVisible(false);
    setInteractive(false);
    if (file != nullptr) {
        clip_ = file->instantiateExport(exportName);
    }
    if (clip_ != nullptr) {
        addChild(clip_.get());
        clip_->setInteractive(true);
    }
}

ValueClipSprite::~ValueClipSprite() {
    if (clip_ != nullptr) {
        clip_->removeFromParent();
    }
    clip_.reset();
    value_ = nullptr;
    changes_ = 0;
}

// Reads the previous value through its stored pointer, so for kinds other than kNever that object
// must still exist at the next call. An object edited in place under the same pointer is compared
// with itself, so the edit goes unnoticed. The first non-null value counts as a change, because
// the pointer starts null.
bool ValueClipSprite::setValue(const void* value) {
    const bool changed = differ(kind_, value_, value);
    value_ = value;
    changes_ += changed ? 1 : 0;
    return changed;
}

SpawnerSettings& SpawnerSettings::global() {
    // One instance shared by all spawners, created on first use. A spawner reads its count in its
    // constructor, so later edits affect only spawners made afterwards.
    static SpawnerSettings settings;
    return settings;
}

SpawnerSprite::SpawnerSprite(const SpawnSource& source, bool more) : source_(source) {
    setInteractive(false);
    // A name that matches neither entry leaves kind_ at 0.
    for (uint8_t k = 0; k < 2; ++k) {
        if (source.name == String(kKindNames[k])) {
            kind_ = k;
        }
    }
    // With the default table, "snow" with `more` set reads counts[1][1], which is 20.
    count_ = SpawnerSettings::global().counts[kind_][more ? 1 : 0];
    spawn();
}

SpawnerSprite::~SpawnerSprite() {
    removeAllChildren();
    clips_.clear();
    spawned_.clear();
}

// Adds clips to those already there, so a second call makes a second batch. count_ keeps the
// requested number, and the cap or a missing export can leave fewer clips than getCount reports.
void SpawnerSprite::spawn() {
    if (count_ < 1 || source_.file == nullptr) {
        return;
    }
    const int count = std::min(count_, 1000); // a settings record is outside input: keep the work bounded
    for (int i = 0; i < count; ++i) {
        String name = source_.clipName;
        if (source_.variants > 0) {
            char suffix[24];
            // With 3 variants the suffix is _1, _2 or _3; the modulo is reached only when variants
            // is above 0.
            std::snprintf(suffix, sizeof suffix, "_%d", 1 + std::rand() % source_.variants);
            name = name + String(suffix);
        }
        std::unique_ptr<MovieClip> clip = source_.file->instantiateExport(name);
        if (clip == nullptr) {
            continue;
        }
        Spawned s;
        s.clip = clip.get();
        // c runs from 0 to just under 1, spreading the clips evenly down the band while the weight
        // falls off as a square. Clip 3 of 6 has c 0.5, so y 250 and weight 0.25.
        const float c = static_cast<float>(i) / static_cast<float>(count);
        s.x = static_cast<float>(std::rand() % 3200 - 1600);
        s.y = c * 500.0f;
        s.weight = (1.0f - c) * (1.0f - c);
        s.delay = static_cast<float>(std::rand() % 2700);
        // Kind 1 gets speeds from 0 to 19.98, kind 0 from 0 to 1.998; a clip that draws 0 stays
        // where it is.
        s.speed = static_cast<float>(std::rand() % 1000) / (kind_ == 1 ? 50.0f : 500.0f);
        clip->setPosition(s.x, s.y);
        addChild(clip.get());
        clips_.push_back(std::move(clip));
        spawned_.push_back(s);
    }
    started_ = 1;
}

bool SpawnerSprite::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                         uint32_t flags, float dt) {
    if (started_ != 0 && dt > 0.0f) {
        time_ += dt * 1000.0f;
        for (Spawned& s : spawned_) {
            // Each clip waits out its delay (milliseconds), then moves down at its speed, lighter ones slower.
            if (time_ >= s.delay) {
                // The speed is in units per sixtieth of a second, and the weight scales it by 0.5
                // to 1.5. Speed 10 with weight 0.25 moves 7.5 units in a 1/60 second frame.
                s.y += s.speed * (0.5f + s.weight) * dt * 60.0f;
                if (s.y > 500.0f) {
                    // Subtracting the band height instead of resetting to 0 keeps the overshoot:
                    // 503 becomes 3.
                    s.y -= 500.0f;
                }
                s.clip->setPosition(s.x, s.y);
            }
        }
    }
    return Sprite::draw(context, parentMatrix, parentColour, flags, dt);
}

// The owner is held as a plain pointer and not deleted here, so its lifetime is the caller's
// concern.
OwnedButton::OwnedButton(IButtonListener* owner) : owner_(owner) {
    if (owner_ != nullptr) {
        setListener(owner_);
    }
}

OwnedButton::~OwnedButton() {
    ownerFlag = 0;
    owner_ = nullptr;
}

void LinkButton::setLink(const String& label, const String& target, const String& fallback) {
    label_ = label;
    target_ = target;
    fallback_ = fallback;
    setText(label);
}

// Opens the link first and then tells the listener, which is notified even when nothing was
// opened. With an opener set, the press is counted before the call and whatever the opener does;
// openLink counts only when it returns true.
void LinkButton::notifyListener() {
    const String& target = target_.isEmpty() ? fallback_ : target_;
    if (!target.isEmpty()) {
        if (opener_) {
            ++opened_;
            opener_(target, eventName_, eventValue_);
        } else if (openLink(target)) { // plain https addresses only
            ++opened_;
        }
    }
    OwnedButton::notifyListener();
}

namespace {
String& kindOneFile() {
    static String s;
    return s;
}
String& kindOneExport() {
    static String s;
    return s;
}
} // namespace

// Has to run before the kind-one buttons are built: the constructor reads these strings once, and
// existing buttons keep their clip.
void TypedButton::setKindOneClip(const String& file, const String& exportName) {
    kindOneFile() = file;
    kindOneExport() = exportName;
}

TypedButton::TypedButton(const void* data, int32_t kind) : data_(data), kind_(kind) {
    if (kind_ == 1 && !kindOneFile().isEmpty()) {
        // If no clip can be made, setup is skipped and the button stays without one, though
        // getKind still answers 1.
        if (std::unique_ptr<MovieClip> clip = createExportedClip(kindOneFile(), kindOneExport())) {
            setup(std::move(clip));
        }
    }
}

TypedButton::~TypedButton() {
    data_ = nullptr;
    kind_ = 0;
}

void StateLabelButton::playStateAnimation(MovieClip* clip, int32_t state) {
    // The base animation runs first so that the label frame has the last word on where the clip
    // stands.
    GameButton::playStateAnimation(clip, state);
    if (!labelFlag_ || clip == nullptr) {
        return;
    }
    const int frame = clip->getFrameIndexByLabel((state == kNormal ? normalLabel_ : otherLabel_).c_str());
    if (frame >= 0) {
        clip->gotoAndStop(frame);
    }
}

// Looked up afresh on each use, so no pointer goes stale if the button's clip is replaced; callers
// must handle null.
DisplayObject* PulsingButton::pulseChild() const {
    MovieClip* clip = getOwnerClip();
    return clip != nullptr ? clip->findDescendantByName(String(kPulseChild)) : nullptr;
}

void PulsingButton::startPulse() {
    pulseTimer_ = 1.0f;
    if (DisplayObject* child = pulseChild()) {
        child->setVisible(true);
        child->setScale(baseScale_);
    }
}

// A timer above 0 means the pulse is running and -1 means idle. The timer counts down even when
// the child is missing.
void PulsingButton::update(float t) {
    if (pulseTimer_ <= 0.0f) {
        return;
    }
    pulseTimer_ -= t;
    DisplayObject* child = pulseChild();
    if (pulseTimer_ <= 0.0f) {
        pulseTimer_ = -1.0f;
        if (child != nullptr) {
            child->setVisible(false);
            child->setScale(baseScale_);
        }
        return;
    }
    const float r = 1.0f - pulseTimer_;
    const float c = (r - 0.5f) * 2.0f;
    // For the first half second the child keeps its base scale. Then c runs from 0 to 1, and the
    // factor rises slightly above 1 before falling to 0: timer 0.375 gives r 0.625, c 0.25 and
    // factor 0.75 + 0.3 = 1.05.
    const float scale = r > 0.5f ? baseScale_ * (1.0f - c + c * (1.0f - c) * 4.0f * 0.4f) : baseScale_;
    if (child != nullptr) {
        child->setScale(scale);
    }
}

void PulsingButton::notifyListener() {
    // Set before the listener runs, so a listener that calls takePending already sees this press.
    pending_ = 1;
    GameButton::notifyListener();
}

ClipRenderSource::ClipRenderSource(std::shared_ptr<ClipFile> file, std::unique_ptr<MovieClip> clip)
    : file_(std::move(file)), clip_(std::move(clip)) {}

ClipRenderSource::~ClipRenderSource() {
    if (clip_ != nullptr) {
        clip_->removeFromParent();
        ClipInstancePool::releaseToClipFile(file_, std::move(clip_));
    }
}

// A negative width_ means not measured yet; flooring the result at 0 makes sure it is stored as
// measured. The first call moves the clip to time 0, later ones leave it alone.
float ClipRenderSource::getWidth() {
    if (width_ < 0.0f) {
        ++measures_;
        if (clip_ != nullptr) {
            clip_->gotoTime(0.0f);
            const QuadRect box = clip_->getBounds();
            width_ = std::max(box.right - box.left, 0.0f);
        } else {
            width_ = 0.0f;
        }
    }
    return width_;
}

bool ClipRenderSource::draw(DrawContext& context, const Matrix2x3& matrix, float seconds, float fraction) {
    if (clip_ == nullptr) {
        return false;
    }
    if (fraction >= 0.0f) {
        clip_->gotoFraction(fraction);
        // Only direct children that are movie clips are set to `seconds`; deeper clips are not
        // visited here.
        for (int i = 0; i < clip_->getNumChildren(); ++i) {
            DisplayObject* child = clip_->getChildAt(i);
            if (child != nullptr && child->isMovieClip()) {
                static_cast<MovieClip*>(child)->gotoTime(seconds);
            }
        }
    } else {
        clip_->gotoTime(seconds);
    }
    // The time step is 0 because the moment to show was already chosen above.
    return clip_->draw(context, matrix, ColorTransform{}, 0, 0.0f);
}

} // namespace ql
