#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/ClipWidget.h"

// A card whose label and look follow a list of entries. Its refresh walks the entries and lets the UI
// context choose, from each entry's state, the label key and whether the card is highlighted, dimmed (one
// of two looks) and enabled; the label is set again only when its key changed. A second button shows while
// the card has a condition that holds; a badge shows only when the first entry is of kind 1 and the card's
// flag is set; flag bit 16 of the card follows the context. Presses: the card's main button hands the
// entries and the condition to the list service; the two confirm buttons ask the context and, when it
// agrees, run the condition; the request button sends the request and then tells the context.

namespace ql {

class GameButton;

namespace entry_status {
inline constexpr const char kExport[] = "entry_status_card";
inline constexpr const char kMainName[] = "card_btn";
inline constexpr const char kSecondName[] = "second_btn";
inline constexpr const char kConfirmNames[2][16] = {"confirm_a_btn", "confirm_b_btn"};
inline constexpr const char kRequestName[] = "request_btn";
inline constexpr const char kBadge[] = "kind_badge";
inline constexpr const char kPlainLabel[] = "plain";
inline constexpr const char kHighlightLabel[] = "highlight";
inline constexpr const char kDimLabels[2][8] = {"dim_a", "dim_b"};
inline constexpr unsigned kContextFlag = 16;
} // namespace entry_status

struct StatusEntry {
    int kind = 0;
    int state = 0;
};

// What the card shows: its label key, highlighted, dimmed (0 no, 1 or 2 the look) and enabled.
struct EntryStatusLook {
    String labelKey;
    bool highlighted = false;
    int dimmed = 0;
    bool enabled = true;
};

// The UI context the card asks (the screen that shows it gives it).
class EntryStatusContext {
public:
    virtual ~EntryStatusContext() = default;
    // The look after `entry`, given the look of the entries before it.
    virtual EntryStatusLook lookAfter(const StatusEntry& entry, const EntryStatusLook& before) = 0;
    virtual bool setsCardFlag() const = 0;
    // Whether the confirm button (0 or 1) may run the condition.
    virtual bool confirms(int button) = 0;
    virtual void onRequestSent() = 0;
};

// The optional condition object of a card.
class EntryStatusCondition {
public:
    virtual ~EntryStatusCondition() = default;
    virtual bool holds() const = 0;
    virtual void run() = 0;
};

struct EntryStatusServices {
    std::function<void(const std::vector<StatusEntry>&, EntryStatusCondition*)> openList;
    std::function<bool()> sendRequest;
};

class EntryStatusButton : public ScalableWidget {
public:
    EntryStatusButton(std::vector<StatusEntry> entries, EntryStatusContext* context,
                      std::shared_ptr<EntryStatusCondition> condition, EntryStatusServices services);
    ~EntryStatusButton() override;

    void refresh();
    void onButtonPressed(Button& button) override;
    // A notice for the card: its listener first, then the condition.
    void notice();
    void setNoticeListener(std::function<void()> listener) { listener_ = std::move(listener); }

    void setFlag(bool on) { flag_ = on; }
    unsigned flags() const { return flags_; }
    const EntryStatusLook& look() const { return look_; }
    int labelChanges() const { return labelChanges_; }
    String shownLook() const;
    GameButton* mainButton() const { return main_; }
    GameButton* secondButton() const { return second_; }
    GameButton* confirmButton(int i) const { return i == 0 || i == 1 ? confirm_[i] : nullptr; }
    GameButton* requestButton() const { return request_; }
    bool badgeShown() const;

private:
    std::vector<StatusEntry> entries_;
    EntryStatusContext* context_ = nullptr;
    std::shared_ptr<EntryStatusCondition> condition_;
    EntryStatusServices services_;
    std::function<void()> listener_;
    EntryStatusLook look_;
    String shownKey_;
    GameButton* main_ = nullptr;
    GameButton* second_ = nullptr;
    GameButton* confirm_[2] = {nullptr, nullptr};
    GameButton* request_ = nullptr;
    unsigned flags_ = 0;
    int labelChanges_ = 0;
    bool flag_ = false;
};

} // namespace ql
