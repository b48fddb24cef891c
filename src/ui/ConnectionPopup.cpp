#include "ui/ConnectionPopup.h"

#include <algorithm>
#include <cmath>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "files/DownloadManager.h"
#include "port/http/HttpTransport.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// Badge looks: the frame of a level-1 / level-2 / idle badge is its colour here.
constexpr float kActiveBadgeShift = 15.0f;
constexpr float kRowHeight = 90.0f;
constexpr float kRowWidth = 420.0f;
constexpr float kOptionBadgeX = 180.0f;

std::function<void(const String&)>& linkOpener() {
    static std::function<void(const String&)> opener;
    return opener;
}

// The localized text of the key; the fallback while no text table holds it.
String text(const char* key, const char* fallback) {
    const String k(key);
    const String* found = localize(k);
    if (found == nullptr || found == &k || found->isEmpty() || found->view() == k.view()) {
        return String(fallback);
    }
    return *found;
}

String removeMarkerAndTrim(const String& source, const char* marker) {
    std::string s(source.view());
    const std::string m(marker);
    for (size_t at = s.find(m); !m.empty() && at != std::string::npos; at = s.find(m, at)) {
        s.erase(at, m.size());
    }
    const size_t first = s.find_first_not_of(" \t\r\n");
    const size_t last = s.find_last_not_of(" \t\r\n");
    s = first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
    return String(s.c_str(), static_cast<int>(s.size()));
}

TextField* addField(std::vector<std::unique_ptr<TextField>>& fields, Sprite& parent, const String& value, float x, float y,
                    float width, float height) {
    fields.push_back(std::make_unique<TextField>());
    TextField* field = fields.back().get();
    field->setBox({-width / 2, -height / 2, width / 2, height / 2});
    field->setPosition(x, y);
    field->setText(value);
    parent.addChild(field);
    return field;
}

} // namespace

void setLinkOpener(std::function<void(const String& url)> opener) {
    linkOpener() = std::move(opener);
}

bool openLink(const String& url) {
    bool clean = isHttpsUrl(url.view());
    for (const char c : url.view()) {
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
    const NoticeSources& s = downloads->sources();
    a.secondUrl = !s.baseUrls[1].isEmpty();
    a.thirdUrl = !s.baseUrls[2].isEmpty();
    a.secondEnabled = a.secondUrl && s.secondEnabled;
    a.thirdEnabled = a.thirdUrl && s.thirdEnabled;
    return a;
}

void ConnectionPopupOption::attach(TextField* badge, const DownloadManager* downloads) {
    badge_ = badge;
    if (badge_ != nullptr) {
        badgeX_ = badge_->getX();
        badge_->setVisible(false);
    }
    refresh(downloads, true);
}

bool ConnectionPopupOption::refresh(const DownloadManager* downloads, bool force) {
    const unsigned unseen = downloads != nullptr ? downloads->getUnseenCount(kind_) : 0u;
    const int level = downloads != nullptr ? downloads->getLevel(kind_) : 0;
    const bool active = downloads != nullptr && downloads->isActiveNow(kind_);
    return apply(unseen, level, active, force);
}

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
    if (active_) {
        badge_->setX(badgeX_ - kActiveBadgeShift);
        badge_->setText(text("connection.badge.now", "NOW"));
        badge_->setTextColour({1.0f, 0.3f, 0.2f, 1.0f});
    } else {
        badge_->setX(badgeX_);
        badge_->setText(String::format("%u", unseen_));
        badge_->setTextColour(level_ == 2 ? std::array<float, 4>{1.0f, 0.2f, 0.2f, 1.0f}
                              : level_ == 1 ? std::array<float, 4>{1.0f, 0.8f, 0.2f, 1.0f}
                                            : std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f});
    }
    badge_->setVisible(active_ || unseen_ > 0);
    return true;
}

int pickInitialOption(const std::vector<std::unique_ptr<ConnectionPopupOption>>& options) {
    int best = -1;
    for (size_t i = 0; i < options.size(); ++i) {
        if (options[i]->qualifies() && (best < 0 || options[i]->priority() > options[static_cast<size_t>(best)]->priority())) {
            best = static_cast<int>(i);
        }
    }
    return best < 0 ? 0 : best;
}

String getNoticeOptionLabel(int kind) {
    switch (kind) {
    case 0:
        return text("connection.option.help", "Help");
    case 1:
        return text("connection.option.notices", "Notices");
    case 2:
        return text("connection.option.status", "Server status");
    default:
        return String();
    }
}

ConnectionPopup::ConnectionPopup(bool plain, const ConnectionError* error, const String& message, int kind,
                                 const NoticeAvailability& notices, DownloadManager* downloads)
    : Popup(kKind), plain_(plain), hasError_(error != nullptr), message_(message), popupKind_(kind), downloads_(downloads) {
    if (error != nullptr) {
        error_ = *error;
    }
    if (downloads_ != nullptr) {
        downloads_->setHasError(hasError_);
    }
    // The rows follow the usable height of the screen, designed for 576 points.
    float width = 0, height = 0;
    PopupManager::usableScreen(width, height);
    const float rowScale = std::max(height, 0.0f) / kDesignHeight;

    String titleText;
    if (hasError_) {
        titleText = error_.variant != 0 ? text("connection.title.error2", "Connection error")
                                        : text("connection.title.error", "Could not connect");
    } else {
        titleText = plain_ ? text("connection.title.message", "Notice") : text("connection.title.help", "Help");
    }
    title_ = addField(fields_, *this, titleText, 0.0f, -160.0f * rowScale, 500.0f, 40.0f);
    if (!plain_) {
        buildRows(notices);
    }
    // Two row places; with an error and a third-notice second row the status row comes first.
    swapped_ = hasError_ && options_.size() >= 2 && options_[1]->kind() == 2;
    for (size_t place = 0; place < 2 && place < options_.size(); ++place) {
        const size_t row = swapped_ ? 1 - place : place;
        const float y = (-40.0f + kRowHeight * static_cast<float>(place)) * rowScale;
        TextField* label = addField(fields_, *this, getNoticeOptionLabel(options_[row]->kind()), 0.0f, y, kRowWidth, 40.0f);
        label->setScale(rowScale);
        TextField* badge = addField(fields_, *this, String(), kOptionBadgeX, y - 20.0f * rowScale, 60.0f, 30.0f);
        options_[row]->attach(badge, downloads_);
    }
    // A third row (when all three exist) sits below the two places.
    if (options_.size() > 2) {
        const float y = (-40.0f + kRowHeight * 2.0f) * rowScale;
        addField(fields_, *this, getNoticeOptionLabel(options_[2]->kind()), 0.0f, y, kRowWidth, 40.0f)->setScale(rowScale);
        options_[2]->attach(addField(fields_, *this, String(), kOptionBadgeX, y - 20.0f * rowScale, 60.0f, 30.0f), downloads_);
    }
    // Initial selection: the qualifying row of highest priority, the first of equals; 0 when none.
    selected_ = pickInitialOption(options_);
    if (hasError_) {
        String shown = error_.message.isEmpty() ? message_ : error_.message;
        errorField_ = addField(fields_, *this, removeMarkerAndTrim(shown, "[retry]"), 0.0f, -100.0f * rowScale, 500.0f, 60.0f);
    } else if (!message_.isEmpty()) {
        errorField_ = addField(fields_, *this, message_, 0.0f, -100.0f * rowScale, 500.0f, 60.0f);
    }
    setSize(560.0f, 440.0f * rowScale);
}

ConnectionPopup::~ConnectionPopup() {
    removeAllChildren();
}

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

const String& ConnectionPopup::title() const {
    return title_->getText();
}

const String& ConnectionPopup::errorText() const {
    static const String none;
    return errorField_ != nullptr ? errorField_->getText() : none;
}

void ConnectionPopup::pressOption(int index) {
    if (index < 0 || index >= optionCount()) {
        return;
    }
    selected_ = index;
    if (downloads_ == nullptr) {
        return;
    }
    const int kind = options_[static_cast<size_t>(index)]->kind();
    downloads_->markSeen(kind);
    openLink(downloads_->getPageUrl(kind, String()));
    options_[static_cast<size_t>(index)]->refresh(downloads_, false);
}

void ConnectionPopup::setCloseAction(bool on, std::function<void()> operation) {
    closeAction = on;
    if (operation) {
        closeOperation_ = std::move(operation);
    }
}

void ConnectionPopup::close() {
    const bool first = !isClosing() && !isClosed();
    Popup::close();
    if (first && closeAction) {
        closeAction = false; // once
        if (closeOperation_) {
            closeOperation_();
        } else if (systemForm_ && systemMessageServices().gameInstanceOperation) {
            systemMessageServices().gameInstanceOperation();
        }
    }
}

bool closeOpenConnectionPopup(int mode) {
    PopupManager* manager = PopupManager::findInstance();
    auto* open = manager != nullptr ? dynamic_cast<ConnectionPopup*>(manager->findPopupByType(ConnectionPopup::kKind)) : nullptr;
    if (open == nullptr || open->popupMode() != mode) {
        return false;
    }
    open->setCloseAction(false);
    open->close();
    return true;
}

void ConnectionPopup::update(float dt) {
    Popup::update(dt);
    for (auto& option : options_) {
        option->refresh(downloads_, false);
    }
    if (systemForm_) {
        fillDefaultButtonLabels();
    }
}

void ConnectionPopup::refresh() {
    for (auto& option : options_) {
        option->refresh(downloads_, true);
    }
}

std::unique_ptr<ConnectionPopup> createConnectionPopup(const ConnectionError* error, const String& message, int kind,
                                                       const NoticeAvailability& notices, DownloadManager* downloads) {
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
    DownloadManager* downloads = DownloadManager::global();
    return createConnectionPopup(error, message, kind, NoticeAvailability::fromDownloads(downloads), downloads);
}

} // namespace ql
