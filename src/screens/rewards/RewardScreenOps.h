#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/String.h"
#include "render/BatchRenderer.h"

// Small operations the reward screens and the home's popups share: lookups in reward lists and model
// records, placing and scaling display objects, and two per-frame behaviours (a hint label's fade, an
// object homing in on a target). Main thread only.

namespace ql {

class DisplayObject;
class GameData;
class HomeContext;
class HomeLogic;
class MovieClip;
class RewardBundle;
class RewardEntryList;
class RewardItemView;
class RewardListSource;
class Sprite;
class TextField;
struct RewardEntry;
struct RowGroup;

namespace reward_screen_ops {
// The slot clip's frame labels by style (4; 2 or 3; any other), its placeholder, its caption field and
// the child a bound slot hides.
inline constexpr const char kStyle4Label[] = "style_large";
inline constexpr const char kStyle2Label[] = "style_medium";
inline constexpr const char kOtherStyleLabel[] = "style_small";
inline constexpr const char kPlaceholder[] = "placeholder";
inline constexpr const char kCaption[] = "caption";
inline constexpr const char kCaptionKey[] = "TID_REWARD_SLOT_CAPTION";
inline constexpr const char kHiddenChild[] = "empty_marker";
// The layout of a bound slot's view.
inline constexpr int32_t kSlotLayout = 24;
// The fixed ints getFixedTableValue reads (the reward screens' step delays in milliseconds).
inline constexpr std::array<int32_t, 6> kFixedValues = {0, 150, 300, 450, 600, 900};
// The cached row getCachedRow79 answers.
inline constexpr int kCachedRow79 = 79;
// The text field setChildTextInClip writes and the export placeDataClipAtPlaceholder loads.
inline constexpr const char kChildText[] = "text";
inline constexpr const char kPlacedExport[] = "reward_slot";
// The design height placeAboveScreenBottom measures from, and the width the whole screen has without a
// stage.
inline constexpr float kDesignHeight = 576.0f;
inline constexpr float kDesignWidth = 1024.0f;
// The model record's texture columns (table 29, read by name; its scene column is
// viewport_scene::kSceneColumn).
inline constexpr const char kTextureAColumn[] = "TextureA";
inline constexpr const char kTextureBColumn[] = "TextureB";
} // namespace reward_screen_ops

// ---- reward lists and model records ----

// Adds the amount to the pair of the row and returns the amount it had; 0 and nothing changed when the
// row has no pair.
int32_t addToRowAmount(std::vector<std::pair<int32_t, const GameData*>>& pairs, const GameData* row, int32_t amount);
// Which of the row's two selected records (slot 0, then slot 1) is the record: 0, 1, or -1 for neither; when
// both are, 1.
int findSelectedSlotIndex(const HomeContext& context, const GameData* row, const GameData* record);
// The selected record of index 0 or 1 of a gear record; an index outside them is reported (null).
const GameData* getSelectedRecord(const RowGroup& group, int index);
// An entry of type 4 whose item row is of the kind (getRowKindByVariant).
bool hasItemOfKind(const RewardEntryList& list, int32_t kind);
// The running home player's wildcard points (its count of the upgrade points row); 0 without one.
int32_t getWildcardPointsNow();
inline bool isKindSix(int32_t value) { return value == 6; }
inline bool isKindSevenToTen(int32_t value) { return value >= 7 && value <= 10; }
inline int32_t packLevelKey(int32_t a, int32_t b) { return b + a * 1024; }
// The running home player's level of the row reaches the threshold (false without a player).
bool isCharacterLevelReached(int32_t threshold, const GameData* row);
// The cached data row 79 (null before the tables are loaded).
const GameData* getCachedRow79();
// An entry of reward_screen_ops::kFixedValues; 0 (reported) outside it.
int32_t getFixedTableValue(int index);
// The GlobalId of the item row (rewardItemRow) of the list's first entry while the list is in mode 1; -1 in
// any other mode, for an empty list and for a first entry without an item row.
int32_t getFirstItemGlobalId(const RewardListSource& list);
// The first entry of the bundle that the model accepts: of use to the player (rewardEvaluateAgainstList)
// with what `context`, the rewards granted with it, provides (null: nothing). Null when none is.
const RewardEntry* findAcceptedEntry(const RewardBundle& bundle, const HomeLogic& model, const RewardEntryList* context);
// A model record's text column: its scene file, its first and its second texture. Empty for no record and
// for a record whose table has no such column.
String getModelSceneFile(const GameData* record);
String getModelTextureA(const GameData* record);
String getModelTextureB(const GameData* record);
// None of the context's row entries is both complete (its two counters equal) and ready (the home model
// marks its row: a value other than 0). True without entries; without a model no entry is ready.
bool hasNoReadyEntry(const HomeContext& context);

// ---- display objects ----

// Scales the object so that it spans the usable screen width: factor = its x scale x that width / its
// width, set as the x scale (horizontalOnly) or as both scales. The factor (1 for an object of no width).
float stretchToScreenWidth(DisplayObject& object, bool horizontalOnly);
// Moves the object down by the usable screen height beyond the design height.
void placeAboveScreenBottom(DisplayObject& object);
// The whole screen's width: the main stage's viewport over its scale, the safe-area insets not deducted
// (the design width without a stage).
float fullScreenWidth();
// The object spans the whole screen width and the holder's band height (through its scales; an axis on
// which it draws nothing keeps its scale), is hidden, is added to the holder and stands at x = -offset.
void fitToScreenBand(Sprite& holder, float bandHeight, float offset, DisplayObject& object);
// The object's horizontal extent (its box in the space of the nearest scroll view above it) lies inside
// the view's visible rectangle; false for an object in no scroll view.
bool isInsideScrollViewport(DisplayObject& object);
// gotoAndStop on the clip and, depth first from the last child, on every clip below it.
void gotoAndStopRecursive(MovieClip& clip, int frame);
// The object grows by `amount` in width and height (through its scales); its colour transform takes the
// multipliers, the offsets (0 to 1) and the alpha.
void growAndTint(DisplayObject& object, float amount, const std::array<float, 3>& multipliers,
                 const std::array<float, 3>& offsets, float alpha);
// The object becomes the container's second child.
void addChildAsSecond(Sprite& container, DisplayObject& object);
// The child clip's text field gets the localized text of the key; nothing without the child or field.
void setChildTextInClip(MovieClip& clip, const char* childName, const char* key);
// A data clip slot of the clip file's reward_slot export takes the placeholder's place (its scale, centred);
// the slot, or null when none was placed (without the placeholder; an export that does not load leaves
// neither slot nor placeholder).
DisplayObject* placeDataClipAtPlaceholder(MovieClip& holder, const String& clipFile, const char* placeholderName);
// The rectangle moved by (x, y).
inline QuadRect offsetRect(const QuadRect& rect, float x, float y) {
    return {rect.left + x, rect.top + y, rect.right + x, rect.bottom + y};
}
// The fade value clamped to 0 ... 0.9.
inline float clampedFade(float value) { return value < 0.0f ? 0.0f : (value > 0.9f ? 0.9f : value); }

// ---- a reward in a slot clip ----

// The view of an entry shown in a slot clip: the clip goes to the label of the style, the view (layout 24)
// stands where the placeholder stood, at its scales, in its place among the children (the placeholder
// hidden); the caption gets its text and the empty marker hides. The view goes with the binding.
class RewardSlotBinding {
public:
    RewardSlotBinding(const RewardEntry* entry, MovieClip* slotClip, int style, int value);
    virtual ~RewardSlotBinding();
    RewardSlotBinding(const RewardSlotBinding&) = delete;
    RewardSlotBinding& operator=(const RewardSlotBinding&) = delete;

    RewardItemView* view() const { return view_.get(); }
    MovieClip* slotClip() const { return slot_; }
    int style() const { return style_; }
    int value() const { return value_; }
    // The frame label of a style.
    static const char* labelForStyle(int style);

private:
    std::unique_ptr<RewardItemView> view_;
    MovieClip* slot_ = nullptr;
    int style_ = 0;
    int value_ = -1;
};

// ---- per-frame behaviours ----

// A hint label that fades in while wanted and out once hidden (4 per second), taking touches only while
// its alpha is above 0.1; the hide also resets the holder's counter.
struct HintLabelFade {
    DisplayObject* label = nullptr;
    bool active = false;
    bool hide = false;
    int32_t counter = 0;
};
void fadeHintLabel(HintLabelFade& holder, float dt);

// An object pulled towards a target: with speed s above 0, d = target - position, n = max(|d|, 1); it has
// arrived once n is within max(arrival radius, 1); the acceleration d / n x (s + s / n) over max(mass, 1)
// moves the velocity, the velocity the position. Once arrived the object fades (4 per second).
struct HomingMover {
    float x = 0.0f, y = 0.0f;
    float velocityX = 0.0f, velocityY = 0.0f;
    float targetX = 0.0f, targetY = 0.0f;
    float speed = 0.0f;
    float mass = 1.0f;
    float arrivalRadius = 1.0f;
    float alpha = 1.0f;
    bool arrived = false;
    // One step; true once the alpha is 0 or less. The object, when given, takes the position and alpha.
    bool update(DisplayObject* object, float dt);
};

} // namespace ql
