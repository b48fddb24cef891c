#include "ui/Popup.h"

#include <cmath>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace ql {

void shiftToTopEdge(DisplayObject* object) {
    if (object == nullptr) {
        return;
    }
    float width = 0, height = 0;
    PopupManager::usableScreen(width, height);
    if (height > Popup::kDesignHeight) {
        object->setPosition(object->getX(), object->getY() - (height - Popup::kDesignHeight) * 0.5f);
    }
}

void PopupButtonAction::invoke() {
    if (popup == nullptr || popup->isClosing() || popup->handleOwnButton(button)) {
        return;
    }
    if (closeOnly) {
        popup->close();
        return;
    }
    if (message != nullptr) {
        popup->close();
        std::unique_ptr<PopupSendable> sent = std::move(message);
        sent->send();
        return;
    }
    if (command != nullptr) {
        popup->close();
        std::unique_ptr<PopupSendable> sent = std::move(command);
        sent->send();
        return;
    }
    if (!callable) {
        popup->onActionButton(button, id);
        return;
    }
    if (closeFirst) {
        popup->close();
    }
    callable();
}

Popup::Popup(int kind, const String& exportName, const PanelLook& look)
    : Popup(kind, String(kPopupClipFile), exportName, look) {}

Popup::Popup(int kind, const String& clipFile, const String& exportName, const PanelLook& look)
    : Panel(clipFile, exportName, look), kind_(kind) {
    setUpPopupContent();
}

void Popup::setUpPopupContent() {
    MovieClip* clip = getClip();
    if (clip == nullptr || content_ != nullptr) {
        return;
    }
    const PanelLook& look = this->look();
    bool first = true;
    content_ = clip->findMovieClip(kContentNames[0]) != nullptr ? createFromChild(*clip, String(kContentNames[0])) : nullptr;
    if (content_ == nullptr && clip->findMovieClip(kContentNames[1]) != nullptr) {
        content_ = createFromChild(*clip, String(kContentNames[1]));
        first = false;
    }
    if (content_ == nullptr) {
        return; // a popup without content and without close button
    }
    float width = 0, height = 0;
    PopupManager::usableScreen(width, height);
    MovieClip* inner = content_->getClip();
    if (first) {
        clip->setPosition(clip->getX(), std::floor(height * 0.5f));
        for (const char* name : kTopFieldNames) {
            shiftToTopEdge(inner != nullptr ? inner->getChildByName(name) : nullptr);
        }
    }
    if (look.fullScreen || inner == nullptr) {
        return; // the header carries the back and home buttons
    }
    const char* const closeNames[2] = {kCloseNames[0], kCloseNames[1]};
    if (const char* name = findFirstName(inner, closeNames, 2)) {
        if (first) {
            shiftToTopEdge(inner->getChildByName(name));
        }
        if (GameButton* button = content_->createGameButton(name, 1)) {
            button->setSound(popupButtonSound());
            button->setListener(this);
            closeButton_ = button;
        }
    }
    if (DisplayObject* hidden = inner->getChildByName(kHiddenContentPart)) {
        if (first) {
            shiftToTopEdge(hidden);
        }
        hidden->setVisible(false);
    }
}

Popup::~Popup() {
    actions_.clear();
    for (const std::unique_ptr<Button>& button : buttons_) {
        button->removeFromParent();
    }
}

void Popup::onButtonPressed(Button& button) {
    // The header's back and home buttons and the close button never reach the action entries.
    if (&button == backButton_) {
        onBackButton(button);
        return;
    }
    if (&button == homeButton_) {
        onHomeButton(button);
        return;
    }
    if (&button == closeButton_) {
        onCloseButton(button);
        close();
        return;
    }
    for (const std::unique_ptr<PopupButtonAction>& action : actions_) {
        if (action->button == &button) {
            action->invoke();
            return;
        }
    }
}

void Popup::onBackButton(Button&) {
    if (closeButton_ != nullptr && closeButton_->isVisible()) {
        onButtonPressed(*closeButton_);
    } else {
        debugLog("back pressed on a popup without a visible close button");
    }
}

void Popup::closeViaCloseButton() {
    if (closeButton_ != nullptr) {
        onCloseButton(*closeButton_);
    }
    close();
}

void Popup::showHeader() {
    Panel::showHeader();
    if (header() == nullptr || content_ == nullptr || content_->getClip() == nullptr) {
        return;
    }
    for (const char* name : {kCloseNames[0], kHiddenContentPart}) {
        if (DisplayObject* own = content_->getClip()->getChildByName(name)) {
            own->setVisible(false);
        }
    }
}

PopupButtonAction& Popup::addActionFor(Button* button) {
    auto action = std::make_unique<PopupButtonAction>();
    action->popup = this;
    action->button = button;
    actions_.push_back(std::move(action));
    return *actions_.back();
}

Button* Popup::makeClipButton(MovieClip* parent, const char* name, bool show) {
    MovieClip* owner = parent != nullptr ? parent : getClip();
    DisplayObject* child = owner != nullptr && name != nullptr ? owner->getChildByName(name) : nullptr;
    if (child == nullptr) {
        reportError(String::format("the popup %s has no child %s for a button", getExportName().c_str(),
                                   name != nullptr ? name : "(null)"));
        return nullptr;
    }
    if (show) {
        child->setVisible(true);
    }
    GameButton* button = owner == getClip() ? createGameButton(name, 1) : adoptGameButton(*owner, name);
    if (button == nullptr) {
        return nullptr;
    }
    button->setListener(this);
    if (MovieClip* shown = button->clip()) {
        shown->gotoAndStop(0);
    }
    return button;
}

Button* Popup::addButtonWithId(const char* name, int id) {
    Button* button = makeClipButton(nullptr, name, true);
    if (button != nullptr) {
        addActionFor(button).id = id;
    }
    return button;
}

namespace {

void setLabelOf(Button* button, const String& labelKey) {
    if (button != nullptr && !labelKey.isEmpty()) {
        const String* text = localize(labelKey);
        button->setText(text != nullptr ? String(*text) : labelKey);
    }
}

} // namespace

Button* Popup::addButtonWithIdAndLabel(const char* name, int id, const String& labelKey) {
    Button* button = addButtonWithId(name, id);
    setLabelOf(button, labelKey);
    return button;
}

Button* Popup::addLabelledButton(const char* name, const String& labelKey) {
    Button* button = makeClipButton(nullptr, name, false);
    if (button != nullptr) {
        setLabelOf(button, labelKey);
        addActionFor(button).closeOnly = true;
    }
    return button;
}

Button* Popup::addButtonWithCallback(const char* name, std::function<void()> callable, MovieClip* parent, bool closeFirst) {
    Button* button = makeClipButton(parent, name, true);
    if (button != nullptr) {
        PopupButtonAction& action = addActionFor(button);
        action.callable = std::move(callable);
        action.closeFirst = closeFirst;
    }
    return button;
}

Button* Popup::addButtonWithMessage(const char* name, std::unique_ptr<PopupSendable> message) {
    Button* button = makeClipButton(nullptr, name, true);
    if (button != nullptr) {
        addActionFor(button).message = std::move(message);
    }
    return button;
}

Button* Popup::addButtonWithCommand(const char* name, std::unique_ptr<PopupSendable> command) {
    Button* button = makeClipButton(nullptr, name, true);
    if (button != nullptr) {
        addActionFor(button).command = std::move(command);
    }
    return button;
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
    PopupButtonAction& entry = addActionFor(raw);
    entry.id = id;
    if (action) {
        entry.callable = [run = std::move(action), id] { run(id); };
    }
    return raw;
}

namespace {

// The parts are registered before the text popup's clip is made.
const String& textPopupExport() {
    registerPopupParts();
    static const String name(popup_parts::kTextExport);
    return name;
}

} // namespace

TextPopup::TextPopup(int kind, const String& text) : Popup(kind, textPopupExport()), text_(text), centresClip_(true) {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    setUpPopupFields(*clip);
    if (MovieClip* inner = content() != nullptr ? content()->getClip() : nullptr) {
        setUpPopupFields(*inner);
    }
    setPopupTexts(*this, String(), text);
    setSize(360.0f, 200.0f);
    centreClip();
}

void TextPopup::update(float dt) {
    centreClip(); // the popup may have been placed since (shown centred, moved by its caller)
    Popup::update(dt);
}

void TextPopup::centreClip() {
    MovieClip* clip = centresClip_ ? getClip() : nullptr;
    if (clip == nullptr) {
        return;
    }
    float width = 0, height = 0;
    PopupManager::usableScreen(width, height);
    // In the popup's own units: its opening zoom scales the offset with it.
    const float sx = getScaleX() > 0.0f ? getScaleX() : 1.0f;
    const float sy = getScaleY() > 0.0f ? getScaleY() : 1.0f;
    clip->setPosition((std::floor(width * 0.5f) - getX()) / sx, (std::floor(height * 0.5f) - getY()) / sy);
}

void TextPopup::onBackButton(Button& button) {
    if (getKind() == kNoticeKind) {
        close();
        return;
    }
    Popup::onBackButton(button);
}

bool TextPopup::keepsHomeElementsVisible() const {
    return getKind() != kNoticeKind && Popup::keepsHomeElementsVisible();
}
TextPopup::TextPopup(int kind, const String& text, const String& exportName) : Popup(kind, exportName), text_(text) {}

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
