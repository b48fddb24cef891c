// The system message form of the kind-3 panel (ConnectionPopup): its four constructors, the mode
// set-up that picks its title and message, and its button handler.

#include <algorithm>
#include <utility>

#include "core/Log.h"
#include "core/StringBuilder.h"
#include "data/rows/Table01Data.h"
#include "ui/Button.h"
#include "ui/ConnectionPopup.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/ScreenTextHelpers.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// The question clip's parts that the form uses.
constexpr const char kSysMsgFirstButton[] = "ok_btn";
constexpr const char kSysMsgSecondButton[] = "cancel_btn";
constexpr const char kSysMsgThirdButton[] = "info_btn";
constexpr const char kSysMsgCloseButton[] = "close_btn";
constexpr const char kSysMsgHiddenPart[] = "back_btn";
constexpr const char kSysMsgFirstLabel[] = "ok_label";
constexpr const char kSysMsgSecondLabel[] = "cancel_label";
constexpr const char kSysMsgThirdLabel[] = "info_label";
// Tokens of the templates.
constexpr const char kSysMsgTextToken[] = "<TEXT>";
constexpr const char kSysMsgSecondToken[] = "<TEXT2>";
constexpr const char kSysMsgAmountToken[] = "<AMOUNT>";
constexpr const char kSysMsgNumberToken[] = "<NUMBER>";
constexpr const char kSysMsgNameToken[] = "<NAME>";
// Each token is eight characters plus the closing zero, hence 9. Their order is that of the
// numbers playerValues returns.
constexpr const char kSysMsgValueTokens[3][9] = {"<VALUE1>", "<VALUE2>", "<VALUE3>"};

// The row form of mode 20 (the language switch of a table-1 row): its own texts.
constexpr const char kSysMsgRowTitle[] = "Language";
constexpr const char kSysMsgRowMessage[] = "Play in <TEXT>? The game starts again in that language.";

// The fixed texts of the modes: the title's and the message's key with their English fallback.
struct SysMsgModeTexts {
    int mode;
    const char* title;
    const char* message;
};
// Only the English fallbacks stand here; the keys are built from the mode, so 31 looks up
// "system.31.title" and "system.31.message". setUpValue uses the row of kValueMode without a null
// check, so that row must stay in the table.
constexpr SysMsgModeTexts kSysMsgModeTexts[] = {
    {12, "Notice", "<TEXT>"},
    {20, "Reward waiting", "You have <NUMBER> waiting. Collect it now?"},
    {31, "Leave the game", "Do you want to leave the game?"},
    {58, "Your progress", "Level <VALUE1>, <VALUE2> trophies and <VALUE3> wins."},
    {87, "Update ready", "A new version is ready. The game starts again when you close this."},
    {88, "Maintenance", "The server is being serviced. Please come back later."},
    {100, "Notice", "<TEXT>"},
    {101, "Account linked", "Your account is now linked."},
    {102, "Account", "Linked to <TEXT>."},
    {103, "Account unlinked", "Your account is no longer linked."},
    {104, "Purchase pending", "Your purchase is still being processed."},
    {105, "Terms of service", "Please read and accept the terms of service to go on playing."},
    {106, "Your name", "You play as <TEXT>."},
    {107, "Privacy", "Please read how the game keeps your data."},
    {108, "More information", "Open the page to read more."},
    {109, "Data updated", "New game data was downloaded."},
    {110, "Support", "Customer support is not available right now."},
    {111, "Message", "<TEXT>"},
    {112, "Error", "Something went wrong: <TEXT>"},
    {116, "Notice", "<TEXT>"},
    {117, "Rate the game", "Do you enjoy the game? Please rate it."},
    {118, "Share", "Tell your friends about the game."},
};

// Gives null for a mode that has no row; setUpMode and setUpMessage then start from an empty title
// and message.
const SysMsgModeTexts* sysMsgTextsOf(int mode) {
    for (const SysMsgModeTexts& t : kSysMsgModeTexts) {
        if (t.mode == mode) {
            return &t;
        }
    }
    return nullptr;
}

String sysMsgText(const String& key, const char* fallback) { return popupPartsText(key.c_str(), fallback); }
String sysMsgTitle(int mode, const char* fallback) { return sysMsgText(String::format("system.%d.title", mode), fallback); }
String sysMsgBody(int mode, const char* fallback) { return sysMsgText(String::format("system.%d.message", mode), fallback); }

// Tells whether a message type is one of kSystemMessageTypes. pressSystemButton asks this before
// it hands a message to switchAccount.
bool sysMsgIsListed(int type) {
    return std::find(std::begin(ConnectionPopup::kSystemMessageTypes), std::end(ConnectionPopup::kSystemMessageTypes),
                     type) != std::end(ConnectionPopup::kSystemMessageTypes);
}

// The offer templates: the amount (grouped), the number and the name filled in.
String sysMsgOfferText(const char* key, const char* fallback, const SystemMessage& message) {
    // The name goes in last, so a token spelled inside a name is not filled in turn: a name of
    // "<NUMBER>" is shown as it is.
    return popupPartsText(key, fallback)
        .replace(String(kSysMsgAmountToken), formatNumber(message.amount, languageGroupsDigits()))
        .replace(String(kSysMsgNumberToken), String::format("%d", message.number))
        .replace(String(kSysMsgNameToken), message.name);
}

// A named part of the popup's clip, else of its content's clip.
DisplayObject* sysMsgPart(const Popup& popup, const char* name) {
    DisplayObject* part = popup.getClip() != nullptr ? popup.getClip()->getChildByName(name) : nullptr;
    if (part == nullptr && popup.content() != nullptr && popup.content()->getClip() != nullptr) {
        part = popup.content()->getClip()->getChildByName(name);
    }
    return part;
}

void sysMsgHide(const Popup& popup, const char* name) {
    if (DisplayObject* part = sysMsgPart(popup, name)) {
        part->setVisible(false);
    }
}

// setFieldText on the widget that holds the field: the popup's clip, else its content's.
bool sysMsgSetField(Popup& popup, const char* name, const String& text, bool fitIfTaller, bool relayout, bool markup) {
    ClipWidget* widget = &popup;
    // The content is chosen only when the popup itself lacks the named child. If neither has it,
    // setFieldText is still called and its result is passed on.
    if (popup.getChildByName(name) == nullptr && popup.content() != nullptr) {
        widget = popup.content();
    }
    return setFieldText(*widget, name, text, fitIfTaller, relayout, markup);
}

} // namespace

SystemMessageServices& systemMessageServices() {
    // One set of services is shared by all panels and made at the first call. Its handlers may be
    // empty, and calling an empty std::function throws, so each use below tests the handler first.
    static SystemMessageServices services;
    return services;
}

SystemMessageServices setSystemMessageServices(SystemMessageServices services) {
    // After the swap the parameter holds the former services, which go back to the caller. Keeping
    // them lets the caller put them in place again later.
    std::swap(systemMessageServices(), services);
    return services;
}

String systemMessageExport() {
    // The parts are registered before the export's name is handed out, so that a clip can be made
    // from it.
    registerPopupParts();
    return String(popup_parts::kQuestionExport);
}

namespace {

// The engine's creators give the panel the shared question clip.
std::unique_ptr<ConnectionPopup> sysMsgLoaded(std::unique_ptr<ConnectionPopup> panel) {
    panel->loadClip(String(Popup::kPopupClipFile), systemMessageExport());
    return panel;
}

} // namespace

// Loads nothing itself: it marks the panel as a system form and centres the clip that sysMsgLoaded
// has already loaded. Each set-up method calls it first.
void ConnectionPopup::loadSystemClip() {
    systemForm_ = true;
    plain_ = true;
    if (getClip() != nullptr) {
        centrePopupOfParts(*this);
    }
}

void ConnectionPopup::createSystemButtons() {
    // A repeated call does nothing. setUpMessage relies on this: the platform offer makes the
    // buttons early to write "Load" on the first, and the call at its end would otherwise add them
    // again and put "OK" back. Without a clip the flag stays clear, so a later call can still make
    // them.
    if (systemButtonsMade_ || getClip() == nullptr) {
        return;
    }
    systemButtonsMade_ = true;
    firstButton_ = addButtonWithId(kSysMsgFirstButton, 0);
    secondButton_ = addButtonWithId(kSysMsgSecondButton, 1);
    setPopupButtonLabel(firstButton_, kSysMsgFirstLabel, popupPartsText("system.button.ok", "OK"));
    setPopupButtonLabel(secondButton_, kSysMsgSecondLabel, popupPartsText("system.button.close", "Close"));
}

void ConnectionPopup::fillDefaultButtonLabels() {
    // The two buttons' clips: a label left empty (by a mode, or by a text table without the key) gets the
    // button's default text again, and the clip's texts are laid out anew.
    const struct {
        Button* button;
        const char* field;
        const char* key;
        const char* fallback;
    } labels[] = {{firstButton_, kSysMsgFirstLabel, "system.button.ok", "OK"},
                  {secondButton_, kSysMsgSecondLabel, "system.button.close", "Close"}};
    for (const auto& l : labels) {
        TextField* field = l.button != nullptr ? findButtonField(l.button, l.field) : nullptr;
        // A label that already has text is left alone, so one set by a mode, such as "Go" or
        // "Load", is kept. A missing button or field is passed over.
        if (field == nullptr || !field->getText().isEmpty()) {
            continue;
        }
        setPopupButtonLabel(l.button, l.field, popupPartsText(l.key, l.fallback));
        refreshTextFieldsRecursive(l.button, false, false, false);
    }
}

void ConnectionPopup::showSystemTexts(const String& title, const String& message, bool messageFit, bool messageMarkup) {
    // The texts are kept before the clip is looked at, so shownTitle and shownMessage answer even
    // when there is nothing to draw them on.
    shownTitle_ = title;
    shownMessage_ = message;
    if (getClip() == nullptr) {
        return;
    }
    sysMsgSetField(*this, "title", title, false, true, false);
    sysMsgSetField(*this, "message", message, true, messageFit, messageMarkup);
}

// The system message forms are made without a clip: each keeps what it was made from and sets itself up
// once its creator has loaded the clip (onClipLoaded).
ConnectionPopup::ConnectionPopup(int mode) : Popup(kKind) {
    systemForm_ = true;
    systemSetUp_ = [this, mode] { setUpMode(mode, String(), String(), true); };
}

ConnectionPopup::ConnectionPopup(int mode, const String& text) : Popup(kKind) {
    systemForm_ = true;
    // The text is copied into the closure, because set-up runs after the constructor has returned.
    // Markup is off here, where the caller supplies the text, and on in the form that takes a mode
    // alone.
    systemSetUp_ = [this, mode, text] { setUpMode(mode, text, String(), false); };
}

ConnectionPopup::ConnectionPopup(ValueTag, int value) : Popup(kKind) {
    systemForm_ = true;
    systemSetUp_ = [this, value] { setUpValue(value); };
}

ConnectionPopup::ConnectionPopup(RowTag, const GameData& row, const String& label) : Popup(kKind) {
    systemForm_ = true;
    // The label is copied but the row is held by reference, and setUpRow then keeps its address
    // until a button is pressed. The row must therefore outlive the panel.
    systemSetUp_ = [this, &row, label] { setUpRow(row, label); };
}

ConnectionPopup::ConnectionPopup(int mode, const SystemMessage& message, const String* text) : Popup(kKind) {
    systemForm_ = true;
    // The message and the text are both copied, and a null text becomes an empty string. Nothing
    // passed to this constructor has to live on after it.
    systemSetUp_ = [this, mode, message, given = text != nullptr ? *text : String()] { setUpMessage(mode, message, given); };
}

void ConnectionPopup::onClipLoaded() {
    if (!systemSetUp_) {
        return;
    }
    setUpPopupContent();
    // The set-up is moved out and the member cleared before it runs, so a second clip load finds
    // nothing to do. The explicit null is needed because a moved-from std::function may still hold
    // something. The local also keeps the closure alive while it runs.
    const std::function<void()> setUp = std::move(systemSetUp_);
    systemSetUp_ = nullptr;
    setUp();
    // The texts laid out anew on the loaded clip.
    refreshTextFieldsRecursive(this, false, false, false);
}

void ConnectionPopup::setUpValue(int value) {
    loadSystemClip();
    sysMsgHide(*this, kSysMsgThirdButton);
    sysMsgHide(*this, kSysMsgHiddenPart);
    createSystemButtons();
    // The close button stays: this form is the one that has it.
    systemCloseButton_ = getClip() != nullptr ? closeButton() : nullptr;
    popupKind_ = kValueMode;
    value_ = value;
    // The lookup uses kValueMode, the same mode stored in popupKind_, so the texts and the later
    // button handling belong together.
    const SysMsgModeTexts* texts = sysMsgTextsOf(kValueMode);
    showSystemTexts(sysMsgTitle(kValueMode, texts->title),
                    sysMsgBody(kValueMode, texts->message).replace(String(kSysMsgNumberToken), formatNumber(value, languageGroupsDigits())),
                    false, true);
}

void ConnectionPopup::setUpRow(const GameData& row, const String& label) {
    loadSystemClip();
    sysMsgHide(*this, kSysMsgThirdButton);
    sysMsgHide(*this, kSysMsgHiddenPart);
    createSystemButtons();
    systemCloseButton_ = getClip() != nullptr ? closeButton() : nullptr;
    // This form shares kValueMode with setUpValue. What tells them apart on a press is dataRow_:
    // set here, it leads to switchToRow; left null, it leads to useValue.
    popupKind_ = kValueMode;
    dataRow_ = &row;
    showSystemTexts(sysMsgText(String("system.20.row.title"), kSysMsgRowTitle),
                    sysMsgText(String("system.20.row.message"), kSysMsgRowMessage).replace(String(kSysMsgTextToken), label),
                    false, true);
}

// Sets up the forms that are picked by mode alone or by mode and text. The listed texts are
// fetched first, the switch fills their tokens or changes buttons, and the result is shown last.
// The buttons are made before the switch because some cases relabel the first one.
void ConnectionPopup::setUpMode(int mode, const String& text, const String& secondText, bool markup) {
    loadSystemClip();
    popupKind_ = mode;
    createSystemButtons();
    const SysMsgModeTexts* texts = sysMsgTextsOf(mode);
    String title;
    String message;
    const String textToken(kSysMsgTextToken);
    if (texts != nullptr) {
        title = sysMsgTitle(mode, texts->title);
        message = sysMsgBody(mode, texts->message);
    }
    switch (mode) {
    case 87:
        closeAction = true;
        break;
    case 105:
    case 107:
        if (TextField* field = findPopupField(*this, "message")) {
            // The message font shrinks by 2 but is not set below 2: 14 becomes 12, and 3 becomes
            // 2. This comes before showSystemTexts, so the text is laid out at the new size.
            field->setFontSize(std::max(field->getFontSize() - 2, 2));
        }
        break;
    case 106: {
        const SystemMessageServices& services = systemMessageServices();
        // Without a playerText handler the token is replaced by nothing, so it does not show up in
        // the message.
        message = message.replace(textToken, services.playerText ? services.playerText() : String());
        break;
    }
    case 58: {
        const SystemMessageServices& services = systemMessageServices();
        // Without a playerValues handler all three numbers are 0. With 5, 40 and 30 the fallback
        // text reads "Level 5, 40 trophies and 30 wins."
        const std::array<int64_t, 3> values = services.playerValues ? services.playerValues() : std::array<int64_t, 3>{};
        for (size_t i = 0; i < values.size(); ++i) {
            message = message.replace(String(kSysMsgValueTokens[i]), formatNumber(static_cast<int>(values[i]), languageGroupsDigits()));
        }
        sysMsgHide(*this, kSysMsgSecondButton);
        // This is the only mode here that makes the third button. The check after the switch sees
        // that it exists and so does not hide its part.
        thirdButton_ = getClip() != nullptr ? addButtonWithId(kSysMsgThirdButton, 2) : nullptr;
        setPopupButtonLabel(thirdButton_, kSysMsgThirdLabel, popupPartsText("system.58.button", "More"));
        break;
    }
    case kNoticeMode:
    case 100:
    case 102:
    case 112:
    case 116:
        message = message.replace(textToken, text);
        break;
    case 111: {
        // The text goes into the inner template first, and that into the message. <TEXT2> is
        // filled last, so it is replaced whether it stands in the message, the template or the
        // text.
        const String inner = popupPartsText("system.111.template", "<TEXT>").replace(textToken, text);
        message = message.replace(textToken, inner).replace(String(kSysMsgSecondToken), secondText);
        break;
    }
    case 108:
        // The text is not shown; it is kept as the address that the first button opens.
        storedText_ = text;
        break;
    case 110:
    case 117:
    case 118:
        // The label's key comes from the mode, as in "system.117.button". Its fallback is "OK" for
        // mode 110 and "Go" for 117 and 118.
        setPopupButtonLabel(firstButton_, kSysMsgFirstLabel,
                            sysMsgText(String::format("system.%d.button", mode), mode == 110 ? "OK" : "Go"));
        break;
    default:
        break; // fixed texts, or (an unlisted mode) an empty title and message
    }
    sysMsgHide(*this, kSysMsgHiddenPart);
    if (thirdButton_ == nullptr) {
        sysMsgHide(*this, kSysMsgThirdButton);
    }
    // setUpValue and setUpRow are the set-ups that fill systemCloseButton_. Here it is normally
    // null, so the clip's close button is hidden.
    if (systemCloseButton_ == nullptr) {
        sysMsgHide(*this, kSysMsgCloseButton);
    }
    showSystemTexts(title, message, false, markup);
}

void ConnectionPopup::takeMessage(const SystemMessage& message) {
    // A message without a player record is only logged; it is stored all the same.
    if (!message.hasRecord) {
        debugLog(String::format("system message %d without a player record", message.type));
    }
    serverMessage_ = message;
}

// Two things steer this form: the message's type picks the account offers, and for other types the
// mode picks a listed text. The offers replace popupKind_ with the outcome they reached, so
// pressSystemButton acts on that outcome rather than on the mode passed in.
void ConnectionPopup::setUpMessage(int mode, const SystemMessage& message, const String& given) {
    loadSystemClip();
    popupKind_ = mode;
    String title;
    String body;
    // Markup stays off for the three offer types, whose text can carry a name from the message.
    // The default case turns it on.
    bool markup = false;
    const String offerTitle = popupPartsText("system.offer.title", "Another account");
    switch (message.type) {
    case 22687:
    case 23494:
    case 24221: {
        takeMessage(message);
        const bool platform = message.type == 22687;
        const bool recovered = message.type == 24221;
        if (message.type == 23494) {
            offerFlag_ = true;
        }
        if (recovered) {
            closeAction = true;
        }
        // The flag is looked at before the target, except for a recovered account. Type 23494 with
        // the flag set gives the flagged offer whether or not it has a target; type 24221 with the
        // flag and a target gives the normal offer in its "recovered" wording.
        if (message.flag && !recovered) {
            popupKind_ = kFlaggedOfferMode;
            title = offerTitle;
            body = sysMsgOfferText("system.offer.flagged", "<NAME> (<NUMBER> characters, <AMOUNT> gems) is linked elsewhere.",
                                   message);
            // Takes back the offerFlag_ that type 23494 set above, so a flagged offer does not
            // carry it.
            offerFlag_ = false;
        } else if (message.hasTarget) {
            popupKind_ = kOfferMode;
            title = offerTitle;
            body = platform    ? sysMsgOfferText("system.offer.platform", "Load <NAME> (<NUMBER> characters, <AMOUNT> gems)?", message)
                   : recovered ? sysMsgOfferText("system.offer.recovered", "<NAME> (<NUMBER> characters, <AMOUNT> gems) was found. Load it?", message)
                               : sysMsgOfferText("system.offer.switch", "Switch to <NAME> (<NUMBER> characters, <AMOUNT> gems)?", message);
            // The buttons are made early only when the clip itself holds the first one, since the
            // new label needs a button to stand on.
            if (platform && getClip() != nullptr && getClip()->getChildByName(kSysMsgFirstButton) != nullptr) {
                createSystemButtons();
                setPopupButtonLabel(firstButton_, kSysMsgFirstLabel, popupPartsText("system.offer.load", "Load"));
            }
        } else {
            // No target means there is nothing to load. Each type still gets a kind of its own,
            // because a press clears closeAction for the recovered notice and offerFlag_ for the
            // switch notice.
            popupKind_ = platform ? kPlatformNoticeMode : recovered ? kRecoveredNoticeMode : kSwitchNoticeMode;
            title = popupPartsText("system.offer.none.title", "Account");
            body = popupPartsText("system.offer.none", "No other account was found.");
        }
        if (!platform) {
            // A panel of the same mode already open gives way: its flag is cleared first, then it closes.
            PopupManager* manager = PopupManager::findInstance();
            // The search uses the kind chosen above, so it looks for an open offer when this is an
            // offer and for an open notice when it is a notice. The test against this keeps the
            // panel from closing itself.
            ConnectionPopup* open = findSystemMessagePanel(manager, popupKind_);
            if (open != nullptr && open != this) {
                if (recovered) {
                    open->setCloseAction(false);
                } else {
                    open->clearOfferFlag();
                }
                open->close();
            }
        }
        break;
    }
    default:
        // Nothing is taken from the message; a listed mode shows its own texts.
        markup = true;
        if (const SysMsgModeTexts* texts = sysMsgTextsOf(mode)) {
            title = sysMsgTitle(mode, texts->title);
            body = sysMsgBody(mode, texts->message).replace(String(kSysMsgTextToken), given);
        }
        break;
    }
    // Modes 113 and 114 overwrite whatever title and body the switch left. They have no row in
    // kSysMsgModeTexts, so their texts come from here alone.
    if (mode == 113 || mode == 114) {
        serverMessage_ = message;
        title = popupPartsText("system.113.title", "Account transfer");
        const SystemMessageServices& services = systemMessageServices();
        // homeValue is tested before it is called, and is asked in mode 114 only. The linked
        // wording needs a result of exactly 1; without the handler the other wording is used.
        const bool linked = mode == 114 && services.homeValue && services.homeValue(kTemplateHomeValue) == 1;
        body = (mode == 113 ? popupPartsText("system.113.message", "Your transfer code is <TEXT>.")
                : linked    ? popupPartsText("system.114.message.linked", "<TEXT> is linked to this device.")
                            : popupPartsText("system.114.message", "Use <TEXT> on your other device."))
                   .replace(String(kSysMsgTextToken), given);
    }
    // For the platform offer the buttons may exist already, and then this call changes nothing.
    createSystemButtons();
    sysMsgHide(*this, kSysMsgThirdButton);
    sysMsgHide(*this, kSysMsgHiddenPart);
    sysMsgHide(*this, kSysMsgCloseButton);
    shownTitle_ = title;
    shownMessage_ = body;
    if (getClip() != nullptr) {
        sysMsgSetField(*this, "title", title, false, true, false);
        sysMsgSetField(*this, "message", body, true, true, markup);
    }
}

// A system form answers with the texts it stored itself; other forms of the panel answer through
// title() and errorText().
const String& ConnectionPopup::shownTitle() const { return systemForm_ ? shownTitle_ : title(); }

const String& ConnectionPopup::shownMessage() const { return systemForm_ ? shownMessage_ : errorText(); }

void ConnectionPopup::onButtonPressed(Button& button) {
    // A button that was never made is a null pointer and cannot equal the address of a pressed
    // one, so no separate null checks are needed.
    if (systemForm_ && (&button == firstButton_ || &button == secondButton_ || &button == thirdButton_)) {
        pressSystemButton(&button == firstButton_, &button == thirdButton_);
        return;
    }
    Popup::onButtonPressed(button);
}

void ConnectionPopup::pressSystemButton(bool first, bool third) {
    // Further presses are ignored once the panel is closing, so a quick second tap cannot run a
    // service twice.
    if (isClosing() || isClosed()) {
        return;
    }
    const SystemMessageServices& services = systemMessageServices();
    // A case that breaks goes on to close() at the end, while one that returns leaves the panel
    // open. The services are therefore called before the panel starts to close, and a missing
    // handler still lets the press close it.
    switch (popupKind_) {
    case kNoticeMode:
        if (first) {
            return; // the notice stays until it is closed
        }
        break;
    case kOfferMode:
        // The offered account: the platform and recovered offers, as the switch offer, load it.
        if (first && serverMessage_.hasTarget && sysMsgIsListed(serverMessage_.type) && services.switchAccount) {
            services.switchAccount(serverMessage_);
        }
        break;
    case kValueMode:
        // With a row set, a missing switchToRow does not fall back to useValue: value_ was not
        // filled by that form.
        if (first && dataRow_ != nullptr) {
            if (services.switchToRow) {
                services.switchToRow(*dataRow_);
            }
        } else if (first && services.useValue) {
            services.useValue(value_);
        }
        break;
    case kSwitchNoticeMode:
        // Either button clears the flag, and does so before the panel closes.
        offerFlag_ = false;
        break;
    case 87:
        if (first) {
            closeAction = false; // the player takes the update page instead of the restart
            if (services.openScreen) {
                services.openScreen(87);
            }
        }
        break;
    case kRecoveredNoticeMode:
        // Cleared by either button, unlike mode 87, where the second button leaves closeAction
        // set.
        closeAction = false;
        break;
    case 31:
        if (first && services.quitGame) {
            services.quitGame();
        }
        break;
    case 108:
        if (first && !storedText_.isEmpty()) {
            openLink(storedText_); // only plain https addresses leave the game
        }
        break;
    case 58:
    case kFlaggedOfferMode:
        // The second button only closes. The screen is opened under the panel's current kind, so
        // mode 58 passes 58 and the flagged offer passes kFlaggedOfferMode.
        if ((third || first) && services.openScreen) {
            services.openScreen(popupKind_);
        }
        break;
    default:
        break;
    }
    close();
}

std::unique_ptr<ConnectionPopup> createSystemMessagePanel(int mode) {
    return sysMsgLoaded(std::make_unique<ConnectionPopup>(mode));
}

std::unique_ptr<ConnectionPopup> createSystemMessagePanel(int mode, const String& text) {
    return sysMsgLoaded(std::make_unique<ConnectionPopup>(mode, text));
}

std::unique_ptr<ConnectionPopup> createSystemValuePanel(int value) {
    // The tag picks the constructor: a bare int would be taken as a mode.
    return sysMsgLoaded(std::make_unique<ConnectionPopup>(ConnectionPopup::ValueTag{}, value));
}

std::unique_ptr<ConnectionPopup> createSystemRowPanel(const GameData& row, const String& label) {
    return sysMsgLoaded(std::make_unique<ConnectionPopup>(ConnectionPopup::RowTag{}, row, label));
}

std::unique_ptr<ConnectionPopup> createSystemMessagePanel(int mode, const SystemMessage& message, const String* text) {
    // The text may be null and is read only while the panel is being constructed.
    return sysMsgLoaded(std::make_unique<ConnectionPopup>(mode, message, text));
}

} // namespace ql
