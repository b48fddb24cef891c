#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"
#include "ui/Popup.h"

// One class, two popups. The connection popup (kind 29, the kind of the notice web view popup it leads to):
// what the game shows on a connection problem, or when the player asks for help.
// Built on the export connection_popup::kExport of its own clip file: the popup's title (one of four by
// error and plainness), a title line, the error's message when there is an error, and, unless it is a
// plain message popup, one option row per notice item of the download manager (the help page, the second
// and third notice pages). The first two rows are shown on the two option button clips, each with a badge
// clip showing the item's unseen count, level or active state; the rows form a tab group. Pressing a row
// opens the item's page through the link opener, which takes only https addresses.
// The system message panel (kind 3, the generic dialog): a title and a message chosen by its mode (a
// fixed mode, a mode with a text, an int value, or a server message), two buttons on the "ok_btn" and
// "cancel_btn" parts of the shared question clip (and a third on "info_btn" for the modes that add one),
// and a button handler acting by the mode with what the constructor kept.

namespace ql {

class DownloadManager;
class GameData;
class MovieClip;
class PopupManager;
class TabGroup;
class TextField;

// The stored names and texts of the connection form's clip file (made in code, registered as a built-in
// file by registerConnectionPopupParts).
namespace connection_popup {
inline constexpr const char kClipFile[] = "builtin/connection_popup.qc";
inline constexpr const char kExport[] = "connection_popup";
inline constexpr const char kBadgeExport[] = "connection_badge"; // a badge clip on its own
// The popup's own title (Panel::setTitleText: the clip's "title_text" field), by [error present][plain].
inline constexpr const char* const kBaseTitles[2][2] = {{"Help", "Notice"}, {"Could not connect", "Connection lost"}};
// The title line: the first key without an error or for an error whose variant is 0, else the second.
inline constexpr const char kTitleField[] = "connection_title";
inline constexpr const char* const kTitleKeys[2] = {"connection.title", "connection.title.error"};
inline constexpr const char* const kTitleFallbacks[2] = {"Connection", "Connection error"};
inline constexpr const char kMessageField[] = "message";      // the message (with an error: the error's message)
// With an error, the error clip: its "text" field shows the localized info text with the marker removed
// and trimmed, its button (label field kButtonLabelField) the localized button text; the button closes.
inline constexpr const char kErrorClip[] = "error_info";
inline constexpr const char kErrorTextField[] = "text";
inline constexpr const char kErrorInfoKey[] = "connection.error.info";
inline constexpr const char kErrorInfoFallback[] = "Check your connection and try again.";
inline constexpr const char kErrorInfoMarker[] = "[retry]";
inline constexpr const char kErrorButton[] = "error_btn";
inline constexpr const char kErrorButtonKey[] = "connection.error.button";
inline constexpr const char kErrorButtonFallback[] = "OK";
// The two option button clips (row 0 on the first unless the order is reversed) and their label field.
inline constexpr const char* const kButtonNames[2] = {"option_btn_1", "option_btn_2"};
inline constexpr const char kButtonLabelField[] = "label";
// The badge clip of button i: the format with i + 1. Its frames: idle, level 1, level 2 and active; the
// active frame's "text" field and the others' "count" field.
inline constexpr const char kBadgeFormat[] = "option_badge_%d";
inline constexpr const char kBadgeIdleLabel[] = "idle";
inline constexpr const char kBadgeLevel1Label[] = "level_1";
inline constexpr const char kBadgeLevel2Label[] = "level_2";
inline constexpr const char kBadgeActiveLabel[] = "active";
inline constexpr const char kBadgeCountField[] = "count";
inline constexpr const char kBadgeTextField[] = "text";
// The game-data row name that takes the first of the two per-game notices labels.
inline constexpr const char kNoticeLabelGameName[] = "global";
} // namespace connection_popup

// Registers the connection form's clip file (once; again: the same file).
void registerConnectionPopupParts();

struct ConnectionError {
    int kind = 0;
    int code = 0;
    const void* detail = nullptr;
    int variant = 0; // chooses between the two error titles
    String message;

    ConnectionError() = default;
    ConnectionError(int k, int c, const void* d, int v, const String& m) : kind(k), code(c), detail(d), variant(v), message(m) {}
    void reset() { *this = ConnectionError(); }
};

// Which notice items exist and are switched on (from the download manager's sources).
struct NoticeAvailability {
    bool secondUrl = false;
    bool secondEnabled = false;
    bool thirdUrl = false;
    bool thirdEnabled = false;
    static NoticeAvailability fromDownloads(const DownloadManager* downloads);
};

// One option row: its kind (0 help, 1 second notice, 2 third notice) and its badge.
class ConnectionPopupOption {
public:
    explicit ConnectionPopupOption(int kind) : kind_(kind) {}
    int kind() const { return kind_; }
    // Remembers the badge clip and its x position, shows its idle frame and hides it, then refreshes with
    // force. The badge: active, its active frame 15 points left of its first x with the "now" text;
    // otherwise its level-1, level-2 or idle frame at its first x with the unseen count. Shown when
    // active or when the count is above 0.
    void attach(MovieClip* badge, const DownloadManager* downloads);
    // Reads the row's unseen count, level and active flag; updates the badge when they changed or forced.
    // True when the badge was touched.
    bool refresh(const DownloadManager* downloads, bool force);
    // The same with the values given.
    bool apply(unsigned unseen, int level, bool active, bool force);
    unsigned unseen() const { return unseen_; }
    int level() const { return level_; }
    bool active() const { return active_; }
    // Selection priority: 9999 when active, else the level.
    int priority() const { return active_ ? 9999 : level_; }
    bool qualifies() const { return active_ || unseen_ > 0; }

private:
    int kind_ = 0;
    unsigned unseen_ = 0;
    int level_ = 0;
    MovieClip* badge_ = nullptr;
    float badgeX_ = 0.0f;
    bool active_ = false;
};

// Among the rows with unseen items or an active state, the one of highest priority (the first of
// equals); 0 when none qualifies.
int pickInitialOption(const std::vector<std::unique_ptr<ConnectionPopupOption>>& options);

// What a server message gives the system message form: its type, two texts, the flag byte, the account
// it names (when it names one) and, from the player record it carries, the name, the number of held
// characters and the premium balance.
struct SystemMessage {
    int type = 0;
    String firstText;
    String secondText;
    bool flag = false;
    bool hasTarget = false;
    LongId target;
    bool hasRecord = false;
    String name;
    int32_t number = 0;
    int32_t amount = 0;
};

// What the system message form's buttons reach above the display layer; the game installs them (none
// installed: the buttons only close the panel).
struct SystemMessageServices {
    std::function<bool(const SystemMessage&)> switchAccount; // mode 13's first button: the offered account
    std::function<void(int value)> useValue;                 // mode 20's first button: the kept int value
    std::function<void(int mode)> openScreen;                // the further screen some modes open
    std::function<void()> gameInstanceOperation;             // closing while closeAction is set
    std::function<String()> playerText;                      // mode 106: the player model's text value
    std::function<std::array<int64_t, 3>()> playerValues;    // mode 58: three player values
    std::function<int64_t(int key)> homeValue;               // mode 114: home value 10040
    std::function<void()> quitGame;                          // mode 31's first button: the game ends
    std::function<void(const GameData& row)> switchToRow;    // mode 20's first button on a row: its language
};
SystemMessageServices& systemMessageServices();
// Replaces the services; the previous ones are returned.
SystemMessageServices setSystemMessageServices(SystemMessageServices services);

class ConnectionPopup : public Popup {
public:
    QL_POPUP_CLASS(ConnectionPopup, Popup, "connection")
    // The system message panel's kind; the connection popup answers kConnectionKind.
    static constexpr int kKind = 3;
    static constexpr int kConnectionKind = 29;
    static constexpr float kDesignHeight = 576.0f;
    // The notice: its text in the message; its first button does nothing, the second closes it.
    static constexpr int kNoticeMode = 12;
    // The modes that a server message turns the system message form into.
    static constexpr int kOfferMode = 13;
    static constexpr int kPlatformNoticeMode = 19;
    static constexpr int kValueMode = 20;
    static constexpr int kSwitchNoticeMode = 34;
    static constexpr int kRecoveredNoticeMode = 89;
    static constexpr int kFlaggedOfferMode = 99;
    static constexpr int kSystemMessageTypes[3] = {22687, 23494, 24221};
    // The home value that picks mode 114's template.
    static constexpr int kTemplateHomeValue = 10040;

    struct ValueTag {};
    struct RowTag {};
    // The system message form: from a mode (markup on); from a mode and a text (markup off); from an int
    // value (mode 20, with a close button); from a mode, a server message and a text (null: empty). Each is
    // made without a clip; its creator then gives it one with loadClip (the engine's creators below load
    // the shared question clip: Popup::kPopupClipFile, systemMessageExport()), and the form sets itself up
    // on it and lays its texts out.
    explicit ConnectionPopup(int mode);
    ConnectionPopup(int mode, const String& text);
    ConnectionPopup(ValueTag, int value);
    // The value form made from a data row (the language switch of a table-1 row): mode 20 with the row
    // kept, its label in the message; its first button hands the row to switchToRow.
    ConnectionPopup(RowTag, const GameData& row, const String& label);
    ConnectionPopup(int mode, const SystemMessage& message, const String* text);

    ConnectionPopup(bool plain, const ConnectionError* error, const String& message, int kind,
                    const NoticeAvailability& notices, DownloadManager* downloads);
    ~ConnectionPopup() override;

    bool isPlain() const { return plain_; }
    // The popup's own title (one of connection_popup::kBaseTitles) and its title line.
    const String& baseTitle() const;
    const String& title() const;
    // The message the popup shows: with an error, the error's message (the popup's message when it has
    // none); without one, the message of a message popup.
    const String& errorText() const;
    // With an error: the error clip's info text and its button (empty / null otherwise).
    const String& errorInfoText() const;
    Button* errorButton() const { return errorButton_; }
    int optionCount() const { return static_cast<int>(options_.size()); }
    const ConnectionPopupOption& option(int index) const { return *options_[static_cast<size_t>(index)]; }
    int selectedOption() const { return selected_; }
    // Order of the two row buttons: true when the second button shows row 0 (see the constructor).
    bool rowsSwapped() const { return swapped_; }
    // The button of row i (null for a row without one: rows 2 and up, or none made).
    Button* optionButton(int index) const;
    // The rows' tab group (null for a plain popup).
    const TabGroup* optionSelector() const { return selector_.get(); }
    // A press on row i: marks it seen and opens its page.
    void pressOption(int index);
    void update(float dt) override;
    void refresh() override;
    // A later message for the popup already up: its error (null: none) and message replace what the
    // title line and the message field show. The rows and buttons stay as they were made.
    void showMessage(const ConnectionError* error, const String& message);

    // The kind the popup was made for (what tells two connection popups of the same cause apart); the
    // system message form's mode.
    int popupMode() const { return popupKind_; }
    bool isSystemMessage() const { return systemForm_; }
    // The kind the popup manager finds it by: 29 for the connection popup; 3 for the system message panel,
    // or the kind another opener keeps for the panel in a mode (the back key's quit question is the panel
    // in mode 31, found as kind 31).
    int getPopupKind() const override { return answeredKind_; }
    void answerAsKind(int kind) { answeredKind_ = kind; }
    const String& shownTitle() const;
    const String& shownMessage() const;
    const SystemMessage& message() const { return serverMessage_; }
    int value() const { return value_; }
    // The data row of the row form (null for the other forms).
    const GameData* dataRow() const { return dataRow_; }
    const String& storedText() const { return storedText_; }
    bool offerFlag() const { return offerFlag_; }
    void clearOfferFlag() { offerFlag_ = false; }
    Button* firstButton() const { return firstButton_; }
    Button* secondButton() const { return secondButton_; }
    // The system message form's buttons act by the mode (others as for any popup).
    void onButtonPressed(Button& button) override;
    // What a press of the first (or the second / third) button of the system message form does.
    void pressSystemButton(bool first, bool third = false);
    // While closeAction is set, closing the popup also runs `operation` once (the game's answer to the
    // cause, e.g. a restart after a lost connection). Clearing it leaves the operation unrun.
    void setCloseAction(bool on, std::function<void()> operation = nullptr);
    bool hasCloseAction() const { return closeAction; }
    void close() override;
    // The back button closes it (its close step runs as for any close).
    void onBackButton(Button&) override { close(); }

private:
    void buildRows(const NoticeAvailability& notices);
    // The system message form's steps.
    void loadSystemClip();
    void createSystemButtons();
    // Each frame of the system form: the two buttons' empty labels get their default texts.
    void fillDefaultButtonLabels();
    void setUpMode(int mode, const String& text, const String& secondText, bool markup);
    void setUpValue(int value);
    void setUpRow(const GameData& row, const String& label);
    void setUpMessage(int mode, const SystemMessage& message, const String& given);
    void onClipLoaded() override;
    void takeMessage(const SystemMessage& message);
    void showSystemTexts(const String& title, const String& message, bool messageFit, bool messageMarkup);

    int answeredKind_ = kKind;
    bool systemForm_ = false;
    std::function<void()> systemSetUp_; // what the system form sets up once its clip is loaded
    bool systemButtonsMade_ = false;
    Button* firstButton_ = nullptr;
    Button* secondButton_ = nullptr; // the third is the panel's own
    Button* systemCloseButton_ = nullptr;
    SystemMessage serverMessage_;
    int value_ = 0;
    const GameData* dataRow_ = nullptr; // not owned: rows belong to the data tables
    String storedText_;
    bool offerFlag_ = false; // set for messages of type 23494
    String shownTitle_;
    String shownMessage_;

    bool closeAction = false;
    std::function<void()> closeOperation_;

    bool plain_ = false;
    bool hasError_ = false;
    ConnectionError error_; // a copy: the caller's error may go before the popup
    String message_;
    int popupKind_ = 0;
    DownloadManager* downloads_ = nullptr;
    std::vector<std::unique_ptr<ConnectionPopupOption>> options_;
    std::unique_ptr<TabGroup> selector_;
    std::array<Button*, 2> rowButtons_{}; // by row index
    String baseTitle_;
    TextField* title_ = nullptr;
    TextField* errorField_ = nullptr;
    TextField* errorInfoField_ = nullptr;
    Button* errorButton_ = nullptr;
    int selected_ = 0;
    bool swapped_ = false;
};

// Decides whether the popup is plain and builds it (owned by the caller).
std::unique_ptr<ConnectionPopup> createConnectionPopup(const ConnectionError* error, const String& message, int kind,
                                                       const NoticeAvailability& notices, DownloadManager* downloads);
// The open system message panel (kind 3) in the mode, or null.
ConnectionPopup* findSystemMessagePanel(const PopupManager* manager, int mode);
// The open connection popup (kind 29; a web page popup of that kind is skipped), or null.
ConnectionPopup* findConnectionPopup(const PopupManager* manager);
// The open connection popup of the mode (if any) gives way to a new one: its close action is cleared
// first, so that its closing runs nothing, and it closes. True when one was closed.
bool closeOpenConnectionPopup(int mode);
// The export of the shared question clip that the system message forms load (its parts registered first).
String systemMessageExport();
// The system message forms (owned by the caller), their clip loaded.
std::unique_ptr<ConnectionPopup> createSystemMessagePanel(int mode);
std::unique_ptr<ConnectionPopup> createSystemMessagePanel(int mode, const String& text);
std::unique_ptr<ConnectionPopup> createSystemValuePanel(int value);
std::unique_ptr<ConnectionPopup> createSystemRowPanel(const GameData& row, const String& label);
std::unique_ptr<ConnectionPopup> createSystemMessagePanel(int mode, const SystemMessage& message, const String* text);
// With the download manager's notices.
std::unique_ptr<ConnectionPopup> createConnectionPopup(const ConnectionError* error, const String& message, int kind);
// The localized label of an option row (empty for an unknown kind). The notices row's label follows the
// selected game-data row while the build switch below is on: one text for the row named
// kNoticeLabelGameName, another for every other row (and none selected).
String getNoticeOptionLabel(int kind);
// The build switch of the notices row's label; off at start.
void setNoticeLabelByGame(bool on);
bool isNoticeLabelByGame();

// Links leave the game through the installed opener; only https addresses with a host and without
// spaces or control characters are passed on (others are refused and reported).
void setLinkOpener(std::function<void(const String& url)> opener);
bool openLink(const String& url);

} // namespace ql
