/*
 * Gathers free-standing helpers for reward screens: lookups in player, table and bundle data,
 * fitting and placing of display objects, a slot binding that shows one reward, and two per-frame
 * behaviours. Several lookups answer missing data with null, 0, -1, false or empty text, so
 * callers can ask without checking first. RewardSlotBinding owns its reward view from construction
 * to destruction. fadeHintLabel and HomingMover::update keep their progress in the objects they
 * work on and advance it by the dt the caller passes.
 */
#include "screens/rewards/RewardScreenOps.h"

#include <algorithm>
#include <cmath>

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/RewardEntry.h"
#include "data/rows/ItemChoiceRows.h"
#include "home/GearLists.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "home/RewardLists.h"
#include "home/WellKnownRows.h"
#include "screens/rewards/RewardItemView.h"
#include "screens/rewards/RewardListSources.h"
#include "screens/rewards/ViewportScene.h"
#include "ui/ClipSlot.h"
#include "ui/DisplayObject.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

namespace ql {

namespace ops = reward_screen_ops;

// Returns the amount the row had before, not the new one. 0 also stands for an absent row, for
// which nothing is added. The sum is formed in 64 bits and clamped, so 2147483640 + 10 stores
// 2147483647 instead of overflowing.
int32_t addToRowAmount(std::vector<std::pair<int32_t, const GameData*>>& pairs, const GameData* row, int32_t amount) {
    for (auto& pair : pairs) {
        if (pair.second == row) {
            const int32_t before = pair.first;
            pair.first = static_cast<int32_t>(std::clamp<int64_t>(int64_t{before} + amount, INT32_MIN, INT32_MAX));
            return before;
        }
    }
    return 0;
}

// The loop does not stop at a hit, so slot 1 wins when both slots hold the record. A null record
// gives -1 rather than matching an empty slot.
int findSelectedSlotIndex(const HomeContext& context, const GameData* row, const GameData* record) {
    int index = -1;
    for (int slot = 0; slot < 2; ++slot) {
        if (record != nullptr && context.findSelectedForRow(row, slot) == record) {
            index = slot;
        }
    }
    return index;
}

const GameData* getSelectedRecord(const RowGroup& group, int index) {
    switch (index) {
    case 0: return group.second;
    case 1: return group.third;
    default: reportError(String::format("selected record: no index %d", index)); return nullptr;
    }
}

bool hasItemOfKind(const RewardEntryList& list, int32_t kind) {
    for (int i = 0; i < list.count(); ++i) {
        const RewardEntry* entry = list.at(i);
        if (entry != nullptr && entry->type == 4) {
            const GameData* item = rewardItemRow(*entry);
            if (item != nullptr && getRowKindByVariant(item) == kind) {
                return true;
            }
        }
    }
    return false;
}

int32_t getWildcardPointsNow() {
    const HomeMode* home = runningHomeMode();
    const PlayerState* player = home != nullptr ? home->player() : nullptr;
    const GameData* row = getUpgradePointsRow();
    return player != nullptr && row != nullptr ? player->getCount(row) : 0;
}

bool isCharacterLevelReached(int32_t threshold, const GameData* row) {
    const HomeMode* home = runningHomeMode();
    const PlayerState* player = home != nullptr ? home->player() : nullptr;
    return player != nullptr && row != nullptr && player->getLevel(row) >= threshold;
}

const GameData* getCachedRow79() {
    return DataTables::getCachedRow(ops::kCachedRow79);
}

int32_t getFixedTableValue(int index) {
    if (index < 0 || index >= static_cast<int>(ops::kFixedValues.size())) {
        reportError(String::format("fixed table: no entry %d", index));
        return 0;
    }
    return ops::kFixedValues[static_cast<size_t>(index)];
}

int32_t getFirstItemGlobalId(const RewardListSource& list) {
    const RewardBundle* bundle = list.bundle();
    const RewardEntry* first = list.mode() == 1 && bundle != nullptr ? bundle->getFirstEntry() : nullptr;
    const GameData* item = first != nullptr ? rewardItemRow(*first) : nullptr;
    return item != nullptr ? item->getGlobalId() : -1;
}

const RewardEntry* findAcceptedEntry(const RewardBundle& bundle, const HomeLogic& model, const RewardEntryList* context) {
    for (int i = 0; i < bundle.rewards.count(); ++i) {
        const RewardEntry* entry = bundle.rewards.at(i);
        if (entry != nullptr && rewardEvaluateAgainstList(*entry, model, context)) {
            return entry;
        }
    }
    return nullptr;
}

namespace {

// The column is looked for first, so a table without it gives empty text instead of a read by an
// unknown name.
String modelColumnText(const GameData* record, const char* column) {
    const String name(column);
    return record != nullptr && record->findColumn(name) >= 0 ? record->getStringByColumnName(name) : String();
}

} // namespace

String getModelSceneFile(const GameData* record) { return modelColumnText(record, viewport_scene::kSceneColumn); }
String getModelTextureA(const GameData* record) { return modelColumnText(record, ops::kTextureAColumn); }
String getModelTextureB(const GameData* record) { return modelColumnText(record, ops::kTextureBColumn); }

// An entry counts as ready when its two numbers are equal and the model has a nonzero value for
// its row. One such entry gives false; an empty list or a missing model gives true.
bool hasNoReadyEntry(const HomeContext& context) {
    const HomeModel* model = context.getModel();
    for (const RowCounter* entry : context.rowCounters) {
        if (entry != nullptr && entry->first == entry->second && model != nullptr &&
            model->getValueForRow(entry->row) != 0) {
            return false;
        }
    }
    return true;
}

// The current scale is multiplied into the factor: a width of 200 at scale 0.5 with 800 usable
// units gives 0.5 * 800 / 200 = 2. The negated test also catches a width that is not a number; the
// object is then left alone and 1 returned.
float stretchToScreenWidth(DisplayObject& object, bool horizontalOnly) {
    const float width = object.getWidth();
    if (!(width > 0.0f)) {
        return 1.0f;
    }
    const float factor = object.getScaleX() * usableScreenWidth() / width;
    if (horizontalOnly) {
        object.setScaleX(factor);
    } else {
        object.setScale(factor, factor);
    }
    return factor;
}

// The shift is relative to the present y, so calling this twice moves the object twice. With 64
// usable units above the design height, y 500 becomes 564.
void placeAboveScreenBottom(DisplayObject& object) {
    object.setY(usableScreenHeight() - ops::kDesignHeight + object.getY());
}

float fullScreenWidth() {
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::fullScreen(width, height);
    return width;
}

void fitToScreenBand(Sprite& holder, float bandHeight, float offset, DisplayObject& object) {
    const float width = object.getWidth();
    const float height = object.getHeight();
    if (width > 0.0f) {
        object.setScaleX(fullScreenWidth() / width);
    }
    if (height > 0.0f) {
        object.setScaleY(bandHeight / height);
    }
    // The object joins the holder hidden, so the caller has to show it when it is wanted.
    object.setVisible(false);
    holder.addChild(&object);
    object.setX(-offset);
}

// Finds the nearest scroll view among the ancestors and compares left and right edges only, so an
// object above or below the visible part can still count as inside. Touching an edge counts; no
// scroll view gives false.
bool isInsideScrollViewport(DisplayObject& object) {
    const ScrollView* view = nullptr;
    for (const Sprite* p = object.getParent(); p != nullptr && view == nullptr; p = p->getParent()) {
        if (p->isScrollView()) {
            view = static_cast<const ScrollView*>(p);
        }
    }
    if (view == nullptr) {
        return false;
    }
    const QuadRect box = object.getBoundsIn(view);
    const QuadRect visible = view->getClipRect();
    return box.left >= visible.left && box.right <= visible.right;
}

void gotoAndStopRecursive(MovieClip& clip, int frame) {
    // Every clip below, through plain sprites as well: the children of a sprite child are reached too.
    const auto descend = [frame](auto& self, Sprite& parent) -> void {
        for (int i = parent.getNumChildren(); i-- > 0;) {
            if (auto* child = dynamic_cast<Sprite*>(parent.getChildAt(i))) {
                if (auto* childClip = dynamic_cast<MovieClip*>(child)) {
                    childClip->gotoAndStop(frame);
                }
                // The lambda is passed to itself because it cannot refer to its own variable while
                // that variable's auto type is being deduced.
                self(self, *child);
            }
        }
    };
    clip.gotoAndStop(frame);
    descend(descend, clip);
}

// Grows the object by an amount in units, not by a factor: a width of 100 at scale 1 with amount
// 10 goes to scale 1.1. Both sizes are read before any scaling, and a zero size skips its axis,
// which avoids a division by zero.
void growAndTint(DisplayObject& object, float amount, const std::array<float, 3>& multipliers,
                 const std::array<float, 3>& offsets, float alpha) {
    const float width = object.getWidth();
    const float height = object.getHeight();
    if (width > 0.0f) {
        object.setScaleX(object.getScaleX() * (width + amount) / width);
    }
    if (height > 0.0f) {
        object.setScaleY(object.getScaleY() * (height + amount) / height);
    }
    ColorTransform colour = object.getColorTransform();
    colour.setMultiplyRgb(multipliers[0], multipliers[1], multipliers[2]);
    colour.setAddRgb(offsets[0], offsets[1], offsets[2]);
    colour.setAlpha(alpha);
    object.setColorTransform(colour);
}

void setChildTextInClip(MovieClip& clip, const char* childName, const char* key) {
    MovieClip* child = clip.findMovieClip(childName);
    if (child != nullptr) {
        child->setTextFieldText(ops::kChildText, localizedTextOr(key, key));
    }
}

DisplayObject* placeDataClipAtPlaceholder(MovieClip& holder, const String& clipFile, const char* placeholderName) {
    DisplayObject* placeholder = holder.getChildByName(placeholderName);
    if (placeholder == nullptr) {
        return nullptr;
    }
    placeholder->setVisible(false);
    auto slot = std::make_unique<DataClipSlot>(clipFile, String(ops::kPlacedExport));
    return ClipSlot::replacePlaceholder(std::move(slot), &holder, String(placeholderName), 2, 0);
}

void addChildAsSecond(Sprite& container, DisplayObject& object) {
    container.addChildAt(&object, 1);
}

// ---- a reward in a slot clip ----

const char* RewardSlotBinding::labelForStyle(int style) {
    if (style == 4) {
        return ops::kStyle4Label;
    }
    return style == 2 || style == 3 ? ops::kStyle2Label : ops::kOtherStyleLabel;
}

// Shows the entry's view where the slot's placeholder stands, with its position, scale and child
// index, so it takes the placeholder's depth. Without a placeholder it goes on top. The slot clip
// is not owned, and a null one leaves the binding without a view.
RewardSlotBinding::RewardSlotBinding(const RewardEntry* entry, MovieClip* slotClip, int style, int value)
    : slot_(slotClip), style_(style), value_(value) {
    if (slot_ == nullptr) {
        return;
    }
    slot_->gotoAndStopAtLabel(labelForStyle(style));
    view_ = RewardItemView::create(entry, ops::kSlotLayout, nullptr);
    DisplayObject* placeholder = slot_->getChildByName(ops::kPlaceholder);
    if (MovieClip* clip = view_ != nullptr ? view_->clip() : nullptr) {
        if (placeholder != nullptr) {
            clip->setPosition(placeholder->getX(), placeholder->getY());
            clip->setScale(placeholder->getScaleX(), placeholder->getScaleY());
            slot_->addChildAt(clip, slot_->getChildIndex(placeholder));
        } else {
            slot_->addChild(clip);
        }
    }
    if (placeholder != nullptr) {
        placeholder->setVisible(false);
    }
    if (TextField* caption = slot_->findTextField(ops::kCaption)) {
        caption->setText(localizedTextOr(ops::kCaptionKey, ""));
        caption->refit(true, false);
    }
    if (DisplayObject* marker = slot_->getChildByName(ops::kHiddenChild)) {
        marker->setVisible(false);
    }
}

RewardSlotBinding::~RewardSlotBinding() {
    // The slot clip can outlive the binding, so the view's clip leaves it before the view is
    // deleted.
    if (view_ != nullptr && view_->clip() != nullptr) {
        view_->clip()->removeFromParent();
    }
    view_.reset();
    style_ = 0;
    value_ = -1;
}

// ---- per-frame behaviours ----

void fadeHintLabel(HintLabelFade& holder, float dt) {
    if (!holder.active || holder.label == nullptr) {
        return;
    }
    DisplayObject& label = *holder.label;
    float alpha = label.getAlpha();
    if (holder.hide) {
        holder.counter = 0;
        // At 4 per second a full fade takes a quarter of a second; a frame of 0.05 s moves alpha
        // by 0.2.
        alpha -= 4.0f * dt;
    } else {
        alpha += 4.0f * dt;
    }
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    label.setAlpha(alpha);
    label.setVisible(true);
    // At 0.1 or less the label no longer takes input, although it stays marked visible down to
    // alpha 0.
    label.setInteractive(alpha > 0.1f);
}

// Accelerates the point towards its target and returns true once alpha has run down to 0. arrived
// is set here but not cleared, so the fade goes on even if the point overshoots and leaves the
// radius.
bool HomingMover::update(DisplayObject* object, float dt) {
    float ax = 0.0f;
    float ay = 0.0f;
    if (speed > 0.0f) {
        const float dx = targetX - x;
        const float dy = targetY - y;
        const float n = std::max(std::sqrt(dx * dx + dy * dy), 1.0f);
        if (n <= std::max(arrivalRadius, 1.0f)) {
            arrived = true;
        }
        // The pull is stronger close to the target. With speed 10 and offsets 3 and 4, n is 5,
        // pull is 12 and the acceleration before mass is 7.2 and 9.6. The floor of 1 on n keeps
        // the divisions valid at the target itself.
        const float pull = speed + speed / n;
        ax = dx / n * pull;
        ay = dy / n * pull;
    }
    const float m = std::max(mass, 1.0f);
    velocityX += ax / m * dt;
    velocityY += ay / m * dt;
    x += velocityX * dt;
    y += velocityY * dt;
    if (arrived) {
        alpha -= 4.0f * dt;
    }
    if (object != nullptr) {
        object->setPosition(x, y);
        object->setAlpha(std::max(alpha, 0.0f));
    }
    return alpha <= 0.0f;
}

} // namespace ql
