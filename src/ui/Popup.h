#pragma once

#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"
#include "ui/Panel.h"

// Popups: panels that the popup manager stacks above every screen. Each has a kind (one of the kinds
// registered in the popup kind registry); at most one popup of a kind is open unless it is forced.

namespace ql {

class Popup;
class IPopupEventReceiver;
class IPopupStateHolder;
class Message;

// The name of an interface a popup may hand out to the code that finds it by kind (no RTTI): the interface
// declares one as `kPopupInterface`, its address is the identity, and a popup that offers the interface
// answers Popup::popupInterface for it with itself as that interface.
struct PopupInterfaceTag {
    const char* name;
};

// A popup class that code finds by kind names itself with this in its class body: its own tag, answered
// with the popup as that class; other tags go to the base class. popupCast and findOpenPopup below use it
// (no RTTI): a class derived from it answers its base's tag too, as a base-class pointer would.
#define QL_POPUP_CLASS(Self, Base, name)                                                                  \
    using PopupTagOwner = Self;                                                                          \
    static constexpr ::ql::PopupInterfaceTag kPopupInterface{name};                                      \
    void* popupInterface(const ::ql::PopupInterfaceTag& tag) override {                                  \
        return &tag == &kPopupInterface ? static_cast<Self*>(this) : Base::popupInterface(tag);          \
    }
// A popup that offers one interface (its kPopupInterface) beside what its base class offers.
#define QL_POPUP_OFFERS(Interface, Base)                                                                  \
    void* popupInterface(const ::ql::PopupInterfaceTag& tag) override {                                  \
        return &tag == &Interface::kPopupInterface ? static_cast<Interface*>(this) : Base::popupInterface(tag); \
    }

// What a popup's button hands on when pressed: a message for the server or a command for the home mode,
// made by the code above the display layer. Sent at most once; the action gives it up when sent.
class PopupSendable {
public:
    virtual ~PopupSendable() = default;
    virtual void send() = 0;
};

// A button of a popup with what pressing it does, in this order of preference: the popup's own hook
// (handleOwnButton); close only; close and
// send the message; close and hand on the command; without a callable, the popup's onActionButton with
// the id; else the callable (after closing, with closeFirst). Nothing while the popup is closing.
struct PopupButtonAction {
    Popup* popup = nullptr;
    Button* button = nullptr;
    std::unique_ptr<PopupSendable> command;
    std::unique_ptr<PopupSendable> message;
    int id = 0;
    bool closeOnly = false;
    bool closeFirst = false;
    std::function<void()> callable;

    void invoke();
};

class Popup : public Panel {
public:
    static constexpr int kDefaultKind = 18;
    // The shared clip file of popups and its stored names.
    static constexpr const char kPopupClipFile[] = "builtin/popup_parts.qc";
    static constexpr const char kContentNames[2][16] = {"content", "content_small"};
    static constexpr const char kTopFieldNames[2][16] = {"title", "title_text"};
    static constexpr const char kHiddenContentPart[] = "back_btn";
    static constexpr float kDesignHeight = 576.0f;

    explicit Popup(int kind = kDefaultKind) : kind_(kind) {}
    // A popup from an export of the shared popup clip file: its content widget on the first content
    // instance (the popup clip then sits at half the usable height, its title fields at the top edge) or
    // the second, above the backdrop of a full-screen popup; without full screen, a close button on the
    // content.
    Popup(int kind, const String& exportName, const PanelLook& look = PanelLook());
    // The same on an export of another clip file (a loaded one or one made in code).
    Popup(int kind, const String& clipFile, const String& exportName, const PanelLook& look);
    ~Popup() override;

    int getPopupKind() const override { return kind_; }
    int getKind() const { return getPopupKind(); }

    // The back button presses a visible close button (else only logs).
    void onBackButton(Button& button) override;
    // A popup answers the home screen's element query by its side-badge test.
    bool allowsHomeElement(int orderIndex) const final { return homeShowsSideBadge(orderIndex); }
    // Whether the home screen shows the side badge of this order index under the popup; none by default.
    virtual bool homeShowsSideBadge(int /*orderIndex*/) const { return false; }
    // What the home screen shows under the popup when it is on top: the side menu, the counter badges, the
    // group area, and whether the side bar starts at its alternative place.
    virtual bool homeShowsMenu() const { return false; }
    virtual bool homeShowsBadges() const { return false; }
    virtual bool homeShowsGroupArea() const { return true; }
    virtual bool homeUsesAltSideStart() const { return false; }
    void closeViaCloseButton() override;
    // The header also hides the content's own close and back instances.
    void showHeader() override;
    // Back, home and close buttons first; others run their first action.
    void onButtonPressed(Button& button) override;
    virtual void onCloseButton(Button&) {}
    // A button registered with an id (no command, message or callable) was pressed.
    virtual void onActionButton(Button*, int /*id*/) {}
    // The popup's own hook, asked first when a registered button is pressed: true when the popup handled
    // the button itself, and its action then does nothing more. The base handles none.
    virtual bool handleOwnButton(Button*) { return false; }

    ScalableWidget* content() const { return content_; }
    // The content widget is the popup's frame: a popup made without one is unframed.
    bool isUnframed() const override { return content_ == nullptr; }

    // Marks the popup's items: the item with `id` gets the state `on` (an empty id: every item). Popups
    // without items ignore it.
    virtual void setPopupItemsState(const String& /*id*/, bool /*on*/) {}
    // A value the server sends to the open popup of its kind (28686 to the popup of kind 54); popups that
    // take none ignore it.
    virtual void onServerValue(int64_t /*value*/, const String& /*text*/) {}
    // A server message for the open popup of its kind (the popups a row of the server's messages names):
    // true when the popup took it. The message stays the caller's; popups that take none answer false.
    virtual bool takeServerMessage(const Message& /*message*/) { return false; }
    // The server's matchmaking progress notice (20405: its state, players found and needed, two more ints
    // and a flag) to the open popup of a kind that shows it; popups that show none ignore it.
    virtual void onMatchProgress(const int32_t /*values*/[5], bool /*flag*/) {}
    // The player a popup is opened for (a list entry's id and name): true when the popup shows a player and
    // took this one; popups about no player answer false.
    virtual bool takePlayer(const LongId& /*id*/, const String& /*name*/) { return false; }
    // The popup as a receiver of the home's events and as a holder of a state the home reads; popups that
    // take them answer themselves (none by default).
    virtual IPopupEventReceiver* eventReceiver() { return nullptr; }
    // The popup as the interface of the tag (a pointer to that interface), null when it offers none such;
    // queryPopupInterface below is the typed way to ask.
    virtual void* popupInterface(const PopupInterfaceTag& /*tag*/) { return nullptr; }
    virtual const IPopupStateHolder* stateHolder() const { return nullptr; }
    // Whether an item-list event of the home refreshes the popup (the reward list does).
    virtual bool refreshesOnItemList() const { return false; }
    // The home's hint while the popup is on top (held: new hints wait): true when the popup shows its own
    // hint, and the home's pointer then stays; the base shows none.
    virtual bool updateHomeHint(bool /*held*/, float /*dt*/) { return false; }
    // Where a flying item that this popup takes lands on it (null: the popup takes none).
    virtual DisplayObject* flyingTarget() { return nullptr; }

    // The names of the popup clip's list area (the placeholders a list of the popup is made over).
    static constexpr const char kListAreaNames[2][16] = {"list_area", "list_area_alt"};
    // Resets the list area: each of the two instances of the popup's inner content (its content widget's
    // clip, else its own clip) is shown again, and a clip stops at its first frame; a missing one is skipped.
    void resetListArea();

    // Buttons owned by the popup and shown as its children.
    Button* addCloseButton(std::unique_ptr<Button> button);
    // The content widget and the close button of the popup's clip, as the construction from an export makes
    // them (once; nothing without a clip): for a popup made without a clip and given one by loadClip.
    void setUpPopupContent();
    // The close button on the content's close instance, made once (the construction from an export makes
    // it for a framed popup that is not full screen); the button, or null when the content has none.
    Button* setupCloseButton();
    Button* addAction(std::unique_ptr<Button> button, int id, std::function<void(int id)> action);
    // Buttons made on named children of the popup's clip (shown, frame 0): with an id for onActionButton;
    // the same with the label of a localisation key (empty: the clip's label stays); closing the popup
    // (visibility unchanged); a game button calling `callable` (after closing, with closeFirst) on a
    // child of `parent` (null: the popup's clip). Null (reported) when the child is missing.
    Button* addButtonWithId(const char* name, int id);
    Button* addButtonWithIdAndLabel(const char* name, int id, const String& labelKey);
    Button* addLabelledButton(const char* name, const String& labelKey);
    Button* addButtonWithCallback(const char* name, std::function<void()> callable, MovieClip* parent = nullptr,
                                  bool closeFirst = false);
    // A button that sends `message` / hands on `command` when pressed (and closes the popup).
    Button* addButtonWithMessage(const char* name, std::unique_ptr<PopupSendable> message);
    Button* addButtonWithCommand(const char* name, std::unique_ptr<PopupSendable> command);
    const std::vector<std::unique_ptr<PopupButtonAction>>& buttonActions() const { return actions_; }
    // A game button adopted on the named child of `parent` (shown, its clip at frame 0), heard by the popup
    // and registered with the id for onActionButton; the button stays where the child was, owned by that
    // clip. Null (reported) when the child is missing.
    GameButton* adoptGameButtonWithId(const char* name, int id, MovieClip& parent);
    // An existing button registered with an id for onActionButton: the popup becomes its listener and an
    // action is appended (a button registered twice answers with its first action). The button is not
    // shown, moved or re-framed.
    void registerButtonWithId(Button& button, int id);
    // The popup forgets the button (its actions and its adoption): for a button that goes before the
    // popup does.
    void forgetButton(const Button* button);

private:
    Button* makeClipButton(MovieClip* parent, const char* name, bool show);
    PopupButtonAction& addActionFor(Button* button);

    int kind_ = kDefaultKind;
    ScalableWidget* content_ = nullptr; // in the popup's clip
    std::vector<std::unique_ptr<Button>> buttons_;
    std::vector<std::unique_ptr<PopupButtonAction>> actions_;
};

// Moves an object up by half of what the usable screen is taller than the design height (nothing for
// null or a screen no taller).
void shiftToTopEdge(DisplayObject* object);

// A popup's four optional extras (a plain popup built for a short question shows none of them).
namespace popup_extras {
inline constexpr const char kNames[4][16] = {"extra_icon", "extra_info", "extra_badge", "extra_frame"};
} // namespace popup_extras
// Hides the extras in the popup's clip and, when it has an inner content widget, in that one's clip too.
void hidePopupExtras(Popup& popup);

// A popup that shows one text (the transient text popup and simple notices).
class TextPopup : public Popup {
public:
    QL_POPUP_CLASS(TextPopup, Popup, "text")
    // The notice kind (one of the engine's own, engine_popup_kinds::kNotice): the back button closes it
    // (it may have no close button) and the home screen's elements are hidden behind it.
    static constexpr int kNoticeKind = 1111;

    // On the shared parts' text export (a backing whose message shows the text, no buttons; a tap beside
    // it closes it), which stands in the middle of the usable screen wherever the popup is put (shown
    // centred or at the origin).
    TextPopup(int kind, const String& text);
    // The same on a clip export of the popups' clip file, placed as that export is.
    TextPopup(int kind, const String& text, const String& exportName);
    const String& getText() const { return text_; }
    void onBackButton(Button& button) override;
    bool keepsHomeElementsVisible() const override;
    void update(float dt) override;

private:
    void centreClip();

    String text_;
    bool centresClip_ = false;
};

// The kinds of the engine's own popups: from 1000 on, above every kind the game's data and server use, so
// that no popup of the engine answers a game popup's kind.
namespace engine_popup_kinds {
inline constexpr int kFirst = 1000;
inline constexpr int kListContent = 1004;
inline constexpr int kGallery = 1027;
inline constexpr int kQuitQuestion = 1031;
inline constexpr int kCodeRedeem = 1046;
inline constexpr int kConfirm = 1056;
inline constexpr int kQuestion = 1061;
inline constexpr int kNotes = 1062;
inline constexpr int kCodeDisplay = 1064;
inline constexpr int kStoredText = 1065;
inline constexpr int kRemoveTarget = 1066;
inline constexpr int kLineLogout = 1104;
inline constexpr int kRowChoice = 1164;
inline constexpr int kNotice = 1111;
inline constexpr int kSupport = 1120;
} // namespace engine_popup_kinds
static_assert(TextPopup::kNoticeKind == engine_popup_kinds::kNotice);

// The one registry of popup kinds: kind number, unique name, the class it makes and how to make one. A kind
// has one class, except the shared kinds (sharedPopupKinds below), whose listed classes each register under
// their own name and are made by name. The same class may serve several kinds.
class PopupKindRegistry {
public:
    using Factory = std::function<std::unique_ptr<Popup>(int kind)>;
    struct Entry {
        int kind = 0;
        String name;
        std::type_index type = std::type_index(typeid(Popup));
        String className; // without its namespace
        Factory factory;  // empty for a class that only its opener makes
    };

    // The game's registry; a registry of its own serves a test.
    static PopupKindRegistry& instance();

    // Registers class T for the kind under the name. The same kind, name and class again: nothing (true).
    // False (reported) when the name is empty or taken, the factory is missing, or another class holds the
    // kind and the kind is not shared by both classes.
    template <class T>
    bool registerKind(int kind, const String& name, Factory factory) {
        static_assert(std::is_base_of_v<Popup, T>);
        return registerClass(kind, name, typeid(T), std::move(factory));
    }
    // Registers class T for the kind as one that only its opener makes, from the data it shows (a battle's
    // result, an entry of the home, a character): the kind is held as for any class, but create and
    // createByName make nothing (reported).
    template <class T>
    bool registerOpenedKind(int kind, const String& name) {
        static_assert(std::is_base_of_v<Popup, T>);
        return registerClass(kind, name, typeid(T), Factory(), true);
    }
    bool registerClass(int kind, const String& name, const std::type_info& type, Factory factory,
                       bool madeByOpener = false);
    // Removes every class of the kind / the one entry of the name; false when there was none.
    bool unregisterKind(int kind);
    bool unregisterName(const String& name);
    bool isRegistered(int kind) const { return findEntry(kind) != nullptr; }
    bool hasName(const String& name) const { return findByName(name) != nullptr; }
    // The kind of a name, -1 when none.
    int findKind(const String& name) const;
    // The name of the kind's first registered class (null when none).
    const String* nameOf(int kind) const;
    // Every entry, in registration order, and those of one kind.
    const std::vector<Entry>& entries() const { return entries_; }
    std::vector<const Entry*> entriesOf(int kind) const;
    // Whether class T is registered for the kind.
    template <class T>
    bool holdsClass(int kind) const {
        return holdsType(kind, typeid(T));
    }
    bool holdsType(int kind, const std::type_info& type) const;
    // A new popup of the kind: null (reported) for an unknown kind and for a shared kind (its classes are
    // made by name), for a class its opener makes, and when the create function made another class or kind
    // than registered.
    std::unique_ptr<Popup> create(int kind) const;
    // Whether create makes a popup of the kind: one unshared class that the registry makes.
    bool canCreate(int kind) const;
    std::unique_ptr<Popup> createByName(const String& name) const;

    // The name of a class as the registry and the shared-kind list write it (no namespace).
    static String classNameOf(const std::type_info& type);

private:
    const Entry* findEntry(int kind) const;
    const Entry* findByName(const String& name) const;
    std::unique_ptr<Popup> make(const Entry& entry) const;

    std::vector<Entry> entries_;
};

// A kind given to more than one class: the kind and the classes that hold it (the registry refuses a
// second class for any other kind).
struct SharedPopupKind {
    int kind;
    std::vector<const char*> classes;
    const char* why;
};
const std::vector<SharedPopupKind>& sharedPopupKinds();
const SharedPopupKind* findSharedPopupKind(int kind);
// Whether the class is listed for the shared kind.
bool isSharedPopupClass(int kind, const String& className);

// The checked cast of a popup found by kind: the popup as a T, null (reported) when it is another class.
// A null popup is null, unreported. T names itself with QL_POPUP_CLASS.
void reportPopupCastMismatch(const Popup& popup, const std::type_info& wanted);
template <class T>
T* popupCast(Popup* popup) {
    if (popup == nullptr) {
        return nullptr;
    }
    if constexpr (std::is_same_v<T, Popup>) {
        return popup;
    } else {
        static_assert(std::is_same_v<typename T::PopupTagOwner, T>, "the class names itself with QL_POPUP_CLASS");
        if (auto* cast = static_cast<T*>(popup->popupInterface(T::kPopupInterface))) {
            return cast;
        }
        reportPopupCastMismatch(*popup, typeid(T));
        return nullptr;
    }
}

// The popup (found by kind) as interface I, asked through I::kPopupInterface; null for a null popup and for
// one that does not offer I.
template <class I>
I* queryPopupInterface(Popup* popup) {
    return popup != nullptr ? static_cast<I*>(popup->popupInterface(I::kPopupInterface)) : nullptr;
}
template <class I>
const I* queryPopupInterface(const Popup* popup) {
    return queryPopupInterface<I>(const_cast<Popup*>(popup));
}

// The text popup's create function.
std::unique_ptr<Popup> createTextPopup(int kind, const String& text);

} // namespace ql
