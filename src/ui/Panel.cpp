/*
 * Assembles panels out of clip file exports and moves them through opening, open, closing and
 * closed states. Construction or loadClip attaches the clip and then calls setUpLook, which gives
 * a full-screen panel its backdrop and header bar and tries to give another panel a scroll area in
 * place of a text field. An owner calls runUpdate once a frame and deletes the panel when that
 * returns true, which is after a finished close or a requestDestroy. The built-in clip files and
 * the sound hook are shared by the whole process. The display tree holds plain pointers while the
 * panel owns its parts, so parts are detached before they are freed.
 */
#include "ui/Panel.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <numbers>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/ResourceRegistry.h"
#include "data/StartupPreloads.h"
#include "data/rows/Table04Data.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// The hook lives inside the function, so it is constructed on first use and can be set from
// another file's static initialisation. The reference lets setSoundHook replace what close later
// calls.
std::function<void(const GameData*)>& soundHook() {
    static std::function<void(const GameData*)> hook;
    return hook;
}

std::map<std::string, std::shared_ptr<ClipFile>>& builtInClipFiles() {
    static std::map<std::string, std::shared_ptr<ClipFile>> files;
    return files;
}

} // namespace

void registerBuiltInClipFile(const String& name, std::shared_ptr<ClipFile> file) {
    if (file == nullptr) {
        builtInClipFiles().erase(std::string(name.view()));
    } else {
        builtInClipFiles()[std::string(name.view())] = std::move(file);
    }
}

bool hasBuiltInClipFile(const String& name) { return builtInClipFiles().count(std::string(name.view())) > 0; }

std::unique_ptr<MovieClip> instantiatePanelPart(const String& file, const String& exportName) {
    // A built-in file hides a loaded one of the same name completely: when it lacks the export,
    // the result is null and the loaded file is not tried.
    const auto& files = builtInClipFiles();
    if (const auto it = files.find(std::string(file.view())); it != files.end()) {
        std::unique_ptr<MovieClip> clip = it->second->instantiateExport(exportName);
        if (clip == nullptr) {
            reportError(String::format("the clip file %s has no export %s", file.c_str(), exportName.c_str()));
        }
        return clip;
    }
    return createExportedClip(file, exportName);
}

std::unique_ptr<MovieClip> acquirePanelPart(const String& file, const String& exportName) {
    const auto& files = builtInClipFiles();
    if (const auto it = files.find(std::string(file.view())); it != files.end()) {
        // acquireExport reports through this flag whether it made a new clip. The caller gets a
        // usable clip either way, so the flag is dropped.
        bool created = false;
        std::unique_ptr<MovieClip> clip = it->second->acquireExport(exportName.c_str(), created);
        if (clip == nullptr) {
            reportError(String::format("the clip file %s has no export %s", file.c_str(), exportName.c_str()));
        }
        return clip;
    }
    bool created = false;
    return acquireClipExport(file, exportName.c_str(), created);
}

void releasePanelPart(std::unique_ptr<MovieClip> clip) {
    if (clip == nullptr) {
        return;
    }
    clip->removeFromParent();
    for (const auto& [name, file] : builtInClipFiles()) {
        // The file is matched by address, not by name. A clip whose built-in file has since been
        // replaced under the same name is therefore not handed to the new file.
        if (file.get() == &clip->getClipFile()) {
            // The name is copied out first, because the clip pointer is moved away in the call
            // that needs the name.
            const String exportName = clip->getExportName();
            file->releaseExport(exportName.c_str(), std::move(clip));
            return;
        }
    }
    // When neither branch takes the clip, the parameter still owns it and deletes it on return.
    if (isClipFileRegistered(clip->getClipReference().fileName)) {
        releaseClipToFile(std::move(clip));
    }
}

// onClipLoaded is not run on this path. A virtual call from a constructor would not reach a
// derived class, so a derived class does that work in its own constructor.
Panel::Panel(const String& clipFile, const String& exportName, const PanelLook& look) : look_(look) {
    setExportName(exportName);
    if (!exportName.isEmpty()) { // no export: a panel without a clip, as the default construction makes
        ScalableWidget::setClip(instantiatePanelPart(clipFile, exportName));
    }
    setUpLook();
}

bool Panel::loadClip(const String& clipFile, const String& exportName, const PanelLook& look) {
    // A panel takes a clip once. The test comes before anything is changed, so a refused call
    // leaves the look and the export name as they were.
    if (getClip() != nullptr) {
        reportError(String::format("the panel %s has a clip already", getExportName().c_str()));
        return false;
    }
    look_ = look;
    setExportName(exportName);
    ScalableWidget::setClip(instantiatePanelPart(clipFile, exportName));
    // Runs after setClip because the backdrop, the header and the scroll area are set up only when
    // getClip finds a clip.
    setUpLook();
    onClipLoaded();
    return getClip() != nullptr;
}

void Panel::setUpLook() {
    if (look_.headerExport.isEmpty()) {
        look_.headerExport = kDefaultHeader;
        defaultHeader_ = true;
    }
    // Has to be read before the default is filled in, since afterwards the name is no longer empty
    // and a default file would look like one the caller named.
    const bool namedFile = !look_.backdropFile.isEmpty();
    if (!namedFile) {
        look_.backdropFile = kDefaultBackdropFile;
    }
    if (look_.backdropExport.isEmpty()) {
        // altBackdrop only picks between the two default exports; a look that names its own export
        // ignores it.
        look_.backdropExport = look_.altBackdrop ? kDefaultAltBackdrop : kDefaultBackdrop;
    }
    if (look_.fullScreen && getClip() != nullptr) {
        // A named file that is neither built in nor held yet is loaded now.
        const std::string path(look_.backdropFile.view());
        // The load stands last in the condition, so it runs only for a named file that neither
        // registry has. The flag is set only when the load succeeds.
        if (namedFile && builtInClipFiles().count(path) == 0 && !ResourceRegistry::instance().hasFile(path) &&
            loadResourceFileNow(path)) {
            backdropFileLoaded_ = true;
        }
        buildBackdrop();
        createFrameOverlay();
    }
    buildScrollArea();
}

// May be called repeatedly: an area that exists is returned as it is, and until the placeholder
// has a usable box the call returns null with the display tree untouched, so a later call can
// still succeed.
ScrollView* Panel::buildScrollArea() {
    MovieClip* clip = getClip();
    if (scrollArea_ != nullptr || look_.fullScreen || clip == nullptr) {
        return scrollArea_.get();
    }
    // The content child's placeholder first, then the clip's own.
    TextField* placeholder = nullptr;
    if (MovieClip* holder = clip->findMovieClip(kScrollHolder)) {
        placeholder = holder->findTextField(kScrollPlaceholder);
    }
    if (placeholder == nullptr) {
        placeholder = clip->findTextField(kScrollPlaceholder);
    }
    if (placeholder == nullptr || placeholder->getParent() == nullptr || !placeholder->getParent()->isMovieClip()) {
        return nullptr;
    }
    // The field's box (not what its text draws) in its parent's space.
    const QuadRect field = placeholder->getBox();
    const Matrix2x3& at = placeholder->getMatrix();
    QuadRect box{0, 0, 0, 0};
    // All four corners are transformed, because the field's matrix may turn or mirror it. With a
    // matrix taking (x, y) to (-y, x), a field of 0 to 100 by 0 to 40 gives a box from -40 to 0
    // across and 0 to 100 down. Corner 0 starts the box and the others widen it.
    for (int corner = 0; corner < 4; ++corner) {
        float x = 0, y = 0;
        at.apply(corner % 2 == 0 ? field.left : field.right, corner < 2 ? field.top : field.bottom, x, y);
        box.left = corner == 0 ? x : std::min(box.left, x);
        box.right = corner == 0 ? x : std::max(box.right, x);
        box.top = corner == 0 ? y : std::min(box.top, y);
        box.bottom = corner == 0 ? y : std::max(box.bottom, y);
    }
    // The comparisons are negated so that a NaN size is rejected too, as NaN > 0 is false. An
    // infinite size would pass them, hence the separate finite tests.
    if (!(box.right - box.left > 0.0f) || !(box.bottom - box.top > 0.0f) || !std::isfinite(box.right - box.left) ||
        !std::isfinite(box.bottom - box.top)) {
        return nullptr; // not sized yet
    }
    auto* owner = static_cast<MovieClip*>(placeholder->getParent());
    // Taken while the placeholder is still a child, so that the area goes in at the same depth
    // among its siblings.
    const int index = owner->getChildIndex(placeholder);
    auto view = std::make_unique<ScrollView>(box.right - box.left, box.bottom - box.top);
    view->setPosition(box.left, box.top);
    view->setScrollerByteOption(0);   // no zoom
    view->setScrollX(false);          // the area is a fixed window on its content
    view->setScrollY(false);
    view->addMarginToHeightAgain = true;
    view->setScrollerIntOption(12);
    // From here on neither the placeholder nor the matrix reference into it may be used.
    // Everything needed later has been copied into the box and the index.
    if (owner->removeChildInstance(placeholder) == nullptr) { // the placeholder is deleted here
        return nullptr;
    }
    scrollArea_ = std::move(view);
    owner->addChildAt(scrollArea_.get(), index);
    const float viewWidth = box.right - box.left;
    const float viewHeight = box.bottom - box.top;
    scrollContent_ = instantiatePanelPart(look_.backdropFile, look_.backdropExport);
    if (scrollContent_ != nullptr) {
        // The content's origin, not its top-left corner, goes to the middle of the view.
        scrollContent_->setPosition(viewWidth * 0.5f, viewHeight * 0.5f);
        scrollArea_->addContent(scrollContent_.get());
    }
    // The view's rectangle becomes the content's measured one.
    scrollAreaView_ = QuadRect{0, 0, viewWidth, viewHeight};
    // scrollAreaView_ keeps the placeholder's own window, because the clip rectangle is replaced
    // by the measured one just below. letScrollAreaScroll needs the original to put it back.
    scrollArea_->setClipRect(scrollAreaView_);
    scrollArea_->setContentRect(nullptr);
    const QuadRect measured = scrollArea_->getContentRect();
    scrollArea_->setClipRect(measured);
    if (scrollContent_ != nullptr) {
        if (DisplayObject* mark = scrollContent_->getChildByName(kScrollContentMark)) {
            mark->setVisible(false); // the authoring mark of the content's place
        }
    }
    return scrollArea_.get();
}

// Works out a position and a size for each axis separately. A 300 by 200 view with content of 200
// by 500 puts the content's left edge at 50 and its top at 0, and the scrollable size becomes 300
// by 500.
void Panel::letScrollAreaScroll() {
    if (scrollArea_ == nullptr) {
        return;
    }
    const float viewWidth = scrollAreaView_.right - scrollAreaView_.left;
    const float viewHeight = scrollAreaView_.bottom - scrollAreaView_.top;
    scrollArea_->setScrollX(true);
    scrollArea_->setScrollY(true);
    scrollArea_->setClipRect(scrollAreaView_);
    float contentWidth = viewWidth;
    float contentHeight = viewHeight;
    if (scrollContent_ != nullptr) {
        // Moved to the origin before measuring, so the bounds hold only the offset of the drawn
        // area from the content's own origin and no earlier position.
        scrollContent_->setPosition(0.0f, 0.0f);
        const QuadRect shown = scrollContent_->getBounds();
        const float width = shown.right - shown.left;
        const float height = shown.bottom - shown.top;
        const float x = width <= viewWidth ? (viewWidth - width) * 0.5f : 0.0f;
        const float y = height <= viewHeight ? (viewHeight - height) * 0.5f : 0.0f;
        // Subtracting the bounds' corner places what is drawn instead of the origin. For a drawn
        // area starting at -100 that should appear at x 50, the content is positioned at 150.
        scrollContent_->setPosition(x - shown.left, y - shown.top);
        contentWidth = std::max(viewWidth, width);
        contentHeight = std::max(viewHeight, height);
    }
    scrollArea_->updateContentSize(contentWidth, contentHeight);
}

void Panel::registerWidget(const String& name, ClipWidget* widget) {
    for (auto it = widgets_.begin(); it != widgets_.end(); ++it) {
        if (it->first == name) {
            if (widget == nullptr) {
                // Erasing ends the iterator's use, which is why the function returns straight
                // after this branch. Names are unique in the list, so there is no second match to
                // look for.
                widgets_.erase(it);
            } else {
                it->second = widget;
            }
            return;
        }
    }
    // Removing a name that was never registered does nothing.
    if (widget != nullptr) {
        widgets_.emplace_back(name, widget);
    }
}

ClipWidget* Panel::findRegisteredWidget(const String& name) const {
    for (const auto& [key, widget] : widgets_) {
        if (key == name) {
            return widget;
        }
    }
    return nullptr;
}

namespace {

TextField* infoField(MovieClip& clip, const char* child, const char* field) {
    MovieClip* holder = clip.findMovieClip(child);
    return holder != nullptr ? holder->findTextField(field) : nullptr;
}

} // namespace

ClipWidget* setupInfoPanel(const Panel& container, const String& name, const String& captionKey) {
    ClipWidget* widget = container.findRegisteredWidget(name);
    if (widget == nullptr) {
        return nullptr;
    }
    // An empty text takes setInfoPanelText through its clearing path, so a caption from this setup
    // never stands beside the previous info text.
    setInfoPanelText(*widget, String());
    if (MovieClip* clip = widget->getClip()) {
        if (TextField* caption = infoField(*clip, info_panel::kInfoCaption, info_panel::kInfoCaptionText)) {
            caption->setLocalizedText(captionKey);
        }
        for (const char* part : info_panel::kHiddenParts) {
            clip->setChildVisible(part, false);
        }
    }
    return widget;
}

void setInfoPanelText(ClipWidget& widget, const String& text) {
    MovieClip* clip = widget.getClip();
    MovieClip* box = clip != nullptr ? clip->findMovieClip(info_panel::kInfoBox) : nullptr;
    if (box == nullptr) {
        return;
    }
    const char* label = text.isEmpty() ? info_panel::kInfoEmptyLabel : info_panel::kInfoFilledLabel;
    // The jump is made only when the box has the label; otherwise it stays on its current frame.
    // Index 0 is a valid frame, so only a negative result counts as missing.
    if (box->getFrameIndexByLabel(label) >= 0) {
        box->gotoAndStopAtLabel(label);
    }
    // Looked up after the jump, so that it is the field of the frame now shown.
    if (TextField* field = box->findTextField(info_panel::kInfoText)) {
        if (text.isEmpty()) {
            // The empty text is set directly, without a lookup as a localisation key, and the
            // field's font size is restored with it.
            field->setText(text);
            field->restoreFontSize();
        } else {
            field->setLocalizedText(text);
        }
    }
}

MovieClip* Panel::createFrameOverlay() {
    if (header_ != nullptr) {
        debugLog("the panel's header bar exists already");
        return header_.get();
    }
    header_ = instantiatePanelPart(look_.frameOverlayFile.isEmpty() ? String(kFrameOverlayFile) : look_.frameOverlayFile,
                                   look_.headerExport);
    if (header_ == nullptr) {
        return nullptr;
    }
    if (look_.hideOverlayParts) {
        for (const char* name : kOverlayOptionalParts) {
            header_->setChildVisible(name, false);
        }
    }
    // In the panel at the top of the usable screen's middle (the panel's clip is lowered to the middle
    // by the popups).
    float width = 0, height = 0;
    PopupManager::usableScreen(width, height);
    // Rounded down so the bar sits on a whole unit: a usable width of 1025 gives 512, not 512.5.
    header_->setPosition(std::floor(width * 0.5f), 0.0f);
    addChild(header_.get());
    for (const char* name : kOverlayTextFields) {
        if (TextField* field = header_->findTextField(name)) {
            field->setAlignShrink();
        }
    }
    header_->setInteractive(false); // until shown
    header_->setRenderFlag16(true);
    const QuadRect box = header_->getBounds(); // measured as if shown
    header_->setVisible(false);
    // Hidden only after the box was taken, so the guide was still visible during the measurement.
    header_->setChildVisible(kOverlayGuide, false);
    // The cast drops the fraction: a bottom of 87.9 is kept as 87.
    headerBottom_ = static_cast<int>(box.bottom);
    return header_.get();
}

void Panel::buildBackdrop() {
    backdrop_ = instantiatePanelPart(look_.backdropFile, look_.backdropExport);
    if (backdrop_ == nullptr) {
        return;
    }
    float width = 0, height = 0;
    PopupManager::usableScreen(width, height);
    // At the middle of the usable screen: the popups lower their clip to it, so the backdrop keeps the
    // clip's origin.
    backdrop_->setPosition(0.0f, 0.0f);
    backdrop_->setRenderFlag16(true);
    // Relies on the clip being there, which setUpLook checks before it calls. Child 0 puts the
    // backdrop behind the clip's other children.
    getClip()->addChildAt(backdrop_.get(), 0);
    // Scaled up (never down) until it covers the screen with the safe-area insets and a margin.
    float insetX = 0, insetY = 0;
    if (const Stage* stage = mainStage(); stage != nullptr && stage->scale() > 0.0f) {
        const float fullW = (stage->viewport().right - stage->viewport().left) / stage->scale();
        const float fullH = (stage->viewport().bottom - stage->viewport().top) / stage->scale();
        const float left = stage->insetLeft() / stage->scale(), top = stage->insetTop() / stage->scale();
        // The backdrop is centred on the usable area, so the wider side margin has to be covered
        // on both sides. With a 2400 pixel viewport at scale 2, a usable width of 1100 and a left
        // inset of 60 pixels, the full width is 1200, the left margin 30 and the right one 70, so
        // insetX is 70.
        insetX = std::max(left, fullW - width - left);
        insetY = std::max(top, fullH - height - top);
    }
    // Where the inner fill exists, it alone is scaled and the rest of the backdrop keeps its size.
    DisplayObject* fill = backdrop_->getChildByName(kBackdropInner);
    DisplayObject& scaled = fill != nullptr ? *fill : *backdrop_;
    const QuadRect box = scaled.getBounds();
    const float boxW = box.right - box.left, boxH = box.bottom - box.top;
    if (boxW > 0.0f && boxH > 0.0f) {
        // The measured box already includes the current scale, so the ratio is multiplied by it. A
        // box 500 wide at scale 2 that has to cover 1244 needs 1244 / 500 * 2 = 4.976.
        const float sx = (2.0f * insetX + width + 4.0f) / boxW * scaled.getScaleX();
        const float sy = (2.0f * insetY + height + 4.0f) / boxH * scaled.getScaleY();
        if (sx > 1.0f || sy > 1.0f) {
            // One scale for both axes keeps the proportions, and the larger one makes sure both
            // are covered: factors of 1.24 and 0.9 give 1.24.
            scaled.setScale(std::max(sx, sy));
        }
    }
}

Panel::~Panel() {
    if (updating_) {
        reportError("a panel was deleted while it ran its own update", true);
    }
    // The members are destroyed before the base class's destructor runs, so each part leaves the
    // tree here while the pointer the tree holds is still valid.
    if (header_ != nullptr) {
        header_->removeFromParent();
    }
    if (backdrop_ != nullptr) {
        backdrop_->removeFromParent();
    }
    if (backing_ != nullptr) {
        backing_->removeFromParent();
    }
    scrollContent_.reset(); // leaves the scroll area's content first
    scrollArea_.reset();
    resetMembers();
}

void Panel::resetMembers() {
    state_ = kCreated;
    timer_ = 0.0f;
    scale_ = 1.0f;
    look_ = PanelLook();
    defaultHeader_ = false;
    backdropFileLoaded_ = false;
    updating_ = false;
    destroyRequested_ = false;
}

// One hook serves every panel. Setting an empty one silences the close sounds, since close tests
// the hook before calling it.
void Panel::setSoundHook(std::function<void(const GameData*)> hook) {
    soundHook() = std::move(hook);
}

void Panel::setBacking(std::unique_ptr<DisplayObject> backing) {
    if (backing_ != nullptr) {
        // The old backing leaves the tree before the assignment below deletes it. Passing null
        // stops there, leaving the panel without a backing.
        backing_->removeFromParent();
    }
    backing_ = std::move(backing);
    if (backing_ != nullptr) {
        addChildAt(backing_.get(), 0);
    }
}

void Panel::setAnimationState(int state) {
    if (state == state_) {
        return;
    }
    // Set before the closed hooks run, so that the popup manager already sees this panel as closed
    // when onPanelClosed reaches it.
    state_ = state;
    timer_ = 0.0f;
    if (state == kOpen) {
        scale_ = 1.0f;
        setScale(1.0f);
    } else if (state == kClosed) {
        runClosedHooks();
    }
}

void Panel::runClosedHooks() {
    if (liftsHomeBar() && !keepsHomeBarInPlace()) {
        PopupManager::moveHomeBar(false);
    }
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->onPanelClosed(this);
    }
}

void Panel::update(float dt) { updateOpenCloseAnimation(dt); }

// Advances the timer, which counts the time since the last state change and goes on running while
// the panel is open. The closing phase only waits and leaves the scale alone; the opening phase
// computes the scale afresh from the timer each frame.
void Panel::updateOpenCloseAnimation(float dt) {
    if (state_ == kCreated) {
        if (!animatesOpen()) {
            if (state_ != kOpen) {
                state_ = kOpen;
                scale_ = 1.0f;
                setScale(1.0f);
            }
            timer_ = dt;
            return;
        }
        // The first update only starts the pop: its frame time is not counted, so the first frame
        // is drawn at t = 0 with scale 1.
        state_ = kOpening;
        timer_ = 0.0f;
    } else {
        timer_ = timer_ < 0.0f ? dt : timer_ + dt;
        if (state_ == kClosing) {
            if (timer_ >= kCloseSeconds) {
                // Goes through setAnimationState so that the closed hooks run; writing state_
                // directly would skip them.
                setAnimationState(kClosed);
            }
            return;
        }
        if (state_ != kOpening) {
            return;
        }
    }
    if (timer_ >= kOpenSeconds) {
        setAnimationState(kOpen);
        scale_ = 1.0f;
        setScale(1.0f);
        return;
    }
    const float t = timer_ / kOpenSeconds;
    // One sine wave that fades out, so the panel swells and then dips slightly: at t = 0.25 the
    // scale is 1.01875, at 0.5 it is 1, at 0.75 it is 0.99375, and it ends at 1 without a jump.
    scale_ = 1.0f + 0.025f * (1.0f - t) * std::sin(2.0f * std::numbers::pi_v<float> * t);
    setScale(scale_);
}

void Panel::close() {
    // Touches go off first, so the buttons cannot be pressed while a closing animation is still
    // running.
    setInteractive(false);
    if (closeSound_ != nullptr && soundHook()) {
        soundHook()(closeSound_);
    }
    if (!animatesClose()) {
        if (state_ == kClosed) {
            // Closed again: from a new start, and the popups below are sorted out once more.
            timer_ = 0.0f;
            runClosedHooks();
        } else {
            // Works from any other state, also for a panel closed before its first update. The
            // closed hooks run inside this call.
            setAnimationState(kClosed);
        }
    } else if (state_ != kClosing) {
        // A closed panel closed again plays its closing once more.
        state_ = kClosing;
        timer_ = 0.0f;
    }
}

void Panel::onHomeButton(Button&) {
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->closeAll();
    }
}

const char* Panel::findFirstName(const MovieClip* clip, const char* const* names, int count) {
    // A null clip ends the loop before it starts and gives null. Names earlier in the list win
    // when the clip has several.
    for (int i = 0; clip != nullptr && i < count; ++i) {
        if (clip->getChildByName(names[i]) != nullptr) {
            return names[i];
        }
    }
    return nullptr;
}

String Panel::popupButtonSound() {
    const Table04Data* row = getPopupButtonSoundRow();
    return row != nullptr ? row->getName() : String(kPopupButtonSoundRow);
}

String Panel::buttonSound() {
    const Table04Data* row = getButtonSoundRow();
    return row != nullptr ? row->getName() : String(kButtonSoundRow);
}

bool Panel::setupCloseButtonFromClip() {
    MovieClip* clip = getClip();
    if (homeButton_ != nullptr || clip == nullptr || clip->getChildByName(kHeaderHomeName) == nullptr) {
        return false;
    }
    GameButton* button = createGameButton(kHeaderHomeName, 1);
    if (button == nullptr) {
        return false;
    }
    button->setSound(popupButtonSound());
    homeButton_ = button;
    return true;
}

void Panel::setContentY(float y) {
    if (header_ != nullptr) {
        header_->setPosition(header_->getX(), y);
    }
    if (backdrop_ != nullptr) {
        float width = 0, height = 0;
        PopupManager::usableScreen(width, height);
        backdrop_->setPosition(backdrop_->getX(), height * 0.5f + y);
    }
}

void Panel::showHeader() {
    MovieClip* clip = getClip();
    // The stored names are arrays of 16 characters, which do not convert to the pointer list
    // findFirstName takes, so pointers to them are collected here.
    const char* const closeNames[2] = {kCloseNames[0], kCloseNames[1]};
    const char* const backNames[2] = {kBackNames[0], kBackNames[1]};
    if (header_ == nullptr) {
        // The panel's own close and back instances.
        if (closeButton_ == nullptr) {
            if (const char* name = findFirstName(clip, closeNames, 2)) {
                if (GameButton* button = createGameButton(name, 1)) {
                    button->setSound(popupButtonSound());
                    closeButton_ = button;
                }
            }
        }
        if (backButton_ == nullptr) {
            if (const char* name = findFirstName(clip, backNames, 2)) {
                if (GameButton* button = createGameButton(name, 1)) {
                    button->setSound(buttonSound());
                    backButton_ = button;
                }
            }
        }
        return;
    }
    float width = 0, height = 0;
    PopupManager::usableScreen(width, height);
    // Wide screens only: on a narrower one the buttons stay where the header has them.
    const bool wide = width > kDesignWidth;
    // Once homeButton_ is set this block is skipped, so a repeated call neither adopts the button
    // again nor shifts it further out.
    if (homeButton_ == nullptr && header_->getChildByName(kHeaderHomeName) != nullptr) {
        if (GameButton* button = adoptGameButton(*header_, kHeaderHomeName)) {
            button->setSound(popupButtonSound());
            button->setListener(this);
            if (wide) {
                shiftRightForWideScreen(button);
            }
            homeButton_ = button;
        }
    }
    if (backButton_ == nullptr && header_->getChildByName(kHeaderBackName) != nullptr) {
        if (GameButton* button = adoptGameButton(*header_, kHeaderBackName)) {
            button->setSound(buttonSound());
            button->setListener(this);
            if (wide) {
                shiftLeftForWideScreen(button);
            }
            backButton_ = button;
        }
    }
    if (wide) {
        shiftLeftForWideScreen(header_->getChildByName(kHeaderLeftPart));
    }
    if (DisplayObject* bar = header_->getChildByName(kHeaderBar)) {
        // The usable width plus twice the larger side inset: the bar is centred on the usable area, so with
        // uneven insets it still reaches both screen edges. The insets are pixels and the width stage units,
        // so the inset is taken over into units first (else the bar falls short below scale 1).
        float fullWidth = width;
        if (const Stage* stage = mainStage(); stage != nullptr && stage->scale() > 0.0f) {
            // With a width of 1200, insets of 60 and 20 pixels and scale 2, the bar becomes 1200 +
            // 2 * 60 / 2 = 1260 units wide.
            fullWidth = width + 2.0f * std::max(stage->insetLeft(), stage->insetRight()) / stage->scale();
        }
        bar->stretchToWidth(fullWidth);
        const QuadRect box = bar->getBounds();
        // Moves the bar by the distance of its centre from the header's origin, which stands at
        // the middle of the usable screen. A bar at x 10 whose box runs from -590 to 610 has its
        // centre at 10 and goes to x 0.
        bar->setPosition(bar->getX() - (box.left + box.right) * 0.5f, bar->getY());
    }
    header_->setInteractive(true); // its back and home buttons take touches once shown
    header_->setVisible(true);
    // The clip's own close and back instances give way to the header's buttons. A name is non-null
    // only when the clip has that child, so the lookup below finds it.
    for (const char* name : {findFirstName(clip, closeNames, 2), findFirstName(clip, backNames, 2)}) {
        if (name != nullptr) {
            clip->getChildByName(name)->setVisible(false);
        }
    }
}

namespace {
// Half of what the usable screen has beyond the design width (negative on a narrower screen).
float wideScreenShift() {
    float width = 0, height = 0;
    PopupManager::usableScreen(width, height);
    return (width - Panel::kDesignWidth) * 0.5f;
}
} // namespace

// On a usable width of 1280 the object moves 128 units left; on 960 the shift is -32, so it moves
// 32 right. The shift is added to the current x, so calling this twice moves the object twice.
void shiftLeftForWideScreen(DisplayObject* object) {
    if (object != nullptr) {
        object->setPosition(object->getX() - wideScreenShift(), object->getY());
    }
}

void shiftRightForWideScreen(DisplayObject* object) {
    if (object != nullptr) {
        object->setPosition(object->getX() + wideScreenShift(), object->getY());
    }
}

bool Panel::runUpdate(float dt) {
    // The mark lets the destructor report a panel deleted inside its own update. It is cleared on
    // the panel itself after update returns, so the panel must still exist then.
    updating_ = true;
    update(dt);
    updating_ = false;
    return isFinished();
}

bool Panel::setTitleText(const String& text) {
    // The first title name in the header when the panel has one, then in its own clip; then the second
    // name, in the same order.
    MovieClip* const places[2] = {header_.get(), getClip()};
    TextField* field = nullptr;
    // The name is the outer loop, so a first-choice name in the clip is preferred to a
    // second-choice name in the header. The null test keeps the first field found.
    for (const char* name : {kTitleField, kSecondTitleField}) {
        for (MovieClip* in : places) {
            if (field == nullptr && in != nullptr) {
                field = in->findTextField(name);
            }
        }
    }
    if (field == nullptr) {
        return false;
    }
    field->setText(text);
    return true;
}

bool Panel::setTitle(const String& key) {
    const String* text = localize(key); // may point at `key`
    // Copied because the result may refer to the argument itself. A key without a text is shown as
    // the key.
    return setTitleText(text != nullptr ? String(*text) : key);
}

GameButton* Panel::adoptGameButton(MovieClip& clip, const char* childName) {
    // A missing child is reported with an empty text (the hook called). The button takes the child's place
    // with its matrix and colour; the child keeps its colour transform and gives the button no name.
    DisplayObject* child = clip.getChildByName(childName);
    if (child == nullptr || child->getParent() == nullptr || !child->getParent()->isMovieClip()) {
        reportError(String());
        return nullptr;
    }
    // The button goes into the child's real parent, which need not be the clip that was passed in.
    // The cast relies on the isMovieClip test above.
    GameButton* raw = replaceChildWithGameButton(*static_cast<MovieClip*>(child->getParent()), child, nullptr, false);
    if (raw == nullptr) {
        reportError(String());
        return nullptr;
    }
    // The panel hears its presses, as of the buttons it makes on its own clip.
    raw->setListener(this);
    // Only a plain pointer is kept, so a button deleted before the panel has to be dropped through
    // forgetAdoptedButton.
    adopted_.push_back(raw);
    return raw;
}

void Panel::forgetAdoptedButton(const Button* button) {
    adopted_.erase(std::remove(adopted_.begin(), adopted_.end(), button), adopted_.end());
}

bool Panel::onTouchBegin(const TouchEvent& event) {
    // The base class still handles the event, but its result is ignored so that the touch always
    // counts as taken.
    Sprite::onTouchBegin(event);
    return true;
}

bool Panel::onTouchEnd(const TouchEvent& event) {
    Sprite::onTouchEnd(event);
    return true;
}

Panel* PanelList::add(std::unique_ptr<Panel> panel) {
    if (panel == nullptr) {
        return nullptr;
    }
    panels_.push_back(std::move(panel));
    // The pointer stays valid when the list grows, because only the owning pointers move and not
    // the panels. It ends when update removes the finished panel.
    return panels_.back().get();
}

void PanelList::update(float dt) {
    // Panels added during the pass are updated from the next frame.
    const size_t count = panels_.size();
    // The current size is read again at each step, so the loop stays within the list even if an
    // update shortens it.
    for (size_t i = 0; i < count && i < panels_.size(); ++i) {
        panels_[i]->runUpdate(dt);
    }
    // Removal waits for a second pass, so no panel is deleted while the updates run. Going
    // backwards means an erase shifts only entries already visited, and the whole list is covered,
    // including panels added during the first pass.
    for (size_t i = panels_.size(); i-- > 0;) {
        if (panels_[i]->isFinished()) {
            // Taken out of the list before it leaves the tree, so the list is already consistent
            // when the panel's destructor runs at the end of this block.
            std::unique_ptr<Panel> done = std::move(panels_[i]);
            panels_.erase(panels_.begin() + static_cast<std::ptrdiff_t>(i));
            done->removeFromParent();
        }
    }
}

} // namespace ql
