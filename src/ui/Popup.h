#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/Panel.h"

// Popups: panels that the popup manager stacks above every screen. Each has a kind (one of the kinds
// registered in the popup kind registry); at most one popup of a kind is open unless it is forced.

namespace ql {

class Popup : public Panel {
public:
    explicit Popup(int kind) : kind_(kind) {}

    int getKind() const { return kind_; }

    // Told when another popup opens above this one / when it is the top again.
    virtual void onCovered() {}
    virtual void onUncovered() {}
    // Redraws its contents from the model.
    virtual void refresh() {}
    // Whether a tap on the shade outside the popup closes it (true by default).
    virtual bool closesOnShadeTap() const { return true; }
    // The close button closes; buttons added with addAction run their action; others are ignored.
    void onButtonPressed(Button& button) override;
    virtual void onCloseButton(Button&) {}

    // Buttons are owned by the popup and shown as its children.
    Button* addCloseButton(std::unique_ptr<Button> button);
    Button* addAction(std::unique_ptr<Button> button, int id, std::function<void(int id)> action);
    Button* closeButton() const { return closeButton_; }

private:
    struct Action {
        Button* button = nullptr;
        int id = 0;
        std::function<void(int)> run;
    };
    int kind_ = 0;
    Button* closeButton_ = nullptr;
    std::vector<std::unique_ptr<Button>> buttons_;
    std::vector<Action> actions_;
};

// A popup that shows one text (the transient text popup and simple notices).
class TextPopup : public Popup {
public:
    TextPopup(int kind, const String& text);
    const String& getText() const { return text_; }

private:
    String text_;
};

// The one registry of popup kinds: kind number, name and how to make one. Kinds and names are unique.
class PopupKindRegistry {
public:
    using Factory = std::function<std::unique_ptr<Popup>(int kind)>;

    static PopupKindRegistry& instance();

    // False (reported) when the kind or the name is taken, the name is empty or the factory is missing.
    bool registerKind(int kind, const String& name, Factory factory);
    bool unregisterKind(int kind);
    bool isRegistered(int kind) const { return kinds_.count(kind) != 0; }
    // The kind of a name, -1 when none.
    int findKind(const String& name) const;
    const String* nameOf(int kind) const;
    // A new popup of the kind (null, reported, for an unknown kind).
    std::unique_ptr<Popup> create(int kind) const;

private:
    struct Entry {
        String name;
        Factory factory;
    };
    std::map<int, Entry> kinds_;
};

// The text popup's create function.
std::unique_ptr<Popup> createTextPopup(int kind, const String& text);

} // namespace ql
