/*
 * Shows a clip as a widget and swaps named children of that clip for buttons, scroll views or
 * nested widgets. A swap looks the child up by name, replaces it in the instance slot of its clip,
 * gives the old child a new matrix and hands it to the object that took its place. The clip then
 * owns the new object, so buttons_ holds plain pointers that must be dropped whenever the clip
 * goes. ScalableWidget picks the class of a new button through members set around the creating
 * call, and renders texts with larger fonts when its content scale grows.
 */
#include "ui/ClipWidget.h"

#include "core/Log.h"
#include "render/device/ObjectQueries.h"
#include "text/Font.h"
#include "text/FontManager.h"
#include "ui/ClipFile.h"
#include "ui/CheckButton.h"
#include "ui/ClipInit.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ql {

namespace {
// The walk mark every GameButton carries (set by its constructor).
constexpr int kClipWidgetGameButtonMark = -2;

// Game buttons (mark -2) and callback buttons (mark -3) keep their label's scale.
bool isGameButtonMark(int mark) {
    // Callers cast to GameButton on the strength of this test, so a mark may be added here only
    // for a class derived from GameButton.
    return mark == kClipWidgetGameButtonMark || mark == CallbackButton::kWalkMark;
}
} // namespace

// ---- ClipWidget

ClipWidget::ClipWidget() {
    interactive_ = true;
}

ClipWidget::ClipWidget(const String& clipFile, const String& exportName) : ClipWidget() {
    exportName_ = exportName;
    // The base operation: a derived widget is not built yet.
    ClipWidget::setClip(createExportedClip(clipFile, exportName));
}

ClipWidget::~ClipWidget() {
    // The buttons go first, the last made first, then the clip.
    deleteButtons();
    // The clip is owned by clip_ but also stands in the child list, so it leaves the list before
    // the member deletes it.
    if (clip_ != nullptr) {
        clip_->removeFromParent();
    }
}

void ClipWidget::setClip(std::unique_ptr<MovieClip> clip) {
    // Both pointers own the same object here; without the release it would be deleted while clip_
    // still holds it.
    if (clip != nullptr && clip.get() == clip_.get()) {
        (void)clip.release(); // the same clip again: it stays, and moves last
        addChild(clip_.get());
        return;
    }
    if (clip_ != nullptr) {
        clip_->removeFromParent();
        buttons_.clear(); // they went with the clip
    }
    // The old clip dies in this assignment, so it has to be off the child list and buttons_ empty
    // by now.
    clip_ = std::move(clip);
    if (clip_ != nullptr) {
        clip_->setInteractive(true);
        addChild(clip_.get());
    }
}

DisplayObject* ClipWidget::getChildByName(const char* name, MovieClip** owner) const {
    // The owner is filled in even when the child is not found: it is the clip that was searched,
    // null without one.
    if (owner != nullptr) {
        *owner = clip_.get();
    }
    return clip_ != nullptr && name != nullptr ? clip_->getChildByName(name) : nullptr;
}

MovieClip* ClipWidget::findMovieClip(const char* name) const {
    DisplayObject* child = getChildByName(name);
    return child != nullptr && child->isMovieClip() ? static_cast<MovieClip*>(child) : nullptr;
}

bool ClipWidget::addChildToClip(DisplayObject* object) {
    return clip_ != nullptr && clip_->addChild(object);
}

std::unique_ptr<Button> ClipWidget::createButtonObject() {
    return std::make_unique<Button>();
}

// Quiet only when reportMissing is false and the child is absent; a child that exists but takes no
// button is still reported. creatingButton is set just around the call, so that an override of
// createButtonObject() can tell this path from others.
Button* ClipWidget::createButton(const char* name, bool reportMissing) {
    if (!reportMissing && getChildByName(name) == nullptr) {
        return nullptr;
    }
    creatingButton = true;
    Button* button = createButtonForChild(name);
    creatingButton = false;
    if (button == nullptr) {
        reportError(String::format("no button could be made on the child %s", name != nullptr ? name : "(null)"));
        return nullptr;
    }
    // Captured last, once setup has put the label inside the button.
    if (isGameButtonMark(button->walkMark)) {
        static_cast<GameButton*>(button)->captureLabelScale();
    }
    return button;
}

int ClipWidget::deleteButtons() {
    int deleted = 0;
    while (!buttons_.empty()) {
        Button* button = buttons_.back();
        // Taken off the list before it is deleted, so buttons_ holds no pointer to a dead button.
        buttons_.pop_back();
        Sprite* parent = button->getParent();
        // A button without a parent is one the current frame does not show; it may still sit in a
        // slot of the widget's clip, so that clip is asked.
        MovieClip* holder = parent == nullptr ? clip_.get()
                            : parent->isMovieClip() ? static_cast<MovieClip*>(parent)
                                                    : nullptr;
        if (holder != nullptr && holder->isInstance(button)) {
            // The slot hands over ownership, and reset() deletes the button on the spot.
            holder->removeChildInstance(button).reset();
            ++deleted;
        }
        // A button that no clip holds as an instance belongs to whoever placed it there.
    }
    return deleted;
}

Button* ClipWidget::createButtonForChild(const char* name) {
    MovieClip* holder = nullptr;
    DisplayObject* child = getChildByName(name, &holder);
    // Used in messages only: a widget built around a ready clip has no export name of its own, so
    // the clip's is given.
    const String& widgetName = !exportName_.isEmpty() || clip_ == nullptr ? exportName_ : clip_->getExportName();
    // The clip whose instance slot holds the child: the one showing it, else the clip the lookup searched
    // (a child that the current frame does not show still gets its button, shown when a frame places it).
    MovieClip* owner = nullptr;
    if (child != nullptr) {
        Sprite* parent = child->getParent();
        if (parent != nullptr && parent->isMovieClip() && static_cast<MovieClip*>(parent)->isInstance(child)) {
            owner = static_cast<MovieClip*>(parent);
        } else if (holder != nullptr && holder->isInstance(child)) {
            owner = holder;
        }
    }
    if (owner == nullptr) {
        debugLog(String::format("no child %s to put a button on in %s", name != nullptr ? name : "(null)",
                                widgetName.c_str()));
        return nullptr;
    }
    std::unique_ptr<Button> made = createButtonObject();
    if (made == nullptr) {
        return nullptr;
    }
    Button* button = made.get();
    // Ownership changes hands here: the clip now holds the button and this method the old child.
    // The raw pointer is used further only if the swap worked.
    std::unique_ptr<DisplayObject> shown = owner->replaceChild(child, std::move(made));
    if (shown == nullptr) {
        debugLog(String::format("child %s of %s is not an instance of its clip", name, widgetName.c_str()));
        return nullptr;
    }
    button->setReleaseHook(keepButtonNames_);
    if (keepButtonNames_) {
        button->setName(String(name));
    }
    // The button stands in the child's place, so the child's own matrix and colour are cleared;
    // otherwise they would apply again inside the button.
    shown->setMatrix(Matrix2x3());
    shown->setColorTransform(ColorTransform());
    button->setup(std::move(shown), true); // framed by the default frame clip when one is set and loaded
    registerButton(button);
    return button;
}

// Works on any clip, not just the widget's own, and accepts only a direct instance of it. The
// button is not put into buttons_, so resetButtonStates() and deleteButtons() do not reach it.
Button* ClipWidget::createButtonOnClip(MovieClip* clip, const String& name) {
    MovieClip* child = clip != nullptr ? clip->findMovieClipByString(name) : nullptr;
    // The use of the replaceChild() result below without a null test rests on this check.
    if (child == nullptr || !clip->isInstance(child)) {
        return nullptr;
    }
    auto made = std::make_unique<Button>();
    Button* button = made.get();
    button->setListener(this);
    std::unique_ptr<DisplayObject> shown = clip->replaceChild(child, std::move(made));
    shown->setMatrix(Matrix2x3());
    button->setColorTransform(ColorTransform()); // the colour stays on the child only (not applied twice)
    button->setupOnChild(std::move(shown), true);
    return button;
}

// Stores a plain pointer: the button must stay alive until it leaves the list through
// deleteButtons() or a change of clip.
void ClipWidget::registerButton(Button* button) {
    if (button == nullptr) {
        return;
    }
    button->setListener(this);
    buttons_.push_back(button);
}

void ClipWidget::resetButtonStates() {
    for (Button* button : buttons_) {
        button->setState(Button::kNormal);
    }
}

ScrollView* ClipWidget::replaceChildWithScrollView(const char* name) {
    MovieClip* holder = nullptr;
    DisplayObject* child = getChildByName(name, &holder);
    if (child == nullptr || child->getParent() == nullptr || !child->getParent()->isMovieClip()) {
        reportError(String::format("no child %s to put a scroll view in", name != nullptr ? name : "(null)"));
        return nullptr;
    }
    if (child->isScrollView()) {
        reportError(String::format("%s is a scroll view already", name));
    }
    auto* owner = static_cast<MovieClip*>(child->getParent());
    // The view covers what the child draws, at the child's place; the child keeps its offset inside it.
    const Matrix2x3 placed = child->getMatrix();
    // Measured without its matrix, so the box is in the child's own coordinates and does not
    // include its place in the clip. The matrix is put back before the swap, because the view's
    // place is worked out from it.
    child->setMatrix(Matrix2x3());
    const QuadRect box = child->getBounds();
    child->setMatrix(placed);
    auto view = std::make_unique<ScrollView>(box.right - box.left, box.bottom - box.top);
    view->setScrollerIntOption(12); // pinned to the top-left corner
    ScrollView* raw = view.get();
    std::unique_ptr<DisplayObject> shown = owner->replaceChild(child, std::move(view));
    if (shown == nullptr) {
        return nullptr;
    }
    Matrix2x3 origin;
    // Moves the content so that its top-left corner meets the view's origin: a box that starts at
    // x = -20 gives tx = 20.
    origin.tx = -box.left;
    origin.ty = -box.top;
    shown->setMatrix(origin);
    shown->setColorTransform(ColorTransform());
    Matrix2x3 at = raw->getMatrix();
    // The opposite shift on the view, carried through its scale and rotation, so the picture does
    // not move. With a = 2, c = 0 and left = -20, tx falls by 40.
    at.tx += at.a * box.left + at.c * box.top;
    at.ty += at.b * box.left + at.d * box.top;
    raw->setMatrix(at);
    raw->addContent(shown.get());
    raw->updateContentSize(box.right - box.left, box.bottom - box.top);
    // addContent() was given a plain pointer, so the widget keeps the child alive here for as long
    // as the view shows it.
    scrolledChildren_.push_back(std::move(shown));
    return raw;
}

// ---- text scaling

namespace {

int scaleTextsBelow(DisplayObject& object, float scale) {
    if (object.isTextField()) {
        auto& field = static_cast<TextField&>(object);
        Font* font = field.getFont();
        FontManager* fonts = FontManager::get();
        // A field with a scale other than 1 is left alone. That includes fields enlarged by an
        // earlier call, so they are not enlarged twice.
        if (font == nullptr || fonts == nullptr || field.getScaleX() != 1.0f || field.getScaleY() != 1.0f) {
            return 0;
        }
        const int size = static_cast<int>(font->getSize() * scale);
        // The size was cut to a whole number, so a small factor may gain nothing: 11 x 1.05 =
        // 11.55 stays 11. Scales below 1 end here too.
        if (size <= font->getSizeInt()) {
            return 0;
        }
        Font* larger = fonts->findFont(font->getRequestedName(), (font->getStyle() & 1) != 0,
                                       (font->getStyle() & 2) != 0, size);
        if (larger == nullptr) {
            return 0;
        }
        const QuadRect box = field.getBox();
        field.setFont(larger);
        field.setBox({box.left * scale, box.top * scale, box.right * scale, box.bottom * scale});
        field.setScale(1.0f / scale);
        return 1;
    }
    if (!object.isSprite()) {
        return 0;
    }
    auto& sprite = static_cast<Sprite&>(object);
    int changed = 0;
    for (int i = 0; i < sprite.getNumChildren(); ++i) {
        changed += scaleTextsBelow(*sprite.getChildAt(i), scale);
    }
    if (sprite.isMovieClip()) {
        // Named instances the current frame does not show are scaled too (the shown ones were above).
        auto& clip = static_cast<MovieClip&>(sprite);
        for (int i = 0; i < clip.getInstanceCount(); ++i) {
            DisplayObject* instance = clip.getInstance(i);
            if (instance != nullptr && instance->getParent() != &clip) {
                changed += scaleTextsBelow(*instance, scale);
            }
        }
    } else if (isGameButtonMark(sprite.walkMark)) {
        static_cast<GameButton&>(sprite).captureLabelScale(); // its label was just re-rendered
    }
    return changed;
}

} // namespace

int applyContentScaleToText(DisplayObject& root, float scale) {
    // Written as !(scale > 0) so that NaN is refused along with zero and negative scales.
    if (scale == 1.0f || !(scale > 0.0f)) {
        return 0;
    }
    return scaleTextsBelow(root, scale);
}

void initTextFieldsRecursive(MovieClip& clip) {
    localizeTextFields(clip);
}

// ---- ScalableWidget

ScalableWidget::ScalableWidget(const String& clipFile, const String& exportName) : ClipWidget(clipFile, exportName) {
    // The base constructor calls its own setClip() and not the override below, so the texts of the
    // first clip are localized here.
    if (clip_ != nullptr) {
        initTextFieldsRecursive(*clip_);
    }
}

ScalableWidget::~ScalableWidget() = default;

std::unique_ptr<ScalableWidget> ScalableWidget::wrapClip(std::unique_ptr<MovieClip> clip) {
    auto widget = std::make_unique<ScalableWidget>();
    widget->setClip(std::move(clip));
    return widget;
}

ScalableWidget* ScalableWidget::createFromChild(MovieClip& parent, const String& name) {
    return wrapChildInto(parent, name, std::make_unique<ScalableWidget>());
}

// `made` lets the caller supply a derived widget. The child has to be a movie clip held in a slot
// of another clip; otherwise the widget is dropped, the error reported and null returned.
ScalableWidget* ScalableWidget::wrapChildInto(MovieClip& parent, const String& name, std::unique_ptr<ScalableWidget> made) {
    MovieClip* child = parent.findMovieClip(name.c_str());
    if (child == nullptr || child->getParent() == nullptr || !child->getParent()->isMovieClip()) {
        reportError(String::format("no clip child %s to make a widget of", name.c_str()));
        return nullptr;
    }
    auto* owner = static_cast<MovieClip*>(child->getParent());
    ScalableWidget* widget = made.get();
    std::unique_ptr<DisplayObject> taken = owner->replaceChild(child, std::move(made));
    if (taken == nullptr) {
        reportError(String::format("clip child %s is not an instance of its clip", name.c_str()));
        return nullptr;
    }
    taken->setMatrix(Matrix2x3());
    taken->setColorTransform(ColorTransform());
    // The cast holds because findMovieClip() found this very object. Ownership passes from the
    // slot to the widget, and setClip() localizes its texts.
    widget->setClip(std::unique_ptr<MovieClip>(static_cast<MovieClip*>(taken.release())));
    return widget;
}

void ScalableWidget::setClip(std::unique_ptr<MovieClip> clip) {
    // Worked out before the move empties `clip`. Setting the same clip again does not localize its
    // texts a second time.
    const bool fresh = clip != nullptr && clip.get() != clip_.get();
    ClipWidget::setClip(std::move(clip));
    if (fresh && clip_ != nullptr) {
        initTextFieldsRecursive(*clip_);
    }
}

// Chooses the class from what the calling method has set. createButton() sets creatingButton, and
// createCallbackButton() sets creatingCallbackFor_ as well, so that pair is tested first.
// createTabButton() leaves creatingButton false and is told apart by its group.
std::unique_ptr<Button> ScalableWidget::createButtonObject() {
    if (creatingButton && creatingCallbackFor_ != nullptr) {
        return std::make_unique<CallbackButton>(creatingCallbackFor_);
    }
    if (creatingButton) {
        return std::make_unique<GameButton>();
    }
    if (creatingTabOf_ != nullptr) {
        return std::make_unique<CallbackCheckButton>(creatingTabOf_);
    }
    reportError("a widget made a button outside createGameButton");
    return nullptr;
}

GameButton* ScalableWidget::createGameButton(const char* name, int flags) {
    // createButton marks the call, so createButtonObject makes a game button (its label scale captured).
    return static_cast<GameButton*>(createButton(name, (flags & 1) != 0));
}

// creatingCallbackFor_ is cleared right after the call, so the next createGameButton() makes a
// plain game button again. If no button comes back, the callback is dropped.
GameButton* ScalableWidget::createCallbackButton(const char* name, std::function<void()> onClick, int flags) {
    creatingCallbackFor_ = this;
    GameButton* button = createGameButton(name, flags);
    creatingCallbackFor_ = nullptr;
    if (button != nullptr) {
        button->setOnClick(std::move(onClick));
    }
    return button;
}

CallbackCheckButton* ScalableWidget::createTabButton(const char* name, TabGroup& group, std::function<void()> onClick,
                                                     int flags) {
    // Bit 0 of the flags asks for an error about a missing child; without it the absence is passed
    // over quietly.
    if ((flags & 1) == 0 && getChildByName(name) == nullptr) {
        return nullptr;
    }
    creatingTabOf_ = &group;
    // Calls createButtonForChild() directly: createButton() would set creatingButton, and a game
    // button would be made instead of a tab.
    Button* button = createButtonForChild(name);
    creatingTabOf_ = nullptr;
    if (button == nullptr) {
        reportError(String::format("no tab button could be made on the child %s", name != nullptr ? name : "(null)"));
        return nullptr;
    }
    auto* tab = static_cast<CallbackCheckButton*>(button);
    tab->setOnClick(std::move(onClick));
    tab->applyCheckedAndLabelScale(); // the unchecked look from the start; the label's scale captured
    return tab;
}

void ScalableWidget::setContentScale(float scale) {
    if (scale == contentScale_) {
        return;
    }
    contentScale_ = scale;
    setScale(scale);
    applyContentScaleToText(*this, scale);
    // Needed besides the walk above, which returns at once for a scale of 1 and would then capture
    // nothing.
    for (Button* button : buttons_) {
        if (isGameButtonMark(button->walkMark)) {
            static_cast<GameButton*>(button)->captureLabelScale();
        }
    }
}

namespace {
// Depth first in slot order: each instance, then what its own clip holds. Clip files are trees, but a
// depth bound keeps a damaged file from recursing without end.
void clipWidgetCollectChildren(const MovieClip& clip, const String& pattern, bool (DisplayObject::*predicate)() const,
                               int depth, std::vector<DisplayObject*>& found) {
    constexpr int kClipWidgetMaxSearchDepth = 64;
    // The first call has depth 0, so 65 levels are searched and anything deeper is left out
    // without a report.
    if (depth > kClipWidgetMaxSearchDepth) return;
    for (int i = 0; i < clip.getInstanceCount(); ++i) {
        DisplayObject* child = clip.getInstance(i);
        if (child == nullptr) continue;
        // The slot's name is matched, not one kept by the object. A null predicate accepts each
        // match.
        if (matchesNamePattern(pattern, clip.getInstanceName(i)) && (predicate == nullptr || (child->*predicate)())) {
            found.push_back(child);
        }
        // Movie clips are entered whether or not they matched, so a match may lie below a clip
        // that has another name.
        if (child->isMovieClip()) {
            clipWidgetCollectChildren(*static_cast<const MovieClip*>(child), pattern, predicate, depth + 1, found);
        }
    }
}
} // namespace

// Gives an empty list when the widget has no clip. A clip comes before what it holds; the pointers
// are not owned and last only as long as the objects stay in their slots.
std::vector<DisplayObject*> findClipChildren(const ClipWidget& widget, const String& pattern,
                                             bool (DisplayObject::*predicate)() const) {
    std::vector<DisplayObject*> found;
    if (const MovieClip* clip = widget.getClip()) clipWidgetCollectChildren(*clip, pattern, predicate, 0, found);
    return found;
}

} // namespace ql
