/*
 * Shows a connection error or message together with option rows that lead to web pages, each with
 * a badge for its news. The clip is built in memory and registered under a name before the base
 * popup asks for it. The constructor decides which rows exist, ties each to a button and a badge,
 * and picks the first selection; after that update() polls the download manager and redraws only
 * badges whose values changed. A press marks the row as seen and passes its page address to the
 * installed link opener. The factory functions at the end decide whether the popup is plain,
 * meaning without rows.
 */
#include "ui/ConnectionPopup.h"

#include <algorithm>
#include <cmath>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/GameData.h"
#include "data/SelectedGameData.h"
#include "files/DownloadManager.h"
#include "port/http/HttpTransport.h"
#include "text/FontManager.h"
#include "ui/CheckButton.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace ql {

namespace {

constexpr float kActiveBadgeShift = 15.0f;
// Where a badge sits from its button clip's origin (design units, scaled with the row).
constexpr float kBadgeOffsetX = 90.0f;
constexpr float kBadgeOffsetY = -30.0f;

std::function<void(const String&)>& linkOpener() {
    // A function-local static is built on first use, so the opener can be set or read at any point
    // of start-up.
    static std::function<void(const String&)> opener;
    return opener;
}

// The localized text of the key; the fallback while no text table holds it.
String text(const char* key, const char* fallback) {
    const String k(key);
    const String* found = localize(k);
    // A null result, the key object itself, an empty text and a text equal to the key all count as
    // untranslated, so a raw key is not shown to the player.
    if (found == nullptr || found == &k || found->isEmpty() || found->view() == k.view()) {
        return String(fallback);
    }
    return *found;
}

String removeMarkerAndTrim(const String& source, const char* marker) {
    std::string s(source.view());
    const std::string m(marker);
    // An empty marker must skip the loop: find would match it at once, erase would remove nothing,
    // and the loop would never end. The search resumes where the marker was cut out, so " a##b "
    // with marker "##" becomes "ab" after the trim below.
    for (size_t at = s.find(m); !m.empty() && at != std::string::npos; at = s.find(m, at)) {
        s.erase(at, m.size());
    }
    const size_t first = s.find_first_not_of(" \t\r\n");
    const size_t last = s.find_last_not_of(" \t\r\n");
    // A text of nothing but whitespace has no first character to keep and becomes empty.
    s = first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
    return String(s.c_str(), static_cast<int>(s.size()));
}


// The connection form's clip file. The export: the content (backing and close button) under the popup's
// title, the title line, the message, the error's box, two option buttons and a badge for each; the badge
// also on its own.
std::shared_ptr<ClipFile> makeConnectionClipFile() {
    namespace cp = connection_popup;
    // Ids tie the pieces together: shapes and text fields come first, then timelines that use
    // them, and timeline 25 is the whole form. A placement starts with an index into its
    // timeline's child list, not with an id, so inserting a child in the middle shifts the
    // placements after it.
    ClipFileWriter w;
    w.addShape(1, {{-280, -200, 280, 200, 246, 240, 226, 255}});
    w.addShape(2, {{-16, -16, 16, 16, 200, 60, 60, 255}});
    w.addShape(3, {{-110, -30, 110, 30, 60, 110, 200, 255}});
    w.addShape(4, {{-250, -40, 250, 40, 230, 222, 205, 255}});
    w.addShape(5, {{-22, -14, 22, 14, 150, 150, 160, 255}}); // idle
    w.addShape(6, {{-22, -14, 22, 14, 240, 190, 50, 255}});  // level 1
    w.addShape(7, {{-22, -14, 22, 14, 230, 50, 50, 255}});   // level 2
    w.addShape(8, {{-22, -14, 22, 14, 250, 110, 40, 255}});  // active
    w.addTextField(10, String(), {-260, -190, 260, -160});
    w.addTextField(11, String(), {-260, -150, 260, -115});
    w.addTextField(12, String(), {-260, -110, 260, -45});
    w.addTextField(13, String(), {-240, -35, 110, 35});
    w.addTextField(14, String(), {-100, -15, 100, 15});
    w.addTextField(15, String(), {-20, -12, 20, 12});
    w.addTextField(16, String(), {-20, -12, 20, 12});
    w.addShape(9, {{-60, -22, 60, 22, 60, 110, 200, 255}}); // the error clip's button
    w.addTextField(17, String(), {-55, -15, 55, 15});
    const uint16_t closeAt = w.addMatrix(Matrix2x3{1, 0, 0, 1, 260, -180});
    const uint16_t errorAt = w.addMatrix(Matrix2x3{1, 0, 0, 1, 0, 0});
    const uint16_t errorButtonAt = w.addMatrix(Matrix2x3{1, 0, 0, 1, 180, 0});
    const uint16_t firstAt = w.addMatrix(Matrix2x3{1, 0, 0, 1, -130, 110});
    const uint16_t secondAt = w.addMatrix(Matrix2x3{1, 0, 0, 1, 130, 110});
    w.addTimeline(20, {{2, "face"}});
    w.addTimelineFrames(21, {{1, "bg"}, {20, Panel::kCloseNames[0]}}, {{{{0}, {1, closeAt, 0xFFFF}}, String()}});
    w.addTimeline(22, {{3, "face"}, {14, cp::kButtonLabelField}});
    w.addTimeline(26, {{9, "face"}, {17, cp::kButtonLabelField}});
    w.addTimelineFrames(23, {{4, "bg"}, {13, cp::kErrorTextField}, {26, cp::kErrorButton}},
                        {{{{0}, {1}, {2, errorButtonAt, 0xFFFF}}, String()}});
    {
        std::vector<ClipFileFrame> frames(4);
        const char* const labels[4] = {cp::kBadgeIdleLabel, cp::kBadgeLevel1Label, cp::kBadgeLevel2Label,
                                       cp::kBadgeActiveLabel};
        for (int16_t f = 0; f < 4; ++f) {
            // Frame f shows background f. Frames 0 to 2 add child 4, the count field, and frame 3
            // adds child 5, the text field. apply() relies on this when it writes the count on a
            // level frame and the text on the active one.
            frames[static_cast<size_t>(f)].placements = {{f}, {static_cast<int16_t>(f == 3 ? 5 : 4)}};
            frames[static_cast<size_t>(f)].label = String(labels[f]);
        }
        w.addTimelineFrames(24, {{5, "bg"}, {6, "bg"}, {7, "bg"}, {8, "bg"}, {15, cp::kBadgeCountField},
                                 {16, cp::kBadgeTextField}},
                            frames);
    }
    // The constructor rebuilds these names from the same format with row + 1, so the numbering has
    // to start at 1 in both places.
    const String firstBadge = String::format(cp::kBadgeFormat, 1);
    const String secondBadge = String::format(cp::kBadgeFormat, 2);
    // Timelines 22 and 24 are each listed twice under different names, which gives two option
    // buttons and two badges from one definition.
    w.addTimelineFrames(25,
                        {{21, Popup::kContentNames[0]}, {10, Panel::kSecondTitleField}, {11, cp::kTitleField},
                         {12, cp::kMessageField}, {23, cp::kErrorClip}, {22, cp::kButtonNames[0]},
                         {22, cp::kButtonNames[1]}, {24, firstBadge}, {24, secondBadge}},
                        {{{{0}, {1}, {2}, {3}, {4, errorAt, 0xFFFF}, {5, firstAt, 0xFFFF}, {6, secondAt, 0xFFFF}, {7}, {8}},
                          String()}});
    w.addExport(String(cp::kExport), 25);
    w.addExport(String(cp::kBadgeExport), 24);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(cp::kClipFile)));
}

// The form's text fields (every one, the buttons' labels too) take the first font of the font manager.
void setUpConnectionFields(Sprite& sprite) {
    Font* font = FontManager::firstFont();
    for (int i = 0; i < sprite.getNumChildren(); ++i) {
        DisplayObject* child = sprite.getChildAt(i);
        if (child->isTextField()) {
            auto* field = static_cast<TextField*>(child);
            field->setFont(font);
            field->setTextColour({0.1f, 0.1f, 0.15f, 1.0f});
        } else if (child->isSprite()) {
            // Descends into nested sprites, so labels inside buttons and badges get the font too
            // and not just the form's direct children.
            setUpConnectionFields(*static_cast<Sprite*>(child));
        }
    }
}

const String& connectionClipFile() {
    // Runs while the constructor evaluates its base class arguments, so the file is registered
    // before the base popup is constructed with its name.
    registerConnectionPopupParts();
    static const String name(connection_popup::kClipFile);
    return name;
}

const String& connectionExport() {
    static const String name(connection_popup::kExport);
    return name;
}

} // namespace

void registerConnectionPopupParts() {
    // The clip file is built once, on the first call, and later calls register the same object
    // again.
    static const std::shared_ptr<ClipFile> file = makeConnectionClipFile();
    registerBuiltInClipFile(String(connection_popup::kClipFile), file);
}

void setLinkOpener(std::function<void(const String& url)> opener) {
    // An empty function is accepted; openLink then checks addresses but opens nothing.
    linkOpener() = std::move(opener);
}

// Returns whether the address was accepted, not whether a page was opened: with no opener
// installed an accepted address still gives true.
bool openLink(const String& url) {
    bool clean = isHttpsUrl(url.view());
    for (const char c : url.view()) {
        // Refuses control characters, spaces and DEL. The cast matters where char is signed: a
        // byte such as 0xC3 would be negative there and would fall under the 0x20 limit.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) {
            clean = false;
        }
    }
    if (!clean) {
        reportError(String("refused to open a link that is not a plain https address: ") + url);
        return false;
    }
    if (linkOpener()) {
        linkOpener()(url);
    }
    return true;
}

NoticeAvailability NoticeAvailability::fromDownloads(const DownloadManager* downloads) {
    NoticeAvailability a;
    if (downloads == nullptr) {
        return a;
    }
    // The same answers as hasSecondNoticeUrl ... isThirdNoticeEnabled give for the manager's sources: the
    // page bases the source in use names (the alternate ones with the alternate source on), trimmed.
    const NoticeSources& s = downloads->sources();
    // Index 1 stands for the second notice and 2 for the third, the same numbers buildRows uses as
    // option kinds.
    a.secondUrl = hasNoticeUrl(s, 1);
    a.thirdUrl = hasNoticeUrl(s, 2);
    a.secondEnabled = noticeItemEnabled(s, 1);
    a.thirdEnabled = noticeItemEnabled(s, 2);
    return a;
}

// Call this once the badge has its final position, because the x stored here is the base for later
// shifts. The refresh is forced so that the badge is set up even if the first values equal the
// stored ones.
void ConnectionPopupOption::attach(MovieClip* badge, const DownloadManager* downloads) {
    badge_ = badge;
    if (badge_ != nullptr) {
        badgeX_ = badge_->getX();
        badge_->gotoAndStopAtLabel(connection_popup::kBadgeIdleLabel);
        badge_->setVisible(false);
    }
    refresh(downloads, true);
}

bool ConnectionPopupOption::refresh(const DownloadManager* downloads, bool force) {
    // Without a manager the row reads as nothing unseen, level 0 and inactive, which hides its
    // badge.
    const unsigned unseen = downloads != nullptr ? downloads->getUnseenCount(kind_) : 0u;
    const int level = downloads != nullptr ? downloads->getLevel(kind_) : 0;
    const bool active = downloads != nullptr && downloads->isActiveNow(kind_);
    return apply(unseen, level, active, force);
}

// Returns true when something changed or force is set. The new values are stored even if the row
// has no badge to draw.
bool ConnectionPopupOption::apply(unsigned unseen, int level, bool active, bool force) {
    if (!force && unseen == unseen_ && level == level_ && active == active_) {
        return false;
    }
    unseen_ = unseen;
    level_ = level;
    active_ = active;
    if (badge_ == nullptr) {
        return true;
    }
    namespace cp = connection_popup;
    if (active_) {
        badge_->gotoAndStopAtLabel(cp::kBadgeActiveLabel);
        // Shifted from the stored x and not from the current one, so repeated updates while active
        // do not move the badge further left each time.
        badge_->setX(badgeX_ - kActiveBadgeShift);
        badge_->setTextFieldText(cp::kBadgeTextField, text("connection.badge.now", "NOW"));
    } else {
        // Levels other than 1 and 2 use the idle look.
        badge_->gotoAndStopAtLabel(level_ == 1   ? cp::kBadgeLevel1Label
                                   : level_ == 2 ? cp::kBadgeLevel2Label
                                                 : cp::kBadgeIdleLabel);
        badge_->setX(badgeX_);
        badge_->setTextFieldText(cp::kBadgeCountField, String::format("%u", unseen_));
    }
    // The level alone does not show a badge: level 2 with nothing unseen and not active stays
    // hidden.
    badge_->setVisible(active_ || unseen_ > 0);
    return true;
}

int pickInitialOption(const std::vector<std::unique_ptr<ConnectionPopupOption>>& options) {
    int best = -1;
    for (size_t i = 0; i < options.size(); ++i) {
        // The strict comparison keeps the earlier row on a tie: qualifying rows with priorities 2,
        // 5 and 5 give index 1. An empty list also gives 0, so the caller has to check the index
        // before using it.
        if (options[i]->qualifies() && (best < 0 || options[i]->priority() > options[static_cast<size_t>(best)]->priority())) {
            best = static_cast<int>(i);
        }
    }
    return best < 0 ? 0 : best;
}

namespace {
bool noticeLabelByGame = false;
} // namespace

void setNoticeLabelByGame(bool on) {
    noticeLabelByGame = on;
}

bool isNoticeLabelByGame() {
    return noticeLabelByGame;
}

// Kinds are the numbers buildRows gives its rows; an unknown kind gets an empty label. With the
// by-game switch on, kind 1 reads as world news only if the selected game has the one matching
// name, and as local news otherwise, also when no game is selected.
String getNoticeOptionLabel(int kind) {
    switch (kind) {
    case 0:
        return text("connection.option.help", "Help");
    case 1:
        if (noticeLabelByGame) {
            const GameData* row = getSelectedGameData();
            if (row != nullptr && row->getName().view() == std::string_view(connection_popup::kNoticeLabelGameName)) {
                return text("connection.option.notices_global", "World news");
            }
            return text("connection.option.notices_local", "Local news");
        }
        return text("connection.option.notices", "Notices");
    case 2:
        return text("connection.option.status", "Server status");
    default:
        return String();
    }
}

ConnectionPopup::ConnectionPopup(bool plain, const ConnectionError* error, const String& message, int kind,
                                 const NoticeAvailability& notices, DownloadManager* downloads)
    : Popup(kConnectionKind, connectionClipFile(), connectionExport(), PanelLook()), answeredKind_(kConnectionKind),
      plain_(plain), hasError_(error != nullptr),
      message_(message), popupKind_(kind), downloads_(downloads) {
    namespace cp = connection_popup;
    if (error != nullptr) {
        error_ = *error;
    }
    // The base popup's title, by whether there is an error and whether the popup is plain.
    baseTitle_ = String(cp::kBaseTitles[hasError_ ? 1 : 0][plain_ ? 1 : 0]);
    if (downloads_ != nullptr) {
        downloads_->setHasError(hasError_);
    }
    MovieClip* clip = getClip();
    if (clip != nullptr) {
        centrePopupOfParts(*this);
        setUpConnectionFields(*clip);
    }
    setTitleText(baseTitle_);
    // The rows follow the usable height of the screen, designed for 576 points.
    float width = 0, height = 0;
    PopupManager::usableScreen(width, height);
    // At half the design height the scale is 0.5. A negative height counts as 0.
    const float rowScale = std::max(height, 0.0f) / kDesignHeight;

    // A plain popup keeps options_ empty and selector_ null. The row loop below dereferences
    // selector_ only for rows that exist, so that case is not reached. buildRows reads hasError_
    // and error_, which must be set by now.
    if (!plain_) {
        buildRows(notices);
        selector_ = std::make_unique<TabGroup>();
    }
    // The two button clips in the order (first, second), or reversed with their x positions swapped when
    // there is an error, at least two rows and a third-notice second row.
    swapped_ = hasError_ && options_.size() >= 2 && options_[1]->kind() == 2;
    DisplayObject* places[2] = {nullptr, nullptr};
    for (int i = 0; i < 2 && clip != nullptr; ++i) {
        places[i] = clip->getChildByName(cp::kButtonNames[swapped_ ? 1 - i : i]);
    }
    // Exchanging the x positions keeps row 0 on the left although it now uses the other clip. In
    // the built-in form places[0] is the clip at 130 and places[1] the one at -130; after the swap
    // they stand at -130 and 130.
    if (swapped_ && places[0] != nullptr && places[1] != nullptr) {
        const float x = places[0]->getX();
        places[0]->setX(places[1]->getX());
        places[1]->setX(x);
    }
    for (int i = 0; i < 2; ++i) {
        const bool exists = static_cast<size_t>(i) < options_.size();
        const String badgeName = String::format(cp::kBadgeFormat, i + 1);
        MovieClip* badge = clip != nullptr ? clip->findMovieClip(badgeName.c_str()) : nullptr;
        // A badge is a separate child of the form, so it has to be hidden by itself when its
        // button clip is missing or its row does not exist.
        if (places[i] == nullptr) {
            if (badge != nullptr) {
                badge->setVisible(false);
            }
            continue;
        }
        places[i]->setVisible(exists);
        if (!exists) {
            if (badge != nullptr) {
                badge->setVisible(false);
            }
            continue;
        }
        places[i]->setScale(rowScale);
        if (badge != nullptr) {
            // Must come before attach(), which records the badge's x. At scale 0.5 the badge sits
            // 45 to the right of the button's origin and 15 above it.
            badge->setPosition(places[i]->getX() + kBadgeOffsetX * rowScale, places[i]->getY() + kBadgeOffsetY * rowScale);
            badge->setScale(rowScale);
        }
        // The same name choice as for places[i], so the button is made on the clip that was just
        // placed. The callback gets the row index i, not the clip's number.
        const char* name = cp::kButtonNames[swapped_ ? 1 - i : i];
        CallbackCheckButton* button = createTabButton(name, *selector_, [this, i] { pressOption(i); });
        rowButtons_[static_cast<size_t>(i)] = button;
        if (button != nullptr) {
            setPopupButtonLabel(button, cp::kButtonLabelField, getNoticeOptionLabel(options_[static_cast<size_t>(i)]->kind()));
        }
        options_[static_cast<size_t>(i)]->attach(badge, downloads_);
    }
    // Initial selection: the qualifying row of highest priority, the first of equals; 0 when none.
    selected_ = pickInitialOption(options_);
    // options_ can hold three rows while at most two buttons are made above, so the index is
    // checked against the selector's own size.
    if (selector_ != nullptr && selected_ < selector_->size()) {
        selector_->selectIndex(selected_);
    }
    // The title line, by the error's variant.
    title_ = clip != nullptr ? clip->findTextField(cp::kTitleField) : nullptr;
    const int titleIndex = hasError_ && error_.variant != 0 ? 1 : 0;
    if (title_ != nullptr) {
        title_->setText(text(cp::kTitleKeys[titleIndex], cp::kTitleFallbacks[titleIndex]));
    }
    MovieClip* errorClip = clip != nullptr ? clip->findMovieClip(cp::kErrorClip) : nullptr;
    TextField* messageField = clip != nullptr ? clip->findTextField(cp::kMessageField) : nullptr;
    // The error's own message wins over the general one, which is used when there is no error or
    // its message is empty.
    const String& shown = hasError_ && !error_.message.isEmpty() ? error_.message : message_;
    if (!shown.isEmpty() && messageField != nullptr) {
        // Remembered only when there is text to show; otherwise showMessage finds the field later.
        errorField_ = messageField;
        errorField_->setText(shown);
    }
    if (hasError_ && errorClip != nullptr) {
        // The error clip: the info text without its marker, trimmed, and a button that closes the popup.
        errorInfoField_ = errorClip->findTextField(cp::kErrorTextField);
        if (errorInfoField_ != nullptr) {
            errorInfoField_->setText(
                removeMarkerAndTrim(text(cp::kErrorInfoKey, cp::kErrorInfoFallback), cp::kErrorInfoMarker));
        }
        errorButton_ = addButtonWithCallback(cp::kErrorButton, [this] { close(); }, errorClip);
        if (errorButton_ != nullptr) {
            setPopupButtonLabel(errorButton_, cp::kButtonLabelField, text(cp::kErrorButtonKey, cp::kErrorButtonFallback));
        }
    } else if (errorClip != nullptr) {
        errorClip->setVisible(false);
    }
    // Only the height follows the row scale: 0.5 gives 560 by 200.
    setSize(560.0f, 400.0f * rowScale);
}

// Updates the titles and the message of an existing popup. The rows, their selection, the plain
// setting and the error box stay as the constructor made them.
void ConnectionPopup::showMessage(const ConnectionError* error, const String& message) {
    namespace cp = connection_popup;
    hasError_ = error != nullptr;
    if (error != nullptr) {
        error_ = *error;
    } else {
        error_.reset();
    }
    message_ = message;
    baseTitle_ = String(cp::kBaseTitles[hasError_ ? 1 : 0][plain_ ? 1 : 0]);
    setTitleText(baseTitle_);
    if (title_ != nullptr) {
        const int titleIndex = hasError_ && error_.variant != 0 ? 1 : 0;
        title_->setText(text(cp::kTitleKeys[titleIndex], cp::kTitleFallbacks[titleIndex]));
    }
    MovieClip* clip = getClip();
    if (errorField_ == nullptr && clip != nullptr) {
        errorField_ = clip->findTextField(cp::kMessageField);
    }
    if (errorField_ != nullptr) {
        // Written even when the text is empty, so the previous message does not remain on screen.
        errorField_->setText(hasError_ && !error_.message.isEmpty() ? error_.message : message_);
    }
}

ConnectionPopup::~ConnectionPopup() {
    // The destructor body runs before members are destroyed, so the children are removed while
    // selector_, which the tab buttons were created with, and options_ still exist.
    removeAllChildren();
}

// The help row is always present and always first. For error kinds 3 and 7 the second notice needs
// only an address, for 6 and 7 the third does; in other cases the enabled flag decides. Kind 3
// therefore tests secondUrl but thirdEnabled.
void ConnectionPopup::buildRows(const NoticeAvailability& notices) {
    options_.push_back(std::make_unique<ConnectionPopupOption>(0));
    const bool secondByUrl = hasError_ && (error_.kind == 3 || error_.kind == 7);
    if (secondByUrl ? notices.secondUrl : notices.secondEnabled) {
        options_.push_back(std::make_unique<ConnectionPopupOption>(1));
    }
    const bool thirdByUrl = hasError_ && (error_.kind == 6 || error_.kind == 7);
    if (thirdByUrl ? notices.thirdUrl : notices.thirdEnabled) {
        options_.push_back(std::make_unique<ConnectionPopupOption>(2));
    }
}

const String& ConnectionPopup::baseTitle() const {
    return baseTitle_;
}

const String& ConnectionPopup::title() const {
    // The empty string is static because a reference is returned and must outlive the call.
    static const String none;
    return title_ != nullptr ? title_->getText() : none;
}

Button* ConnectionPopup::optionButton(int index) const {
    // Null for an index outside 0 and 1, and also for a row that has no button.
    return index >= 0 && index < 2 ? rowButtons_[static_cast<size_t>(index)] : nullptr;
}

const String& ConnectionPopup::errorText() const {
    static const String none;
    return errorField_ != nullptr ? errorField_->getText() : none;
}

const String& ConnectionPopup::errorInfoText() const {
    static const String none;
    return errorInfoField_ != nullptr ? errorInfoField_->getText() : none;
}

void ConnectionPopup::pressOption(int index) {
    if (index < 0 || index >= optionCount()) {
        return;
    }
    selected_ = index;
    // Selects only if the selector is not already on this row, so a press that has moved the
    // selection does not select again.
    if (selector_ != nullptr && index < selector_->size() && selector_->getSelectedIndex() != index) {
        selector_->selectIndex(index);
    }
    // Without a manager a press only changes the selection.
    if (downloads_ == nullptr) {
        return;
    }
    const int kind = options_[static_cast<size_t>(index)]->kind();
    // Marked as seen before the refresh below, which reads the unseen count again. The refresh is
    // unforced, so the badge is redrawn only if the values changed.
    downloads_->markSeen(kind);
    openLink(downloads_->getPageUrl(kind, String()));
    options_[static_cast<size_t>(index)]->refresh(downloads_, false);
}

void ConnectionPopup::setCloseAction(bool on, std::function<void()> operation) {
    closeAction = on;
    // An empty operation leaves an earlier one stored, so setCloseAction(false) switches the
    // action off without forgetting it.
    if (operation) {
        closeOperation_ = std::move(operation);
    }
}

void ConnectionPopup::close() {
    // Read before the base class closes the popup, since that changes the state. Later calls to
    // close() then do not run the action.
    const bool first = !isClosing() && !isClosed();
    Popup::close();
    if (first && closeAction) {
        // Cleared before the operation runs, so an operation that closes the popup again cannot
        // start itself a second time.
        closeAction = false; // once
        // The popup's own operation comes first; the shared service operation is used only for the
        // system form and only if one is set.
        if (closeOperation_) {
            closeOperation_();
        } else if (systemForm_ && systemMessageServices().gameInstanceOperation) {
            systemMessageServices().gameInstanceOperation();
        }
    }
}

// Returns the first match in the manager's order, or null. Panels that are closing or finished are
// passed over, so a caller does not get one that is about to go away.
ConnectionPopup* findSystemMessagePanel(const PopupManager* manager, int mode) {
    if (manager == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < manager->getPopupCount(); ++i) {
        auto* panel = queryPopupInterface<ConnectionPopup>(manager->getPopupAt(i));
        if (panel != nullptr && panel->isSystemMessage() && panel->getPopupKind() == ConnectionPopup::kKind &&
            panel->popupMode() == mode && !panel->isClosing() && !panel->isFinished()) {
            return panel;
        }
    }
    return nullptr;
}

ConnectionPopup* findConnectionPopup(const PopupManager* manager) {
    return manager != nullptr ? manager->findOpenPopup<ConnectionPopup>(ConnectionPopup::kConnectionKind) : nullptr;
}

bool closeOpenConnectionPopup(int mode) {
    ConnectionPopup* open = findConnectionPopup(PopupManager::findInstance());
    if (open == nullptr || open->popupMode() != mode) {
        return false;
    }
    // Switched off first because close() would otherwise run the close action. The result is false
    // when no popup is open or its mode differs.
    open->setCloseAction(false);
    open->close();
    return true;
}

void ConnectionPopup::update(float dt) {
    Popup::update(dt);
    for (auto& option : options_) {
        // Unforced, so polling on each update touches a badge only when its count, level or active
        // state changed.
        option->refresh(downloads_, false);
    }
    if (systemForm_) {
        fillDefaultButtonLabels();
    }
}

void ConnectionPopup::refresh() {
    for (auto& option : options_) {
        // Forced, so the badges are written again even if the values are the same.
        option->refresh(downloads_, true);
    }
}

// Decides whether the popup is plain. An error keeps its rows if it is of kind 3 or 7 with a
// second address, or of kind 6 or 7 with a third one; other errors make it plain. Without an error
// it is plain when neither notice is enabled.
std::unique_ptr<ConnectionPopup> createConnectionPopup(const ConnectionError* error, const String& message, int kind,
                                                       const NoticeAvailability& notices, DownloadManager* downloads) {
    // This kind is the popup's own, not error->kind. Kind 3 with a message is plain whatever the
    // checks below find, as they only ever add to plain.
    bool plain = kind == 3 && !message.isEmpty();
    if (error != nullptr) {
        bool e = true;
        if (error->kind == 6 || error->kind == 7) {
            e = !notices.thirdUrl;
        }
        if (!((error->kind == 3 || error->kind == 7) && notices.secondUrl)) {
            plain = plain || e;
        }
    } else if (!notices.secondEnabled) {
        plain = plain || !notices.thirdEnabled;
    }
    return std::make_unique<ConnectionPopup>(plain, error, message, kind, notices, downloads);
}

std::unique_ptr<ConnectionPopup> createConnectionPopup(const ConnectionError* error, const String& message, int kind) {
    // The global manager may be null: fromDownloads then returns the default flags, and the popup
    // checks the pointer before using it.
    DownloadManager* downloads = DownloadManager::global();
    return createConnectionPopup(error, message, kind, NoticeAvailability::fromDownloads(downloads), downloads);
}

} // namespace ql
