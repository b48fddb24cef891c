/*
 * Prepares the player support service and the web help page, and passes the device's push token
 * on. One shared AccountInfo holds the account texts, the settings and the token. openSupport and
 * openHelpFromHelpButton first run startSupport, then sendSupportAttributes, and only then show a
 * conversation or a page. Most support operations do nothing until startSupport has installed the
 * service, which needs an API key. PushTokenRegistration sends the token to the game server and
 * stores it in AccountInfo, which hands it to support at once or when support starts.
 */
#include "app/AccountInfo.h"

#include <memory>
#include <utility>

#include "app/AppGlobals.h"
#include "app/GameInstance.h"
#include "app/ClientSession.h"
#include "app/HomeMode.h"
#include "app/LoadingState.h"
#include "app/ModeManager.h"
#include "app/PlatformAccount.h"
#include "app/SupportService.h"
#include "app/WebPage.h"
#include "core/BuildInfo.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/CachedColumn.h"
#include "data/GameData.h"
#include "data/LanguageSettingsTexts.h"
#include "data/SelectedGameData.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table03Data.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "home/PlayerState.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "port/device/DeviceInfo.h"
#include "ui/ConnectionPopup.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

// The single holder behind create, get and destroy; pointers obtained from get or create dangle
// after destroy.
std::unique_ptr<AccountInfo>& accountInfo() {
    static std::unique_ptr<AccountInfo> info;
    return info;
}

// Null when there is no game, no mode manager or no home mode; the cast keeps a null pointer null.
HomeMode* currentHome() {
    GameInstance* game = GameInstance::current();
    ModeManager* modes = game != nullptr ? game->modeManager() : nullptr;
    return modes != nullptr ? static_cast<HomeMode*>(modes->currentHomeMode()) : nullptr;
}

String idText(const LongId& id) { return formatLongId(id); }

bool holdsLanguage(const std::vector<String>& languages, const String& language) {
    for (const String& entry : languages) {
        if (entry == language) {
            return true;
        }
    }
    return false;
}

} // namespace

// A second call returns the existing object with its state unchanged.
AccountInfo* AccountInfo::create() {
    if (accountInfo() == nullptr) {
        accountInfo() = std::make_unique<AccountInfo>();
    }
    return accountInfo().get();
}

void AccountInfo::destroy() { accountInfo().reset(); }

AccountInfo* AccountInfo::get() { return accountInfo().get(); }

// The order of the four texts is fixed: user token, platform id, domain, API key. The last three
// reach the service only through install, so they count only if set before support starts; the
// user token is read at each sendSupportAttributes.
void AccountInfo::takeAccount(const LongId& id, const String texts[4]) {
    accountId = id;
    supportUserToken = texts[0];
    supportPlatformId = texts[1];
    supportDomain = texts[2];
    supportApiKey = texts[3];
}

// A null id or text empties its field instead of keeping the old value. The array itself must hold
// four pointers.
void AccountInfo::replaceAccount(const LongId* id, const String* const texts[4]) {
    accountId = id != nullptr ? *id : LongId();
    // Same order as in takeAccount; the two must stay alike.
    String* held[4] = {&supportUserToken, &supportPlatformId, &supportDomain, &supportApiKey};
    for (int i = 0; i < 4; ++i) {
        *held[i] = texts[i] != nullptr ? *texts[i] : String();
    }
}

// Runs again before each attribute send, so it must be repeatable. A setting absent from the table
// keeps the value it had, and the row's texts are taken even when no table is registered.
void AccountInfo::takeSupportSettings() {
    if (DataTable09* table = DataTable09::getRegistered()) {
        const auto takeBool = [table](const char* name, bool& value) {
            if (const Table03Data* row = table->findSetting(String(name), false)) {
                value = row->boolValue;
            }
        };
        takeBool("SupportOff", settings.supportOff);
        takeBool("SupportLanguageSwitch", settings.languageSwitch);
        takeBool("SupportNewPlayerMode", settings.newPlayerSwitch);
        takeBool("SupportHelpPage", settings.helpPageAllowed);
        if (const Table03Data* row = table->findSetting(String("SupportHelpParameter"), false)) {
            settings.helpParameter = row->textValue;
        }
        if (const Table03Data* row = table->findSetting(String("SupportSpareThreshold"), false)) {
            settings.threshold = row->intValue;
        }
        if (const Table03Data* row = table->findSetting(String("SupportLanguages"), false)) {
            // Without the clear, each further run would append the same languages again.
            settings.languages.clear();
            for (int i = 0; i < row->textValues.count(); ++i) {
                settings.languages.push_back(row->textValues.at(i));
            }
        }
    }
    takeRowSupportTexts();
}

void AccountInfo::takeRowSupportTexts() {
    const GameData* data = getSelectedGameData();
    if (data == nullptr) {
        // No row selected now: nothing taken from the last one is kept (its name, links, language or page
        // ban). Texts not taken from a row stay.
        if (!settings.rowTextsTaken) {
            return;
        }
        // Once this is false, later calls without a row return early, so texts set by other means
        // are not wiped.
        settings.rowTextsTaken = false;
        settings.rowName = String();
        settings.faqLink = String();
        settings.contactLink = String();
        settings.helpLinkTemplate = String();
        settings.rowLanguage = String();
        settings.rowForbidsHelpPage = false;
        return;
    }
    namespace lt = language_texts;
    // The column objects are built once and kept for the program's life; the row to read is passed
    // in each time.
    static const CachedTextColumn faq(lt::kSupportFaqLinkColumn);
    static const CachedTextColumn contact(lt::kSupportContactLinkColumn);
    static const CachedTextColumn help(lt::kHelpLinkColumn);
    static const CachedTextColumn language(lt::kSupportLanguageColumn);
    static const CachedColumnIndex helpOff(lt::kHelpPageOffColumn);
    settings.rowTextsTaken = true;
    settings.rowName = data->getName();
    settings.faqLink = faq.readCachedColumnText(data);
    settings.contactLink = contact.readCachedColumnText(data);
    settings.helpLinkTemplate = help.readCachedColumnText(data);
    settings.rowLanguage = language.readCachedColumnText(data);
    const int helpOffColumn = helpOff.indexFor(*data);
    // A negative index counts as no ban, and the test must come before the column is read.
    settings.rowForbidsHelpPage = helpOffColumn >= 0 && data->getBoolColumn(helpOffColumn);
}

// Installs the service once; later calls return at once.
void AccountInfo::startSupport() {
    if (supportStarted) {
        return;
    }
    // Has to precede the parameters below, which copy the links and the off switch from settings.
    takeSupportSettings();
    SupportServiceParams params;
    params.disabled = settings.supportOff;
    params.faqLink = settings.faqLink;
    params.contactLink = settings.contactLink;
    selectSupportService(params);
    // supportStarted stays false here, so a later call tries again once a key is present. The
    // settings have been taken by then, which lets the help page work without a key.
    if (supportApiKey.isEmpty()) {
        return; // support stays off: every support operation does nothing
    }
    SupportService& service = getSupportService();
    service.install(supportApiKey, supportDomain, supportPlatformId);
    supportStarted = true;
    // Hands over a token that arrived before support was started.
    if (!pushToken.empty()) {
        service.registerPushToken(pushToken.data(), pushTokenLength());
    }
}

// Null bytes or a length of zero or less clear the stored token. Before support starts the token
// is only stored, and startSupport registers it.
void AccountInfo::setPushToken(const uint8_t* bytes, int32_t length) {
    if (bytes == nullptr || length <= 0) {
        pushToken.clear();
    } else {
        pushToken.assign(bytes, bytes + length);
    }
    if (supportStarted) {
        // An empty token reaches support too: it must not keep the token of an earlier account.
        getSupportService().registerPushToken(pushToken.empty() ? nullptr : pushToken.data(), pushTokenLength());
    }
}

namespace {
constexpr const char kOtherEnvironmentText[] = "other";
constexpr const char kSupportInitialMessageKey[] = "TID_SUPPORT_INITIAL_MESSAGE";
} // namespace

// A non-null bundleVersion takes the place of the build's version, even when it is empty. An empty
// result falls through to the numbered form: 7 restarts give "48.300.7".
String supportVersionText(int32_t restarts, const char* bundleVersion) {
    const char* fixed = bundleVersion != nullptr ? bundleVersion : buildInfo().version;
    return fixed != nullptr && fixed[0] != '\0' ? String(fixed) : String::format("%d.%d.%d", 48, 300, restarts);
}

// Gathers account, player and settings, logs in to the support service, then rebuilds its metadata
// and issue fields from scratch. Does nothing until support has started.
void AccountInfo::sendSupportAttributes(const String& topic) {
    if (!supportStarted) {
        return;
    }
    // Read again because the selected row or the table may differ from when support started.
    takeSupportSettings();
    GameInstance* game = GameInstance::current();
    const HomeMode* home = currentHome();
    LongId id = accountId;
    // The account taken earlier wins; next comes the credential slot of the home session, and the
    // stored id is asked for only when there is no home session. An invalid slot leaves the id
    // zero.
    if (id.isZero()) {
        // The account of the credential in use, whichever mode runs.
        LongId stored;
        if (home != nullptr && home->session() != nullptr) {
            const LoadingState& loading = home->session()->loading();
            if (const CredentialSlot& slot = loading.getCredential(loading.slotIndex()); slot.valid) {
                id = LongId(slot.idHigh, slot.idLow);
            }
        } else if (game != nullptr && game->session().storedAccountId(stored)) {
            id = stored;
        }
    }
    // The game's user id text, when there is one, takes precedence over the formatted id.
    const String identifier = game != nullptr && !game->userIdText().isEmpty() ? game->userIdText() : idText(id);
    // Read before saveValueA, so everything below reports the value as it was at this point. At -1
    // nothing is saved.
    const int32_t savedA = game != nullptr ? game->savedValueA() : 0;
    if (game != nullptr && savedA != -1) {
        game->saveValueA();
    }
    String playerName;
    int32_t playerCount = 0;
    const PlayerState* player = home != nullptr ? home->player() : nullptr;
    if (player != nullptr) {
        playerName = player->name;
        playerCount = player->getCount(); // the player state's count value
        if (game != nullptr) {
            // Remembers the player for calls made outside the home, which read it back in the
            // branch below.
            game->keepPlayerText(playerName, playerCount);
        }
    } else if (game != nullptr) {
        // Outside the home: the player the attributes saw last.
        playerName = game->playerText();
        playerCount = game->playerFlag();
    }
    SupportService& service = getSupportService();
    service.login(identifier, playerName, String(), supportUserToken);
    // Some entries, such as the player, are added only in certain cases; without this clear an
    // earlier call's values could remain.
    service.clearMetadata();
    // The program's own version; a build without one names the client's version and its restarts.
    const String version = supportVersionText(game != nullptr ? game->restartCount() : 0);
    if (settings.languageSwitch && !settings.rowName.isEmpty()) {
        // The device's own language unless one was given here.
        const String device =
            preferredLanguage.isEmpty() ? String(getDeviceInfo().preferredLanguage().c_str()) : preferredLanguage;
        // The device language is used if it is listed or if the row names none. With "en" and "fr"
        // listed and device "de", a row language "en" gives "en", while an empty one gives "de".
        const String language =
            holdsLanguage(settings.languages, device) || settings.rowLanguage.isEmpty() ? device : settings.rowLanguage;
        service.setLanguage(language);
    }
    // Mode 3 needs both the switch and a count below 1: with the switch on, count 0 gives 3 and
    // count 1 gives 0.
    service.setConversationMode(settings.newPlayerSwitch && playerCount < 1 ? 3 : 0);
    service.addMetadata(String("version"), version);
    if (const PlatformAccount* account = PlatformAccount::global()) {
        service.addMetadata(String("platform_account"), account->identifier());
    }
    // Tests the live player, not the remembered one, so outside the home the name reaches the
    // login but not the metadata.
    if (player != nullptr) {
        service.addMetadata(String("player"), playerName);
        service.addMetadata(String("count"), String::format("%d", playerCount));
    }
    // A threshold of -1 turns this off. With threshold 5 the call is made from a saved value of 5
    // upwards.
    if (settings.threshold != -1 && savedA >= settings.threshold) {
        service.spareSupportOperation();
    }
    service.addIssueField(String("saved"), String("n"), String::format("%d", savedA));
    String dataName("DEFAULT");
    if (!settings.rowName.isEmpty()) {
        dataName.copyConvertedCase(settings.rowName, 1);
    }
    service.addIssueField(String("data"), String("dd"), dataName);
    // The game's environment: the credential slot its session uses (0 to 3 by name, any other "other").
    const int environment = game != nullptr ? game->session().environmentSlot() : -1;
    // The range check keeps getEnvironmentName to slots 0 to 3; without a game the slot is -1 and
    // the text is "other".
    service.addIssueField(String("environment"), String("dd"),
                          String(environment >= 0 && environment <= 3 ? LoadingState::getEnvironmentName(environment)
                                                                      : kOtherEnvironmentText));
    service.addIssueField(String("account"), String("s"), identifier);
    service.addIssueField(String("platform"), String("s"), String("linux"));
    service.addIssueField(String("returning"), String("b"), pickGlobalString(playerCount > 0));
    service.setInitialMessage(localizedTextOr(kSupportInitialMessageKey, kSupportInitialMessageKey));
    // True for saved values up to 1, including -1; from 2 upwards the field is sent empty rather
    // than false.
    service.addIssueField(String("first"), String("b"), savedA > 1 ? String() : pickGlobalString(true));
    service.addIssueField(String("topic"), String("s"), topic);
    // Comes last, after all metadata and issue fields have been added.
    service.commitMetadata();
    ++attributesSent;
}

// Does nothing if the service is already showing, so a repeated request does not open it twice.
void AccountInfo::openSupportConversation() {
    if (supportStarted && !getSupportService().isShowing()) {
        getSupportService().showConversation();
    }
}

bool AccountInfo::isSupportShowing() const {
    SupportService* service = currentSupportService();
    return supportStarted && service != nullptr && service->isShowing();
}

int32_t AccountInfo::getSupportUnreadCount() const {
    return supportStarted ? getSupportService().getUnreadCount() : 0;
}

void AccountInfo::refreshSupportUnreadCount() {
    if (supportStarted) {
        getSupportService().requestUnreadCount();
    }
}

// Fills the placeholders of a help link. "help/{mode}/{param}" with mode 1 and parameter "a" gives
// "help/contact/a". Other modes leave {mode} in the text, and an empty parameter leaves {param}.
String buildHelpLink(const String& linkTemplate, int32_t mode, const String& parameter) {
    if (linkTemplate.isEmpty()) {
        return String();
    }
    String link = linkTemplate;
    if (mode == 0 || mode == 1) {
        link = link.replace(String("{mode}"), String(mode == 0 ? "faq" : "contact"));
    }
    if (!parameter.isEmpty()) {
        link = link.replace(String("{param}"), parameter);
    }
    return link;
}

// False when there is no AccountInfo or web page, when the row gives no link template, or when the
// page does not open.
bool openHelpPage(int32_t mode, const String& parameter) {
    AccountInfo* info = AccountInfo::get();
    WebPage* page = WebPage::global();
    if (info == nullptr || page == nullptr) {
        return false;
    }
    info->takeRowSupportTexts(); // the template of the row selected now
    const String link = buildHelpLink(info->settings.helpLinkTemplate, mode, parameter);
    // The help page opens in the game's own web page, not outside the game.
    return !link.isEmpty() && page->open(link, WebPage::screenWidth(), WebPage::screenHeight());
}

bool openHelpFromHelpButton() {
    AccountInfo* info = AccountInfo::get();
    if (info == nullptr) {
        return false;
    }
    // Must run first: sendSupportAttributes does nothing before the start, and the helpParameter
    // passed below is read from the settings taken here.
    info->startSupport();
    info->sendSupportAttributes(String());
    return openHelpPage(2, info->settings.helpParameter);
}

bool openSupport(bool withAlertCheck) {
    AccountInfo* info = AccountInfo::get();
    if (info == nullptr) {
        return false;
    }
    HomeMode* home = currentHome();
    const HomeModel* model = currentHomeModel();
    // Tested before anything is started, so a blocked player sends no attributes; the result is
    // false even if the panel was shown.
    if (model != nullptr && model->isValue60Above()) {
        if (PopupManager* popups = getPopupManager()) {
            // The system message panel in the support mode: its texts say support is closed.
            popups->showPopup(createSystemMessagePanel(AccountInfo::kBlockedPopupType), true);
        }
        return false;
    }
    if (home != nullptr && home->isReady()) {
        home->addCommand(std::make_unique<EmptyCommand>());
    }
    info->startSupport();
    info->sendSupportAttributes(String());
    // Unread messages go before the help page, but only if the caller asked for this check;
    // otherwise the count has no effect on the choice.
    if (info->getSupportUnreadCount() > 0 && withAlertCheck) {
        info->openSupportConversation();
        return info->isSupportShowing();
    }
    // Both must agree: the settings table allows the page and the selected row does not forbid it.
    // Otherwise the conversation opens.
    if (info->settings.helpPageAllowed && !info->settings.rowForbidsHelpPage) {
        return openHelpPage(2, String("support"));
    }
    info->openSupportConversation();
    // openSupportConversation returns nothing, so success is read from whether support is now
    // showing.
    return info->isSupportShowing();
}

namespace {
std::unique_ptr<PlatformPushToken>& platformPushTokenSlot() {
    static std::unique_ptr<PlatformPushToken> token;
    return token;
}
} // namespace

PlatformPushToken* platformPushToken() { return platformPushTokenSlot().get(); }

// Returns the existing token object if there is one; the reference holds until
// destroyPlatformPushToken.
PlatformPushToken& createPlatformPushToken() {
    if (platformPushTokenSlot() == nullptr) {
        platformPushTokenSlot() = std::make_unique<PlatformPushToken>();
    }
    return *platformPushTokenSlot();
}

void destroyPlatformPushToken() { platformPushTokenSlot().reset(); }

// Meant to be called repeatedly: it returns false without marking itself done until the home is
// ready and the platform's status has left -1. True only when this call sent the message.
bool PushTokenRegistration::update(const LongId& account, bool homeReady) {
    const PlatformPushToken* platform = platformPushToken();
    if (!homeReady || done_ || platform == nullptr || platform->status == -1) {
        return false;
    }
    bool sent = false;
    if (!(account == sentFor_)) {
        std::vector<uint8_t> bytes;
        // Only status 0 supplies bytes. A positive status is logged, and the message then goes out
        // with an empty token.
        if (platform->status == 0) {
            bytes = platform->bytes;
        } else if (platform->status > 0) {
            debugLog(String::format("push token: registration failed with status %d", platform->status).c_str());
        }
        auto message = makeCatalogueMessage(10113);
        MessageManager* manager = MessageManager::global();
        if (message != nullptr && manager != nullptr) {
            FieldValue& field = message->fields().at("deviceToken");
            field.bytes.assign(bytes.begin(), bytes.end());
            // Set by hand because the bytes are written straight into the field; an empty token
            // still counts as a present field.
            field.present = true;
            sent = manager->sendMessage(std::move(message));
        }
        if (sent) {
            ++sent_;
        }
        sentFor_ = account;
        if (AccountInfo* info = AccountInfo::get()) {
            // Support receives the token whether or not the server message went out. Empty bytes
            // arrive as length 0, which clears the stored token.
            info->setPushToken(bytes.data(), static_cast<int32_t>(bytes.size()));
        }
    }
    // Also reached when the account equals sentFor_, in which case nothing is sent and the result
    // is false.
    done_ = true;
    return sent;
}

} // namespace ql
