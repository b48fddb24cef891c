#pragma once

#include "core/String.h"
#include "ui/ClipWidget.h"
#include "ui/KeyRegistry.h"
#include "ui/Popup.h"
#include "ui/TransientPopup.h"

// Widget families with shared default behaviour, and the popups of fixed kinds whose answers to the
// popup manager's questions differ from a plain popup's.

namespace ql {

// A widget driven by the messages of its screen: it swallows every touch that begins on it (without
// tracking it), keeps one flag that its screen sets (which puts its buttons back to state 0), and by
// default is never waiting and takes no message.
class MessageDrivenWidget : public ScalableWidget {
public:
    MessageDrivenWidget() = default;
    MessageDrivenWidget(const String& clipFile, const String& exportName) : ScalableWidget(clipFile, exportName) {}

    bool onTouchBegin(const TouchEvent&) override { return true; }
    virtual bool getFlag() const { return flag_; }
    virtual bool isWaiting() const { return false; }
    virtual void setFlag(bool flag) {
        flag_ = flag;
        resetButtons();
    }
    virtual bool acceptsMessage(int /*type*/) const { return false; }
    virtual void onMessage(int /*type*/, const String& /*text*/) {}

private:
    bool flag_ = false;
};

// A widget with a name of its own (the text pages name themselves when made); its activation does
// nothing here and the pages run it before their own. Made with a key, it registers the key with the
// process-wide KeyRegistry; its destructor empties its name and key.
class NamedWidget : public ScalableWidget {
public:
    NamedWidget() = default;
    NamedWidget(const String& clipFile, const String& exportName) : ScalableWidget(clipFile, exportName) {}
    NamedWidget(const String& clipFile, const String& exportName, const String& name, int value, const String& key)
        : ScalableWidget(clipFile, exportName), name_(name), value_(value), key_(key) {
        KeyRegistry::instance().add(key_);
    }
    ~NamedWidget() override {
        name_ = String();
        key_ = String();
    }
    int getValue() const { return value_; }
    const String& getKey() const { return key_; }
    void setName(const String& name) { name_ = name; }
    static void setName(NamedWidget& widget, const String& name) { widget.setName(name); }
    const String& getName() const { return name_; }
    virtual void activate() {}

private:
    String name_;
    int value_ = 0;
    String key_;
};

// The content of a list popup: a widget that answers its text (empty until set, emptied when destroyed).
class ListPopupContent : public ScalableWidget {
public:
    ListPopupContent() = default;
    // The list popup's content (ui/ListContentPopup.cpp): the content export with its title, a description
    // naming the owner's text key and a button label; the list text in a scroll view that scrolls
    // vertically only.
    ListPopupContent(const String& ownerTextKey, const String& listText);
    ScrollView* listView() const { return listView_; }
    DisplayObject* getChildByName(const char* name, MovieClip** owner = nullptr) const override;
    // Showing the content (the popup manager shows whole popups) keeps its hint hidden.
    void setVisible(bool visible) override;
    ~ListPopupContent() override { text_ = String(); }
    virtual const String& getText() const { return text_; }
    void setText(const String& text) { text_ = text; }

private:
    String text_;
    ScrollView* listView_ = nullptr; // in the clip's list area
};

// Popups of kind 146: they darken the screen (and close on an outside tap) only when asked, and under
// them only home elements of kind 0 show.
class Popup146 : public Popup {
public:
    static constexpr int kKind = 146;
    explicit Popup146(bool dims = true, DisplayObject* source = nullptr) : Popup(kKind), source_(source), dims_(dims) {}
    // On an export of the popup parts.
    Popup146(const String& exportName, bool dims) : Popup(kKind, exportName), dims_(dims) {}
    ~Popup146() override {
        source_ = nullptr;
        dims_ = false;
    }
    bool closesOnOutsideTap() const override { return dims_; }
    bool homeShowsSideBadge(int kind) const override { return kind == 0; }
    bool keepsHomeBarVisible() const override { return true; }
    bool keepsHomeElementsVisible() const override { return false; }
    DisplayObject* getSource() const { return source_; }

protected:
    void setClosesOnOutsideTap(bool dims) { dims_ = dims; }

private:
    DisplayObject* source_ = nullptr; // borrowed
    bool dims_ = true;
};

// Popups of kind 148: the back key leaves them open and they never darken the screen.
class Popup148 : public Popup {
public:
    static constexpr int kKind = 148;
    explicit Popup148(DisplayObject* source = nullptr) : Popup(kKind), source_(source) {}
    ~Popup148() override { source_ = nullptr; }
    void onBackButton(Button&) override {}
    bool closesOnOutsideTap() const override { return false; }
    DisplayObject* getSource() const { return source_; }

private:
    DisplayObject* source_ = nullptr; // borrowed
};

// A transient bubble that remembers the object it was opened for (borrowed; the opener keeps it alive
// while the bubble shows) and a box of its own layout.
class TransientPopupVariant : public TransientPopup {
public:
    TransientPopupVariant(int kind, int id, DisplayObject* source, float showSeconds = 3.0f)
        : TransientPopup(kind, id, showSeconds), source_(source) {}
    ~TransientPopupVariant() override {
        source_ = nullptr;
        layout_ = QuadRect{0, 0, 0, 0};
    }
    DisplayObject* getSource() const { return source_; }
    void setLayoutBox(const QuadRect& box) { layout_ = box; }
    const QuadRect& getLayoutBox() const { return layout_; }

private:
    QuadRect layout_{0, 0, 0, 0};
    DisplayObject* source_ = nullptr;
};

} // namespace ql
