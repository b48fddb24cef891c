#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/Popup.h"

// The connection popup: what the game shows on a connection problem, or when the player asks for help.
// A title, the error's message when there is an error, and, unless it is a plain message popup, one
// option row per notice item of the download manager (the help page, the second and third notice
// pages) with a badge showing the item's unseen count, level or active state. Pressing a row opens the
// item's page through the link opener, which takes only https addresses.

namespace ql {

class DownloadManager;
class TextField;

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
    // Remembers the badge view and its x position, hides it and refreshes with force.
    void attach(TextField* badge, const DownloadManager* downloads);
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
    TextField* badge_ = nullptr;
    float badgeX_ = 0.0f;
    bool active_ = false;
};

// Among the rows with unseen items or an active state, the one of highest priority (the first of
// equals); 0 when none qualifies.
int pickInitialOption(const std::vector<std::unique_ptr<ConnectionPopupOption>>& options);

class ConnectionPopup : public Popup {
public:
    static constexpr int kKind = 3;
    static constexpr float kDesignHeight = 576.0f;

    ConnectionPopup(bool plain, const ConnectionError* error, const String& message, int kind,
                    const NoticeAvailability& notices, DownloadManager* downloads);
    ~ConnectionPopup() override;

    bool isPlain() const { return plain_; }
    const String& title() const;
    const String& errorText() const;
    int optionCount() const { return static_cast<int>(options_.size()); }
    const ConnectionPopupOption& option(int index) const { return *options_[static_cast<size_t>(index)]; }
    int selectedOption() const { return selected_; }
    // Order of the two row buttons: true when the second button shows row 0 (see the constructor).
    bool rowsSwapped() const { return swapped_; }
    // A press on row i: marks it seen and opens its page.
    void pressOption(int index);
    void update(float dt) override;
    void refresh() override;

    // The kind the popup was made for (what tells two connection popups of the same cause apart).
    int popupMode() const { return popupKind_; }
    // While closeAction is set, closing the popup also runs `operation` once (the game's answer to the
    // cause, e.g. a restart after a lost connection). Clearing it leaves the operation unrun.
    void setCloseAction(bool on, std::function<void()> operation = nullptr);
    bool hasCloseAction() const { return closeAction; }
    void close() override;
    // The back button closes it (its close step runs as for any close).
    void onBackButton(Button&) override { close(); }

private:
    void buildRows(const NoticeAvailability& notices);

    bool closeAction = false;
    std::function<void()> closeOperation_;

    bool plain_ = false;
    bool hasError_ = false;
    ConnectionError error_; // a copy: the caller's error may go before the popup
    String message_;
    int popupKind_ = 0;
    DownloadManager* downloads_ = nullptr;
    std::vector<std::unique_ptr<ConnectionPopupOption>> options_;
    std::vector<std::unique_ptr<TextField>> fields_;
    TextField* title_ = nullptr;
    TextField* errorField_ = nullptr;
    int selected_ = 0;
    bool swapped_ = false;
};

// Decides whether the popup is plain and builds it (owned by the caller).
std::unique_ptr<ConnectionPopup> createConnectionPopup(const ConnectionError* error, const String& message, int kind,
                                                       const NoticeAvailability& notices, DownloadManager* downloads);
// The open connection popup of the mode (if any) gives way to a new one: its close action is cleared
// first, so that its closing runs nothing, and it closes. True when one was closed.
bool closeOpenConnectionPopup(int mode);
// With the download manager's notices.
std::unique_ptr<ConnectionPopup> createConnectionPopup(const ConnectionError* error, const String& message, int kind);
// The localized label of an option row (empty for an unknown kind).
String getNoticeOptionLabel(int kind);

// Links leave the game through the installed opener; only https addresses with a host and without
// spaces or control characters are passed on (others are refused and reported).
void setLinkOpener(std::function<void(const String& url)> opener);
bool openLink(const String& url);

} // namespace ql
