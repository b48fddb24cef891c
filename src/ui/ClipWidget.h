#pragma once

#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"

// Widgets: the base of every panel, popup and screen part. A ClipWidget is a sprite that owns exactly one
// clip, made from an export of a clip file (or handed over), remembers the export's name, turns named
// children of the clip into buttons and is the listener of every button it makes. The buttons take the
// places of the children they replace in the clip's display tree and are owned there; the widget lists
// them in the order it made them.
//
// ScalableWidget adds a content scale that keeps its texts sharp (text fields are re-laid out at the size
// they are shown at), the choice of the button class it makes (game buttons), the localisation of its
// clip's text fields, the text-entry notifications and a per-frame update. Panels and popups derive
// from it.

namespace ql {

class CallbackCheckButton;
class ScrollView;
class ScalableWidget;
class TabGroup;
class TextInput;

class ClipWidget : public Sprite, public IButtonListener {
public:
    // No clip, no export name; interactive.
    ClipWidget();
    // The export of the clip file (a file that is not loaded, or lacks the export, leaves the widget
    // without a clip; reported).
    ClipWidget(const String& clipFile, const String& exportName);
    static std::unique_ptr<ClipWidget> create(const String& clipFile, const String& exportName) {
        return std::make_unique<ClipWidget>(clipFile, exportName);
    }
    ~ClipWidget() override;

    bool isClipWidget() const override { return true; }
    // The widget as one that runs a per-frame update (null for a plain clip widget).
    virtual ScalableWidget* asScalableWidget() { return nullptr; }

    // Takes the clip: a different clip held before is deleted; the new one (when not null) becomes
    // interactive and the widget's last child. Passing the current clip keeps it and moves it last.
    virtual void setClip(std::unique_ptr<MovieClip> clip);
    MovieClip* getClip() const { return clip_.get(); }
    const String& getExportName() const { return exportName_; }
    void setExportName(const String& name) { exportName_ = name; }

    // The listener side: presses of the widget's buttons come here; empty in the base.
    void onButtonPressed(Button&) override {}
    const String& listenerText() const override { return exportName_; }
    const String& getListenerName() const { return exportName_; }

    // The named instance of the clip (ignoring case) or null; `owner` receives the clip.
    virtual DisplayObject* getChildByName(const char* name, MovieClip** owner = nullptr) const;
    // The named instance when it is a clip, else null (never reported).
    MovieClip* findMovieClip(const char* name) const;
    // Appends to the clip's children (false without a clip).
    bool addChildToClip(DisplayObject* object);

    // A button in place of the named child (see createButtonForChild). Unless `reportMissing`, a missing
    // child gives null quietly; with it, the miss is reported.
    Button* createButton(const char* name, bool reportMissing);
    Button* createButton(const String& name, bool reportMissing) { return createButton(name.c_str(), reportMissing); }
    Button* createButtonByString(const String& name, bool reportMissing) {
        return createButton(name.c_str(), reportMissing);
    }
    // Deletes the listed buttons, the last made first, out of the clip instance slots that hold them (a
    // button taken out of its clip by hand belongs to whoever took it and is only unlisted); the list
    // ends empty. Returns how many were deleted.
    int deleteButtons();
    // The core step: the button from createButtonObject takes the child's place, transform and colour in
    // the clip that holds it (the child goes back to identity and becomes what the button shows) and is
    // registered. Null (with a debug line naming the child and the widget) when the child or its clip is
    // missing, or when no button object is made.
    Button* createButtonForChild(const char* name);
    // A plain button in place of the named clip child of `clip` (any clip, not only the widget's): the
    // widget listens to it, the child goes back to identity (keeping its colour) and is set up with the
    // default frame clip. The button belongs to the clip and is not listed. Null when the child is missing.
    Button* createButtonOnClip(MovieClip* clip, const String& name);
    // Makes the widget the button's listener and lists it.
    void registerButton(Button* button);
    const std::vector<Button*>& buttons() const { return buttons_; }
    // Every listed button back to state 0, in the order they were made (a disabled one stays disabled).
    void resetButtonStates();
    // Buttons keep the instance names of the children they replace and run their release step before
    // telling the widget of a press (on by default).
    void setKeepButtonNames(bool keep) { keepButtonNames_ = keep; }
    bool keepsButtonNames() const { return keepButtonNames_; }

    // A scroll view of the named child's size put in the child's place (the child becomes its content's
    // first child). Null (reported) when the child is missing.
    virtual ScrollView* replaceChildWithScrollView(const char* name);

protected:
    // The object createButtonForChild places; a plain Button here.
    virtual std::unique_ptr<Button> createButtonObject();

    std::unique_ptr<MovieClip> clip_;
    std::vector<Button*> buttons_; // owned by the clip's display tree
    bool creatingButton = false;   // true only while createButton runs (ScalableWidget makes game buttons then)
    String exportName_;
    bool keepButtonNames_ = true;
    // Children that scroll views took the places of (shown in the views' contents).
    std::vector<std::unique_ptr<DisplayObject>> scrolledChildren_;
};

// Text fields below `root` re-laid out for a shown scale: at a scale other than 1, each field drawn at
// scale 1 whose font exists at the larger size takes that font, the scale 1 / scale and a box scale
// times as large, so its glyphs are rasterised at the size they are shown. Returns the fields changed.
int applyContentScaleToText(DisplayObject& root, float scale);
// Localises the named text fields of the clip and the clips below it (the localisation keys).
void initTextFieldsRecursive(MovieClip& clip);

class ScalableWidget : public ClipWidget {
public:
    ScalableWidget() = default;
    ScalableWidget* asScalableWidget() override { return this; }
    ScalableWidget(const String& clipFile, const String& exportName);
    // The same construction through the wrapped entry (a trailing argument is ignored).
    static std::unique_ptr<ScalableWidget> ScalableWidgetWrapped(const String& clipFile, const String& exportName,
                                                                 int = 0) {
        return std::make_unique<ScalableWidget>(clipFile, exportName);
    }
    // A widget around a clip at hand (its text fields localised).
    static std::unique_ptr<ScalableWidget> wrapClip(std::unique_ptr<MovieClip> clip);
    // The named clip child of `parent` moves into a new widget that takes the child's place (its slot,
    // display index, transform and colour; the child goes back to identity inside the widget). The parent
    // clip owns the widget as it owned the child. Null (reported) without such a clip child.
    static ScalableWidget* createFromChild(MovieClip& parent, const String& name);
    // The same with a widget at hand (a panel, say), which the parent clip then owns; null (reported, the
    // widget deleted) without such a clip child.
    static ScalableWidget* wrapChildInto(MovieClip& parent, const String& name, std::unique_ptr<ScalableWidget> widget);
    ~ScalableWidget() override;

    void setClip(std::unique_ptr<MovieClip> clip) override;

    // A game button on the named child (createButton). Flag bit 0: the child is required (a missing one is
    // reported); otherwise a missing child gives null quietly.
    GameButton* createGameButton(const char* name, int flags = 1);
    GameButton* createGameButton(const String& name, int flags = 1) { return createGameButton(name.c_str(), flags); }
    // A game button that calls `onClick` when pressed (instead of the widget's onButtonPressed).
    GameButton* createCallbackButton(const char* name, std::function<void()> onClick, int flags = 1);

    // A check button of `group` on the named child (a tab of a tab row), calling `onClick` when clicked.
    CallbackCheckButton* createTabButton(const char* name, TabGroup& group, std::function<void()> onClick = nullptr,
                                         int flags = 1);

    // Text-entry notifications of the widget's entry fields (a submit button calls the first with null).
    virtual void onTextEntrySubmit(TextInput*) {}
    virtual void onTextEntryEnded(TextInput*) {}
    virtual void markForRefresh() {}
    virtual void fillEmptyInput() {}

    // Nothing when equal to the current scale; else the widget's scale becomes `scale` and its texts are
    // re-laid out for it; the game buttons capture their label scales again.
    virtual void setContentScale(float scale);
    float getContentScale() const { return contentScale_; }
    // Per frame.
    virtual void update(float) {}
    void resetButtons() { resetButtonStates(); }

protected:
    std::unique_ptr<Button> createButtonObject() override;

private:
    float contentScale_ = 1.0f;
    TabGroup* creatingTabOf_ = nullptr;
    void* creatingCallbackFor_ = nullptr; // the data of the callback button createCallbackButton makes
};

// The instances of the widget's clip, and of the clips inside it at any depth, whose slot names match the
// pattern (matchesNamePattern: a '*' at either end is a wildcard) and for which the predicate holds, depth
// first in slot order (an instance before what it holds). Empty without a clip.
std::vector<DisplayObject*> findClipChildren(const ClipWidget& widget, const String& pattern,
                                             bool (DisplayObject::*predicate)() const);

} // namespace ql
