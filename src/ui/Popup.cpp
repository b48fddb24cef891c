#include "ui/Popup.h"

#include "core/Log.h"
#include "ui/TextField.h"

namespace ql {

void Popup::onButtonPressed(Button& button) {
    if (&button == closeButton_) {
        onCloseButton(button);
        close();
        return;
    }
    for (const Action& action : actions_) {
        if (action.button == &button) {
            if (action.run) {
                action.run(action.id);
            }
            return;
        }
    }
}

Button* Popup::addCloseButton(std::unique_ptr<Button> button) {
    if (button == nullptr) {
        return nullptr;
    }
    closeButton_ = button.get();
    button->setListener(this);
    addChild(button.get());
    buttons_.push_back(std::move(button));
    return closeButton_;
}

Button* Popup::addAction(std::unique_ptr<Button> button, int id, std::function<void(int)> action) {
    if (button == nullptr) {
        return nullptr;
    }
    Button* raw = button.get();
    raw->setListener(this);
    addChild(raw);
    buttons_.push_back(std::move(button));
    actions_.push_back({raw, id, std::move(action)});
    return raw;
}

TextPopup::TextPopup(int kind, const String& text) : Popup(kind), text_(text) {}

std::unique_ptr<Popup> createTextPopup(int kind, const String& text) {
    return std::make_unique<TextPopup>(kind, text);
}

PopupKindRegistry& PopupKindRegistry::instance() {
    static PopupKindRegistry registry;
    return registry;
}

bool PopupKindRegistry::registerKind(int kind, const String& name, Factory factory) {
    if (name.isEmpty() || !factory) {
        reportError(String::format("popup kind %d: a name and a create function are required", kind));
        return false;
    }
    if (kinds_.count(kind) != 0) {
        reportError(String::format("popup kind %d is registered twice (%s, %s)", kind, kinds_[kind].name.c_str(), name.c_str()));
        return false;
    }
    if (findKind(name) >= 0) {
        reportError(String::format("popup kind name %s is registered twice", name.c_str()));
        return false;
    }
    kinds_[kind] = Entry{name, std::move(factory)};
    return true;
}

bool PopupKindRegistry::unregisterKind(int kind) {
    return kinds_.erase(kind) != 0;
}

int PopupKindRegistry::findKind(const String& name) const {
    for (const auto& [kind, entry] : kinds_) {
        if (entry.name.view() == name.view()) {
            return kind;
        }
    }
    return -1;
}

const String* PopupKindRegistry::nameOf(int kind) const {
    const auto it = kinds_.find(kind);
    return it == kinds_.end() ? nullptr : &it->second.name;
}

std::unique_ptr<Popup> PopupKindRegistry::create(int kind) const {
    const auto it = kinds_.find(kind);
    if (it == kinds_.end()) {
        reportError(String::format("no popup kind %d is registered", kind));
        return nullptr;
    }
    return it->second.factory(kind);
}

} // namespace ql
