/*
 * Puts a small clip in the place of a badge text field and swaps it as the item changes. create
 * takes over the field's position and box and hides the field; setItem asks exportNameFor for an
 * export name, loads that clip and fits it into the box. The clip file is held through file_, so a
 * clip has to be gone before the file is released. The countdown function is separate: it works on
 * the children of the clip passed in and uses no badge state.
 */
#include "screens/rewards/ItemBadge.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "app/SystemAlerts.h"
#include "core/Log.h"
#include "core/Time.h"
#include "data/GameData.h"
#include "files/VirtualFileSystem.h"
#include "net/MessageManager.h"
#include "data/rows/CellRowsGroup2.h"
#include "data/rows/ItemChoiceRows.h"
#include "data/rows/Table29Data.h"
#include "ui/ClipFile.h"
#include "ui/ClipInit.h"
#include "ui/Panel.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

namespace ib = item_badge;

std::unique_ptr<ItemBadge> ItemBadge::create(MovieClip* clip) {
    std::unique_ptr<ItemBadge> badge(new ItemBadge());
    TextField* field = clip != nullptr ? clip->findTextField(ib::kTextField) : nullptr;
    if (field == nullptr || field->getParent() == nullptr) {
        debugLog(String("item badge: no badge text field"));
        return badge;
    }
    Sprite* parent = field->getParent();
    badge->target_ = field->getBox();
    badge->setPosition(field->getX(), field->getY());
    // The badge takes the field's child index and position, so the box read from the field can
    // serve as the target area in the badge's own coordinates. The returned pointer stays the
    // owner although the parent lists the badge as a child.
    parent->addChildAt(badge.get(), parent->getChildIndex(field));
    badge->field_.reset(field);
    badge->hidePlaceField();
    return badge;
}

void ItemBadge::hidePlaceField() {
    if (DisplayObject* field = const_cast<DisplayObject*>(field_.get())) {
        field->setVisible(false);
    }
}

ItemBadge::~ItemBadge() {
    if (clip_ != nullptr) {
        removeChild(clip_.get());
    }
    clip_.reset(); // before its file goes
    file_.release();
}

// The first match wins: variant kind 1 or 2 decides before the badge row is looked at, a non-empty
// text of the badge row comes before the price mark, and a row with none of these gives an empty
// name.
String ItemBadge::exportNameFor(const GameData* row, const GameData* badgeRow) {
    const int32_t kind = getRowKindByVariant(row);
    if (kind == 1) {
        return String(ib::kPackExport);
    }
    if (kind == 2) {
        return String(ib::kLinkedExport);
    }
    const auto* item = dynamic_cast<const Table29Data*>(row);
    if (badgeRow == nullptr && item != nullptr && !item->listedRows.isEmpty()) {
        badgeRow = item->listedRows.rowAt(0);
    }
    if (const auto* listed = dynamic_cast<const Table57Data*>(badgeRow)) {
        if (!listed->getText1().isEmpty()) {
            return listed->getText1();
        }
    }
    if (item != nullptr && Table29Data::sColumns.cellInt(*item, table29_texts::kInt4) > 0) {
        return String(ib::kPriceExport);
    }
    return String();
}

bool ItemBadge::setItem(const GameData* row, const GameData* badgeRow) {
    const String name = exportNameFor(row, badgeRow);
    // exportName_ is stored before loading, so a name whose clip could not be loaded is not tried
    // again until a different name has been set.
    if (name == exportName_) {
        return showsClip();
    }
    exportName_ = name;
    if (clip_ != nullptr) {
        // The clip leaves the child list before it is deleted, so the list keeps no pointer to it.
        removeChild(clip_.get());
        clip_.reset();
    }
    if (name.isEmpty()) {
        file_.release();
        return false;
    }
    // The badges come with the item screens' clips: without their file no row has a badge.
    const String file(ib::kClipFile);
    if (!hasBuiltInClipFile(file) && !isClipFileRegistered(file) && !fileExists(file.c_str())) {
        debugLog(String::format("item badge: no clip file for '%s'", name.c_str()));
        return false;
    }
    if (!hasBuiltInClipFile(file) && !file_.acquire(file)) {
        debugLog(String::format("item badge: the clip file for '%s' did not load", name.c_str()));
        return false;
    }
    clip_ = loadClipInitNamed(file, name);
    if (clip_ == nullptr) {
        file_.release();
        return false;
    }
    const QuadRect own = clip_->getBoundsIn(clip_.get());
    const float w = own.right - own.left;
    const float h = own.bottom - own.top;
    if (w > 0.0f && h > 0.0f) {
        // The smaller ratio keeps the proportions and stays inside the target: a 50 by 50 clip in
        // a 100 by 40 box gives 2.0 and 0.8, so it is shown at 0.8 as 40 by 40. A clip without
        // size skips this, which avoids a division by zero.
        const float scale = std::min((target_.right - target_.left) / w, (target_.bottom - target_.top) / h);
        clip_->setScale(scale);
    }
    // Its box's top left corner on the target's.
    const QuadRect placed = clip_->getBounds();
    // The bounds are read after scaling because a clip's origin need not be its top left corner:
    // with x 0, target left 0 and placed left -20, the clip moves to x 20.
    clip_->setPosition(clip_->getX() + target_.left - placed.left, clip_->getY() + target_.top - placed.top);
    addChild(clip_.get());
    return true;
}

void ItemBadge::showBadgeCountdown(MovieClip* infoClip, bool on, bool counterMode, int32_t seconds) {
    if (infoClip == nullptr) {
        return;
    }
    MovieClip* counter = infoClip->findMovieClip(ib::kCountdownCounter);
    MovieClip* timer = infoClip->findMovieClip(ib::kCountdownTimer);
    DisplayObject* frame = infoClip->getChildByName(ib::kCountdownFrame);
    if (counter != nullptr) {
        // Visibility is set on both modes' children in each call, so a change of mode also hides
        // what the other mode showed.
        counter->setVisible(on && counterMode);
    }
    if (timer != nullptr) {
        timer->setVisible(on && !counterMode);
    }
    if (frame != nullptr) {
        frame->setVisible(on && !counterMode);
    }
    MovieClip* shown = counterMode ? counter : timer;
    if (!on || shown == nullptr) {
        return;
    }
    const MessageManager* messages = MessageManager::global();
    const int64_t reference = messages != nullptr ? messages->homeTimestamps[0] : 0;
    const int64_t elapsed =
        reference != 0 ? static_cast<int64_t>(std::floor(elapsedMilliseconds(reference, getTimeTicks()) / 1000.0)) : 0;
    // With 90 seconds and 12.7 seconds elapsed, the floor gives 12 and 78 are left. The upper
    // bound keeps the later cast to int in range if the reference lies ahead of the clock.
    const int64_t left = std::clamp<int64_t>(int64_t{seconds} - elapsed, 0, INT32_MAX);
    if (TextField* text = shown->findTextField(ib::kCountdownText)) {
        text->setText(formatTimeSpan(static_cast<int>(left), 1, 0));
    }
    shown->setVisible(true);
}

} // namespace ql
