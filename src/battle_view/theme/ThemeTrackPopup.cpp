/*
 * Shows the theme's track as a sideways scrolling row of step widgets that ends in a themed end
 * clip, above a bottom panel with pips and a countdown. The constructor sets up what is at hand
 * and requests the track data. update() then retries the theme art and the track each frame until
 * both are in place. The popup owns the steps and the end clip while the list view only displays
 * them, so they must be taken out of the list before they are destroyed. Values are read afresh
 * from the home model and the theme entry, and most readers fall back to 0 when those are absent.
 */
#include "battle_view/theme/ThemeTrackPopup.h"

#include <algorithm>
#include <cstdio>

#include "app/HomeMode.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeShortcuts.h"
#include "app/SystemAlerts.h"
#include "battle_view/theme/ThemeArt.h"
#include "core/LocalizedText.h"
#include "core/TextUtilities.h"
#include "data/rows/Table49Data.h"
#include "data/rows/Table51Data.h"
#include "files/DirectoryRegistry.h"
#include "home/HomeCommands.h"
#include "home/HomeModel.h"
#include "home/RewardLists.h"
#include "home/ThemeEntry.h"
#include "net/MessageManager.h"
#include "ui/ClipFile.h"
#include "ui/ClipWidget.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/TextBubble.h"
#include "ui/TextField.h"
#include "ui/TouchDispatcher.h"

namespace ql {

namespace {

namespace tt = theme_track;

// Kept outside the popup so that it survives closing and reopening. It decides whether the
// constructor treats the track as new.
int32_t g_lastSeenNumber = 0;

String localizedKey(const char* key) { return localized(String(key)); }

// `format` must take exactly one int. The result is cut to 31 characters, so longer names would no
// longer match their child.
String pipName(const char* format, int i) {
    char name[32];
    std::snprintf(name, sizeof name, format, i);
    return String(name);
}

const Table49Data* themeRow() {
    const ProfileEntry* theme = findThemeEntry();
    return theme != nullptr ? findTable49RowById(themeValue(*theme, ThemeValue::kTableRowId)) : nullptr;
}

// The points are the theme entry's count. trackStepState and the end clip's "reached" test both
// work from this number.
int32_t themePoints() {
    const ProfileEntry* theme = findThemeEntry();
    return theme != nullptr ? theme->count : 0;
}

int32_t themeInt(ThemeValue which) {
    const ProfileEntry* theme = findThemeEntry();
    return theme != nullptr ? themeValue(*theme, which) : 0;
}

// Without a model this gives the id's default rather than 0, so callers see the same value as for
// an id that was never set.
int32_t modelValue(int32_t id) {
    const HomeModel* model = currentHomeModel();
    return model != nullptr ? model->getValueOrDefault(id) : HomeModel::defaultValue(id);
}

// The left edge of the named bar child's box in its clip (0 without one).
float barLeft(MovieClip* clip) {
    DisplayObject* bar = clip != nullptr ? clip->getChildByName(tt::kBarChild) : nullptr;
    return bar != nullptr ? bar->getBounds().left : 0.0f;
}

float childY(MovieClip* clip, const char* name) {
    DisplayObject* child = clip != nullptr ? clip->getChildByName(name) : nullptr;
    return child != nullptr ? child->getY() : 0.0f;
}

void hideChild(MovieClip* clip, const char* name) {
    if (clip != nullptr) {
        clip->setChildVisible(name, false);
    }
}

// True once the theme is claimed or the pass value exceeds the pip count: pass 11 with pip count
// 10 is true, 10 with 10 is not. updatePips uses it to choose between showing a count and offering
// the pip button.
bool trackHasPasses() {
    return themeInt(ThemeValue::kClaimed) != 0 || modelValue(tt::kPassValueId) > themeInt(ThemeValue::kPipCount);
}

} // namespace

// ---- TrackStepWidget ----

TrackStepWidget::TrackStepWidget(ThemeTrackPopup& popup, const ProfileEntry& entry, int32_t start)
    : popup_(popup), entryKind_(entry.getId()), start_(start), button_(std::make_unique<GameButton>()) {
    // The state is fixed when the widget is made. It is also the index into the state labels
    // below, so it must stay within them.
    state_ = trackStepState(themePoints(), start, entry.width);
    // A step that starts at 100 with count 20 and width 50 has reached 120 and ends at 149, as the
    // next one starts at 150. The sums are made in 64 bits and clamped, so large server values
    // cannot overflow.
    reached_ = static_cast<int32_t>(std::clamp<int64_t>(int64_t{start} + entry.count, INT32_MIN, INT32_MAX));
    end_ = static_cast<int32_t>(std::clamp<int64_t>(int64_t{start} + entry.width - 1, INT32_MIN, INT32_MAX));
    std::unique_ptr<MovieClip> clip = createExportedClipChecked(String(tt::kClipFile), String(tt::kStepExport));
    if (clip != nullptr) {
        clip->gotoAndStopAtLabel(tt::kStateLabels[state_]);
        trackStepProgressText(clip->findTextField(tt::kStepText), entryKind_);
        // A borrowed pointer, taken before the clip moves into the button. It stays null when the
        // export is missing, and barWidth() then returns 0.
        clip_ = clip.get();
        button_->setup(std::move(clip));
    }
    button_->setName(String::format(tt::kStepButtonFormat, start));
    // Presses go to the popup, so the popup must outlive its steps. Its destructor clears them
    // first.
    button_->setListener(&popup);
    addChild(button_.get());
}

TrackStepWidget::~TrackStepWidget() {
    if (button_ != nullptr) {
        // The button is a member, not something the parent owns, so it leaves the child list
        // before it is destroyed.
        removeChild(button_.get());
    }
}

float TrackStepWidget::barWidth() const {
    DisplayObject* bar = clip_ != nullptr ? clip_->getChildByName(tt::kBarChild) : nullptr;
    if (bar == nullptr) {
        return 0.0f;
    }
    const QuadRect box = bar->getBounds();
    return box.right - box.left;
}

// Returns the bar's width so that buildTrack can advance its running x from the same call.
float TrackStepWidget::placeAt(float x, float y) {
    setPosition(x, y);
    return barWidth();
}

// ---- ThemeTrackPopup ----

int32_t ThemeTrackPopup::lastSeenNumber() { return g_lastSeenNumber; }

void ThemeTrackPopup::setLastSeenNumber(int32_t number) { g_lastSeenNumber = number; }

std::unique_ptr<ThemeTrackPopup> ThemeTrackPopup::create() { return std::make_unique<ThemeTrackPopup>(); }

// The order matters: the list comes first, then art and panel, then the theme art, and the track
// last, because building the track relies on the list and on the loaded theme file. Without a
// theme entry the popup still opens, with fallback values.
ThemeTrackPopup::ThemeTrackPopup()
    : Popup(tt::kKind, String(tt::kClipFile), String(tt::kExport), PanelLook()) {
    const ProfileEntry* theme = findThemeEntry();
    // Starting from the present value keeps the first updatePips(false) from playing the flash for
    // a count that has not changed.
    lastPipCount_ = theme != nullptr ? themeValue(*theme, ThemeValue::kExtraCount) : 0;
    if (PopupManager* popups = getPopupManager()) {
        popups->removeFlyingItems(-1);
    }
    resetListArea();
    MovieClip* clip = getClip();
    // The track scrolls sideways over the clip's list area, widened by the screen's extra width.
    if (clip != nullptr) {
        list_ = ListLayout::create(*clip, ListLayout::kHorizontal, 1, ListLayout::kFitExtraWidth, String(), String(), String());
    }
    if (list_ == nullptr) {
        // Fallback when there is no clip or the clip gave no list. From here on list_ is set,
        // which buildTrack and placeEndClip rely on.
        list_ = std::make_unique<ListLayout>(std::make_unique<ScrollView>(usableWidth(), tt::kTrackHeight), ListLayout::kHorizontal);
        list_->view().setScrollerIntOption(list_layout::kListAlignment);
        if (clip != nullptr) clip->addChildAt(&list_->view(), 1);
        // The clip's origin is its centre, so the left edge is half the width to the left: width
        // 1000 gives x -500.
        list_->view().setPosition(usableWidth() * -0.5f, 0.0f);
    }
    resourceName_.acquire(String(tt::kResourceFile));
    if (clip == nullptr) {
        return;
    }
    closeButton_ = createButton("close_btn", false);
    // The clip's x runs from its centre, its y from the top of the usable screen.
    clip->setY(usableHeight() * -0.5f);
    // The title and the art of the theme row.
    const Table49Data* row = themeRow();
    setTitleText(removeTextMarkup(themedText(row)));
    if (MovieClip* art = clip->findMovieClip(tt::kArtChild); art != nullptr && row != nullptr) {
        // The label is looked up first, so a row that names an unknown frame leaves the art where
        // it is.
        if (!row->getText2().isEmpty() && art->getFrameIndexByLabel(row->getText2().c_str()) >= 0) {
            art->gotoAndStopAtLabel(row->getText2().c_str());
        }
        // This only uses a file that is loaded already. A theme file that arrives later is handled
        // by applyThemeArt.
        if (const ClipFile* file = findLoadedClipFile(row->getText1()); file != nullptr && file->hasExport(tt::kArtExport)) {
            replaceArt(*file);
        }
        shiftArtParts();
    }
    // The bottom panel and its button.
    bottomPanel_ = std::make_unique<ScalableWidget>(String(tt::kClipFile), String(tt::kBottomExport));
    bottomPanel_->setPosition(usableWidth() * -0.5f, 0.0f);
    clip->addChild(bottomPanel_.get());
    if (MovieClip* panel = bottomPanel_->getClip()) {
        const bool claimed = theme != nullptr && themeValue(*theme, ThemeValue::kClaimed) != 0;
        const bool full = modelValue(tt::kPassValueId) == tt::kFullPassValue;
        // A claimed theme takes label 0 whatever the pass value is. Otherwise the full pass takes
        // label 1 and anything else label 2.
        panel->gotoAndStopAtLabel(tt::kPanelLabels[claimed ? 0 : full ? 1 : 2]);
        if (MovieClip* face = panel->findMovieClip(tt::kButtonChild)) {
            if (TextField* label = face->findTextField(tt::kButtonText)) {
                label->setTextFitted(localizedKey(claimed ? tt::kClaimedText : tt::kButtonTexts[full ? 0 : 1]));
            }
        }
        bottomButton_ = bottomPanel_->createButton(tt::kButtonChild, false);
        if (bottomButton_ != nullptr) {
            bottomButton_->setListener(this);
        }
    }
    // The home screen draws the eye to the popup once it opens (unless it already does).
    startHomeHighlightIfIdle();
    for (const char* name : tt::kHiddenChildren) {
        hideChild(clip, name);
    }
    if (MovieClip* panel = bottomPanel_->getClip()) {
        if (MovieClip* pips = panel->findMovieClip(tt::kPipGroup)) {
            // The flash stays hidden until updatePips finds a changed count.
            pips->setChildVisible(tt::kPipFlash, false);
        }
    }
    // Runs before buildTrack, so a theme file that is already present serves for the end clip at
    // once and the clip need not be made twice.
    applyThemeArt();
    // A theme number not seen before makes a new track: its old track data go.
    if (theme != nullptr && themeValue(*theme, ThemeValue::kNumber) != g_lastSeenNumber) {
        g_lastSeenNumber = themeValue(*theme, ThemeValue::kNumber);
        newTrack_ = true;
        if (MessageManager* manager = MessageManager::global()) {
            // Dropping comes before the ready check below. The old entry then no longer counts as
            // ready, and a new request goes out for this track.
            manager->dropEntryById(themeVariantFrame());
        }
    }
    // The track data come from the server by the theme's id; the first frame after they arrive builds
    // the track.
    if (!themeTrackEntryReady()) {
        if (MessageManager* manager = MessageManager::global()) {
            manager->requestById(themeVariantFrame(), false);
        }
    }
    // Does nothing while the data are still on their way. update() tries again as long as steps_
    // is null.
    buildTrack();
    if (theme == nullptr || themeValue(*theme, ThemeValue::kClaimed) == 0) {
        updatePips(false);
    }
    hideChild(clip, tt::kFinalHidden);
    // The command goes out on each opening for as long as the entry's stage still reads 0.
    if (theme != nullptr && themeValue(*theme, ThemeValue::kStage) == 0) {
        if (HomeMode* home = runningHomeMode()) {
            home->addCommand(std::make_unique<ValueCommand>(theme->getId(), tt::kEntrySeenValue));
        }
    }
}

ThemeTrackPopup::~ThemeTrackPopup() {
    // Teardown runs from the inside out: steps and end clip leave the list view before list_ goes,
    // and the themed clip leaves the end clip it was placed on. The loaded files come last,
    // because clips may have been made from them.
    clearSteps();
    if (endThemedClip_ != nullptr) {
        endThemedClip_->removeFromParent();
    }
    endThemedClip_.reset();
    if (endClip_ != nullptr && list_ != nullptr) {
        list_->view().removeContent(endClip_.get());
    }
    endClip_.reset();
    if (bottomPanel_ != nullptr) {
        bottomPanel_->removeFromParent();
    }
    bottomPanel_.reset();
    if (art_ != nullptr) {
        art_->removeFromParent();
    }
    art_.reset();
    list_.reset();
    resourceName_.release();
    if (loadedFiles_ != nullptr) {
        deleteNamedRecords(*loadedFiles_);
    }
    loadedFiles_.reset();
    // Both buttons were created by the bottom panel and are only borrowed here, so they are
    // cleared once the panel is gone.
    bottomButton_ = nullptr;
    pipButton_ = nullptr;
}

float ThemeTrackPopup::usableWidth() const {
    float width = 0.0f, height = 0.0f;
    PopupManager::usableScreen(width, height);
    // A width of 0 means that no screen size is known, and the design width stands in so that
    // layout sums stay usable.
    return width > 0.0f ? width : Panel::kDesignWidth;
}

float ThemeTrackPopup::usableHeight() const {
    float width = 0.0f, height = 0.0f;
    PopupManager::usableScreen(width, height);
    return height > 0.0f ? height : Popup::kDesignHeight;
}

void ThemeTrackPopup::replaceArt(const ClipFile& file) {
    MovieClip* clip = getClip();
    DisplayObject* old = clip != nullptr ? clip->getChildByName(tt::kArtChild) : nullptr;
    std::unique_ptr<MovieClip> art = file.instantiateExport(tt::kArtExport);
    if (old == nullptr || art == nullptr) {
        return;
    }
    art->setPosition(old->getX(), old->getY());
    // The old art is hidden, not removed, so it keeps its place in the child list as the reference
    // for position and depth.
    old->setVisible(false);
    const int index = clip->getChildIndex(old);
    if (art_ != nullptr) {
        art_->removeFromParent();
    }
    art_ = std::move(art);
    // The new art goes directly above the old one: old index 3 puts it at 4. An earlier
    // replacement also sat above the old art, so removing it did not change the index read before.
    clip->addChildAt(art_.get(), index < 0 ? clip->getNumChildren() : index + 1);
}

void ThemeTrackPopup::shiftArtParts() {
    MovieClip* clip = getClip();
    MovieClip* art = art_ != nullptr ? art_.get() : clip != nullptr ? clip->findMovieClip(tt::kArtChild) : nullptr;
    if (art == nullptr) {
        return;
    }
    // Half of the width the art leaves uncovered: a usable width of 1200 and an art width of 1000
    // move the listed parts right by 100. Art wider than the screen gives a negative shift.
    const float shift = (usableWidth() - art->getWidth()) * 0.5f;
    for (const char* name : tt::kArtShifted) {
        if (DisplayObject* part = art->getChildByName(name)) {
            part->setX(part->getX() + shift);
        }
    }
}

// Called each frame by update(), so it returns early until the theme names a file and that file
// can be acquired, and for good once artApplied_ is set.
void ThemeTrackPopup::applyThemeArt() {
    if (artApplied_) {
        return;
    }
    const String* file = themeEntryFile();
    if (file == nullptr) {
        return;
    }
    if (loadedFiles_ == nullptr) {
        // The set is created even if the file cannot be acquired yet. placeEndClip takes its
        // presence as the sign to look for the theme file.
        loadedFiles_ = std::make_unique<LoadedFiles>();
    }
    const ClipFile* clips = acquireThemeFile(*loadedFiles_, *file);
    if (clips == nullptr) {
        return;
    }
    // Set only after the file was obtained, so a failed attempt is repeated on the next frame.
    artApplied_ = true;
    if (MovieClip* clip = getClip(); clip != nullptr) {
        if (MovieClip* art = clip->findMovieClip(tt::kArtChild)) {
            // Takes back the frame that the constructor chose by the row's label.
            art->gotoAndStop(0);
        }
        if (clips->hasExport(tt::kArtExport)) {
            replaceArt(*clips);
        }
        shiftArtParts();
    }
    if (endClip_ != nullptr) {
        // The end clip is made again, from the theme file, at the same track end: the scrolled width stays
        // that end plus one tail, as buildTrack set it.
        const float trackEnd = endClip_->getX() + barLeft(endClip_.get());
        // Passes the present clip's x, which placeEndClip converts back to the track end before it
        // removes that clip.
        placeEndClip(endClip_->getX());
        list_->view().updateContentSize(trackEnd + tt::kTrackTail, tt::kTrackHeight);
    }
}

void ThemeTrackPopup::buildTrack() {
    if (!themeTrackEntryReady()) {
        return;
    }
    // The home screen's model view goes: the track covers it.
    if (HomeMode* home = runningHomeMode(); home != nullptr && home->controller() != nullptr) {
        home->controller()->releaseModelView();
    }
    // The steps are detached while they still exist. Emptying the list afterwards then touches no
    // destroyed widget.
    clearSteps();
    list_->removeAll();
    // Set even if no step follows. A non-null steps_ tells update() that the track is built, so it
    // is not rebuilt each frame.
    steps_ = std::make_unique<std::vector<std::unique_ptr<TrackStepWidget>>>();
    hideChild(getClip(), tt::kTrackLoading);
    const HomeModel* model = currentHomeModel();
    int32_t start = 0;
    for (int i = 0; model != nullptr && i < model->profileEntryCount(); ++i) {
        const ProfileEntry* entry = model->profileEntryAt(i);
        if (entry == nullptr || !isThemeStepKind(entry->getId())) {
            continue;
        }
        steps_->push_back(TrackStepWidget::create(*this, *entry, start));
        list_->addItem(steps_->back().get());
        // Each step starts where the one before it ends: widths 50 and 30 give starts 0 and 50,
        // and a third step would start at 80.
        start = static_cast<int32_t>(std::clamp<int64_t>(int64_t{start} + entry->width, INT32_MIN, INT32_MAX));
    }
    float x = tt::kFirstStepX;
    // Centres the track vertically: a usable height 100 larger than the track height gives y0 50.
    const float y0 = (usableHeight() - tt::kTrackHeight) * 0.5f;
    for (const std::unique_ptr<TrackStepWidget>& step : *steps_) {
        const float d = step->barWidth();
        // x is the left edge of the step and its position is its middle. With x 100 and a bar of
        // 60 the step stands at 130, and the next edge is 100 + 30 + 30 = 160, so the bars join
        // without a gap.
        const float f = step->placeAt(x + d * 0.5f, y0 + childY(step->clip(), tt::kAnchorChild));
        x = x + d * 0.5f + f * 0.5f;
    }
    list_->addAllToContent();
    placeEndClip(x);
    list_->view().updateContentSize(x + tt::kTrackTail, tt::kTrackHeight);
    // The view opens at the end clip when the points cover the whole track or no step is current.
    // Otherwise it opens at the first current step.
    float target = endClipX();
    if (themePoints() < sumThemeValues()) {
        for (const std::unique_ptr<TrackStepWidget>& step : *steps_) {
            if (step->state() == kStepCurrent) {
                target = step->getX();
                break;
            }
        }
    }
    scrollTo(target);
}

float ThemeTrackPopup::endClipX() const { return endClip_ != nullptr ? endClip_->getX() : 0.0f; }

// Without an end clip `x` is the track end. With one it must be that clip's own x. The new clip is
// placed so that the left edge of its bar meets the track end.
void ThemeTrackPopup::placeEndClip(float x) {
    if (!themeTrackEntryReady()) {
        return;
    }
    if (endClip_ != nullptr) {
        // Undoes the offset of the old clip before it goes. A track end of 900 with bar left -40
        // put the clip at 940, and 940 - 40 gives 900 again. A new clip with bar left -60 then
        // lands at 960.
        x += barLeft(endClip_.get());
        // The themed clip sits on the end clip, so it is taken off first.
        if (endThemedClip_ != nullptr) {
            endThemedClip_->removeFromParent();
            endThemedClip_.reset();
        }
        list_->view().removeContent(endClip_.get());
        endClip_.reset();
    }
    const Table49Data* row = themeRow();
    if (row == nullptr) {
        return;
    }
    // The row's own file is the default. The theme file replaces it only when a path for it is
    // present in the theme directory.
    String file = row->getText1();
    if (loadedFiles_ != nullptr) {
        if (const String* themeFile = themeEntryFile()) {
            const String path =
                DirectoryRegistry::instance().pathIfPresent(DirectoryRegistry::kThemeFiles, *themeFile);
            if (!path.isEmpty()) {
                file = path;
            }
        }
    }
    endClip_ = createExportedClipChecked(file, row->getText12());
    if (endClip_ == nullptr) {
        return;
    }
    // Hidden only now that an end clip exists, so a failed creation leaves the popup's own child
    // as it was.
    hideChild(getClip(), tt::kEndHidden);
    endClip_->setPosition(x - barLeft(endClip_.get()),
                          (usableHeight() - tt::kTrackHeight) * 0.5f + childY(endClip_.get(), tt::kBarChild));
    endThemedClip_ = placeThemedClip(*endClip_, row->getId(), 0);
    list_->view().addContent(endClip_.get());
    // Reaching the exact sum counts: with a sum of 300, 300 points show the reached text and the
    // done child, 299 do not.
    const bool reached = themePoints() >= sumThemeValues();
    String text = themedText(row).replace(String(tt::kStatusToken),
                                          *localize(reached ? row->getText10() : row->getText11()));
    // The row and reward tokens are replaced only when there is something to put in. Otherwise
    // they stay in the text.
    if (const Table51Data* textRow = row->linkedTable51Row2.get()) {
        text = text.replace(String(tt::kRowToken), *localize(textRow->getTextKey()));
    }
    const ProfileEntry* theme = findThemeEntry();
    if (theme != nullptr && theme->reward != nullptr) {
        text = text.replace(String(tt::kRewardToken), rewardDisplayName(*theme->reward));
    }
    if (TextField* field = endClip_->findTextField(tt::kEndText)) {
        field->setText(text);
        field->restoreFontSize();
    }
    endClip_->setChildVisible(tt::kEndDone, reached);
}

// Fills the panel's pips, then sets the pip group in one of three ways: a count when the track has
// passes, state texts when the theme state is neither 0 nor 2, or else a button. `force` plays the
// flash even if the count is unchanged.
void ThemeTrackPopup::updatePips(bool force) {
    MovieClip* panel = bottomPanel_ != nullptr ? bottomPanel_->getClip() : nullptr;
    if (panel == nullptr) {
        return;
    }
    const int32_t extra = themeInt(ThemeValue::kExtraCount);
    const int32_t pipCount = themeInt(ThemeValue::kPipCount);
    const int32_t pass = modelValue(tt::kPassValueId);
    // With extra pips the row shows the pass value, otherwise the pip count. A value of 3 fills
    // pips 1 to 3, and values above the number of pips fill them all.
    const int32_t shown = extra > 0 ? pass : pipCount;
    for (int i = 1; i <= tt::kButtonPips; ++i) {
        if (MovieClip* pip = panel->findMovieClip(pipName(tt::kPipFormat, i).c_str())) {
            pip->gotoAndStopAtLabel(tt::kPipOn);
            pip->setChildVisible(tt::kPipFill, shown >= i);
        }
    }
    // Once the pip group is the pip button, the button shows the group's clip.
    MovieClip* group = pipButton_ != nullptr ? pipButton_->getOwnerClip() : panel->findMovieClip(tt::kPipGroup);
    // The clamp bounds the loops below, since this number comes from the home model and may be
    // negative or very large.
    const int32_t panelPips = std::clamp(modelValue(tt::kPanelPipsId), 0, 32);
    if (trackHasPasses()) {
        if (group != nullptr && extra > 0) {
            group->setVisible(true);
            group->gotoAndStopAtLabel(tt::kGroupCount);
            if (MovieClip* flash = group->findMovieClip(tt::kPipFlash)) {
                // Plays the flash only for a forced call or a count that differs from the last one
                // shown. Otherwise it stops the flash, so repeated calls do not restart it.
                if (force || extra != lastPipCount_) {
                    flash->setVisible(true);
                    flash->play();
                } else {
                    flash->stop();
                }
            }
            lastPipCount_ = extra;
            for (int i = 1; i <= panelPips; ++i) {
                if (MovieClip* pip = group->findMovieClip(pipName(tt::kPanelPipFormat, i).c_str())) {
                    pip->gotoAndStopAtLabel(tt::kPipOn);
                    // Pip count 12, panel pips 5 and pass 14 give 12 + 5 - 14 = 3, so pips 1 to 3
                    // are filled. Starting from a 64-bit value keeps the sum from overflowing.
                    pip->setChildVisible(tt::kPipFill, int64_t{pipCount} + panelPips - pass >= i);
                }
            }
        } else if (group != nullptr) {
            group->setVisible(false);
        }
        if (pipButton_ != nullptr) {
            // The button may remain from an earlier call that offered it, so it is disabled while
            // a count is shown.
            pipButton_->setEnabled(false);
        }
        return;
    }
    const int32_t state = themeTrackState();
    if (state != 0 && state != 2) {
        if (group != nullptr) {
            group->setVisible(false);
        }
        if (MovieClip* texts = panel->findMovieClip(tt::kStateChild)) {
            for (int i = 0; i < 2; ++i) {
                texts->setTextFieldTextFitted(tt::kStateTexts[i], localizedKey(tt::kStateTextKeys[i]));
            }
        }
        return;
    }
    if (group == nullptr) {
        return;
    }
    group->setVisible(true);
    // The placeholder is replaced by the clamped number, the same one the pip loops use.
    group->setTextFieldText(tt::kPipText,
                            localizedKey(tt::kPipsText).replace(String(tt::kPipsToken), String::valueOf(panelPips)));
    group->gotoAndStopAtLabel(tt::kGroupBuy);
    // The button is made once and kept. Later calls find the group through its owner clip and only
    // enable it again.
    if (pipButton_ == nullptr) {
        pipButton_ = bottomPanel_->createButton(tt::kPipGroup, false);
        if (pipButton_ != nullptr) {
            pipButton_->setListener(this);
            // The group stands at the label the popup chose: its presses play no state frames over it.
            if (auto* game = dynamic_cast<GameButton*>(pipButton_)) game->setNoStateAnimation(true);
        }
    }
    if (pipButton_ != nullptr) {
        pipButton_->setEnabled(true);
    }
    // If no button could be created, the number and the pips are still written to the plain group.
    if (MovieClip* face = pipButton_ != nullptr ? pipButton_->getOwnerClip() : group) {
        face->setTextFieldText(tt::kPipNumber, String::valueOf(themeTrackNumber()));
        for (const char* name : tt::kPipTouchChildren) {
            if (DisplayObject* child = face->getChildByName(name); child != nullptr) {
                // These children take no touches of their own, so they do not stand in the way of
                // the button they lie on.
                child->setInteractive(false);
            }
        }
        for (int i = 1; i <= panelPips; ++i) {
            if (MovieClip* pip = face->findMovieClip(pipName(tt::kPanelPipFormat, i).c_str())) {
                pip->gotoAndStopAtLabel(tt::kPipOff);
                pip->setVisible(extra > 0);
            }
        }
    }
}

void ThemeTrackPopup::scrollTo(float x) {
    // Negative targets become 0, the start of the track. The adjusted value is kept in
    // scrollTarget_ even when there is no list to scroll.
    scrollTarget_ = x <= 0.0f ? 0.0f : x;
    if (list_ != nullptr) {
        list_->view().scrollTo(scrollTarget_, list_->view().getNegatedY());
    }
}

// Empties the track from the back. Each widget leaves both the list and its view before pop_back
// destroys it, since neither owns it.
void ThemeTrackPopup::clearSteps() {
    if (steps_ == nullptr) {
        return;
    }
    while (!steps_->empty()) {
        if (list_ != nullptr) {
            list_->removeItem(steps_->back().get());
            list_->view().removeContent(steps_->back().get());
        }
        steps_->pop_back();
    }
    // Null again means "not built", so update() would build the track anew once its data are
    // ready.
    steps_.reset();
}

// Builds the text in two layers: the time goes into an inner text chosen by suffix, and that goes
// into the outer one. Without a theme the time is 0 and suffix 1 is used.
void ThemeTrackPopup::updateCountdown() {
    const ProfileEntry* theme = findThemeEntry();
    const int32_t remaining = theme != nullptr ? themeRemainingSeconds(theme, secondsSinceHomeData()) : 0;
    const int suffix = theme != nullptr ? themeCountdownSuffix(remaining) : 1;
    String key(tt::kCountdownPrefix);
    // A negative suffix leaves the bare prefix as the key and must not be used as an index.
    if (suffix >= 0) {
        key += tt::kCountdownSuffixes[suffix];
    }
    const String inner = localize(key)->replace(String(theme_art::kTimeToken), formatTimeSpan(remaining));
    const String text = localizedKey(tt::kCountdownText).replace(String(tt::kInnerToken), inner);
    MovieClip* clip = getClip();
    MovieClip* holder = clip != nullptr ? clip->findMovieClip(tt::kCountdownChild) : nullptr;
    if (TextField* field = holder != nullptr ? holder->findTextField(tt::kCountdownField) : nullptr) {
        field->setTextFitted(text);
    }
}

bool ThemeTrackPopup::onTouchBegin(const TouchEvent& event) {
    if (PopupManager* popups = getPopupManager()) {
        popups->refreshTopPopupOnly();
    }
    // Names Panel's handler directly, so an override of it in Popup would not run for this popup.
    return Panel::onTouchBegin(event);
}

void ThemeTrackPopup::update(float dt) {
    Popup::update(dt);
    updateCountdown();
    // The art is tried before the track, so a theme file and track data that arrive in the same
    // frame are used together for the end clip.
    applyThemeArt();
    if (steps_ == nullptr && themeTrackEntryReady()) {
        buildTrack();
    }
    if (list_ != nullptr) {
        list_->update(dt);
    }
}

void ThemeTrackPopup::onButtonPressed(Button& button) { onButton(button); }

// Recognizes its two own buttons by address. Anything else, the step buttons included, goes on to
// the base class.
void ThemeTrackPopup::onButton(Button& button) {
    if (&button == bottomButton_ && bottomButton_ != nullptr) {
        const ProfileEntry* theme = findThemeEntry();
        // The entry's flag selects one of two texts. Both get the sum of the theme's step values
        // and the current pass value.
        const bool chosen = theme != nullptr && theme->flag != 0;
        const String text = localizedKey(tt::kBubbleTexts[chosen ? 0 : 1])
                                .replace(String(tt::kBubbleTokens[0]), String::format(tt::kNumberFormat, sumThemeValues()))
                                .replace(String(tt::kBubbleTokens[1]),
                                         String::format(tt::kNumberFormat, modelValue(tt::kPassValueId)));
        showTextPopupUntitled(text, &button, tt::kBubbleAlign, tt::kKind, tt::kBubbleStyle, false, false, tt::kBubbleWidth);
        return;
    }
    if (&button == pipButton_ && pipButton_ != nullptr) {
        const int32_t state = themeTrackState();
        // State 2 opens a plain text popup and state 0 the theme's event popup. Any other state is
        // shown as a number in floating text.
        if (state == 2) {
            if (PopupManager* popups = getPopupManager()) {
                popups->showPopup(createTextPopup(Popup::kDefaultKind, localizedKey(tt::kBuyPopupText)), true);
            }
        } else if (state == 0) {
            showThemeEventPopupIfAvailable();
        } else if (PopupManager* popups = getPopupManager()) {
            popups->showFloatingText(String::format(tt::kStateFloatingFormat, state));
        }
        return;
    }
    // The qualified call is needed, because onButtonPressed of this class leads back to onButton
    // and would never end.
    Popup::onButtonPressed(button);
}

// Gates the request, the building of the track and the end clip. The lookup uses the same id as
// the request and the drop in the constructor, so the three must stay in step.
bool themeTrackEntryReady() {
    const MessageManager* manager = MessageManager::global();
    return manager != nullptr && manager->findEntryById(themeVariantFrame()) != nullptr;
}

// Without a model the state is 0, which updatePips and onButton treat like a real state 0.
int32_t themeTrackState() {
    const HomeModel* model = currentHomeModel();
    return model != nullptr ? model->getIntValue(theme_track::kThemeStateKey, 0) : 0;
}

int32_t themeTrackNumber() {
    const HomeModel* model = currentHomeModel();
    return model != nullptr ? model->getIntValue(theme_track::kThemeNumberKey, 0) : 0;
}

// The result is true only when the manager takes the popup. A missing theme row, an entry that is
// not accepted or an absent manager gives false and shows nothing.
bool showThemeEventPopupIfAvailable() {
    const ProfileEntry* theme = findThemeEntry();
    const Table49Data* row = theme != nullptr ? findTable49RowById(themeValue(*theme, ThemeValue::kTableRowId)) : nullptr;
    PopupManager* popups = getPopupManager();
    if (row == nullptr || !themeEntryAccepted() || popups == nullptr) {
        return false;
    }
    return popups->showPopup(createTextPopup(Popup::kDefaultKind, removeTextMarkup(themedText(row))), true);
}

} // namespace ql
