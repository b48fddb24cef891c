#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"

// The small sprite classes screens are built from: holders of one value or pointer, a clip that fades in,
// a spawner of drifting clips, buttons that belong to an owner or open a link, and two helpers that are not
// display objects (a holder that answers its kind, and a clip measured once for a render source).

namespace ql {

class ClipFile;

// A sprite with a block of fields of its own, all zero, not interactive; it draws as a sprite.
class FlatSprite : public Sprite {
public:
    FlatSprite() { setInteractive(false); }
    int32_t fields[4] = {0, 0, 0, 0};
};

// An interactive sprite tagged with an int and a byte (an item id and its kind, a row and its column).
class TaggedSprite : public Sprite {
public:
    TaggedSprite(int32_t value, uint8_t byteValue);
    ~TaggedSprite() override;
    int32_t getValue() const { return value_; }
    uint8_t getByteValue() const { return byteValue_; }
    uint8_t flag = 0;
    int32_t extra = 0;

private:
    int32_t value_ = 0;
    uint8_t byteValue_ = 0;
};

// A sprite with a mark: an int (-1 until set), a 16-bit value, a byte and a pointer, for screens that
// find their parts again by mark.
class MarkedSprite : public Sprite {
public:
    int32_t mark = -1;
    uint16_t markBits = 0;
    uint8_t markByte = 0;
    void* markData = nullptr;
};

// A sprite that holds a pointer to the data it shows (not owned), a byte that starts at 1 and two ints.
class PlainHolderSprite : public Sprite {
public:
    explicit PlainHolderSprite(const void* data) : data_(data) {}
    const void* getData() const { return data_; }
    uint8_t enabled = 1;
    int32_t values[2] = {0, 0};

private:
    const void* data_ = nullptr;
};

// A sprite whose shape the screen draws freely; its fields start at zero and are zeroed again when it goes.
class FreeShapeSprite : public Sprite {
public:
    ~FreeShapeSprite() override;
    uint8_t shapeKind = 0;
    int32_t shapeCount = 0;
    int64_t first = 0;
    int64_t second = 0;
    int32_t colour = 0;
};

// What a DataSprite takes its data from: the model object behind a row, a cell, an entry.
class IDataSource {
public:
    virtual ~IDataSource() = default;
    virtual const void* modelObject() const = 0;
};

// A sprite that keeps the model object of the source it was attached to (not owned).
class DataSprite : public Sprite {
public:
    // Stores the source's model object (null: nothing attached).
    void attachData(const IDataSource* source) { data_ = source != nullptr ? source->modelObject() : nullptr; }
    const void* getData() const { return data_; }

private:
    const void* data_ = nullptr;
};

// Two texts that a screen shows as a pair (a title and its value); both start as the default texts.
class TwoTextSprite : public Sprite {
public:
    static constexpr const char* kDefaultFirst = "-";
    static constexpr const char* kDefaultSecond = "";
    TwoTextSprite();
    ~TwoTextSprite() override;
    // Shows both texts, one above the other, as text fields of `size` units (in the first registered
    // font) on a dim backdrop 12 x size wide and two lines high, replacing earlier ones.
    void setTexts(const String& first, const String& second, float size = 18.0f);
    const String& getFirst() const { return first_; }
    const String& getSecond() const { return second_; }
    // Removes and deletes the text fields; the texts stay.
    void clear();

private:
    String first_;
    String second_;
    std::vector<std::unique_ptr<DisplayObject>> fields_;
};

// A sprite that shows one clip made from an export of a clip file and fades itself in from alpha 0 over
// `fadeSeconds` of drawn time.
class FadeInClipSprite : public Sprite {
public:
    static constexpr float kFadeSeconds = 0.3f;
    FadeInClipSprite(const std::shared_ptr<ClipFile>& file, const String& exportName, float fadeSeconds = kFadeSeconds);
    ~FadeInClipSprite() override;
    MovieClip* getClip() const { return clip_.get(); }
    bool isFadedIn() const { return getAlpha() >= 1.0f; }

    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
              uint32_t flags, float dt) override;

private:
    std::unique_ptr<MovieClip> clip_;
    float fadeSeconds_ = kFadeSeconds;
    float shown_ = 0.0f;
};

// A clip borrowed from the clip pool of its file: handed back when the sprite goes.
class LinkedClipSprite : public Sprite {
public:
    static constexpr float kDefaultSpeed = 7.0f;
    LinkedClipSprite(std::shared_ptr<ClipFile> file, const String& exportName);
    ~LinkedClipSprite() override;
    MovieClip* getClip() const { return clip_.get(); }
    float speed = kDefaultSpeed;
    int32_t counters[2] = {0, 0};

private:
    std::shared_ptr<ClipFile> file_;
    std::unique_ptr<MovieClip> clip_;
};

// A hidden, non-interactive sprite that holds an interactive clip showing a value, and the ways two values
// are told apart when it is asked whether its value changed.
class ValueClipSprite : public Sprite {
public:
    // The value kinds, in the order of the comparisons.
    enum class Compare : uint8_t { kNever, kFloat, kString, kFirstField, kRecordTexts };
    // A record compared by kFirstField (its id) or kRecordTexts (both texts).
    struct Record {
        int32_t id = 0;
        String name;
        String detail;
    };
    // Whether the two values (of the kind's type) differ. Null values differ from non-null ones.
    static bool differ(Compare kind, const void* a, const void* b);

    ValueClipSprite(const std::shared_ptr<ClipFile>& file, const String& exportName, Compare kind = Compare::kNever);
    ~ValueClipSprite() override;
    MovieClip* getClip() const { return clip_.get(); }
    // Takes `value` (not owned); true when it differs from the one held before (which then counts a change).
    bool setValue(const void* value);
    int getChangeCount() const { return changes_; }

private:
    std::unique_ptr<MovieClip> clip_;
    Compare kind_ = Compare::kNever;
    const void* value_ = nullptr;
    int changes_ = 0;
};

// What a SpawnerSprite spawns: clips of one export (with `variants` > 0, export names "<clip>_1" ..
// "<clip>_<variants>", one picked at random per spawn) from one file.
struct SpawnSource {
    String name;
    String clipName;
    int variants = 0;
    std::shared_ptr<ClipFile> file;
};

// How many clips a spawner makes: a pair per kind, the second taken when the spawner is asked for more.
struct SpawnerSettings {
    int32_t counts[2][2] = {{6, 12}, {10, 20}};
    static SpawnerSettings& global();
};

// A sprite that scatters clips of one source over a band 3200 units wide and 500 deep, each with a
// weight, a start delay and a speed, and moves them down while it is drawn. Kind 0 ("leaves") drifts
// slowly, kind 1 ("snow") falls fast; the kind follows the source's name.
class SpawnerSprite : public Sprite {
public:
    static constexpr const char* kKindNames[2] = {"leaves", "snow"};
    struct Spawned {
        MovieClip* clip = nullptr;
        float x = 0, y = 0, weight = 0, delay = 0, speed = 0;
    };
    SpawnerSprite(const SpawnSource& source, bool more);
    ~SpawnerSprite() override;
    // Makes `count` clips (nothing when count < 1).
    void spawn();
    int getCount() const { return count_; }
    int getKind() const { return kind_; }
    bool isStarted() const { return started_ != 0; }
    const std::vector<Spawned>& spawned() const { return spawned_; }

    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
              uint32_t flags, float dt) override;

private:
    SpawnSource source_;
    std::vector<std::unique_ptr<MovieClip>> clips_;
    std::vector<Spawned> spawned_;
    int32_t count_ = 0;
    uint8_t kind_ = 0;
    uint8_t started_ = 0;
    uint16_t scaleBits_ = 256;
    float time_ = 0.0f;
};

// A button that belongs to an owner: the owner, when given, is its listener from the start.
class OwnedButton : public Button {
public:
    explicit OwnedButton(IButtonListener* owner = nullptr);
    ~OwnedButton() override;
    IButtonListener* getOwner() const { return owner_; }
    uint8_t ownerFlag = 0;

private:
    IButtonListener* owner_ = nullptr;
};

// A button that opens a link: a press hands the target (the fallback when the target is empty) and the
// event name and value to the opener; without an opener the link leaves through openLink (plain https
// addresses only). A press with no target and no fallback opens nothing.
class LinkButton : public OwnedButton {
public:
    using Opener = std::function<void(const String& target, const String& eventName, const String& eventValue)>;
    explicit LinkButton(IButtonListener* owner = nullptr) : OwnedButton(owner) {}
    void setLink(const String& label, const String& target, const String& fallback = String());
    void setEvent(const String& name, const String& value) {
        eventName_ = name;
        eventValue_ = value;
    }
    void setOpener(Opener opener) { opener_ = std::move(opener); }
    const String& getLabel() const { return label_; }
    const String& getTarget() const { return target_; }
    int getOpenCount() const { return opened_; }

protected:
    void notifyListener() override;

private:
    String label_, target_, fallback_, eventName_, eventValue_;
    Opener opener_;
    int opened_ = 0;
};

// A game button that carries a data pointer (not owned) and a kind; kind 1 shows the stored kind-one clip.
class TypedButton : public GameButton {
public:
    TypedButton(const void* data, int32_t kind);
    ~TypedButton() override;
    const void* getData() const { return data_; }
    int32_t getKind() const { return kind_; }
    // The clip every kind-one button shows (from the clip files the program loaded).
    static void setKindOneClip(const String& file, const String& exportName);

private:
    const void* data_ = nullptr;
    int32_t kind_ = 0;
};

// A game button whose state change also stops its clip at one of two labels while its label flag is set:
// the first for the normal state, the second for any other (an "off" and an "on" look, say). A label the
// clip lacks leaves the clip where the state animation put it.
class StateLabelButton : public GameButton {
public:
    StateLabelButton(const String& normalLabel, const String& otherLabel, bool labelFlag = true)
        : normalLabel_(normalLabel), otherLabel_(otherLabel), labelFlag_(labelFlag) {}
    void setLabelFlag(bool on) { labelFlag_ = on; }
    bool labelFlag() const { return labelFlag_; }

protected:
    void playStateAnimation(MovieClip* clip, int32_t state) override;

private:
    String normalLabel_;
    String otherLabel_;
    bool labelFlag_;
};

// A game button with a pending flag (a press to act on later) and a pulse of its "pulse" child that
// grows and settles over one second of update time, then hides.
class PulsingButton : public GameButton {
public:
    static constexpr const char* kPulseChild = "pulse";
    // Whether a press was pending; clears it.
    bool takePending() {
        const bool was = pending_ != 0;
        pending_ = 0;
        return was;
    }
    void setPending() { pending_ = 1; }
    void setBaseScale(float scale) { baseScale_ = scale; }
    // Starts the pulse (the child shows).
    void startPulse();
    float getPulseTimer() const { return pulseTimer_; }
    // Runs the pulse by `t` seconds.
    void update(float t);

protected:
    void notifyListener() override;

private:
    DisplayObject* pulseChild() const;
    int32_t pending_ = 0;
    float baseScale_ = 1.0f;
    float pulseTimer_ = -1.0f;
};

// Data held by a KindThreeHolder (deleted with it).
class HeldData {
public:
    virtual ~HeldData() = default;
};

// A holder of one data object that answers kind 3 (the kind a list of held things switches on).
class KindThreeHolder {
public:
    explicit KindThreeHolder(std::unique_ptr<HeldData> data) : data_(std::move(data)) {}
    int kind() const { return 3; }
    HeldData* getData() const { return data_.get(); }

private:
    std::unique_ptr<HeldData> data_;
};

// A clip used as the source of a rendered picture: measured once, shown at a time (or at a fraction of its
// frames with every child clip at that time) before it is drawn. The clip goes back to its file's pool.
class ClipRenderSource {
public:
    ClipRenderSource(std::shared_ptr<ClipFile> file, std::unique_ptr<MovieClip> clip);
    ~ClipRenderSource();
    ClipRenderSource(const ClipRenderSource&) = delete;
    ClipRenderSource& operator=(const ClipRenderSource&) = delete;
    // The clip's width at time 0, measured on the first call (0 without a clip or for a negative width).
    float getWidth();
    // Shows the clip at `seconds`; with `fraction` >= 0, at that fraction of its frames, every child clip
    // at `seconds`; then draws it.
    bool draw(DrawContext& context, const Matrix2x3& matrix, float seconds, float fraction = -1.0f);
    MovieClip* getClip() const { return clip_.get(); }
    int measureCount() const { return measures_; }

private:
    std::shared_ptr<ClipFile> file_;
    std::unique_ptr<MovieClip> clip_;
    float width_ = -1.0f;
    int measures_ = 0;
};

} // namespace ql
