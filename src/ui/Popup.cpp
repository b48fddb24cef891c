/*
 * Builds popups from clip files, turns their named children into buttons and routes each press to
 * what the button was bound to. onButtonPressed handles the header's buttons and the close button
 * itself and passes other presses to the matching entry in actions_, whose invoke picks one
 * effect. The text popup adds its text fields and keeps its clip centred. The registry maps kinds
 * and names to factories, and checks classes that want the same kind against the table of shared
 * kinds.
 */
#include "ui/Popup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#if defined(__GNUG__) || defined(__clang__)
#include <cxxabi.h>
#endif

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace ql {

// The extras may sit in the popup's own clip or in its content's clip, so the names are hidden in
// both.
void hidePopupExtras(Popup& popup) {
    MovieClip* clips[2] = {popup.getClip(), popup.content() != nullptr ? popup.content()->getClip() : nullptr};
    for (MovieClip* clip : clips) {
        if (clip == nullptr) {
            continue;
        }
        for (const char* name : popup_extras::kNames) {
            clip->setChildVisible(name, false);
        }
    }
}

// Half the surplus height goes above the design area: on a screen 80 units taller than the design
// the object moves up 40. The shift is relative, so a second call on the same object would move it
// again.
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

// A popup that is already closing ignores further presses, so a quick second tap does not run the
// effect twice. The popup's own handler comes next and can consume the press before the bindings
// are looked at.
void PopupButtonAction::invoke() {
    if (popup == nullptr || popup->isClosing() || popup->handleOwnButton(button)) {
        return;
    }
    if (closeOnly) {
        // A close-only binding is the popup's own way out: it closes even a popup whose close
        // button and shade refuse.
        popup->close();
        return;
    }
    if (message != nullptr) {
        // The entry belongs to the popup and is still read on the next line, so close must not
        // delete the popup on the spot.
        popup->close();
        // Held in a local, so the object being sent no longer depends on this entry while send
        // runs.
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
    // An entry without a callable reports its id to the popup, and the popup stays open unless
    // onActionButton closes it.
    if (!callable) {
        popup->onActionButton(button, id);
        return;
    }
    // With closeFirst the callable runs on a popup that has already been told to close; otherwise
    // closing is left to the callable.
    if (closeFirst) {
        popup->close();
    }
    callable();
}

Popup::Popup(int kind, const String& exportName, const PanelLook& look)
    : Popup(kind, String(kPopupClipFile), exportName, look) {}

// The content is set up inside the constructor, when the derived part does not exist yet: virtual
// calls made from there reach Popup's own versions.
Popup::Popup(int kind, const String& clipFile, const String& exportName, const PanelLook& look)
    : Panel(clipFile, exportName, look), kind_(kind) {
    setUpPopupContent();
}

// Does nothing once content_ is set. The shifts below are relative, so running them twice would
// push the parts too far up.
void Popup::setUpPopupContent() {
    MovieClip* clip = getClip();
    if (clip == nullptr || content_ != nullptr) {
        return;
    }
    const PanelLook& look = this->look();
    // Remembers which content name was found: only content under the first name gets its clip
    // centred vertically and its top parts moved to the screen's edge.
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
        // Rounded down to a whole unit: a height of 1135 puts the clip at y 567.
        clip->setPosition(clip->getX(), std::floor(height * 0.5f));
        for (const char* name : kTopFieldNames) {
            shiftToTopEdge(inner != nullptr ? inner->getChildByName(name) : nullptr);
        }
    }
    if (look.fullScreen || inner == nullptr) {
        return; // the header carries the back and home buttons
    }
    const char* const closeNames[2] = {kCloseNames[0], kCloseNames[1]};
    if (const char* name = findFirstName(inner, closeNames, 2); name != nullptr && first) {
        shiftToTopEdge(inner->getChildByName(name));
    }
    setupCloseButton();
    if (DisplayObject* hidden = inner->getChildByName(kHiddenContentPart)) {
        if (first) {
            shiftToTopEdge(hidden);
        }
        hidden->setVisible(false);
    }
}

// Can be called again: a close button that exists already, made here or handed to addCloseButton,
// is returned unchanged.
Button* Popup::setupCloseButton() {
    MovieClip* inner = content_ != nullptr ? content_->getClip() : nullptr;
    if (closeButton_ != nullptr || inner == nullptr || look().fullScreen) {
        return closeButton_;
    }
    const char* const closeNames[2] = {kCloseNames[0], kCloseNames[1]};
    if (const char* name = findFirstName(inner, closeNames, 2)) {
        if (GameButton* button = content_->createGameButton(name, 1)) {
            button->setSound(popupButtonSound());
            button->setListener(this);
            closeButton_ = button;
        }
    }
    return closeButton_;
}

// The entries hold raw button pointers, so they go first. The owned buttons then leave their
// parent before the members are destroyed, so the parent is not left with pointers to deleted
// children.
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
    // The press ends here even when canClose refuses. The onCloseButton hook runs before close, so
    // it still sees the popup open.
    if (&button == closeButton_) {
        if (canClose()) {
            onCloseButton(button);
            close();
        }
        return;
    }
    // The first entry for the button wins. Returning right after invoke matters, because the
    // effect may add or remove entries, and going on with the loop could then use an invalid
    // iterator.
    for (const std::unique_ptr<PopupButtonAction>& action : actions_) {
        if (action->button == &button) {
            action->invoke();
            return;
        }
    }
}

// Goes through onButtonPressed, so canClose and the close hook apply just as for a tap on the
// close button. With the button hidden or absent, back leaves the popup open.
void Popup::onBackButton(Button&) {
    if (closeButton_ != nullptr && closeButton_->isVisible()) {
        onButtonPressed(*closeButton_);
    } else {
        debugLog("back pressed on a popup without a visible close button");
    }
}

// The same steps as a tap on the close button, but it also works for a popup without one; the hook
// is then skipped, as there is no button to pass to it.
void Popup::closeViaCloseButton() {
    if (!canClose()) {
        return;
    }
    if (closeButton_ != nullptr) {
        onCloseButton(*closeButton_);
    }
    close();
}

// The base class runs first, because header() is tested right after it. Once a header exists, the
// content's own close button under the first name would be a second way out, so it is hidden.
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

// The entry sits behind a unique_ptr, so the returned reference stays valid when later entries
// make the vector grow. Callers use it to fill in the binding.
PopupButtonAction& Popup::addActionFor(Button* button) {
    auto action = std::make_unique<PopupButtonAction>();
    action->popup = this;
    action->button = button;
    actions_.push_back(std::move(action));
    return *actions_.back();
}

// A null parent means the popup's own clip. With show false the child's visibility is left as the
// clip has it. No action entry is added here: until the caller adds one, a press on the button
// finds nothing to run.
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
    // A child of the popup's own clip becomes a button of the popup; one in a nested clip is
    // adopted together with its owner.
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

// Like makeClipButton with a parent, except that the child is made visible and adopted in each
// case, and the id entry is added at once.
GameButton* Popup::adoptGameButtonWithId(const char* name, int id, MovieClip& parent) {
    DisplayObject* child = name != nullptr ? parent.getChildByName(name) : nullptr;
    if (child == nullptr) {
        reportError(String::format("the popup %s has no child %s for a button", getExportName().c_str(),
                                   name != nullptr ? name : "(null)"));
        return nullptr;
    }
    child->setVisible(true);
    GameButton* button = adoptGameButton(parent, name);
    if (button == nullptr) {
        return nullptr;
    }
    button->setListener(this);
    if (MovieClip* shown = button->clip()) {
        shown->gotoAndStop(0);
    }
    addActionFor(button).id = id;
    return button;
}

// The popup takes no ownership and keeps a raw pointer, so forgetButton has to be called before
// the button is deleted.
void Popup::registerButtonWithId(Button& button, int id) {
    button.setListener(this);
    addActionFor(&button).id = id;
}

// Presses are matched by address, so an entry left behind could answer for a new button allocated
// at the same place.
void Popup::forgetButton(const Button* button) {
    actions_.erase(std::remove_if(actions_.begin(), actions_.end(),
                                  [button](const auto& action) { return action->button == button; }),
                   actions_.end());
    forgetAdoptedButton(button);
}

// A press on this button ends in onActionButton with the id, since the entry has no other binding.
Button* Popup::addButtonWithId(const char* name, int id) {
    Button* button = makeClipButton(nullptr, name, true);
    if (button != nullptr) {
        addActionFor(button).id = id;
    }
    return button;
}

namespace {

// An empty key leaves the button's text alone; a key without a translation is shown as it is.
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

// Unlike the other add methods, this does not make the child visible. The button closes the popup
// without asking canClose.
Button* Popup::addLabelledButton(const char* name, const String& labelKey) {
    Button* button = makeClipButton(nullptr, name, false);
    if (button != nullptr) {
        setLabelOf(button, labelKey);
        addActionFor(button).closeOnly = true;
    }
    return button;
}

// An empty callable is accepted: the press then goes to onActionButton with the entry's default
// id.
Button* Popup::addButtonWithCallback(const char* name, std::function<void()> callable, MovieClip* parent, bool closeFirst) {
    Button* button = makeClipButton(parent, name, true);
    if (button != nullptr) {
        PopupButtonAction& action = addActionFor(button);
        action.callable = std::move(callable);
        action.closeFirst = closeFirst;
    }
    return button;
}

// The entry owns the message until a press hands it over, so it is sent at most once. If the
// button cannot be made, the message is deleted with the parameter.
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

void Popup::resetListArea() {
    // The list area belongs to the popup's inner content: its content widget's clip, else its own clip.
    MovieClip* clip = content_ != nullptr && content_->getClip() != nullptr ? content_->getClip() : getClip();
    if (clip == nullptr) return;
    for (const char* name : kListAreaNames) {
        DisplayObject* area = clip->getChildByName(name);
        if (area == nullptr) continue;
        area->setVisible(true);
        // The area can be something other than a movie clip; it is then made visible but has no
        // frame to rewind.
        if (MovieClip* areaClip = clip->findMovieClip(name)) areaClip->gotoAndStop(0);
    }
}

// Gets no action entry: onButtonPressed recognises the button through closeButton_. Ownership goes
// to buttons_, which the destructor takes out of the popup.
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
        // Entry callables take no argument, so the id is bound into the lambda: with id 7 a press
        // calls run(7). Without an action the entry keeps only its id, and the press goes to
        // onActionButton.
        entry.callable = [run = std::move(action), id] { run(id); };
    }
    return raw;
}

namespace {

// The parts are registered before the text popup's clip is made.
const String& textPopupExport() {
    registerPopupParts();
    // Static, so the returned reference outlives the call, while the registration above is
    // requested each time.
    static const String name(popup_parts::kTextExport);
    return name;
}

} // namespace

TextPopup::TextPopup(int kind, const String& text) : Popup(kind, textPopupExport()), text_(text), centresClip_(true) {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    // The text fields may lie in the outer clip or in the content's clip, so both are set up
    // before the text is filled in.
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

// Moves the clip, not the popup, so that the clip's origin lands on the middle of the screen. With
// a width of 1136, the popup at x 100 and scale 0.5, the clip goes to (568 - 100) / 0.5 = 936, and
// 100 + 936 * 0.5 is 568 again.
void TextPopup::centreClip() {
    MovieClip* clip = centresClip_ ? getClip() : nullptr;
    if (clip == nullptr) {
        return;
    }
    float width = 0, height = 0;
    PopupManager::usableScreen(width, height);
    // In the popup's own units: its opening zoom scales the offset with it.
    const float sx = getScaleX() > 0.0f ? getScaleX() : 1.0f;
    // A scale of 0 or less counts as 1, which keeps the division below finite at the start of a
    // zoom.
    const float sy = getScaleY() > 0.0f ? getScaleY() : 1.0f;
    clip->setPosition((std::floor(width * 0.5f) - getX()) / sx, (std::floor(height * 0.5f) - getY()) / sy);
}

// A notice closes without needing a visible close button, and without the onCloseButton hook;
// canClose can still refuse.
void TextPopup::onBackButton(Button& button) {
    if (getKind() == kNoticeKind) {
        if (canClose()) {
            close();
        }
        return;
    }
    Popup::onBackButton(button);
}

bool TextPopup::keepsHomeElementsVisible() const {
    return getKind() != kNoticeKind && Popup::keepsHomeElementsVisible();
}
// Only stores the text: setting up the fields, the size and the centring stay with the class that
// uses this form.
TextPopup::TextPopup(int kind, const String& text, const String& exportName) : Popup(kind, exportName), text_(text) {}

std::unique_ptr<Popup> createTextPopup(int kind, const String& text) {
    return std::make_unique<TextPopup>(kind, text);
}

// Made on first use, so classes can register from static initialisers whatever order those run in.
PopupKindRegistry& PopupKindRegistry::instance() {
    static PopupKindRegistry registry;
    return registry;
}

// With GCC or Clang "N2ql9TextPopupE" is demangled to "ql::TextPopup" and cut to "TextPopup"; a
// compiler that writes "class ql::TextPopup" gives the same result. The shared kind table is
// compared with these short names.
String PopupKindRegistry::classNameOf(const std::type_info& type) {
    std::string name = type.name();
#if defined(__GNUG__) || defined(__clang__)
    int status = 0;
    char* demangled = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    if (status == 0 && demangled != nullptr) {
        name = demangled;
    }
    // The demangler allocates its result with malloc, so it is released with free, which accepts
    // null after a failed call.
    std::free(demangled);
#endif
    for (const char* prefix : {"class ", "struct "}) {
        if (name.rfind(prefix, 0) == 0) {
            name.erase(0, std::strlen(prefix));
        }
    }
    if (const size_t colon = name.rfind("::"); colon != std::string::npos) {
        name.erase(0, colon + 2);
    }
    return String(name.c_str());
}

bool PopupKindRegistry::registerClass(int kind, const String& name, const std::type_info& type, Factory factory,
                                      bool madeByOpener) {
    if (name.isEmpty() || (!factory && !madeByOpener)) {
        reportError(String::format("popup kind %d: a name and a create function are required", kind));
        return false;
    }
    const String className = classNameOf(type);
    // Repeating a registration with the same name, kind and type succeeds and keeps the first
    // factory. The same name with another kind or type is refused, which keeps names unique.
    if (const Entry* same = findByName(name)) {
        if (same->kind == kind && same->type == std::type_index(type)) {
            return true; // registered again: nothing
        }
        reportError(String::format("popup kind name %s is registered twice", name.c_str()));
        return false;
    }
    for (const Entry* held : entriesOf(kind)) {
        if (held->type == std::type_index(type)) {
            reportError(String::format("popup kind %d: class %s is registered twice (%s, %s)", kind, className.c_str(),
                                       held->name.c_str(), name.c_str()));
            return false;
        }
        // Both the holder and the newcomer must be listed for the kind. Kind 88 takes NamePanel
        // and then WebContentPopup, while a kind outside the table refuses its second class. A
        // kind nobody holds skips this loop, so a lone class need not be listed.
        if (!isSharedPopupClass(kind, held->className) || !isSharedPopupClass(kind, className)) {
            reportError(String::format("popup kind %d belongs to %s (%s); %s (%s) is refused: the kind is not shared by both",
                                       kind, held->className.c_str(), held->name.c_str(), className.c_str(), name.c_str()));
            return false;
        }
    }
    entries_.push_back(Entry{kind, name, std::type_index(type), className, std::move(factory)});
    return true;
}

// Removes every class holding the kind. Entry pointers obtained earlier from the find methods must
// not be used after this.
bool PopupKindRegistry::unregisterKind(int kind) {
    const size_t before = entries_.size();
    std::erase_if(entries_, [kind](const Entry& entry) { return entry.kind == kind; });
    return entries_.size() != before;
}

bool PopupKindRegistry::unregisterName(const String& name) {
    const size_t before = entries_.size();
    std::erase_if(entries_, [&name](const Entry& entry) { return entry.name.view() == name.view(); });
    return entries_.size() != before;
}

// For a shared kind this is the class registered first, and nameOf gives that one's name.
const PopupKindRegistry::Entry* PopupKindRegistry::findEntry(int kind) const {
    for (const Entry& entry : entries_) {
        if (entry.kind == kind) {
            return &entry;
        }
    }
    return nullptr;
}

const PopupKindRegistry::Entry* PopupKindRegistry::findByName(const String& name) const {
    for (const Entry& entry : entries_) {
        if (entry.name.view() == name.view()) {
            return &entry;
        }
    }
    return nullptr;
}

// Returned in registration order, as pointers into entries_, so they are meant for immediate use
// and not for keeping.
std::vector<const PopupKindRegistry::Entry*> PopupKindRegistry::entriesOf(int kind) const {
    std::vector<const Entry*> found;
    for (const Entry& entry : entries_) {
        if (entry.kind == kind) {
            found.push_back(&entry);
        }
    }
    return found;
}

// Compares exact types: a class derived from a registered one does not count as held.
bool PopupKindRegistry::holdsType(int kind, const std::type_info& type) const {
    for (const Entry* entry : entriesOf(kind)) {
        if (entry->type == std::type_index(type)) {
            return true;
        }
    }
    return false;
}

int PopupKindRegistry::findKind(const String& name) const {
    const Entry* entry = findByName(name);
    return entry != nullptr ? entry->kind : -1;
}

const String* PopupKindRegistry::nameOf(int kind) const {
    const Entry* entry = findEntry(kind);
    return entry != nullptr ? &entry->name : nullptr;
}

// An entry registered as made by its opener has no factory and ends in the report. A factory that
// returns null is passed on without one.
std::unique_ptr<Popup> PopupKindRegistry::make(const Entry& entry) const {
    if (!entry.factory) {
        reportError(String::format("popup kind %d (%s): a %s is made by its opener, not by the registry", entry.kind,
                                   entry.name.c_str(), entry.className.c_str()));
        return nullptr;
    }
    std::unique_ptr<Popup> popup = entry.factory(entry.kind);
    if (popup == nullptr) {
        return nullptr;
    }
    const Popup& made = *popup;
    // typeid through the reference gives the object's real class, so a factory returning a
    // subclass or a popup with another kind is rejected. The unique_ptr deletes the rejected popup
    // on return.
    if (std::type_index(typeid(made)) != entry.type || made.getKind() != entry.kind) {
        reportError(String::format("popup kind %d (%s) made a %s of kind %d instead of a %s", entry.kind, entry.name.c_str(),
                                   classNameOf(typeid(made)).c_str(), made.getKind(), entry.className.c_str()));
        return nullptr;
    }
    return popup;
}

std::unique_ptr<Popup> PopupKindRegistry::create(int kind) const {
    const std::vector<const Entry*> held = entriesOf(kind);
    if (held.empty()) {
        reportError(String::format("no popup kind %d is registered", kind));
        return nullptr;
    }
    // A kind in the shared table is refused even while only one of its classes is registered, so
    // the answer does not change as others are added.
    if (held.size() > 1 || findSharedPopupKind(kind) != nullptr) {
        reportError(String::format("popup kind %d is shared: its classes are made by name", kind));
        return nullptr;
    }
    return make(*held.front());
}

// Checks the same conditions as create but reports nothing. It cannot foresee a factory that
// returns null or the wrong popup.
bool PopupKindRegistry::canCreate(int kind) const {
    const std::vector<const Entry*> held = entriesOf(kind);
    return held.size() == 1 && findSharedPopupKind(kind) == nullptr && held.front()->factory != nullptr;
}

// Names are unique in the registry, so this route also works for shared kinds, which create
// refuses.
std::unique_ptr<Popup> PopupKindRegistry::createByName(const String& name) const {
    const Entry* entry = findByName(name);
    if (entry == nullptr) {
        reportError(String::format("no popup kind is registered as %s", name.c_str()));
        return nullptr;
    }
    return make(*entry);
}

// registerClass compares these strings with the class names taken from the compiler, so renaming a
// class that shares a kind means changing it here as well; otherwise its registration is refused
// once another class holds the kind.
const std::vector<SharedPopupKind>& sharedPopupKinds() {
    // Each kind with the classes that hold it; docs/glossary.md lists the same with where each class takes
    // the kind from. Any other kind has one class.
    static const std::vector<SharedPopupKind> kinds = {
        {3, {"ConnectionPopup", "AccountOfferPopup", "PlayerConfirmPopup"},
         "the generic dialog: its dialog types (the system message modes, the account offers, the player "
         "confirmations) all answer kind 3"},
        {16, {"PageStackPopup", "Table1ListPanel"},
         "the page stack popup and the table-1 list panel: two popups; an open one refuses the other"},
        {33, {"RequestPanel", "GroupJoinPopup"},
         "the request panel and the popup that shows a group before it is joined: two popups, both made by name"},
        {29, {"WebContentPopup", "ConnectionPopup"},
         "the notice web view popup (the web content popup) and the connection popup whose rows lead to its pages"},
        {Popup::kDefaultKind,
         {"TextPopup", "NameEntryPopup", "ModelPopup", "TabbedPanel", "ModePopup", "StoryPopup", "SimpleDialogPanel",
          "CommandPopup", "ConfirmCommandPopup", "CloseCommandPopup", "LimitPopup", "IdEntryPopup", "TextEntryPopup",
          "CollectionScreen", "TextDialog", "EntryConfirmPopup", "PlayerActionPopup"},
         "the base kind: every popup that does not answer a kind of its own"},
        {61, {"ThemeRewardPopup", "ModelEntryPopup"},
         "the entry contents popups: the theme reward and the model entry popup's contents form (the others come "
         "with their screens)"},
        {69, {"EventInfoPopup", "RecordListPopup"},
         "the event info popup and the record list confirmation: two popups; an open one refuses the other"},
        {88, {"NamePanel", "WebContentPopup"}, "the name panel and the web page popup (its download pages)"},
        {98, {"RewardClaimPopup", "ItemRewardPopup", "SlotRewardPopup"}, "the reward claim and its item and slot forms"},
        {99, {"SectionListPopup", "TabPanelPopup"}, "the section list and the tabbed mode popup the home switches"},
        {108, {"GroupOfferPanel", "GroupSettingsPopup"}, "the group offer and the group settings: an open one refuses the other"},
        {109, {"PagedPanel", "ContentPopup"}, "the detail pages of an entry and the content popup"},
        {117, {"RowPresentationPopup", "TextNoticePopup"}, "the row presentation and the text popup"},
        {136, {"TwoPagePopup", "PagedPanel"}, "the two-page popup and the reward pages of an entry"},
        {141, {"RowRewardPopup", "OfferPopup"}, "the row reward popup and its offer form"},
        {146, {"Popup146", "RewardNoticePopup"}, "the message-driven popup and its reward notice form"},
    };
    return kinds;
}

const SharedPopupKind* findSharedPopupKind(int kind) {
    for (const SharedPopupKind& shared : sharedPopupKinds()) {
        if (shared.kind == kind) {
            return &shared;
        }
    }
    return nullptr;
}

// A kind outside the table gives false for whatever class is asked about, which is how
// registerClass keeps such kinds to one class.
bool isSharedPopupClass(int kind, const String& className) {
    const SharedPopupKind* shared = findSharedPopupKind(kind);
    if (shared == nullptr) {
        return false;
    }
    for (const char* listed : shared->classes) {
        if (className.view() == std::string_view(listed)) {
            return true;
        }
    }
    return false;
}

// Popup is polymorphic, so typeid names the object's real class and not the reference's type. This
// only reports; the popup is left unchanged.
void reportPopupCastMismatch(const Popup& popup, const std::type_info& wanted) {
    reportError(String::format("the popup of kind %d is a %s, not a %s", popup.getKind(),
                               PopupKindRegistry::classNameOf(typeid(popup)).c_str(),
                               PopupKindRegistry::classNameOf(wanted).c_str()));
}

} // namespace ql
