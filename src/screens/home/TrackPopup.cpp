/*
 * Builds a two-tab popup, a summary page and a sideways strip of characters the player does not
 * hold yet, and a shortcut popup that opens it on the strip. Free functions read the running home
 * and decide which characters are pending, released or reached; the strip makes items from that,
 * the popup a badge. applyTab chooses the active page; a hidden strip only marks itself dirty and
 * rebuilds when shown. Progress changes and a new highest entry number rebuild it. The anchored
 * parts must exist before the pages are made and outlive them, since the strip's scroll view hangs
 * in one.
 */
#include "screens/home/TrackPopup.h"

#include <algorithm>
#include <utility>

#include "app/HomeMode.h"
#include "app/HomeScreenActions.h"
#include "app/HomeShortcuts.h"
#include "app/ListPopup.h"
#include "app/ResourceFileSet.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table23Data.h"
#include "home/CharacterOrder.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/PlayerState.h"
#include "home/ProgressRecord.h"
#include "home/WellKnownRows.h"
#include "screens/home/HintPointer.h"
#include "screens/home/HomeButtonRules.h"
#include "screens/home/HomeHints.h"
#include "ui/ClipFile.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/ScreenAnchoredParts.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ql {

namespace tp = track_popup;

namespace {

constexpr int kCharacterTable = 16;

// The key doubles as the fallback text.
String localized(const char* key) { return localizedTextOr(key, key); }

// Asked for anew on each use and null when no home runs, so callers check it instead of keeping
// the pointer.
HomeMode* home() { return runningHomeMode(); }

const HomeLogic* homeLogic() {
    const HomeMode* mode = home();
    return mode != nullptr ? &mode->logic() : nullptr;
}

// Gives -1 without a home or context. TrackPage::update compares this with the number of its last
// fill, so a home that goes away also counts as a change.
int32_t maxEntryNumber() {
    const HomeMode* mode = home();
    const HomeContext* context = mode != nullptr ? mode->context() : nullptr;
    return context != nullptr ? context->getMaxEntryNumber() : -1;
}

// Without a home no bit counts as set, so hintWanted is false then and no hint starts.
bool configBit(int bit) {
    const HomeMode* mode = home();
    const HomeContext* context = mode != nullptr ? mode->context() : nullptr;
    return context != nullptr && context->isConfigValueBitSet(bit);
}

// The hints run and this popup's is not done yet.
bool hintWanted() { return configBit(tp::kHintsBit) && !configBit(tp::kDoneBit); }

// The release track a character's base entry names (0: none).
int32_t releaseTrack(const GameData* row) {
    const Table23Data* base = row != nullptr ? findBaseTable23Row(row) : nullptr;
    return base != nullptr ? base->getInt3() : 0;
}

// Having the item is enough for a row without flag 1. A row with it also needs a model entry above
// 0: an owned row whose entry is missing or has the value 0 still counts as not held and so stays
// pending.
bool holds(const HomeLogic& logic, const CharacterData& row) {
    const PlayerState* player = logic.getPlayerState();
    if (player == nullptr || !player->hasItem(&row)) {
        return false;
    }
    if (!row.getFlag1()) {
        return true;
    }
    const RowIntPair* entry = logic.findModelRowEntry(&row);
    return entry != nullptr && entry->value > 0;
}

// The table id is checked before the cast, so null and rows of other tables both come back as
// null.
const CharacterData* characterRow(const GameData* row) {
    return row != nullptr && row->getTableId() == kCharacterTable ? dynamic_cast<const CharacterData*>(row) : nullptr;
}

void setTextChild(GameButton* button, const char* child, const String& text) {
    MovieClip* clip = button != nullptr ? button->getOwnerClip() : nullptr;
    if (TextField* field = clip != nullptr ? clip->findTextField(child) : nullptr) {
        field->setText(text);
    }
}

// The shift is relative to where the object stands, so a second call would move it again.
void moveRight(DisplayObject* object, float dx) {
    if (object != nullptr) {
        object->setPosition(object->getX() + dx, object->getY());
    }
}

void hide(DisplayObject* object) {
    if (object != nullptr) {
        object->setVisible(false);
    }
}

// Whether the scroller neither drags, glides nor runs an animated move.
bool isStill(const ScrollView& view) {
    // TrackPage::update waits for this before its animated scroll, so that the scroll does not
    // start against a drag or a glide still going on.
    const Scroller& scroller = view.getScroller();
    return !scroller.isDragging() && !scroller.isMoving() && !scroller.isAnimating();
}

// The popup's clip file, held while the popup stands (a built-in one of the same name needs no holding).
std::unique_ptr<HeldName> holdTrackClipFile() {
    auto held = std::make_unique<HeldName>();
    const String file(tp::kClipFile);
    // Each popup holds the file itself: another holder (the shortcut popup) may let it go while this one shows.
    if (!hasBuiltInClipFile(file) && !held->acquire(file)) {
        debugLog("track popup: its clip file did not load");
    }
    // Also returned when the load failed, which is only logged; the result is never null.
    return held;
}

} // namespace

// ---- the characters of the track ----

bool isTrackRowPending(const HomeLogic& logic, const GameData* row) {
    // Null and rows outside the character table give false, which lets callers pass rowAt's result
    // straight in.
    const CharacterData* character = characterRow(row);
    return character != nullptr && logic.isShownCollectable(*character) && !holds(logic, *character);
}

// Works in two steps: the row's track value for this entry number, then the model's level value at
// it. Without a model the result is 0, which any count of 0 or more reaches.
int32_t trackRowThreshold(const HomeLogic& logic, const GameData* row, int32_t entryNumber) {
    const HomeContext* context = logic.getHomeContext();
    const HomeModel* model = context != nullptr ? context->getModel() : nullptr;
    return model != nullptr ? model->levelValueAt(logic.rowTrackValue(row, entryNumber)) : 0;
}

std::vector<const GameData*> collectTrackRows(const HomeLogic& logic) {
    std::vector<const GameData*> rows;
    const DataTable* table = DataTables::getTable(kCharacterTable);
    const PlayerState* player = logic.getPlayerState();
    const HomeContext* context = logic.getHomeContext();
    // Rows may be one entry ahead of the player: with a highest entry number of 4, next is 5, so
    // release track 5 is listed and 6 is left out. Without a context next is 0, and only rows with
    // release track 0 or less pass.
    const int32_t next = (context != nullptr ? context->getMaxEntryNumber() : -1) + 1;
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        const GameData* row = table->rowAt(i);
        // The pending test stands first because it turns away null and foreign rows before the
        // other calls see them.
        if (!isTrackRowPending(logic, row) || (player != nullptr && player->isInDerivedList(row)) ||
            !logic.isRowReleased(row) || releaseTrack(row) > next) {
            continue;
        }
        rows.push_back(row);
    }
    // The stable sort keeps table order among characters that compare equal, so the strip does not
    // reshuffle between rebuilds.
    std::stable_sort(rows.begin(), rows.end(), compareByRarity);
    return rows;
}

// Walks the whole table by the pending rule alone, without the release and derived-list checks of
// collectTrackRows, so the result need not match the number of items in the strip.
int32_t countReachedTrackRows(const HomeLogic& logic) {
    const DataTable* table = DataTables::getTable(kCharacterTable);
    const PlayerState* player = logic.getPlayerState();
    const HomeContext* context = logic.getHomeContext();
    if (table == nullptr || player == nullptr || context == nullptr) {
        return 0;
    }
    const int32_t count = player->getCount(wellKnownRow(WellKnownRow::kB));
    const int32_t number = context->getMaxEntryNumber();
    int32_t reached = 0;
    for (int i = 0; i < table->rowCount(); ++i) {
        const GameData* row = table->rowAt(i);
        // Reaching the threshold exactly is enough: with a count of 300, thresholds 250 and 300
        // are reached and 301 is not.
        if (isTrackRowPending(logic, row) && trackRowThreshold(logic, row, number) <= count) {
            ++reached;
        }
    }
    return reached;
}

// ---- the strip's items ----

TrackItem::TrackItem(const GameData* row) : row_(row) {
    // A null row stands for the closing item at the end of the track, with its own export and end
    // text. addItem later tells the two kinds apart by the same null row.
    std::unique_ptr<MovieClip> clip =
        instantiatePanelPart(String(tp::kClipFile), String(row != nullptr ? tp::kItemExport : tp::kClosingItemExport));
    if (clip != nullptr) {
        // The text is set before setup, because the move leaves the local clip pointer empty.
        if (TextField* name = clip->findTextField(tp::kItemName)) {
            name->setText(row != nullptr ? row->getNameText() : localized(tp::kEndKey));
        }
        setup(std::move(clip));
    }
    setName(row != nullptr ? row->getNameText() : String(tp::kClosingItemExport));
}

// ---- the summary page ----

TrackSummaryPage::TrackSummaryPage(TrackPopup& popup) : popup_(popup) {
    // The page only borrows this clip from the popup's second part, so the popup must have its
    // parts before it makes the page. The clip stays hidden until setActive shows it.
    MovieClip* centre = popup_.part(1);
    clip_ = centre != nullptr ? centre->findMovieClip(tp::kSummaryPage) : nullptr;
    if (TextField* text = clip_ != nullptr ? clip_->findTextField(tp::kSummaryText) : nullptr) {
        text->setText(localized(tp::kSummaryKey));
    }
    if (clip_ != nullptr) {
        clip_->setVisible(false);
    }
}

TrackSummaryPage::~TrackSummaryPage() = default;

void TrackSummaryPage::update(float) {}

void TrackSummaryPage::setActive(bool active) {
    active_ = active;
    if (clip_ != nullptr) {
        clip_->setVisible(active);
        clip_->setInteractive(active);
    }
}

// ---- the track page ----

TrackPage::TrackPage(TrackPopup& popup) : popup_(popup) {
    if (MovieClip* centre = popup_.part(1)) {
        if (DisplayObject* place = centre->getChildByName(tp::kStripPlace)) {
            // The placeholder gives the strip its box and its place in the drawing order: the
            // scroll view goes in just above it, then the placeholder is hidden.
            scroll_ = ScrollView::createFromBounds(*place);
            scroll_->setScrollY(false);
            scroll_->setScrollX(true);
            centre->addChildAt(scroll_.get(), centre->getChildIndex(place) + 1);
            place->setVisible(false);
            scroll_->setVisible(false);
        }
    }
    if (HomeMode* mode = home()) {
        // The lifetime token lets the destructor find out whether the home, and with it the
        // progress record, still exists.
        home_ = mode->lifetime();
        record_ = &mode->progressRecord();
        // The callback captures this page, so it has to be removed before the page goes; the
        // destructor does so by owner.
        record_->add(this, [this](ProgressChange, int32_t, int32_t) { rebuild(); });
    }
    // Decided once here and used up by the first activation, so the hint sequence runs at most
    // once per page.
    hintPending_ = hintWanted();
}

TrackPage::~TrackPage() {
    // The record belongs to the home mode. Once the token has expired the pointer dangles and must
    // not be touched.
    if (record_ != nullptr && !home_.expired()) {
        record_->removeOwner(this);
    }
    if (scroll_ != nullptr) {
        scroll_->clearContent();
    }
    clear();
    if (scroll_ != nullptr) {
        // The scroll view hangs in the popup's centre part as a plain pointer, so it leaves that
        // part before it is deleted.
        scroll_->removeFromParent();
    }
    scroll_.reset();
}

void TrackPage::setActive(bool active) {
    const bool was = active_;
    active_ = active;
    if (scroll_ != nullptr) {
        scroll_->setVisible(active);
        scroll_->setInteractive(active);
        scroll_->content().setVisible(active);
        scroll_->content().setInteractive(active);
    }
    // Catches up on a rebuild asked for while the page was hidden. active_ is already set above;
    // otherwise rebuild would only mark the page dirty again.
    if (!was && active && dirty_) {
        rebuild();
    }
    if (!active || !hintPending_) {
        return;
    }
    hintPending_ = false;
    HomeMode* mode = home();
    // The bit is read again because it may have been set since the page was made.
    if (mode != nullptr && !configBit(tp::kDoneBit)) {
        auto command = std::make_unique<SetProgressFlag28Command>();
        // The mask is joined to the current value, so the other bits of that config value stay as
        // they are.
        command->setInt(0, homeConfigValue(&mode->logic(), tp::kDoneConfigId) | tp::kDoneMask);
        mode->addCommand(std::move(command));
    }
    if (scroll_ != nullptr && !items_.empty()) {
        // Jumps to the middle item without animation, index 2 of 5 or 0 of 1. Once the view is
        // still, update glides from there back to the first item, which shows the player that the
        // strip scrolls.
        scrollToChildX(*scroll_, *items_[items_.size() / 2], 0.0f);
    }
    // Set for an empty strip too: update then skips the glide but still starts the reveal timer.
    scrollPending_ = true;
}

void TrackPage::rebuild() {
    if (!active_) {
        dirty_ = true;
        return;
    }
    dirty_ = false;
    clear();
    fillTrackPage(*this);
    ++rebuilds_;
    // The progress change that altered the items can also alter how many characters are reached.
    popup_.updateBadge();
}

// The closing item exists only if the last fill found nothing pending, so a strip without it is
// left alone here.
void TrackPage::rebuildIfClosed() {
    if (closingItem_ != nullptr) {
        rebuild();
    }
}

// The page owns the items while the scroll view shows them by plain pointer, so each is taken out
// of the view before it is deleted.
void TrackPage::clear() {
    for (const auto& item : items_) {
        if (scroll_ != nullptr) {
            scroll_->removeContent(item.get());
        } else {
            item->removeFromParent();
        }
    }
    items_.clear();
    if (closingItem_ != nullptr) {
        if (scroll_ != nullptr) {
            scroll_->removeContent(closingItem_.get());
        } else {
            closingItem_->removeFromParent();
        }
        closingItem_.reset();
    }
}

void TrackPage::addItem(std::unique_ptr<TrackItem> item, float& x) {
    const QuadRect bounds = item->getBounds();
    // Across, at the running x; up and down, centred in the strip's view (whose content starts at its top
    // edge), so an item authored about its middle is not cut in half.
    const float height = bounds.bottom - bounds.top;
    const float y = scroll_ != nullptr ? (scroll_->getViewHeight() - height) * 0.5f - bounds.top : 0.0f;
    // Subtracting the bounds' left puts the item's visible edge at x, wherever its origin lies.
    // With x 20 and bounds from -50 to 50 it stands at 70, covers 20 to 120, and x becomes 120.
    item->setPosition(x - bounds.left, y);
    x += bounds.right - bounds.left;
    if (scroll_ != nullptr) {
        scroll_->addContent(item.get());
    }
    // The row decides which member keeps the item. The view's pointer stays valid, as the move
    // hands over ownership and not the object.
    if (item->row() != nullptr) {
        items_.push_back(std::move(item));
    } else {
        closingItem_ = std::move(item);
    }
}

void fillTrackPage(TrackPage& page) {
    const HomeLogic* logic = homeLogic();
    // Noted before filling, so that update sees no difference afterwards and does not rebuild
    // every frame.
    page.shownMaxEntry_ = maxEntryNumber();
    float x = page.startX_;
    if (logic != nullptr) {
        for (const GameData* row : collectTrackRows(*logic)) {
            page.addItem(std::make_unique<TrackItem>(row), x);
        }
    }
    // Looks at the whole table rather than the listed rows: a pending character that is not
    // released yet, and so has no item, still keeps the closing item away.
    bool pending = false;
    const DataTable* table = DataTables::getTable(kCharacterTable);
    for (int i = 0; logic != nullptr && table != nullptr && i < table->rowCount() && !pending; ++i) {
        pending = isTrackRowPending(*logic, table->rowAt(i));
    }
    if (!pending) {
        page.addItem(std::make_unique<TrackItem>(nullptr), x);
    }
    // The starting margin is repeated at the end: with a margin of 20 and three items 100 wide, x
    // ends at 320 and the content is 340 wide.
    page.endX_ = x + page.startX_;
    if (page.scroll_ != nullptr) {
        page.scroll_->updateContentSize(page.endX_, page.scroll_->getViewHeight());
    }
}

void TrackPage::update(float dt) {
    if (scroll_ != nullptr) {
        scroll_->update(dt);
        if (scroll_->getOptionFlag()) {
            popup_.hideOverlays();
        }
    }
    // Polled each frame, besides the progress callback, so a changed entry number rebuilds the
    // strip whichever way it came about.
    if (maxEntryNumber() != shownMaxEntry_) {
        rebuild();
    }
    PopupManager* popups = PopupManager::findInstance();
    if (popups != nullptr && popups->findPopupByType(tp::kHoldingPopupKind) != nullptr) {
        // While that popup stands the hint sequence is on hold: neither the glide starts nor the
        // timer runs. Scrolling and rebuilding above go on.
        return;
    }
    if (scrollPending_ && scroll_ != nullptr && scroll_->isDescendantOfStage() && isStill(*scroll_)) {
        scrollPending_ = false;
        if (!items_.empty()) {
            scrollToChildX(*scroll_, *items_.front(), tp::kScrollSeconds);
        }
        revealTimer_ = tp::kRevealSeconds;
    }
    if (revealTimer_ > 0.0f) {
        // With 0.5 seconds left and frames of 0.2 the timer goes to 0.3, 0.1 and then below 0, so
        // the hint appears on the third frame. Setting it back to 0 ends the countdown.
        revealTimer_ -= dt;
        // At 0 exactly the hint shows too: a timer left at 0 would never reveal it.
        if (revealTimer_ <= 0.0f) {
            revealTimer_ = 0.0f;
            if (GameButton* hint = popup_.listHint(1)) {
                hint->setVisible(true);
            }
        }
    }
}

// ---- the popup ----

TrackPopup::TrackPopup(int tab) : Popup(tp::kKind), file_(holdTrackClipFile()) {
    // file_ is set in the initializer list, so the clip file is already held when the clip is
    // loaded from it.
    loadClip(String(tp::kClipFile), String(tp::kExport));
    setUpPopupContent();
    resetListArea();
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    if (MovieClip* clip = getClip()) {
        // Only x is centred; the clip keeps its authored height position.
        clip->setPosition(width * 0.5f, clip->getY());
    }
    if (const ClipFile* file = findClipFile(String(tp::kClipFile), tp::kExport)) {
        // Has to come before the part lookups below and before both pages, whose constructors ask
        // for part 1.
        addScreenAnchoredParts(*this, *file, String(tp::kPartsBase), anchoredParts_);
    }
    for (const auto& part : anchoredParts_) {
        if (part != nullptr) {
            refreshTextFieldsRecursive(part.get(), false, false, false);
        }
    }
    MovieClip* eighth = part(7);
    anchorText_ = eighth != nullptr ? eighth->findMovieClip(tp::kAnchorText) : nullptr;
    auto summary = std::make_unique<TrackSummaryPage>(*this);
    // pages_ owns the pages; the two typed pointers only refer to them and are cleared together
    // with the list.
    summaryPage_ = summary.get();
    pages_.push_back(std::move(summary));
    auto track = std::make_unique<TrackPage>(*this);
    trackPage_ = track.get();
    pages_.push_back(std::move(track));

    MovieClip* clip = getClip();
    MovieClip* inner = content() != nullptr && content()->getClip() != nullptr ? content()->getClip() : clip;
    if (clip == nullptr || inner == nullptr) {
        reportError("track popup: its clip is missing");
        // Leaves before any tab is applied, so neither page becomes active and update runs only
        // the open and close animation.
        return;
    }
    // The content (its widget, which stands in the popup's clip where the content instance stood) on top of
    // the popup's clip, or just above the anchor's place.
    if (ScalableWidget* held = content(); held != nullptr && held->getParent() == clip) {
        DisplayObject* place = anchorText_ != nullptr ? anchorText_->getChildByName(tp::kAnchorPlace) : nullptr;
        if (place != nullptr) {
            anchorText_->addChildAt(held, anchorText_->getChildIndex(place) + 1);
        } else {
            clip->addChild(held);
        }
    }
    // Half the width beyond the layout's: a screen 200 wider moves the list button and its summary
    // hint right by 100, a narrower one moves them left.
    const float shift = (width - tp::kLayoutWidth) * 0.5f;
    listButton_ = adoptGameButton(*inner, tp::kListButton);
    moveRight(listButton_, shift);
    hintLabel_ = adoptGameButton(*inner, tp::kHintLabel);
    setTextChild(hintLabel_, tp::kLabelText, localized(tp::kHintKey));
    listHint0_ = adoptGameButton(*inner, tp::kListHintSummary);
    setTextChild(listHint0_, tp::kLabelText, localized(tp::kListHintSummaryKey));
    moveRight(listHint0_, shift);
    if (listHint0_ != nullptr) {
        listHint0_->setInteractive(false);
    }
    listHint1_ = adoptGameButton(*inner, tp::kListHintCharacters);
    if (listHint1_ != nullptr) {
        listHint1_->setLabel(localized(tp::kListHintCharactersKey));
        listHint1_->setInteractive(false);
        // Stays hidden until the track page's reveal timer runs out.
        listHint1_->setVisible(false);
    }
    tabStrip_ = inner->findMovieClip(tp::kTabStrip);
    if (tabStrip_ != nullptr) {
        tabStrip_->setVisible(true);
        tabStrip_->setInteractive(true);
        GameButton** tabs[2] = {&tab0Button_, &tab1Button_};
        for (int i = 0; i < 2; ++i) {
            GameButton* button = adoptGameButton(*tabStrip_, tp::kTabNames[i]);
            *tabs[i] = button;
            // A tab button missing from the clip leaves its member null, which applyTab and badge
            // check for.
            if (button == nullptr) {
                continue;
            }
            button->setLabel(localized(tp::kTabKeys[i]));
            if (MovieClip* face = button->getOwnerClip()) {
                for (const char* marker : tp::kTabMarkers) {
                    face->setChildVisible(marker, false);
                }
            }
        }
    }
    // Set directly and not through setTab, which on a change would also close the home's overlays.
    tab_ = tab;
    hideHintPointer();
    // Needs the pages and tab buttons from above. Opened on tab 1, this already fills the strip if
    // it is dirty and starts its hint sequence.
    applyTab();
    hide(hintLabel_);
    hide(listHint0_);
    // The pointer leads from the summary to the track tab, so it has no use when the popup opens
    // on the track.
    if (tab_ == 0 && getHintStep() == tp::kPointerStep) {
        showHint();
    }
}

TrackPopup::~TrackPopup() {
    // The content goes back into the popup's clip before the parts that may hold it go.
    if (ScalableWidget* held = content();
        held != nullptr && anchorText_ != nullptr && held->getParent() == anchorText_ && getClip() != nullptr) {
        getClip()->addChild(held);
    }
    if (anchorText_ != nullptr) {
        anchorText_->removeFromParent();
    }
    // The pages go while the anchored parts still stand, because the track page's destructor takes
    // its scroll view out of one of them.
    pages_.clear();
    summaryPage_ = nullptr;
    trackPage_ = nullptr;
    for (auto& part : anchoredParts_) {
        if (part != nullptr) {
            part->removeFromParent();
        }
    }
    anchoredParts_.clear();
    anchorText_ = nullptr;
}

// The badge sits in the face of the track tab's button, so without that button or its clip there
// is none and updateBadge does nothing.
MovieClip* TrackPopup::badge() const {
    MovieClip* face = tab1Button_ != nullptr ? tab1Button_->getOwnerClip() : nullptr;
    return face != nullptr ? face->findMovieClip(tp::kBadge) : nullptr;
}

void TrackPopup::setTab(int tab) {
    const bool changed = tab != tab_;
    tab_ = tab;
    // Runs for the tab already shown too, which is harmless: an active strip rebuilds only if
    // dirty. The overlays are hidden only on a real change.
    applyTab();
    if (changed) {
        hideOverlays();
    }
}

void TrackPopup::applyTab() {
    if (tab0Button_ != nullptr && tab0Button_->getOwnerClip() != nullptr) {
        tab0Button_->getOwnerClip()->gotoAndStopAtLabel(tab_ == 0 ? tp::kSelectedLabel : tp::kNormalLabel);
    }
    if (tab1Button_ != nullptr && tab1Button_->getOwnerClip() != nullptr) {
        tab1Button_->getOwnerClip()->gotoAndStopAtLabel(tab_ == 0 ? tp::kNormalLabel : tp::kSelectedLabel);
    }
    if (summaryPage_ != nullptr) {
        summaryPage_->setActive(tab_ == 0);
    }
    if (trackPage_ != nullptr) {
        trackPage_->setActive(tab_ == 1);
    }
    // Needed besides the call in rebuild, which does not happen when the strip is clean or hidden.
    updateBadge();
}

void TrackPopup::updateBadge() {
    MovieClip* shown = badge();
    if (shown == nullptr) {
        return;
    }
    const HomeLogic* logic = homeLogic();
    const int32_t count = logic != nullptr ? countReachedTrackRows(*logic) : 0;
    shown->setVisible(count > 0);
    // The label is set only for a badge that shows; a hidden one keeps its last frame.
    if (count > 0) {
        shown->gotoAndStopAtLabel(tp::kBadgeOnLabel);
    }
}

void TrackPopup::hideOverlays() {
    closeHomeOverlays(home(), false);
    hide(hintLabel_);
    hide(listHint0_);
    hide(listHint1_);
}

void TrackPopup::showHint() {
    if (hintWanted()) {
        showHintPointer(tab1Button_, true, tp::kPointerKey, true, true);
    }
}

// The summary's side badge counts as shown on both tabs, the track's only on the track tab.
bool TrackPopup::homeShowsSideBadge(int orderIndex) const {
    if (tab_ == 0) {
        return orderIndex == tp::kSummarySideBadge;
    }
    if (tab_ == 1) {
        return orderIndex == tp::kSummarySideBadge || orderIndex == tp::kTrackSideBadge;
    }
    return false;
}

bool TrackPopup::onTouchBegin(const TouchEvent& event) {
    // Comes before the base class handles the touch, so overlays go wherever the popup is touched,
    // whatever the base makes of it.
    hideOverlays();
    return Popup::onTouchBegin(event);
}

void TrackPopup::onButtonPressed(Button& button) {
    hide(hintLabel_);
    if (&button == tab0Button_) {
        setTab(0);
        return;
    }
    if (&button == tab1Button_) {
        setTab(1);
        // The pointer has done its job once the tab it points at is pressed.
        hideHintPointer();
        return;
    }
    if (&button == listButton_) {
        // The open tab decides both which hint goes away and which type of list the popup shows.
        const bool track = tab_ == 1;
        hide(track ? listHint1_ : listHint0_);
        if (PopupManager* popups = PopupManager::findInstance()) {
            popups->showPopup(makeListPopup(track ? tp::kCharacterListType : tp::kSummaryListType, String()));
        }
        return;
    }
    Popup::onButtonPressed(button);
}

void TrackPopup::update(float dt) {
    updateOpenCloseAnimation(dt);
    for (const auto& page : pages_) {
        // A hidden page gets no time, so the strip's glide and reveal timer stand still while the
        // summary shows.
        if (page->isActive()) {
            page->update(dt);
        }
    }
}

bool openTrackPopup(int tab) {
    PopupManager* popups = PopupManager::findInstance();
    // Without a popup manager no popup is built at all, as the left side is tested first.
    return popups != nullptr && popups->showPopup(std::make_unique<TrackPopup>(tab));
}

// ---- the shortcut popup ----

TrackShortcutPopup::TrackShortcutPopup(int variant)
    : Popup(track_shortcut::kKind), file_(holdTrackClipFile()), variant_(variant) {
    loadClip(String(track_shortcut::kClipFile), String(track_shortcut::kExport));
    setUpPopupContent();
    MovieClip* inner = content() != nullptr ? content()->getClip() : getClip();
    if (inner != nullptr) {
        shortcutButton_ = adoptGameButton(*inner, track_shortcut::kShortcutButton);
    }
    if (shortcutButton_ != nullptr) {
        // Carries the same text as the second tab, the one it opens.
        shortcutButton_->setLabel(localized(tp::kTabKeys[1]));
    }
}

TrackShortcutPopup::~TrackShortcutPopup() = default;

void TrackShortcutPopup::onButtonPressed(Button& button) {
    if (&button == shortcutButton_) {
        // The track popup is made before this one closes, so it takes its own hold on the clip
        // file while this popup's hold still stands. This popup closes even if the other could not
        // be shown.
        openTrackPopup(1);
        close();
        return;
    }
    Popup::onButtonPressed(button);
}

void registerTrackPopupKinds() {
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    // Both makers ignore the number they are given: made by kind, the track popup opens on the
    // summary tab and the shortcut popup gets variant 1.
    registry.registerKind<TrackPopup>(tp::kKind, String("track"),
                                      [](int) -> std::unique_ptr<Popup> { return std::make_unique<TrackPopup>(0); });
    registry.registerKind<TrackShortcutPopup>(track_shortcut::kKind, String("track_shortcut"), [](int) -> std::unique_ptr<Popup> {
        return std::make_unique<TrackShortcutPopup>(1);
    });
}

} // namespace ql
